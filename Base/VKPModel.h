// An engine model (the tables of one data file), as a value holding one interface reference.
#pragma once

#include "VKPTable.h"

class VKPModel
{
public:
    VKPModel() = default;
    explicit VKPModel(ComPtr<IVKPModel> model)
        : m_model(std::move(model))
    {
    }

    // Replaces the content with the file's. A missing file is not an error (a first start has
    // none): its result code comes back and the model stays as it is. A damaged or truncated
    // file throws VKPException naming it, and the model stays as it is.
    HRESULT loadFromFile(const QString &path, void *reserved = nullptr, int flags = 0);
    // Writes the whole model atomically. A failure is logged and its code returned; the
    // previous file is then left as it was.
    HRESULT saveToFile(const QString &path, int flag1 = 1, int flag2 = 1);
    // The table, created empty when the model does not hold it yet.
    VKPTable table(const QString &database, const QString &name) const;

    bool isNull() const { return !m_model; }

private:
    IVKPModel *checked() const;
    ComPtr<IVKPModel> m_model;
};
