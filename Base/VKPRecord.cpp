/*
 * Reads and writes the fields of one engine record by name. Every accessor goes through checked(),
 * passes the field name as a temporary BSTR, and hands the result code to checkEngineResult(), so
 * a value is returned only after the call succeeded.
 */
#include "VKPRecord.h"

#include "RVNBaseUtils.h"
#include "VKPEngineUtils.h"

namespace {
// Owns a BSTR copy of a text for the length of one call.
class Text
{
public:
    explicit Text(const QString &text)
        : m_text(SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), std::uint32_t(text.size())))
    {
    }
    // Temporaries live to the end of the full expression, so the BSTR outlasts the engine call and
    // is freed even when checkEngineResult() throws in that expression.
    ~Text() { SysFreeString(m_text); }
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};
} // namespace

IVKPRecord *VKPRecord::checked() const
{
    // A null record throws here, before any interface call.
    if (!m_record)
        checkEngineResult(E_POINTER);
    return m_record.get();
}

QString VKPRecord::stringValue(const QString &field) const
{
    BSTR value = nullptr;
    const HRESULT result = checked()->GetText(Text(field), &value);
    const QString text = SUCCEEDED(result) ? bstrToString(value) : QString();
    // The engine's BSTR is copied and freed before the check below, which may throw and would
    // otherwise leak it.
    SysFreeString(value);
    checkEngineResult(result);
    return text;
}

void VKPRecord::setStringValue(const QString &field, const QString &value)
{
    checkEngineResult(checked()->SetText(Text(field), Text(value)));
}

int VKPRecord::intValue(const QString &field) const
{
    int value = 0;
    checkEngineResult(checked()->GetInteger(Text(field), &value));
    return value;
}

void VKPRecord::setIntValue(const QString &field, int value)
{
    checkEngineResult(checked()->SetInteger(Text(field), value));
}

bool VKPRecord::boolValue(const QString &field) const
{
    bool value = false;
    checkEngineResult(checked()->GetBoolean(Text(field), &value));
    return value;
}

void VKPRecord::setBoolValue(const QString &field, bool value)
{
    checkEngineResult(checked()->SetBoolean(Text(field), value));
}
