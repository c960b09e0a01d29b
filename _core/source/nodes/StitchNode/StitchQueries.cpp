// How a stitch answers the node core, the generator, the model and the view: rays cast at the parent that stop
// at the clip plane, the rings and skin a child reads, the band material, its generator's rows that follow the
// style, the texture-blend randomizer, the lightmap weight reset, the texture a child continues, and the flags
// of the type.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include "generators/Generator.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int c_nLightmapWeightRecord = 14;
constexpr int c_nChildMaterialTextureBlendFirst = 34; // "Blend Region:Texture Blend:Noise scale"
constexpr int c_nRandomizeRecord = 41;
constexpr int c_nGenerateTexturesRecord = 29;
constexpr int c_nCreateMaterialRecord = 80;
constexpr int c_nUShiftRecord = 62;
constexpr int c_nVScaleRecord = 63;

// The tools of the node's own rows: the generator's copies do nothing.
constexpr int c_anToolRecords[] = {7, 8, 56, 72, 73, 57};
// Rows the generator never shows: the tools and their settings (they act on single nodes), "Band Region:Enable",
// the weld rows and the dynamic levels of detail.
constexpr int c_anAlwaysHidden[] = {71, 7, 8, 56, 72, 73, 57, 58, 59, 60, 43, 17, 18, 19, 20,
                                    21, 22, 23, 24, 25, 26, 45, 46, 47, 48};
// The snap region belongs to Bake, the band rows to Band, the opacity and blend geometry rows to Wrap.
constexpr int c_anBakeOnly[] = {49, 50, 51, 66, 67, 68, 69, 70, 77};
constexpr int c_anBandOnly[] = {33, 44, 28, 31, 32, 61, 30, 52, 53, 54, 55, 42, 80, 29, 78, 27};
constexpr int c_anWrapOnly[] = {9, 6, 3, 4, 5, 12, 10, 13, 0, 15, 11};

template <size_t N> bool IsIn(const int (&anRecords)[N], int nRecord)
{
    return std::find(std::begin(anRecords), std::end(anRecords), nRecord) != std::end(anRecords);
}

int RecordOf(const OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    const auto it = std::find(vecProperties.begin(), vecProperties.end(), pProperty);
    return it != vecProperties.end() && it - vecProperties.begin() < CStitchNode::eRecordCount
               ? static_cast<int>(it - vecProperties.begin())
               : -1;
}

float PlaneValue(const OxaVec4& vecPlane, const OxaVec3& p)
{
    return vecPlane.x * p.x + vecPlane.y * p.y + vecPlane.z * p.z + vecPlane.w;
}
} // namespace

bool CStitchNode::RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                                float fMaxDistance)
{
    CNode* pParent = GetParentNode();
    CNode* pPlacement = pParent != nullptr ? pParent->AsNode() : nullptr;
    if (pPlacement == nullptr || pPlacement == this ||
        !pPlacement->RayCastAttach(vecOrigin, vecDirection, sVertex, sData, uiSeedId, pHintTriangle, fLodFraction,
                                   fMaxDistance))
        return false;
    // Above the clip plane the parent's surface belongs to the child.
    return PlaneValue(m_planeClip, sVertex.in_vPosition.GetXYZ()) <= 0.0f;
}

bool CStitchNode::RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                      OxaMatrix3& matFrame)
{
    CNode* pParent = GetParentNode();
    CNode* pPlacement = pParent != nullptr ? pParent->AsNode() : nullptr;
    CNode* pSurface = pPlacement != nullptr ? pPlacement->GetSurfaceNode() : nullptr;
    if (pSurface == nullptr || pSurface == this ||
        !pSurface->RayCastSurfacePoint(vecOrigin, vecDirection, sVertex, matFrame))
        return false;
    return PlaneValue(m_planeClip, sVertex.in_vPosition.GetXYZ()) <= 0.0f;
}

void CStitchNode::GetLodSkinRecords(int nSide, int /*nLod*/, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin,
                                    CSkin*& pBlendSkin, bool& bMainSide, bool& bBroken, bool /*bForward*/)
{
    pBlendSkin = nullptr;
    if (!m_bStitchValid)
    {
        pRings = nullptr;
        pSkin = nullptr;
        bMainSide = false;
        bBroken = false;
        return;
    }
    pSkin = &m_lod0.m_skinBand;
    if (nSide == -5)
        return;
    pRings = &m_vecSpine;
    bMainSide = true;
    bBroken = false;
}

int CStitchNode::GetMaterialForProperty(int nCode, int& nUvArea)
{
    if (nCode != StitchProperty::eBandMaterial || m_eStyle != eStyleBand)
        return 0;
    nUvArea = m_nBandUvArea;
    return m_nBandMaterialId;
}

int CStitchNode::GetSegmentPropertyIndex() const
{
    return StitchProperty::eBandMaterial;
}

bool CStitchNode::IsPlacementHelper() const
{
    return !GetBool(StitchProperty::eInPlace);
}

void CStitchNode::GetTexCoordSettings(STexCoordSettings& sSettings) const
{
    // A child continues the band: one tile around, V going on from the band's end.
    sSettings.m_fURelative = 0.0f;
    sSettings.m_fUOffset = 0.0f;
    sSettings.m_fVScaleSigned = 1.0f;
    sSettings.m_bVAbsolute = false;
    sSettings.m_fVStart = m_fMaxBandV;
    sSettings.m_fUTwist = 0.0f;
    sSettings.m_fFixedScale = 1.0f;
    sSettings.m_fNodeStartRadius = (m_fMaxRadius + m_fMinRadius) / 2.0f;
    sSettings.m_fURepeat = 1.0f;
    sSettings.m_nUAbsolute = 1;
    sSettings.m_bVKeepAspect = true;
    sSettings.m_bVAnchorStart = true;
}

void CStitchNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({c_nLightmapWeightRecord});
    CNode::ResetLightmapScalars();
}

void CStitchNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    CSplineProperty* pWeight = PresetCurveAt(vecProperties, c_nLightmapWeightRecord);
    if (pWeight == nullptr)
        return;
    const float fOne = 1.0f;
    WritePresetValues(pWeight, &fOne, nullptr);
    ResetPresetParentCurveFlatOne(*pWeight);
    SetPresetCurve(PresetProfile(*pWeight), {{0.0f, 1.0f, 1.0f, -0.5f, 0.0f}, {1.0f, 0.5f, 1.0f, -0.5f, 0.0f}});
}

bool CStitchNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                             bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    if (pProperty == nullptr)
        return true;
    if (pProperty->GetName().find("Forces:") != std::string::npos)
        return false;
    const int nRecord = RecordOf(pProperty, vecProperties);
    if (nRecord < 0)
        return true;
    int nStyle = eStyleWrap;
    if (StitchProperty::eStyle < static_cast<int>(vecProperties.size()) && vecProperties[StitchProperty::eStyle])
        nStyle = vecProperties[StitchProperty::eStyle]->GetClampedInt();
    if (nStyle == eStyleCut && nRecord == StitchProperty::eBlendHeight)
        return false;
    if (IsIn(c_anAlwaysHidden, nRecord))
        return false;
    if (nStyle != eStyleBake && IsIn(c_anBakeOnly, nRecord))
        return false;
    if (nStyle != eStyleBand && (IsIn(c_anBandOnly, nRecord) || nRecord == c_nUShiftRecord ||
                                 nRecord == c_nVScaleRecord))
        return false;
    if (nRecord == StitchProperty::eBandChildRadiusScale)
    {
        const auto& vecNodes = m_pGenerator != nullptr ? m_pGenerator->m_vecNodes : std::vector<CNode*>();
        const auto itFirst = std::find_if(vecNodes.begin(), vecNodes.end(), [](CNode* p) { return p != nullptr; });
        if (itFirst == vecNodes.end())
            return false;
        const auto* pFirst = dynamic_cast<const CStitchNode*>(*itFirst);
        return pFirst == nullptr || pFirst->m_bInPlace;
    }
    if (nRecord == c_nUShiftRecord || nRecord == c_nVScaleRecord)
    {
        // Greyed while the band makes new maps: these shape existing ones.
        OxaProperty* pUvStyle = StitchProperty::eBandUvStyle < static_cast<int>(vecProperties.size())
                                          ? vecProperties[StitchProperty::eBandUvStyle]
                                          : nullptr;
        pProperty->SetEnabled(pUvStyle != nullptr && pUvStyle->GetClampedInt() == 1);
        return true;
    }
    if (nStyle != eStyleWrap && nStyle != 4 && IsIn(c_anWrapOnly, nRecord))
        return false;
    return true;
}

bool CStitchNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    const int nRecord = RecordOf(pProperty, vecProperties);
    return IsIn(c_anToolRecords, nRecord) || nRecord == c_nRandomizeRecord || nRecord == c_nCreateMaterialRecord ||
           nRecord == c_nGenerateTexturesRecord;
}

unsigned CStitchNode::TextureBlendSeed(double fElapsedSeconds)
{
    const auto nWide = static_cast<int64_t>(fElapsedSeconds / 1000.0 * 2147483647.0);
    return RandomTableStart(static_cast<uint32_t>(static_cast<uint64_t>(nWide) & 0xffffffffu));
}

void CStitchNode::RandomizeTextureBlend(const std::vector<OxaProperty*>& vecProperties, unsigned uiSeed)
{
    unsigned uiCursor = uiSeed;
    for (int k = 0; k < 7; ++k)
    {
        const float r = RandomTableDraw(uiCursor);
        const int nRecord = c_nChildMaterialTextureBlendFirst + k;
        if (nRecord < static_cast<int>(vecProperties.size()) && vecProperties[nRecord] != nullptr)
            vecProperties[nRecord]->SetAsFloat(k == 0 ? 2.0f + 18.0f * r : r);
    }
}

void CStitchNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    if (g_pSysApp == nullptr || g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    const int nRecord = RecordOf(pProperty, vecProperties);
    if (nRecord == c_nRandomizeRecord)
    {
        RandomizeTextureBlend(vecProperties, TextureBlendSeed(g_pSysApp->GetElapsedSeconds()));
        g_pSysApp->RequestRedrawAll();
    }
    else if (nRecord == c_nGenerateTexturesRecord || nRecord == c_nCreateMaterialRecord)
    {
        // The generator's band buttons act on its selected stitch, else on this, its first: the tools tell the
        // artist when the generator made several stitches and none of them is selected.
        CStitchNode* pTarget = this;
        if (m_pGenerator != nullptr)
            for (CNode* pNode : m_pGenerator->m_vecNodes)
                if (auto* pStitch = dynamic_cast<CStitchNode*>(pNode); pStitch != nullptr && pStitch->IsSelected())
                {
                    pTarget = pStitch;
                    break;
                }
        if (nRecord == c_nGenerateTexturesRecord)
            pTarget->GenerateBandTextures();
        else
            pTarget->CreateBandMaterial();
    }
}
