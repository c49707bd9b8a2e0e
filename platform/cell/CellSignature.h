// Folds the many spellings of one call ("SetCellString(int,int,int, string)", "closeFile",
// "PrintSetAlign()" with two values) to the key the operation table is indexed by.
#pragma once

#include <QByteArray>

struct CellSignature
{
    QByteArray name; // method name folded to lower case
    int paramCount = -1; // parameters in the signature; -1 when it names none
    QByteArray normalized; // "setcellstring(int,int,int,QString)", for logs

    // Text types (string, String, GString, QString, QVariant) all read "QString"; whitespace and
    // "const" go; "&" stays as the out-marker.
    static CellSignature parse(const char *signature);
    // The table key of a call: folded name and argument count.
    static QByteArray key(const QByteArray &name, int count);
};
