/*
 * Runs the engine object: it counts its references, answers for its two interface ids and hands
 * out new, empty models.
 */
#include "Engine.h"

#include "EngineModel.h"

namespace dataengine {

HRESULT Engine::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IVKPEngine) {
        *object = static_cast<IVKPEngine *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Engine::Release()
{
    const ULONG left = m_refs.release();
    if (left == 0)
        delete this;
    return left;
}

HRESULT Engine::CreateModel(int, IUnknown *outer, IVKPModel **model)
{
    if (!model)
        return E_POINTER;
    *model = nullptr;
    // Aggregation is not supported, so an outer object is refused, with the result already null.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    *model = new EngineModel;
    return S_OK;
}

} // namespace dataengine
