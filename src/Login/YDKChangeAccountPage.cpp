/*
 * Switches the account by writing the typed name and password into the shared user manager and
 * asking it to refresh the login. The outcome returns through the manager's signals: loging drives
 * the busy look, loginSuccess empties the form and drops the old projects, and loginFail puts the
 * remembered pair back.
 */
#include "YDKChangeAccountPage.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "YDKChangeAccountPageForm.h"
#include "YDKCustomWaitingBox.h"
#include "YDKLoginLog.h"
#include "YDKProjectManager.h"
#include "YDKResources.h"
#include "YDKUserManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

namespace {

const QString kProductTitle = QStringLiteral("岚迪科云资料");

} // namespace

YDKChangeAccountPage::YDKChangeAccountPage(QWidget *parent)
    : CZLUserPage(parent)
    , ui(std::make_unique<YDKChangeAccountPageForm>())
{
    ensureYDKResources();
    ui->setupUi(this);
    ui->lblTip->hide();
    ui->wdtWaiting->hide();
    m_users = YDKUserManager::instance();

    connect(ui->btnChange, &QPushButton::clicked, this, &YDKChangeAccountPage::changeUser);
    connect(ui->btnCancel, &QPushButton::clicked, this, &YDKChangeAccountPage::doCancel);
    connect(m_users, &YDKUserManager::loginFail, this, &YDKChangeAccountPage::changeFail);
    connect(m_users, &YDKUserManager::loginSuccess, this, &YDKChangeAccountPage::changeSuccess);
    connect(m_users, &YDKUserManager::loging, this, &YDKChangeAccountPage::changeWaiting);
    ui->labelName->setText(m_users->getUserName());
}

YDKChangeAccountPage::~YDKChangeAccountPage() = default;

void YDKChangeAccountPage::loadData()
{
    ui->lblErrTip->clear();
    const YDKMemberInfo *member = m_users->memberInfo();
    ui->labelName->setText(member->nickName.isEmpty() ? m_users->getUserName() : member->nickName);
    ui->label->setStyleSheet(portraitStyleSheet(member->gender));
}

void YDKChangeAccountPage::changeUser()
{
    const QString userName = ui->editUserName->text();
    const QString password = ui->editPassword->text();
    if (userName.isEmpty() || password.isEmpty()) {
        ui->lblErrTip->setText(tr("用户名和密码不能为空"));
        return;
    }
    // The comparison is case-sensitive. Both rejections return before the manager is touched, so
    // there is nothing to restore.
    if (userName == m_users->getUserName()) {
        ui->lblErrTip->setText(tr("要切换用户不能为当前用户"));
        ui->editUserName->clear();
        ui->editPassword->clear();
        return;
    }
    // Must be saved before the setters overwrite the pair and before the refresh starts, because
    // changeFail restores from these two members.
    m_previousUserName = m_users->getUserName();
    m_previousPassword = m_users->getPassword();
    m_users->setUserName(userName);
    m_users->setPassword(password);
    m_users->refreshLoginStatus();
}

void YDKChangeAccountPage::showBusy(bool busy)
{
    if (busy)
        ui->waitingBox->show();
    else
        ui->waitingBox->hide();
    // The waiting row and the name share one place in the header, so one is hidden whenever the
    // other is shown.
    ui->wdtWaiting->setVisible(busy);
    ui->labelName->setVisible(!busy);
    // Disabling a widget disables its children too, so each busy start needs a later
    // showBusy(false); both outcome slots make that call. If the object is absent or no widget,
    // the cast gives null and this step is skipped.
    if (auto *mainWindow = qobject_cast<QWidget *>(m_users->getMainWindow()))
        mainWindow->setEnabled(!busy);
}

void YDKChangeAccountPage::changeWaiting(bool busy)
{
    showBusy(busy);
}

void YDKChangeAccountPage::changeSuccess(const QString &)
{
    showBusy(false);
    ui->editUserName->clear();
    ui->editPassword->clear();
    ui->labelName->setText(m_users->getUserName());
    YDKProjectManager::instance()->clearProjects();
    publishTopicValue(LumoTopics::ChangeWindowTitle, kProductTitle);
    ui->lblErrTip->clear();
    // The main window sits below the user centre; it offers the return by name.
    if (QObject *mainWindow = m_users->getMainWindow()) {
        // The method is looked up by name at run time, so renaming it still compiles and shows up
        // only as this warning.
        if (!QMetaObject::invokeMethod(mainWindow, "returnToBackstage"))
            qCWarning(lcLogin) << "the main window cannot return to its backstage";
    }
}

void YDKChangeAccountPage::changeFail(const QString &text)
{
    ui->lblErrTip->setText(text);
    showBusy(false);
    m_users->setUserName(m_previousUserName);
    m_users->setPassword(m_previousPassword);
    // Comes after the restored name and password, so the logged-in state is set for the previous
    // account.
    m_users->markLoggedIn();
}

void YDKChangeAccountPage::doCancel()
{
    ui->editUserName->clear();
    ui->editPassword->clear();
}
