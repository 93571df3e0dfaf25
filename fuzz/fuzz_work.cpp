// A work list: "work.dat" and each device record's "Work", read by Work::readBaseMem.
#include "fuzzsupport.h"
#include "storefile.h"
#include "work.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Work work;
    // Bound as every work list in use is, without a file of its own.
    const auto read = [](Work &list, const QByteArray &bytes) {
        list.initBase(QString());
        list.readBaseMem(StoreFile::decode(bytes));
    };
    const auto write = [](const Work &list) {
        QJsonObject json;
        list.saveBaseMem(json);
        return json;
    };
    Fuzz::readStable(work, data, size, read, write, "work");
    Fuzz::checkContainer(work, "work read");

    for (work.cursor = 0; work.cursor < work.count; ++work.cursor) {
        work.getWorkTimeInt();
        work.getPresetWorkTimeInt();
        work.getDatabaseInt();
    }
    Fuzz::walkAndEdit(work, "work edited");
    return 0;
}
