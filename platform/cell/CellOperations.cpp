/*
 * Joins the groups' operation tables into one and finds an entry by name and value count. Table
 * and index are built on first use and then kept; the helpers after them move the cursor and read
 * or write one format field for the groups' handlers.
 */
#include "CellOperations_p.h"

#include "CellSignature.h"

#include <QHash>

const CellOperations::Table &CellOperations::all()
{
    static const Table table = [] {
        Table t;
        for (const Table &group :
            {documents(), sheets(), structure(), cells(), formats(), pictures(), print(), view(), editing()})
            t += group;
        return t;
    }();
    return table;
}

const CellOperations::Entry *CellOperations::lookup(const QByteArray &key)
{
    // The pointers stay good because the table they point into is static and const. The count is
    // part of the key: SaveToBuffer has one entry for 0 values, another for 1.
    static const QHash<QByteArray, const Entry *> index = [] {
        QHash<QByteArray, const Entry *> h;
        for (const Entry &op : all())
            h.insert(CellSignature::key(QByteArray(op.name).toLower(), op.count), &op);
        return h;
    }();
    return index.value(key);
}

bool CellOperations::moveTo(CellControl &x, int c, int r)
{
    if (!x.current().isCell(c, r))
        return false;
    CellControl::SheetView &v = x.m_views[x.m_cur];
    v.col = c;
    v.row = r;
    v.selection = {c, r, c, r};
    return true;
}

QVariant CellOperations::formatField(CellControl &x, CellArgs &a, int CellFormat::*field)
{
    const Cell *c = addressedRead(x, a);
    return c ? c->format.*field : 0;
}

QVariant CellOperations::setFormatField(CellControl &x, CellArgs &a, int CellFormat::*field)
{
    Cell *c = addressed(x, a);
    if (!c)
        return 0;
    // Values 0 to 2 address the cell, so the setting comes fourth.
    c->format.*field = a.i(3);
    return 1;
}

QVector<CellControl::OperationKey> CellControl::operationKeys()
{
    QVector<OperationKey> keys;
    for (const CellOperations::Entry &op : CellOperations::all())
        keys.append({QByteArray(op.name), op.count});
    return keys;
}
