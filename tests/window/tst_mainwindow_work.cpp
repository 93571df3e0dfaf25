#include "codes.h"
#include "windowfixture.h"

namespace {

constexpr quint16 discoveryPort = 21142;

} // namespace

class TestMainWindowWork : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findPreset_data();
    void findPreset();

private:
    std::unique_ptr<WindowFixture> fixture;
};

void TestMainWindowWork::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
    fixture->seedEmptyStores();
}

void TestMainWindowWork::cleanup()
{
    fixture.reset();
}

void TestMainWindowWork::findPreset_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("lf");
    // General: Calm v1, Twice v1 (two of them), Both v1; client: Own v2; Legitimate: Both v1,
    // Pure v3.
    QTest::newRow("General") << "Calm" << 1 << int(PresetType::General) << "general calm"
                             << "1000";
    QTest::newRow("client") << "Own" << 2 << int(PresetType::Client) << "client own"
                            << "2000";
    QTest::newRow("Legitimate") << "Pure" << 3 << int(PresetType::Genuine) << "legitimate pure"
                                << "3000";
    QTest::newRow("not found") << "Nothing" << 1 << int(PresetType::NotFound) << "Not found"
                               << "";
    QTest::newRow("other version") << "Calm" << 2 << int(PresetType::NotFound) << "Not found"
                                   << "";
    QTest::newRow("case differs") << "calm" << 1 << int(PresetType::NotFound) << "Not found"
                                  << "";
    QTest::newRow("twice in one store") << "Twice" << 1 << int(PresetType::Duplicate) << "Duplicate"
                                        << "";
    QTest::newRow("in two stores") << "Both" << 1 << int(PresetType::Duplicate) << "Duplicate"
                                   << "";
}

void TestMainWindowWork::findPreset()
{
    QFETCH(QString, name);
    QFETCH(int, version);
    QFETCH(int, kind);
    QFETCH(QString, notes);
    QFETCH(QString, lf);

    const auto preset = [](const char *presetName, int presetVersion, const char *presetNotes,
                           const char *presetLf) {
        Preset record = WindowFixture::preset(QString::fromLatin1(presetName), presetVersion,
                                              QString::fromLatin1(presetLf));
        record.setNotesText(QString::fromLatin1(presetNotes));
        return record;
    };
    fixture->writePresets(QStringLiteral("presets.dat"),
                          {preset("Calm", 1, "general calm", "1000"),
                           preset("Twice", 1, "first", "1"), preset("Twice", 1, "second", "2"),
                           preset("Both", 1, "general both", "4")});
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {preset("Both", 1, "legitimate both", "5"),
                           preset("Pure", 3, "legitimate pure", "3000")});
    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
    fixture->writeClients({anna});
    fixture->writeHistory(anna);
    fixture->open();
    Presets &own = fixture->probe.clients().history.presets;
    own.items = {preset("Own", 2, "client own", "2000")};
    own.count = 1;

    Preset fallback;
    fallback.create();
    fallback.setWorkTimeText(QStringLiteral("0"));
    fallback.setVariableText(QString());
    int found = -1;
    const Preset *result = fixture->probe.findPreset(fallback, name, version, found);
    QCOMPARE(found, kind);
    QCOMPARE(result->getNotesText(), notes);
    QCOMPARE(result->getVariableText(), lf);
    const bool resolved = kind < PresetType::NotFound;
    QCOMPARE(result == &fallback, !resolved);
    if (!resolved)
        QCOMPARE(result->getWorkTimeInt(), 0);
}

QTEST_MAIN(TestMainWindowWork)
#include "tst_mainwindow_work.moc"
