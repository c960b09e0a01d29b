// What a frond built from a mesh asset offers through the mesh: the choice of the mesh level, children at the
// level's anchors, the colour and wind data of the frond's skin at an anchor, the wind level of its ribs and its
// share of the model's wind extents.
#include "nodes/FrondNode/FrondNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/ChildPlacement.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/MeshAnchorPlacements.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>

namespace
{
constexpr int32_t c_nFrondAnchorOutOfBounds = 62;

bool IsFrondMeshLevelUsable(const SMeshInfo& sMesh, int nLevel)
{
    // The sign is tested first, because a negative level would turn into a huge index in the cast.
    // A level that exists but has no vertices counts as unusable.
    return nLevel >= 0 && static_cast<size_t>(nLevel) < sMesh.Lods.size() &&
           !sMesh.Lods[static_cast<size_t>(nLevel)].Vertices.empty();
}

} // namespace

const OxaBezierSpline* CFrondNode::GetRecordProfileCurve(int nRecord) const
{
    return FindRecordProfile(m_pGenerator, nRecord);
}

// Evaluates the record's profile curve at x, with this node's own edit of the record unless
// bWithEdit is false. fMissing is handed on for the case of a missing curve. With edits on,
// nRecord indexes the property values unchecked and must be a valid record.
float CFrondNode::CurveValue(int nRecord, float x, float fMissing, bool bWithEdit) const
{
    const SNodeEdit* pEdit = bWithEdit ? FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex) : nullptr;
    return EvaluateRecordCurve(GetRecordProfileCurve(nRecord), pEdit, x, fMissing);
}

// Reads the first parent spline of the generator's property. Without a generator, a spline
// property or a parent spline the result is 1, which changes nothing when used as a factor.
float CFrondNode::ParentCurveValue(int nRecord, float x) const
{
    if (m_pGenerator == nullptr)
        return 1.0f;
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    OxaProperty* pProperty = static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[nRecord] : nullptr;
    // The type test has to come before the static_cast below, which does not check the type
    // itself.
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return 1.0f;
    const auto* pCurve = static_cast<const CSplineProperty*>(pProperty);
    return pCurve->m_vecParentSplines.empty() ? 1.0f : pCurve->m_vecParentSplines[0].Evaluate(nullptr, x);
}

bool CFrondNode::IsRibWindOn(int nRecord) const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    // A nonzero offset in the node's edit overrides the record's value: 1 switches the wind on,
    // any other offset switches it off. An offset of 0 leaves the decision to the value.
    if (pEdit != nullptr && pEdit->nOffset != 0)
        return pEdit->nOffset == 1;
    return sSlot.nValue != 0;
}

float CFrondNode::GetDynamicLodMeshValue() const
{
    return CurveValue(eFrondRecordDynamicLODMesh, 0.0f);
}

// Picks the mesh level for the detail value x, with 0 the finest. The result is c_nNoMeshLevel
// when the resolution curve gives nothing and the generator has no visible children. A mesh
// without levels still yields 0, so callers must test the result against the level count.
int CFrondNode::ChooseMeshLod(const SMeshInfo* pMesh, float x) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float e = pModel != nullptr ? std::clamp(pModel->m_fResolution, 0.0f, 1.0f) : 0.0f;
    const bool bPlaceholder = m_pGenerator != nullptr && m_pGenerator->m_bNoVisibleChildren;
    int o = GetOffsetInt(eFrondRecordMaterialMeshIndex);
    // Without a mesh the rule for three levels applies, and its result is returned without testing
    // whether the level is usable.
    const size_t nLevels = pMesh != nullptr ? pMesh->Lods.size() : 3;
    if (nLevels == 3)
    {
        o = std::clamp(o, 0, 2);
        const float m = CurveValue(eFrondRecordMaterialMeshResolution, e);
        if (m <= 0.0f && bPlaceholder)
            return c_nNoMeshLevel;
        const float fSpan = o <= 1 ? static_cast<float>(2 - o) : 0.0f;
        // With o = 0 and m = 1, x = 1 gives k = 2 and level 0, x = 0.5 gives k = 1 and level 1,
        // and x = 0 gives k = 0 and level 2. The offset shrinks the span and so limits the finest
        // level reached: with o = 1 and x = 1, k is 1 and the level stays 1.
        const int k = static_cast<int>(fSpan * m * x + 0.75f);
        const int nLevel = k < 2 ? std::min(2 - k, 2) : 0;
        if (pMesh == nullptr || nLevel <= 0 || IsFrondMeshLevelUsable(*pMesh, nLevel))
            return nLevel;
        // An unusable level falls back to the next finer usable one; level 0 is the last resort
        // and is not tested.
        return nLevel == 2 && IsFrondMeshLevelUsable(*pMesh, 1) ? 1 : 0;
    }

    const float m = CurveValue(eFrondRecordMaterialMeshResolution, e, 1.0f, false);
    if (m <= 0.0f && bPlaceholder)
        return c_nNoMeshLevel;
    const int n = static_cast<int>(nLevels);
    // Maps m * x from 0 to 1 onto the levels from coarsest to finest, rounded. With five levels
    // and m = 1, x = 0 gives 4, x = 0.5 gives 2 and x = 1 gives 0; the offset o is then added and
    // the sum capped at the last level.
    const int s = static_cast<int>(static_cast<float>(-(n - 1)) * (m * x) + static_cast<float>(n - 1) + 0.5f);
    const int nLevel = std::min(o + s, n - 1);
    if (nLevel <= 0)
        return 0;
    for (int nWalk = nLevel; nWalk >= 1; --nWalk)
        if (IsFrondMeshLevelUsable(*pMesh, nWalk))
            return nWalk;
    return 0;
}

// Finds the mesh level whose anchors the frond offers, or null when there is no mesh, no valid
// position or no built front skin. The level should be the one that record 0 was built from,
// because GetAnchorCorners uses its triangle offsets in that record's index list. The mesh asset
// owns the result.
const SMeshLod* CFrondNode::GetAnchorLevel() const
{
    if (m_nMeshId == c_nNoMesh || !TestState(c_uiStateValidPosition) || m_sLod0.m_cFront.m_uiNumVertices == 0)
        return nullptr;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(m_nMeshId) : nullptr;
    if (pMesh == nullptr)
        return nullptr;
    // -2 is "no level" (the placeholder), never an index.
    const int nLevel = ChooseMeshLod(pMesh, GetDynamicLodMeshValue());
    if (nLevel < 0 || static_cast<size_t>(nLevel) >= pMesh->Lods.size())
        return nullptr;
    return &pMesh->Lods[static_cast<size_t>(nLevel)];
}

bool CFrondNode::GetAnchorCorners(const SMeshLod& sLevel, int nAnchorIndex, uint32_t (&auiCorners)[3]) const
{
    if (nAnchorIndex < 0 || static_cast<size_t>(nAnchorIndex) >= sLevel.Anchors.size())
        return false;
    // Triangle is a position in the index list, not a triangle number: 6 means the entries 6, 7
    // and 8. In 64 bits, i + 2 cannot wrap past the bounds tests.
    const int64_t i = sLevel.Anchors[static_cast<size_t>(nAnchorIndex)].Triangle;
    // Anchors come from mesh files: the triangle's entries must lie inside the index lists of the level and of
    // the skin built from it.
    const CSkin& skin = m_sLod0.m_cFront;
    if (i < 0 || i + 2 >= static_cast<int64_t>(sLevel.Indices.size()) ||
        i + 2 >= static_cast<int64_t>(skin.m_uiNumIndices))
        return false;
    const uint32_t t = static_cast<uint32_t>(i);
    // A flipped frond's skin holds every triangle with its last two corners swapped.
    const bool bSwap = (m_uiFrondFlags & c_uiFrondFlipped) != 0;
    // Undoing the swap made by BuildMeshSkins puts the corners back in the mesh's order, so each
    // of the anchor's three weights meets its own corner.
    auiCorners[0] = skin.m_pIndices[t];
    auiCorners[1] = skin.m_pIndices[bSwap ? t + 2 : t + 1];
    auiCorners[2] = skin.m_pIndices[bSwap ? t + 1 : t + 2];
    return std::all_of(std::begin(auiCorners), std::end(auiCorners),
                       [&skin](uint32_t v) { return v < skin.m_uiNumVertices; });
}

void CFrondNode::ReportAnchorOutOfBounds() const
{
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nFrondAnchorOutOfBounds,
                      static_cast<CGrovanithBaseObject*>(const_cast<CFrondNode*>(this)));
}

bool CFrondNode::IsMeshBased() const
{
    return true;
}

// Queues children at the level's anchors. Without a usable level or a generator the queue stays as
// it was.
void CFrondNode::PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset,
                             int nAnchorChoice, float fFirst, float fLast)
{
    const SMeshLod* pLevel = GetAnchorLevel();
    if (pLevel == nullptr || pGenerator == nullptr)
        return;
    const std::vector<SMeshAnchor>& vecAnchors = pLevel->Anchors;
    AppendMeshAnchorPlacements(
        queue, this, pGenerator, uiSeedOffset, nAnchorChoice, fFirst, fLast, vecAnchors.size(),
        [&vecAnchors](size_t i) {
            return SMeshAnchorSlot{vecAnchors[i].PivotDistance, vecAnchors[i].AnchorId, vecAnchors[i].Side ? 1 : 0};
        },
        0.0f);
}

OxaVec3 CFrondNode::GetVertexColorAtAnchor(int nAnchorIndex, bool /*bEndPlacement*/, const OxaVec3& /*vecPos*/,
                                           float /*fPosition*/) const
{
    const SMeshLod* pLevel = GetAnchorLevel();
    if (pLevel == nullptr)
        return OxaVec3(0.0f, 0.0f, 0.0f);
    uint32_t auiCorners[3];
    if (!GetAnchorCorners(*pLevel, nAnchorIndex, auiCorners))
    {
        ReportAnchorOutOfBounds();
        return OxaVec3(0.0f, 0.0f, 0.0f);
    }
    const float* w = pLevel->Anchors[static_cast<size_t>(nAnchorIndex)].FirstWeights;
    OxaVec3 vecColor(0.0f, 0.0f, 0.0f);
    for (int c = 0; c < 3; ++c)
    {
        const uint32_t uiColor = m_sLod0.m_cFront.m_pVertices[auiCorners[c]].in_vColor;
        // The colour is packed with x in the lowest byte, as BuildMeshSkins writes it, and the top
        // byte is ignored. A channel of 255, 0 and 0 at the corners with weights 0.5, 0.25 and
        // 0.25 gives 0.5.
        vecColor += OxaVec3(static_cast<float>(uiColor & 0xFFu), static_cast<float>((uiColor >> 8) & 0xFFu),
                            static_cast<float>((uiColor >> 16) & 0xFFu)) *
                    (w[c] / 255.0f);
    }
    return vecColor;
}

// Blends the wind data of the anchor triangle's corners. nLevels is written only on that path;
// with the default block, or with the first vertex for a negative anchor index, the caller's value
// stays.
void CFrondNode::GetWindData(float* pWindData, int nAnchorIndex, int /*nChildIndex*/, int& nLevels, bool /*bFlag*/,
                             float /*fPosition*/) const
{
    const SMeshLod* pLevel = GetAnchorLevel();
    const auto defaultBlock = [pWindData] {
        GetDefaultWindDataForType(g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9, pWindData);
    };
    if (pLevel == nullptr)
        return defaultBlock();
    const CSkin& skin = m_sLod0.m_cFront;
    // Vertex 0 exists here, because GetAnchorLevel returns null for an empty front skin.
    if (nAnchorIndex < 0)
        return skin.m_pVertices[0].GetWindData(pWindData);
    uint32_t auiCorners[3];
    if (!GetAnchorCorners(*pLevel, nAnchorIndex, auiCorners))
    {
        ReportAnchorOutOfBounds();
        return defaultBlock();
    }
    const CNode* pParent = GetParentNode();
    // A parent may answer -1 for "no rib wind", as GetWindLevel here does, so the level is raised
    // to at least 0.
    nLevels = std::max(pParent != nullptr ? pParent->GetWindLevel() : 0, 0);
    const float* w = pLevel->Anchors[static_cast<size_t>(nAnchorIndex)].FirstWeights;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    InterpolateVertexWindDataBarycentric(skin.m_pVertices[auiCorners[0]], skin.m_pVertices[auiCorners[1]],
                                         skin.m_pVertices[auiCorners[2]], OxaVec3(w[0], w[1], w[2]),
                                         pModel != nullptr ? pModel->m_sWindConfig.Type : 0, pWindData);
}

int CFrondNode::GetWindLevel() const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const int t = pModel != nullptr ? pModel->m_sWindConfig.Type : 0;
    int nRecord = -1;
    int nLimit = 0;
    if (t == 7)
    {
        nRecord = eFrondRecordWindVFXRibsApplyBranchWind;
        nLimit = 4;
    }
    else if (t == 6)
    {
        nRecord = eFrondRecordWindGamesRibsApplyBranchWind;
        nLimit = 2;
    }
    if (nRecord < 0 || !IsRibWindOn(nRecord))
        return -1;
    const CNode* pParent = GetParentNode();
    const int L = pParent != nullptr ? pParent->GetWindLevel() : 0;
    // The ribs sit one level below the parent until the limit is reached: for type 6 a parent at 1
    // gives 2, and a parent at 2 gives 2 again.
    return L < nLimit ? L + 1 : L;
}

bool CFrondNode::AddOwnWindExtents(OxaVec3& /*vecPositionSum*/, int& /*nTrunkCount*/, float* /*pLevelScales*/,
                                   float& fLeafScale)
{
    if (!TestState(c_uiStateValidPosition) || TestState(c_uiStateCulledByGeneration | c_uiStateDeleted))
        return false;
    // Only the leaf scale is raised, never lowered: a frond of width 3 lifts a scale of 1 to 1.5
    // and leaves a scale of 2 alone.
    fLeafScale = std::max(fLeafScale, 0.5f * m_fMaxWidth);
    return true;
}
