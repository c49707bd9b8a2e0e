/*
 * Defines two interface ids and clears variants according to their type tag.
 */
#include "Dispatch.h"

const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

HRESULT VariantClear(VARIANT *v)
{
    if (!v)
        return E_INVALIDARG;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal)
        v->punkVal->Release();
    // With the tag back at VT_EMPTY, clearing again frees nothing twice.
    v->vt = VT_EMPTY;
    v->lVal = 0;
    return S_OK;
}
