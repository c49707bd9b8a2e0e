// One record of an engine table, as a value holding one interface reference. Unknown fields
// read as an empty text, 0 or false. Engine failures throw RVNException (checkEngineResult).
#pragma once

#include "ComPtr.h"
#include "VKPEngineApi.h"

#include <QString>

class VKPRecord
{
public:
    VKPRecord() = default;
    explicit VKPRecord(ComPtr<IVKPRecord> record)
        : m_record(std::move(record))
    {
    }

    QString stringValue(const QString &field) const;
    void setStringValue(const QString &field, const QString &value);
    int intValue(const QString &field) const;
    void setIntValue(const QString &field, int value);
    bool boolValue(const QString &field) const;
    void setBoolValue(const QString &field, bool value);

    bool isNull() const { return !m_record; }
    IVKPRecord *get() const { return m_record.get(); }

private:
    IVKPRecord *checked() const;
    ComPtr<IVKPRecord> m_record;
};
