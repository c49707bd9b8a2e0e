// One table of an engine model, as a value holding one interface reference.
#pragma once

#include "VKPRecord.h"

class VKPTable
{
public:
    VKPTable() = default;
    explicit VKPTable(ComPtr<IVKPTable> table)
        : m_table(std::move(table))
    {
    }

    int recordCount() const;
    // Throws RVNException for an index outside the table.
    VKPRecord record(int index) const;
    // A record that is not in the table until append() puts it there.
    VKPRecord newRecord() const;
    void append(const VKPRecord &record);

    bool isNull() const { return !m_table; }

private:
    IVKPTable *checked() const;
    ComPtr<IVKPTable> m_table;
};
