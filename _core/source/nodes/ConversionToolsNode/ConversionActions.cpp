// The mesh converter's action buttons: the captured region baked into maps, a material (and a displacement
// asset) made from them, and the region replaced by a trunk, a branch or an in-place stitch with a branch, each
// loaded from an internal node template and given the region's length, radius and segment distribution.
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"

#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/ConversionToolsNode/MaterialFromMaps.h"
#include "nodes/StitchNode/StitchPlacementRecord.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double c_dConversionTwoPi = 6.283185307179586;

int ConversionActionRecord(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    const auto it = std::find(vecProperties.begin(), vecProperties.end(), pProperty);
    return pProperty != nullptr && it != vecProperties.end() ? static_cast<int>(it - vecProperties.begin()) : -1;
}

CSplineProperty* ConversionCurve(CGenerator* pGenerator, int nRecord)
{
    OxaProperty* pProperty = pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord));
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

// The curve's value, only when it differs; a value that is not finite is never written.
// The curve's value, announced only when it changes; nothing for a value that is not finite.
void SetConversionCurveValue(CSplineProperty* pCurve, double dValue)
{
    const float fValue = static_cast<float>(dValue);
    if (pCurve == nullptr || !std::isfinite(fValue) || pCurve->m_fValue == fValue)
        return;
    pCurve->m_fValue = fValue;
    pCurve->NotifyValuesChanged();
}

void SetConversionCurveValue(CGenerator* pGenerator, int nRecord, double dValue)
{
    SetConversionCurveValue(ConversionCurve(pGenerator, nRecord), dValue);
}

// Rebuilds the curve's profile through (i / (n - 1), w_i × fScale + fOffset) for the n weights; nothing
// without weights. A profile of fewer than two points is the flat curve at 1.
void SetConversionProfile(CGenerator* pGenerator, int nRecord, const std::vector<float>& vecWeights, float fScale,
                          float fOffset)
{
    CSplineProperty* pCurve = ConversionCurve(pGenerator, nRecord);
    if (pCurve == nullptr || vecWeights.empty())
        return;
    pCurve->AllocateProfileSpline();
    OxaBezierSpline* pProfile = pCurve->GetProfileSpline();
    if (pProfile == nullptr)
        return;
    pProfile->Reset();
    pProfile->Reserve(static_cast<unsigned>(vecWeights.size()));
    const size_t n = vecWeights.size();
    for (size_t i = 0; i < n; ++i)
    {
        const float x = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        pProfile->AddControlPoint(OxaVec2(x, vecWeights[i] * fScale + fOffset), OxaVec2(1.0f, 0.0f), 0.0f);
    }
    if (n < 2)
        pProfile->SetPreset(OxaBezierSpline::PresetCount);
    pCurve->NotifyValuesChanged();
}

CTreeModel* ConversionModel(const CNode& node)
{
    const CGenerator* pGenerator = node.GetGenerator();
    return pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
}
} // namespace

void CConversionToolsNode::ComputeRegionMapSize(int nResolutionItem, float fRegionRadius, float fLength,
                                                float& fMapAspect, int& nWidth, int& nHeight)
{
    static constexpr int c_anResolutions[] = {512, 1024, 2048, 4096, 8192};
    const int nResolution = nResolutionItem >= 0 && nResolutionItem <= 4 ? c_anResolutions[nResolutionItem] : 2048;
    // In double: a tiny aspect makes R / a far larger than an int holds.
    double dAspect = 1.0;
    if (fLength > 0.0f)
        dAspect = c_dConversionTwoPi * static_cast<double>(fRegionRadius) / static_cast<double>(fLength);
    if (!std::isfinite(dAspect) || dAspect <= 0.0 || !std::isfinite(static_cast<float>(dAspect)) ||
        static_cast<float>(dAspect) <= 0.0f)
        dAspect = 1.0;
    fMapAspect = static_cast<float>(dAspect);
    const double dResolution = nResolution;
    double dWidth = dResolution;
    double dHeight = std::trunc(dResolution / dAspect + 0.5);
    if (dHeight > dResolution)
    {
        dWidth = std::trunc(dResolution * dResolution / dHeight);
        dHeight = dResolution;
    }
    nWidth = static_cast<int>(std::clamp(dWidth, 1.0, dResolution));
    nHeight = static_cast<int>(std::clamp(dHeight, 1.0, dResolution));
}

std::string CConversionToolsNode::ExportRegionMaps(float& fMapAspect)
{
    if (g_pSysApp->IsStateFlagSet())
        return {};
    const CGenerator* pGenerator = GetGenerator();
    const size_t nNodes = pGenerator != nullptr ? static_cast<size_t>(std::count_if(pGenerator->m_vecNodes.begin(),
                                                                                     pGenerator->m_vecNodes.end(),
                                                                                     [](const CNode* p) { return p != nullptr; }))
                                                : 0;
    if (nNodes != 1 && !IsSelected())
    {
        g_pSysApp->Print("<alert>This generator has created multiple stitches.  Please select a single stitch in "
                         "node editing mode to generate textures.\n");
        return {};
    }
    const float fLength = m_vRegionSpine.empty() ? 0.0f : m_vRegionSpine.back().m_fArcLength;
    int nWidth = 0;
    int nHeight = 0;
    ComputeRegionMapSize(GetEffectiveOption(eConversionRecordActionsSettingsResolution), m_fRegionRadius, fLength,
                         fMapAspect, nWidth, nHeight);
    // The export geometry takes the region skin only while the maps are baked, and the unwrap preview renders
    // for the bake; its first switch stays on afterwards.
    CTreeModel::UnwrapRenderingSwitch(0) = 1.0f;
    CTreeModel::UnwrapRenderingSwitch(1) = 1.0f;
    m_bBakingMaps = true;
    std::string strFile = g_pSysApp->SaveNodeTexturesAs(this, std::string(), nWidth, nHeight);
    m_bBakingMaps = false;
    CTreeModel::UnwrapRenderingSwitch(1) = 0.0f;
    return strFile;
}

int CConversionToolsNode::CreateRegionAssets(const std::string& strMapFile, int& nDisplacementId)
{
    CTreeModel* pModel = ConversionModel(*this);
    const int nMaterialId =
        CreateMaterialFromMaps(strMapFile, pModel != nullptr ? &pModel->GetAssets() : nullptr, m_bHeightInMaterial);
    nDisplacementId = m_bHeightInMaterial ? -1 : CreateDisplacementAsset(strMapFile);
    return nMaterialId;
}

void CConversionToolsNode::ApplyRegionToBranch(CGenerator* pBranch, int nMaterialId, int nDisplacementId,
                                               bool bShape, double dRadius)
{
    pBranch->AssignMaterial(0, nMaterialId, eBranchRecordMaterialsBranch, false, false);
    pBranch->SetPropertyIntByIndex(m_bHeightInMaterial ? -3 : nDisplacementId, eBranchRecordDisplacementSource);
    if (bShape)
    {
        const float fLength = m_vRegionSpine.empty() ? 0.0f : m_vRegionSpine.back().m_fArcLength;
        SetConversionCurveValue(pBranch, eBranchRecordSpineLengthAbsolute, fLength);
        SetConversionCurveValue(pBranch, eBranchRecordSkinRadiusAbsolute, dRadius);
    }
    SetConversionCurveValue(pBranch, eBranchRecordDisplacementAmount, m_fRegionRadialSpread);
    // "Height based" segments follow the region's weights: along the length as they are, around it half as much.
    if (bShape && GetEffectiveOption(eConversionRecordActionsSettingsSegmentStyle) == 1)
    {
        SetConversionProfile(pBranch, eBranchRecordSegmentsLengthAbsolute, m_vRegionWeights, 1.0f, 0.0f);
        SetConversionProfile(pBranch, eBranchRecordSegmentsRadialAbsolute, m_vRegionWeights, 0.5f, 0.5f);
    }
}

void CConversionToolsNode::ShowNewMaterial(int nMaterialId)
{
    g_pSysApp->RefreshMaterialPanes();
    if (nMaterialId != -1)
        g_pSysApp->SelectAssetInPane(1, nMaterialId, false);
}

void CConversionToolsNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    if (g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    switch (ConversionActionRecord(pProperty, vecProperties))
    {
        case eConversionRecordActionsExportMaps:
            ExportRegionMaps(m_fMapAspect);
            break;
        case eConversionRecordActionsMakeNewMaterial:
            MakeNewMaterial();
            break;
        case eConversionRecordActionsConvertToTrunk:
            ConvertToTrunk();
            break;
        case eConversionRecordActionsConvertToBranch:
            ConvertToBranch();
            break;
        case eConversionRecordActionsConvertInPlace:
            ConvertInPlace();
            break;
        default:
            break;
    }
}

void CConversionToolsNode::MakeNewMaterial()
{
    const std::string strFile = ExportRegionMaps(m_fMapAspect);
    if (strFile.empty())
        return;
    int nDisplacementId = -1;
    CreateRegionAssets(strFile, nDisplacementId);
}

void CConversionToolsNode::ConvertToTrunk()
{
    const std::string strFile = ExportRegionMaps(m_fMapAspect);
    CTreeModel* pModel = ConversionModel(*this);
    if (strFile.empty() || pModel == nullptr)
        return;
    CGenerator* pTrunk = pModel->LoadInternalTemplate("convert_to_trunk.gvt", true);
    // The maps were saved: their material is worth keeping even when the template is missing.
    int nDisplacementId = -1;
    const int nMaterialId = CreateRegionAssets(strFile, nDisplacementId);
    if (pTrunk != nullptr)
    {
        pTrunk->SetName("Trunk");
        ApplyRegionToBranch(pTrunk, nMaterialId, nDisplacementId, true, m_fRegionMidRadius);
        // A trunk stands on the root's centre: a start angle of half a turn takes its growth from the root's
        // ground plane straight up, and a position of 0 on the root keeps it off the root's rim.
        SetConversionCurveValue(pTrunk, eBranchRecordSpineOrientationStartAngle, 0.5);
        // As long as the region and as wide as its middle: nothing added from the root's size.
        SetConversionCurveValue(pTrunk, eBranchRecordSpineLengthPlusPercentOfParent, 0.0);
        SetConversionCurveValue(pTrunk, eBranchRecordSkinRadiusPlusPercentOfParent, 0.0);
        for (CSplineProperty* pPosition : {pTrunk->m_pFirst, pTrunk->m_pLast})
            SetConversionCurveValue(pPosition, 0.0);
    }
    ShowNewMaterial(nMaterialId);
}

void CConversionToolsNode::ConvertToBranch()
{
    const std::string strFile = ExportRegionMaps(m_fMapAspect);
    CTreeModel* pModel = ConversionModel(*this);
    if (strFile.empty() || pModel == nullptr)
        return;
    CGenerator* pBranch = pModel->LoadInternalTemplate("convert_to_branch.gvt", false);
    int nMaterialId = -1;
    if (pBranch != nullptr)
    {
        int nDisplacementId = -1;
        nMaterialId = CreateRegionAssets(strFile, nDisplacementId);
        pBranch->SetName("Branch");
        pBranch->SetLevel(1);
        const float fLength = m_vRegionSpine.empty() ? 0.0f : m_vRegionSpine.back().m_fArcLength;
        ApplyRegionToBranch(pBranch, nMaterialId, nDisplacementId, true,
                            static_cast<double>(m_fMapAspect) * fLength / c_dConversionTwoPi);
    }
    ShowNewMaterial(nMaterialId);
}

void CConversionToolsNode::ConvertInPlace()
{
    if (m_eBlendSource != eBlendFromBelow)
    {
        if (!g_pSysApp->IsStateFlagSet())
            g_pSysApp->MessageBoxWarning(QStringLiteral("The blend source must be set to 'From below' in oder to "
                                                        "perform a 'convert in place' action."),
                                         1, 1);
        return;
    }
    const CNode* pParentNode = GetParentNode();
    CGenerator* pParentGenerator = pParentNode != nullptr ? pParentNode->GetGenerator() : nullptr;
    CTreeModel* pModel = ConversionModel(*this);
    if (pParentGenerator == nullptr || pModel == nullptr)
        return;
    const int nParentLevel = pParentGenerator->GetLevel();
    const std::string strFile = ExportRegionMaps(m_fMapAspect);
    if (strFile.empty())
        return;

    CGenerator* pStitch = pModel->LoadInternalTemplate("convert_in_place.gvt", true);
    CGenerator* pBranch = nullptr;
    if (pStitch != nullptr)
    {
        std::vector<CGenerator*> vecDescendants;
        pModel->GetDescendantGenerators(pStitch, vecDescendants);
        for (CGenerator* pDescendant : vecDescendants)
            pDescendant->SetLevel(nParentLevel + pDescendant->GetLevel());
        if (vecDescendants.size() == 1)
            pBranch = vecDescendants.front();
    }
    int nDisplacementId = -1;
    const int nMaterialId = CreateRegionAssets(strFile, nDisplacementId);
    // The new stitch takes its anchor from where the region starts; the record names the stitch generator so
    // that no other stitch takes it.
    if (pStitch != nullptr && TestState(c_uiStateValidPosition) && !m_vRegionSpine.empty())
        SetPendingStitchAnchor(m_vRegionSpine.front().m_vecPosition, m_vRegionSpine.front().m_matFrame,
                               pStitch->GetGuid());

    if (pStitch != nullptr)
    {
        pStitch->SetLevel(nParentLevel + 1);
        LinkGenerators(pModel, pParentGenerator, pStitch);
        pStitch->m_bEverBeenLinked = true;
        pStitch->AssignMaterial(0, nMaterialId, StitchProperty::eBandMaterial, false, false);
        OxaProperty* pInPlace = pStitch->GetPropertyByIndex(StitchProperty::eInPlace);
        if (pInPlace != nullptr && pInPlace->GetClampedInt() == 0)
            pInPlace->SetInt(1);
    }
    if (pBranch != nullptr)
    {
        ApplyRegionToBranch(pBranch, nMaterialId, nDisplacementId, false, 0.0);
        // Segments for the target polygon count: the tile's aspect and the region's slenderness share them.
        const float fLength = m_vRegionSpine.empty() ? 0.0f : m_vRegionSpine.back().m_fArcLength;
        const double dTarget = GetEffectiveInt(eConversionRecordActionsSettingsTargetPolygons);
        const double dSegments = std::sqrt(dTarget * 0.5 / static_cast<double>(m_fMapAspect)) /
                                 (static_cast<double>(fLength) / static_cast<double>(m_fRegionMidRadius));
        SetConversionCurveValue(pBranch, eBranchRecordSegmentsLengthPlusRelative, dSegments);
    }
    if (CGenerator* pOwn = GetGenerator())
        pOwn->SetHidden(true);
    g_pSysApp->RefreshGenerationEditor();
    g_pSysApp->InvalidateGeneration(true, false);
    ShowNewMaterial(nMaterialId);
}
