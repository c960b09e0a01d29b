// A surface mesh in the model's collision and shade-pruning pass: the record of its main skin and the collapse
// of its skins when the pass removes it. Both run on the collision thread and write only the pass's map or the
// node's own vertices.
#include "nodes/SurfaceMesh/SurfaceMeshNode.h"

#include "generators/Generator.h"
#include "model/CollisionRecords.h"
#include "model/TreeModel.h"
#include "nodes/core/SkinKnockOut.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t c_uiSurfaceCollisionRemoved =
    CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;
} // namespace

bool CSurfaceMeshNode::TakesPartInCollision() const
{
    return true;
}

void CSurfaceMeshNode::RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore)
{
    // 1.
    if (IsHiddenOrConcealed() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed()) ||
        TestState(c_uiSurfaceCollisionRemoved))
        return;
    // 2.
    const SSurfaceMeshRecords& r = GetSurfaceRecords();
    const int nStyle = EffectiveOption(r.nCollisionStyle);
    const int nShadeStyle = EffectiveOption(r.nShadeStyle);
    const float fThreshold = nShadeStyle != 0 ? EffectiveFloat(r.nShadeThreshold) : 0.0f;
    const CTreeModel* pModel = GetSurfaceTreeModel();
    if (nStyle == 3 && !(pModel != nullptr && pModel->m_bShadePruning && nShadeStyle > 0 && fThreshold > 0.0f))
        return;
    // 3.
    CSkin& skin = MainSkin();
    if (m_sLod0.m_bEmpty || skin.m_pVertices == nullptr)
        return;
    // 4.
    if (bRestore)
        for (int i = 0; i < GetSkinsPerLevel(); ++i)
            if (m_sLod0.m_acSkins[i].m_pVertices != nullptr)
                m_sLod0.m_acSkins[i].RestorePositions();

    // 5. The box over the vertices the triangles use.
    SCollisionRecord sRecord;
    for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
    {
        const uint32_t v = skin.m_pIndices[i];
        if (v >= skin.m_uiNumVertices)
            continue;
        const OxaVec3 p = skin.m_pVertices[v].in_vPosition.GetXYZ();
        sRecord.m_vecBoxMin = OxaVec3(std::min(sRecord.m_vecBoxMin.x, p.x), std::min(sRecord.m_vecBoxMin.y, p.y),
                                      std::min(sRecord.m_vecBoxMin.z, p.z));
        sRecord.m_vecBoxMax = OxaVec3(std::max(sRecord.m_vecBoxMax.x, p.x), std::max(sRecord.m_vecBoxMax.y, p.y),
                                      std::max(sRecord.m_vecBoxMax.z, p.z));
    }
    const OxaVec3& a = sRecord.m_vecBoxMin;
    const OxaVec3& b = sRecord.m_vecBoxMax;
    const bool bValid = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x) &&
                        std::isfinite(b.y) && std::isfinite(b.z) && a.x <= b.x && a.y <= b.y && a.z <= b.z &&
                        a.x != FLT_MAX && b.x != -FLT_MAX;
    const float fSide = bValid ? std::max({b.x - a.x, b.y - a.y, b.z - a.z}) : 0.0f;

    // Products truncated towards zero, their 32-bit sum read unsigned: (-0.01, 0, 0) at angle 0 sums to -1.
    const float fAngle = GetAngleWithEdit();
    const uint32_t I = static_cast<uint32_t>(static_cast<int>(100.0f * m_vecPos.x) + static_cast<int>(100.0f * m_vecPos.y) +
                                             static_cast<int>(100.0f * m_vecPos.z) + static_cast<int>(500.0f * fAngle)) %
                       (RandomTableSize - 1);
    const float fSphere = EffectiveFloat(r.nCollisionSphere);
    sRecord.m_uiFirstIndex = 0;
    sRecord.m_fWeight = EffectiveFloat(r.nCollisionWeight) * RandomTable[I + 1];
    sRecord.m_fPivotDistance = fSide * EffectiveFloat(r.nCollisionPivot);
    sRecord.m_bIgnoreSiblings = nStyle == 1;
    CNode* pParent = GetParentNode();
    sRecord.m_pOwner = pParent;
    sRecord.m_pNode = this;
    sRecord.m_uiIndexCount = skin.m_uiNumIndices;
    sRecord.m_bNoAnchor = false;
    sRecord.m_bKnockOutOnly = nStyle == 2;
    sRecord.m_bTakeParent = false;
    sRecord.m_fSphereScale = fSphere * fSphere * fSphere * fSphere;
    sRecord.m_bSphereTest = false;
    sRecord.m_bIgnoreParent = true;
    sRecord.m_pVertices = skin.m_pVertices;
    sRecord.m_pIndices = skin.m_pIndices;
    sRecord.m_bQuads = false;
    sRecord.m_fShadeThreshold = nShadeStyle == 2 ? -fThreshold : nShadeStyle == 1 ? fThreshold : 0.0f;

    CNode* pGrandparent = pParent != nullptr ? pParent->GetParentNode() : nullptr;
    const OxaVec3 vecKey = pGrandparent != nullptr ? pGrandparent->m_vecPos : OxaVec3(0.0f, 0.0f, 0.0f);
    AppendCollisionRecord(mapCollision[vecKey], sRecord, nStyle, 0);
}

void CSurfaceMeshNode::CollisionUpdate()
{
    for (int i = 0; i < GetSkinsPerLevel(); ++i)
        KnockOutSkinTriangles(m_sLod0.m_acSkins[i]);
    CNode::CollisionUpdate();
}

bool CSurfaceMeshNode::HasCollisionGeometry() const
{
    const int nStyle = EffectiveOption(GetSurfaceRecords().nCollisionStyle);
    return nStyle != 2 && nStyle != 3;
}
