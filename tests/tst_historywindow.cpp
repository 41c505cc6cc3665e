/*
 * Drives the history window through its real widgets with QTest mouse, key and input-method
 * events. init points the settings home at a fresh temporary folder and makes a keeping
 * HistoryKeeper whose store holds three entries. It flushes that store and opens the window over
 * an owner widget; cleanup destroys them in the reverse order. Rows are read back through the
 * tooltip of column 3, and the buttons, search field, check box and list are found by object name
 * through the window driver helpers. Changes made in the window are checked in the list and, after
 * a Flush, in the keeper's store.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "config/Configuration.h"
#include "support/UserHomes.h"
#include "support/WindowDriver.h"
#include "ui/HistoryWindow.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace window_driver;

// Lets QSignalSpy hold a HistoryEntry in a QVariant, so the chosen signal's argument can be read
// back with value<HistoryEntry>.
Q_DECLARE_METATYPE(quorvane::HistoryEntry)

namespace {

// `text` typed a character at a time, as an input method commits Japanese and Chinese.
void Type(QWidget *widget, const QString &text) {
    for (const QChar character : text) {
        // One commit event per character, so the search field's text changes once for each
        // character typed.
        QInputMethodEvent typed;
        typed.setCommitString(character);
        QApplication::sendEvent(widget, &typed);
    }
}

}  // namespace

class TestHistoryWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newestFirstWithTimeDirectionAndService();
    void timeDirectionAndServiceAreNotCut_data();
    void timeDirectionAndServiceAreNotCut();
    void searchNarrowsAsItIsTyped();
    void doubleClickHandsTheEntryBack();
    void copyAndDeleteTakeTheSelectedEntry();
    void translationKeptOnceIsKeptAgainOnceDeleted();
    void deleteKeyRemovesFromTheListOnly();
    void clearAsksFirst();
    void switchingOffIsKeptAndOffersToClear();

private:
    void Keep(TranslateDirection direction, const QString &source, const QString &translation);
    QTreeWidget *entries() const { return Control<QTreeWidget>(mWindow.get(), u"lstEntries"_s); }
    QStringList Sources() const;
    void Select(int row);

    std::unique_ptr<QTemporaryDir> mHome;
    std::unique_ptr<HistoryKeeper> mHistory;
    std::unique_ptr<QWidget> mOwner;
    std::unique_ptr<HistoryWindow> mWindow;
};

void TestHistoryWindow::init() {
    mHome = std::make_unique<QTemporaryDir>();
    // Set before the keeper is made, so settings read or written during the test land in the
    // temporary folder.
    qputenv(user_homes::kSettingsHome, mHome->filePath(u"config"_s).toUtf8());
    mHistory = std::make_unique<HistoryKeeper>(true, mHome->filePath(u"history.db"_s));
    Keep(TranslateDirection::Ja2Ch, u"猫が好きです"_s, u"我喜欢猫"_s);
    Keep(TranslateDirection::Ch2Ja, u"今天天气很好"_s, u"今日はいい天気です"_s);
    Keep(TranslateDirection::Ja2Ch, u"ありがとうございます"_s, u"谢谢"_s);
    // Flushed so that the window's first listing holds all three entries.
    mHistory->store().Flush();
    mOwner = std::make_unique<QWidget>();
    mWindow = std::make_unique<HistoryWindow>(*mHistory, mOwner.get());
    mWindow->Open();
    // Clicks and keystrokes are sent only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
}

// The window goes before the keeper it was built over, and the temporary folder last, after the
// keeper whose database lies in it.
void TestHistoryWindow::cleanup() {
    mWindow.reset();
    mOwner.reset();
    mHistory.reset();
    mHome.reset();
}

void TestHistoryWindow::Keep(TranslateDirection direction, const QString &source,
                             const QString &translation) {
    mHistory->Keep(direction, u"google"_s, source, translation);
}

QStringList TestHistoryWindow::Sources() const {
    QStringList sources;
    for (int row = 0; row < entries()->topLevelItemCount(); ++row) {
        // Reads each row's source from the tooltip of column 3.
        sources.append(entries()->topLevelItem(row)->toolTip(3));
    }
    return sources;
}

void TestHistoryWindow::Select(int row) {
    QTreeWidgetItem *item = entries()->topLevelItem(row);
    // A click at the centre of the row's rectangle, sent to the viewport that receives the list's
    // mouse events, selects the row as a user would.
    QTest::mouseClick(entries()->viewport(), Qt::LeftButton, {},
                      entries()->visualItemRect(item).center());
}

void TestHistoryWindow::newestFirstWithTimeDirectionAndService() {
    // Kept oldest first, the entries are listed newest first.
    QCOMPARE(Sources(),
             (QStringList{u"ありがとうございます"_s, u"今天天气很好"_s, u"猫が好きです"_s}));
    const QTreeWidgetItem *second = entries()->topLevelItem(1);
    // The time column shows date, hours and minutes, with no seconds.
    QVERIFY(
        QRegularExpression(uR"(^\d{4}-\d\d-\d\d \d\d:\d\d$)"_s).match(second->text(0)).hasMatch());
    QCOMPARE(second->text(1), u"中 -> 日"_s);
    QCOMPARE(second->text(2), u"Google"_s);
    QCOMPARE(second->text(4), u"今日はいい天気です"_s);
}

// Each row's time, direction and service fit their columns, where Qt would otherwise cut them
// with an ellipsis: as wide as a twin of the list makes them when told to fit their contents. In
// the window's font, and in one half as large again, as a screen of more dots per inch has it.
void TestHistoryWindow::timeDirectionAndServiceAreNotCut_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("the window's font") << 1.0;
    QTest::newRow("one half larger") << 1.5;
}

void TestHistoryWindow::timeDirectionAndServiceAreNotCut() {
    QFETCH(double, scale);
    QFont font = mWindow->font();
    // QFontInfo gives the pixel size actually in use, even for a font set in points; scaled, it is
    // set back as a pixel size, e.g. 13 pixels times 1.5 rounds to 20.
    font.setPixelSize(qRound(QFontInfo(font).pixelSize() * scale));
    mWindow->setFont(font);
    // The twin copies the list's font, header, rows and size, so resizeColumnToContents gives each
    // column the width its contents need; the window's column must be at least that wide.
    QTreeWidget twin;
    twin.setFont(entries()->font());
    twin.setRootIsDecorated(false);
    twin.setHeaderItem(entries()->headerItem()->clone());
    for (int row = 0; row < entries()->topLevelItemCount(); ++row) {
        twin.addTopLevelItem(entries()->topLevelItem(row)->clone());
    }
    twin.resize(entries()->size());
    twin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&twin));
    // Only time, direction and service are checked; the source and translation columns may still
    // be cut.
    for (int column = 0; column < 3; ++column) {
        twin.resizeColumnToContents(column);
        QVERIFY2(entries()->header()->sectionSize(column) >= twin.header()->sectionSize(column),
                 qPrintable(u"column %1: %2 pixels for %3"_s.arg(column)
                                .arg(entries()->header()->sectionSize(column))
                                .arg(twin.header()->sectionSize(column))));
    }
}

void TestHistoryWindow::searchNarrowsAsItIsTyped() {
    auto *search = Control<QLineEdit>(mWindow.get(), u"txtSearch"_s);
    // The search field has the focus as soon as the window opens.
    QVERIFY(search->hasFocus());
    Type(search, u"天"_s);
    QCOMPARE(Sources(), (QStringList{u"今天天气很好"_s}));
    search->clear();
    Type(search, u"す"_s);  // in two sources, and in a translation
    QCOMPARE(Sources(),
             (QStringList{u"ありがとうございます"_s, u"今天天气很好"_s, u"猫が好きです"_s}));
    // Appended to "す", this makes "すご", which no source or translation holds.
    Type(search, u"ご"_s);
    QCOMPARE(Sources(), QStringList());
    search->clear();
    // After "好" alone, "今天天气很好" and "猫が好きです" both match; once "き" follows, only the second one
    // does.
    Type(search, u"好き"_s);
    QCOMPARE(Sources(), (QStringList{u"猫が好きです"_s}));
    search->clear();
    Type(search, u"谢"_s);  // the translation's
    QCOMPARE(Sources(), (QStringList{u"ありがとうございます"_s}));
}

void TestHistoryWindow::doubleClickHandsTheEntryBack() {
    QSignalSpy chosen(mWindow.get(), &HistoryWindow::chosen);
    QTreeWidgetItem *item = entries()->topLevelItem(2);
    const QPoint at = entries()->visualItemRect(item).center();
    QTest::mouseClick(entries()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(entries()->viewport(), Qt::LeftButton, {}, at);
    // One click to select and one double click emit chosen exactly once.
    QCOMPARE(chosen.size(), 1);
    const auto entry = chosen[0][0].value<HistoryEntry>();
    QCOMPARE(entry.source, u"猫が好きです"_s);
    QCOMPARE(entry.translation, u"我喜欢猫"_s);
    QCOMPARE(entry.direction, TranslateDirection::Ja2Ch);
}

void TestHistoryWindow::copyAndDeleteTakeTheSelectedEntry() {
    // Copy stays disabled while no row is selected.
    QVERIFY(!Control(mWindow.get(), u"btnCopy"_s)->isEnabled());
    Select(1);
    Click(mWindow.get(), u"btnCopy"_s);
    // Copy puts the selected row's translation, not its source, on the clipboard.
    QCOMPARE(QApplication::clipboard()->text(), u"今日はいい天気です"_s);
    Click(mWindow.get(), u"btnDelete"_s);
    // The list changes at once; the store is checked after a Flush.
    mHistory->store().Flush();
    QCOMPARE(Sources(), (QStringList{u"ありがとうございます"_s, u"猫が好きです"_s}));
    QCOMPARE(mHistory->store().Find(u"天气"_s).size(), 0);
    QCOMPARE(mHistory->store().Find({}).size(), 2);
}

// The newest translation, given again by its service, stays one row; deleted, it is kept at the
// next translation.
void TestHistoryWindow::translationKeptOnceIsKeptAgainOnceDeleted() {
    Keep(TranslateDirection::Ja2Ch, u"ありがとうございます"_s, u"谢谢"_s);
    mHistory->store().Flush();
    // Keeping the newest translation again leaves three entries, not four.
    QCOMPARE(mHistory->store().Find({}).size(), 3);
    Select(0);
    Click(mWindow.get(), u"btnDelete"_s);
    Keep(TranslateDirection::Ja2Ch, u"ありがとうございます"_s, u"谢谢"_s);
    mHistory->store().Flush();
    // QTRY_COMPARE polls until the list shows the new row, so the row does not have to appear at
    // once.
    QTRY_COMPARE(Sources(),
                 (QStringList{u"ありがとうございます"_s, u"今天天气很好"_s, u"猫が好きです"_s}));
}

// Delete removes the selected entry where the list has the focus, not where a button or the
// search field has it.
void TestHistoryWindow::deleteKeyRemovesFromTheListOnly() {
    // Key events reach the focused widget only while its window is active.
    QVERIFY(QTest::qWaitForWindowActive(mWindow.get()));
    Select(0);
    for (const QString &name : {u"txtSearch"_s, u"btnCopy"_s, u"chkKeep"_s}) {
        QWidget *elsewhere = Control(mWindow.get(), name);
        elsewhere->setFocus();
        QTest::keyClick(elsewhere, Qt::Key_Delete);
        // Delete sent to the search field, a button or the check box leaves all three rows.
        QCOMPARE(entries()->topLevelItemCount(), 3);
    }
    entries()->setFocus();
    QTest::keyClick(entries(), Qt::Key_Delete);
    // The newest row, selected by Select(0), is the one removed.
    QCOMPARE(Sources(), (QStringList{u"今天天气很好"_s, u"猫が好きです"_s}));
    mHistory->store().Flush();
    QCOMPARE(mHistory->store().Find({}).size(), 2);
}

void TestHistoryWindow::clearAsksFirst() {
    // The click runs with the box answered No; the returned ModalBox holds the box's text.
    const ModalBox refused =
        AnswerModalBox([this] { Click(mWindow.get(), u"btnClear"_s); }, QMessageBox::No);
    QVERIFY(refused.text.contains(u"清空"_s));
    QCOMPARE(mHistory->store().Find({}).size(), 3);
    QCOMPARE(entries()->topLevelItemCount(), 3);
    // Answered Yes, the store and the list are both emptied.
    AnswerModalBox([this] { Click(mWindow.get(), u"btnClear"_s); }, QMessageBox::Yes);
    mHistory->store().Flush();
    QCOMPARE(mHistory->store().Find({}).size(), 0);
    QCOMPARE(entries()->topLevelItemCount(), 0);
}

// Off, nothing more is kept, the file says so for the next start, and clearing is offered; on
// again, translations are kept again.
void TestHistoryWindow::switchingOffIsKeptAndOffersToClear() {
    auto *keep = Control<QCheckBox>(mWindow.get(), u"chkKeep"_s);
    QCOMPARE(keep->text(), u"记住翻译"_s);
    QVERIFY(keep->isChecked());
    // Unchecking asks whether to clear as well; answered No, the three entries stay in the store.
    const ModalBox offer = AnswerModalBox([keep] { keep->click(); }, QMessageBox::No);
    QVERIFY(!offer.text.isEmpty());
    QVERIFY(!mHistory->keeping());
    // ReadHistoryKeeping reads the stored setting, which must now be off for the next start.
    QVERIFY(!ReadHistoryKeeping());
    QCOMPARE(mHistory->store().Find({}).size(), 3);
    Keep(TranslateDirection::Ja2Ch, u"記録しない"_s, u"不记录"_s);
    mHistory->store().Flush();
    // Still three: the translation kept while off was not stored.
    QCOMPARE(mHistory->store().Find({}).size(), 3);
    keep->click();
    QVERIFY(mHistory->keeping());
    QVERIFY(ReadHistoryKeeping());
    Keep(TranslateDirection::Ja2Ch, u"記録する"_s, u"记录"_s);
    // Once keeping is on again, the next translation becomes the newest row.
    QTRY_COMPARE(Sources().value(0), u"記録する"_s);
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
