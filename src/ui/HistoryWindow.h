#pragma once

#include <QList>
#include <QWidget>

#include "app/HistoryKeeper.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quorvane {

// The translations kept, in a window of its own: newest first, narrowed as a search is typed
// (any part of the source or the translation), each with its time, direction and service. The
// selected entry can be copied, removed, or, by a double click, handed back to the owner; 清空
// removes all after a question; 记住翻译 switches keeping, and switched off offers to clear.
class HistoryWindow : public QWidget {
    Q_OBJECT

public:
    // The most entries shown at once: the newest that match.
    static constexpr int kPage = 200;

    HistoryWindow(HistoryKeeper &history, QWidget *owner);

    // Shows the window, raised, with the newest entries.
    void Open();

signals:
    // The user asked for an entry's texts in the main window.
    void chosen(const HistoryEntry &entry);

private:
    void ShowEntries();
    const HistoryEntry *Selected() const;
    void CopySelected();
    void RemoveSelected();
    void AskToClear(const QString &question);
    void SwitchKeeping(bool keeping);
    void ShowNotice(const QString &notice);

    HistoryKeeper &mHistory;
    QLineEdit *mSearch;
    QTreeWidget *mEntries;
    QPushButton *mCopy;
    QPushButton *mRemove;
    QCheckBox *mKeep;
    QLabel *mNotice;
    QList<HistoryEntry> mShown;
};

}  // namespace quorvane
