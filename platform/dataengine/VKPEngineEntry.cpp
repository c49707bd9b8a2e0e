// The library's one exported symbol.
#include "Engine.h"

extern "C" __attribute__((visibility("default"))) HRESULT _GetVKPEngine(IVKPEngine **engine)
{
    if (!engine)
        return E_POINTER;
    *engine = new dataengine::Engine;
    return S_OK;
}
