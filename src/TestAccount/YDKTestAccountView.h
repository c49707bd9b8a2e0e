// The table of one material's ledger with its command toolbar, a search box and the two
// conclusion filters. Four page modes each show a set of columns, buttons and rows: 0 all
// entries, 1 those not sent for testing, 2 those in testing, 3 those with a report. The
// ledger page that holds the view chooses the mode.
#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QItemSelectionModel;
class QPushButton;
class QTableView;
class YDKProject;
class YDKSearchEdit;
class YDKTestAccountCtrl;
class YDKTestAccountModel;

class YDKTestAccountView : public QWidget
{
    Q_OBJECT
public:
    // Shows the manager's model of the material and asks the manager for a first refresh when
    // both ledgers are still empty.
    YDKTestAccountView(YDKProject *project, const QString &material, QWidget *parent = nullptr);
    ~YDKTestAccountView() override;

    YDKProject *project() const { return m_project; }
    // Stores the project here and in the commands object and takes its id.
    void setProject(YDKProject *project);
    QString projectId() const { return m_projectId; }
    QString material() const { return m_material; }
    // The ledger model; null once the manager released it.
    YDKTestAccountModel *model() const;
    YDKTestAccountCtrl *ctrl() const { return m_ctrl; }
    QTableView *tableView() const { return m_table; }
    YDKSearchEdit *searchEdit() const { return m_searchEdit; }
    // The toolbar button of that object name ("addNewTest", ..., "searchButton"), or null.
    QPushButton *button(const QString &objectName) const;

    int pageMode() const { return m_pageMode; }
    // Shows the columns and buttons of the mode; the rows stay as they are. Without a model
    // only the mode is stored.
    void setPage(int mode);
    void showAllRows();
    // Each hides the data rows outside its mode; the title row is left alone.
    void filterNotSent();
    void filterInTesting();
    void filterFinished();

    // The bottom-left corner of "countTest" on the screen, where the summary previews open.
    QPoint popupPosition() const;

public slots:
    // Hides the data rows in which none of the shown texts of columns 2 to 18 contains the
    // search text; a row that matches keeps its visibility.
    void doSerchData();
    // Qualified and unqualified finished entries.
    void findStandart();
    void findDisStandard();
    // A click on column 0 of a data row toggles its check mark.
    void onClickItem(const QModelIndex &index);
    // The reminder pop-up under the settings button.
    void onSetting();

private:
    void buildToolbar(QHBoxLayout *row);
    void buildTable();
    // Hides every data row for which shown() is false.
    template<typename Predicate> void keepRows(Predicate shown);
    // Finished entries of that conclusion shown, others hidden; entries in testing left alone.
    void showConclusion(bool qualified);
    bool isSent(int row) const;
    bool hasReport(int row) const;

    YDKProject *m_project;
    QString m_projectId;
    QString m_material;
    // The manager deletes the models at release while a window may still show them.
    QPointer<YDKTestAccountModel> m_model;
    QItemSelectionModel *m_selection = nullptr;
    YDKTestAccountCtrl *m_ctrl = nullptr;
    int m_pageMode = 0;
    QTableView *m_table = nullptr;
    QList<QPushButton *> m_toolButtons;
    YDKSearchEdit *m_searchEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
};
