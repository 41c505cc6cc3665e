/*
 * Checks the application object's name, version and 48-pixel icon. Checks that a runtime error
 * raised in a click handler shows a critical box and makes the event loop return failure. Checks
 * that Qt's own message-box buttons read in Chinese. main builds QuorvaneApplication before
 * running the tests, so every test sees its set-up.
 */
#include <QTest>
#include <QTimer>

#include <QMessageBox>
#include <QTextEdit>
#include "common/BuildInfo.h"
#include "support/ServiceStandIns.h"
#include "support/WindowDriver.h"
#include "ui/QuorvaneApplication.h"
#include "ui/frmMain.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace window_driver;

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void namesItselfQuorvane();
    void runtimeErrorInAHandlerIsShownAndEndsTheProgram();
    void qtsOwnButtonsSpeakChinese_data();
    void qtsOwnButtonsSpeakChinese();
};

void TestApplication::namesItselfQuorvane() {
    QCOMPARE(QCoreApplication::applicationName(), u"Quorvane"_s);
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(QUORVANE_VERSION));
    QVERIFY(!QApplication::windowIcon().isNull());
    QCOMPARE(QApplication::windowIcon().availableSizes().value(0), QSize(48, 48));
}

// A root that no choice accepts makes the exchange raise; the click's handler reports it.
void TestApplication::runtimeErrorInAHandlerIsShownAndEndsTheProgram() {
    // The root has a space in its host and the port 99999, which no choice accepts.
    frmMain window(
        {{stand_in::Classic(u"http://127.0.0.1:9"_s).service, u"http://exa mple.com:99999"_s}});
    window.show();
    Control<QTextEdit>(&window, u"txtTop"_s)->setPlainText(u"猫"_s);
    // The click is queued with a zero delay so it runs inside the event loop that exec starts
    // below, where the handler's error is caught and reported.
    QTimer::singleShot(0, &window, [&window] { Click(&window, u"imgJa2Ch"_s); });
    // Any warning that mentions an exception fails the test.
    QTest::failOnWarning(
        QRegularExpression(u"exception"_s, QRegularExpression::CaseInsensitiveOption));
    int status = 0;
    // AnswerModalBox polls every 10 ms while exec runs, closes the box with Ok and records it.
    // exec's return value is the status the error ends with.
    const ModalBox box = AnswerModalBox([&status] { status = QCoreApplication::exec(); });
    QCOMPARE(box.title, u"Quorvane"_s);
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The error number 0x80072EE5 read as a signed 32-bit number.
    const QString opening =
        u"运行时错误 '-2147012891':\n\n无法打开请求地址: http://exa mple.com:99999/"_s;
    QVERIFY2(box.text.startsWith(opening), qPrintable(box.text));
    QCOMPARE(status, EXIT_FAILURE);
    QVERIFY(!window.isVisible());
}

void TestApplication::qtsOwnButtonsSpeakChinese_data() {
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("OK") << QMessageBox::Ok << u"确定"_s;
    QTest::newRow("Cancel") << QMessageBox::Cancel << u"取消"_s;
}

// Qt names a message box's buttons itself, in the window's language whatever the locale.
void TestApplication::qtsOwnButtonsSpeakChinese() {
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, text);
    const QMessageBox box(QMessageBox::Information, u"Quorvane"_s, u"猫"_s,
                          QMessageBox::Ok | QMessageBox::Cancel);
    // Each data row checks one standard button's label.
    QCOMPARE(box.button(button)->text(), text);
}

int main(int argc, char **argv) {
    // The application must exist before the test object runs, because it sets the name, version,
    // icon and button language.
    QuorvaneApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
