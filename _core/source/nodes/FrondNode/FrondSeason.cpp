// The frond's place in the season: its start offset, the push of the "Season light" forces and the model's
// season scaled by the frond's time scale; past "Season:Drop time" the season drops the frond.
#include "nodes/FrondNode/FrondNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/SeasonLight.h"

#include <algorithm>

float CFrondNode::GetSeasonPosition(bool& bFallen, bool& bDropped) const
{
    float s = GetEffectiveFloat(eFrondRecordSeasonStartOffset) + GetLineageOffset();
    s += GetSeasonLightShift(*this, m_fAbsoluteStartPercent + GetPlacementOffset(ePlacementEditPosition));
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float fModelSeason = pModel != nullptr ? pModel->m_sTimelineData.m_fSeason : 0.0f;
    const float fSeason = std::clamp(GetEffectiveFloat(eFrondRecordSeasonTimeScale) * fModelSeason + s, 0.0f, 1.0f);
    bFallen = bDropped = fSeason > GetEffectiveFloat(eFrondRecordSeasonDropTime);
    return fSeason;
}
