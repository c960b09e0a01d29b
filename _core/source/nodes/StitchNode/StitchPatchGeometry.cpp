// The patch of the Wrap and Cut stitches: the parent's surface about the stitch axis taken out of the parent's
// skin and rebuilt as the stitch's own skin, cut at the blend-start plane, welded, sliced (Wrap) and refined.
#include "generators/Generator.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPatchTessellation.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchSteal.h"
#include "nodes/StitchNode/StitchWeld.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaBezierSpline.h"

#include <omp.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
constexpr int32_t c_nPatchMessageNotStitchable = 79;
constexpr int c_nPatchSegmentsRecord = 15;    // "Blend Region:Geometry:Segments"
constexpr int c_nPatchTessellateRecord = 11;  // "Blend Region:Geometry:Tesselate"
constexpr int c_nPatchMaxSegments = 1000;     // keeps the distribution's memory small for any edit
constexpr float c_fPatchSamePoint = 0.00001f; // corners this close are one point (as for the weld's spacing)

// The fractions 0 = f0 < f1 < ... = 1 that the record's curve shares n parts into: the node edit's own curve
// over the generator's when it has one; even shares without a curve.
std::vector<float> DistributePatchSlices(const CStitchNode& node, int nRecord, int n)
{
    std::vector<float> vecFractions;
    const OxaBezierSpline* pCurve = FindRecordProfile(node.m_pGenerator, nRecord);
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
    if (pEdit != nullptr && pEdit->pProfile != nullptr)
        pEdit->pProfile->ComputeDistribution(static_cast<unsigned>(n), vecFractions, pCurve);
    else if (pCurve != nullptr)
        pCurve->ComputeDistribution(static_cast<unsigned>(n), vecFractions, nullptr);
    else
        for (int k = 0; k <= n; ++k)
            vecFractions.push_back(static_cast<float>(k) / static_cast<float>(n));
    return vecFractions;
}

// Drops the triangles two of whose corners are one point (the same vertex, or positions within fTolerance on
// every axis that texture coordinates kept apart): slivers of no area that a cut through or beside a corner,
// or the parent's own folded triangles, leave behind. The order of the rest is kept.
void RemoveFoldedTriangles(const std::vector<SSkinVertex>& vecVertices, std::vector<uint32_t>& vecIndices,
                           float fTolerance)
{
    const auto same = [&](uint32_t a, uint32_t b) {
        if (a == b)
            return true;
        const OxaVec4& p = vecVertices[a].in_vPosition;
        const OxaVec4& q = vecVertices[b].in_vPosition;
        return std::fabs(p.x - q.x) <= fTolerance && std::fabs(p.y - q.y) <= fTolerance &&
               std::fabs(p.z - q.z) <= fTolerance;
    };
    size_t nKept = 0;
    for (size_t k = 0; k + 2 < vecIndices.size(); k += 3)
    {
        const uint32_t a = vecIndices[k], b = vecIndices[k + 1], c = vecIndices[k + 2];
        if (same(a, b) || same(b, c) || same(c, a))
            continue;
        vecIndices[nKept++] = a;
        vecIndices[nKept++] = b;
        vecIndices[nKept++] = c;
    }
    vecIndices.resize(nKept);
}

} // namespace

bool CStitchNode::IsParentSkinRebuilt(CNode& parentMesh)
{
    if (m_vecPatchTaken.empty())
        return false;
    CSkin* pBackup = nullptr;
    CSkin* pSkin = nullptr;
    parentMesh.GetStitchSkins(0, pBackup, pSkin);
    return pSkin != nullptr && IsStitchTakenBack(*pSkin, m_vecPatchTaken);
}

void CStitchNode::BuildPatchGeometry(SStitchLodGeometry& sRecord, int nLod, CNode& parentMesh)
{
    using namespace StitchProperty;
    // The parent's skin is edited in place: stitches build one after the other.
    assert(!omp_in_parallel() || (m_pGenerator != nullptr && m_pGenerator->m_bSerial));
    if (!m_bStitchValid)
        return;
    if (!parentMesh.CanBeStitched())
    {
        SetStitchValid(false);
        ReportStitchMessage(c_nPatchMessageNotStitchable);
        return;
    }
    CSkin* pBackup = nullptr;
    CSkin* pSkin = nullptr;
    parentMesh.GetStitchSkins(nLod, pBackup, pSkin);
    if (pBackup == nullptr || pSkin == nullptr)
        return;
    if (GetFloat(eBlendHeight) * m_fMaxRadius < 0.0f)
    {
        SetStitchValid(false);
        return;
    }
    CSkin& parent = *pSkin;

    // A rebuild on a parent skin that was not built again since gets back what the last build took first, so
    // that the surface it takes is neither lost nor doubled.
    if (nLod == 0)
        GiveBackTakenTriangles(parent, m_vecPatchTaken);

    std::vector<SSkinVertex> vecVertices;
    std::vector<uint32_t> vecIndices;
    const int nRemoved =
        SelectAxisPatch(*this, parent, vecVertices, vecIndices, nLod == 0 ? &m_vecPatchTaken : nullptr);

    // The blend start: Cut keeps what lies on or below it, Wrap both sides split along it.
    const bool bCut = m_eStyle == eStyleCut;
    const int nWindType = StealWindType(*this);
    ClipStolenTriangles(m_planeBlend, vecVertices, vecIndices, nWindType, bCut, true, nullptr, nullptr);
    float fPositionTolerance = 0.0f;
    float fUvTolerance = 0.0f;
    ComputeStealWeldTolerances(*this, vecVertices, fPositionTolerance, fUvTolerance);
    const auto weld = [&]() {
        WeldSkinVertices(vecVertices, vecIndices, nullptr, fPositionTolerance, fUvTolerance);
        RemoveFoldedTriangles(vecVertices, vecIndices, c_fPatchSamePoint);
    };
    weld();

    if (!bCut)
    {
        ClipStolenTriangles(m_planeClip, vecVertices, vecIndices, nWindType, true, false, nullptr, nullptr);
        weld();
        const int n = std::min(GetNodeEffectiveInt(*this, c_nPatchSegmentsRecord), c_nPatchMaxSegments);
        if (n >= 2)
        {
            const std::vector<float> vecFractions = DistributePatchSlices(*this, c_nPatchSegmentsRecord, n);
            const OxaVec3 vecNormal(m_planeBlend.x, m_planeBlend.y, m_planeBlend.z);
            for (size_t k = 1; k < static_cast<size_t>(n) && k < vecFractions.size(); ++k)
            {
                const OxaVec3 p = m_vAxisStart + (m_vAxisEnd - m_vAxisStart) * vecFractions[k];
                const OxaVec4 vecSlice(vecNormal.x, vecNormal.y, vecNormal.z, -Dot(vecNormal, p));
                ClipStolenTriangles(vecSlice, vecVertices, vecIndices, nWindType, false, false, nullptr, nullptr);
                weld();
            }
        }
        weld();
    }

    // The skin: each vertex at rest where it stands, with the neutral wind data of the model's wind type.
    CSkin& skin = sRecord.m_skinStolen;
    SetGeometryVertices(skin, vecVertices, vecIndices, nullptr);
    skin.m_uiBufferIndexStart = skin.m_uiBufferIndexEnd = 0;
    skin.m_uiBufferVertexStart = skin.m_uiBufferVertexEnd = 0;
    float afWind[12];
    GetDefaultWindDataForType(nWindType, afWind);
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& v = skin.m_pVertices[i];
        v.in_vLodData.SetXYZ(v.in_vPosition.GetXYZ());
        v.SetWindData(afWind);
    }
    if (skin.m_uiNumIndices > 0 && skin.m_uiNumVertices > 0)
        TessellatePatchSkin(skin, GetFloat(c_nPatchTessellateRecord), nWindType);
    if (nLod == 0)
        parentMesh.SetMeshLod(nRemoved);
    FinishStolenSkin(*this, parentMesh, skin, nLod);
}
