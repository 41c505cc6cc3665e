/*
 * Lists the kept translations in a tree whose rows are built from mShown in the same order, so a
 * row index is always an index into mShown; Selected relies on that to map the selected row back
 * to its entry, and removal takes the tree item and the list element at the same row to keep them
 * aligned. ShowEntries rebuilds both from the store's newest matches, up to kPage, whenever the
 * search text changes, the store reports a change while the window is visible, or the window
 * opens. The keep box switches the keeper and, when switched off, offers to clear.
 */
#include "ui/HistoryWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/Configuration.h"
#include "translation/Services.h"
#include "ui/DirectionCaption.h"
#include "ui/WindowFont.h"

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kWindowSize(640, 480);
// A text's first line in its column, the whole of it in the tooltip.
constexpr int kColumnCharacters = 60;

// The order matches the header labels set in the constructor, so each enumerator is that column's
// index.
enum Column { Time, Direction, ServiceColumn, Source, Translation };

// A name no service answers to is shown as it is stored.
QString ServiceCaption(const QString &name) {
    const Service *service = ServiceNamed(name);
    return service ? service->displayName.toString() : name;
}

// simplified() turns every run of whitespace, line breaks included, into one space; a 70-character
// text shows as its first 60 characters plus the ellipsis.
QString OneLine(const QString &text) {
    const QString line = text.simplified();
    return line.size() > kColumnCharacters ? line.left(kColumnCharacters) + u'…' : line;
}

// The texts go in Column order; each text column gets the font for its language, taken from the
// entry's direction, and the full text as its tooltip.
QTreeWidgetItem *ItemOf(const HistoryEntry &entry, const QFont &font) {
    auto *item = new QTreeWidgetItem(QStringList{
        entry.time.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s), DirectionCaption(entry.direction),
        ServiceCaption(entry.service), OneLine(entry.source), OneLine(entry.translation)});
    item->setFont(Source, LanguageFont(SourceLanguage(entry.direction), font));
    item->setFont(Translation, LanguageFont(TargetLanguage(entry.direction), font));
    item->setToolTip(Source, entry.source);
    item->setToolTip(Translation, entry.translation);
    return item;
}

QPushButton *CreateButton(const QString &name, const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

HistoryWindow::HistoryWindow(HistoryKeeper &history, QWidget *owner)
    : QWidget(owner, Qt::Window),
      mHistory(history),
      mSearch(new QLineEdit(this)),
      mEntries(new QTreeWidget(this)),
      mCopy(CreateButton(u"btnCopy"_s, u"复制"_s, this)),
      mRemove(CreateButton(u"btnDelete"_s, u"删除"_s, this)),
      mKeep(new QCheckBox(u"记住翻译"_s, this)),
      mNotice(new QLabel(this)) {
    setObjectName(u"HistoryWindow"_s);
    setWindowTitle(u"翻译历史 - Quorvane"_s);
    // Closing this window alone is not counted when the application decides to quit on its last
    // window closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(WindowFont());
    resize(kWindowSize);

    mSearch->setObjectName(u"txtSearch"_s);
    mSearch->setPlaceholderText(u"搜索原文或译文"_s);
    mSearch->setAccessibleName(u"搜索翻译历史"_s);
    mSearch->setClearButtonEnabled(true);
    mEntries->setObjectName(u"lstEntries"_s);
    mEntries->setAccessibleName(u"翻译历史"_s);
    mEntries->setHeaderLabels({u"时间"_s, u"方向"_s, u"服务"_s, u"原文"_s, u"译文"_s});
    mEntries->setRootIsDecorated(false);
    mEntries->setUniformRowHeights(true);
    mEntries->setAllColumnsShowFocus(true);
    // The time, the direction and the service as wide as they are written; the texts share the
    // rest.
    for (const Column column : {Time, Direction, ServiceColumn}) {
        mEntries->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    mEntries->header()->setStretchLastSection(true);
    mCopy->setAccessibleDescription(u"复制所选条目的译文"_s);
    mRemove->setAccessibleDescription(u"删除所选条目"_s);
    auto *clear = CreateButton(u"btnClear"_s, u"清空"_s, this);
    clear->setAccessibleDescription(u"删除全部翻译历史"_s);
    mKeep->setObjectName(u"chkKeep"_s);
    // Set before the toggled connection is made, so this start-up state does not run
    // SwitchKeeping.
    mKeep->setChecked(mHistory.keeping());
    mNotice->setObjectName(u"lblNotice"_s);
    mNotice->setWordWrap(true);
    // Plain text, so a notice is never read as markup.
    mNotice->setTextFormat(Qt::PlainText);
    mNotice->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(mCopy);
    buttons->addWidget(mRemove);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(mKeep);
    auto *column = new QVBoxLayout(this);
    column->addWidget(mSearch);
    column->addWidget(mNotice);
    column->addWidget(mEntries, 1);
    column->addLayout(buttons);

    connect(mSearch, &QLineEdit::textChanged, this, &HistoryWindow::ShowEntries);
    // Copy and remove are enabled only while the selection maps to a shown entry.
    connect(mEntries, &QTreeWidget::itemSelectionChanged, this, [this] {
        mCopy->setEnabled(Selected());
        mRemove->setEnabled(Selected());
    });
    // Activation, by a double click or the platform's activation key, hands the selected entry to
    // the owner.
    connect(mEntries, &QTreeWidget::itemActivated, this, [this] {
        if (const HistoryEntry *entry = Selected()) {
            emit chosen(*entry);
        }
    });
    connect(mCopy, &QPushButton::clicked, this, &HistoryWindow::CopySelected);
    connect(mRemove, &QPushButton::clicked, this, &HistoryWindow::RemoveSelected);
    connect(clear, &QPushButton::clicked, this, [this] { AskToClear(u"清空全部翻译历史？"_s); });
    connect(mKeep, &QCheckBox::toggled, this, &HistoryWindow::SwitchKeeping);
    // Changes while the window is hidden are not redrawn here; Open rebuilds the list anyway.
    connect(&mHistory.store(), &History::changed, this, [this] {
        if (isVisible()) {
            ShowEntries();
        }
    });
    // Delete in the list only: in the search field it edits the search.
    auto *removal = new QShortcut(QKeySequence::Delete, mEntries);
    removal->setContext(Qt::WidgetShortcut);
    connect(removal, &QShortcut::activated, this, &HistoryWindow::RemoveSelected);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
    // Nothing is selected yet, so both start disabled.
    mCopy->setEnabled(false);
    mRemove->setEnabled(false);
}

void HistoryWindow::Open() {
    // An empty notice from the store hides the label.
    ShowNotice(mHistory.store().OpeningNotice());
    ShowEntries();
    show();
    raise();
    activateWindow();
    mSearch->setFocus();
}

// The newest entries that match the search, the selection kept where it still shows.
void HistoryWindow::ShowEntries() {
    // The tree is rebuilt, so the selection is restored by id rather than by row: an entry with id
    // 42 at row 3 that moves to row 4 after a newer entry arrives is still selected; 0 stands for
    // no selection.
    const qint64 selected = Selected() ? Selected()->id : 0;
    mShown = mHistory.store().Find(mSearch->text(), kPage);
    mEntries->clear();
    for (const HistoryEntry &entry : mShown) {
        mEntries->addTopLevelItem(ItemOf(entry, font()));
        if (entry.id == selected) {
            // The item just added is the last top-level one, so it becomes current.
            mEntries->setCurrentItem(mEntries->topLevelItem(mEntries->topLevelItemCount() - 1));
        }
    }
}

const HistoryEntry *HistoryWindow::Selected() const {
    const QList<QTreeWidgetItem *> items = mEntries->selectedItems();
    if (items.isEmpty()) {
        return nullptr;
    }
    // A row outside mShown gives no entry rather than an out-of-range one.
    const int row = mEntries->indexOfTopLevelItem(items.front());
    return row >= 0 && row < mShown.size() ? &mShown[row] : nullptr;
}

void HistoryWindow::CopySelected() {
    if (const HistoryEntry *entry = Selected()) {
        QApplication::clipboard()->setText(entry->translation);
    }
}

void HistoryWindow::RemoveSelected() {
    const HistoryEntry *entry = Selected();
    if (!entry) {
        return;
    }
    // The entry points into mShown, so the pointer difference is its row, taken before anything is
    // removed.
    const int row = int(entry - mShown.constData());
    mHistory.Remove(*entry);
    // The tree item and the list element at the same row go together, keeping rows and mShown
    // aligned.
    delete mEntries->takeTopLevelItem(row);
    mShown.removeAt(row);
}

void HistoryWindow::AskToClear(const QString &question) {
    // Any answer but Yes leaves the history untouched.
    if (QMessageBox::question(this, u"Quorvane"_s, question) != QMessageBox::Yes) {
        return;
    }
    // The keeper is cleared first, then the shown list and the tree, which it does not rebuild.
    mHistory.Clear();
    mShown.clear();
    mEntries->clear();
}

void HistoryWindow::SwitchKeeping(bool keeping) {
    mHistory.SetKeeping(keeping);
    ShowNotice(WriteHistoryKeeping(keeping));
    // Only switching off asks; declining keeps what was saved.
    if (!keeping) {
        AskToClear(u"不再记住翻译。是否同时清空已保存的翻译历史？"_s);
    }
}

// An empty notice hides the label, any other shows it.
void HistoryWindow::ShowNotice(const QString &notice) {
    mNotice->setText(notice);
    mNotice->setVisible(!notice.isEmpty());
}

}  // namespace quorvane
