/*
 * Tests the record of one device: its defaults, text and byte setters, stored JSON form and status
 * text. Most setter tests start from createdMachine(), a record with the create() defaults and
 * both flags cleared, and then compare flags() with an expected word. The "updated" flag tells
 * that a value was accepted, "changed" that it differs from the former one, and some setters raise
 * neither. Further tests send records through read() and write() and drive the status through the
 * time of the last contact.
 */
#include "machine.h"
#include "storefile.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

// create() raises both flags itself. They are cleared here so that a flag seen later comes from
// the setter under test.
Machine createdMachine()
{
    Machine machine;
    machine.create();
    machine.clearStatusUpdated();
    machine.clearStatusChanged();
    return machine;
}

// Puts both flags into one word for the tables: "-" for none, "updated" for an accepted but equal
// value, "updated changed" for a new one.
QString flags(const Machine &machine)
{
    return QStringLiteral("%1%2")
            .arg(machine.getStatusUpdated() ? "updated" : "-")
            .arg(machine.getStatusChanged() ? " changed" : "");
}

// An address text rule's table: the text set on a created record, the text read back and the
// flags raised.
void addAddressTextColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedFlags");
}

using TextSetter = void (Machine::*)(const QString &);
using TextGetter = QString (Machine::*)() const;

// Takes the setter and getter as member pointers so that IP and MAC texts share one check. A
// failing QCOMPARE returns only from this helper, so a caller should have nothing left to do after
// it.
void checkAddressText(TextSetter setText, TextGetter getText)
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, expectedFlags);

    Machine machine = createdMachine();
    (machine.*setText)(text);
    QCOMPARE((machine.*getText)(), expected);
    QCOMPARE(flags(machine), expectedFlags);
}

// The stored format has no fraction of a second, so the parsed stamp can lie up to one second
// further back than asked. Limits tested with it need that much room.
QString stampSecondsAgo(int seconds)
{
    return QDateTime::currentDateTime().addSecs(-seconds).toString(StoreFile::machineStampFormat);
}

} // namespace

class TestMachine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void constructedRecord();
    void createWritesStoredForm();
    void ipText_data();
    void ipText();
    void ipSettersTargetTheirField();
    void macText_data();
    void macText();
    void setterFlags_data();
    void setterFlags();
    void portAndAutoconnectTexts();
    void typeWords_data();
    void typeWords();
    void readKeepsDefaultsForBadMembers();
    void roundTripKeepsWorkListAndLog();
    void statusLadder();
    void byteSetters();
    void statusError();
};

void TestMachine::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestMachine::constructedRecord()
{
    // The decoded announcement starts here, not at the create() defaults.
    const Machine machine;
    QCOMPARE(machine.getIPText(), QStringLiteral("0.0.0.0"));
    QCOMPARE(machine.getMACText(), QStringLiteral("00:00:00:00:00:00"));
    QCOMPARE(machine.getSNText(), QString());
    QCOMPARE(machine.getPortInt(), 0);
    QCOMPARE(machine.getIndexTable(), 0);
    QCOMPARE(flags(machine), QStringLiteral("-"));
    QCOMPARE(machine.getVersionText(), QString());
    QCOMPARE(machine.getVersionInt(), 0);
}

void TestMachine::createWritesStoredForm()
{
    const QDateTime before = QDateTime::currentDateTime();
    Machine machine;
    machine.create();
    QJsonObject json;
    // A member already in the object, used to show that write() adds to it instead of replacing
    // it.
    json[QStringLiteral("other")] = QStringLiteral("kept");
    machine.write(json);

    // Eleven members written by the record plus "other". A newly stored member changes this
    // number.
    QCOMPARE(json.size(), 12);
    QCOMPARE(json.value("other").toString(), QStringLiteral("kept"));
    QCOMPARE(json.value("Machine").toString(), QString());
    QCOMPARE(json.value("Type").toString(), QStringLiteral("Unknown"));
    QCOMPARE(json.value("SerialNumber").toString(), QStringLiteral("---"));
    QCOMPARE(json.value("IP").toString(), QStringLiteral("169.254.88.88"));
    QCOMPARE(json.value("SIP").toString(), QStringLiteral("169.254.88.88"));
    QCOMPARE(json.value("Port").toString(), QStringLiteral("8888"));
    QCOMPARE(json.value("MAC").toString(), QStringLiteral("12:34:56:78:90:11"));
    QCOMPARE(json.value("Autoconnect").toString(), QStringLiteral("0"));
    const QDateTime stamp = QDateTime::fromString(json.value("LastConnected").toString(),
                                                  StoreFile::machineStampFormat);
    QVERIFY(stamp.isValid());
    // The stamp loses its milliseconds when written, so it may lie just under a second before the
    // time taken at the start. It must not be later than now.
    QVERIFY(stamp.secsTo(before) <= 1 && stamp <= QDateTime::currentDateTime());

    const QJsonObject work{{"bse", "Client"}, {"nam", ""},      {"ver", "0"},
                           {"tim", "-61"},    {"version", "1"}, {"program", QJsonArray()}};
    QCOMPARE(json.value("Work").toObject(), work);
    const QJsonObject logs{{"version", "1"}, {"logs", QJsonArray()}};
    QCOMPARE(json.value("logs").toObject(), logs);

    // Not stored, but part of the defaults.
    QCOMPARE(machine.getMaskText(), QStringLiteral("255.255.0.0"));
    QCOMPARE(machine.getMasterIPText(), QString());
    QCOMPARE(machine.getIndexTable(), -1);
    QCOMPARE(machine.getType(), 0);
    QCOMPARE(flags(machine), QStringLiteral("updated changed"));
    // A created record carries a current stamp and still counts as unresponsive;
    // setLastConnected() is what makes it responsive.
    QVERIFY(!machine.testResponsive());
}

void TestMachine::ipText_data()
{
    addAddressTextColumns();

    // The address that create() sets. A refused text must leave it in place and raise no flag.
    const QString unchanged = QStringLiteral("169.254.88.88");
    QTest::newRow("three parts") << "10.0.0" << unchanged << "-";
    QTest::newRow("five parts") << "10.0.0.1.5" << unchanged << "-";
    QTest::newRow("above 255") << "10.0.0.256" << unchanged << "-";
    QTest::newRow("negative") << "10.0.0.-1" << unchanged << "-";
    QTest::newRow("empty part") << "10..0.1" << unchanged << "-";
    QTest::newRow("stray letter") << "10.0.0.1a" << unchanged << "-";
    QTest::newRow("empty text") << "" << unchanged << "-";
    QTest::newRow("new address") << "10.0.0.1"
                                 << "10.0.0.1"
                                 << "updated changed";
    // The parts are read as decimal despite leading zeros: "010" is 10, not the octal 8, and the
    // text read back has no padding.
    QTest::newRow("leading zeros") << "010.000.0.01"
                                   << "10.0.0.1"
                                   << "updated changed";
    // Setting the same address again counts as an update but not as a change.
    QTest::newRow("same address") << "169.254.88.88" << unchanged << "updated";
    QTest::newRow("one part differs") << "169.254.88.89"
                                      << "169.254.88.89"
                                      << "updated changed";
}

void TestMachine::ipText()
{
    checkAddressText(&Machine::setIPText, &Machine::getIPText);
}

void TestMachine::ipSettersTargetTheirField()
{
    // Four different addresses show that no setter writes into the field of another.
    Machine machine = createdMachine();
    machine.setIPText(QStringLiteral("10.0.0.1"));
    machine.setSelectedIPText(QStringLiteral("10.0.0.2"));
    machine.setMaskText(QStringLiteral("255.255.255.0"));
    machine.setMasterIPText(QStringLiteral("10.0.0.4"));
    QCOMPARE(machine.getIPText(), QStringLiteral("10.0.0.1"));
    QCOMPARE(machine.getSelectedIPText(), QStringLiteral("10.0.0.2"));
    QCOMPARE(machine.getMaskText(), QStringLiteral("255.255.255.0"));
    // The master address shows only while a controller holds the device.
    QCOMPARE(machine.getMasterIPText(), QString());
    // Socket status 3 makes the stored master address visible. It had been kept since the setter
    // call, so only the getter depends on the status.
    machine.setSocketStatusInt(3);
    QCOMPARE(machine.getMasterIPText(), QStringLiteral("10.0.0.4"));
}

void TestMachine::macText_data()
{
    addAddressTextColumns();

    const QString unchanged = QStringLiteral("12:34:56:78:90:11");
    // Single hexadecimal digits are accepted and padded to two on output.
    QTest::newRow("single digits") << "1:2:3:4:5:6"
                                   << "01:02:03:04:05:06"
                                   << "updated changed";
    // Letters are read in either case and written in lower case.
    QTest::newRow("upper case") << "AB:CD:EF:01:02:03"
                                << "ab:cd:ef:01:02:03"
                                << "updated changed";
    QTest::newRow("dashes") << "12-34-56-78-90-11" << unchanged << "-";
    QTest::newRow("five parts") << "12:34:56:78:90" << unchanged << "-";
    QTest::newRow("seven parts") << "12:34:56:78:90:11:22" << unchanged << "-";
    QTest::newRow("not hexadecimal") << "12:34:56:78:90:1G" << unchanged << "-";
    // The parts are hexadecimal, so "100" is 256 and no longer fits into one byte.
    QTest::newRow("above 255") << "12:34:56:78:90:100" << unchanged << "-";
    QTest::newRow("empty part") << "12:34:56:78:90:" << unchanged << "-";
    QTest::newRow("same address") << "12:34:56:78:90:11" << unchanged << "updated";
}

void TestMachine::macText()
{
    checkAddressText(&Machine::setMACText, &Machine::getMACText);
}

using MachineSetter = std::function<void(Machine &)>;
// QTest::addColumn() and QFETCH need the type known to the meta-type system. The macro must stand
// outside the function and before the first use of the column.
Q_DECLARE_METATYPE(MachineSetter)

void TestMachine::setterFlags_data()
{
    QTest::addColumn<MachineSetter>("setter");
    QTest::addColumn<QString>("expectedFlags");

    // Each setter once with the value that create() left and once with another.
    QTest::newRow("port same") << MachineSetter([](Machine &m) { m.setPortInt(8888); })
                               << "updated";
    QTest::newRow("port new") << MachineSetter([](Machine &m) { m.setPortInt(1); })
                              << "updated changed";
    QTest::newRow("type same") << MachineSetter([](Machine &m) { m.setType(0); }) << "updated";
    QTest::newRow("type new") << MachineSetter([](Machine &m) { m.setType(7); })
                              << "updated changed";
    // setNameText() sets the serial number and raises flags, while setSNText() below stores the
    // same kind of value without raising one.
    QTest::newRow("serial as name same")
            << MachineSetter([](Machine &m) { m.setNameText("---"); }) << "updated";
    QTest::newRow("serial as name new")
            << MachineSetter([](Machine &m) { m.setNameText("42"); }) << "updated changed";
    QTest::newRow("serial plain") << MachineSetter([](Machine &m) { m.setSNText("42"); }) << "-";
    QTest::newRow("nickname same")
            << MachineSetter([](Machine &m) { m.setNiNameText(""); }) << "updated";
    QTest::newRow("nickname new") << MachineSetter([](Machine &m) { m.setNiNameText("Bench"); })
                                  << "updated changed";
    // Also sets the type without a flag, unlike setType() above. A caller that relies on the flags
    // must use the number.
    QTest::newRow("type text") << MachineSetter([](Machine &m) { m.setTypeText("Velto3"); }) << "-";
    QTest::newRow("autoconnect same")
            << MachineSetter([](Machine &m) { m.setAutoconnect(false); }) << "updated";
    QTest::newRow("autoconnect new")
            << MachineSetter([](Machine &m) { m.setAutoconnect(true); }) << "updated changed";
    QTest::newRow("ready same") << MachineSetter([](Machine &m) {
        m.setStatusReadyForConnect(false);
    }) << "updated";
    QTest::newRow("boot loader new")
            << MachineSetter([](Machine &m) { m.setStatusBootloader(true); }) << "updated changed";
    QTest::newRow("connected new")
            << MachineSetter([](Machine &m) { m.setStatusConnected(true); }) << "updated changed";
    QTest::newRow("status word same")
            << MachineSetter([](Machine &m) { m.setMachineStatusInt(0); }) << "updated";
    QTest::newRow("error word new")
            << MachineSetter([](Machine &m) { m.setMachineErrorInt(0x10); }) << "updated changed";
    QTest::newRow("socket status new")
            << MachineSetter([](Machine &m) { m.setSocketStatusInt(-1); }) << "updated changed";
    QTest::newRow("master port") << MachineSetter([](Machine &m) { m.setMasterIPPortInt(7); })
                                 << "-";
    // The text form raises no flag, whereas setPortInt() does.
    QTest::newRow("port text") << MachineSetter([](Machine &m) { m.setPortText("1"); }) << "-";
    QTest::newRow("autoconnect text new")
            << MachineSetter([](Machine &m) { m.setAutoconnectText("1"); }) << "updated changed";
    // "yes" is not a number, so nothing is set and no flag is raised. "1" in the row before is
    // accepted and raises the flags.
    QTest::newRow("autoconnect text unparsed")
            << MachineSetter([](Machine &m) { m.setAutoconnectText("yes"); }) << "-";
}

void TestMachine::setterFlags()
{
    QFETCH(MachineSetter, setter);
    QFETCH(QString, expectedFlags);

    Machine machine = createdMachine();
    setter(machine);
    QCOMPARE(flags(machine), expectedFlags);
}

void TestMachine::portAndAutoconnectTexts()
{
    Machine machine = createdMachine();
    // The text is refused as a whole and the default 8888 stays. Skipping the letter would have
    // given 888.
    machine.setPortText(QStringLiteral("88a8"));
    QCOMPARE(machine.getPortInt(), 8888);
    // No range check: the stored port is not used to connect.
    machine.setPortText(QStringLiteral("70000"));
    QCOMPARE(machine.getPortText(), QStringLiteral("70000"));

    MessageCatcher catcher;
    // A number other than zero counts as true and is read back as "1", so the original "2" is not
    // kept.
    machine.setAutoconnectText(QStringLiteral("2"));
    QVERIFY(machine.getAutoconnect());
    QCOMPARE(machine.getAutoconnectText(), QStringLiteral("1"));
    // The trace shows the text, the value held afterwards and whether the text was parsed.
    QVERIFY(catcher.contains(QStringLiteral("autoconnect 2 true ok true"), QtDebugMsg));
    machine.setAutoconnectText(QStringLiteral("on"));
    // Autoconnect was true before, so this shows that an unparsable text keeps the former value
    // and does not fall back to false.
    QVERIFY(machine.getAutoconnect());
    QVERIFY(catcher.contains(QStringLiteral("autoconnect on true ok false"), QtDebugMsg));
    machine.setAutoconnectText(QStringLiteral("0"));
    QCOMPARE(machine.getAutoconnectText(), QStringLiteral("0"));
}

void TestMachine::typeWords_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");

    QTest::newRow("first model") << "Velto" << 5 << "Velto";
    QTest::newRow("second model") << "Velto3" << 7 << "Velto3";
    QTest::newRow("unknown") << "Unknown" << 0 << "Unknown";
    // Only the exact words "Velto" and "Velto3" are recognised. A similar word or another letter
    // case gives type 0, and the next write() stores "Unknown" in place of the original text.
    QTest::newRow("announcement text") << "Velto2S" << 0 << "Unknown";
    QTest::newRow("letter case") << "VELTO3" << 0 << "Unknown";
    QTest::newRow("empty") << "" << 0 << "Unknown";
}

void TestMachine::typeWords()
{
    QFETCH(QString, stored);
    QFETCH(int, type);
    QFETCH(QString, written);

    Machine machine;
    machine.read(QJsonObject{{"Type", stored}});
    QCOMPARE(machine.getType(), type);
    QJsonObject json;
    machine.write(json);
    QCOMPARE(json.value("Type").toString(), written);
}

void TestMachine::readKeepsDefaultsForBadMembers()
{
    Machine machine;
    // Set before reading, to tell members that read() resets to a default from those it leaves
    // alone.
    machine.setNiNameText(QStringLiteral("earlier"));
    machine.read(QJsonObject{{"Machine", 7},
                             {"IP", "10.0.0.300"},
                             {"SIP", "10.1.2.3"},
                             {"Port", "88a8"},
                             {"MAC", "12-34-56-78-90-11"},
                             {"Autoconnect", "maybe"},
                             {"LastConnected", "yesterday"},
                             {"Work", "not an object"},
                             {"logs", QJsonArray{1, 2}}});
    QCOMPARE(machine.getSNText(), QStringLiteral("---"));
    // A nickname is not among the defaults: a mistyped one leaves what was there.
    QCOMPARE(machine.getNiNameText(), QStringLiteral("earlier"));
    QCOMPARE(machine.getIPText(), QStringLiteral("169.254.88.88"));
    // A bad member does not stop the read: the valid "SIP" next to the refused "IP" is taken over.
    QCOMPARE(machine.getSelectedIPText(), QStringLiteral("10.1.2.3"));
    QCOMPARE(machine.getPortInt(), 8888);
    QCOMPARE(machine.getMACText(), QStringLiteral("12:34:56:78:90:11"));
    QVERIFY(!machine.getAutoconnect());
    // A stamp that does not parse leaves no deadline: responsive until heard.
    QCOMPARE(machine.getLastConnectedText(), QString());
    QVERIFY(machine.testResponsive());
    // "Work" as text and "logs" as a bare array instead of an object both end in empty lists.
    QCOMPARE(machine.getWork()->count, 0);
    QCOMPARE(machine.getLogs()->count, 0);

    // The port is a JSON number here, and only text is accepted, so 8888 stays. The other two
    // members are text and are read.
    machine.read(QJsonObject{{"Port", 1234}, {"SerialNumber", "77"}, {"Autoconnect", "1"}});
    QCOMPARE(machine.getPortInt(), 8888);
    QCOMPARE(machine.getSNText(), QStringLiteral("77"));
    QVERIFY(machine.getAutoconnect());
}

void TestMachine::roundTripKeepsWorkListAndLog()
{
    Machine machine;
    machine.create();
    machine.setNiNameText(QStringLiteral("Bench"));
    machine.setSNText(QStringLiteral("4000000001"));
    machine.setTypeText(QStringLiteral("Velto3"));
    machine.setIPText(QStringLiteral("192.168.1.20"));
    machine.setSelectedIPText(QStringLiteral("10.0.0.20"));
    machine.setPortInt(8889);
    machine.setMACText(QStringLiteral("02:00:00:a0:b0:c0"));
    machine.setAutoconnect(true);
    // A fixed stamp keeps the comparison of the two written objects independent of the clock.
    machine.setLastConnectedText(QStringLiteral("03.04.2026 05:06:07"));
    // The pointer leads to the work held by the record itself, so the edits below become part of
    // what write() stores.
    Work *work = machine.getWork();
    work->setProgramNameText(QStringLiteral("Evening"));
    // Creates the two items before they are reached by index.
    work->recreateItems(2);
    work->items[0].setNameText(QStringLiteral("First"));
    work->items[1].setVariableText(QStringLiteral("12774"));
    machine.getLogs()->newLog(QStringLiteral("Connected"));
    machine.getLogs()->newLog(QStringLiteral("Disconnected"));

    QJsonObject json;
    machine.write(json);
    Machine copy;
    copy.read(json);
    QJsonObject again;
    copy.write(again);
    // Writing the copy must give the same object, nested work and log included. The checks below
    // are still needed, since a member lost by write() would be missing on both sides.
    QCOMPARE(again, json);
    QCOMPARE(copy.getType(), 7);
    QCOMPARE(copy.getLastConnectedText(), QStringLiteral("03.04.2026 05:06:07"));
    QCOMPARE(copy.getWork()->count, 2);
    QCOMPARE(copy.getWork()->items.at(0).getNameText(), QStringLiteral("First"));
    QCOMPARE(copy.getWork()->items.at(1).getVariableText(), QStringLiteral("12774"));
    QCOMPARE(copy.getLogs()->count, 2);
    // The newest line comes first, so the message added last is at index 0.
    QCOMPARE(copy.getLogs()->items.at(0).getNameText(), QStringLiteral("Disconnected"));
    // Stored as a stale contact: the device is unresponsive until heard again.
    QVERIFY(!copy.testResponsive());
}

void TestMachine::statusLadder()
{
    Machine machine = createdMachine();
    // The checks climb by precedence: a missing contact hides the other states, the boot loader
    // state wins over ready, and ready wins over "Occupied".
    QCOMPARE(machine.getStatusText(), QStringLiteral("Unresponsive"));
    machine.setLastConnected();
    QCOMPARE(machine.getStatusText(), QStringLiteral("Occupied"));
    machine.setStatusReadyForConnect(true);
    QCOMPARE(machine.getStatusText(), QStringLiteral("Ready to connect"));
    // The ready flag is still set here, so "Starting" shows that the boot loader state is tested
    // before it.
    machine.setStatusBootloader(true);
    QCOMPARE(machine.getStatusText(), QStringLiteral("Starting"));

    // The last contact is driven through its stored text: 30 s of grace, then unresponsive.
    machine.setLastConnectedText(stampSecondsAgo(25));
    QVERIFY(machine.testResponsive());
    QCOMPARE(machine.getStatusText(), QStringLiteral("Starting"));
    machine.setLastConnectedText(stampSecondsAgo(33));
    QVERIFY(!machine.testResponsive());
    QCOMPARE(machine.getStatusText(), QStringLiteral("Unresponsive"));
    machine.setLastConnected();
    QVERIFY(machine.testResponsive());
    // A text that is no valid time removes the deadline, so the device counts as responsive
    // instead of keeping the old stamp.
    machine.setLastConnectedText(QStringLiteral("32.13.2026 25:61:61"));
    QVERIFY(machine.testResponsive());

    // The same through the stored record.
    Machine stored;
    stored.read(QJsonObject{{"LastConnected", stampSecondsAgo(40)}});
    QCOMPARE(stored.getStatusText(), QStringLiteral("Unresponsive"));
    stored.read(QJsonObject{{"LastConnected", "not a stamp"}});
    // Responsive because there is no deadline, but neither ready nor in the boot loader, which
    // leaves "Occupied".
    QCOMPARE(stored.getStatusText(), QStringLiteral("Occupied"));
}

void TestMachine::byteSetters()
{
    Machine machine;
    QByteArray bytes = QByteArray::fromHex("c0a80114ffffff00deadbeef0102");
    // The MAC bytes are stored plainly; the address setters raise the flags.
    QCOMPARE(machine.setMACBuf(bytes, 8), 14);
    QCOMPARE(machine.getMACText(), QStringLiteral("de:ad:be:ef:01:02"));
    QCOMPARE(flags(machine), QStringLiteral("-"));
    QCOMPARE(machine.setIPBuf(bytes, 0), 4);
    QCOMPARE(flags(machine), QStringLiteral("updated changed"));
    machine.clearStatusUpdated();
    machine.clearStatusChanged();
    QCOMPARE(machine.setMaskBuf(bytes, 4), 8);
    QCOMPARE(flags(machine), QStringLiteral("updated changed"));
    // Clears only the "changed" flag. Setting the same address again must not raise it.
    machine.clearStatusChanged();
    QCOMPARE(machine.setIPBuf(bytes, 0), 4);
    QCOMPARE(flags(machine), QStringLiteral("updated"));
    QCOMPARE(machine.getIPText(), QStringLiteral("192.168.1.20"));
    QCOMPARE(machine.getMaskText(), QStringLiteral("255.255.255.0"));

    // An array too short for the field is not read past its end.
    machine.clearStatusUpdated();
    machine.clearStatusChanged();
    // Four bytes from offset 11 would need index 14, but the last one is 13. The returned offset
    // still advances by the field size, to 15, so it does not tell whether anything was stored.
    QCOMPARE(machine.setMasterIPBuf(bytes, 11), 15);
    // A negative offset is refused as well and still returns -1 + 6 = 5.
    QCOMPARE(machine.setMACBuf(bytes, -1), 5);
    QCOMPARE(machine.setIPBuf(bytes, 12), 16);
    QCOMPARE(machine.getIPText(), QStringLiteral("192.168.1.20"));
    QCOMPARE(machine.getMACText(), QStringLiteral("de:ad:be:ef:01:02"));
    QCOMPARE(flags(machine), QStringLiteral("-"));
}

void TestMachine::statusError()
{
    Machine machine = createdMachine();
    machine.setMachineErrorInt(0x0004);
    // Clears the flag raised by setMachineErrorInt(), so that the check below sees only what
    // setStatusError() does.
    machine.clearStatusChanged();
    machine.setStatusError(true);
    // The word is replaced, not combined: 0x0004 becomes 1 and not 5. A specific error code is
    // lost when setStatusError() is called.
    QCOMPARE(machine.getMachineErrorInt(), quint32(1));
    QVERIFY(machine.getStatusChanged());
    QVERIFY(machine.getStatusError());
    machine.setStatusError(false);
    // Clearing the error sets the whole word to 0, and the former 0x0004 does not come back.
    QCOMPARE(machine.getMachineErrorInt(), quint32(0));
    QVERIFY(!machine.getStatusError());
}

// Creates the application object without a GUI, so the test runs without a display. The moc
// include below belongs to the class defined in this source.
QTEST_GUILESS_MAIN(TestMachine)
#include "tst_machine.moc"
