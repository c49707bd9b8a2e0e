// One record of a table: named, typed fields.
#pragma once

#include "EngineSupport.h"
#include "ModelFile.h"
#include "VKPEngineApi.h"

namespace dataengine {

// Reference-counted holder of one record's data; the private destructor keeps outside code from
// deleting it except through Release.
class EngineRecord final : public IVKPRecord
{
public:
    explicit EngineRecord(RecordData data = RecordData())
        : m_data(std::move(data))
    {
    }

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override { return m_refs.add(); }
    ULONG Release() override;

    HRESULT GetText(const BSTR field, BSTR *value) override;
    HRESULT SetText(const BSTR field, const BSTR value) override;
    HRESULT GetInteger(const BSTR field, int *value) override;
    HRESULT SetInteger(const BSTR field, int value) override;
    HRESULT GetBoolean(const BSTR field, bool *value) override;
    HRESULT SetBoolean(const BSTR field, bool value) override;

    const RecordData &data() const { return m_data; }
    bool inTable() const { return m_inTable; }
    // There is no way back: once marked, a record cannot be appended to another table, nor twice
    // to the same one.
    void setInTable() { m_inTable = true; }

private:
    ~EngineRecord() = default;
    // Starts at one, the reference of whoever created the record.
    RefCount m_refs;
    RecordData m_data;
    bool m_inTable = false;
};

} // namespace dataengine
