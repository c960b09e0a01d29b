// The mesh converter's compute phases: its placement is the region capture, which finds the parent mesh,
// captures the spine from the bottom dot towards the top dot inside it, refines it and runs the tiling stage; it
// makes no geometry. The dot handles are made afterwards on the GUI thread.
#include "forces/TopoHelper.h"
#include "generators/Generator.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/MeshCentring.h"
#include "nodes/StitchNode/StitchClip.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>

namespace
{
constexpr float c_fTwoPi = 6.2831855f;
const OxaVec3 c_vecDotHelperColor(1.0f, 0.6f, 0.8f);
const OxaVec3 c_vecCustomHelperColor(0.0f, 1.0f, 0.0f);

OxaVec3 DotInWorld(const CNode& node, const OxaVec3& vecLocal)
{
    return node.m_vecPos + TransformByMatrix3x3(vecLocal, node.m_matFrame);
}

int CountNodeInstances(const CGenerator& generator)
{
    return static_cast<int>(std::count_if(generator.m_vecNodes.begin(), generator.m_vecNodes.end(),
                                          [](const CNode* pNode) { return pNode != nullptr; }));
}

// Arc lengths from the first point and, for a spine with length, the fractions.
void RecountArcLengths(std::vector<SRegionSpinePoint>& vecSpine)
{
    float fTotal = 0.0f;
    for (size_t i = 0; i < vecSpine.size(); ++i)
    {
        if (i > 0)
            fTotal += (vecSpine[i].m_vecPosition - vecSpine[i - 1].m_vecPosition).Length();
        vecSpine[i].m_fArcLength = fTotal;
    }
    if (fTotal > 0.0f)
        for (SRegionSpinePoint& sPoint : vecSpine)
            sPoint.m_fArcFraction = sPoint.m_fArcLength / fTotal;
}

// One extra point, centred in the mesh at 49 % of the longest segment (the first of equals).
void InsertExtraPoint(const CNode& meshNode, std::vector<SRegionSpinePoint>& vecSpine)
{
    if (vecSpine.size() < 2)
        return;
    size_t nLongest = 0;
    float fLongest = 0.0f;
    for (size_t i = 0; i + 1 < vecSpine.size(); ++i)
    {
        const float fLength = vecSpine[i + 1].m_fArcLength - vecSpine[i].m_fArcLength;
        if (fLength > fLongest)
        {
            fLongest = fLength;
            nLongest = i;
        }
    }
    if (!(fLongest != 0.0f))
        return;
    SRegionSpinePoint& sPoint = vecSpine[nLongest];
    const OxaVec3 p = sPoint.m_vecPosition;
    const OxaVec3 pNext = vecSpine[nLongest + 1].m_vecPosition;
    SRegionSpinePoint sNew;
    bool bCentringFailed = false; // a point that finds no wall stays where it was put
    const OxaVec3 Q = CenterPointInMesh(p + (pNext - p) * 0.49f, p, meshNode, bCentringFailed, sNew.m_fRadius, nullptr,
                                        &sNew.m_fMinHalfWidth, &sNew.m_fMaxHalfWidth);
    const OxaVec3 vecTwist = sPoint.m_matFrame.GetColumn(0);
    sPoint.m_vecDirection = (Q - p).Normalized();
    sPoint.m_vecPlaneNormal = sPoint.m_vecDirection;
    sPoint.m_fPlaneOffset = -Dot(sPoint.m_vecPlaneNormal, p);
    sPoint.m_matFrame = AlignFrameToDirection(sPoint.m_vecDirection, &vecTwist);
    sNew.m_vecPosition = Q;
    sNew.m_vecDirection = (pNext - Q).Normalized();
    sNew.m_vecPlaneNormal = sNew.m_vecDirection;
    sNew.m_fPlaneOffset = -Dot(sNew.m_vecPlaneNormal, Q);
    const OxaVec3 vecNewTwist = sPoint.m_matFrame.GetColumn(0);
    sNew.m_matFrame = AlignFrameToDirection(sNew.m_vecDirection, &vecNewTwist);
    vecSpine.insert(vecSpine.begin() + static_cast<std::ptrdiff_t>(nLongest + 1), sNew);
    RecountArcLengths(vecSpine);
}

// The heights of the skin brought into [0, 1] over the range; 0.5 everywhere for a range without width.
void NormaliseHeights(CSkin& skin, const OxaVec2& vecRange)
{
    const float fWidth = vecRange.y - vecRange.x;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        float& h = skin.m_pVertexData[i].afNodeValues0[0];
        h = fWidth > 0.0f ? (h - vecRange.x) / fWidth : 0.5f;
    }
}

void EmptySkin(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}
} // namespace

bool CConversionToolsNode::ComputePlacement()
{
    // A fresh start: no region until a capture finds one.
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    m_eBlendSource = GetEffectiveOption(eConversionRecordRegionTilingBlendSource);
    m_vRegionSpine.clear();
    m_sTopBlend.m_vecSpine.clear();
    m_sBottomBlend.m_vecSpine.clear();
    m_bRegionCaptureFailed = false;
    m_bHelpersWanted = false;
    m_bHeightInMaterial = GetEffectiveOption(eConversionRecordActionsSettingsVertexHeightMap) == 0;
    if (!PlaceOnParent(nullptr))
        return false;
    // The placement's valid position is the region's flag here: no region until a capture finds one.
    SetState(c_uiStateValidPosition, false);
    m_vecRegionTopWorld = DotInWorld(*this, m_vecRegionTop);
    m_vecRegionBottomWorld = DotInWorld(*this, m_vecRegionBottom);
    m_vecCustomPointWorld = DotInWorld(*this, m_vecCustomPoint);

    // The mesh: a branch mesh generator's single node.
    CNode* pParent = GetParentNode();
    CNode* pMesh = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    if (pMesh == nullptr || !pMesh->IsBranchMeshType())
    {
        ReportRegionMessage(106);
        return true;
    }
    if (pMesh->GetGenerator() == nullptr || CountNodeInstances(*pMesh->GetGenerator()) != 1)
    {
        ReportRegionMessage(12);
        return true;
    }
    CNode& mesh = *pMesh;
    mesh.StartRayCast();
    SetState(c_uiStateValidPosition, true);
    m_bHelpersWanted = true;

    EmptySkin(m_cRegionSkin);
    EmptySkin(m_cTilingSkin);
    m_vRegionRadialRange = OxaVec2(FLT_MAX, -FLT_MAX);
    m_vRegionHeightRange = OxaVec2(FLT_MAX, -FLT_MAX);
    m_vBlendHeightRange = OxaVec2(FLT_MAX, -FLT_MAX);

    // The spine from B towards T; when that fails, along the tube's own axis at B, then against it.
    const int nMaxSteps = GetEffectiveInt(eConversionRecordRegionCurveCaptureMaxIterations);
    const OxaVec3 vecAxis = (m_vecRegionTopWorld - m_vecRegionBottomWorld).Normalized();
    bool bFailed =
        CaptureRegionSpine(*this, mesh, m_vecRegionBottomWorld, vecAxis, nMaxSteps, m_vRegionSpine, m_fRegionRadius);
    if (bFailed)
    {
        const OxaVec3 vecMeshAxis = EstimateMeshAxis(mesh, m_vecRegionBottomWorld);
        bFailed = CaptureRegionSpine(*this, mesh, m_vecRegionBottomWorld, vecMeshAxis, nMaxSteps, m_vRegionSpine,
                                     m_fRegionRadius);
        if (bFailed)
            bFailed = CaptureRegionSpine(*this, mesh, m_vecRegionBottomWorld, vecMeshAxis * -1.0f, nMaxSteps,
                                         m_vRegionSpine, m_fRegionRadius);
    }
    m_bRegionCaptureFailed = bFailed;
    if (bFailed)
        ReportRegionMessage(1);
    else
    {
        const int nExtraPoints = GetEffectiveInt(eConversionRecordRegionCurveCaptureExtraPoints);
        for (int i = 0; i < nExtraPoints; ++i)
            InsertExtraPoint(mesh, m_vRegionSpine);
        m_vecRegionStart = m_vecRegionBottomWorld;

        // A region as long as its circumference over the ratio, straight from B along T - B.
        const float fRatio = GetEffectiveFloat(eConversionRecordRegionAspectRatio);
        if (GetEffectiveOption(eConversionRecordRegionMode) == 1 && fRatio > 0.0f)
        {
            const float fLength = c_fTwoPi * m_fRegionRadius / fRatio;
            const float fStep = m_vRegionSpine.size() >= 2
                                    ? (m_vRegionSpine[1].m_vecPosition - m_vRegionSpine[0].m_vecPosition).Length()
                                    : 1.0f;
            const OxaVec3 vecReferenceX =
                m_vRegionSpine.empty() ? OxaVec3(1.0f, 0.0f, 0.0f) : m_vRegionSpine.front().m_matFrame.GetColumn(0);
            m_vRegionSpine.clear();
            m_bRegionCaptureFailed = CaptureSpineOfLength(
                mesh, m_vecRegionBottomWorld, vecAxis, vecReferenceX, nMaxSteps, m_vRegionSpine, fLength, fStep,
                GetEffectiveFloat(eConversionRecordRegionVScale), m_fRegionRadius, nullptr, 0);
            if (m_bRegionCaptureFailed)
                ReportRegionMessage(11);
        }
        RelaxRegionSpine(m_vRegionSpine, GetEffectiveInt(eConversionRecordRegionCurveCaptureRelax), 0);

        // The profile of the extra points keeps an interior point only where it reaches 0.5.
        if (m_vRegionSpine.size() >= 3)
        {
            for (size_t i = 1; i + 1 < m_vRegionSpine.size();)
            {
                const float x = std::clamp(m_vRegionSpine[i].m_fArcFraction, 0.0f, 1.0f);
                if (EvaluateRegionProfile(*this, eConversionRecordRegionCurveCaptureExtraPoints, x, 1.0f) < 0.5f)
                    m_vRegionSpine.erase(m_vRegionSpine.begin() + static_cast<std::ptrdiff_t>(i));
                else
                    ++i;
            }
            UpdateRegionSpineFrames(m_vRegionSpine, 0);
        }
    }
    if (m_vRegionSpine.empty())
        SetState(c_uiStateValidPosition, false);

    // The tiling stage: the region and its blend bands unwrapped.
    if (TestState(c_uiStateValidPosition) && !m_bRegionCaptureFailed)
    {
        UnwrapRegion(mesh);
        CaptureBlendSources(mesh);
        if (TestState(c_uiStateValidPosition) && mesh.IsBranchMeshType())
        {
            m_vBlendHeightRange = OxaVec2(FLT_MAX, -FLT_MAX);
            std::vector<SSkinVertex> vecVertices;
            std::vector<SSkinVertexData> vecExtras;
            std::vector<uint32_t> vecIndices;
            UnwrapBlendSource(mesh, m_sTopBlend, vecVertices, vecExtras, vecIndices);
            UnwrapBlendSource(mesh, m_sBottomBlend, vecVertices, vecExtras, vecIndices);
            if (!m_sTopBlend.m_bOwnHeightRange)
                m_vBlendHeightRange = m_vRegionRadialRange;
            SetGeometryVertices(m_cTilingSkin, vecVertices, vecIndices, &vecExtras);
        }
    }

    // Heights into [0, 1], also after a failed capture.
    const float fLo = m_vRegionRadialRange.x;
    const float fHi = m_vRegionRadialRange.y;
    m_fRegionMidRadius = fHi >= fLo ? (fLo + fHi) * 0.5f : 0.0f;
    m_fRegionRadialSpread = m_fRegionMidRadius > 0.0f ? (fHi - fLo) / m_fRegionMidRadius : 0.0f;
    NormaliseHeights(m_cRegionSkin, m_vRegionHeightRange);
    NormaliseHeights(m_cTilingSkin, m_sTopBlend.m_bOwnHeightRange ? m_vBlendHeightRange : m_vRegionHeightRange);
    m_bHelpersAligned = true;
    return true;
}

void CConversionToolsNode::CreateMissingHelpers()
{
    if (!m_bHelpersWanted || g_pSysApp->IsStateFlagSet())
        return;
    OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem();
    if (pView == nullptr)
        return;
    const struct
    {
            CTopoHelper** m_ppSlot;
            int m_nKind;
            const OxaVec3* m_pWorld;
            const OxaVec3* m_pColor;
    } asHelpers[] = {{&m_pTopHelper, eHelperTop, &m_vecRegionTopWorld, &c_vecDotHelperColor},
                     {&m_pBottomHelper, eHelperBottom, &m_vecRegionBottomWorld, &c_vecDotHelperColor},
                     {&m_pCustomPointHelper, eHelperCustomPoint, &m_vecCustomPointWorld, &c_vecCustomHelperColor}};
    for (const auto& s : asHelpers)
    {
        if (*s.m_ppSlot != nullptr)
            continue;
        auto* pHelper = new CTopoHelper(this, s.m_nKind, *s.m_pColor);
        pHelper->PlaceAtOwnerDot(*s.m_pWorld);
        *s.m_ppSlot = pHelper;
        m_pHelperView = pView;
        pView->AddDisplayObject(pHelper);
    }
}

void CConversionToolsNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, false);
}

bool CConversionToolsNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                                         OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                                         float /*fAngle*/, float& /*fAttachRadius*/, SWeldPoint* /*pWeldPoint*/,
                                         uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}
