#include "CellArgs.h"

#include <cmath>
#include <limits>

const QVariant &CellArgs::at(int k) const
{
    static const QVariant none;
    return k >= 0 && k < m_values.size() ? m_values.at(k) : none;
}

int CellArgs::i(int k) const
{
    const QVariant &v = at(k);
    switch (v.userType()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::round(v.toDouble());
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
    if (k < 0)
        return;
    while (m_values.size() <= k)
        m_values.append(QVariant());
    m_values[k] = value;
}
