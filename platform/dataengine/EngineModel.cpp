/*
 * Holds the tables of one data file and moves them between memory and disk. Loading turns the
 * file's bytes into ModelData through decodeModel and wraps each entry in an EngineTable; saving
 * collects the data of each table and passes it to encodeModel. FindTable works on the same list,
 * so a table created by a mere lookup is saved too, even when empty.
 */
#include "EngineModel.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace dataengine {

HRESULT EngineModel::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    // IUnknown is reached through two bases, so a direct cast to it would be ambiguous; answering
    // by way of IVKPModel gives one identity pointer whichever interface is asked.
    if (riid == IID_IUnknown || riid == IID_IVKPModel) {
        *object = static_cast<IVKPModel *>(this);
    } else if (riid == IID_IVKPPersistFile) {
        *object = static_cast<IVKPPersistFile *>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG EngineModel::Release()
{
    const ULONG left = m_refs.release();
    if (left == 0)
        delete this;
    return left;
}

HRESULT EngineModel::FindTable(const BSTR database, const BSTR table, IVKPTable **result)
{
    if (!result)
        return E_POINTER;
    const QString db = fromBstr(database);
    const QString name = fromBstr(table);
    for (const ComPtr<EngineTable> &t : qAsConst(m_tables)) {
        if (t->database() == db && t->name() == name) {
            *result = t.get();
            (*result)->AddRef();
            return S_OK;
        }
    }
    TableData data;
    data.database = db;
    data.name = name;
    auto created = ComPtr<EngineTable>::attach(new EngineTable(data));
    // The list keeps the table for the model; the caller gets a reference of its own below.
    m_tables.append(created);
    *result = created.get();
    (*result)->AddRef();
    return S_OK;
}

HRESULT EngineModel::LoadFromFile(const BSTR path, void *, int)
{
    const QString file = fromBstr(path);
    QFile in(file);
    if (!QFileInfo(file).isFile())
        return fail(VKP_E_FILENOTFOUND, QStringLiteral("The data file %1 does not exist.").arg(file));
    if (!in.open(QIODevice::ReadOnly))
        return fail(E_FAIL, QStringLiteral("The data file %1 cannot be read: %2").arg(file, in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return fail(E_FAIL, QStringLiteral("The data file %1 cannot be read: %2").arg(file, in.errorString()));

    ModelData data;
    if (!decodeModel(bytes, data))
        return fail(VKP_E_BADFILE, QStringLiteral("The data file %1 is damaged or is not a data file.").arg(file));
    // The new list is built apart and assigned last, so each failure above leaves the old tables
    // in place. Tables handed out earlier stay alive through their callers' references but are no
    // longer part of the model.
    QVector<ComPtr<EngineTable>> tables;
    for (const TableData &t : qAsConst(data))
        tables.append(ComPtr<EngineTable>::attach(new EngineTable(t)));
    m_tables = tables;
    return S_OK;
}

HRESULT EngineModel::SaveToFile(const BSTR path, int, int)
{
    const QString file = fromBstr(path);
    ModelData data;
    for (const ComPtr<EngineTable> &t : qAsConst(m_tables))
        data.append(t->data());
    const QByteArray bytes = encodeModel(data);

    // The previous file stays in place until the new one is complete on disk.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        // The reason is taken first, while it still describes the step that failed.
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(E_FAIL, QStringLiteral("The data file %1 cannot be written: %2").arg(file, reason));
    }
    return S_OK;
}

} // namespace dataengine
