#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QMap>
#include <memory>

#include "config/Configuration.h"
#include "translation/TranslationJob.h"

class QCheckBox;
class QKeySequenceEdit;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

// Where the user chooses the saved chain of services and sets each one up: its key (kept in the
// Secret Service only), root, region and model as the service needs, and a test of it alone.
// Each service is a check box in the chain's order; the selected one is the current check box,
// which the arrow keys move as in a list. OK stores the keys and writes the settings file; Cancel
// forgets every change. Where the platform lets the window hold a key across the desktop, the
// dialog also sets the key that translates the selection.
class ServicesDialog : public QDialog {
    Q_OBJECT

public:
    // `windowChain` is the window's chain, from `origin`; `saved`, the file, gives the saved chain
    // where the window's is not it, and the fields of the other services. Keys given in
    // `keyEnvironment` come before the Secret Service's.
    ServicesDialog(const ServiceChain &windowChain, ChainOrigin origin, const SavedServices &saved,
                   QProcessEnvironment keyEnvironment, QWidget *parent);
    // Ends a test that still runs, at once, waiting for nothing.
    ~ServicesDialog() override;

    // The chain and the fields as the dialog shows them.
    SavedServices chosen() const;

    // Keeps the changes, or stays open and says why they cannot be kept.
    void accept() override;

signals:
    // OK kept another key for the selection, in QKeySequence's portable text ("" for none).
    void selectionHotkeyChanged(const QString &keys);

private:
    // What the user set of one service; a key only while the dialog is open.
    struct Setup {
        ServiceFields fields;
        QString newKey;          // to store on OK; "" for no change
        bool forgetKey = false;  // to remove from the Secret Service on OK
    };

    QWidget *CreateList(const ServiceChain &listed);
    QWidget *CreateFields();
    // The key that translates the selection, where the platform lets the window hold one.
    QLayout *CreateHotkeyRow();
    bool eventFilter(QObject *watched, QEvent *event) override;
    QCheckBox *ServiceBox(int row) const;
    int CurrentRow() const;
    void SetCurrent(QCheckBox *box);
    void ShowSelected();
    void Move(int step);
    void StartTest();
    void ShowTestOutcome(const ServiceChoice &choice);
    // Why the setup of `name` cannot be kept or tested; "" when it can.
    QString SetupProblem(const QString &name) const;
    QString StoreKeys();
    // Writes the key for the selection where it changed; "" when written or unchanged.
    QString KeepHotkey();
    QString SelectedName() const;
    Setup &Selected() { return mSetups[SelectedName()]; }

    QProcessEnvironment mKeyEnvironment;
    bool mSecretServiceRuns;
    QMap<QString, Setup> mSetups;  // by service name
    QVBoxLayout *mRows = nullptr;  // a check box per service, named by it, in the chain's order
    QCheckBox *mCurrent = nullptr;
    QPushButton *mUp = nullptr;
    QPushButton *mDown = nullptr;
    QLabel *mWhere = nullptr;
    QLineEdit *mKey = nullptr;
    QLabel *mKeyNote = nullptr;
    QPushButton *mForget = nullptr;
    QLineEdit *mRoot = nullptr;
    QLineEdit *mRegion = nullptr;
    QLineEdit *mModel = nullptr;
    QPushButton *mTest = nullptr;
    QLabel *mTestOutcome = nullptr;
    QLabel *mProblem = nullptr;
    QKeySequenceEdit *mHotkey = nullptr;  // where the platform has a global hotkey
    QString mHotkeyBefore;
    // The test in progress or the last one; deleting it ends its exchange.
    std::unique_ptr<TranslationJob> mTestJob;
    QElapsedTimer mTestClock;
};

}  // namespace quorvane
