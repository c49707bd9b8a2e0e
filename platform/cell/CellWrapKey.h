// A text wrapped at a width in a font: the key under which callers keep what measuring it gave
// (with the default measurer, whose results depend on these arguments only).
#pragma once

#include <QHash>
#include <QString>

#include <cstddef>

struct CellWrapKey
{
    QString family, text;
    double points;
    int width;
    bool bold, italic;

    bool operator==(const CellWrapKey &o) const
    {
        return points == o.points && width == o.width && bold == o.bold && italic == o.italic && text == o.text
            && family == o.family;
    }
};

struct CellWrapKeyHash
{
    std::size_t operator()(const CellWrapKey &k) const
    {
        return qHash(k.text) ^ qHash(k.family) ^ qHash(k.points) ^ uint(k.width) ^ (uint(k.bold) << 20)
            ^ (uint(k.italic) << 21);
    }
};
