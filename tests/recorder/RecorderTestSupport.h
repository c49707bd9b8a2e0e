// What the recorder's tests and benchmark share: BSTRs from Qt texts, objects made through the
// class objects as the main program makes them, and the row count of a record store.
#pragma once

#include "PondrelInterfaces.h"

#include <sqlite3.h>

#include <QString>

inline BSTR bstr(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), std::uint32_t(text.size()));
}

// An object of the class through getClassObject (DllGetClassObject, linked in or looked up);
// null when either step fails.
template<typename T> T *createThrough(DllGetClassObjectFunction getClassObject, REFCLSID clsid, REFIID iid)
{
    IClassFactory *factory = nullptr;
    if (FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void **>(&factory))))
        return nullptr;
    T *object = nullptr;
    factory->CreateInstance(nullptr, iid, reinterpret_cast<void **>(&object));
    factory->Release();
    return object;
}

// Rows of RecordTable in the store file; -1 when it cannot be read.
inline int storedRows(const QString &databaseFile)
{
    sqlite3 *handle = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The recorder may be committing right now: wait for it as its own connections do.
        sqlite3_busy_timeout(handle, 2000);
        sqlite3_stmt *count = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT COUNT(*) FROM RecordTable", -1, &count, nullptr) == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(handle);
    return rows;
}
