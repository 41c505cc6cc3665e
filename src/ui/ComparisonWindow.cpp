#include "ui/ComparisonWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>
#include <algorithm>

#include "app/TranslateCommand.h"
#include "translation/Comparison.h"
#include "translation/Messages.h"
#include "ui/DirectionCaption.h"
#include "ui/RuntimeErrorBox.h"
#include "ui/WindowFont.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

constexpr QSize kWindowSize(520, 620);
constexpr int kGapToOwner = 8;
constexpr int kTextHeight = 60;
constexpr int kSourceWidth = 480;
// The frame of a window that the window system has not framed yet: more than most title bars
// and borders.
constexpr QMargins kFrameBeforeShown(10, 40, 10, 10);

// Over its owner, the window keeps the owner's controls uncovered where this much of its height
// stays on the screen below them.
constexpr int kLeastHeightBelowControls = 320;

// Where a window whose frame is `frame` goes beside `owner` on `screen`: right of it, else left
// of it, where it fits; else over it, at the screen's edge on the side with more room, below the
// owner's top `controlsHeight` rows where it keeps enough height there. Always wholly on the
// screen, smaller where the screen is.
QRect PlaceBeside(const QRect &owner, int controlsHeight, QSize frame, const QRect &screen) {
    frame = frame.boundedTo(screen.size());
    const int right = owner.right() + 1 + kGapToOwner;
    const int left = owner.left() - kGapToOwner - frame.width();
    const bool fitsRight = right + frame.width() <= screen.right() + 1;
    const bool fitsLeft = left >= screen.left();
    int x = 0;
    if (fitsRight) {
        x = right;
    } else if (fitsLeft) {
        x = left;
    } else if (screen.right() - owner.right() >= owner.left() - screen.left()) {
        x = screen.right() + 1 - frame.width();
    } else {
        x = screen.left();
    }
    const int belowControls = owner.top() + controlsHeight;
    if (!fitsRight && !fitsLeft &&
        screen.bottom() + 1 - belowControls >= kLeastHeightBelowControls) {
        frame.setHeight(std::min(frame.height(), screen.bottom() + 1 - belowControls));
        return {QPoint(x, belowControls), frame};
    }
    const int y = std::clamp(owner.top(), screen.top(), screen.bottom() + 1 - frame.height());
    return {QPoint(x, y), frame};
}

QLabel *CreateWrappingLabel(const QString &name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton *CreateButton(const QString &name, const QString &text, const QString &description,
                          QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleDescription(description);
    button->setEnabled(false);
    return button;
}

}  // namespace

// One service's part of a comparison: its state, its text, and what can be done with a
// translation.
class ComparisonCard : public QGroupBox {
public:
    ComparisonCard(const QString &service, TextLanguage language, QWidget *parent)
        : QGroupBox(service, parent),
          lblState(CreateWrappingLabel(u"lblState"_s, this)),
          lblCause(CreateWrappingLabel(u"lblCause"_s, this)),
          txtTranslation(new QTextEdit(this)),
          btnCopy(CreateButton(u"btnCopy"_s, u"复制"_s, u"把这个服务的译文复制到剪贴板"_s, this)),
          btnUse(CreateButton(u"btnUse"_s, u"使用"_s, u"把这个服务的译文放进译文框"_s, this)) {
        setAccessibleName(service);
        lblState->setText(u"等待中 ..."_s);
        lblCause->setAccessibleDescription(u"原因"_s);
        lblCause->setForegroundRole(QPalette::PlaceholderText);
        lblCause->hide();
        txtTranslation->setObjectName(u"txtTranslation"_s);
        txtTranslation->setReadOnly(true);
        txtTranslation->setAcceptRichText(false);
        txtTranslation->setTabChangesFocus(true);
        txtTranslation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FitTextHeight(0);
        txtTranslation->setFont(LanguageFont(language, font()));
        txtTranslation->setAccessibleName(u"译文"_s);

        auto *buttons = new QHBoxLayout;
        buttons->addWidget(lblState, 1);
        buttons->addWidget(btnCopy);
        buttons->addWidget(btnUse);
        auto *column = new QVBoxLayout(this);
        column->addLayout(buttons);
        column->addWidget(txtTranslation);
        column->addWidget(lblCause);
        connect(btnCopy, &QPushButton::clicked, this,
                [this] { QGuiApplication::clipboard()->setText(mTranslation); });
        connect(txtTranslation->document()->documentLayout(),
                &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this](const QSizeF &size) { FitTextHeight(size.height()); });
    }

    QPushButton *useButton() const { return btnUse; }
    const QString &translation() const { return mTranslation; }

    void ShowArrived(const QString &soFar) {
        lblState->setText(BusyStatus());
        txtTranslation->setPlainText(soFar);
    }

    void ShowTranslation(const QString &translation, qint64 milliSeconds) {
        mTranslation = translation;
        lblState->setText(ElapsedStatus(ElapsedSecondsText(qint32(milliSeconds))));
        txtTranslation->setPlainText(translation);
        btnCopy->setEnabled(true);
        btnUse->setEnabled(true);
    }

    // What arrived before the failure stays; the message takes the buttons' room.
    void ShowFailure(const QString &message, const QString &cause) {
        btnCopy->hide();
        btnUse->hide();
        lblState->setText(message);
        lblCause->setText(cause);
        lblCause->setVisible(!cause.isEmpty());
        txtTranslation->setVisible(!txtTranslation->document()->isEmpty());
    }

private:
    // The text box as high as its text, at its width now: the window's scroll bar, not the box's,
    // shows what does not fit.
    void FitTextHeight(qreal textHeight) {
        const QMargins frame = txtTranslation->contentsMargins();
        txtTranslation->setFixedHeight(
            std::max(kTextHeight, qCeil(textHeight) + frame.top() + frame.bottom()));
    }

    QLabel *lblState;
    QLabel *lblCause;
    QTextEdit *txtTranslation;
    QPushButton *btnCopy;
    QPushButton *btnUse;
    QString mTranslation;
};

ComparisonWindow::ComparisonWindow(QWidget *owner, HistoryKeeper *history, int ownerControlsHeight)
    : QWidget(owner, Qt::Window), mHistory(history), mOwnerControlsHeight(ownerControlsHeight) {
    setObjectName(u"ComparisonWindow"_s);
    setWindowTitle(u"对比翻译 - Quorvane"_s);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(WindowFont());
    resize(kWindowSize);

    mSource = CreateWrappingLabel(u"lblSource"_s, this);
    mSource->setWordWrap(false);
    mSource->setAccessibleDescription(u"原文"_s);
    auto *cards = new QWidget;
    mCardColumn = new QVBoxLayout(cards);
    mCardColumn->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(cards);
    auto *column = new QVBoxLayout(this);
    column->addWidget(mSource);
    column->addWidget(scroll, 1);

    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);
}

void ComparisonWindow::Compare(const QString &text, TranslateDirection direction,
                               const ServiceChain &chain, const JobSettings &settings) {
    Stop();
    RemoveCards();
    mDirection = direction;
    mText = text;
    ShowSource(text);
    for (const ServiceChoice &choice : chain) {
        auto *card = new ComparisonCard(choice.service->displayName.toString(),
                                        TargetLanguage(direction), this);
        card->setObjectName(u"card%1"_s.arg(mCards.size()));
        connect(card->useButton(), &QPushButton::clicked, this,
                [this, card] { emit used(card->translation(), mDirection); });
        mCardColumn->insertWidget(mCardColumn->count() - 1, card);
        mCards.push_back(card);
    }
    mComparison = new Comparison(text, direction, chain, settings, this);
    connect(mComparison, &Comparison::arrived, this,
            [this](qsizetype index, const QString &soFar) { mCards[index]->ShowArrived(soFar); });
    connect(mComparison, &Comparison::finished, this, &ComparisonWindow::ShowAnswer);
    if (!isVisible()) {
        ShowBesideOwner();
    }
    show();
    raise();
    activateWindow();
}

// The window's frame counts: the window system's once it has framed the window, else a frame
// larger than most, within which the real one then lies.
void ComparisonWindow::ShowBesideOwner() {
    const QMargins known = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QMargins frame = known.isNull() ? kFrameBeforeShown : known;
    const QRect place =
        PlaceBeside(parentWidget()->frameGeometry(), mOwnerControlsHeight, size().grownBy(frame),
                    parentWidget()->screen()->availableGeometry());
    resize(place.size().shrunkBy(frame));
    move(place.topLeft());
}

void ComparisonWindow::ShowSource(const QString &text) {
    const QString line =
        mSource->fontMetrics().elidedText(text.simplified(), Qt::ElideRight, kSourceWidth);
    mSource->setFont(LanguageFont(SourceLanguage(mDirection), font()));
    mSource->setText(DirectionCaption(mDirection) + u"  "_s + line);
}

// A failure is told in the window's words for a chain of that one service; a runtime error of
// the job in the error box's.
void ComparisonWindow::ShowAnswer(qsizetype index) {
    ComparisonCard *card = mCards[index];
    if (const std::exception_ptr error = mComparison->error(index)) {
        card->ShowFailure(RuntimeErrorText(error), {});
        return;
    }
    const TranslateResult &result = mComparison->result(index);
    if (result.outcome == TranslateOutcome::Translated) {
        card->ShowTranslation(*result.translation, mComparison->milliSeconds(index));
        if (mHistory) {
            mHistory->Keep(mDirection, mComparison->service(index).service->name.toString(), mText,
                           *result.translation);
        }
        return;
    }
    // The window's words: its box's, or for an answer without a translation its status line's.
    const ServiceChain service{mComparison->service(index)};
    const OutcomeWords words = WordsOf(result, service, MessageReader::Window);
    card->ShowFailure(words.message.isEmpty() ? words.status : words.message,
                      FailureCause(result, service));
}

void ComparisonWindow::RemoveCards() {
    for (ComparisonCard *card : mCards) {
        delete card;
    }
    mCards.clear();
}

void ComparisonWindow::Stop() {
    delete std::exchange(mComparison, nullptr);
}

void ComparisonWindow::closeEvent(QCloseEvent *event) {
    Stop();
    event->accept();
}

}  // namespace quorvane
