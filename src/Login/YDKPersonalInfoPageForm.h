// The widgets of the personal-information page, built and laid out in code: the header with
// the portrait, the view panel, the edit panel and the completeness panel on the right. The
// widgets are children of the page; the page owns this set of pointers.
#pragma once

class QComboBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class RVNCustomLineEdit;

struct YDKPersonalInfoPageForm
{
    void setupUi(QWidget *page);

    QLabel *label = nullptr; // head portrait
    QLabel *labelName = nullptr;

    QWidget *widgetDisplay = nullptr;
    QLabel *labelUserName = nullptr;
    QLabel *labelNickName = nullptr;
    QLabel *labelRegion = nullptr;
    QLabel *labelIndustry = nullptr;
    QLabel *labelPhoneNo = nullptr;
    QLabel *labelMailAddress = nullptr;
    QLabel *labelAddress = nullptr;

    QWidget *widgetEdit = nullptr;
    RVNCustomLineEdit *editNickName = nullptr;
    RVNCustomLineEdit *editQQNumber = nullptr;
    RVNCustomLineEdit *editPhone = nullptr;
    RVNCustomLineEdit *editEmail = nullptr;
    QComboBox *genderComboBox = nullptr;
    RVNCustomLineEdit *editAge = nullptr;
    RVNCustomLineEdit *editTitle = nullptr;
    RVNCustomLineEdit *editDuties = nullptr;
    QComboBox *quartersComboBox = nullptr;
    RVNCustomLineEdit *editWorkYears = nullptr;
    RVNCustomLineEdit *editDetailAddr = nullptr;
    QPushButton *btnModify = nullptr;
    QPushButton *btnCancel = nullptr;

    QWidget *widget = nullptr; // completeness panel
    QHBoxLayout *horizontalLayoutPercent = nullptr;
    QWidget *widgetPercent = nullptr;
    QLabel *lblPercent = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *lblBasicInfoStatusIcon = nullptr;
    QLabel *lblBasicInfoStatus = nullptr;
    QLabel *lblPhotoStatusIcon = nullptr;
    QLabel *lblPhotoStatus = nullptr;
    QLabel *lblIdentityInfoStatusIcon = nullptr;
    QLabel *lblIdentityInfoStatus = nullptr;
    QPushButton *pushButton = nullptr;
};
