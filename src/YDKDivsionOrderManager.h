// The process-wide order of the divisions of the last division tree read: position in the
// division list -> division name.
#pragma once

#include <QHash>
#include <QString>

class YDKDivsionOrderManager
{
public:
    static YDKDivsionOrderManager *instance();
    static void release();

    void setOrder(const QHash<int, QString> &order) { m_order = order; }
    const QHash<int, QString> &order() const { return m_order; }

private:
    YDKDivsionOrderManager() = default;

    QHash<int, QString> m_order;
};
