// The tree window's answers to the model and the object framework about what its view shows (objects going
// away, several removed at once, the window becoming the active one) and its animation tick, which tells the
// main window whether to keep drawing.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "tree_window/TreeWindow.h"

void CTreeWindow::OnObjectDeleted(OxaBase* pObject)
{
    auto* pDisplayObject = dynamic_cast<OxaDisplayObject*>(pObject);
    if (pDisplayObject == nullptr)
        return;
    CTreeModel& model = GetModel();
    // The model may have let go of its node under edit already; the view still knows it.
    const bool bEditNode = pDisplayObject == model.m_pEditNode || pDisplayObject == m_DisplaySystem.m_pEditNode;
    m_DisplaySystem.RemoveObject(pDisplayObject);
    if (!bEditNode)
        return;
    m_bEditNodeLost = true;
    m_DisplaySystem.m_nodeManipulator.ClearHandles();
    m_DisplaySystem.m_pEditNode = nullptr;
    model.SetEditNode(nullptr);
}

void CTreeWindow::RemoveObjects(const std::vector<OxaBase*>& vecObjects)
{
    for (OxaBase* pObject : vecObjects)
        if (auto* pDisplayObject = dynamic_cast<OxaDisplayObject*>(pObject))
            m_DisplaySystem.RemoveObject(pDisplayObject);
    m_DisplaySystem.RefreshManipulator();
}

void CTreeWindow::OnActivated()
{
    m_DisplaySystem.m_pPlacingObject = nullptr;
    m_DisplaySystem.m_nPlacingMode = 0;
    g_pSysApp->RequestRedrawAll();
    CTreeModel& model = GetModel();
    model.m_bRebuildBuffers = true;
    // A node under edit that is no longer selected, nor through its generator, is edited no more.
    if (CNode* pNode = model.m_pEditNode; pNode != nullptr && !pNode->IsSelected())
        if (CGenerator* pGenerator = pNode->GetGenerator(); pGenerator == nullptr || !pGenerator->IsSelected())
        {
            m_DisplaySystem.m_nodeManipulator.ClearHandles();
            m_DisplaySystem.m_pEditNode = nullptr;
            model.SetEditNode(nullptr);
        }
}

bool CTreeWindow::UpdateAnimation()
{
    CTreeModel& model = GetModel();
    const float fNow = g_pSysApp->GetElapsedSeconds();
    bool bResult = false;
    const bool bViewAnimating = m_DisplaySystem.IsAnimating();
    if (bViewAnimating)
    {
        m_DemoCamera.Animate(fNow, model.GetBoundingBox());
        g_pSysApp->RequestRedrawAll();
        bResult = true;
    }
    // The manipulator's ghosting blends over the quarter second before m_fFadeEnd.
    const bool bFading = fNow <= m_fFadeEnd;
    if (bFading)
    {
        m_fFadeValue = m_fFadeStart + (m_fFadeTarget - m_fFadeStart) * (fNow - (m_fFadeEnd - 0.25f)) * 4.0f;
        bResult = true;
    }
    else
        m_fFadeValue = m_fFadeTarget;
    const bool bWind = model.IsWindOn();
    const bool bKeep = bWind || model.m_bAnimating || m_fFadeEnd > fNow;
    bool bCapture = false;

    OxaProperty* pStyle = FindProperty("Capture Camera:Style");
    if (pStyle != nullptr && pStyle->GetClampedInt() == 1)
    {
        if (m_fCaptureStart < 0.0f)
            m_fCaptureStart = fNow;
        else
        {
            const float fStep = fNow - m_fCaptureStart;
            const float fPitch = static_cast<float>(Property("Capture Camera:Light pitch").GetFloat()) * 10.0f * fStep;
            const float fAzimuth =
                static_cast<float>(Property("Capture Camera:Light azimuth").GetFloat()) * 10.0f * fStep;
            if (model.m_pLight != nullptr && (fPitch != 0.0f || fAzimuth != 0.0f))
            {
                OxaMatrix3 matRotation;
                matRotation.RotateAxisAngle(model.m_pLight->GetRotation());
                matRotation.RotateX(fPitch);
                matRotation.RotateZ(fAzimuth);
                model.m_pLight->SetRotation(matRotation.GetAxisAngle());
            }
            m_fCaptureStart = fNow;
        }
        bCapture = true;
        bResult = true;
    }
    else
    {
        m_fCaptureStart = -1.0f;
        bResult = bResult || bKeep;
    }
    // The wind alone keeps drawing at the wind's own pace; everything else wants every frame.
    m_bAnimationFrames = bViewAnimating || bFading || bCapture || model.m_bAnimating || m_fFadeEnd > fNow;
    model.m_bAnimating = false;
    return bResult;
}
