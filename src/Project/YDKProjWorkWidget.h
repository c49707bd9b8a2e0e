// The page listing the open project's works, newest first, with a search box, the count, and
// the work editor for new and existing works. Every change reaches it through
// processEditSignal, from the editor and from the rows.
#pragma once

#include "YDKProjectRecords.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class YDKProject;

class YDKProjWorkWidget : public QWidget
{
    Q_OBJECT

public:
    // Fetches and shows the works before it returns. The project is kept as a plain pointer and
    // read again on a retry, so it must outlive the page.
    YDKProjWorkWidget(YDKProject *project, QWidget *parent = nullptr);
    ~YDKProjWorkWidget() override;

    // Null before the first load and after a failed one.
    const QList<YDKProjWorkInfo *> *works() const { return m_works; }
    // Counts the works hidden by the search too; 0 after a failed load.
    int count() const { return m_count; }
    QTableWidget *table() const { return m_table; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QLabel *countLabel() const { return m_countLabel; }
    QWidget *topBar() const { return m_topBar; }
    QWidget *emptyPanel() const { return m_emptyPanel; }
    QPushButton *retryButton() const { return m_retryButton; }
    QLabel *noticeLabel(int index) const;

public slots:
    // Must be triggered by a QAction, whose object name gives the order.
    void doDisplay();
    void doCreatWork();
    void doEditWork(const QModelIndex &index);
    void doSearch(const QString &keyword);
    // Takes the work by value and matches it to a record by id, except for new works, which are
    // appended.
    void processEditSignal(ENEditOKSignal kind, YDKProjWorkInfo work);
    void adjustRowHight(const QVariantList &values);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWidgets();
    void load();
    void clearWorks();
    void sortWorks();
    // 0 list, 1 no works, 2 load failed.
    void showState(int state);
    void fillTable();
    void filterOrFill();
    void writeCount();
    void openEditor(YDKProjWorkInfo *work);

    // Owns the list and its records; clearWorks frees both. The table rows point into it without
    // owning anything.
    QList<YDKProjWorkInfo *> *m_works = nullptr;
    int m_count = 0;
    // "AS_ORDER" shows the oldest first. It affects only how fillTable reads the list, never the
    // order of m_works.
    QString m_displayOrder = QStringLiteral("DES_ORDER");
    YDKProject *m_project;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_topRow = nullptr;
    QHBoxLayout *m_searchRow = nullptr;
    QHBoxLayout *m_panelRow = nullptr;
    QHBoxLayout *m_tableRow = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_emptyPanel = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QLabel *m_notice1 = nullptr;
    QLabel *m_notice2 = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_notice3 = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_retryButton = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_panelNewButton = nullptr;
    QPushButton *m_backButton = nullptr;
    QTableWidget *m_table = nullptr;
};
