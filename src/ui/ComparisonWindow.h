#pragma once

#include <QWidget>
#include <vector>

#include "app/HistoryKeeper.h"
#include "translation/TranslationJob.h"

class QLabel;
class QVBoxLayout;

namespace quorvane {

class Comparison;
class ComparisonCard;

// A window of its own beside its owner's: one text's translations by every service of a chain,
// a card each in the chain's order, each filled the moment its service answers. A card's
// translation can be copied or handed to the owner, and each is kept in the history, when there is
// one. Closing the window cancels what still runs.
class ComparisonWindow : public QWidget {
    Q_OBJECT

public:
    // Where the window can only open over its owner, it leaves the owner's top
    // `ownerControlsHeight` rows, which hold its controls, uncovered where the screen has room.
    explicit ComparisonWindow(QWidget *owner, HistoryKeeper *history = nullptr,
                              int ownerControlsHeight = 0);

    // Shows the window, raised, and compares `text` in `direction` through every service of
    // `chain`, in place of the comparison in progress.
    void Compare(const QString &text, TranslateDirection direction, const ServiceChain &chain,
                 const JobSettings &settings = {});

signals:
    // The user chose a card's translation.
    void used(const QString &translation, TranslateDirection direction);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowBesideOwner();
    void ShowSource(const QString &text);
    void ShowAnswer(qsizetype index);
    void RemoveCards();
    void Stop();

    QLabel *mSource = nullptr;
    QVBoxLayout *mCardColumn = nullptr;
    std::vector<ComparisonCard *> mCards;
    Comparison *mComparison = nullptr;
    TranslateDirection mDirection = TranslateDirection::Ja2Ch;
    QString mText;
    HistoryKeeper *mHistory;
    int mOwnerControlsHeight;
};

}  // namespace quorvane
