// Engine libraries that misbehave, one per FAKE_MODE, for the loader's failure paths.
#include "ErrorInfo.h"

class IVKPEngine;

#define EXPORT extern "C" __attribute__((visibility("default")))

#if FAKE_MODE == 1 // no entry at all
EXPORT int someOtherFunction()
{
    return 1;
}
#elif FAKE_MODE == 2 // the entry fails and says why
EXPORT HRESULT _GetVKPEngine(IVKPEngine **engine)
{
    *engine = nullptr;
    setErrorDescription(u"engine refused to start");
    return E_FAIL;
}
#elif FAKE_MODE == 3 // the entry fails without a reason
EXPORT HRESULT _GetVKPEngine(IVKPEngine **engine)
{
    *engine = nullptr;
    return E_OUTOFMEMORY;
}
#elif FAKE_MODE == 4 // the entry succeeds but gives nothing
EXPORT HRESULT _GetVKPEngine(IVKPEngine **engine)
{
    *engine = nullptr;
    return S_OK;
}
#endif
