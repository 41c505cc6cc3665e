#pragma once

#include <QDialog>
#include <QMap>
#include <memory>

#include "config/Configuration.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QThread;

namespace quorvane {

// Where the user chooses the chain of services and sets each one up: its key (kept in the
// Secret Service only), root, region and model as the service needs, and a test of it alone.
// OK stores the keys and writes the settings file; Cancel forgets every change.
class ServicesDialog : public QDialog {
    Q_OBJECT

public:
    // `current` is the window's chain; `saved`, the file, gives the fields of the other services.
    ServicesDialog(const ServiceChain &current, const SavedServices &saved, QWidget *parent);
    // Ends a test that still runs, at once.
    ~ServicesDialog() override;

    // The chain and the fields as the dialog shows them.
    SavedServices chosen() const;

    // Keeps the changes, or stays open and says why they cannot be kept.
    void accept() override;

private:
    // What the user set of one service; a key only while the dialog is open.
    struct Setup {
        ServiceFields fields;
        QString newKey;          // to store on OK; "" for no change
        bool forgetKey = false;  // to remove from the Secret Service on OK
    };
    struct TestRun;

    void CreateList(const ServiceChain &current);
    QWidget *CreateFields();
    void ShowSelected();
    void Move(int step);
    void StartTest();
    void ShowTestOutcome(const std::shared_ptr<TestRun> &run);
    // Why the setup of `name` cannot be kept or tested; "" when it can.
    QString SetupProblem(const QString &name) const;
    QString StoreKeys();
    QString SelectedName() const;
    Setup &Selected() { return mSetups[SelectedName()]; }

    bool mSecretServiceRuns;
    QMap<QString, Setup> mSetups;  // by service name
    QListWidget *mList = nullptr;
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
    std::shared_ptr<TestRun> mTestRun;
    std::unique_ptr<QThread> mTestThread;
};

}  // namespace quorvane
