// The overview of the open project as a printed form: basic information (name, province,
// city, area, structure, foundation, permit) and the names of the eight participating units,
// one name per row. Confirming checks a changed name with the document service, saves the
// overview there and then in the open project and the project list.
#pragma once

#include "YDKProjectRecords.h"
#include "YDKWidget.h"

class QTableWidget;
class YDKCustomComboBox;
class YDKProject;

class YDKProjectOverview : public YDKWidget
{
    Q_OBJECT
public:
    YDKProjectOverview(YDKProject *project, QWidget *parent = nullptr);
    ~YDKProjectOverview() override;

    static constexpr int kUnitCount = 8;
    static constexpr int kFirstUnitRow = 7;

    QTableWidget *table() const { return m_table; }
    YDKCustomComboBox *cityBox() const { return m_cityBox; }
    YDKCustomComboBox *structureBox() const { return m_structureBox; }
    YDKCustomComboBox *foundationBox() const { return m_foundationBox; }
    int unitRowCount(int unit) const { return m_unitRows[unit]; }

signals:
    void closeWidget();

public slots:
    void add();
    // Writes the table into the details and saves them; closes only when the service took
    // them.
    virtual void accept();
    void closeAllWidget();
    void onBtnOkClicked();

private:
    void buildTable();
    void fillUnitRows();
    bool save();

    YDKProjectDetails m_details;
    YDKProject *m_project;
    int m_unitRows[kUnitCount];
    QTableWidget *m_table = nullptr;
    YDKCustomComboBox *m_cityBox = nullptr;
    YDKCustomComboBox *m_structureBox = nullptr;
    YDKCustomComboBox *m_foundationBox = nullptr;
    QString m_openingName;
    QList<QStringList> m_unitNames;
    bool m_saved = false;
    // false while the details could not be fetched: the dialog shows defaults then and never
    // saves them.
    bool m_detailsLoaded = true;
};
