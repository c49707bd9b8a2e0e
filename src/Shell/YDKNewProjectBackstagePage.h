// The backstage page "新建工程": the user picks a province and city, then clicks a category;
// the categories slide away for the project-name form, and the form's confirmed name creates
// the project through the project manager. The main window (or the new-project dialog) hosts
// the page and receives the new project's record. Every show starts again at the categories.
#pragma once

#include "YDKProjectRecords.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class YDKCustomComboBox;
class YDKProjNameFrm;

class YDKNewProjectBackstagePage : public QWidget
{
    Q_OBJECT
public:
    explicit YDKNewProjectBackstagePage(QWidget *parent = nullptr);
    ~YDKNewProjectBackstagePage() override;

    YDKCustomComboBox *provinceCombo() const { return m_provinceCombo; }
    YDKCustomComboBox *cityCombo() const { return m_cityCombo; }
    QWidget *categoryArea() const { return m_form->categoryArea; }
    // The seven category buttons in discipline-code order (0 to 6; 6 is never shown).
    QList<QPushButton *> categoryButtons() const;
    // The name form while the naming view is shown; null in the category view.
    YDKProjNameFrm *nameForm() const { return m_nameForm; }
    // The record the page prepares and hands on.
    const YDKProjectInfo &projectInfo() const { return m_info; }

    // Returns to the category view with the first province, its cities and fresh buttons.
    void refreshPage();
    // Gives the seven category buttons their pictures again and enables them.
    void setCategoryButtons();
    // Slides the categories away and shows the name form for the prepared record.
    void showNameForm();

signals:
    // The project just created, and true (a new project).
    void signalCreateProject(YDKProjectInfo &projectInfo, bool isNew);
    // For the hosts; the page itself never emits them.
    void signalCreated();
    void widgetClose();

public slots:
    void provinceChange(int index = 0);
    void createProject();
    void createNewProject(const QString &projectName, const QStringList &kinds);
    void doBackToCreatPage();

protected:
    bool event(QEvent *event) override;

private:
    void buildForm();
    void backToCategories(bool slide);
    void slideCategories(int step);
    void setRegionRowVisible(bool visible);

    struct Form
    {
        QLabel *titleLabel = nullptr;
        QLabel *regionLabel = nullptr;
        QLabel *cityLabel = nullptr;
        QWidget *categoryArea = nullptr;
        QVBoxLayout *categoryColumn = nullptr;
        QWidget *placeholder = nullptr;
        // In discipline-code order.
        QList<QPushButton *> buttons;
    };

    YDKProjectInfo m_info;
    YDKCustomComboBox *m_provinceCombo;
    YDKCustomComboBox *m_cityCombo;
    YDKProjNameFrm *m_nameForm = nullptr;
    Form *m_form;
    // The name form confirmed a name: the back-out signal it sends right after is not the user's.
    bool m_formConfirmed = false;
};
