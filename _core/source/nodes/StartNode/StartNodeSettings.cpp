// The root node's model-wide settings: how each value reaches the tree model, the buttons, which rows the
// property pane shows and enables, the tree window's switches and the scaling of the scene.
#include "nodes/StartNode/StartNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>

namespace
{
// "Leaf Collision:Automatic" modes that cull (Cull, Spread then cull, Cull then spread) and that spread
// (Spread, Spread then cull, Cull then spread).
bool StartModeCulls(int nMode)
{
    return nMode == 1 || nMode == 3 || nMode == 4;
}

bool StartModeSpreads(int nMode)
{
    return nMode == 2 || nMode == 3 || nMode == 4;
}

// The properties of these records only ever act as buttons.
constexpr int c_anStartButtonRecords[] = {CStartNode::eRecordLeafCull,          CStartNode::eRecordLeafSpreadOut,
                                          CStartNode::eRecordLeafRestoreCulled, CStartNode::eRecordLeafRestoreSpread,
                                          CStartNode::eRecordProxyCull,         CStartNode::eRecordProxyRestoreCulled,
                                          CStartNode::eRecordRulesEditScript};

// The record of a generator property of the root, by its place in the generator's property list; -1 when the
// property is none of them.
int FindStartRecord(const OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    if (pProperty == nullptr)
        return -1;
    for (size_t i = 0; i < vecProperties.size() && i < static_cast<size_t>(CStartNode::eRecordCount); ++i)
        if (vecProperties[i] == pProperty)
            return static_cast<int>(i);
    return -1;
}

void EnableStartRecord(const std::vector<OxaProperty*>& vecProperties, int nRecord, bool bEnabled)
{
    if (nRecord >= 0 && static_cast<size_t>(nRecord) < vecProperties.size() && vecProperties[nRecord] != nullptr)
        vecProperties[nRecord]->SetEnabled(bEnabled);
}

bool IsStartRecordOn(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return nRecord >= 0 && static_cast<size_t>(nRecord) < vecProperties.size() && vecProperties[nRecord] != nullptr &&
           vecProperties[nRecord]->GetClampedBool();
}

// A Real setting times the factor, clamped to its range; stored and notified only when it changes.
void ScaleStartReal(OxaProperty* pProperty, float fFactor)
{
    if (pProperty != nullptr)
        pProperty->SetAsFloat(pProperty->GetFloat() * static_cast<double>(fFactor));
}
} // namespace

void CStartNode::SetPropertyInt(int nIndex, int32_t nValue)
{
    CNode::SetPropertyInt(nIndex, nValue);
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return;
    const float fValue = std::bit_cast<float>(nValue);
    const bool bValue = nValue != 0;
    const int nAutomatic = GetNodeEffectiveOption(*this, eRecordLeafAutomatic);
    const auto restoreLeaves = [pModel]() {
        pModel->RestoreCulledLeaves();
        pModel->RestoreLeafPositions();
    };
    switch (nIndex)
    {
    case eRecordLeafCullTolerance:
        pModel->m_fLeafCullTolerance = fValue;
        if (StartModeCulls(nAutomatic))
            pModel->StartCollision(true);
        break;
    case eRecordLeafSpreadFactor:
        pModel->m_fLeafSpreadFactor = fValue;
        if (StartModeSpreads(nAutomatic))
            pModel->StartCollision(true);
        break;
    case eRecordLeafAutomatic:
        restoreLeaves();
        pModel->m_eLeafCollisionAutomatic = nValue;
        break;
    case eRecordLeafCollisionEnabled:
        if (bValue != pModel->m_bLeafCollision)
        {
            pModel->m_bLeafCollision = bValue;
            if (!bValue)
                restoreLeaves();
        }
        break;
    case eRecordDegradationEnabled:
    case eRecordLowDetailNavigation:
        // The model follows the switch from a state of no degradation.
        (nIndex == eRecordDegradationEnabled ? pModel->m_bDegradationEnabled : pModel->m_bLowDetailNavigationEnabled) =
            bValue;
        pModel->m_bDegradedNow = false;
        pModel->m_bLowDetailNavigation = false;
        pModel->m_bResetBuffers = true;
        pModel->m_bBuffersDirty = true;
        g_pSysApp->RequestRedrawAll();
        break;
    case eRecordProxyAutomatic:
        pModel->m_bProxyCollisionAutomatic = bValue;
        if (bValue)
            pModel->CullProxies();
        else
            pModel->RestoreProxies();
        break;
    case eRecordProxyScale:
        pModel->m_fProxyCollisionScale = fValue;
        if (GetNodeEffectiveBool(*this, eRecordProxyAutomatic))
            pModel->StartCollision(true);
        else
            pModel->CullProxies();
        break;
    case eRecordGeometryBranches:
        pModel->m_bQuadBranches = bValue;
        pModel->m_bFullRecompute = true;
        g_pSysApp->RequestRedrawAll();
        g_pSysApp->ScheduleMeshPaneRefresh(true);
        break;
    case eRecordGeometryLeaves:
        pModel->m_vecLeafQuadCorners.clear();
        if (bValue)
            pModel->m_vecLeafQuadCorners = {0, 1, 2, 3};
        pModel->m_bQuadLeaves = bValue;
        pModel->m_bFullRecompute = true;
        g_pSysApp->RequestRedrawAll();
        g_pSysApp->ScheduleMeshPaneRefresh(true);
        break;
    case eRecordGeometrySubdivision:
        pModel->m_bQuadSubdivision = bValue;
        if (pModel->m_pRootNode != nullptr)
            pModel->m_pRootNode->InvalidateGeometry();
        pModel->m_bRecomputePending = true;
        g_pSysApp->RequestRedrawAll();
        g_pSysApp->ScheduleMeshPaneRefresh(true);
        break;
    case eRecordLeafCollisionStyle:
        restoreLeaves();
        pModel->m_eLeafCollisionStyle = nValue;
        break;
    case eRecordLeafViewBased:
    case eRecordLeafCollisionTest:
    case eRecordLeafCullSiblings:
        // Leaf collision starts over with the new setting.
        if (GetNodeEffectiveBool(*this, eRecordLeafCollisionEnabled))
        {
            if (pModel->m_bLeafCollision)
            {
                pModel->m_bLeafCollision = false;
                restoreLeaves();
            }
            if (!pModel->m_bLeafCollision)
                pModel->m_bLeafCollision = true;
        }
        break;
    case eRecordLightmapTargetResolution:
    case eRecordLightmapDisplayMultiplier:
        if (pModel->m_pRootNode != nullptr)
            pModel->m_pRootNode->InvalidateGeometry();
        break;
    case eRecordRandomizeWithSeed:
        // Only a change by the user or a script re-seeds: a refresh of the same values (every file load among
        // them) must not overwrite the seeds the model was saved with, nor discard node edits unasked.
        if (nValue == 0 || CGenerator::IsFillingAllValues() || g_pSysApp->IsLoadingDocument() ||
            g_pSysApp->IsRestoringSnapshot())
            break;
        std::srand(static_cast<unsigned>(nValue));
        pModel->RandomizeGenerators(false);
        break;
    case eRecordVertexColorsCompute:
        pModel->m_bComputeVertexColors = bValue;
        pModel->m_bFullRecompute = true;
        g_pSysApp->RequestRedrawAll();
        break;
    default:
        if ((nIndex >= eRecordDynamicLodNumber && nIndex <= eRecordDynamicLodDecorations) ||
            nIndex == eRecordDynamicLodJumble || nIndex == eRecordDynamicLodSeed)
            pModel->UpdateLodSettings();
        break;
    }
}

void CStartNode::SetPropertyFloat(int nIndex, float fValue)
{
    CNode::SetPropertyFloat(nIndex, fValue);
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel != nullptr && ((nIndex >= eRecordDynamicLodNumber && nIndex <= eRecordDynamicLodDecorations) ||
                              nIndex == eRecordDynamicLodJumble || nIndex == eRecordDynamicLodSeed))
        pModel->UpdateLodSettings();
}

bool CStartNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& /*vecProperties*/,
                                            bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    if (pProperty == nullptr)
        return true;
    static const char* const s_aszHiddenRows[] = {
        "Lightmap:World units scale", "File:Compute AO on load",      "Level of Detail:Transition range",
        "Compile:Make billboards",    "Compile:Horizontal billboard", "Compile:Billboard atlas size",
        "Rules:Edit script...",       "Global:Randomize with seed"};
    static const char* const s_aszHiddenParts[] = {
        "Level of Detail:", "Masks", "Degradation", "Leaf Collision:", "File:", "Compile:", "APEX"};
    const std::string strName = pProperty->GetName();
    for (const char* szRow : s_aszHiddenRows)
        if (strName == szRow)
            return false;
    for (const char* szPart : s_aszHiddenParts)
        if (strName.find(szPart) != std::string::npos)
            return false;
    return true;
}

bool CStartNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    const int nRecord = FindStartRecord(pProperty, vecProperties);
    return std::find(std::begin(c_anStartButtonRecords), std::end(c_anStartButtonRecords), nRecord) !=
           std::end(c_anStartButtonRecords);
}

void CStartNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return;
    const int nAutomatic = GetNodeEffectiveOption(*this, eRecordLeafAutomatic);
    switch (FindStartRecord(pProperty, vecProperties))
    {
    case eRecordLeafCull:
        if (StartModeCulls(nAutomatic))
            pModel->StartCollision(true);
        break;
    case eRecordLeafSpreadOut:
        if (StartModeSpreads(nAutomatic))
            pModel->StartCollision(true);
        break;
    case eRecordLeafRestoreCulled:
        pModel->RestoreCulledLeaves();
        break;
    case eRecordLeafRestoreSpread:
        pModel->RestoreLeafPositions();
        break;
    case eRecordProxyCull:
        pModel->CullProxies();
        break;
    case eRecordProxyRestoreCulled:
        pModel->RestoreProxies();
        break;
    default: // "Rules:Edit script..." has no row on the root
        break;
    }
}

void CStartNode::ConfigureGeneratorProperties(const std::vector<OxaProperty*>& vecProperties)
{
    const bool bLod = IsStartRecordOn(vecProperties, eRecordLodEnabled);
    for (const int nRecord :
         {eRecordLodPreviewStyle, eRecordLodCount, eRecordLodNear, eRecordLodFar, eRecordLodTransitionRange,
          eRecordLodBillboardStart, eRecordLodBillboardEnd, eRecordLodScreenAreaScale, eRecordMakeBillboards})
        EnableStartRecord(vecProperties, nRecord, bLod);
    const bool bBillboards = bLod && IsStartRecordOn(vecProperties, eRecordMakeBillboards);
    EnableStartRecord(vecProperties, eRecordHorizontalBillboard, bBillboards);
    EnableStartRecord(vecProperties, eRecordBillboardAtlasSize, bBillboards);
    EnableStartRecord(vecProperties, eRecordLowDetailNavigation, true);
    const bool bCollision = IsStartRecordOn(vecProperties, eRecordLeafCollisionEnabled);
    for (const int nRecord : {eRecordLeafCullTolerance, eRecordLeafCull, eRecordLeafSpreadOut, eRecordLeafRestoreCulled,
                              eRecordLeafSpreadFactor, eRecordLeafAutomatic, eRecordLeafRestoreSpread,
                              eRecordLeafCollisionStyle, eRecordLeafCollisionTest, eRecordLeafViewBased})
        EnableStartRecord(vecProperties, nRecord, bCollision);
    EnableStartRecord(vecProperties, eRecordFileComputeAoOnLoad,
                      !IsStartRecordOn(vecProperties, eRecordFileEmbedGeometry));
}

void CStartNode::ScaleOffsetEdits(const std::string& strDescription, float fFactor)
{
    if (m_pGenerator != nullptr)
    {
        if (auto* pSize = dynamic_cast<CSplineProperty*>(m_pGenerator->FindProperty("Generation:Size scalar")))
        {
            pSize->m_fValue *= fFactor;
            pSize->NotifyValuesChanged();
        }
        for (const int nRecord :
             {eRecordShapeSink, eRecordLodNear, eRecordLodFar, eRecordLodBillboardStart, eRecordLodBillboardEnd})
            ScaleStartReal(m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord)), fFactor);
    }
    CNode::ScaleOffsetEdits(strDescription, fFactor);
}

void CStartNode::SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool /*bInPlace*/,
                                        int /*nLevel*/)
{
    if (IsStartRecordOn(vecProperties, eRecordLeafCollisionEnabled))
        vecProperties[eRecordLeafCollisionEnabled]->SetInt(0);
}

namespace
{
// Sets (nState 0 or 1) or flips (nState -1) a Boolean of the root's generator and applies the change at once.
void ApplyStartSwitch(CGenerator* pGenerator, const char* szName, int nState)
{
    OxaProperty* pSwitch = pGenerator != nullptr ? pGenerator->FindProperty(szName) : nullptr;
    if (pSwitch == nullptr)
        return;
    const bool bOn = pSwitch->GetClampedBool();
    const bool bWanted = nState < 0 ? !bOn : nState != 0;
    if (bWanted != bOn)
        pSwitch->SetInt(bWanted ? 1 : 0);
    if (pGenerator->IsDirty())
        pGenerator->RunChangePass();
}
} // namespace

void CStartNode::ToggleInteractiveDegradation()
{
    ApplyStartSwitch(m_pGenerator, "Interactive Degradation:Enabled", -1);
}

void CStartNode::SetInteractiveDegradation(bool bEnabled)
{
    ApplyStartSwitch(m_pGenerator, "Interactive Degradation:Enabled", bEnabled ? 1 : 0);
}

void CStartNode::SetLowDetailNavigation(bool bEnabled)
{
    ApplyStartSwitch(m_pGenerator, "Interactive Degradation:Low detail navigation", bEnabled ? 1 : 0);
}

void CStartNode::ToggleLodEnabled()
{
    ApplyStartSwitch(m_pGenerator, "Dynamic LOD:Enabled", -1);
}
