/*
 * Creates models through the held engine; a null engine fails as E_POINTER.
 */
#include "VKPEngine.h"

#include "VKPEngineUtils.h"

VKPModel VKPEngine::createModel(int kind, IUnknown *outer) const
{
    ComPtr<IVKPModel> model;
    checkEngineResult(m_engine ? m_engine->CreateModel(kind, outer, model.put()) : E_POINTER);
    return VKPModel(model);
}
