// The stitch's geometry in the compute passes: the geometry phase only marks the node, because the style
// geometry needs the finished geometry of parent and child; the bone pass at the end of a computation builds
// level 0, and the model's level-of-detail pass builds the lower levels from the parent's levels.
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include <algorithm>

namespace
{
constexpr int32_t c_nPhaseMessageLodFailed = 81;
constexpr int32_t c_nPhaseMessageProblems = 84;
constexpr int32_t c_nPhaseMessageNeedsBake = 83;
constexpr int c_nPhaseLodWeightRecord = 45;    // "Dynamic LOD:Weight"
constexpr int c_nPhaseAllowUvAreasRecord = 78; // "Band Region:Band Material:Allow UV areas"

CNode* PhaseParentSurface(const CStitchNode& node)
{
    CNode* pParent = node.GetParentNode();
    CNode* pPlacement = pParent != nullptr ? pParent->AsNode() : nullptr;
    return pPlacement != nullptr ? pPlacement->GetSurfaceNode() : nullptr;
}

void SetLodWeightsToOne(CSkin& skin)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        skin.m_pVertices[i].in_vLodData.w = 1.0f;
}

// An empty record that keeps its allocations.
void EmptyLodRecord(SStitchLodGeometry& sRecord)
{
    for (CSkin* pSkin : {&sRecord.m_skinStolen, &sRecord.m_skinBand, &sRecord.m_skinChild})
    {
        pSkin->SetVertexCount(0);
        pSkin->SetTriangleIndexCount(0);
        pSkin->m_uiNumQuadIndices = 0;
    }
    sRecord.m_vecParentCutPoints.clear();
    sRecord.m_vecChildCutPoints.clear();
    sRecord.m_vecParentLoop.clear();
    sRecord.m_vecChildLoop.clear();
    sRecord.m_vecSeamVertices.clear();
    sRecord.m_vecSeamAngles.clear();
}
} // namespace

void CStitchNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, true);
    // A Bake stitch changes its parent mesh, which is exported right only once baked into a material.
    if (m_eStyle == eStyleBake)
    {
        CNode* pParent = GetParentNode();
        CNode* pPlacement = pParent != nullptr ? pParent->AsNode() : nullptr;
        if (pPlacement != nullptr && pPlacement->IsStitchTargetValid())
            ReportStitchMessage(c_nPhaseMessageNeedsBake);
    }
}

void CStitchNode::BuildBones(SBone* pParentBone, bool bFlag, float fValue)
{
    if (m_pGenerator != nullptr && m_pGenerator->m_bDisabled)
        return;
    const bool bShown = m_pGenerator == nullptr || !m_pGenerator->IsHiddenOrConcealed();
    CNode* pSurface = PhaseParentSurface(*this);
    if (m_bStitchValid && bShown)
    {
        const bool bPatch = m_eStyle == eStyleWrap || m_eStyle == eStyleCut;
        // A parent built afresh since the patch took its triangles holds them again: the patch is cut anew
        // from the placement it kept, so the surface is not doubled.
        const bool bParentRebuilt = !m_bRecompute && bPatch && pSurface != nullptr && IsParentSkinRebuilt(*pSurface);
        if (m_bRecompute)
            m_nHintSegmentsBeforeBuild = m_vecHintSegments.size();
        else if (bParentRebuilt)
            m_vecHintSegments.resize(std::min(m_vecHintSegments.size(), m_nHintSegmentsBeforeBuild));
        if (m_bRecompute || bParentRebuilt)
        {
            m_bRecompute = false;
            switch (m_eStyle)
            {
            case eStyleWrap:
                if (pSurface != nullptr && pSurface->CanBeStitched())
                {
                    BuildPatchGeometry(m_lod0, 0, *pSurface);
                    ApplyWrapBlend(m_lod0);
                }
                break;
            case eStyleCut:
                if (pSurface != nullptr && pSurface->CanBeStitched())
                    BuildPatchGeometry(m_lod0, 0, *pSurface);
                break;
            case eStyleBand:
                if (GetOption(StitchProperty::eBandUvStyle) == 0)
                {
                    m_fMaxBandV = 0.0f;
                    m_bBandUvAreaMapped = false;
                    BuildBandGeometry(m_lod0, 0);
                    // A band left without vertices gives the child back its own skin.
                    if (m_lod0.m_skinBand.m_uiNumVertices == 0 && GetChildObjectCount() > 0)
                        if (CNode* pChild = GetChildNode(0))
                            pChild->RestoreSkinPositions();
                }
                break;
            case eStyleBake:
                BuildBakeMapping();
                ComputeBakeFrames();
                SetLodWeightsToOne(m_lod0.m_skinStolen);
                break;
            default:
                break;
            }
            m_lod0.m_bLodValid = 1;
        }
        // The band's texture coordinates move into the band material's UV area once per band build.
        if (m_eStyle == eStyleBand && GetBool(c_nPhaseAllowUvAreasRecord) && m_nBandUvArea != -10 &&
            !m_bBandUvAreaMapped)
        {
            CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
            std::vector<SUVArea> vecAreas;
            if (pModel != nullptr)
                pModel->GetAssets().GetUVAreas(m_nBandMaterialId, vecAreas);
            if (m_nBandUvArea >= 0 && static_cast<size_t>(m_nBandUvArea) < vecAreas.size())
            {
                const SUVArea& a = vecAreas[static_cast<size_t>(m_nBandUvArea)];
                CSkin::MapTexCoordsIntoQuad(m_lod0.m_skinBand, OxaVec2(a.Corner0X, a.Corner0Y),
                                            OxaVec2(a.Corner1X, a.Corner1Y), OxaVec2(a.Corner2X, a.Corner2Y),
                                            OxaVec2(a.Corner3X, a.Corner3Y));
                m_bBandUvAreaMapped = true;
            }
        }
    }
    // Children always get their bones: a child skipped here would keep the ids of the last pass while the
    // model numbers its bones afresh.
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->BuildBones(pParentBone, bFlag, fValue);
    if (!m_vecHintSegments.empty() && m_bStitchValid)
        ReportStitchMessage(c_nPhaseMessageProblems);
}

int CStitchNode::GetBoneAt(uint32_t /*uiChildSeedId*/, float /*fPosition*/, float /*fEditOffset*/) const
{
    const CNode* pParent = GetParentNode();
    const CNode* pPlacement = pParent != nullptr ? const_cast<CNode*>(pParent)->AsNode() : nullptr;
    return pPlacement != nullptr ? pPlacement->GetBoneAt(m_uiSeedId, 1.0f, 0.0f) : 0;
}

void CStitchNode::CollectStyleSkins(SStitchLodGeometry& sRecord, std::vector<CSkin*>& vecSkins) const
{
    switch (m_eStyle)
    {
    case eStyleWrap:
    case eStyleBake:
        vecSkins.push_back(&sRecord.m_skinStolen);
        vecSkins.push_back(&sRecord.m_skinBand);
        break;
    case eStyleBand:
        vecSkins.push_back(&sRecord.m_skinStolen);
        vecSkins.push_back(&sRecord.m_skinChild);
        vecSkins.push_back(&sRecord.m_skinBand);
        break;
    default:
        break;
    }
}

void CStitchNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    CollectStyleSkins(m_lod0, vecSkins);
}

void CStitchNode::AllocateLodRecords(int nCount)
{
    const int nRecords = std::max(nCount - 1, 0);
    if (nRecords != m_nLodGeometryCount)
    {
        delete[] m_pLodGeometry;
        m_pLodGeometry = nRecords > 0 ? new SStitchLodGeometry[static_cast<size_t>(nRecords)] : nullptr;
        m_nLodGeometryCount = nRecords;
    }
    for (int i = 0; i < m_nLodGeometryCount; ++i)
    {
        EmptyLodRecord(m_pLodGeometry[i]);
        m_pLodGeometry[i].m_bLodValid = 1;
    }
    m_lod0.m_bLodValid = 1;
}

void CStitchNode::ComputeLodGeometry(int nLevel, bool bRemoved, float /*fLodPosition*/, float /*fStartScale*/,
                                     float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool bFlag)
{
    const bool bAnswersUnflagged = m_bInPlace || m_eStyle == eStyleBand;
    if (bAnswersUnflagged == bFlag)
        return;
    const bool bWasValid = m_bStitchValid;
    SStitchLodGeometry* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return;
    SStitchLodGeometry& R = *pRecord;
    std::vector<CSkin*> vecSkins;
    if (nLevel == 0)
    {
        R.m_bLodValid = bRemoved ? 0 : 1;
        if (bRemoved)
            return;
    }
    else
    {
        EmptyLodRecord(R);
        R.m_bLodValid = 1;
        SStitchLodGeometry* pAbove = GetLodRecord(nLevel - 1);
        if (pAbove == nullptr || pAbove->m_bLodValid == 0)
        {
            R.m_bLodValid = 0;
            return;
        }
        if (bRemoved)
        {
            // The level above shrinks into the stitch point as the view passes on to this one.
            R.m_bLodValid = 0;
            if (m_eStyle == eStyleWrap || m_eStyle == eStyleBand)
            {
                CollectStyleSkins(*pAbove, vecSkins);
                for (CSkin* pSkin : vecSkins)
                    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
                        pSkin->m_pVertices[i].in_vLodData.SetXYZ(m_vAxisStart);
            }
            if (bWasValid && !m_bStitchValid)
                ReportStitchMessage(c_nPhaseMessageLodFailed);
            return;
        }
        CNode* pSurface = PhaseParentSurface(*this);
        switch (m_eStyle)
        {
        case eStyleBake:
            if (pSurface != nullptr)
            {
                StealToBlend(*this, R, nLevel, *pSurface);
                if (!DetectStitchLoop(R.m_vecChildCutPoints, R.m_skinStolen, R.m_vecChildLoop))
                    SetStitchValid(false);
                R.m_vecSeamVertices = R.m_vecChildLoop;
                if (!R.m_vecSeamVertices.empty())
                {
                    R.m_vecSeamVertices.pop_back();
                    OrderSeamLoop(R);
                }
                SetLodWeightsToOne(R.m_skinStolen);
            }
            break;
        case eStyleBand:
            if (m_bInPlace)
                BuildBandFromParent(R, nLevel);
            else
                BuildBandGeometry(R, nLevel);
            break;
        case eStyleWrap:
            if (pSurface != nullptr)
            {
                BuildPatchGeometry(R, nLevel, *pSurface);
                ApplyWrapBlend(R);
            }
            break;
        default:
            break;
        }
    }
    R.m_bLodValid = 1;
    // Each level is built from the parent's geometry of that level: no vertex moves between built levels.
    vecSkins.clear();
    CollectStyleSkins(R, vecSkins);
    for (CSkin* pSkin : vecSkins)
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            pSkin->m_pVertices[i].in_vLodData.SetXYZ(pSkin->m_pVertices[i].in_vPosition.GetXYZ());
    if (bWasValid && !m_bStitchValid)
        ReportStitchMessage(c_nPhaseMessageLodFailed);
}

float CStitchNode::GetDynamicLodWeight() const
{
    return GetFloat(c_nPhaseLodWeightRecord);
}
