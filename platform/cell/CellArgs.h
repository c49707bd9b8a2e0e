// Typed access to the values of one call. Missing or invalid values read 0 / "" / false;
// integers accept doubles and round to nearest, as single-precision products arrive unrounded.
// The values come either as the caller's list (out-values are written back into it) or as the
// values of a call that takes them by value only (out-values go nowhere).
#pragma once

#include <QVariant>

class CellArgs
{
public:
    explicit CellArgs(QVariantList &values)
        : m_list(&values)
    {
    }
    CellArgs(const QVariant *const *values, int size)
        : m_values(values)
        , m_size(size)
    {
    }

    // Values the caller supplied, and how many of them the call reads.
    int size() const { return m_list ? m_list->size() : m_size; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    const QVariant &at(int k) const
    {
        if (m_list)
            return k >= 0 && k < m_list->size() ? m_list->at(k) : none();
        return k >= 0 && k < m_size ? *m_values[k] : none();
    }
    int i(int k) const
    {
        // Most values are ints: read straight from the variant.
        const QVariant::Private &d = at(k).data_ptr();
        return d.type == QMetaType::Int ? d.data.i : converted(k);
    }
    double d(int k) const;
    bool b(int k) const { return at(k).toBool(); }
    QString s(int k) const { return at(k).toString(); }
    QByteArray bytes(int k) const { return at(k).toByteArray(); }
    // Writes an out-value back into the caller's list.
    void out(int k, const QVariant &value);
    // The values as a list (for logs).
    QVariantList toList() const;

private:
    static const QVariant &none();
    int converted(int k) const;

    QVariantList *m_list = nullptr;
    const QVariant *const *m_values = nullptr;
    int m_size = 0;
    int m_count = 0;
};
