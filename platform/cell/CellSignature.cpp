#include "CellSignature.h"

#include <QList>

namespace {

QByteArray normalizedType(QByteArray type)
{
    type.replace("const", "");
    const bool out = type.endsWith('&');
    if (out)
        type.chop(1);
    if (type == "string" || type == "String" || type == "GString" || type == "QString" || type == "QVariant")
        type = "QString";
    return out ? type + '&' : type;
}

} // namespace

CellSignature CellSignature::parse(const char *signature)
{
    QByteArray compact;
    for (const char *p = signature; *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            compact.append(*p);
    }
    CellSignature result;
    const int open = compact.indexOf('(');
    result.name = (open < 0 ? compact : compact.left(open)).toLower();
    if (open < 0) {
        result.normalized = result.name;
        return result;
    }
    int close = compact.lastIndexOf(')');
    if (close < open)
        close = compact.size();
    const QByteArray inside = compact.mid(open + 1, close - open - 1);
    QByteArray params;
    if (!inside.isEmpty()) {
        const QList<QByteArray> parts = inside.split(',');
        result.paramCount = parts.size();
        for (const QByteArray &part : parts) {
            if (!params.isEmpty())
                params += ',';
            params += normalizedType(part);
        }
    }
    result.normalized = result.name + '(' + params + ')';
    return result;
}

QByteArray CellSignature::key(const QByteArray &name, int count)
{
    return name + '/' + QByteArray::number(count);
}
