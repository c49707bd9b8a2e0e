/*
 * Converts, writes back and copies a call's values, working on the caller's list when there is one
 * and on the pointer array otherwise.
 */
#include "CellArgs.h"

#include <cmath>
#include <limits>

const QVariant &CellArgs::none()
{
    static const QVariant none;
    return none;
}

int CellArgs::converted(int k) const
{
    const QVariant &v = at(k);
    switch (v.userType()) {
    case QMetaType::Int: return *static_cast<const int *>(v.constData());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::round(v.toDouble());
        // NaN fails both comparisons, so the negated test turns it into 0 as well; 2.5 reads 3 and
        // 3e9 reads 0.
        if (!(d > std::numeric_limits<int>::min() && d < std::numeric_limits<int>::max()))
            return 0;
        return int(d);
    }
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    default: return v.toInt();
    }
}

double CellArgs::d(int k) const
{
    return at(k).toDouble();
}

void CellArgs::out(int k, const QVariant &value)
{
    if (k < 0 || !m_list)
        return;
    // Skipped places become invalid values: out(3, x) on a one-value list grows it to four.
    while (m_list->size() <= k)
        m_list->append(QVariant());
    (*m_list)[k] = value;
}

QVariantList CellArgs::toList() const
{
    if (m_list)
        return *m_list;
    QVariantList list;
    list.reserve(m_size);
    for (int k = 0; k < m_size; ++k)
        list.append(*m_values[k]);
    return list;
}
