// The frond's lighting styles: "Local" turns every vertex frame by three fixed angles; "Global" blends each
// front normal with puffs from the skin's centre and from anchors up the ancestry, projectors and world up.
#include "nodes/FrondNode/FrondNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/GlobalLightingBlend.h"
#include "nodes/core/FrameRotation.h"

namespace
{
void TurnSkinFrames(CSkin& skin, const OxaMatrix3& mat)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& v = skin.m_pVertices[i];
        v.in_vNormal.SetXYZ(TransformByMatrix3x3(v.in_vNormal.GetXYZ(), mat));
        v.in_vBinormal.SetXYZ(TransformByMatrix3x3(v.in_vBinormal.GetXYZ(), mat));
        v.in_vTangent = TransformByMatrix3x3(v.in_vTangent, mat);
    }
}
} // namespace

void CFrondNode::ApplyLocalLighting(SFrondLod& sLod)
{
    const float U = GetEffectiveFloat(eFrondRecordLightingAdjustmentsUp);
    const float R = GetEffectiveFloat(eFrondRecordLightingAdjustmentsRight);
    const float O = GetEffectiveFloat(eFrondRecordLightingAdjustmentsOut);
    if (U == 0.0f && R == 0.0f && O == 0.0f)
        return;
    // Rx (Up) x Rz (-Out) x Ry (Right): Right turns a vector first, Up last.
    OxaMatrix3 mat;
    mat.RotateX(U * 180.0f);
    mat.RotateZ(-O * 180.0f);
    mat.RotateY(R * 180.0f);
    TurnSkinFrames(sLod.m_cFront, mat);
    TurnSkinFrames(sLod.m_cBack, mat);
}

void CFrondNode::ApplyGlobalLighting(SFrondLod& sLod)
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return;
    SGlobalLightingAdjustments sAdjust;
    sAdjust.fTiny = GetEffectiveFloat(eFrondRecordLightingGlobalAdjustmentsTiny);
    sAdjust.afAnchors[0] = GetEffectiveFloat(eFrondRecordLightingGlobalAdjustmentsSmall);
    sAdjust.afAnchors[1] = GetEffectiveFloat(eFrondRecordLightingGlobalAdjustmentsMedium);
    sAdjust.afAnchors[2] = GetEffectiveFloat(eFrondRecordLightingGlobalAdjustmentsLarge);
    sAdjust.afAnchors[3] = GetEffectiveFloat(eFrondRecordLightingGlobalAdjustmentsHuge);
    sAdjust.fProjectors = GetEffectiveFloat(eFrondRecordLightingGlobalAdjustmentsWorldProjectors);
    sAdjust.fWorldUp = GetEffectiveFloat(eFrondRecordLightingGlobalAdjustmentsWorldUp);
    CGlobalLightingBlend blend(pModel->m_sGlobalLighting, sAdjust);

    // The back skin keeps its normals: it was made from the unlit front.
    CSkin& skin = sLod.m_cFront;
    const uint32_t uiCount = skin.m_uiNumVertices;
    blend.Prepare(*this, skin, uiCount);
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec3 n = v.in_vNormal.GetXYZ();
        OxaVec3 m = blend.Target(v.in_vPosition.GetXYZ(), n, *pModel);
        if (m.Length() != 0.0f)
            m.Normalize();
        OxaMatrix3 mat = OxaMatrix3::FromColumns(n, v.in_vBinormal.GetXYZ(), v.in_vTangent);
        RotateFrameTowards(n, m, mat);
        v.in_vBinormal.SetXYZ(mat.GetColumn(1));
        v.in_vTangent = mat.GetColumn(2);
        // A blend that cancels out keeps the normal rather than leaving it without a direction.
        if (m.Length() != 0.0f)
            v.in_vNormal.SetXYZ(m);
    }
}
