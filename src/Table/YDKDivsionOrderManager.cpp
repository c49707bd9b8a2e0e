#include "YDKDivsionOrderManager.h"

YDKDivsionOrderManager::YDKDivsionOrderManager()
    : m_orderTable(std::make_unique<QHash<int, QString>>())
{
}

YDKDivsionOrderManager *YDKDivsionOrderManager::instance()
{
    // Never released: callers may ask for the order until the process ends.
    static YDKDivsionOrderManager *manager = new YDKDivsionOrderManager;
    return manager;
}

void YDKDivsionOrderManager::setOrderTable(const QHash<int, QString> &table)
{
    m_orderTable = std::make_unique<QHash<int, QString>>(table);
}

int YDKDivsionOrderManager::order(const QString &name) const
{
    // The hash's own order is arbitrary; the lowest position makes repeated names stable.
    int found = -1;
    for (auto it = m_orderTable->cbegin(); it != m_orderTable->cend(); ++it) {
        if (it.value() == name && (found < 0 || it.key() < found))
            found = it.key();
    }
    return found < 0 ? 0 : found;
}

int YDKDivsionOrderManager::compare(const QString &a, const QString &b) const
{
    return order(a) - order(b);
}
