// What the table container asks of the workspace page that owns it: display names for the
// relation row, the switch of the page's record actions, and the filling a table gets from its
// group before it shows. The page implements it; the
// container finds it by casting the page it was given.
#pragma once

#include <QString>
#include <QVariantList>

class YDKExcelWidgetOwner
{
public:
    virtual ~YDKExcelWidgetOwner() = default;

    // The name of the template the table was made from: the text of its relation button.
    virtual QString templateNameOfTable(const QString &tableId) const = 0;
    // The name of the project-tree node with that id; empty when there is none.
    virtual QString nodeNameById(const QString &id) const = 0;
    // Value 0 read as a bool: offer the record actions (only on an editable page).
    virtual void recordButtonEnable(const QVariantList &values) = 0;
    // Writes into the table's file what opening it from the project tree writes before it shows
    // (a request form takes its lot table's sub-item name), for a table loaded without a tab.
    virtual void fillAsOpening(const QString &tableId) { Q_UNUSED(tableId) }
    // Whether the table is a request form whose lot table was not found when it was last filled:
    // its sub-item cells then show what its file holds and take typing.
    virtual bool lotCellsAreOwn(const QString &tableId) const
    {
        Q_UNUSED(tableId)
        return false;
    }
};
