/*
 * A dialog for choosing which translation services to use, in what order, and how each is set up.
 * Every service is a check box in one list, with the saved or given chain's services first. Each
 * service's setup is kept by name in mSetups: its root, region, model, a newly typed key and a
 * pending forget. ShowSelected shows the current row's setup in the form, and typing writes back
 * into the selected setup. OK checks everything before it stores keys, writes the saved services
 * and writes the selection hotkey, in that order. Test translates a sample through the current
 * service alone.
 */
#include "ui/ServicesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/TranslateCommand.h"
#include "common/ExitStatus.h"
#include "keys/SecretKeys.h"
#include "platform/SelectionHotkey.h"
#include "translation/TranslateRequest.h"
#include "translation/TranslationJob.h"
#include "ui/WindowFont.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// The Japanese sentence that every test translates into Chinese.
const QString kSample = u"今日はいい天気ですね。"_s;

// The outcome of a test in words, with the service's own reason where it gave one, else the
// exchange's (libcurl's words, the HTTP status).
QString TestOutcomeText(const TranslateResult &result, const ServiceChoice &choice,
                        qint64 milliSeconds) {
    // A translation is present only when the outcome is Translated, so it is dereferenced only
    // here.
    if (result.outcome == TranslateOutcome::Translated) {
        return u"译文：%1（%2秒）"_s.arg(*result.translation,
                                         ElapsedSecondsText(qint32(milliSeconds)));
    }
    // Any other outcome is given in the short words that WordsOf writes for a window.
    return WordsOf(result, {choice}, MessageReader::Window).brief;
}

// The line that says which chain this run uses, where it is not the saved one.
QString RunChainText(const ServiceChain &chain, ChainOrigin origin) {
    // This is called only when the origin isn't Saved, so any origin other than Option is the
    // environment variable.
    const QString source =
        origin == ChainOrigin::Option ? u"命令行（--service）"_s : u"环境变量 QUORVANE_SERVICE"_s;
    return u"本次运行使用%1给出的服务 %2；这里修改的是保存的选择。"_s.arg(source,
                                                                          ChainNames(chain));
}

QString RootRule(const Service &service) {
    return service.rootTakesPath ? u"地址是 http:// 或 https:// 加主机名，可以带端口和路径。"_s
                                 : u"地址是 http:// 或 https:// 加主机名，可以带端口，不带路径。"_s;
}

QString KeyRule(const Service &service) {
    return u"密钥的格式是 %1，一行可打印的 ASCII 字符，不含空格。"_s.arg(service.key.shape);
}

QString TransportRule(const QString &root) {
    return u"密钥只能通过 https:// 发送（本机除外），不能发往 %1。"_s.arg(root);
}

// A label of words that may come from a service: shown as they stand, never as markup.
QLabel *PlainLabel(const QString &name) {
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// What the key field shows while empty.
QString KeyHint(const Service &service, bool forgetKey) {
    return forgetKey ? u"确定后删除已保存的密钥"_s
                     : u"%1；留空则不改变已保存的密钥"_s.arg(service.key.shape);
}

// The width at which `edit` shows `text` whole: Qt's size hint measures seventeen x's within the
// edit's margins and frame.
int WidthShowing(const QLineEdit &edit, const QString &text) {
    const QFontMetrics metrics = edit.fontMetrics();
    // The hint's seventeen x's are taken off to leave the frame and margins. With a hint of 200
    // and an x of 7, 81 remains, and a text of 150 gives 231.
    return edit.sizeHint().width() - 17 * metrics.horizontalAdvance(u'x') +
           metrics.horizontalAdvance(text);
}

// The key field as wide as the longest of its hints.
void FitKeyHints(QLineEdit &key) {
    int width = 0;
    // Every service's hints, with and without a forget, are measured, so showing another service
    // never needs a wider field.
    for (const Service *service : Services()) {
        for (const bool forgetKey : {false, true}) {
            width = std::max(width, WidthShowing(key, KeyHint(*service, forgetKey)));
        }
    }
    key.setMinimumWidth(width);
}

QLineEdit *FieldEdit(const QString &name) {
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setClearButtonEnabled(true);
    return edit;
}

}  // namespace

ServicesDialog::ServicesDialog(const ServiceChain &windowChain, ChainOrigin origin,
                               const SavedServices &saved, QProcessEnvironment keyEnvironment,
                               QWidget *parent)
    : QDialog(parent),
      mKeyEnvironment(std::move(keyEnvironment)),
      mSecretServiceRuns(SecretServiceRuns()) {
    setObjectName(u"ServicesDialog"_s);
    setWindowTitle(u"翻译服务"_s);
    setWindowModality(Qt::WindowModal);
    // With a chain from the saved choice, that chain is listed. Otherwise the saved chain is
    // listed, or none if it doesn't parse, because this dialog edits the saved choice.
    const ServiceChain listed =
        origin == ChainOrigin::Saved ? windowChain : ChainOf(saved).chain.value_or(ServiceChain());
    // Saved fields come first. The listed chain's own root, region and model then replace them for
    // its services.
    for (const auto &[name, fields] : saved.fields.asKeyValueRange()) {
        mSetups[name].fields = fields;
    }
    for (const ServiceChoice &choice : listed) {
        mSetups[choice.service->name.toString()].fields = {choice.root, choice.region,
                                                           choice.model};
    }

    auto *lists = new QVBoxLayout;
    lists->addWidget(CreateList(listed));
    auto *moves = new QHBoxLayout;
    mUp = new QPushButton(u"上移(&U)"_s);
    mDown = new QPushButton(u"下移(&D)"_s);
    mUp->setObjectName(u"up"_s);
    mDown->setObjectName(u"down"_s);
    connect(mUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(mDown, &QPushButton::clicked, this, [this] { Move(1); });
    moves->addWidget(mUp);
    moves->addWidget(mDown);
    lists->addLayout(moves);
    lists->addStretch();

    auto *columns = new QHBoxLayout;
    columns->addLayout(lists);
    columns->addWidget(CreateFields(), 1);

    mProblem = PlainLabel(u"problem"_s);
    mProblem->setStyleSheet(u"color: #b00020"_s);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &ServicesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ServicesDialog::reject);

    auto *page = new QVBoxLayout(this);
    if (origin != ChainOrigin::Saved) {
        QLabel *runChain = PlainLabel(u"runChain"_s);
        runChain->setText(RunChainText(windowChain, origin));
        page->addWidget(runChain);
    }
    page->addLayout(columns);
    if (SelectionHotkey::exists()) {
        page->addLayout(CreateHotkeyRow());
    }
    page->addWidget(mProblem);
    page->addWidget(buttons);
    // The dialog takes the size its texts need as they change (a test's outcome, a problem, the
    // rows of another service), so none is cut; a window of a fixed size has nothing to maximize.
    page->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    // The first row starts as the current one, and SetCurrent fills the form from it.
    SetCurrent(ServiceBox(0));
    mCurrent->setFocus();
}

ServicesDialog::~ServicesDialog() = default;

// The chain's services first, checked and in its order; then the others, in the table's order.
QWidget *ServicesDialog::CreateList(const ServiceChain &listed) {
    auto *list = new QGroupBox(u"按顺序使用勾选的服务(&S)"_s);
    list->setObjectName(u"services"_s);
    mRows = new QVBoxLayout(list);
    QList<const Service *> order;
    // A service that appears twice in the chain gets one row.
    for (const ServiceChoice &choice : listed) {
        if (!order.contains(choice.service)) {
            order.append(choice.service);
        }
    }
    const qsizetype inChain = order.size();
    for (const Service *service : Services()) {
        if (!order.contains(service)) {
            order.append(service);
        }
    }
    for (qsizetype row = 0; row < order.size(); ++row) {
        auto *box = new QCheckBox(u"%1 (%2)"_s.arg(order[row]->displayName, order[row]->name));
        box->setObjectName(order[row]->name.toString());
        // Only the rows from the chain start checked.
        box->setChecked(row < inChain);
        // Boxes take the focus only by a click. SetCurrent gives Tab focus to the current box
        // alone.
        box->setFocusPolicy(Qt::ClickFocus);
        box->installEventFilter(this);
        mRows->addWidget(box);
    }
    return list;
}

QWidget *ServicesDialog::CreateFields() {
    auto *fields = new QWidget;
    auto *form = new QFormLayout(fields);
    mWhere = PlainLabel(u"where"_s);
    form->addRow(u"去向："_s, mWhere);

    mKey = FieldEdit(u"key"_s);
    mKey->setEchoMode(QLineEdit::Password);
    FitKeyHints(*mKey);
    mForget = new QPushButton(u"删除密钥(&F)"_s);
    mForget->setObjectName(u"forget"_s);
    auto *keyField = new QWidget;
    auto *keyRow = new QHBoxLayout(keyField);
    keyRow->setContentsMargins({});
    keyRow->addWidget(mKey, 1);
    keyRow->addWidget(mForget);
    auto *keyLabel = new QLabel(u"密钥(&K)："_s);
    keyLabel->setBuddy(mKey);
    form->addRow(keyLabel, keyField);
    mKeyNote = PlainLabel(u"keyNote"_s);
    form->addRow(mKeyNote);
    // Typing a key cancels a forget that was pending for this service.
    connect(mKey, &QLineEdit::textEdited, this, [this](const QString &key) {
        Selected().newKey = key.trimmed();
        Selected().forgetKey = false;
    });
    connect(mForget, &QPushButton::clicked, this, [this] {
        // The fields are kept, any typed key is dropped and a forget is marked. ShowSelected then
        // clears the field and shows the forget hint.
        Selected() = {Selected().fields, {}, true};
        ShowSelected();
    });

    mRoot = FieldEdit(u"root"_s);
    mRegion = FieldEdit(u"region"_s);
    mModel = FieldEdit(u"model"_s);
    form->addRow(u"地址(&R)："_s, mRoot);
    form->addRow(u"区域(&G)："_s, mRegion);
    form->addRow(u"模型(&M)："_s, mModel);
    connect(mRoot, &QLineEdit::textEdited, this,
            [this](const QString &text) { Selected().fields.root = text.trimmed(); });
    connect(mRegion, &QLineEdit::textEdited, this,
            [this](const QString &text) { Selected().fields.region = text.trimmed(); });
    connect(mModel, &QLineEdit::textEdited, this,
            [this](const QString &text) { Selected().fields.model = text.trimmed(); });

    mTest = new QPushButton(u"测试(&T)"_s);
    mTest->setObjectName(u"test"_s);
    mTest->setAccessibleDescription(u"只用这个服务翻译一句日文，不改动主窗口"_s);
    connect(mTest, &QPushButton::clicked, this, &ServicesDialog::StartTest);
    mTestOutcome = PlainLabel(u"testOutcome"_s);
    mTestOutcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // It shows the sample's Chinese translation, in the Chinese glyph forms at the dialog's size.
    mTestOutcome->setFont(LanguageFont(TextLanguage::Chinese, QFont()));
    form->addRow(mTest, mTestOutcome);
    return fields;
}

QLayout *ServicesDialog::CreateHotkeyRow() {
    mHotkeyBefore = ReadSelectionHotkey();
    mHotkey = new QKeySequenceEdit(QKeySequence::fromString(mHotkeyBefore));
    mHotkey->setObjectName(u"selectionHotkey"_s);
    mHotkey->setClearButtonEnabled(true);
    // One combination: the edit would go on to take up to four.
    connect(mHotkey, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence &keys) {
        // Only the first combination is kept.
        if (keys.count() > 1) {
            mHotkey->setKeySequence(QKeySequence(keys[0]));
        }
    });
    // The edit takes every key, Tab and Return too: once it has its key, the focus goes to OK.
    connect(mHotkey, &QKeySequenceEdit::editingFinished, this,
            [this] { findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->setFocus(); });
    auto *label = new QLabel(u"划词翻译快捷键(&H)："_s);
    label->setBuddy(mHotkey);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(mHotkey, 1);
    return row;
}

// A current check box follows the arrow keys, Home and End, a click and the focus; only it takes
// the focus by Tab, so that the list is one stop.
bool ServicesDialog::eventFilter(QObject *watched, QEvent *event) {
    // The filter is installed only on the service boxes, so the cast holds.
    auto *box = static_cast<QCheckBox *>(watched);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        SetCurrent(box);
    } else if (event->type() == QEvent::KeyPress) {
        const int last = mRows->count() - 1;
        int row = -1;
        switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Up:
                // Up and Down stop at the ends of the list rather than wrapping.
                row = std::max(CurrentRow() - 1, 0);
                break;
            case Qt::Key_Down:
                row = std::min(CurrentRow() + 1, last);
                break;
            case Qt::Key_Home:
                row = 0;
                break;
            case Qt::Key_End:
                row = last;
                break;
            default:
                return false;
        }
        SetCurrent(ServiceBox(row));
        mCurrent->setFocus(Qt::TabFocusReason);
        // The key is taken here, so the box itself never sees it.
        return true;
    }
    return false;
}

QCheckBox *ServicesDialog::ServiceBox(int row) const {
    // The row must exist; itemAt gives null for a row out of range.
    return static_cast<QCheckBox *>(mRows->itemAt(row)->widget());
}

int ServicesDialog::CurrentRow() const {
    return mRows->indexOf(mCurrent);
}

void ServicesDialog::SetCurrent(QCheckBox *box) {
    // Choosing the current box again does nothing, so focusing it keeps the test outcome that
    // ShowSelected would clear.
    if (box == mCurrent) {
        return;
    }
    // The first call has no earlier box to restore.
    if (mCurrent) {
        mCurrent->setFocusPolicy(Qt::ClickFocus);
        mCurrent->setAutoFillBackground(false);
        mCurrent->setForegroundRole(QPalette::WindowText);
    }
    mCurrent = box;
    mCurrent->setFocusPolicy(Qt::StrongFocus);
    mCurrent->setAutoFillBackground(true);
    mCurrent->setBackgroundRole(QPalette::Highlight);
    mCurrent->setForegroundRole(QPalette::HighlightedText);
    ShowSelected();
}

QString ServicesDialog::SelectedName() const {
    // The name is empty only before the constructor makes a row current.
    return mCurrent ? mCurrent->objectName() : QString();
}

void ServicesDialog::ShowSelected() {
    // The selected name comes from a box made from the service table, so the lookup finds a
    // service.
    const Service &service = *ServiceNamed(SelectedName());
    // value() gives an empty setup for a service without an entry, without adding one.
    const Setup &setup = mSetups.value(SelectedName());
    // All the fields sit in one form layout, which is reached through the root field's parent.
    auto *form = static_cast<QFormLayout *>(mRoot->parentWidget()->layout());
    mWhere->setText(service.chineseSummary.toString());

    // A service with no key shape takes no key.
    const bool takesKey = !service.key.shape.isEmpty();
    form->setRowVisible(mKey->parentWidget(), takesKey);
    // The field shows only a key typed in this dialog, never a stored one.
    mKey->setText(setup.newKey);
    // Without a running Secret Service no key could be stored, so the key controls are disabled.
    mKey->setEnabled(takesKey && mSecretServiceRuns);
    mForget->setEnabled(takesKey && mSecretServiceRuns);
    mKey->setPlaceholderText(KeyHint(service, setup.forgetKey));
    // The first case that applies gives the note: no key needed, no keyring, or a key from the
    // environment that takes precedence.
    QString note;
    if (!takesKey) {
        note = u"这个服务不需要密钥。"_s;
    } else if (!mSecretServiceRuns) {
        note =
            u"没有运行中的密钥环（Secret Service），无法保存密钥。可以在启动前用环境变量 %1 "
            u"给出密钥。"_s.arg(KeyVariable(service));
    } else if (mKeyEnvironment.contains(KeyVariable(service))) {
        note = u"环境变量 %1 给出的密钥优先于%2中的密钥。"_s.arg(KeyVariable(service),
                                                                 KeyStoreWords());
    }
    mKeyNote->setText(note);
    form->setRowVisible(mKeyNote, !note.isEmpty());

    form->setRowVisible(mRoot, service.asksRoot);
    mRoot->setText(setup.fields.root);
    mRoot->setPlaceholderText(service.endpoints.front().root.toString());
    form->setRowVisible(mRegion, service.key.takesRegion);
    mRegion->setText(setup.fields.region);
    mRegion->setPlaceholderText(service.key.defaultRegion.isEmpty()
                                    ? u"密钥所属的区域，可以不填"_s
                                    : service.key.defaultRegion.toString());
    form->setRowVisible(mModel, !service.defaultModel.isEmpty());
    mModel->setText(setup.fields.model);
    mModel->setPlaceholderText(service.defaultModel.toString());

    mUp->setEnabled(CurrentRow() > 0);
    mDown->setEnabled(CurrentRow() + 1 < mRows->count());
    // Any test outcome shown belongs to the service shown before.
    mTestOutcome->clear();
}

void ServicesDialog::Move(int step) {
    const int to = CurrentRow() + step;
    // Moving row 0 up gives -1 and does nothing; ShowSelected updates the Up and Down buttons
    // after a move.
    if (to < 0 || to >= mRows->count()) {
        return;
    }
    // The box is taken out and put back at its new index. From row 1 with step 1, it lands after
    // what was row 2.
    mRows->removeWidget(mCurrent);
    mRows->insertWidget(to, mCurrent);
    ShowSelected();
}

SavedServices ServicesDialog::chosen() const {
    SavedServices chosen;
    // The checked boxes, top to bottom, give the chain.
    for (int row = 0; row < mRows->count(); ++row) {
        if (ServiceBox(row)->isChecked()) {
            chosen.chain.append(ServiceBox(row)->objectName());
        }
    }
    for (const auto &[name, setup] : mSetups.asKeyValueRange()) {
        // Setups whose fields are all empty are left out; keys are never part of the saved choice.
        if (!setup.fields.isEmpty()) {
            chosen.fields.insert(name, setup.fields);
        }
    }
    return chosen;
}

QString ServicesDialog::SetupProblem(const QString &name) const {
    const Service &service = *ServiceNamed(name);
    const Setup setup = mSetups.value(name);
    const QString shown = service.displayName.toString();
    // A root is checked by parsing it in a service chain's name=root form.
    if (!setup.fields.root.isEmpty() && !ParseServiceChain(name + u'=' + setup.fields.root).chain) {
        return shown + u"：地址无效。"_s + RootRule(service);
    }
    if (!setup.fields.region.isEmpty() && !RegionProblem(service, setup.fields.region).isEmpty()) {
        return shown +
               u"：区域无效。区域只能由字母、数字和“-”组成，例如 ap-guangzhou 或 "
               u"westeurope。"_s;
    }
    // Key checks apply only to a key typed here. Its transport is judged against the root typed
    // with it.
    if (!setup.newKey.isEmpty()) {
        if (!KeyProblem(service, setup.newKey).isEmpty()) {
            return shown + u"：密钥无效。"_s + KeyRule(service);
        }
        const ServiceChoice choice{&service, setup.fields.root, setup.newKey};
        if (!KeyTransportProblem(choice).isEmpty()) {
            return shown + u"："_s + TransportRule(choice.FirstRoot());
        }
    }
    return {};
}

// The keys typed are stored, and those to forget removed; "" when all went well.
QString ServicesDialog::StoreKeys() {
    for (auto [name, setup] : mSetups.asKeyValueRange()) {
        // A typed key comes before a forget; typing clears a forget and a forget clears the key,
        // so at most one is set.
        const QString error = !setup.newKey.isEmpty() ? StoreKey(name, setup.newKey)
                              : setup.forgetKey       ? ForgetKey(name)
                                                      : QString();
        // The first failure stops the loop, and keys handled before it stay stored or forgotten.
        if (!error.isEmpty()) {
            return u"%1：%2没有完成操作（%3）"_s.arg(ServiceNamed(name)->displayName,
                                                     KeyStoreWords(), error);
        }
        // Handled keys and forgets are cleared, so an OK retried after a later problem does not
        // repeat them.
        setup.newKey.clear();
        setup.forgetKey = false;
    }
    return {};
}

QString ServicesDialog::KeepHotkey() {
    // Without a hotkey row, keys equal mHotkeyBefore and nothing is written.
    const QString keys = mHotkey ? mHotkey->keySequence().toString() : mHotkeyBefore;
    if (keys == mHotkeyBefore) {
        return {};
    }
    const QString problem = WriteSelectionHotkey(keys);
    if (problem.isEmpty()) {
        // The written hotkey becomes the one before, so another OK does not write it again.
        mHotkeyBefore = keys;
        emit selectionHotkeyChanged(keys);
    }
    return problem;
}

void ServicesDialog::accept() {
    const SavedServices kept = chosen();
    // Nothing is stored until every check passes. The writes then run in order, and a failing
    // later write leaves the earlier ones done.
    QString problem = kept.chain.isEmpty() ? u"请至少勾选一个翻译服务。"_s : QString();
    if (problem.isEmpty() && mHotkey) {
        problem = SelectionHotkey::Problem(mHotkey->keySequence());
    }
    // Every service's setup is checked, not only the checked ones, so an invalid unchecked setup
    // also keeps the dialog open.
    for (auto name = mSetups.keyBegin(); problem.isEmpty() && name != mSetups.keyEnd(); ++name) {
        problem = SetupProblem(*name);
    }
    if (problem.isEmpty()) {
        problem = StoreKeys();
    }
    if (problem.isEmpty()) {
        problem = WriteSavedServices(kept);
    }
    if (problem.isEmpty()) {
        problem = KeepHotkey();
    }
    // An empty problem clears an earlier one from the label.
    mProblem->setText(problem);
    if (problem.isEmpty()) {
        QDialog::accept();
    }
}

// The sample through the selected service alone, with what the dialog shows of it: a key typed
// here, else the one the environment or the Secret Service gives.
void ServicesDialog::StartTest() {
    const QString name = SelectedName();
    if (const QString problem = SetupProblem(name); !problem.isEmpty()) {
        mTestOutcome->setText(problem);
        return;
    }
    const Setup &setup = mSetups[name];
    ServiceChoice choice{
        ServiceNamed(name), setup.fields.root, {}, setup.fields.model, setup.fields.region};
    // A typed key is used first. Without one, and with no forget pending, WithKeys looks in the
    // environment and the Secret Service. A pending forget tests with no key.
    if (!setup.newKey.isEmpty()) {
        choice.key = setup.newKey;
    } else if (!setup.forgetKey) {
        const KeyedChain keyed = WithKeys({choice}, mKeyEnvironment);
        if (!keyed.chain.chain) {
            // NoKey means the key found doesn't fit the service; any other failure is the key's
            // transport.
            mTestOutcome->setText(keyed.failureStatus == ExitStatus::NoKey
                                      ? u"已保存或环境变量给出的密钥无效。"_s +
                                            KeyRule(*choice.service)
                                      : TransportRule(choice.FirstRoot()));
            return;
        }
        // The keyed chain's first choice carries the key that was found.
        choice = keyed.chain.chain->front();
    }
    // The button stays disabled until ShowTestOutcome, so only one test runs at a time.
    mTest->setEnabled(false);
    mTestOutcome->setText(u"测试中 ..."_s);
    // The clock starts before the job, so the seconds shown cover the whole exchange.
    mTestClock.start();
    mTestJob =
        std::make_unique<TranslationJob>(kSample, TranslateDirection::Ja2Ch, ServiceChain{choice});
    // The choice is copied into the handler, so the outcome is described with the service that was
    // tested.
    connect(mTestJob.get(), &TranslationJob::finished, this,
            [this, choice] { ShowTestOutcome(choice); });
}

void ServicesDialog::ShowTestOutcome(const ServiceChoice &choice) {
    mTest->setEnabled(true);
    mTestOutcome->setText(mTestJob->error()
                              ? u"运行时错误，测试没有完成。"_s
                              : TestOutcomeText(mTestJob->result(), choice, mTestClock.elapsed()));
}

}  // namespace quorvane
