// What fills a table the workspace has just created from a template and opened in a tab. A
// request that comes with one (the test ledger's summary and assessment tables) has it called
// once, right after the table opened; the workspace never keeps or deletes it.
#pragma once

#include <QMetaType>
#include <QString>

class QAxWidget;

class YDKContextCreator
{
public:
    virtual ~YDKContextCreator();
    // filePath: the new table's file; control: the spreadsheet control of its tab.
    virtual void create(const QString &filePath, QAxWidget *control) = 0;
};

Q_DECLARE_METATYPE(YDKContextCreator *)
