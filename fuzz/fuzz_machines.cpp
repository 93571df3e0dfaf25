// "machines.dat" with every device's work list and log: the file's bytes decoded and read as
// Machines::readBase reads them.
#include "fuzzsupport.h"
#include "logs.h"
#include "machines.h"
#include "storefile.h"

namespace {

constexpr int deviceSlotCount = 5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Machines registry;
    const auto read = [](Machines &machines, const QByteArray &bytes) {
        machines.readBaseMem(StoreFile::decode(bytes));
    };
    const auto write = [](const Machines &machines) {
        QJsonObject json;
        machines.writeDB(json);
        return json;
    };
    Fuzz::readStable(registry, data, size, read, write, "machines");
    Fuzz::checkContainer(registry, "machines read");

    // What the device tab and the device slots do with the records read.
    for (int row = 0; row < registry.count; ++row) {
        Work *work = registry.getWork(row);
        Fuzz::check(work != nullptr, "machines: a record without a work list");
        Fuzz::checkContainer(*work, "machines work read");
        Logs *log = registry.getLogs();
        Fuzz::checkContainer(*log, "machines log read");
        const int lines = log->count;
        log->newLog(QStringLiteral("Connected"));
        Fuzz::check(log->count == qMax(lines, qMin(lines + 1, Logs::maxLines)),
                    "machines: the log grew past its limit");
        registry.getStatusText();
        registry.getIndexTable();
    }
    registry.create(deviceSlotCount);
    Fuzz::checkContainer(registry, "machines record added");
    Fuzz::walkAndEdit(registry, "machines edited");
    return 0;
}
