// The second step of creating a project: the template trees the document service offers for
// the chosen province and discipline, each ticked, and the project name, checked with the
// service. Emits the accepted name with the ids of the ticked trees.
#pragma once

#include "GObjectList.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class YDKCustomWaitingBox;
struct YDKProjectInfo;
struct YDKProjectRoot;

class YDKProjNameFrm : public QWidget
{
    Q_OBJECT
public:
    // info supplies the discipline and province; null asks for a name only. Not owned.
    YDKProjNameFrm(QWidget *parent, YDKProjectInfo *info);
    ~YDKProjNameFrm() override;

    void loadTemplates();
    void focusName();

signals:
    void closeWidget();
    void projName(const QString &name, const QStringList &modelTreeIds);

public slots:
    void closeDialog();
    void okButton();
    void hideTipInfo(const QString &text);

private:
    void buildForm();
    void showTip(const QString &text);

    struct Form
    {
        QWidget *widgetWaitLoad = nullptr;
        YDKCustomWaitingBox *waitingBox = nullptr;
        QWidget *widgetRedo = nullptr;
        QPushButton *buttonRedo = nullptr;
        QWidget *widget = nullptr;
        QLabel *title = nullptr;
        QLineEdit *lineEdit = nullptr;
        QLabel *tipIcon = nullptr;
        QLabel *tipText = nullptr;
        QListWidget *listWidget = nullptr;
        QPushButton *okButton = nullptr;
        QPushButton *cancelButton = nullptr;
        QPushButton *btnBack = nullptr;
    };

    Form *m_form;
    GObjectList<YDKProjectRoot> *m_roots = nullptr;
    QList<QCheckBox *> m_checkBoxes;
    YDKProjectInfo *m_info;
};
