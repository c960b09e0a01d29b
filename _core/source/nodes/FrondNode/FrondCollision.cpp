// The frond in the model's collision and shade-pruning pass: whether it takes part, the record it registers
// (its box, weight, pivot distance and shade threshold), and the collapse of its geometry when the pass
// removes it. Both run on the collision thread and write only the pass's map or the frond's own vertices.
#include "nodes/FrondNode/FrondNode.h"

#include "generators/Generator.h"
#include "model/CollisionRecords.h"
#include "model/TreeModel.h"
#include "nodes/core/SkinKnockOut.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t c_uiFrondCollisionRemoved =
    CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;
} // namespace

bool CFrondNode::TakesPartInCollision() const
{
    return true;
}

void CFrondNode::RestoreCollisionPositions(CollisionMap& mapCollision, bool /*bRestore*/)
{
    // 1.
    if (IsHiddenOrConcealed() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed()) ||
        TestState(c_uiFrondCollisionRemoved) || (m_sLod0.m_uiFlags & SFrondLod::c_uiInvalid) != 0)
        return;
    // 2.
    const int nStyle = GetEffectiveOption(eFrondRecordCollisionStyle);
    const int nShadeStyle = GetEffectiveOption(eFrondRecordShadePruningStyle);
    const float fThreshold = nShadeStyle != 0 ? GetEffectiveFloat(eFrondRecordShadePruningThreshold) : 0.0f;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (nStyle == 3 && !(pModel != nullptr && pModel->m_bShadePruning && nShadeStyle > 0 && fThreshold > 0.0f))
        return;
    // 3.
    CSkin& front = m_sLod0.m_cFront;
    if (front.m_pVertices == nullptr)
        return;

    // 4. The box over the vertices the triangles use.
    SCollisionRecord sRecord;
    for (uint32_t i = 0; i < front.m_uiNumIndices; ++i)
    {
        const uint32_t v = front.m_pIndices[i];
        if (v >= front.m_uiNumVertices)
            continue;
        const OxaVec3 p = front.m_pVertices[v].in_vPosition.GetXYZ();
        sRecord.m_vecBoxMin = OxaVec3(std::min(sRecord.m_vecBoxMin.x, p.x), std::min(sRecord.m_vecBoxMin.y, p.y),
                                      std::min(sRecord.m_vecBoxMin.z, p.z));
        sRecord.m_vecBoxMax = OxaVec3(std::max(sRecord.m_vecBoxMax.x, p.x), std::max(sRecord.m_vecBoxMax.y, p.y),
                                      std::max(sRecord.m_vecBoxMax.z, p.z));
    }
    const OxaVec3& a = sRecord.m_vecBoxMin;
    const OxaVec3& b = sRecord.m_vecBoxMax;
    const bool bFinite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x) &&
                         std::isfinite(b.y) && std::isfinite(b.z);
    const bool bValid = bFinite && a.x <= b.x && a.y <= b.y && a.z <= b.z && a.x != FLT_MAX && b.x != -FLT_MAX;
    const float fSide = bValid ? std::max({std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(b.z - a.z)}) : 0.0f;

    // 5. The record, filled by meaning: the frond counts on its own removal counter and takes nothing else
    // with it.
    const float f = GetAngleWithEdit();
    const uint32_t I = static_cast<uint32_t>(static_cast<int>(100.0f * m_vecPos.x) + static_cast<int>(100.0f * m_vecPos.y) +
                                             static_cast<int>(100.0f * m_vecPos.z) + static_cast<int>(500.0f * f)) %
                       (RandomTableSize - 1);
    sRecord.m_uiFirstIndex = 0;
    sRecord.m_fWeight = GetEffectiveFloat(eFrondRecordCollisionWeight) * RandomTable[I + 1];
    sRecord.m_fPivotDistance = fSide * GetEffectiveFloat(eFrondRecordCollisionPivotThreshold);
    sRecord.m_bIgnoreSiblings = false;
    CNode* pParent = GetParentNode();
    sRecord.m_pOwner = pParent;
    sRecord.m_pNode = this;
    sRecord.m_uiIndexCount = front.m_uiNumIndices;
    sRecord.m_bNoAnchor = true;
    sRecord.m_bKnockOutOnly = false;
    sRecord.m_bTakeParent = false;
    sRecord.m_fSphereScale = 0.1f;
    sRecord.m_bSphereTest = false;
    sRecord.m_bIgnoreParent = false;
    sRecord.m_pVertices = front.m_pVertices;
    sRecord.m_pIndices = front.m_pIndices;
    sRecord.m_bQuads = false;
    sRecord.m_fShadeThreshold = nShadeStyle == 2 ? -fThreshold : fThreshold;

    CNode* pGrandparent = pParent != nullptr ? pParent->GetParentNode() : nullptr;
    const OxaVec3 vecKey = pGrandparent != nullptr ? pGrandparent->m_vecPos : OxaVec3(0.0f, 0.0f, 0.0f);
    AppendCollisionRecord(mapCollision[vecKey], sRecord, nStyle, 0);
}

void CFrondNode::CollisionUpdate()
{
    KnockOutSkinTriangles(m_sLod0.m_cFront);
    if (GetNodeEffectiveBool(*this, eFrondRecordCollisionAlsoRemoveDescendants))
        CNode::CollisionUpdate();
}

bool CFrondNode::HasCollisionGeometry() const
{
    const int nStyle = GetEffectiveOption(eFrondRecordCollisionStyle);
    return nStyle != 2 && nStyle != 3;
}
