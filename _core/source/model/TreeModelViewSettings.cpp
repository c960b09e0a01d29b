// The model's generation resolution (the tree window's selector and its keys) and its timeline settings (the
// timeline pane, the season selector, the growth wizard and the rule scripts).
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"

namespace
{
// The resolution selector's presets, compared exactly: a value set by the selector in between is no preset.
constexpr float c_afResolutionPresets[] = {0.0f, 0.333f, 0.667f, 1.0f};
constexpr int c_nResolutionPresets = 4;

// The preset nStep places from fValue, or fValue itself when it is no preset or the step leaves the range.
float StepResolutionPreset(float fValue, int nStep)
{
    for (int i = 0; i < c_nResolutionPresets; ++i)
        if (fValue == c_afResolutionPresets[i])
        {
            const int nNext = i + nStep;
            return nNext >= 0 && nNext < c_nResolutionPresets ? c_afResolutionPresets[nNext] : fValue;
        }
    return fValue;
}
} // namespace

void CTreeModel::SetResolution(float fValue)
{
    if (fValue == m_fResolution)
        return;
    // The pass reads the geometry the new resolution replaces.
    StopCollisionThread();
    ReleaseSubdivisionHold();
    SetEditNode(nullptr);
    g_pSysApp->SelectAll(false);
    m_fResolution = fValue;
    m_bFullRecompute = true;
    m_bResetBuffers = true;
    m_bBuffersDirty = true;
    g_pSysApp->RequestRedrawAll();
}

namespace
{
// The resolution selector's keys: node editing ends and everything is deselected, then the resolution moves one
// preset on (nStep 1) or back (-1) when it stands on one.
void StepModelResolution(CTreeModel& model, int nStep)
{
    model.SetEditNode(nullptr);
    g_pSysApp->SelectAll(false);
    const float fValue = StepResolutionPreset(model.m_fResolution, nStep);
    if (fValue == model.m_fResolution)
        return;
    model.m_fResolution = fValue;
    model.m_bFullRecompute = true;
    g_pSysApp->RequestRedrawAll();
}
} // namespace

void CTreeModel::RaiseResolution()
{
    StepModelResolution(*this, 1);
}

void CTreeModel::LowerResolution()
{
    StepModelResolution(*this, -1);
}

void CTreeModel::SetTimelineData(const STimelineData& sData)
{
    const bool bSeasonSame = sData.m_fSeason == m_sTimelineData.m_fSeason &&
                             sData.m_bSeasonShowDroppedLeaves == m_sTimelineData.m_bSeasonShowDroppedLeaves;
    // The model's record keeps referring to the model's own curves: a record that owns copies of them takes
    // those away again when it goes.
    m_sTimelineData.CopySettingsFrom(sData);
    m_sTimelineData.m_bForces = false;
    m_sTimelineData.m_fBranchRate = m_sTimelineData.m_fBranchRateGUI / 10.0f;
    m_sTimelineData.m_fLeafRate = m_sTimelineData.m_fBranchRateGUI / 100.0f;

    if (m_sTimelineData.m_bGrowth)
    {
        ReleaseSubdivisionHold();
        m_bFullRecompute = true;
    }
    else
    {
        if (bSeasonSame)
            return;
        for (CGenerator* pGenerator : m_vecComputeOrder)
        {
            if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr ||
                !pGenerator->m_pTemplateNode->FollowsTimeline())
                continue;
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (pNode != nullptr)
                    pNode->InvalidateGeometry();
        }
        ReleaseSubdivisionHold();
        m_bRecomputePending = true;
    }
    g_pSysApp->RequestRedrawAll();
}
