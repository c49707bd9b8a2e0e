// Typed access to the values of one call. Missing or invalid values read 0 / "" / false;
// integers accept doubles and round to nearest, as single-precision products arrive unrounded.
#pragma once

#include <QVariant>

class CellArgs
{
public:
    CellArgs(QVariantList &values, int count)
        : m_values(values)
        , m_count(count)
    {
    }

    int count() const { return m_count; }
    const QVariant &at(int k) const;
    int i(int k) const;
    double d(int k) const;
    bool b(int k) const { return at(k).toBool(); }
    QString s(int k) const { return at(k).toString(); }
    QByteArray bytes(int k) const { return at(k).toByteArray(); }
    // Writes an out-value back into the caller's list.
    void out(int k, const QVariant &value);

private:
    QVariantList &m_values;
    int m_count;
};
