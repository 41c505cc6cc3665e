#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "config/Configuration.h"
#include "keys/SecretKeys.h"
#include "support/GlyphForms.h"
#include "support/KeyedStandIns.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "support/UserHomes.h"
#include "support/WindowDriver.h"
#include "ui/ServicesDialog.h"
#include "ui/StatusLine.h"
#include "ui/WindowServices.h"
#include "ui/frmMain.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace window_driver;

namespace {

QByteArray FileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Words of an English sentence, which a dialog in Chinese never shows.
bool SaysEnglish(const QString &text) {
    static const QRegularExpression words(uR"(\b(the|is|of|to|an?|and|or|not|with|your)\b)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(text).hasMatch();
}

// The element of `root`'s accessibility tree that a screen reader reads as `name`.
QAccessibleInterface *Spoken(QAccessibleInterface *root, const QString &name) {
    if (root->text(QAccessible::Name) == name) {
        return root;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *found = Spoken(root->child(i), name)) {
            return found;
        }
    }
    return nullptr;
}

// The right end of the ink that `widget` draws in its middle rows, a pixel darker than its ground
// by far; -1 for none.
int InkRight(QWidget *widget) {
    const QImage picture = widget->grab().toImage();
    const int ground = qGray(picture.pixel(picture.width() / 2, 2));
    int right = -1;
    for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y) {
        for (int x = right + 1; x < picture.width() - 2; ++x) {
            if (qGray(picture.pixel(x, y)) < ground - 60) {
                right = x;
            }
        }
    }
    return right;
}

}  // namespace

// The services dialog in process, opened from the window's 服务 hotspot; keys in a real Secret
// Service only where the keyring wrapper runs the suite.
class TestServicesDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsTheChainFirstAndAsksWhatEachServiceNeeds();
    void okKeepsTheChainAndFieldsForTheWindowAndTheNextStart();
    void cancelForgetsEveryChange();
    void whatCannotBeKeptKeepsTheDialogOpen_data();
    void whatCannotBeKeptKeepsTheDialogOpen();
    void testTranslatesTheSampleThroughThatServiceAlone_data();
    void testTranslatesTheSampleThroughThatServiceAlone();
    void testOutcomeDrawsTheTranslationInChineseForms();
    void longTestOutcomeShowsWhole();
    void keyHintShowsWhole_data();
    void keyHintShowsWhole();
    void keyIsKeptInTheSecretServiceAndServesTheNextStart();
    void dialogEditsTheSavedChainWhileThisRunUsesAnother_data();
    void dialogEditsTheSavedChainWhileThisRunUsesAnother();
    void rootInTheSavedChainOutlivesOk();
    void screenReaderReadsAndTogglesEachService();
    void speaksChinese();

private:
    // The window with `chain` from `origin`, and its services dialog opened by a click on 服务.
    ServicesDialog *Open(const ServiceChain &chain, ChainOrigin origin = ChainOrigin::Saved);
    // The dialog opened again by a click on 服务.
    ServicesDialog *Reopen();
    void Select(const QString &name);
    void Check(const QString &name, bool checked);
    void Type(const QString &field, const QString &text);
    void Press(QDialogButtonBox::StandardButton button);
    template <typename T = QWidget>
    T *Part(const QString &name) const {
        return Control<T>(mDialog, name);
    }
    QCheckBox *Box(const QString &name) const { return Part<QCheckBox>(name); }
    // The services as the dialog lists them, and those checked.
    QStringList Listed(bool checkedOnly = false) const;

    std::unique_ptr<QTemporaryDir> mConfigHome;
    std::unique_ptr<frmMain> mWindow;
    ServicesDialog *mDialog = nullptr;
    // Where the window reads keys given in the environment.
    QProcessEnvironment mKeyEnvironment;
};

void TestServicesDialog::init() {
    mConfigHome = std::make_unique<QTemporaryDir>();
    qputenv(user_homes::kSettingsHome, mConfigHome->path().toUtf8());
}

void TestServicesDialog::cleanup() {
    mWindow.reset();
    mDialog = nullptr;
    mKeyEnvironment.clear();
}

ServicesDialog *TestServicesDialog::Open(const ServiceChain &chain, ChainOrigin origin) {
    mWindow = std::make_unique<frmMain>(chain, CommandSettings{.environment = mKeyEnvironment});
    mWindow->services().UseForSession(chain, origin);
    mWindow->show();
    return Reopen();
}

ServicesDialog *TestServicesDialog::Reopen() {
    Click(mWindow.get(), u"imgServices"_s);
    mDialog = nullptr;
    for (ServicesDialog *dialog : mWindow->findChildren<ServicesDialog *>()) {
        if (dialog->isVisible()) {
            mDialog = dialog;
        }
    }
    return mDialog && QTest::qWaitForWindowExposed(mDialog) ? mDialog : nullptr;
}

QStringList TestServicesDialog::Listed(bool checkedOnly) const {
    QStringList names;
    const QLayout *rows = Part(u"services"_s)->layout();
    for (int row = 0; row < rows->count(); ++row) {
        const auto *box = qobject_cast<const QCheckBox *>(rows->itemAt(row)->widget());
        if (box && (box->isChecked() || !checkedOnly)) {
            names.append(box->objectName());
        }
    }
    return names;
}

// Through the keyboard, as in a list: Home, then Down to the service.
void TestServicesDialog::Select(const QString &name) {
    const QStringList listed = Listed();
    const qsizetype row = listed.indexOf(name);
    QVERIFY2(row >= 0, qPrintable(u"no service "_s + name));
    QTest::keyClick(Box(listed.front()), Qt::Key_Home);
    for (qsizetype r = 0; r < row; ++r) {
        QTest::keyClick(Box(listed[r]), Qt::Key_Down);
    }
    QVERIFY(Box(name)->focusPolicy() & Qt::TabFocus);
}

// Through the keyboard, as a user without a mouse does it: the space bar toggles the check box.
void TestServicesDialog::Check(const QString &name, bool checked) {
    Select(name);
    if (Box(name)->isChecked() != checked) {
        QTest::keyClick(Box(name), Qt::Key_Space);
    }
    QCOMPARE(Box(name)->isChecked(), checked);
}

void TestServicesDialog::Type(const QString &field, const QString &text) {
    auto *edit = Part<QLineEdit>(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void TestServicesDialog::Press(QDialogButtonBox::StandardButton button) {
    QTest::mouseClick(mDialog->findChild<QDialogButtonBox *>()->button(button), Qt::LeftButton);
}

void TestServicesDialog::listsTheChainFirstAndAsksWhatEachServiceNeeds() {
    QVERIFY(Open(ParseServiceChain(u"classic=http://127.0.0.1:9,deepl"_s).chain.value()));
    QCOMPARE(mDialog->windowTitle(), u"翻译服务"_s);
    QVERIFY(mDialog->isModal());
    const QStringList order = Listed();
    QCOMPARE(Listed(true), (QStringList{u"classic"_s, u"deepl"_s}));
    QCOMPARE(order.mid(0, 3), (QStringList{u"classic"_s, u"deepl"_s, u"google"_s}));
    QCOMPARE(order.size(), qsizetype(Services().size()));

    const auto shown = [this](const QString &field) { return Part(field)->isVisibleTo(mDialog); };
    // classic: its server is the user's to name; no key.
    QCOMPARE(Part<QLineEdit>(u"root"_s)->text(), u"http://127.0.0.1:9"_s);
    QVERIFY(shown(u"root"_s) && !shown(u"key"_s) && !shown(u"region"_s) && !shown(u"model"_s));
    // deepl: a key, which without a Secret Service cannot be kept, and says how else to give it;
    // Windows' Credential Manager is always there.
    Select(u"deepl"_s);
    QVERIFY(Part<QLabel>(u"where"_s)->text().contains(u"DeepL"_s));
    QVERIFY(shown(u"key"_s) && !shown(u"root"_s));
    QCOMPARE(Part<QLineEdit>(u"key"_s)->echoMode(), QLineEdit::Password);
#ifdef Q_OS_WIN
    QVERIFY(Part(u"key"_s)->isEnabled());
#else
    QVERIFY(!Part(u"key"_s)->isEnabled());
    QVERIFY(Part<QLabel>(u"keyNote"_s)->text().contains(u"QUORVANE_KEY_DEEPL"_s));
#endif
    // tencent: a region, Guangzhou unless given; llm: a server and a model.
    Select(u"tencent"_s);
    QVERIFY(shown(u"region"_s));
    QCOMPARE(Part<QLineEdit>(u"region"_s)->placeholderText(), u"ap-guangzhou"_s);
    Select(u"llm"_s);
    QVERIFY(shown(u"root"_s) && shown(u"model"_s) && shown(u"key"_s));
    QCOMPARE(Part<QLineEdit>(u"model"_s)->placeholderText(), u"qwen2.5:7b"_s);
}

// The user puts llm first with a server and a model of their own, and leaves google out.
void TestServicesDialog::okKeepsTheChainAndFieldsForTheWindowAndTheNextStart() {
    LoopbackServer silent(LoopbackServer::sending({}));
    LoopbackServer classic(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"译文"_s))));
    QVERIFY(Open(ServiceChain{stand_in::Classic(classic.root()),
                              ServiceChoice{ServiceNamed(u"google"), {}}}));
    Check(u"google"_s, false);
    Check(u"llm"_s, true);
    Type(u"root"_s, silent.root() + u"/v1"_s);
    Type(u"model"_s, u"qwen2.5:14b"_s);
    for (qsizetype row = Listed().indexOf(u"llm"_s); row > 0; --row) {
        QTest::mouseClick(Part<QPushButton>(u"up"_s), Qt::LeftButton);
    }
    QVERIFY(!Part(u"up"_s)->isEnabled());
    Press(QDialogButtonBox::Ok);
    QVERIFY(!mDialog->isVisible());

    const SavedServicesRead saved = ReadSavedServices();
    QCOMPARE(saved.problem, QString());
    QCOMPARE(saved.saved.chain, (QStringList{u"llm"_s, u"classic"_s}));
    QCOMPARE(saved.saved.fields[u"llm"_s].model, u"qwen2.5:14b"_s);
    QCOMPARE(saved.saved.fields[u"classic"_s].root, classic.root());
    QCOMPARE(stand_in::Names(*ChosenServices(std::nullopt).chain.chain), u"llm,classic"_s);

    // The window translates through the kept chain at once: the model's server gives nothing,
    // the classic page answers, and the status line names it.
    Control<QTextEdit>(mWindow.get(), u"txtTop"_s)->setPlainText(u"猫"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(silent.requestLines().size(), 1);
    QVERIFY(silent.requestLines().front().startsWith("POST /v1/chat/completions"));
    QCOMPARE(Control<QTextEdit>(mWindow.get(), u"txtDown"_s)->toPlainText(), u"译文"_s);
    QCOMPARE(Control<QLabel>(mWindow.get(), u"lblService"_s)->text(), u"Excite"_s);
}

void TestServicesDialog::cancelForgetsEveryChange() {
    QVERIFY(
        WriteSavedServices({{u"classic"_s}, {{u"classic"_s, {u"http://127.0.0.1:9"_s, {}, {}}}}})
            .isEmpty());
    const QByteArray before = FileBytes(SettingsPath());
    const ServiceChain chain = *ChosenServices(std::nullopt).chain.chain;
    QVERIFY(Open(chain));
    Check(u"deepl"_s, true);
    Check(u"classic"_s, false);
    Select(u"llm"_s);
    Type(u"model"_s, u"other"_s);
    Press(QDialogButtonBox::Cancel);
    QVERIFY(!mDialog->isVisible());
    QCOMPARE(FileBytes(SettingsPath()), before);
    QCOMPARE(stand_in::Names(mWindow->translateCommand().chain()), u"classic"_s);

    // Opened again, it shows what was kept, not what was cancelled.
    QVERIFY(Reopen());
    Select(u"llm"_s);
    QCOMPARE(Part<QLineEdit>(u"model"_s)->text(), QString());
}

void TestServicesDialog::whatCannotBeKeptKeepsTheDialogOpen_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("no service") << u"classic"_s << QString() << QString();
    QTest::newRow("a root that is none") << u"llm"_s << u"root"_s << u"file:///etc"_s;
    QTest::newRow("a header in a region") << u"tencent"_s << u"region"_s << u"ap\nX-A: 1"_s;
}

void TestServicesDialog::whatCannotBeKeptKeepsTheDialogOpen() {
    QFETCH(QString, service);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QVERIFY(Open(ServiceChain{stand_in::Classic(u"http://127.0.0.1:9"_s)}));
    if (field.isEmpty()) {
        Check(service, false);
    } else {
        Select(service);
        Part<QLineEdit>(field)->setText(value);
        emit Part<QLineEdit>(field)->textEdited(value);
    }
    Press(QDialogButtonBox::Ok);
    QVERIFY(mDialog->isVisible());
    QVERIFY(!Part<QLabel>(u"problem"_s)->text().isEmpty());
    QVERIFY(!QFile::exists(SettingsPath()));
}

void TestServicesDialog::testTranslatesTheSampleThroughThatServiceAlone_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("outcome");  // how it begins
    QTest::newRow("the key that the service takes") << stand_in::KeyOf(u"deepl"_s) << u"译文："_s;
    QTest::newRow("a key that it refuses") << u"wrong:fx"_s << u"翻译服务拒绝了密钥：Forbidden"_s;
}

void TestServicesDialog::testTranslatesTheSampleThroughThatServiceAlone() {
    QFETCH(QString, key);
    QFETCH(QString, outcome);
    LoopbackServer deepl(
        stand_in::Keyed(u"deepl"_s, [](const QString &text) { return u"译:"_s + text; }));
    mKeyEnvironment.insert(KeyVariable(*ServiceNamed(u"deepl"_s)), key);
    QVERIFY(Open(ServiceChain{stand_in::Classic(u"http://127.0.0.1:9"_s),
                              stand_in::Choice(u"deepl"_s, deepl.root())}));
    Select(u"deepl"_s);
    QTest::mouseClick(Part<QPushButton>(u"test"_s), Qt::LeftButton);
    auto *said = Part<QLabel>(u"testOutcome"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(said->text().startsWith(outcome), qPrintable(said->text()), 10'000);
    if (outcome == u"译文："_s) {
        QCOMPARE(said->text().section(u'（', 0, 0), u"译文：译:今日はいい天気ですね。"_s);
        QVERIFY(said->text().endsWith(u"秒）"_s));
    }
    QCOMPARE(deepl.requestLines().size(), 1);
    QCOMPARE(Control<QTextEdit>(mWindow.get(), u"txtDown"_s)->toPlainText(), QString());
    QCOMPARE(Control<QTextEdit>(mWindow.get(), u"rtbMsg"_s)->toPlainText(), u"状态:就绪"_s);
}

// 直 and 骨 differ between the Japanese and the Chinese forms.
void TestServicesDialog::testOutcomeDrawsTheTranslationInChineseForms() {
    LoopbackServer deepl(stand_in::Keyed(u"deepl"_s, [](const QString &) { return u"直骨"_s; }));
    mKeyEnvironment.insert(KeyVariable(*ServiceNamed(u"deepl"_s)), stand_in::KeyOf(u"deepl"_s));
    QVERIFY(Open(ServiceChain{stand_in::Choice(u"deepl"_s, deepl.root())}));
    QTest::mouseClick(Part<QPushButton>(u"test"_s), Qt::LeftButton);
    auto *said = Part<QLabel>(u"testOutcome"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(said->text().startsWith(u"译文：直骨"_s), qPrintable(said->text()),
                              10'000);
    QCOMPARE(said->font().pointSizeF(), mDialog->font().pointSizeF());
    using namespace glyph_forms;
    if (WindowsFacesMissing()) {
        QSKIP("Windows' faces for Japanese and Chinese are not installed");
    }
    QCOMPARE(DrawnOnlyLike(said, kChineseFaces, kJapaneseFaces), QString());
}

// A reason of many lines wraps within the dialog, which grows to show all of it.
void TestServicesDialog::longTestOutcomeShowsWhole() {
    const QString reason = u"Too many requests from this address; wait a while. "_s.repeated(12);
    LoopbackServer refusing(LoopbackServer::sending(
        LoopbackServer::response(429, R"({"error":")" + reason.toUtf8() + R"("})")));
    QVERIFY(Open(ServiceChain{stand_in::Choice(u"libretranslate"_s, refusing.root())}));
    QTest::mouseClick(Part<QPushButton>(u"test"_s), Qt::LeftButton);
    auto *said = Part<QLabel>(u"testOutcome"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(said->text().contains(reason.trimmed()), qPrintable(said->text()),
                              10'000);
    QTRY_VERIFY2(said->height() >= said->heightForWidth(said->width()),
                 qPrintable(u"%1 pixels high for %2"_s.arg(said->height())
                                .arg(said->heightForWidth(said->width()))));
    const QRect shown(said->mapTo(mDialog, QPoint()), said->size());
    QVERIFY2(mDialog->rect().contains(shown), qPrintable(u"%1,%2 %3x%4 in %5x%6"_s.arg(shown.x())
                                                             .arg(shown.y())
                                                             .arg(shown.width())
                                                             .arg(shown.height())
                                                             .arg(mDialog->width())
                                                             .arg(mDialog->height())));
}

// The key field's hint is drawn to its end, as in a field wide enough for any text.
void TestServicesDialog::keyHintShowsWhole_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("forget");
    QTest::newRow("tencent, the longest key") << u"tencent"_s << false;
    QTest::newRow("baidu") << u"baidu"_s << false;
    QTest::newRow("a key to delete") << u"deepl"_s << true;
}

void TestServicesDialog::keyHintShowsWhole() {
    QFETCH(QString, service);
    QFETCH(bool, forget);
    QVERIFY(Open(ServiceChain{stand_in::Classic(u"http://127.0.0.1:9"_s)}));
    Select(service);
    auto *key = Part<QLineEdit>(u"key"_s);
    if (forget) {
        key->setEnabled(true);  // the button is disabled where no Secret Service runs
        Part<QPushButton>(u"forget"_s)->setEnabled(true);
        QTest::mouseClick(Part<QPushButton>(u"forget"_s), Qt::LeftButton);
    }
    QVERIFY(!key->placeholderText().isEmpty());
    QLineEdit wide;
    wide.setFont(key->font());
    wide.setPlaceholderText(key->placeholderText());
    wide.setClearButtonEnabled(true);
    wide.setEnabled(key->isEnabled());
    wide.setFixedWidth(key->width() * 3);
    wide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wide));
    QVERIFY(InkRight(key) > 0);
    QCOMPARE(InkRight(key), InkRight(&wide));
}

// The way a new user takes: deepl first with a key, tested, OK; the next start translates
// through it. Needs a Secret Service: the keyring wrapper runs this one.
void TestServicesDialog::keyIsKeptInTheSecretServiceAndServesTheNextStart() {
    if (!SecretServiceRuns()) {
        QSKIP("no Secret Service: tests/keyring/with_keyring.sh runs this");
    }
    LoopbackServer deepl(
        stand_in::Keyed(u"deepl"_s, [](const QString &text) { return u"译:"_s + text; }),
        {.keepAlive = true});
    // The test's DeepL is on this machine: a mirror's root, as a user may keep one.
    QVERIFY(WriteSavedServices({{u"google"_s}, {{u"deepl"_s, {deepl.root(), {}, {}}}}}).isEmpty());
    const QString key = stand_in::KeyOf(u"deepl"_s);

    QVERIFY(Open(*ChosenServices(std::nullopt).chain.chain));
    Check(u"deepl"_s, true);
    Type(u"key"_s, key);
    Press(QDialogButtonBox::Cancel);
    QVERIFY(!ReadStoredKey(u"deepl"_s).key);

    QVERIFY(Reopen());
    Check(u"google"_s, false);
    Check(u"deepl"_s, true);
    Type(u"key"_s, key);
    QTest::mouseClick(Part<QPushButton>(u"test"_s), Qt::LeftButton);
    auto *said = Part<QLabel>(u"testOutcome"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(said->text().startsWith(u"译文："_s), qPrintable(said->text()),
                              10'000);
    Press(QDialogButtonBox::Ok);
    QVERIFY(!mDialog->isVisible());
    QCOMPARE(ReadStoredKey(u"deepl"_s).key, key);
    QVERIFY(!FileBytes(SettingsPath()).contains(key.section(u':', 0, 0).toUtf8()));

    // The next start, as main() makes it.
    mWindow.reset();
    const KeyedChain keyed = WithKeys(*ChosenServices(std::nullopt).chain.chain);
    QVERIFY(keyed.chain.chain);
    mWindow = std::make_unique<frmMain>(*keyed.chain.chain);
    mWindow->show();
    Control<QTextEdit>(mWindow.get(), u"txtTop"_s)->setPlainText(u"猫"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(Control<QTextEdit>(mWindow.get(), u"txtDown"_s)->toPlainText(), u"译:猫"_s);
    QCOMPARE(Control<QLabel>(mWindow.get(), u"lblService"_s)->text(), u"DeepL"_s);
    QCOMPARE(ForgetKey(u"deepl"_s), QString());
}

// Started with a chain of its own, the window's dialog still edits the saved chain, says which
// chain this run uses, and after OK the window translates through the chain it kept.
void TestServicesDialog::dialogEditsTheSavedChainWhileThisRunUsesAnother_data() {
    QTest::addColumn<bool>("fromOption");
    QTest::addColumn<QString>("source");  // what the dialog's line names
    QTest::newRow("--service") << true << u"命令行"_s;
    QTest::newRow("QUORVANE_SERVICE") << false << u"QUORVANE_SERVICE"_s;
}

void TestServicesDialog::dialogEditsTheSavedChainWhileThisRunUsesAnother() {
    QFETCH(bool, fromOption);
    QFETCH(QString, source);
    QVERIFY(WriteSavedServices({{u"deepl"_s}, {}}).isEmpty());
    const QString runChain = u"libretranslate,google"_s;
    const ChosenChain chosen =
        fromOption ? ChosenServices(runChain, {}) : ChosenServices(std::nullopt, runChain);
    QVERIFY(Open(*chosen.chain.chain, chosen.origin));
    QCOMPARE(Listed(true), QStringList{u"deepl"_s});
    const QString said = Part<QLabel>(u"runChain"_s)->text();
    QVERIFY2(said.contains(runChain) && said.contains(source), qPrintable(said));

    Check(u"llm"_s, true);
    Press(QDialogButtonBox::Ok);
    QVERIFY(!mDialog->isVisible());
    QCOMPARE(ReadSavedServices().saved.chain, (QStringList{u"deepl"_s, u"llm"_s}));
    QCOMPARE(stand_in::Names(mWindow->translateCommand().chain()), u"deepl,llm"_s);

    // The window's chain is now the saved one: the dialog lists it and says nothing more.
    QVERIFY(Reopen());
    QCOMPARE(Listed(true), (QStringList{u"deepl"_s, u"llm"_s}));
    QVERIFY(!mDialog->findChild<QLabel *>(u"runChain"_s));
}

// The settings file names a root in its chain, as --service does; OK after another change keeps
// it.
void TestServicesDialog::rootInTheSavedChainOutlivesOk() {
    QVERIFY(QDir().mkpath(mConfigHome->filePath(user_homes::kOwnFolder)));
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[translation]\nservices=libretranslate=https://lt.example.org,google\n");
    file.close();
    QVERIFY(Open(*ChosenServices(std::nullopt).chain.chain));
    QCOMPARE(Part<QLineEdit>(u"root"_s)->text(), u"https://lt.example.org"_s);
    Check(u"classic"_s, true);
    Press(QDialogButtonBox::Ok);
    QVERIFY(!mDialog->isVisible());
    const ServiceChain saved = *ChosenServices(std::nullopt).chain.chain;
    QCOMPARE(stand_in::Names(saved), u"libretranslate,google,classic"_s);
    QCOMPARE(saved.front().root, u"https://lt.example.org"_s);
}

// As a screen reader finds each service: a check box, checked or not, that its action toggles.
void TestServicesDialog::screenReaderReadsAndTogglesEachService() {
    QVERIFY(Open(ServiceChain{stand_in::Classic(u"http://127.0.0.1:9"_s)}));
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(mDialog);
    for (const Service *service : Services()) {
        const QString name = service->name.toString();
        QAccessibleInterface *element =
            Spoken(dialog, u"%1 (%2)"_s.arg(service->displayName, service->name));
        QVERIFY2(element, qPrintable(name));
        QCOMPARE(element->role(), QAccessible::CheckBox);
        QVERIFY(element->state().checkable);
        QCOMPARE(bool(element->state().checked), name == u"classic"_s);
        QVERIFY(element->actionInterface());
        QVERIFY(element->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
    }
    QAccessibleInterface *deepl = Spoken(dialog, u"DeepL (deepl)"_s);
    deepl->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(deepl->state().checked);
    Press(QDialogButtonBox::Ok);
    QVERIFY(!mDialog->isVisible());
    QCOMPARE(ReadSavedServices().saved.chain, (QStringList{u"classic"_s, u"deepl"_s}));
}

// What the dialog says of each service, and of a field it cannot keep, is in Chinese.
void TestServicesDialog::speaksChinese() {
    QVERIFY(Open(ServiceChain{stand_in::Classic(u"http://127.0.0.1:9"_s)}));
    static const QRegularExpression chinese(u"[\\x{4E00}-\\x{9FFF}]"_s);
    for (const QString &name : Listed()) {
        Select(name);
        const QString where = Part<QLabel>(u"where"_s)->text();
        QVERIFY2(where.contains(chinese) && !SaysEnglish(where), qPrintable(where));
    }
    Select(u"llm"_s);
    Type(u"root"_s, u"file:///etc"_s);
    Select(u"tencent"_s);
    Type(u"region"_s, u"ap guangzhou"_s);
    for (const QString &name : {u"llm"_s, u"tencent"_s}) {
        Press(QDialogButtonBox::Ok);
        const QString problem = Part<QLabel>(u"problem"_s)->text();
        QVERIFY2(!problem.isEmpty() && !SaysEnglish(problem), qPrintable(problem));
        Select(name);
        Part<QLineEdit>(name == u"llm"_s ? u"root"_s : u"region"_s)->clear();
        emit Part<QLineEdit>(name == u"llm"_s ? u"root"_s : u"region"_s)->textEdited({});
    }
}

QTEST_MAIN(TestServicesDialog)
#include "tst_servicesdialog.moc"
