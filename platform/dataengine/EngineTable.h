// One table of a model: its database and table name and its records in order.
#pragma once

#include "ComPtr.h"
#include "EngineRecord.h"

#include <QVector>

namespace dataengine {

class EngineTable final : public IVKPTable
{
public:
    EngineTable(const TableData &data);

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override { return m_refs.add(); }
    ULONG Release() override;

    HRESULT NewRecord(IVKPRecord **record) override;
    HRESULT AppendRecord(IVKPRecord *record) override;
    HRESULT RecordCount(int *count) override;
    HRESULT RecordAt(int index, IVKPRecord **record) override;

    QString database() const { return m_database; }
    QString name() const { return m_name; }
    TableData data() const;

private:
    ~EngineTable() = default;
    RefCount m_refs;
    QString m_database;
    QString m_name;
    QVector<ComPtr<EngineRecord>> m_records;
};

} // namespace dataengine
