/*
 * Shows the member's data in a view pane and lets the user change it in an edit pane, with one of
 * the two visible at a time. Viewing reads the user manager's cached member data, while editing
 * starts from a fresh copy fetched from the member service. Saving sends the form, fetches the
 * record again, stores it in the user manager and reloads the view from there. The view also rates
 * how complete the profile is, as a percentage and as status rows.
 */
#include "YDKPersonalInfoPage.h"

#include "LumoObserver.h"
#include "RVNCustomLineEdit.h"
#include "YDKMemberWebApi.h"
#include "YDKMessageBox.h"
#include "YDKPersonalInfoPageForm.h"
#include "YDKResources.h"
#include "YDKUserManager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

const QString kPictureDone = QStringLiteral(":res/Images/true.png");
const QString kPictureMissing = QStringLiteral(":res/Images/no.png");
const QString kStationOther = QStringLiteral("其他");
const QByteArray kRefreshNickNameTopic = QByteArrayLiteral("RefreshNickName");

// A free function has no tr() of its own, so it borrows the page's, which keeps the texts in the
// page's translation context.
void setStatus(QLabel *status, QLabel *icon, bool done)
{
    status->setText(done ? YDKPersonalInfoPage::tr("已完成填写") : YDKPersonalInfoPage::tr("未完成填写"));
    icon->setPixmap(QPixmap(done ? kPictureDone : kPictureMissing));
}

} // namespace

YDKPersonalInfoPage::YDKPersonalInfoPage(QWidget *parent)
    : CZLUserPage(parent)
    , ui(std::make_unique<YDKPersonalInfoPageForm>())
{
    ensureYDKResources();
    ui->setupUi(this);
    ui->widgetEdit->hide();

    // Accepts 10 to 99. A single 7 can be typed as the start of 72, but a leading 0 or a third
    // digit is refused. Text set by code is not checked.
    m_twoDigits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]")), this);
    ui->editAge->setValidator(m_twoDigits);
    ui->editWorkYears->setValidator(m_twoDigits);
    m_phoneDigits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]*")), this);
    ui->editPhone->setValidator(m_phoneDigits);
    ui->editPhone->setCursor(Qt::ForbiddenCursor);

    const QString hover = QStringLiteral("QComboBox::hover{border: 1px solid #7198CA;}");
    ui->genderComboBox->setStyleSheet(ui->genderComboBox->styleSheet() + hover);
    // The index is the value stored as the member's gender, 0 for the first entry and 1 for the
    // second, so the order of the entries is part of the data.
    ui->genderComboBox->addItems({tr("男"), tr("女")});
    ui->genderComboBox->setCurrentIndex(0);
    ui->quartersComboBox->setStyleSheet(ui->genderComboBox->styleSheet() + hover);
    ui->quartersComboBox->addItems({tr("施工员"), tr("安全员"), tr("造价员"), tr("资料员"), tr("材料员"), tr("技术员"),
        tr("劳务员"), tr("质检员"), tr("机械员"), tr("测量员"), tr("试验员"), tr("翻样员"), tr("库管员"), tr("其他")});
    // Index 13 is the last of the 14 entries, the "其他" that also stands in for a blank station.
    // Adding or removing entries before it shifts this number.
    ui->quartersComboBox->setCurrentIndex(13);

    connect(ui->pushButton, &QPushButton::clicked, this, &YDKPersonalInfoPage::editPersonalInfo);
    connect(ui->btnCancel, &QPushButton::clicked, this, &YDKPersonalInfoPage::cancelEdit);
    connect(ui->btnModify, &QPushButton::clicked, this, &YDKPersonalInfoPage::modPersonalInfo);

    setIntegrityBackground();
}

YDKPersonalInfoPage::~YDKPersonalInfoPage() = default;

// Refills the view from the cached member data without any request, so new data must be in the
// user manager before this is called.
void YDKPersonalInfoPage::loadData()
{
    setIntegrityBackground();
    YDKUserManager *users = YDKUserManager::instance();
    const YDKMemberInfo member = *users->memberInfo();

    ui->labelName->setText(member.nickName.isEmpty() ? users->getUserName() : member.nickName);
    ui->label->setStyleSheet(portraitStyleSheet(member.gender));

    ui->labelUserName->setText(users->getUserName());
    ui->labelNickName->setText(member.nickName);
    // Keeps the part before the first dash: "A-B-C" gives "A". A name without a dash is shown
    // whole.
    ui->labelRegion->setText(member.areaName.section(QLatin1Char('-'), 0, 0));
    ui->labelIndustry->setText(tr("建筑工程"));
    ui->labelPhoneNo->setText(member.phone);
    ui->labelMailAddress->setText(member.email);
    ui->labelAddress->setText(member.detailAddress);

    refreshInfoIntegrity();
}

// Starts at 100 and takes off points for each empty field. The listed fields add up to 64 and the
// photo row always costs 10, so the result lies between 26 and 90. With only email and title empty
// it is 100 - 8 - 8 - 10 = 74, and both the basic and the identity row show as not done.
void YDKPersonalInfoPage::refreshInfoIntegrity()
{
    const YDKMemberInfo member = *YDKUserManager::instance()->memberInfo();
    completePercent = 100;
    basicInfoComplete = true;
    identityInfoComplete = true;
    // The entries refer to the strings in member, so that local copy must outlive the loop. A null
    // clears pointer, as for name, means the field costs points but affects neither status row.
    const struct
    {
        const QString &field;
        int points;
        bool *clears;
    } counted[] = {
        {member.nickName, 10, &basicInfoComplete},
        {member.phone, 10, &basicInfoComplete},
        {member.detailAddress, 10, &basicInfoComplete},
        {member.name, 10, nullptr},
        {member.email, 8, &basicInfoComplete},
        {member.title, 8, &identityInfoComplete},
        {member.duties, 8, &identityInfoComplete},
    };
    for (const auto &c : counted) {
        if (!c.field.isEmpty())
            continue;
        completePercent -= c.points;
        if (c.clears)
            *c.clears = false;
    }

    setStatus(ui->lblBasicInfoStatus, ui->lblBasicInfoStatusIcon, basicInfoComplete);
    // There is no way to set a portrait yet, so the photo row never counts as done.
    completePercent -= 10;
    ui->lblPhotoStatus->setText(tr("无头像信息"));
    ui->lblPhotoStatusIcon->setPixmap(QPixmap(kPictureMissing));
    setStatus(ui->lblIdentityInfoStatus, ui->lblIdentityInfoStatusIcon, identityInfoComplete);

    showIntegrityPercent(completePercent);
}

// Moves the percent label along with the end of the bar by widening the left margin. With a bar
// 300 pixels wide, 74 percent gives 83 + 222 = 305. Multiplying before dividing matters, since
// percent / 100 alone would be 0 for every value below 100.
void YDKPersonalInfoPage::showIntegrityPercent(int percent)
{
    ui->progressBar->setValue(percent);
    QMargins margins = ui->horizontalLayoutPercent->contentsMargins();
    margins.setLeft(83 + ui->progressBar->width() * percent / 100);
    ui->horizontalLayoutPercent->setContentsMargins(margins);
    ui->lblPercent->setText(QString::number(percent) + QLatin1Char('%'));
}

// Scales the picture to the widget's present size, which may differ between construction and a
// later load, so loadData() calls it again.
void YDKPersonalInfoPage::setIntegrityBackground()
{
    QPalette palette = ui->widget->palette();
    const QPixmap picture = QPixmap(QStringLiteral(":res/Images/infoIntegrity.png"))
                                .scaled(ui->widget->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    palette.setBrush(backgroundRole(), QBrush(picture));
    // Without this, Qt would not paint the palette's brush behind a plain child widget.
    ui->widget->setAutoFillBackground(true);
    ui->widget->setPalette(palette);
}

void YDKPersonalInfoPage::showViewMode()
{
    ui->widgetEdit->hide();
    ui->pushButton->show();
    ui->widgetDisplay->show();
}

// Opens the edit pane and fills it from the service. If the fetch reports an error, the user gets
// a tip and the view pane comes back, so stale values are never offered for editing.
void YDKPersonalInfoPage::editPersonalInfo()
{
    ui->widgetDisplay->hide();
    ui->pushButton->hide();
    ui->widgetEdit->show();
    ui->editNickName->setFocus();

    YDKUserManager *users = YDKUserManager::instance();
    const YDKMemberInfo fresh = YDKMemberWebApi::instance()->memberInformation(users->getTicket());
    if (!fresh.errorMessage.isEmpty()) {
        YDKMessageBox::showTip(tr("网络异常！"), nullptr);
        showViewMode();
        return;
    }
    // No input field shows this value. It is kept aside so that modPersonalInfo() can send it back
    // unchanged.
    m_editedName = fresh.name;
    ui->editNickName->setText(fresh.nickName);
    ui->editQQNumber->setText(fresh.qq);
    ui->editPhone->setText(fresh.phone);
    // A blank address from the service is replaced by the cached one, as saving requires an
    // address.
    ui->editEmail->setText(fresh.email.trimmed().isEmpty() ? users->memberInfo()->email : fresh.email);
    ui->genderComboBox->setCurrentIndex(fresh.gender);
    ui->editAge->setText(QString::number(fresh.age));
    ui->editTitle->setText(fresh.title);
    ui->editDuties->setText(fresh.duties);
    ui->quartersComboBox->setCurrentText(fresh.station.trimmed().isEmpty() ? kStationOther : fresh.station);
    ui->editWorkYears->setText(QString::number(fresh.workingYears));
    ui->editDetailAddr->setText(fresh.detailAddress);
}

// The typed values stay in the hidden fields, but the next edit overwrites them with fetched ones.
void YDKPersonalInfoPage::cancelEdit()
{
    showViewMode();
}

// Every early return leaves the edit pane open with the input intact, so the user can correct it
// and try again.
void YDKPersonalInfoPage::modPersonalInfo()
{
    const QString phone = ui->editPhone->text().trimmed();
    if (phone.isEmpty()) {
        YDKMessageBox::showTip(tr("手机号码不能为空！"), nullptr);
        return;
    }
    const QString email = ui->editEmail->text().trimmed();
    if (email.isEmpty()) {
        YDKMessageBox::showTip(tr("邮箱信息不能为空！"), nullptr);
        return;
    }

    YDKMemberInfo edited;
    edited.nickName = ui->editNickName->text();
    edited.qq = ui->editQQNumber->text();
    edited.phone = phone;
    edited.email = email;
    edited.name = m_editedName;
    // No selection (a gender the form does not know) is sent as -1.
    edited.gender = ui->genderComboBox->currentIndex();
    // An empty or partial number field is sent as 0.
    edited.age = ui->editAge->text().toInt();
    edited.title = ui->editTitle->text();
    edited.duties = ui->editDuties->text();
    edited.station = ui->quartersComboBox->currentText();
    edited.workingYears = ui->editWorkYears->text().toInt();
    edited.detailAddress = ui->editDetailAddr->text();

    YDKUserManager *users = YDKUserManager::instance();
    YDKMemberWebApi *api = YDKMemberWebApi::instance();
    if (!api->editMember(edited, users->getTicket())) {
        YDKMessageBox::showTip(tr("修改信息失败！"), nullptr);
        return;
    }
    // The record is read back so that the cache holds what the service stored rather than what was
    // typed.
    YDKMemberInfo saved = api->memberInformation(users->getTicket());
    if (!saved.errorMessage.isEmpty()) {
        YDKMessageBox::showTip(tr("网络异常！"), nullptr);
        return;
    }
    users->setUserId(saved.id);
    users->setNickName(saved.nickName);
    // Must happen before setMemberInfo() replaces the cached record, which is where the fallback
    // address comes from.
    if (saved.email.trimmed().isEmpty())
        saved.email = users->memberInfo()->email;
    users->setMemberInfo(saved);
    // Published after the user manager is updated, so a subscriber that reads from it finds the
    // new name. loadData() below relies on the same order.
    publishTopicValue(kRefreshNickNameTopic, saved.nickName);
    showViewMode();
    loadData();
}

bool YDKPersonalInfoPage::checkEmailFormat(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString()));
    return pattern.match(text).hasMatch();
}
