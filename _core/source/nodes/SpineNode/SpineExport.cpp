// What a computed spine node hands to the export geometry and to the passes that ask about its geometry: its
// skins of one level as export items with every vertex bound to a bone, its bones, its bounds, its collision
// capsule, its joint points, and its materials and mesh asset.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
// The item indices of a part's skins: 5k + offset.
constexpr int32_t c_nSpineItemBranch = 0;
constexpr int32_t c_nSpineItemFrondMesh = 1;
constexpr int32_t c_nSpineItemFrond = 2;
// The offsets keep the indices of different parts apart: the cap of part 2 is item 13.
constexpr int32_t c_nSpineItemCap = 3;

// The bone at spine parameter t: the last bone started by t, the attachment bone before the first.
int32_t SpineExportBoneAt(const std::vector<SBone>& vecBones, float t, int32_t nAttachment)
{
    // Relies on the bones being sorted by start parameter, since the search stops at the first
    // bone that starts after t. With bones starting at 0, 0.3 and 0.6, t = 0.5 gives the second
    // and t = 0.6 already the third.
    int32_t nBone = nAttachment;
    for (const SBone& sBone : vecBones)
    {
        if (sBone.m_fStartParameter > t)
            break;
        nBone = sBone.m_nID;
    }
    return nBone;
}

// Binds a whole skin rigidly to one bone; a part's missing skins may be passed as null.
void BindSpineSkin(CSkin* pSkin, int32_t nBone)
{
    if (pSkin != nullptr)
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            pSkin->m_pVertexData[i].nBoneId = nBone;
}

// Binds the vertices [nFirst, nFirst + nCount) of the skin, the part of the range inside it.
void BindSpineRange(CSkin* pSkin, int64_t nFirst, int64_t nCount, int32_t nBone)
{
    if (pSkin == nullptr || nFirst < 0 || nCount <= 0)
        return;
    // The sum is taken in 64 bits and cut at the skin's end: a range of 20 from vertex 90 in a
    // skin of 100 binds 90 to 99.
    const int64_t nEnd = std::min<int64_t>(nFirst + nCount, pSkin->m_uiNumVertices);
    for (int64_t i = nFirst; i < nEnd; ++i)
        pSkin->m_pVertexData[i].nBoneId = nBone;
}

bool SpineExportHasVertices(const CSkin* pSkin)
{
    return pSkin != nullptr && pSkin->m_uiNumVertices > 0;
}

float SpineCapsuleAngle(const OxaVec3& a, const OxaVec3& b)
{
    // The angle between two vectors in degrees. A vector without length gives 0, and cosines that
    // rounding pushed beyond 1 or -1 are answered directly, because acos would return NaN for
    // them.
    const float r = a.Length() * b.Length();
    if (r == 0.0f)
        return 0.0f;
    const float c = Dot(a, b) / r;
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    return std::acos(c) * 57.295776f;
}
} // namespace

// Exports the level the geometry is currently working on. For each part it settles the bones,
// writes a bone id into every vertex, adds the skins as items and registers the bones. The binding
// comes before the items so that a skin is handed over with its bone ids in place.
void CSpineNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this))
        return;
    const int nLod = pGeometry->CurrentLod;
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecLods.size() || !IsShownWithAncestors(false))
        return;
    SSpineLod& sLod = m_vecLods[static_cast<size_t>(nLod)];
    const SSpineLod& sFirst = m_vecLods.front();

    // The parent's bone at the place where this node is attached; a node without a parent uses 0.
    int32_t nAttachment = 0;
    if (const CNode* pParent = GetParentNode())
        nAttachment = pParent->GetBoneAt(m_uiSeedId, GetAbsoluteStartPercent() + GetPlacementOffset(ePlacementEditPosition),
                                         GetPlacementOffset(ePlacementEditPosition));

    const bool bLeafStyle = GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesLeafStyleFronds);
    // One item is refilled for every skin of every part, so a field set for one kind of skin has
    // to be reset before the next kind.
    STreeGeometryItem sItem;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    sItem.LightmapWeight = GetNodeEffectiveFloat(*this, eSpineRecordLightmapWeight);
    sItem.LightmapWeightSlot = &m_pPropertyValues[eSpineRecordLightmapWeight];
    if (m_pGenerator != nullptr)
        if (OxaProperty* pProperty = m_pGenerator->GetPropertyByIndex(eSpineRecordLightmapWeight);
            pProperty != nullptr && pProperty->IsSplineProperty())
            sItem.LightmapWeightCurve = static_cast<CSplineProperty*>(pProperty);

    // The spine of the node is its main part's, for the exporters' spine curves and node frames.
    if (GetPartCount() > 0 && sLod.m_apParts[0] != nullptr)
        sItem.SpinePoints = &sLod.m_apParts[0]->m_vecPoints;
    for (int k = 0; k < GetPartCount(); ++k)
    {
        SSpinePart* pPart = sLod.m_apParts[k].get();
        if (pPart == nullptr)
            continue;
        // Bones are built on the first record only.
        if (nLod > 0)
        {
            // Copying the first record's bones gives every level the same bone ids. A part the
            // first record lacks ends up without bones and is bound as a whole to the fallback
            // bone.
            const SSpinePart* pSource = sFirst.m_apParts[k].get();
            pPart->m_vecBones = pSource != nullptr ? pSource->m_vecBones : std::vector<SBone>();
        }
        // The fallback bone of the part: the attachment bone for the main part, the main part's
        // last bone for a fork. Part 0 must be handled before the forks, because on higher levels
        // its bone list is filled in its own pass of this loop.
        int32_t f = nAttachment;
        if (k > 0 && sLod.m_apParts[0] != nullptr && !sLod.m_apParts[0]->m_vecBones.empty())
            f = sLod.m_apParts[0]->m_vecBones.back().m_nID;

        CSkin* pBranch = pPart->m_pBranchSkin.get();
        CSkin* pFrond = pPart->m_pFrondSkin.get();
        CSkin* pMesh = pPart->m_pFrondMeshSkin.get();
        CSkin* pCap = pPart->m_pCap != nullptr ? &pPart->m_pCap->m_cSkin : nullptr;
        const std::vector<SBone>& vecBones = pPart->m_vecBones;
        if (vecBones.empty())
            for (CSkin* pSkin : {pBranch, pFrond, pMesh, pCap})
                BindSpineSkin(pSkin, f);
        else
        {
            const std::vector<SFrameVertex>& vecPoints = pPart->m_vecPoints;
            // The frond skin holds its blades one after another with equal vertex counts: 120
            // vertices and 3 blades make 40 per blade. Without blades the value stays 0 and the
            // strip is left out of the binding by points.
            const int64_t nBlade = pFrond != nullptr && pPart->m_nFrondCount > 0
                                       ? pFrond->m_uiNumVertices / pPart->m_nFrondCount
                                       : 0;
            for (size_t i = 0; i < vecPoints.size(); ++i)
            {
                const SFrameVertex& sPoint = vecPoints[i];
                // The first ring of the main part follows the attachment bone whatever its
                // parameter, so the base moves with the parent; later rings take the bone at their
                // own parameter.
                const int32_t nBone = k == 0 && i == 0 ? f : SpineExportBoneAt(vecBones, sPoint.m_fT, f);
                BindSpineRange(pBranch, sPoint.m_nFirstVertex, sPoint.m_nVertexCount, nBone);
                if (nBlade > 0)
                    for (int32_t b = 0; b < pPart->m_nFrondCount; ++b)
                        BindSpineRange(pFrond, b * nBlade + sPoint.m_anNodeWords[0], sPoint.m_anNodeWords[1], nBone);
            }
            // Mesh vertices don't belong to spine points, so each brings its own spine parameter;
            // vertices beyond the end of the parameter list take the fallback bone.
            if (pMesh != nullptr)
                for (uint32_t v = 0; v < pMesh->m_uiNumVertices; ++v)
                    pMesh->m_pVertexData[v].nBoneId =
                        v < pPart->m_pfMeshVertexParams.size()
                            ? SpineExportBoneAt(vecBones, pPart->m_pfMeshVertexParams[v], f)
                            : f;
            if (pCap != nullptr)
            {
                // The cap and the branch ring it closes must share a bone, or the seam would open
                // when the bones move. This has to follow the loop above, which may have given the
                // last ring an earlier bone.
                BindSpineSkin(pCap, vecBones.back().m_nID);
                if (!vecPoints.empty())
                    BindSpineRange(pBranch, vecPoints.back().m_nFirstVertex, vecPoints.back().m_nVertexCount,
                                   vecBones.back().m_nID);
            }
        }

        sItem.Part = k;
        sItem.WindGroup = false;
        sItem.MeshID = 0;
        // A skin is exported only if the level's flags allow its kind and it has vertices.
        if ((sLod.m_uiGeometryFlags & c_uGeometryNoBranch) == 0 && SpineExportHasVertices(pBranch))
        {
            sItem.Kind = eTreeGeometryBranches;
            sItem.MaterialID = m_nBranchMaterial;
            sItem.InstanceIndex = 5 * k + c_nSpineItemBranch;
            sItem.Skin = pBranch;
            pGeometry->AddSkinItem(sItem);
        }
        if ((sLod.m_uiGeometryFlags & c_uGeometryNoFronds) == 0)
        {
            sItem.Kind = bLeafStyle ? eTreeGeometryLeaves : eTreeGeometryFronds;
            sItem.MaterialID = m_nFrondMaterial;
            sItem.WindGroup = GetNodeEffectiveOption(*this, eSpineRecordWindGroup) == 1;
            // The mesh replaces the strip only when it has vertices, so a part never exports both.
            // The mesh id is set for the mesh alone.
            if (SpineExportHasVertices(pMesh))
            {
                sItem.InstanceIndex = 5 * k + c_nSpineItemFrondMesh;
                sItem.MeshID = GetMeshIndex();
                sItem.Skin = pMesh;
                pGeometry->AddSkinItem(sItem);
            }
            else if (SpineExportHasVertices(pFrond))
            {
                sItem.InstanceIndex = 5 * k + c_nSpineItemFrond;
                sItem.Skin = pFrond;
                pGeometry->AddSkinItem(sItem);
            }
            // Cleared again because the cap below uses the same item and has neither a wind group
            // nor a mesh.
            sItem.WindGroup = false;
            sItem.MeshID = 0;
        }
        if ((sLod.m_uiGeometryFlags & c_uGeometryNoCaps) == 0 && SpineExportHasVertices(pCap))
        {
            sItem.Kind = eTreeGeometryCaps;
            sItem.MaterialID = m_nCapMaterial;
            sItem.InstanceIndex = 5 * k + c_nSpineItemCap;
            sItem.Skin = pCap;
            pGeometry->AddSkinItem(sItem);
        }
        // Bones are registered even when the flags or empty skins kept every item of the part out.
        for (const SBone& sBone : vecBones)
            pGeometry->RegisterSpine(FindModelBone(sBone), this);
    }
}

// Grows the box by the skins of every level, not just one, so the bounds don't depend on the level
// being shown. Each level's own flags decide which kinds count, and the frond mesh goes before the
// strip as in the export. The cast is there only to call a method that isn't const.
void CSpineNode::AccumulateBounds(OxaBox& box) const
{
    CNode::AccumulateBounds(box);
    if (!const_cast<CSpineNode*>(this)->IsShownWithAncestors(false))
        return;
    for (const SSpineLod& sLod : m_vecLods)
        for (int k = 0; k < GetPartCount(); ++k)
        {
            const SSpinePart* pPart = sLod.m_apParts[k].get();
            if (pPart == nullptr)
                continue;
            if ((sLod.m_uiGeometryFlags & c_uGeometryNoBranch) == 0 && pPart->m_pBranchSkin != nullptr)
                pPart->m_pBranchSkin->ExpandBounds(box);
            if ((sLod.m_uiGeometryFlags & c_uGeometryNoFronds) == 0)
            {
                if (SpineExportHasVertices(pPart->m_pFrondMeshSkin.get()))
                    pPart->m_pFrondMeshSkin->ExpandBounds(box);
                else if (pPart->m_pFrondSkin != nullptr)
                    pPart->m_pFrondSkin->ExpandBounds(box);
            }
            if ((sLod.m_uiGeometryFlags & c_uGeometryNoCaps) == 0 && pPart->m_pCap != nullptr)
                pPart->m_pCap->m_cSkin.ExpandBounds(box);
        }
}

// Fits a capsule round the spine up to the parameter fFraction: vecStart is the first point,
// vecEnd moves along with the points visited, and the radius grows to cover them. On false the end
// points aren't meaningful; bKeep and fRadius are set in any case.
bool CSpineNode::GetCollisionCapsule(float fFraction, OxaVec3& vecStart, float& fRadius, bool& bKeep,
                                     OxaVec3& vecEnd) const
{
    bKeep = true;
    fRadius = 0.0f;
    if (!const_cast<CSpineNode*>(this)->IsShownWithAncestors(false) || m_vecLods.empty())
        return false;
    const SSpineLod& sLod = m_vecLods.front();
    const SSpinePart* pMain = sLod.m_apParts[0].get();
    if (pMain == nullptr || pMain->m_vecPoints.empty())
        return false;
    const bool bBranch =
        (sLod.m_uiGeometryFlags & c_uGeometryNoBranch) == 0 && SpineExportHasVertices(pMain->m_pBranchSkin.get());
    const bool bFrond =
        (sLod.m_uiGeometryFlags & c_uGeometryNoFronds) == 0 && SpineExportHasVertices(pMain->m_pFrondSkin.get());
    if (!bBranch && !bFrond)
        return false;

    const OxaVec3 S = pMain->m_vecPoints.front().m_vecPosition;
    vecStart = S;
    bool bTaken = false;
    for (int k = 0; k < GetPartCount(); ++k)
    {
        const SSpinePart* pPart = sLod.m_apParts[k].get();
        // A part that begins beyond the fraction adds nothing, so a short fraction leaves the
        // forks out.
        if (pPart == nullptr || pPart->m_vecPoints.empty() || pPart->m_vecPoints.front().m_fT > fFraction)
            continue;
        const SSpinePart* pLeft = sLod.m_apParts[1].get();
        const SSpinePart* pRight = sLod.m_apParts[2].get();
        for (size_t j = 0; j < pPart->m_vecPoints.size() && pPart->m_vecPoints[j].m_fT <= fFraction; ++j)
        {
            // On the main part the end is the point itself. Along the forks it is the midpoint
            // between the two points of equal index, so the capsule runs between them: (1, 0, 5)
            // and (-1, 0, 5) give (0, 0, 5). Where one fork has no such point, the end stays where
            // it was.
            if (k == 0)
                vecEnd = pPart->m_vecPoints[j].m_vecPosition;
            else if (pLeft != nullptr && pRight != nullptr && j < pLeft->m_vecPoints.size() &&
                     j < pRight->m_vecPoints.size())
                vecEnd = (pLeft->m_vecPoints[j].m_vecPosition + pRight->m_vecPoints[j].m_vecPosition) * 0.5f;
            const OxaVec3 D = pPart->m_vecPoints[j].m_vecPosition - S;
            const float A = SpineCapsuleAngle(D, vecEnd - S) * 0.017453292f;
            // The sine term is the point's distance from the capsule's axis, and twice the spine
            // radius is added. A fork point at (3, 0, 4) from the start, with the axis along z,
            // lies 3 off; a radius of 0.25 makes 3.5. On the main part the angle is 0 and only the
            // doubled radius counts.
            fRadius = std::max(fRadius, std::sin(A) * D.Length() + 2.0f * pPart->m_vecPoints[j].m_fRadius);
            bTaken = true;
        }
    }
    // Nodes with fronds get at least the half width of their fronds.
    if (GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesFrond))
        fRadius = std::max(fRadius, sLod.m_fFrondHalfWidth);
    if (bTaken)
    {
        // Both ends move back by the sink along the first point's axis, which keeps the capsule's
        // length and direction.
        const OxaVec3 vecSink = pMain->m_vecPoints.front().m_vecAxisC * GetScaledSink();
        vecStart -= vecSink;
        vecEnd -= vecSink;
    }
    return bTaken;
}

// Adds the node's start, if it has a parent, and for a forked node the joint where the forks leave
// the main part. The base class is called even when the node itself adds nothing.
void CSpineNode::CollectSpinePoints(std::vector<OxaVec3>& vecPoints)
{
    const bool bExcluded = TestState(c_uiStateCulled | c_uiStateCulledByGeneration);
    if (!IsHiddenOrConcealed() && !bExcluded && !m_vecLods.empty())
    {
        const SSpineLod& sLod = m_vecLods.front();
        const SSpinePart* pMain = sLod.m_apParts[0].get();
        if (pMain != nullptr && !pMain->m_vecPoints.empty() && GetParentNode() != nullptr)
            vecPoints.push_back(pMain->m_vecPoints.front().m_vecPosition);
        const SSpinePart* pLeft = sLod.m_apParts[1].get();
        const SSpinePart* pRight = sLod.m_apParts[2].get();
        if ((m_uiSpineFlags & c_uSpineBifurcated) != 0 && pMain != nullptr && !pMain->m_vecPoints.empty() &&
            pLeft != nullptr && !pLeft->m_vecPoints.empty() && pRight != nullptr && !pRight->m_vecPoints.empty())
            vecPoints.push_back((pMain->m_vecPoints.back().m_vecPosition + pLeft->m_vecPoints.front().m_vecPosition +
                                 pRight->m_vecPoints.front().m_vecPosition) *
                                0.3333f);
    }
    CNode::CollectSpinePoints(vecPoints);
}

// Takes the indices from the generator, not from the node's own three material fields; the set
// drops duplicates.
void CSpineNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

int CSpineNode::GetMaterialForProperty(int nCode, int& nUvArea)
{
    // The same value goes out for every property code, including those without a material, which
    // return 0.
    nUvArea = -10;
    switch (nCode)
    {
        case eSpineRecordMaterialsBranch:
            return m_nBranchMaterial;
        case eSpineRecordMaterialsCap:
            return m_nCapMaterial;
        case eSpineRecordMaterialsFrond:
            return m_nFrondMaterial;
        default:
            return 0;
    }
}

int CSpineNode::GetMeshInUse(int nPropertyIndex) const
{
    // Only the frond material property can have a mesh.
    return nPropertyIndex == eSpineRecordMaterialsFrond ? m_nFrondMeshInUse : 0;
}

int CSpineNode::GetMeshIndex() const
{
    // An offset of 0 looks up the node's own choice and -1 means no mesh, reported as 0. Any other
    // value is returned unchanged, so the result can be negative. AddToGeometry passes it on as
    // the mesh id of frond mesh items.
    switch (m_nMeshOffset)
    {
        case 0:
            return GetAuxPrimary(0);
        case -1:
            return 0;
        default:
            return m_nMeshOffset; // -2: the parent spine's mesh
    }
}

int CSpineNode::GetMeshPropertyIndex() const
{
    return eSpineRecordMaterialsFrond;
}

float CSpineNode::GetCollisionPriority() const
{
    // Long and thick spines rank highest: length 10 with radius 0.5 gives 5, the same as length 5
    // with radius 1.
    return m_fGeometryLength * m_fStartRadius;
}

int CSpineNode::GetGeometryType() const
{
    return 5;
}
