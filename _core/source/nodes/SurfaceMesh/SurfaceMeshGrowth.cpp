// A surface mesh in the model's growth pass: how far it has grown at the growth frame, by its timing style, and
// its geometry rebuilt on the grown parent. Runs for one node at a time on the pass's workers; reads the parent
// and writes only the node.
#include "nodes/SurfaceMesh/SurfaceMeshNode.h"

#include "model/TreeModel.h"
#include "nodes/core/GrowthState.h"

#include <algorithm>
#include <cmath>

void CSurfaceMeshNode::ComputeGrowth()
{
    const auto hide = [this] {
        SetState(c_uiStateHiddenByGrowth, true);
        for (CSkin& skin : m_sLod0.m_acSkins)
            EmptySkin(skin);
    };
    // 1.
    SetState(c_uiStateHiddenByGrowth, false);
    SSurfaceGrowthState* pState = m_pGrowth.get();
    CNode* pParent = GetParentNode();
    const CTreeModel* pModel = GetSurfaceTreeModel();
    if (pState == nullptr || pState->m_uiValid == 0 || pParent == nullptr || pModel == nullptr)
        return hide();

    // 2.
    const SSurfaceMeshRecords& r = GetSurfaceRecords();
    SGrowthState P;
    pParent->GetGrowthInfo(P);
    const float fSpeed = EffectiveFloat(r.nGrowthSpeed);
    const float G = pModel->m_sTimelineData.m_fGrowthFrame;
    const float Lr = pModel->m_sTimelineData.m_fLeafRate;
    const float Br = pModel->m_sTimelineData.m_fBranchRate;
    const float fOffset = static_cast<float>(EffectiveInt(r.nGrowthOffset));
    const int nStyle = EffectiveOption(r.nGrowthStyle);
    const float u = pState->m_fParentPosition;
    // The speed curve at the elapsed frames; -1 before the start.
    const auto progress = [&](float fStart, bool bScaled) {
        if (!(G > fStart))
            return -1.0f;
        float x = (G - fStart) * fSpeed * Lr;
        if (bScaled)
            x = std::clamp(x / 0.333f, 0.0f, 1.0f);
        return ProfileValue(r.nGrowthSpeed, std::isnan(x) ? 0.0f : x);
    };

    float f = 0.0f;
    float fGrownPosition = 0.0f;
    if (!(pState->m_fSize > 0.0f)) // 3.
        f = 0.0f;
    else if (!P.bHasGrowth) // 4.
    {
        pState->m_fStartFrame = fOffset;
        f = progress(pState->m_fStartFrame, true);
    }
    else if (nStyle == 0) // 5.
    {
        const float fParentStart = pParent->GetGrowthDelay(P.fFullSize * u);
        pState->m_fStartFrame = fParentStart + fOffset;
        fGrownPosition = P.fSize > 0.0f ? u : 0.0f;
        f = fParentStart == -1.0f ? -1.0f : progress(pState->m_fStartFrame, false);
    }
    else if (nStyle == 1)
    {
        // A parent that does not move starts the node at the parent's own start.
        const float fParentRate = Br * P.fSpeedScale;
        const float fLead =
            fParentRate != 0.0f ? EffectiveFloat(r.nGrowthStart) * P.fFullSize / fParentRate : 0.0f;
        pState->m_fStartFrame =
            std::max(P.fStartTime + fLead + fOffset, pParent->GetGrowthDelay(P.fFullSize * (1.0f - u)));
        f = progress(pState->m_fStartFrame, true);
    }
    else if (nStyle == 2)
    {
        f = P.fGrownFraction;
        pState->m_fStartFrame = P.fStartTime;
    }

    // 6.
    pState->m_fGrowthFraction = f;
    pState->m_fHeightTransition = ProfileValue(r.nGrowthHeight, f);
    if (f <= 0.0f || pParent->TestState(c_uiStateHiddenByGrowth))
        return hide();
    pState->m_fGrownParentPosition = nStyle == 0 && P.bHasGrowth ? fGrownPosition : u * P.fGrownFraction;
    OxaVec3 vecPoint(0.0f, 0.0f, 0.0f);
    OxaMatrix3 matFrame;
    OxaVec3 vecDirection(0.0f, 0.0f, 0.0f);
    if (!pParent->EvaluateGrowthFrame(-1, vecPoint, matFrame, vecDirection, pState->m_fGrownParentPosition,
                                      pState->m_fAngleFraction))
        return hide();
    pState->m_matGrownFrame = matFrame;
    pState->m_vecGrownDirection = vecDirection;
    m_vecPlacementPoint = KeepsGrownAttachmentPoint() ? vecPoint : m_vecPos;
    // The re-snap along the grown frame's Y axis; an axis of length 0 casts nothing.
    const OxaVec3 vecAxis = TransformByMatrix3x3(OxaVec3(0.0f, 1.0f, 0.0f), matFrame);
    float t = 0.0f;
    OxaVec3 vecNormal;
    uint32_t uiTriangle = 0;
    float fU = 0.0f, fV = 0.0f;
    if (vecAxis.Length() > 0.0f &&
        CastAtParentSurface(vecPoint, vecAxis.Normalized(), t, vecNormal, uiTriangle, fU, fV))
        vecPoint = vecPoint + vecAxis.Normalized() * t;
    pState->m_vecGrownPosition = vecPoint;
    m_bGrowthRebuild = true;
    RebuildGrownGeometry();
    m_bGrowthRebuild = false;
}
