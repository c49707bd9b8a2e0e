/*
 * Carries a login from the saved settings to the end of the program. The constructor loads the
 * settings and wires the login thread, whose signals first store the outcome, then change the
 * session state and are then passed on. A successful login starts a timer; each check leads to the
 * next wait, to the conflict dialog and a delayed quit, or to a network box that asks again or
 * quits. Name, ticket and user id live in the session, password and flags live here, so saving
 * gathers from both and the session has to outlive the manager.
 */
#include "YDKUserManager.h"

#include "RVNBaseUtils.h"
#include "RVNException.h"
#include "VKPEngineUtils.h"
#include "VKPRecord.h"
#include "VKPTable.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKLoginLog.h"
#include "YDKLoginThread.h"
#include "YDKMemberWebApi.h"
#include "YDKMessageBox.h"
#include "YDKSavedPassword.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

YDKUserManager *s_instance = nullptr;

constexpr int kDefaultStatusIntervalMs = 300000;
constexpr int kQuitDelayMs = 500;
// quitApplication gives up on modal widgets that keep refusing to close after this many tries.
constexpr int kMaxModalCloses = 16;
constexpr int kBoxOk = 1024;

const QString kKeyFile = QStringLiteral("UserInfo.key");
const QString kNetworkProblem = QStringLiteral("您的网络存在问题，无法连接至服务器。\n请连接网络后，点击确认！");
const QString kConflictTitle = QStringLiteral("账号异常");
const QString kConflictText
    = QStringLiteral("当前登录的用户已在别处登录，系统将退出。\n    为了您的信息安全，请修改密码！");
const QString kBlueButtonStyle
    = QStringLiteral("QPushButton{border: 1px;width: 70;height: 25;background: #4b74a2;color: white;}"
                     "QPushButton:hover{background: #405e80;color: white;}"
                     "QPushButton:pressed{background: #364f6c;color: white;}");

void restrictToOwner(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// An unset, unreadable, zero or negative value falls back to the default, so the timer gets a
// positive interval: "5000" gives 5000, while "0" and "abc" give 300000.
int statusIntervalFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("YDK_LOGIN_STATUS_INTERVAL_MS", &ok);
    return ok && ms > 0 ? ms : kDefaultStatusIntervalMs;
}

QWidget *conflictContent(QDialog *dialog)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addStretch();
    auto *textRow = new QHBoxLayout;
    auto *text = new QLabel(kConflictText, content);
    text->setObjectName(QStringLiteral("conflictText"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(18);
    text->setFont(font);
    textRow->addStretch();
    textRow->addWidget(text);
    textRow->addStretch();
    layout->addLayout(textRow);
    layout->addStretch();
    auto *buttonRow = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), content);
    ok->setStyleSheet(kBlueButtonStyle);
    // Accepting ends the exec() in showAccountConflictDialog, which then goes on to the forced
    // logout.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    auto *spacerRow = new QHBoxLayout;
    spacerRow->addWidget(new QLabel(QStringLiteral("     "), content));
    layout->addLayout(spacerRow);
    return content;
}

} // namespace

YDKUserManager *YDKUserManager::instance()
{
    // The pointer is set only after the constructor has returned, so code run from the constructor
    // must not call instance(): it would start building another manager. A call after
    // releaseInstance() makes a new manager, which loads the settings again.
    if (!s_instance)
        s_instance = new YDKUserManager;
    return s_instance;
}

void YDKUserManager::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

YDKUserManager::YDKUserManager()
{
    connect(this, &YDKUserManager::forceLogout, session(), &YDKUserSession::forceLogout);
    // Without a data engine the program still logs in, only without remembered settings.
    try {
        m_settings = loadSettingsModel();
        loadLoginSetting();
    } catch (const RVNException &e) {
        qCWarning(lcLogin) << "saved login settings unavailable:" << e.message();
        // Drops a model the failure may have left half read. With a null model saveLoginSetting()
        // returns at once, so the file is not overwritten with defaults.
        m_settings = VKPModel();
    }

    m_loginThread = new YDKLoginThread(this);
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(statusIntervalFromEnvironment());
    connect(m_statusTimer, &QTimer::timeout, this, &YDKUserManager::refreshUserStatus);

    // The outcome first, then the state, then the passed-on signals: a receiver of a passed-on
    // signal finds everything stored.
    connect(m_loginThread, &YDKLoginThread::outcomeReady, this, &YDKUserManager::storeOutcome);
    connect(m_loginThread, &YDKLoginThread::loginFail, this, &YDKUserManager::loginFailSlot);
    connect(m_loginThread, &YDKLoginThread::loging, this, &YDKUserManager::logingSlot);
    connect(m_loginThread, &YDKLoginThread::loginSuccess, this, &YDKUserManager::loginSuccessSlot);
    // Qt calls the slots of one signal in the order they were connected, so these forwards must
    // stay below the state slots: moved up, a receiver of loginSuccess could still find isLogin()
    // false.
    connect(m_loginThread, &YDKLoginThread::loginFail, this, &YDKUserManager::loginFail);
    connect(m_loginThread, &YDKLoginThread::loging, this, &YDKUserManager::loging);
    connect(m_loginThread, &YDKLoginThread::loginSuccess, this, &YDKUserManager::loginSuccess);
}

YDKUserManager::~YDKUserManager()
{
    saveLoginSetting();
    // An attempt still waiting for the service finishes before its thread object goes.
    m_loginThread->wait();
}

QString YDKUserManager::settingsPath()
{
    return exePath() + kLoginSettingsFile;
}

QString YDKUserManager::keyPath()
{
    return exePath() + kKeyFile;
}

VKPModel YDKUserManager::loadSettingsModel() const
{
    VKPModel model = vkp::getEngine().createModel(0, nullptr);
    model.loadFromFile(settingsPath(), nullptr, 0);
    return model;
}

// Works on the model in memory, not on the file, so a later call sees what the last load or save
// left there. When a record has to be added, the name, password and flags keep their present
// values.
void YDKUserManager::loadLoginSetting()
{
    if (m_settings.isNull())
        return;
    VKPTable table = m_settings.table(kLoginSettingsModel, kLoginSettingsTable);
    if (table.recordCount() < 1) {
        table.append(table.newRecord());
        return;
    }
    const VKPRecord record = table.record(0);
    setUserName(record.stringValue(kLoginFieldUserName));
    m_password = YDKSavedPassword::open(record.stringValue(kLoginFieldPassword), keyPath());
    m_savePassword = record.boolValue(kLoginFieldSavePassword);
    m_autoLogin = record.boolValue(kLoginFieldAutoLogin);
    setUserId(record.stringValue(kLoginFieldUserId));
}

void YDKUserManager::saveLoginSetting()
{
    if (m_settings.isNull())
        return;
    try {
        // The work editor writes "standard" into the same record through a model of its own:
        // start from the file as it is now and change only the login fields.
        VKPModel model = loadSettingsModel();
        VKPTable table = model.table(kLoginSettingsModel, kLoginSettingsTable);
        if (table.recordCount() < 1)
            table.append(table.newRecord());
        VKPRecord record = table.record(0);
        record.setStringValue(kLoginFieldUserName, getUserName());
        // With remembering off, an empty string replaces any password an earlier save left in the
        // record.
        record.setStringValue(
            kLoginFieldPassword, m_savePassword ? YDKSavedPassword::seal(m_password, keyPath()) : QString());
        record.setBoolValue(kLoginFieldSavePassword, m_savePassword);
        record.setBoolValue(kLoginFieldAutoLogin, m_autoLogin);
        // storedUserId() and not getUserId(), which throws when nobody is logged in: the
        // destructor saves too, and that can happen after a logout.
        record.setStringValue(kLoginFieldUserId, session()->storedUserId());
        model.saveToFile(settingsPath(), 1, 1);
        restrictToOwner(settingsPath());
        // Taken over only once the file is written, so a save that throws leaves the earlier model
        // in place.
        m_settings = model;
    } catch (const RVNException &e) {
        qCWarning(lcLogin) << "saving the login settings failed:" << e.message();
    }
}

void YDKUserManager::logout()
{
    session()->logout();
    m_statusTimer->stop();
    m_loginThread->clearBusy();
}

QString YDKUserManager::getVersion() const
{
    return kProgramVersion;
}

void YDKUserManager::setStatusCheckInterval(int ms)
{
    // On a running timer Qt begins a new wait with the new interval; a stopped timer stays
    // stopped.
    m_statusTimer->setInterval(ms);
}

int YDKUserManager::statusCheckInterval() const
{
    return m_statusTimer->interval();
}

bool YDKUserManager::isStatusCheckRunning() const
{
    return m_statusTimer->isActive();
}

QWidget *YDKUserManager::mainWidget() const
{
    // Null when no main window is set or the object is not a widget; the callers test for it.
    return qobject_cast<QWidget *>(getMainWindow());
}

void YDKUserManager::loginFailSlot(const QString &)
{
    session()->logout();
}

void YDKUserManager::logingSlot(bool)
{
    session()->markLoggingIn();
}

void YDKUserManager::loginSuccessSlot(const QString &)
{
    // start() on a running timer begins the wait anew, so the first check comes one full interval
    // after the login, 300000 ms by default.
    m_statusTimer->start();
    session()->markLoggedIn();
}

void YDKUserManager::storeOutcome(const YDKLoginOutcome &outcome)
{
    // A negative result means no news and keeps the stored one: after a 1, an outcome of -1 leaves
    // 1, an outcome of 0 stores 0. An attempt that did not authenticate stops below and leaves
    // ticket, id, nickname and member record as they were.
    if (outcome.loginResult >= 0)
        m_loginResult = outcome.loginResult;
    if (!outcome.authenticated)
        return;
    setTicket(outcome.ticket);
    setUserId(outcome.member.id);
    m_nickName = outcome.member.nickName;
    setMemberInfo(outcome.member);
}

void YDKUserManager::refreshLoginStatus()
{
    // Busy and running are separate states: logout() clears the busy mark, but the thread may
    // still be running its attempt. Then the session is not marked as logging in, and no new
    // attempt starts until the thread has ended.
    if (m_loginThread->isBusy())
        session()->markLoggingIn();
    // A running attempt keeps its credentials; start() then does nothing.
    if (m_loginThread->isRunning())
        return;
    m_loginThread->setCredentials(getUserName(), m_password);
    m_loginThread->start(QThread::InheritPriority);
}

void YDKUserManager::refreshUserStatus()
{
    // The boxes below run their own event loops, in which a running timer would fire and enter
    // this method again. Only status 0 starts it again here.
    m_statusTimer->stop();
    // Asking again after the network box is a loop, so a long outage does not grow the stack.
    for (;;) {
        // 0 means the login still holds, 1 that the account is in use elsewhere; other values are
        // treated as a network problem. Status 2, a confirmed box and then 0 makes two queries and
        // resumes the timer.
        const int status = YDKMemberWebApi::instance()->loginStatus();
        if (status == 0) {
            m_statusTimer->start();
            return;
        }
        if (status == 1) {
            showAccountConflictDialog();
            return;
        }
        if (!askToRetry()) {
            quitApplication();
            return;
        }
    }
}

bool YDKUserManager::askToRetry()
{
    QWidget *parent = mainWidget();
    // The box deletes itself when it closes.
    auto *box = new YDKMessageBox(parent);
    box->setText(kNetworkProblem);
    box->setButtonMode(1);
    box->setFixedSize(500, 250);
    if (parent) {
        // setParent() drops the window type, which would leave the box as a plain child inside the
        // main window. Adding Qt::Tool has to come after it to make the box a window again.
        box->setParent(parent);
        box->setWindowFlags(box->windowFlags() | Qt::Tool);
    }
    // A box closed with any other result counts as a refusal, and refreshUserStatus() then quits.
    return box->exec() == kBoxOk;
}

void YDKUserManager::showAccountConflictDialog()
{
    QWidget *parent = mainWidget();
    YDKDialog dialog(true, parent);
    dialog.setObjectName(QStringLiteral("accountConflictDialog"));
    if (parent)
        dialog.setWindowFlags(dialog.windowFlags() | Qt::Tool);
    dialog.setFixedSize(500, 250);
    dialog.setTitle(kConflictTitle);
    dialog.setContentWidget(conflictContent(&dialog));
    // The result is not looked at: however the dialog is closed, the forced logout and the quit
    // follow.
    dialog.exec();
    emit forceLogout();
    // The quit runs from the event loop 500 ms later, so this call can return and the receivers of
    // forceLogout get time to end their work.
    auto *quitTimer = new QTimer(this);
    quitTimer->setSingleShot(true);
    quitTimer->setInterval(kQuitDelayMs);
    connect(quitTimer, &QTimer::timeout, this, &YDKUserManager::quitApplication);
    connect(quitTimer, &QTimer::timeout, quitTimer, &QObject::deleteLater);
    quitTimer->start();
}

void YDKUserManager::quitApplication()
{
    // Closing one modal widget can bring up the one beneath it, so the active one is asked for on
    // each turn: two stacked boxes take two turns, and the third finds none and leaves the loop.
    for (int i = 0; i < kMaxModalCloses; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        modal->close();
    }
    QWidget *main = mainWidget();
    QWidget *window = QApplication::activeWindow();
    if (window && window != main)
        window->close();
    // The main window asks about a table whose last save failed; when the user stays with it,
    // the program ends only once that window is closed.
    if (main && main->isVisible() && !main->close())
        return;
    QCoreApplication::exit(0);
}

void YDKUserManager::finishedSlot(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcLogin) << "error::" << reply->error();
    } else {
        qCDebug(lcLogin) << "reply::" << QString::fromUtf8(reply->readAll());
        emit loginSuccess(QStringLiteral("GUID"));
    }
    // The reply is released on both paths, and by deleteLater() because this slot may be running
    // inside a signal of the reply itself.
    reply->deleteLater();
}

void YDKUserManager::initCity()
{
    session()->initCity();
}
