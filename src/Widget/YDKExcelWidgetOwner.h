// What the table container asks of the workspace page that owns it: display names for the
// relation row and the switch of the page's record actions. The page implements it; the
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
};
