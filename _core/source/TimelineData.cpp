#include "TimelineData.h"

#include "SplineProperty.h"

STimelineData::~STimelineData()
{
    if (!m_bOwnsCurves)
        return;
    delete m_pGrowthCurveRef;
    m_pGrowthCurveRef = nullptr;
    delete m_pWindCurveRef;
    m_pWindCurveRef = nullptr;
}
