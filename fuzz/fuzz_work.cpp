// A work list: "work.dat" and each device record's "Work", read by Work::readBaseMem.
#include "fuzzsupport.h"
#include "storefile.h"
#include "work.h"

namespace {

QJsonObject written(const Work &work)
{
    QJsonObject json;
    work.saveBaseMem(json);
    return json;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Work work;
    work.initBase(QString());
    work.readBaseMem(StoreFile::decode(Fuzz::storedBytes(data, size)));
    Fuzz::checkContainer(work, "work read");

    const QJsonObject first = written(work);
    Work again;
    again.initBase(QString());
    again.readBaseMem(StoreFile::decode(StoreFile::encode(first)));
    Fuzz::checkSameObject(first, written(again), "work");

    for (work.cursor = 0; work.cursor < work.count; ++work.cursor) {
        work.getWorkTimeInt();
        work.getPresetWorkTimeInt();
        work.getDatabaseInt();
    }
    Fuzz::walkAndEdit(work, "work edited");
    return 0;
}
