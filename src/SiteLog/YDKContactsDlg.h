// The contacts editor of the open project: one row per person of a participating unit. Edits
// stay local until "确定", which checks that no role has two default contacts in one unit type,
// closes the editor, sends every change to the document service, reloads the project's cached
// list and records new unit names in the project's details.
#pragma once

#include "YDKWidget.h"

#include <QStringList>
#include <QVector>

class QStandardItem;
class QStandardItemModel;
class QTableView;
class YDKProject;

class YDKContactsDlg : public YDKWidget
{
    Q_OBJECT
public:
    // Loads the project's cached list, sorting it in place (by unit type, then role, both
    // descending), so the project keeps that order even when the editor is cancelled.
    explicit YDKContactsDlg(YDKProject *project, QWidget *parent = nullptr);
    ~YDKContactsDlg() override;

    // The rows as they stand: 9 columns, deleted rows excluded.
    QStandardItemModel *contactsModel() const { return m_model; }
    QTableView *tableView() const { return m_view; }
    QWidget *placeholder() const { return m_placeholder; }

    // The message for roles with more than one default contact in a unit type, empty when
    // there are none.
    QString defaultConflictMessage() const;

signals:
    void closeWidget();

public slots:
    void insertContact();
    void deleteContact();
    void onBtnOk();
    void closeAllWidget();
    void printContacts();
    void onModelItemChanged(QStandardItem *item);

private:
    struct RowState
    {
        QString contactId; // empty for a row added since the editor opened
        bool added = false;
        bool deleted = false;
    };

    void loadContacts();
    void showTable(bool show);
    void save();
    void saveRow(int stateIndex);
    void registerUnitName(const QString &unitType, const QString &unitName);
    QString projectId() const;

    YDKProject *m_project;
    QStandardItemModel *m_model;
    QTableView *m_view;
    QWidget *m_placeholder;
    QVector<RowState> m_states;
    // Visible row -> its index in m_states.
    QVector<int> m_rowMap;
    // Per loaded contact (same index as its state): the nine cell texts, tag, changed flag.
    QList<QStringList> m_loaded;
    bool m_savePending = true;
};
