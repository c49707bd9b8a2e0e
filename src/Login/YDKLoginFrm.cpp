/*
 * Builds the login dialog in code and steers one login attempt at a time through the shared user
 * manager. The button, Return and the countdown timer meet in btnLoginClicked(), which switches to
 * the busy look and, after a short delay, lets doLogin() hand the entered values to the manager.
 * The manager answers by signals: loging() switches the look, loginFail() shows the text and
 * brings the fields back, loginSuccess() saves and closes. The constructor depends on its order:
 * the widgets come first, then the saved settings, which also fetch the manager, then the
 * connections that use both.
 */
#include "YDKLoginFrm.h"

#include "ShellOpen.h"
#include "YDKClickLabel.h"
#include "YDKConstants.h"
#include "YDKCustomWaitingBox.h"
#include "YDKLoginLog.h"
#include "YDKResources.h"
#include "YDKSharedConstants.h"
#include "YDKUserManager.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kAutoLoginDelayMs = 2000;
// Lets the busy look be painted before the attempt starts.
constexpr int kLoginDelayMs = 10;

const QString kEmptyFields = QStringLiteral("用户名和密码不能为空");
// Each pair holds a resting look and a hover look, which the leave and enter slots swap.
// setStyleSheet() replaces the label's whole sheet, so each string must carry everything the label
// needs.
const QString kLinkNormal = QStringLiteral("color: rgb(75, 116, 162)");
const QString kLinkHover = QStringLiteral("color: rgb(111, 144, 181)");
const QString kLoginOff = QStringLiteral("background-image:url(:/res/Icons/login/logoff.png)");
const QString kLoginOn = QStringLiteral("background-image:url(:/res/Icons/login/logon.png)");
const QString kCloseOff = QStringLiteral("background-image: url(:/res/Icons/login/closeoff.png)");
const QString kCloseOn = QStringLiteral("background-image: url(:/res/Icons/login/closeon.png)");

// With normalWeight the weight counts as set explicitly, so a weight inherited from the parent's
// font can't replace it. Without it, the weight stays open to inheritance.
QFont songFont(int points, bool normalWeight = false)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(points);
    if (normalWeight)
        font.setWeight(QFont::Normal);
    return font;
}

QLabel *greyLabel(const QString &text, const QRect &place, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    l->setStyleSheet(QStringLiteral("color: rgb(88, 88, 88);"));
    return l;
}

QLineEdit *field(const QRect &place, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setGeometry(place);
    edit->setFixedSize(place.size());
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

YDKClickLabel *clickLabel(const QRect &place, QWidget *parent)
{
    auto *l = new YDKClickLabel(parent);
    l->setGeometry(place);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// The path is appended to the base address as it stands. If the page can't be opened, only the log
// says so and the dialog carries on.
void openMemberSitePage(const QString &path)
{
    const QString url = serviceBaseUrl(YDKService::MemberSite) + path;
    if (!platform::shellOpen(url))
        qCWarning(lcLogin) << "cannot open" << url;
}

} // namespace

YDKLoginFrm::YDKLoginFrm(QWidget *parent)
    : QDialog(parent)
{
    // Runs before any style sheet that names a :/res picture is set.
    ensureYDKResources();
    // Before the children exist: changing a window's flags re-parents it, which polishes every
    // child (and decodes their style sheets' pictures) once more.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Has to come before the rest of the constructor, which hides, styles and connects the widgets
    // made here and reads the fixed width set here.
    buildForm();

    m_waitingArea = new QWidget(this);
    m_waitingArea->setGeometry(215, 230, 45, 45);
    m_waitingBox = new YDKCustomWaitingBox(m_waitingArea);
    m_waitingArea->hide();
    label->hide();
    label_1->hide();
    edtUser->setPlaceholderText(QStringLiteral("邮箱\\手机号\\用户名"));

    // With the fixed width of 590 the button starts at x = 566 and ends at 588, which leaves
    // column 589 to the border line drawn in paintEvent().
    m_closeButton = clickLabel(QRect(width() - 24, 1, 23, 23), this);
    m_closeButton->setStyleSheet(kCloseOff);
    chkPasswd->setStyleSheet(kStyleCheckBoxSpacing);
    chkAutoLogin->setStyleSheet(kStyleCheckBoxSpacing);
    m_loginButton = clickLabel(QRect(165, 341, 233, 32), this);
    m_loginButton->setStyleSheet(kLoginOff);
    m_registerLink = clickLabel(QRect(420, 213, 75, 23), this);
    m_registerLink->setText(QStringLiteral("注册账号"));
    m_registerLink->setStyleSheet(kLinkNormal);
    m_findPassLink = clickLabel(QRect(420, 251, 75, 23), this);
    m_findPassLink->setText(QStringLiteral("找回密码"));
    m_findPassLink->setStyleSheet(kLinkNormal);

    // Must precede the connections below, because it sets m_users, which is the sender of the last
    // three.
    initLoginSetting();

    connect(edtUser, &QLineEdit::returnPressed, this, &YDKLoginFrm::btnLoginClicked);
    connect(edtPass, &QLineEdit::returnPressed, this, &YDKLoginFrm::btnLoginClicked);
    connect(m_closeButton, &YDKClickLabel::clicked, this, &YDKLoginFrm::closeClicked);
    connect(m_closeButton, &YDKClickLabel::enterLabel, this, &YDKLoginFrm::enterClose);
    connect(m_closeButton, &YDKClickLabel::leaveLabel, this, &YDKLoginFrm::leaveClose);
    connect(m_registerLink, &YDKClickLabel::clicked, this, &YDKLoginFrm::myRegister);
    connect(m_registerLink, &YDKClickLabel::enterLabel, this, &YDKLoginFrm::entereRegister);
    connect(m_registerLink, &YDKClickLabel::leaveLabel, this, &YDKLoginFrm::leaveRegister);
    connect(m_findPassLink, &YDKClickLabel::clicked, this, &YDKLoginFrm::findPassWord);
    connect(m_findPassLink, &YDKClickLabel::enterLabel, this, &YDKLoginFrm::enterFindPass);
    connect(m_findPassLink, &YDKClickLabel::leaveLabel, this, &YDKLoginFrm::leaveFindPass);
    connect(m_loginButton, &YDKClickLabel::clicked, this, &YDKLoginFrm::btnLoginClicked);
    connect(m_loginButton, &YDKClickLabel::enterLabel, this, &YDKLoginFrm::enterLog);
    connect(m_loginButton, &YDKClickLabel::leaveLabel, this, &YDKLoginFrm::leaveLog);
    // clicked() is emitted for the user's clicks but not for setChecked(). The two check box slots
    // can therefore set each other's box without calling each other, and loading the saved flags
    // triggers neither.
    connect(chkAutoLogin, &QCheckBox::clicked, this, &YDKLoginFrm::clickAutoLogin);
    connect(chkPasswd, &QCheckBox::clicked, this, &YDKLoginFrm::clickSavePass);
    connect(m_users, &YDKUserManager::loginFail, this, &YDKLoginFrm::loginFail);
    connect(m_users, &YDKUserManager::loging, this, &YDKLoginFrm::loging);
    connect(m_users, &YDKUserManager::loginSuccess, this, &YDKLoginFrm::loginSuccess);
}

YDKLoginFrm::~YDKLoginFrm() = default;

void YDKLoginFrm::buildForm()
{
    setObjectName(QStringLiteral("YDKLoginFrm"));
    setFixedSize(590, 420);
    // A rule without a selector also reaches the child widgets, so the labels and fields turn
    // white too unless their own sheets say otherwise.
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    setContextMenuPolicy(Qt::NoContextMenu);

    backFram = new QFrame(this);
    backFram->setObjectName(QStringLiteral("backFram"));
    backFram->setGeometry(1, 1, 590, 153);
    backFram->setFrameShape(QFrame::NoFrame);
    backFram->setStyleSheet(QStringLiteral("background-image: url(:/res/Icons/login/logBackGround.png);"));
    // Lets a click on the banner take the keyboard focus away from the input fields.
    backFram->setFocusPolicy(Qt::ClickFocus);

    label_2 = greyLabel(QStringLiteral("用户名："), QRect(110, 215, 54, 20), this);
    label_2->setFont(songFont(11));
    edtUser = field(QRect(170, 210, 240, 30), this);
    label_3 = greyLabel(QStringLiteral("密  码："), QRect(110, 253, 54, 16), this);
    label_3->setFont(songFont(11, true));
    edtPass = field(QRect(170, 248, 240, 30), this);
    edtPass->setEchoMode(QLineEdit::Password);
    edtPass->setFont(songFont(7));
    edtPass->setStyleSheet(QStringLiteral("color:rgb(124, 124, 124)"));

    chkPasswd = new QCheckBox(QStringLiteral("记住密码"), this);
    chkPasswd->setGeometry(170, 289, 90, 16);
    chkAutoLogin = new QCheckBox(QStringLiteral("自动登录"), this);
    chkAutoLogin->setGeometry(270, 289, 90, 16);

    lbl_error = new QLabel(this);
    lbl_error->setGeometry(172, 175, 180, 16);
    lbl_error->setStyleSheet(QStringLiteral("color:red"));
    label = new QLabel(this);
    label->setGeometry(268, 238, 300, 20);
    label->setFont(songFont(10));
    label_1 = new QLabel(QStringLiteral("正在登录，请稍候……"), this);
    label_1->setGeometry(242, 284, 300, 20);
    label_1->setFont(songFont(10));
    label_1->setStyleSheet(QStringLiteral("color: rgb(123, 123, 123);"));

    // Each call places the second widget right after the first, so the chain runs name, password,
    // save box, auto-login box.
    setTabOrder(edtUser, edtPass);
    setTabOrder(edtPass, chkPasswd);
    setTabOrder(chkPasswd, chkAutoLogin);
}

// Fills the form from the user manager and starts the countdown if auto-login was saved. The timer
// can fire only once the event loop runs, so the constructor has finished by then. With auto-login
// on but no saved password, the password field stays empty, and unless the user fills it the
// countdown ends in the empty-field message.
void YDKLoginFrm::initLoginSetting()
{
    m_users = YDKUserManager::instance();
    edtUser->setText(m_users->getUserName());
    m_autoLoginTimer = new QTimer(this);
    m_autoLoginTimer->setInterval(kAutoLoginDelayMs);
    connect(m_autoLoginTimer, &QTimer::timeout, this, &YDKLoginFrm::btnLoginClicked);
    if (m_users->isSavePassword()) {
        edtPass->setText(m_users->getPassword());
        chkPasswd->setChecked(true);
    }
    if (m_users->isAutoLogin()) {
        chkAutoLogin->setChecked(true);
        m_autoLoginTimer->start();
    }
}

// Common entry for the button, Return in either field and the countdown. It only checks the fields
// and schedules doLogin(); the credentials are handed over there.
void YDKLoginFrm::btnLoginClicked()
{
    // Comes before the check because it clears lbl_error; called after it, it would wipe the
    // message set below.
    showBusyLook();
    // The timer repeats, so without this the countdown would start another login every 2000 ms. It
    // also cancels the countdown when the user logs in by hand first.
    m_autoLoginTimer->stop();
    if (edtUser->text().isEmpty() || edtPass->text().isEmpty()) {
        lbl_error->setText(kEmptyFields);
        showNormalLook();
        return;
    }
    // Created and connected once and then reused. Connecting on every click would make one timeout
    // run doLogin() several times.
    if (!m_loginDelayTimer) {
        m_loginDelayTimer = new QTimer(this);
        m_loginDelayTimer->setInterval(kLoginDelayMs);
        connect(m_loginDelayTimer, &QTimer::timeout, this, &YDKLoginFrm::doLogin);
    }
    // Starting a running timer begins its 10 ms again, so two quick triggers lead to one attempt.
    m_loginDelayTimer->start();
}

void YDKLoginFrm::doLogin()
{
    // This timer repeats as well; left running, it would start an attempt every 10 ms.
    m_loginDelayTimer->stop();
    // refreshLoginStatus() takes no arguments, so the name, password and both flags must be stored
    // before it is called. The fields are hidden at this point but keep their text.
    m_users->setUserName(edtUser->text());
    m_users->setPassword(edtPass->text());
    m_users->setSavePassword(chkPasswd->isChecked());
    m_users->setAutoLogin(chkAutoLogin->isChecked());
    m_users->refreshLoginStatus();
}

void YDKLoginFrm::loging(bool busy)
{
    if (busy)
        showBusyLook();
    else
        showNormalLook();
}

// Can run several times in one attempt: on the click, on loging(true) and again on success. Each
// call takes the greeting from the name field afresh and removes the text of an earlier failure.
void YDKLoginFrm::showBusyLook()
{
    // emit expands to nothing, so this is an ordinary call on the waiting box, which must already
    // exist.
    emit m_waitingBox->start();
    label->setText(QStringLiteral("Hi~  ") + edtUser->text());
    setBusyLook(true);
    lbl_error->clear();
}

// Leaves lbl_error alone, so a failure text stays readable beside the fields until the next
// attempt clears it.
void YDKLoginFrm::showNormalLook()
{
    emit m_waitingBox->end();
    setBusyLook(false);
}

// The two lists are exact opposites, and a widget that belongs to one look must be in one of them.
// The close button, the banner and lbl_error are in neither, so the window can still be closed or
// dragged while an attempt runs.
void YDKLoginFrm::setBusyLook(bool busy)
{
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it.
    for (QWidget *w : {m_waitingArea, static_cast<QWidget *>(label), static_cast<QWidget *>(label_1)})
        w->setVisible(busy);
    for (QWidget *w : {static_cast<QWidget *>(m_loginButton), static_cast<QWidget *>(m_registerLink),
             static_cast<QWidget *>(m_findPassLink), static_cast<QWidget *>(chkAutoLogin),
             static_cast<QWidget *>(chkPasswd), static_cast<QWidget *>(label_2), static_cast<QWidget *>(label_3),
             static_cast<QWidget *>(edtPass), static_cast<QWidget *>(edtUser)})
        w->setVisible(!busy);
    m_loginButton->setEnabled(!busy);
}

void YDKLoginFrm::loginFail(const QString &text)
{
    lbl_error->setText(text);
    showNormalLook();
}

// The argument is ignored. The busy look is kept up so that the fields don't flash back before the
// window closes.
void YDKLoginFrm::loginSuccess(const QString &)
{
    showBusyLook();
    m_users->saveLoginSetting();
    // Set before close(), so code that continues after the dialog has ended already finds the
    // result 2.
    m_users->setLoginResult(2);
    close();
}

void YDKLoginFrm::closeClicked()
{
    close();
}

void YDKLoginFrm::myRegister()
{
    openMemberSitePage(kPathMemberRegister);
}

void YDKLoginFrm::findPassWord()
{
    openMemberSitePage(kPathMemberLostPassword);
}

void YDKLoginFrm::enterLog()
{
    m_loginButton->setStyleSheet(kLoginOn);
}

void YDKLoginFrm::leaveLog()
{
    m_loginButton->setStyleSheet(kLoginOff);
}

void YDKLoginFrm::enterClose()
{
    m_closeButton->setStyleSheet(kCloseOn);
}

void YDKLoginFrm::leaveClose()
{
    m_closeButton->setStyleSheet(kCloseOff);
}

void YDKLoginFrm::entereRegister()
{
    m_registerLink->setStyleSheet(kLinkHover);
    m_registerLink->setCursor(Qt::PointingHandCursor);
}

void YDKLoginFrm::leaveRegister()
{
    m_registerLink->setStyleSheet(kLinkNormal);
    m_registerLink->setCursor(Qt::ArrowCursor);
}

void YDKLoginFrm::enterFindPass()
{
    m_findPassLink->setStyleSheet(kLinkHover);
    m_findPassLink->setCursor(Qt::PointingHandCursor);
}

void YDKLoginFrm::leaveFindPass()
{
    m_findPassLink->setStyleSheet(kLinkNormal);
    m_findPassLink->setCursor(Qt::ArrowCursor);
}

// Logging in automatically needs a stored password, so ticking this box ticks the other one too.
// Unticking it stops a countdown that is still running. The flag goes to the user manager at once,
// whereas the save-password flag waits for doLogin().
void YDKLoginFrm::clickAutoLogin()
{
    if (chkAutoLogin->isChecked())
        chkPasswd->setChecked(true);
    else
        m_autoLoginTimer->stop();
    m_users->setAutoLogin(chkAutoLogin->isChecked());
}

// The other half of the rule: without a saved password auto-login can't stay ticked. Ticking this
// box changes nothing else.
void YDKLoginFrm::clickSavePass()
{
    if (!chkPasswd->isChecked())
        chkAutoLogin->setChecked(false);
}

void YDKLoginFrm::mousePressEvent(QMouseEvent *event)
{
    // The banner's own rectangle, taken against window coordinates: the top 153 px.
    if (backFram->rect().contains(event->pos())) {
        m_pressPos = event->pos();
        m_dragging = true;
    }
    QDialog::mousePressEvent(event);
}

// event->pos() is relative to the window, so its distance from the press point is how far the
// window lags behind the cursor. Pressed at (100, 50) and now at (103, 52), the window moves by
// (3, 2), which puts the cursor back over (100, 50). m_pressPos therefore stays valid for the
// whole drag. Any further button held down pauses the move.
void YDKLoginFrm::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::LeftButton && m_dragging)
        move(pos() + event->pos() - m_pressPos);
    QDialog::mouseMoveEvent(event);
}

void YDKLoginFrm::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

// Drops a drag whose release never arrived, for instance because the window was hidden while the
// button was down.
void YDKLoginFrm::showEvent(QShowEvent *event)
{
    m_dragging = false;
    QDialog::showEvent(event);
}

// Draws the one-pixel frame that the frameless window lacks. The last column and row are w - 1 and
// h - 1, here 589 and 419. Children paint over their parent, so the banner starts at (1, 1) to
// keep the top and left lines visible.
void YDKLoginFrm::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::gray);
    const int w = width();
    const int h = height();
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.drawLine(0, h - 1, w - 1, h - 1);
}
