// The engine object the library's entry hands out: it makes models.
#pragma once

#include "EngineSupport.h"
#include "VKPEngineApi.h"

namespace dataengine {

class Engine final : public IVKPEngine
{
public:
    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override { return m_refs.add(); }
    ULONG Release() override;

    HRESULT CreateModel(int kind, IUnknown *outer, IVKPModel **model) override;

private:
    ~Engine() = default;
    RefCount m_refs;
};

} // namespace dataengine
