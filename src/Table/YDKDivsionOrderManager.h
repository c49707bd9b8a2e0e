// The process-wide order of the divisions of the last division tree read: position in the
// division list -> division name. Lives from first use to the end of the process.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class YDKDivsionOrderManager : public QObject
{
    Q_OBJECT
public:
    static YDKDivsionOrderManager *instance();

    // Replaces the table; kept until the next division tree is read.
    void setOrderTable(const QHash<int, QString> &table);
    const QHash<int, QString> &orderTable() const { return *m_orderTable; }

    // order(a) - order(b): negative when a stands before b. A name the table does not hold
    // has order 0, the same as the first record.
    int compare(const QString &a, const QString &b) const;

private:
    YDKDivsionOrderManager();

    // The position of name; with several records of one name, the first of them.
    int order(const QString &name) const;

    std::unique_ptr<QHash<int, QString>> m_orderTable;
};
