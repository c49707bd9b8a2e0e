// A loaded data engine, as a value holding one interface reference; vkp::getEngine() gives it.
#pragma once

#include "VKPModel.h"

class VKPEngine
{
public:
    VKPEngine() = default;
    explicit VKPEngine(ComPtr<IVKPEngine> engine)
        : m_engine(std::move(engine))
    {
    }

    // A new, empty model; the callers pass 0 and null.
    VKPModel createModel(int kind = 0, IUnknown *outer = nullptr) const;

    bool isNull() const { return !m_engine; }
    IVKPEngine *get() const { return m_engine.get(); }
    void reset() { m_engine.reset(); }

private:
    ComPtr<IVKPEngine> m_engine;
};
