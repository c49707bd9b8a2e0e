// A paint device that is never painted on, for measuring texts as a printer of a given resolution
// would: the print's pagination and the cells' text fitting lay out their texts on it.
#pragma once

#include <QPaintDevice>

#include <climits>

class CellMeasureDevice : public QPaintDevice
{
public:
    explicit CellMeasureDevice(int dpi)
        : m_dpi(dpi)
    {
    }
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        default: return 1000;
        }
    }

private:
    int m_dpi;
};
