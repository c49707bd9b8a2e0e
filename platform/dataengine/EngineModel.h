// A model: the tables of one data file, reached by database and table name, with the file
// interface that loads and saves them.
#pragma once

#include "ComPtr.h"
#include "EngineTable.h"

#include <QVector>

namespace dataengine {

class EngineModel final : public IVKPModel, public IVKPPersistFile
{
public:
    EngineModel() = default;

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override { return m_refs.add(); }
    ULONG Release() override;

    HRESULT FindTable(const BSTR database, const BSTR table, IVKPTable **result) override;
    HRESULT LoadFromFile(const BSTR path, void *reserved, int flags) override;
    HRESULT SaveToFile(const BSTR path, int flag1, int flag2) override;

private:
    ~EngineModel() = default;
    RefCount m_refs;
    QVector<ComPtr<EngineTable>> m_tables;
};

} // namespace dataengine
