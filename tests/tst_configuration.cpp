/*
 * Checks how the program reads and writes its settings file and picks its service chain from it.
 * init points the settings home at a new temporary folder before each slot, so every slot starts
 * with no file; Write fills the file through QSettings the way a user or an older build might
 * have, and SettingsText reads it back as text to check its layout. The chain is chosen from the
 * command-line option, then the environment, then the file, then the build's default, with saved
 * fields and environment keys filling what the choice leaves; rows with unusable entries check
 * that each problem is reported and passed over.
 */
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "common/BuildInfo.h"
#include "config/Configuration.h"
#include "support/ServiceStandIns.h"
#include "support/UserHomes.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

// Lets ChainOrigin be a column of the data table in chainIsChosenInOrderOfPrecedence.
Q_DECLARE_METATYPE(quorvane::ChainOrigin)

namespace {

// The build's default chain, a root included where the build gives one.
const QString kBuildDefault = QStringLiteral(QUORVANE_DEFAULT_SERVICE);

}  // namespace

class TestConfiguration : public QObject {
    Q_OBJECT

private slots:
    void init();
    void savedServicesComeBackAsWritten();
    void fileWrittenByHandIsRead();
    void chainInTheFileTakesRootsAsTheOptionDoes();
    void chainIsChosenInOrderOfPrecedence_data();
    void chainIsChosenInOrderOfPrecedence();
    void savedFieldsFillWhatTheChoiceLeaves();
    void keyComesFromItsVariableElseTheOlderOne_data();
    void keyComesFromItsVariableElseTheOlderOne();
    void whatCannotBeUsedIsReportedAndPassedOver_data();
    void whatCannotBeUsedIsReportedAndPassedOver();
    void unreadableFileIsReportedAndIgnored();
    void historyIsKeptUnlessTheFileSaysNot_data();
    void historyIsKeptUnlessTheFileSaysNot();
    void historySwitchIsWrittenBesideTheServices();
    void readingsShownIsKeptBesideTheServices();
    void selectionHotkeyIsReadAsTheFileHasIt_data();
    void selectionHotkeyIsReadAsTheFileHasIt();
    void selectionHotkeyIsWrittenBesideTheServices();

private:
    // Writes `values` into the settings file, as a user or an earlier Quorvane may have left it.
    void Write(const QList<std::pair<QString, QString>> &values);

    // The settings file as text, read and closed: Windows ends its lines with CR LF, and an open
    // file cannot be replaced there.
    static QByteArray SettingsText() {
        // An empty array when the file cannot be opened, so any contains check on it then fails.
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
    }
    // Quorvane's folder in the user's settings, where the test has put them.
    QString SettingsFolder() const { return mConfigHome->filePath(user_homes::kOwnFolder); }

    std::unique_ptr<QTemporaryDir> mConfigHome;
};

// Runs before each slot and each data row; replacing the pointer deletes the previous folder, and
// the variable makes SettingsPath fall under the new one, as the first slot checks.
void TestConfiguration::init() {
    mConfigHome = std::make_unique<QTemporaryDir>();
    qputenv(user_homes::kSettingsHome, mConfigHome->path().toUtf8());
}

// The QSettings object writes its values to the file when it goes out of scope at the end of this
// call, so the file is complete on return.
void TestConfiguration::Write(const QList<std::pair<QString, QString>> &values) {
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    for (const auto &[key, value] : values) {
        settings.setValue(key, value);
    }
}

void TestConfiguration::savedServicesComeBackAsWritten() {
    QCOMPARE(SettingsPath(), SettingsFolder() + u"/quorvane.conf"_s);
    // A key outside the program's groups and a service group that the saved fields below do not
    // name, to see which survive the write.
    Write({{u"window/note"_s, u"kept"_s}, {u"azure/root"_s, u"https://old.example"_s}});
    const SavedServices saved{
        {u"deepl"_s, u"llm"_s, u"google"_s},
        {{u"llm"_s, {u"https://api.deepseek.com/v1"_s, {}, u"deepseek-chat"_s}},
         {u"tencent"_s, {{}, u"ap-beijing"_s, {}}}}};
    // An empty string means the write succeeded; the write and read calls report errors as text.
    QCOMPARE(WriteSavedServices(saved), QString());

    const SavedServicesRead read = ReadSavedServices();
    QCOMPARE(read.problem, QString());
    QCOMPARE(read.saved.chain, saved.chain);
    // Only services with fields come back in fields; the struct runs root, region, model, so the
    // llm entry has no region and the tencent one only a region.
    QCOMPARE(read.saved.fields.keys(), (QStringList{u"llm"_s, u"tencent"_s}));
    QCOMPARE(read.saved.fields[u"llm"_s].model, u"deepseek-chat"_s);
    QCOMPARE(read.saved.fields[u"tencent"_s].region, u"ap-beijing"_s);

    // The file as the issue of the format has it: the chain as --service writes it, a group per
    // service; a field no longer given goes, other keys stay.
    const QSettings file(SettingsPath(), QSettings::IniFormat);
    QCOMPARE(file.value(u"translation/services"_s).toString(), u"deepl,llm,google"_s);
    QCOMPARE(file.value(u"llm/root"_s).toString(), u"https://api.deepseek.com/v1"_s);
    QVERIFY(!file.contains(u"azure/root"_s));
    QCOMPARE(file.value(u"window/note"_s).toString(), u"kept"_s);
}

// As the README shows it, the chain without quotes.
void TestConfiguration::fileWrittenByHandIsRead() {
    QVERIFY(QDir().mkpath(SettingsFolder()));
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written raw so the comma list is unquoted; QSettings reads such a value as a list, and the
    // reader must still give back the chain in its order.
    file.write(
        "[translation]\nservices=deepl,google\n\n[llm]\n"
        "root=https://api.deepseek.com/v1\nmodel=deepseek-chat\n\n"
        "[tencent]\nregion=ap-shanghai\n");
    file.close();
    const SavedServicesRead read = ReadSavedServices();
    QCOMPARE(read.problem, QString());
    QCOMPARE(read.saved.chain, (QStringList{u"deepl"_s, u"google"_s}));
    QCOMPARE(read.saved.fields[u"llm"_s].root, u"https://api.deepseek.com/v1"_s);
    QCOMPARE(read.saved.fields[u"llm"_s].model, u"deepseek-chat"_s);
    QCOMPARE(read.saved.fields[u"tencent"_s].region, u"ap-shanghai"_s);
}

void TestConfiguration::chainInTheFileTakesRootsAsTheOptionDoes() {
    QVERIFY(QDir().mkpath(SettingsFolder()));
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "[translation]\nservices=libretranslate=https://lt.example.org,llm,google\n\n"
        "[libretranslate]\nroot=https://other.example.org\n\n"
        "[llm]\nroot=http://127.0.0.1:8080/v1\n");
    file.close();
    // No option and no environment, so the chain comes from the file.
    const ChosenChain chosen = ChosenServices(std::nullopt, {});
    QCOMPARE(chosen.settingsProblem, QString());
    QCOMPARE(stand_in::Names(*chosen.chain.chain), u"libretranslate,llm,google"_s);
    // A root written in the chain itself wins over the service's group; a service without one, llm
    // here, takes its group's root.
    QCOMPARE(chosen.chain.chain->at(0).root, u"https://lt.example.org"_s);
    QCOMPARE(chosen.chain.chain->at(1).root, u"http://127.0.0.1:8080/v1"_s);
}

void TestConfiguration::chainIsChosenInOrderOfPrecedence_data() {
    QTest::addColumn<std::optional<QString>>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<ChainOrigin>("origin");
    const std::optional<QString> none;
    QTest::newRow("the option first") << std::optional(u"caiyun"_s) << u"baidu"_s
                                      << u"deepl,google"_s << u"caiyun"_s << ChainOrigin::Option;
    QTest::newRow("then the environment")
        << none << u"baidu"_s << u"deepl,google"_s << u"baidu"_s << ChainOrigin::Environment;
    QTest::newRow("then the file")
        << none << QString() << u"deepl,google"_s << u"deepl,google"_s << ChainOrigin::Saved;
    // With neither environment nor file, the build's default is used, and its origin still counts
    // as Saved.
    QTest::newRow("then the build")
        << none << QString() << QString() << kBuildDefault << ChainOrigin::Saved;
}

void TestConfiguration::chainIsChosenInOrderOfPrecedence() {
    QFETCH(std::optional<QString>, option);
    QFETCH(QString, environment);
    QFETCH(QString, saved);
    QFETCH(QString, chain);
    QFETCH(ChainOrigin, origin);
    // An empty saved column writes nothing, so the file does not exist and the build's default can
    // be reached.
    if (!saved.isEmpty()) {
        Write({{u"translation/services"_s, saved}});
    }
    const ChosenChain chosen = ChosenServices(option, environment);
    QCOMPARE(chosen.settingsProblem, QString());
    QVERIFY(chosen.chain.chain);
    // Names are compared through ParseServiceChain of the expected text, so the build's default
    // may carry a root without breaking the comparison.
    QCOMPARE(stand_in::Names(*chosen.chain.chain),
             stand_in::Names(*ParseServiceChain(chain).chain));
    QCOMPARE(chosen.origin, origin);
}

void TestConfiguration::savedFieldsFillWhatTheChoiceLeaves() {
    Write({{u"translation/services"_s, u"llm,tencent"_s},
           {u"llm/root"_s, u"http://127.0.0.1:8080/v1"_s},
           {u"llm/model"_s, u"qwen2.5:14b"_s},
           {u"tencent/region"_s, u"ap-shanghai"_s}});
    // Fields from the file fill a chain that names no roots of its own.
    const ServiceChain fromFile = *ChosenServices(std::nullopt, {}).chain.chain;
    QCOMPARE(fromFile[0].root, u"http://127.0.0.1:8080/v1"_s);
    QCOMPARE(fromFile[0].model, u"qwen2.5:14b"_s);
    QCOMPARE(fromFile[1].region, u"ap-shanghai"_s);

    // A root that the option gives is its own; the file still gives what the option does not.
    const ServiceChain fromOption =
        *ChosenServices(u"llm=http://127.0.0.1:11434/v1"_s, {}).chain.chain;
    QCOMPARE(fromOption[0].root, u"http://127.0.0.1:11434/v1"_s);
    QCOMPARE(fromOption[0].model, u"qwen2.5:14b"_s);

    // The environment's model comes before the file's.
    QProcessEnvironment environment;
    environment.insert(u"QUORVANE_LLM_MODEL"_s, u"llama3.1:8b"_s);
    // The environment is passed in, so the model variable is set only for this call.
    const KeyedChain keyed = WithKeys(fromFile, environment);
    QCOMPARE(keyed.chain.chain->front().model, u"llama3.1:8b"_s);
}

void TestConfiguration::keyComesFromItsVariableElseTheOlderOne_data() {
    QTest::addColumn<QStringList>("variables");  // NAME=VALUE
    QTest::addColumn<QString>("key");
    // The newer QUORVANE_KEY_ name is preferred when both are set; the older name is used when the
    // newer one is absent.
    QTest::newRow("its own") << QStringList{u"QUORVANE_KEY_LIBRETRANSLATE=own"_s,
                                            u"QUORVANE_LIBRETRANSLATE_KEY=older"_s}
                             << u"own"_s;
    QTest::newRow("the older one")
        << QStringList{u"QUORVANE_LIBRETRANSLATE_KEY=older"_s} << u"older"_s;
}

void TestConfiguration::keyComesFromItsVariableElseTheOlderOne() {
    QFETCH(QStringList, variables);
    QFETCH(QString, key);
    QProcessEnvironment environment;
    for (const QString &variable : variables) {
        // section(u'=', 0, 0) is the name up to the first '=', and section(u'=', 1) the rest with
        // any further '=' signs, so a value such as a=b survives.
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    }
    const KeyedChain keyed = WithKeys(*ParseServiceChain(u"libretranslate"_s).chain, environment);
    QVERIFY2(keyed.chain.chain, qPrintable(keyed.chain.error));
    QCOMPARE(keyed.chain.chain->front().key, key);
}

void TestConfiguration::whatCannotBeUsedIsReportedAndPassedOver_data() {
    QTest::addColumn<QList<std::pair<QString, QString>>>("file");
    QTest::addColumn<QString>("chain");  // as --service writes it: what is left of the file
    QTest::addColumn<QString>("named");  // what the problem names
    // Each row: what the file holds, the chain left once the bad part is dropped, written as for
    // the option, and the text the problem must name.
    QTest::newRow("an unknown service")
        << QList<std::pair<QString, QString>>{{u"translation/services"_s, u"bing,deepl"_s}}
        << u"deepl"_s << u"“bing”"_s;
    // With nothing known left, the build's default takes over.
    QTest::newRow("no known service")
        << QList<std::pair<QString, QString>>{{u"translation/services"_s, u"bing"_s}}
        << kBuildDefault << u"“bing”"_s;
    // A root that is a file path is refused; the service stays, with its default root.
    QTest::newRow("a root that is none")
        << QList<std::pair<QString, QString>>{{u"translation/services"_s, u"llm"_s},
                                              {u"llm/root"_s, u"file:///etc/passwd"_s}}
        << u"llm"_s << u"[llm] 的 root"_s;
    QTest::newRow("a root in the chain that is none")
        << QList<std::pair<QString, QString>>{{u"translation/services"_s,
                                               u"llm=file:///etc/passwd,deepl"_s}}
        << u"llm,deepl"_s << u"“llm”"_s;
    // A region holding CR LF and a header line is refused rather than sent.
    QTest::newRow("a header in a region")
        << QList<std::pair<QString, QString>>{{u"translation/services"_s, u"tencent"_s},
                                              {u"tencent/region"_s, u"ap\r\nX-Evil: 1"_s}}
        << u"tencent"_s << u"[tencent] 的 region"_s;
    // A region for a service that has none is reported too, not silently kept.
    QTest::newRow("a region for a service without")
        << QList<std::pair<QString, QString>>{{u"translation/services"_s, u"deepl"_s},
                                              {u"deepl/region"_s, u"eu"_s}}
        << u"deepl"_s << u"[deepl] 的 region"_s;
}

void TestConfiguration::whatCannotBeUsedIsReportedAndPassedOver() {
    using Values = QList<std::pair<QString, QString>>;
    QFETCH(Values, file);
    QFETCH(QString, chain);
    QFETCH(QString, named);
    Write(file);
    const ChosenChain chosen = ChosenServices(std::nullopt, {});
    // The offending item is named exactly once in the report.
    QCOMPARE(chosen.settingsProblem.count(named), 1);
    const ServiceChain expected = *ParseServiceChain(chain).chain;
    QCOMPARE(stand_in::Names(*chosen.chain.chain), stand_in::Names(expected));
    // Each service left keeps the root that parsing the expected text gives it, and no region
    // survives, the refused ones included.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(chosen.chain.chain->at(i).root, expected[i].root);
        QCOMPARE(chosen.chain.chain->at(i).region, QString());
    }
}

void TestConfiguration::unreadableFileIsReportedAndIgnored() {
    // A folder where the file should be cannot be read, even by root.
    QVERIFY(QDir().mkpath(SettingsPath()));
    const ChosenChain chosen = ChosenServices(std::nullopt, {});
    // A folder at the settings path makes reading fail; the report names the path, the build's
    // default is used, and writing returns an error too.
    QVERIFY2(chosen.settingsProblem.contains(SettingsPath()), qPrintable(chosen.settingsProblem));
    QCOMPARE(stand_in::Names(*chosen.chain.chain),
             stand_in::Names(*ParseServiceChain(kBuildDefault).chain));
    QVERIFY(!WriteSavedServices({{u"deepl"_s}, {}}).isEmpty());
}

void TestConfiguration::historyIsKeptUnlessTheFileSaysNot_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("kept");
    // Only keep=false turns history off; no file, no history group and keep=true all keep it.
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("no group") << QByteArray("[translation]\nservices=google\n") << true;
    QTest::newRow("false") << QByteArray("[history]\nkeep=false\n") << false;
    QTest::newRow("true") << QByteArray("[history]\nkeep=true\n") << true;
}

void TestConfiguration::historyIsKeptUnlessTheFileSaysNot() {
    QFETCH(QByteArray, file);
    QFETCH(bool, kept);
    // An empty file column means no file is written at all.
    if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath(SettingsFolder()));
        QFile settings(SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(file);
    }
    QCOMPARE(ReadHistoryKeeping(), kept);
}

void TestConfiguration::historySwitchIsWrittenBesideTheServices() {
    QCOMPARE(WriteSavedServices({{u"deepl"_s}, {}}), QString());
    QCOMPARE(WriteHistoryKeeping(false), QString());
    // Writing the switch keeps the chain written before it and puts the switch under its own
    // group.
    QVERIFY(!ReadHistoryKeeping());
    QCOMPARE(ReadSavedServices().saved.chain, QStringList{u"deepl"_s});
    QVERIFY(SettingsText().contains("[history]\nkeep=false"));
    QCOMPARE(WriteHistoryKeeping(true), QString());
    QVERIFY(ReadHistoryKeeping());
}

void TestConfiguration::readingsShownIsKeptBesideTheServices() {
    // Without a file, readings are not shown.
    QVERIFY(!ReadReadingsShown());
    QCOMPARE(WriteSavedServices({{u"deepl"_s}, {}}), QString());
    QCOMPARE(WriteReadingsShown(true), QString());
    QVERIFY(ReadReadingsShown());
    QCOMPARE(ReadSavedServices().saved.chain, QStringList{u"deepl"_s});
    QVERIFY(SettingsText().contains("[readings]\nshow=true\n"));
    QCOMPARE(WriteReadingsShown(false), QString());
    QVERIFY(!ReadReadingsShown());
}

void TestConfiguration::selectionHotkeyIsReadAsTheFileHasIt_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("keys");
    // Ctrl+Alt+D when the file or group is missing; an empty value means no hotkey, which differs
    // from a missing one.
    QTest::newRow("no file") << QByteArray() << u"Ctrl+Alt+D"_s;
    QTest::newRow("no group") << QByteArray("[translation]\nservices=google\n") << u"Ctrl+Alt+D"_s;
    QTest::newRow("another") << QByteArray("[selection]\nhotkey=Meta+F9\n") << u"Meta+F9"_s;
    QTest::newRow("none") << QByteArray("[selection]\nhotkey=\n") << QString();
    // An unquoted comma, as typed by hand, would make QSettings read a list; the hotkey must come
    // back as the same text.
    QTest::newRow("comma by hand") << QByteArray("[selection]\nhotkey=Ctrl+,\n") << u"Ctrl+,"_s;
}

void TestConfiguration::selectionHotkeyIsReadAsTheFileHasIt() {
    QFETCH(QByteArray, file);
    QFETCH(QString, keys);
    if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath(SettingsFolder()));
        QFile settings(SettingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(file);
    }
    QCOMPARE(ReadSelectionHotkey(), keys);
}

void TestConfiguration::selectionHotkeyIsWrittenBesideTheServices() {
    QCOMPARE(WriteSavedServices({{u"deepl"_s}, {}}), QString());
    // Round trips a hotkey with a comma, the empty value and a plain one; the file keeps the last,
    // and the chain written first survives each write.
    for (const QString &keys : {u"Ctrl+Shift+,"_s, QString(), u"Alt+F12"_s}) {
        QCOMPARE(WriteSelectionHotkey(keys), QString());
        QCOMPARE(ReadSelectionHotkey(), keys);
    }
    QCOMPARE(ReadSavedServices().saved.chain, QStringList{u"deepl"_s});
    QVERIFY(SettingsText().contains("[selection]\nhotkey=Alt+F12\n"));
}

// No window is created here, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
