#pragma once

#include "storefile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares. LLVMFuzzerInitialize (fuzzsupport.cpp) runs once before the
// first input: it points HOME and the XDG folders at a temporary folder, so that no input
// reaches a real user's files, puts a fixed operator key there (the seeds' passwords are
// protected with it), makes the application object and silences the debug output, which
// would otherwise cost more than the reading itself. A fatal message still aborts.
namespace Fuzz {

// The operator key of the temporary home; makeseeds protects the seeds' passwords with it.
QByteArray operatorKey();
// The temporary home's folder for files a target writes.
QString scratchFolder();

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The bytes of a data file as its store reads them. Bytes that are no CBOR map are tried as
// JSON text too and, when they hold an object, given as its CBOR: the readers see the same
// objects, but byte mutations reach new ones far more often in text, since Qt's CBOR parser
// is not instrumented and libFuzzer cannot find its way through it.
QByteArray storedBytes(const uint8_t *data, size_t size);

// A broken promise of the code under test: the message goes to standard error, then abort(),
// which libFuzzer reports as a crash with the input that caused it.
[[noreturn]] void fail(const char *what, const QString &detail = QString());
inline void check(bool holds, const char *what, const QString &detail = QString())
{
    if (!holds)
        fail(what, detail);
}

// The rules of the record container that every store keeps after every operation.
template<typename Store>
void checkContainer(const Store &store, const char *what)
{
    check(store.count == int(store.items.size()), what, QStringLiteral("count and list differ"));
    check(store.cursor >= 0 && store.cursor <= store.count, what,
          QStringLiteral("cursor %1 outside 0..%2").arg(store.cursor).arg(store.count));
}

void checkSameObject(const QJsonObject &first, const QJsonObject &second, const char *what);

// Checks that a store which reads its file one record at a time (StoreFile::readArrays, as
// the stores' readBase do) is given what decode()'s object holds: whether the bytes decoded,
// and for each of keys and of the object's own keys whether it holds an array, and each
// element as readDB takes it.
void checkReadOneRecordAtATime(const QByteArray &bytes, const QStringList &keys,
                               const char *what);

// Reads the data file's bytes into store with read(store, bytes), then checks that what
// write(store) gives is written the same after another reading: a value that changes with
// every save is lost a little at a time.
template<typename Store, typename Read, typename Write>
void readStable(Store &store, const uint8_t *data, size_t size, Read read, Write write,
                const char *what)
{
    read(store, storedBytes(data, size));
    const QJsonObject first = write(store);
    Store again;
    read(again, StoreFile::encode(first));
    checkSameObject(first, write(again), what);
}

// The walks and edits the window's tables make, with a filter taken from the records' names.
template<typename Store>
void walkAndEdit(Store &store, const char *what)
{
    const QString name = store.count > 0 ? store.items.at(0).getNameText() : QString();
    for (const QString &filter : {QString(), name.left(2), name}) {
        store.setFilterText(filter);
        int rows = 0;
        for (store.findFirstItem(); store.hasCurrent(); store.nextItem())
            ++rows;
        checkContainer(store, what);
        for (int row = -1; row <= rows + 1; ++row) {
            store.selectItem(row);
            checkContainer(store, what);
        }
        store.moveDownItem(0);
        store.moveUpItem(rows - 1);
        checkContainer(store, what);
    }
    store.findItem(name, store.getVersionInt());
    store.eraseItemDB();
    checkContainer(store, what);
}

} // namespace Fuzz
