// "Lighting:Style" Global of the leaf-mesh node: the foliage shades as soft volumes at several scales at once.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "model/TreeModel.h"
#include "nodes/LeafRoutines/GlobalLightingBlend.h"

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
    ApplyGlobalLightingBlend(blend, *pModel, skin, 0, uiCount);
}
