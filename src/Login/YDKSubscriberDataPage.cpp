/*
 * Runs two small edit flows on one page, the nickname row and the password panel, each switched
 * between resting and editing by showing and hiding widgets. Buttons lead to the slots: one opens
 * a flow, one cancels it and one sends the change to the member service. A successful save ends
 * through the same cancel method that abandons an edit, while a failed one leaves the flow open
 * with the typed text. The user manager's record is what the page displays, so it is updated
 * before the page is redrawn.
 */
#include "YDKSubscriberDataPage.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "YDKMemberWebApi.h"
#include "YDKMessageBox.h"
#include "YDKResources.h"
#include "YDKSubscriberDataPageForm.h"
#include "YDKUserManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kNickEditingLook
    = QStringLiteral("QLineEdit{color:#585858;background:transparent;border:1px solid #5FAFD4;}");
// The same text as the style sheet setupUi gives the field. Keep the two equal, or the row looks
// different after its first edit.
const QString kNickRestingLook
    = QStringLiteral("QLineEdit{color:#585858;background:transparent;border:none;padding-left:2px;}");

} // namespace

YDKSubscriberDataPage::YDKSubscriberDataPage(QWidget *parent)
    : CZLUserPage(parent)
    , ui(std::make_unique<YDKSubscriberDataPageForm>())
{
    ensureYDKResources();
    ui->setupUi(this);
    ui->editNickName->setEnabled(false);
    ui->btnModNickOK->hide();
    ui->btnModNickCancel->hide();
    ui->widgetModPwd->hide();

    connect(ui->btnModNickName, &QPushButton::clicked, this, &YDKSubscriberDataPage::modNickName);
    connect(ui->btnModPassword, &QPushButton::clicked, this, &YDKSubscriberDataPage::modPassword);
    connect(ui->btnModNickCancel, &QPushButton::clicked, this, &YDKSubscriberDataPage::cancelModNick);
    connect(ui->btnModNickOK, &QPushButton::clicked, this, &YDKSubscriberDataPage::okModNick);
    connect(ui->btnModPasswdCancel, &QPushButton::clicked, this, &YDKSubscriberDataPage::cancelModPasswd);
    connect(ui->btnModPasswdOK, &QPushButton::clicked, this, &YDKSubscriberDataPage::okModPasswd);
}

// Defined here because unique_ptr needs the complete form type to delete it, and the header only
// declares that type.
YDKSubscriberDataPage::~YDKSubscriberDataPage() = default;

void YDKSubscriberDataPage::loadData()
{
    YDKUserManager *users = YDKUserManager::instance();
    const YDKMemberInfo member = *users->memberInfo();
    ui->labelUserName->setText(member.nickName.isEmpty() ? users->getUserName() : member.nickName);
    ui->editNickName->setText(member.nickName);
    ui->labelPhoneNo->setText(member.phone);
    ui->labelMailAddress->setText(member.email);
    ui->label->setStyleSheet(portraitStyleSheet(member.gender));
}

void YDKSubscriberDataPage::modNickName()
{
    ui->editNickName->setStyleSheet(kNickEditingLook);
    ui->btnModNickName->hide();
    ui->editNickName->setEnabled(true);
    ui->btnModNickOK->show();
    ui->btnModNickCancel->show();
    ui->editNickName->setFocus();
}

// Also closes the row after a successful save. It puts back the nickname from the user manager, so
// the new record must be stored there before this runs.
void YDKSubscriberDataPage::cancelModNick()
{
    ui->editNickName->setStyleSheet(kNickRestingLook);
    ui->editNickName->setText(YDKUserManager::instance()->memberInfo()->nickName);
    ui->editNickName->setEnabled(false);
    ui->btnModNickOK->hide();
    ui->btnModNickCancel->hide();
    ui->btnModNickName->show();
}

void YDKSubscriberDataPage::okModNick()
{
    YDKUserManager *users = YDKUserManager::instance();
    YDKMemberWebApi *api = YDKMemberWebApi::instance();
    // editMember takes a whole record, so the edit starts from the service's current one and
    // changes the nickname. Using the local copy could send back outdated values in the other
    // fields.
    YDKMemberInfo member = api->memberInformation(users->getTicket());
    if (!member.errorMessage.isEmpty()) {
        YDKMessageBox::showTip(tr("网络异常！"), nullptr);
        return;
    }
    member.nickName = ui->editNickName->text();
    // When the service returns a blank e-mail, the locally known one is sent instead.
    if (member.email.trimmed().isEmpty())
        member.email = users->memberInfo()->email;
    if (!api->editMember(member, users->getTicket())) {
        YDKMessageBox::showTip(tr("修改昵称失败！"), nullptr);
        return;
    }
    YDKMessageBox::showTip(tr("修改昵称成功！"), nullptr);
    users->setMemberInfo(member);
    publishTopicValue(LumoTopics::RefreshNickName, member.nickName);
    cancelModNick();
    loadData();
}

void YDKSubscriberDataPage::modPassword()
{
    // The row's widgets are hidden but its layout remains, so the top margin of 18 would stay as
    // an empty gap above the panel. cancelModPasswd sets it back to 18, the value from setupUi.
    ui->horizontalLayoutPwd->setContentsMargins(59, 0, 0, 0);
    ui->lblPasswd->hide();
    ui->lblPasswdValue->hide();
    ui->btnModPassword->hide();
    ui->widgetModPwd->show();
    ui->editCurPasswd->setFocus();
}

void YDKSubscriberDataPage::cancelModPasswd()
{
    ui->horizontalLayoutPwd->setContentsMargins(59, 18, 0, 0);
    ui->lblPasswd->show();
    ui->lblPasswdValue->show();
    ui->btnModPassword->show();
    ui->widgetModPwd->hide();
    ui->editCurPasswd->clear();
    ui->editNewPasswd->clear();
    ui->editAffirmPasswd->clear();
}

void YDKSubscriberDataPage::okModPasswd()
{
    const QString current = ui->editCurPasswd->text();
    const QString fresh = ui->editNewPasswd->text();
    const QString affirm = ui->editAffirmPasswd->text();
    if (current.isEmpty() || fresh.isEmpty() || affirm.isEmpty()) {
        YDKMessageBox::showTip(tr("密码信息不能为空！"), nullptr);
        return;
    }
    // Checked before the comparison with the current password; from here on fresh and affirm are
    // equal, so either can be sent. A mismatch keeps the typed texts.
    if (fresh != affirm) {
        YDKMessageBox::showTip(tr("确认密码有误！"), nullptr);
        ui->editAffirmPasswd->setFocus();
        return;
    }
    if (fresh == current) {
        YDKMessageBox::showTip(tr("新密码不能与当前密码相同！"), nullptr);
        ui->editCurPasswd->clear();
        ui->editNewPasswd->clear();
        ui->editAffirmPasswd->clear();
        return;
    }
    YDKUserManager *users = YDKUserManager::instance();
    if (!YDKMemberWebApi::instance()->changePassword(users->getUserName(), current, affirm)) {
        YDKMessageBox::showTip(tr("修改密码失败！"), nullptr);
        return;
    }
    YDKMessageBox::showTip(tr("修改密码成功！"), nullptr);
    // Reached only once the service has accepted the change, so a refused one leaves the stored
    // password alone.
    users->setPassword(fresh);
    cancelModPasswd();
}
