/*
 * Keeps a record's fields in a map from name to typed value. Each setter replaces the whole entry,
 * type included, and the getters convert from whatever type is stored without changing it.
 * Booleans share the number member with integers, as 0 or 1.
 */
#include "EngineRecord.h"

namespace dataengine {

HRESULT EngineRecord::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IVKPRecord) {
        *object = static_cast<IVKPRecord *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG EngineRecord::Release()
{
    const ULONG left = m_refs.release();
    if (left == 0)
        delete this;
    return left;
}

// The returned string is a fresh allocation that the caller must free. A missing field yields an
// empty text, and a boolean yields "1" or "0".
HRESULT EngineRecord::GetText(const BSTR field, BSTR *value)
{
    if (!value)
        return E_POINTER;
    const auto it = m_data.constFind(fromBstr(field));
    QString text;
    if (it != m_data.cend())
        text = it->type == FieldValue::Text ? it->text : QString::number(it->number);
    *value = toBstr(text);
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT EngineRecord::SetText(const BSTR field, const BSTR value)
{
    FieldValue v;
    v.type = FieldValue::Text;
    v.text = fromBstr(value);
    m_data.insert(fromBstr(field), v);
    return S_OK;
}

HRESULT EngineRecord::GetInteger(const BSTR field, int *value)
{
    if (!value)
        return E_POINTER;
    const auto it = m_data.constFind(fromBstr(field));
    *value = 0;
    // With the blanks trimmed, " 42 " reads as 42, while "42a" or a value beyond 32 bits gives 0.
    if (it != m_data.cend())
        *value = it->type == FieldValue::Text ? it->text.trimmed().toInt() : it->number;
    return S_OK;
}

HRESULT EngineRecord::SetInteger(const BSTR field, int value)
{
    FieldValue v;
    v.type = FieldValue::Integer;
    v.number = value;
    m_data.insert(fromBstr(field), v);
    return S_OK;
}

HRESULT EngineRecord::GetBoolean(const BSTR field, bool *value)
{
    if (!value)
        return E_POINTER;
    const auto it = m_data.constFind(fromBstr(field));
    *value = false;
    // A text goes through its integer value, so "2" reads as true and "true" as false.
    if (it != m_data.cend())
        *value = it->type == FieldValue::Text ? it->text.trimmed().toInt() != 0 : it->number != 0;
    return S_OK;
}

HRESULT EngineRecord::SetBoolean(const BSTR field, bool value)
{
    FieldValue v;
    v.type = FieldValue::Boolean;
    v.number = value ? 1 : 0;
    m_data.insert(fromBstr(field), v);
    return S_OK;
}

} // namespace dataengine
