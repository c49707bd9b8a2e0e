// The controls of the common-positions dialog, built in one place as a designer form would be.
#pragma once

// Forward declarations are enough for the pointers below; code that uses a control has to include
// its header.
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QWidget;
class YDKCustomComboBox;

// A plain holder of pointers without initialisers, so none may be read before setupUi() has run.
// The widgets belong to host, and the pointers dangle once it is destroyed.
class YDKSiteSettingForm
{
public:
    // Builds every control into host with the object names the slots are bound by.
    void setupUi(QWidget *host);

    QPushButton *speCharButton;

    // The only section title kept in a member.
    QLabel *floorTitle;
    QRadioButton *directFloorRadioButton;
    QRadioButton *smartFloorRadioButton;
    QSpinBox *underFloorSpinBox; // above-ground count ("地上层数：")
    QSpinBox *overFloorSpinBox; // underground count ("地下层数：")
    // Above-ground style; underFloorComboBox holds the underground one.
    YDKCustomComboBox *overFloorComboBox;
    YDKCustomComboBox *underFloorComboBox;
    YDKCustomComboBox *floorNumComboBox;
    YDKCustomComboBox *floorSortComboBox;
    QPushButton *floorButton;
    QTableWidget *floorTable;
    QPushButton *floorAddButton;
    QPushButton *floorDelButton;
    QPushButton *floorClearButton;

    // Lies outside pipeLineGroupBox, in the title row above it.
    QCheckBox *pipeLineCollapseBox;
    QGroupBox *pipeLineGroupBox;
    QRadioButton *directPipLineRadioButton;
    QRadioButton *simplePipLineRadioButton;
    QRadioButton *advancedPipLineRadioButton;
    // Page 0 is simplePage, page 1 advancedPage.
    QStackedWidget *pipeLinePages;
    QWidget *simplePage;
    QSpinBox *pipeLineSpinBox;
    QLineEdit *simpleStyleEdit;
    YDKCustomComboBox *pipLineSimpleNumCombb;
    QWidget *advancedPage;
    QLineEdit *axisCountEdit;
    // Free text, empty at first; its tooltip asks for commas or spaces between the entries.
    QLineEdit *divisionEdit;
    QLineEdit *advancedStyleEdit;
    YDKCustomComboBox *pipeAdComboBox;
    QLineEdit *suffixEdit;
    QPushButton *pipeLineButton;
    QCheckBox *autoCircleCheckBox;
    YDKCustomComboBox *intervalChatcomboBox;
    QTableWidget *pipeLineTable;
    QPushButton *pipeLineAddButton;
    QPushButton *pipeLineDelButton;
    QPushButton *pipeLineClearButton;

    QCheckBox *elementCollapseBox;
    QGroupBox *elementGroupBox;
    QTableWidget *elementTable;
    // The add, delete and clear buttons of the three tables share one object name, so only these
    // members tell them apart.
    QPushButton *elementAddButton;
    QPushButton *elementDelButton;
    QPushButton *elementClearButton;

    QPushButton *okButton;
    QPushButton *cancelButton;
};
