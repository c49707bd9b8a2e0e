// The widgets of the switch-account page, built and laid out in code: the header with the
// portrait, the name and the waiting row, the account and password fields with their buttons,
// and the picture on the right. The widgets are children of the page.
#pragma once

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class YDKCustomWaitingBox;

struct YDKChangeAccountPageForm
{
    void setupUi(QWidget *page);

    QLabel *label = nullptr; // head portrait
    QLabel *labelName = nullptr;
    QWidget *wdtWaiting = nullptr;
    YDKCustomWaitingBox *waitingBox = nullptr;
    QLabel *lblTip = nullptr;
    QLabel *lblErrTip = nullptr;
    QLineEdit *editUserName = nullptr;
    QLineEdit *editPassword = nullptr;
    QPushButton *btnChange = nullptr;
    QPushButton *btnCancel = nullptr;
};
