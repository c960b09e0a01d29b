// "Lighting:Style" Global of the leaf-mesh node: the foliage shades as soft volumes at several scales at once.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "model/TreeModel.h"
#include "nodes/LeafRoutines/GlobalLightingBlend.h"
#include "nodes/LeafRoutines/LeafFrame.h"

void CLeafMeshNode::ApplyGlobalLeafLighting(CSkin& skin)
{
    const CTreeModel* pModel = GetLeafTreeModel();
    if (pModel == nullptr)
        return;

    // 1. Weights: the model's with the leaf's own adjustment.
    SGlobalLightingAdjustments sAdjust;
    sAdjust.fTiny = GetEffectiveFloat(eRecordGlobalTiny);
    sAdjust.afAnchors[0] = GetEffectiveFloat(eRecordGlobalSmall);
    sAdjust.afAnchors[1] = GetEffectiveFloat(eRecordGlobalMedium);
    sAdjust.afAnchors[2] = GetEffectiveFloat(eRecordGlobalLarge);
    sAdjust.afAnchors[3] = GetEffectiveFloat(eRecordGlobalHuge);
    sAdjust.fProjectors = GetEffectiveFloat(eRecordGlobalProjectors);
    sAdjust.fWorldUp = GetEffectiveFloat(eRecordGlobalWorldUp);
    CGlobalLightingBlend blend(pModel->m_sGlobalLighting, sAdjust);

    // 2. and 3. The centre of the leaf's own box, the anchors up the hierarchy.
    const uint32_t uiCount = skin.m_uiNumVertices;
    blend.Prepare(*this, skin, uiCount);

    // 4. Each vertex's normal bent toward the weighted directions.
    for (uint32_t uiVertex = 0; uiVertex < uiCount; ++uiVertex)
    {
        SSkinVertex& sVertex = skin.m_pVertices[uiVertex];
        const OxaVec3 n = sVertex.in_vNormal.GetXYZ();
        OxaVec3 m = blend.Target(sVertex.in_vPosition.GetXYZ(), n, *pModel);
        // Directions that cancel out leave the normal as it was rather than without a direction.
        if (m.Length() == 0.0f)
            continue;
        m.Normalize();

        const float fAngle = AngleBetweenDegrees(n, m);
        if (fAngle > 0.001f)
        {
            // A reversed pair turns about an axis across the normal, never through a mirror.
            const OxaVec3 vecAxis = LeafTurnAxis(n, m);
            sVertex.in_vBinormal.SetXYZ(TurnLeafVector(sVertex.in_vBinormal.GetXYZ(), vecAxis, fAngle));
            sVertex.in_vTangent = TurnLeafVector(sVertex.in_vTangent, vecAxis, fAngle);
        }
        sVertex.in_vNormal.SetXYZ(m);
    }
}
