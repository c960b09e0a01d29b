#include "model/TreeModel.h"

void CTreeModel::ComputePendingSteps()
{
    m_cAssets.LoadRoughnessFromTexture();
    ComputeSubD();
    if (m_bWindScalesNeeded)
        ComputeWindLevelScales();
    if (m_sTimelineData.m_bGrowth && !m_bGrowthDisabled)
        ComputeGrowth();
}
