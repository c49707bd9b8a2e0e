/*
 * Wraps an engine model's file access and table lookup. Each call first obtains a non-null
 * interface from checked(), converts its texts to BSTRs, and frees them once the engine has
 * returned. Failures take different routes: loading throws except for a missing file, saving logs
 * and returns the code, and table lookup throws through checkEngineResult().
 */
#include "VKPModel.h"
#include "VKPLog.h"

#include "ErrorInfo.h"
#include "RVNBaseUtils.h"
#include "VKPEngineUtils.h"

#include <QDebug>

namespace {
// Takes the engine's description of the failure that just happened, if it left one.
QString takeErrorDescription()
{
    QString text;
    IErrorInfo *info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR description = nullptr;
        if (SUCCEEDED(info->GetDescription(&description)))
            text = bstrToString(description);
        SysFreeString(description);
        info->Release();
    }
    return text;
}

BSTR toBstr(const QString &text)
{
    // The length is passed explicitly in UTF-16 units, so embedded NULs survive; the cast relies
    // on OLECHAR being 16 bits wide.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), std::uint32_t(text.size()));
}
} // namespace

IVKPModel *VKPModel::checked() const
{
    // checkEngineResult() throws for E_POINTER, so the pointer returned below is not null.
    if (!m_model)
        checkEngineResult(E_POINTER);
    return m_model.get();
}

HRESULT VKPModel::loadFromFile(const QString &path, void *reserved, int flags)
{
    ComPtr<IVKPPersistFile> file;
    checkEngineResult(checked()->QueryInterface(IID_IVKPPersistFile, reinterpret_cast<void **>(file.put())));
    BSTR bpath = toBstr(path);
    const HRESULT result = file->LoadFromFile(bpath, reserved, flags);
    SysFreeString(bpath);
    if (SUCCEEDED(result))
        return result;
    // Fetched before the result is examined, so the thread's error object is consumed on the
    // file-not-found path too.
    const QString description = takeErrorDescription();
    if (result == VKP_E_FILENOTFOUND) {
        qCDebug(lcDataEngine).noquote() << description;
        return result;
    }
    // Without a description from the engine, the path itself becomes the message.
    throw VKPException(description.isEmpty() ? path : description, -1);
}

HRESULT VKPModel::saveToFile(const QString &path, int flag1, int flag2)
{
    ComPtr<IVKPPersistFile> file;
    checkEngineResult(checked()->QueryInterface(IID_IVKPPersistFile, reinterpret_cast<void **>(file.put())));
    BSTR bpath = toBstr(path);
    const HRESULT result = file->SaveToFile(bpath, flag1, flag2);
    SysFreeString(bpath);
    if (FAILED(result))
        qCWarning(lcDataEngine).noquote() << takeErrorDescription();
    return result;
}

VKPTable VKPModel::table(const QString &database, const QString &name) const
{
    ComPtr<IVKPTable> table;
    BSTR db = toBstr(database);
    BSTR tn = toBstr(name);
    const HRESULT result = checked()->FindTable(db, tn, table.put());
    SysFreeString(db);
    SysFreeString(tn);
    checkEngineResult(result);
    return VKPTable(table);
}
