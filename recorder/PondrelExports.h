// The five entries libPondrel.so exports by name; the programs take DllGetClassObject.
#pragma once

#include "ComBase.h"

extern "C" {
HRESULT DllCanUnloadNow();
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void **object);
// cmdLine "user" (any case) registers below HKEY_CURRENT_USER\Software\Classes for the rest
// of the process; a failed registration is undone.
HRESULT DllInstall(bool install, const char16_t *cmdLine);
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}
