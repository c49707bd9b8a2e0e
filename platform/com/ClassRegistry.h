// In-process object activation: class factories registered by class id and program id, and
// object creation through them. Nothing in the product registers a class; hosts and tests
// register the ones they offer. Unknown classes fail with REGDB_E_CLASSNOTREG.
#pragma once

#include "ComBase.h"

// "Class not registered".
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
// "Invalid class string".
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1, CLSCTX_ALL = 0x17;

// Registers a factory (the registry keeps a reference) under a class id and, when given, a
// program id ("Vendor.Control"). A class registered again replaces the earlier factory.
HRESULT registerClassFactory(REFCLSID clsid, const wchar_t *progId, IClassFactory *factory);
// Forgets the class and releases its factory; S_FALSE when it was not registered.
HRESULT unregisterClassFactory(REFCLSID clsid);

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces required): CO_E_CLASSSTRING otherwise.
HRESULT CLSIDFromString(const wchar_t *text, CLSID *clsid);
// The class registered under the program id; REGDB_E_CLASSNOTREG (and the zero id) otherwise.
HRESULT CLSIDFromProgID(const wchar_t *progId, CLSID *clsid);
// Creates an object of a registered class through its factory and asks it for `riid`.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, std::uint32_t context, REFIID riid, void **object);
// The registered factory itself (a new reference), asked for `riid`.
HRESULT CoGetClassObject(REFCLSID clsid, REFIID riid, void **object);
