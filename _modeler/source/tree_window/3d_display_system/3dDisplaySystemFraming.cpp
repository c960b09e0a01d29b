// Scene extents and framing: the bounds of everything shown, zooming every (or the current) viewport to the
// whole scene or to the selection, and the automatic clipping distances that follow the scene's size.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/3d_display_system/ProjectionMatrices.h"

#include <cmath>

namespace
{
// Widens every axis on which the box is flat by 0.1 on both sides.
void WidenFlatFramingAxes(OxaBox& box)
{
    // Reads the three components as an array, which relies on x, y and z lying one after the other
    // as floats in the vector.
    float* afMin = &box.m_vecMin.x;
    float* afMax = &box.m_vecMax.x;
    for (int nAxis = 0; nAxis < 3; ++nAxis)
        if (afMin[nAxis] == afMax[nAxis])
        {
            // An axis from 0 to 0 becomes -0.1 to 0.1, so later steps find a size to work with.
            // The comparison is exact: an axis that is merely very thin is not widened.
            afMin[nAxis] -= 0.1f;
            afMax[nAxis] += 0.1f;
        }
}

// The measure behind the automatic clipping distances: a box with sides 20, 30 and 60 gives 70,
// and from that a near distance of 0.07 and a far one of 840.
float FramingDiagonal(const OxaBox& box)
{
    return (box.m_vecMax - box.m_vecMin).Length();
}

// The object with the largest positive sum of its local box's edge lengths among those with a valid box (the
// first on a tie); null when none has a positive sum.
OxaDisplayObject* FindLargestFramingObject(const std::vector<OxaDisplayObject*>& vecObjects, bool bModelObjectsOnly)
{
    OxaDisplayObject* pLargest = nullptr;
    float fLargestSum = 0.0f;
    for (OxaDisplayObject* pObject : vecObjects)
    {
        if (bModelObjectsOnly && !pObject->IsModelObject())
            continue;
        const OxaBox& box = pObject->GetBoundingBox();
        if (!box.IsValid())
            continue;
        const OxaVec3 vecSize = box.m_vecMax - box.m_vecMin;
        // A sum and not a volume, so flat objects can win too: 10 by 10 by 0 counts 20 and beats a
        // cube of side 5 with 15.
        const float fSum = vecSize.x + vecSize.y + vecSize.z;
        if (fSum > fLargestSum)
        {
            fLargestSum = fSum;
            pLargest = pObject;
        }
    }
    return pLargest;
}

// The vector turned by the matrix's rotation and scale, without its translation.
OxaVec3 TurnFramingVector(const OxaVec3& vec, const OxaMatrix4& mat)
{
    // Subtracting the transformed origin cancels the translation. A matrix that doubles and shifts
    // x by 5 takes (1, 0, 0) to 7 and the origin to 5, which leaves 2.
    return TransformPointByMatrix4(vec, mat) - TransformPointByMatrix4(OxaVec3(), mat);
}
} // namespace

// Returns a box that is valid and has no flat axis, so callers can frame it or take its diagonal
// without a test of their own.
OxaBox C3dDisplaySystem::ComputeSceneExtents()
{
    OxaBox box;
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
    {
        if (pObject == m_pTreeModel)
        {
            // The model's own box stands for its nodes.
            if (m_pTreeModel->GetBoundingBox().IsValid())
                box.ExpandToInclude(m_pTreeModel->GetBoundingBox());
        }
        else
        {
            pObject->AccumulateWorldBounds(box, false, OxaMatrix4());
        }
    }
    // With nothing to measure a fixed box of 40 by 40 by 55 stands in for the scene.
    if (m_vecDisplayObjects.empty() || !box.IsValid())
        return OxaBox(OxaVec3(-20.0f, -20.0f, -5.0f), OxaVec3(20.0f, 20.0f, 50.0f));
    WidenFlatFramingAxes(box);
    return box;
}

void C3dDisplaySystem::ApplyIconSettings()
{
    for (SViewportCamera* pView : m_apCameras)
    {
        pView->m_fIconScale = m_f3dIconScale;
        // One hundredth of the far distance times the icon scale: a far distance of 840 and a
        // scale of 1 give 8.4. It is computed here and not followed later, so this has to run
        // after m_fFarClip has changed, as ZoomAll does.
        pView->m_fIconDistance = m_fFarClip * 0.01f * m_f3dIconScale;
        pView->m_nWindIconMode = m_n3dIcons;
    }
}

// Frames the whole scene. The lock tested is that of the current viewport alone, and it stops the
// zoom for all of them.
void C3dDisplaySystem::ZoomAll(bool bAllViewports)
{
    if (m_apProjections[m_nCurrentViewport]->m_bLocked)
        return;
    m_boxSceneExtents = ComputeSceneExtents();
    OxaVec3 vecDirection(1.0f, -1.0f, 0.0f);
    OxaVec3 vecUp(0.25f, 0.25f, 1.0f);

    std::vector<OxaDisplayObject*> vecObjects;
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        pObject->CollectObjects(vecObjects, false);
    if (vecObjects.empty())
    {
        const OxaVec3 vecCentre = (m_boxSceneExtents.m_vecMin + m_boxSceneExtents.m_vecMax) * 0.5f;
        const OxaVec3 vecHalf = (m_boxSceneExtents.m_vecMax - m_boxSceneExtents.m_vecMin) * 0.5f;
        // Without any object the box grows to five times its size around its centre: the fallback
        // box becomes (-100, -100, -115) to (100, 100, 160).
        m_boxSceneExtents = OxaBox(vecCentre - vecHalf * 5.0f, vecCentre + vecHalf * 5.0f);
    }
    else if (OxaDisplayObject* pLargest = FindLargestFramingObject(vecObjects, true); pLargest != nullptr)
    {
        pLargest->GetFramingVectors(vecDirection, vecUp);
        // Always seen from (1, -1) across; only the elevation comes from the object, and the up vector leans
        // twenty times more to the vertical.
        const float fLength = GetBoxLongestExtent(m_boxSceneExtents);
        // The common length factor drops out in Normalize; what counts is the ratio 1 : -1 : z. An
        // object's z of 0.5 gives about (0.67, -0.67, 0.33).
        vecDirection = OxaVec3(0.1f * fLength, -0.1f * fLength, 0.1f * fLength * vecDirection.z);
        vecUp = OxaVec3(0.1f * fLength * vecUp.x, 0.1f * fLength * vecUp.y, 2.0f * fLength * vecUp.z);
        vecDirection.Normalize();
        vecUp.Normalize();
    }

    for (int nPosition = 0; nPosition < c_nPositions; ++nPosition)
    {
        if (!bAllViewports && nPosition != m_nCurrentViewport)
            continue;
        // ZoomExtents is given no box, so the projection must have the new extents first.
        m_apProjections[nPosition]->SetExtents(m_boxSceneExtents);
        m_apProjections[nPosition]->ZoomExtents(vecDirection, vecUp, m_fZoomSelectedBias);
    }
    m_bViewChanged = true;
    // While a document loads the clipping distances stay as they are, although the view itself is
    // framed.
    if (!m_vecDisplayObjects.empty() && !g_pSysApp->IsLoadingDocument())
    {
        const float fDiagonal = FramingDiagonal(m_boxSceneExtents);
        m_fNearClip = 0.001f * fDiagonal;
        m_fFarClip = 12.0f * fDiagonal;
    }
    ApplyIconSettings();
    g_pSysApp->RequestRedrawAll();
}

// Frames the box around the selected objects and, in the tree model, around either the edit node
// or the nodes of the selected generators. As in ZoomAll, a locked current viewport stops
// everything.
void C3dDisplaySystem::ZoomSelected(bool bAllViewports)
{
    if (m_apProjections[m_nCurrentViewport]->m_bLocked)
        return;
    m_boxSceneExtents = ComputeSceneExtents();

    std::vector<OxaDisplayObject*> vecSelected;
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        pObject->CollectSelected(vecSelected);
    OxaBox boxSelection;
    for (OxaDisplayObject* pObject : vecSelected)
        boxSelection.ExpandToInclude(pObject->GetWorldBounds(false));
    if (m_pTreeModel != nullptr)
    {
        // An edit node takes precedence: the nodes of selected generators are then left out of the
        // box.
        if (m_pTreeModel->m_pEditNode != nullptr)
        {
            boxSelection.ExpandToInclude(m_pTreeModel->m_pEditNode->GetBoundingBox());
        }
        else
        {
            std::vector<CGenerator*> vecGenerators;
            m_pTreeModel->GetSelectedGenerators(vecGenerators);
            for (CGenerator* pGenerator : vecGenerators)
                for (CNode* pNode : pGenerator->m_vecNodes)
                    if (pNode != nullptr)
                        boxSelection.ExpandToInclude(pNode->GetBoundingBox());
        }
    }
    // With nothing selected the view stays put; only the scene extents have been measured anew.
    if (!boxSelection.IsValid())
        return;

    WidenFlatFramingAxes(m_boxSceneExtents);
    // These defaults hold when no selected object has a box with a size, for instance when the
    // selection consists of nodes alone.
    OxaVec3 vecDirection(1.0f, 0.0f, 0.0f);
    OxaVec3 vecUp(0.0f, 1.0f, 2.0f);
    if (OxaDisplayObject* pLargest = FindLargestFramingObject(vecSelected, false); pLargest != nullptr)
    {
        pLargest->GetFramingVectors(vecDirection, vecUp);
        const float fLength = GetBoxLongestExtent(boxSelection);
        vecDirection = vecDirection * (0.1f * fLength);
        vecUp = vecUp * (0.1f * fLength);
        const OxaMatrix4 matFirst = vecSelected.front()->GetWorldMatrix();
        vecDirection = TurnFramingVector(vecDirection, matFirst);
        vecUp = TurnFramingVector(vecUp, matFirst);
        // Normalised after the turn, because the matrix can bring in a scale besides the length
        // factor above.
        vecDirection.Normalize();
        vecUp.Normalize();
    }
    if (!m_vecDisplayObjects.empty())
    {
        // Taken from the whole scene and not from the selection, so that zooming in on a small
        // part does not pull the far distance in on everything around it.
        const float fDiagonal = FramingDiagonal(m_boxSceneExtents);
        m_fNearClip = 0.001f * fDiagonal;
        m_fFarClip = 12.0f * fDiagonal;
    }
    for (int nPosition = 0; nPosition < c_nPositions; ++nPosition)
        if (bAllViewports || nPosition == m_nCurrentViewport)
            m_apProjections[nPosition]->ZoomToBox(boxSelection, vecDirection, vecUp, m_fZoomSelectedBias);
    m_bViewChanged = true;
}

// A cautious test for whether a box can appear in a viewport: false only for an invalid box or one
// the clip volume test rules out, true whenever it cannot tell. Callers may skip work on false but
// must not read true as visible.
bool C3dDisplaySystem::ViewportMaySee(int nPosition, const OxaBox& box)
{
    if (!box.IsValid())
        return false;
    CProjection* pProjection = m_apProjections[nPosition];
    auto* pCamera =
        pProjection->GetProjectionType() == 0 ? dynamic_cast<C3dCamera*>(pProjection->GetCamera()) : nullptr;
    // Only a perspective with a C3dCamera is tested; for any other projection the answer is yes.
    if (pCamera == nullptr)
        return true;
    // The matrices the perspective's next frame applies: its camera's, and the frame's clipping pair.
    float fNear = 0.0f;
    float fFar = 0.0f;
    GetClippingPair(fNear, fFar);
    double adPerspective[16];
    PerspectiveMatrix(pCamera->m_pFieldOfView->GetFloat(), pProjection->m_fAspectRatio, fNear, fFar, adPerspective);
    OxaMatrix4 matView;
    pCamera->GetMatrix(matView);
    // The camera's matrix places the camera in the scene; its inverse takes scene points into the
    // camera's space.
    matView.Invert();
    double adView[16];
    for (int i = 0; i < 16; ++i)
        adView[i] = matView.m[i];
    double adClip[16];
    // The view goes in as the second factor, since a point passes through it before the
    // perspective.
    MultiplyMatrices(adPerspective, adView, adClip);
    return ClipVolumeMayHoldBox(adClip, box);
}
