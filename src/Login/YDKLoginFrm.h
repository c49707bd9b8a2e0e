// The frameless login window that runs before the main window: the saved login name, password
// and flags, a login started by button, Return or a 2000 ms auto-login countdown, a busy look
// while the attempt runs, the failure text, and on success the saved settings, login result 2
// and closing. Dragged by its top banner.
#pragma once

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class YDKClickLabel;
class YDKCustomWaitingBox;
class YDKUserManager;

class YDKLoginFrm : public QDialog
{
    Q_OBJECT
public:
    explicit YDKLoginFrm(QWidget *parent = nullptr);
    ~YDKLoginFrm() override;

    QLineEdit *edtUser = nullptr;
    QLineEdit *edtPass = nullptr;
    QCheckBox *chkPasswd = nullptr;
    QCheckBox *chkAutoLogin = nullptr;
    QLabel *lbl_error = nullptr;
    QLabel *label = nullptr;
    QLabel *label_1 = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QFrame *backFram = nullptr;

    YDKClickLabel *loginButton() const { return m_loginButton; }
    YDKClickLabel *closeButton() const { return m_closeButton; }
    YDKClickLabel *registerLink() const { return m_registerLink; }
    YDKClickLabel *findPassLink() const { return m_findPassLink; }
    QWidget *waitingArea() const { return m_waitingArea; }
    QTimer *autoLoginTimer() const { return m_autoLoginTimer; }

public slots:
    void loging(bool busy);
    void loginFail(const QString &text);
    void loginSuccess(const QString &guid);
    void btnLoginClicked();
    void myRegister();
    void findPassWord();
    void closeClicked();
    void enterLog();
    void leaveLog();
    void enterClose();
    void leaveClose();
    void entereRegister();
    void leaveRegister();
    void enterFindPass();
    void leaveFindPass();
    void clickAutoLogin();
    void clickSavePass();
    void doLogin();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildForm();
    void initLoginSetting();
    void showBusyLook();
    void showNormalLook();
    // The waiting area and greeting against the fields, check boxes, button and links.
    void setBusyLook(bool busy);

    YDKClickLabel *m_loginButton = nullptr;
    YDKClickLabel *m_closeButton = nullptr;
    YDKClickLabel *m_registerLink = nullptr;
    YDKClickLabel *m_findPassLink = nullptr;
    QWidget *m_waitingArea = nullptr;
    YDKCustomWaitingBox *m_waitingBox = nullptr;
    YDKUserManager *m_users = nullptr;
    bool m_dragging = false;
    QPoint m_pressPos;
    QTimer *m_autoLoginTimer = nullptr;
    QTimer *m_loginDelayTimer = nullptr;
};
