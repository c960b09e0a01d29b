// The stitch's tools in node editing mode: the dispatcher of its buttons, Center in the parent's cross-section,
// Orient to the look vector, and the band's texture generation and material creation. The anchor edits they
// write are in the parent's frame, the frame the node core applies them in.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include "assets/Assets.h"
#include "forces/RayCast.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/MeshCentring.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int c_nTextureSizeRecord = 42; // "Band Region:Band Material:Texture size"

// The parent's placement node, or null.
CNode* ToolPlacementNode(const CNode& node)
{
    CNode* pParent = node.GetParentNode();
    return pParent != nullptr ? pParent->AsNode() : nullptr;
}
} // namespace

OxaMatrix3 CStitchNode::GetAnchorFrame() const
{
    const CNode* pPlacement = ToolPlacementNode(*this);
    return pPlacement != nullptr ? pPlacement->m_matFrame : OxaMatrix3();
}

void CStitchNode::SetAnchorEdit(int nEdit, float fValue)
{
    OxaProperty* pRow = m_pNodeEditProperties != nullptr ? m_pNodeEditProperties->m_apPlacement[nEdit] : nullptr;
    if (pRow == nullptr)
        return;
    double dLow = 0.0, dHigh = 0.0;
    double dValue = fValue;
    if (pRow->GetRange(dLow, dHigh) && dLow < dHigh)
        dValue = std::clamp(dValue, dLow, dHigh);
    if (pRow->GetFloat() != dValue)
        pRow->SetAsFloat(dValue);
}

float CStitchNode::GetAnchorEdit(int nEdit)
{
    OxaProperty* pRow = m_pNodeEditProperties != nullptr ? m_pNodeEditProperties->m_apPlacement[nEdit] : nullptr;
    return pRow != nullptr ? static_cast<float>(pRow->GetFloat()) : 0.0f;
}

void CStitchNode::SetAnchorRotation(const OxaMatrix3& matFrame)
{
    // The node core turns the parent's frame A by the anchor rotation L: A L = the frame wanted.
    OxaMatrix3 matInverse = GetAnchorFrame();
    matInverse.Invert();
    const OxaVec4 vecAxisAngle = MultiplyMatrix3x3(matInverse, matFrame).GetAxisAngle();
    float fAngle = vecAxisAngle.w;
    while (fAngle > 180.0f)
        fAngle -= 360.0f;
    while (fAngle < -180.0f)
        fAngle += 360.0f;
    SetAnchorEdit(ePlacementEditAnchorAxisX, vecAxisAngle.x);
    SetAnchorEdit(ePlacementEditAnchorAxisY, vecAxisAngle.y);
    SetAnchorEdit(ePlacementEditAnchorAxisZ, vecAxisAngle.z);
    SetAnchorEdit(ePlacementEditAnchorAngle, fAngle);
}

void CStitchNode::RotateOnto(const OxaVec3& vecDirection)
{
    // The shortest turn of the up vector onto the direction (none below a thousandth of a degree).
    SetAnchorRotation(AlignFrameToDirection(vecDirection, nullptr));
}

void CStitchNode::FinishAnchorChange(bool bUpdateDisplay, bool bRedraw)
{
    GetAnchorEdit(ePlacementEditAnchorAngle); // runs the node's pending property changes
    InvalidateGeometry();
    if (CNode* pPlacement = ToolPlacementNode(*this))
        pPlacement->InvalidateGeometry();
    if (g_pSysApp == nullptr)
        return;
    if (bUpdateDisplay)
        if (OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem())
            pDisplay->RefreshSelectionDisplay();
    if (bRedraw)
        g_pSysApp->RequestRedrawAll();
}

bool CStitchNode::CenterStitch()
{
    CNode* pPlacement = ToolPlacementNode(*this);
    CNode* pSurface = pPlacement != nullptr ? pPlacement->GetSurfaceNode() : nullptr;
    if (pSurface == nullptr)
        return false;
    CSkin* pBackup = nullptr;
    CSkin* pSkin = nullptr;
    pSurface->GetStitchSkins(0, pBackup, pSkin);
    const CSkin* pMesh = pBackup != nullptr && pBackup->m_uiNumIndices > 0 ? pBackup : pSkin;
    if (pMesh == nullptr || pMesh->m_uiNumIndices == 0)
        return false;
    CRayCast caster;
    caster.Start(pMesh, 0);
    const OxaVec3 P = GetPosition();
    const OxaVec3 Z = m_matFrame.GetColumn(2);
    bool bFailed = false;
    float fHalfWidth = 0.0f;
    const OxaVec3 C = CenterPointInMesh(P, P - Z, *pSurface, bFailed, fHalfWidth, &caster);
    caster.End();
    if (bFailed)
        return false;
    m_fProbeRadius = fHalfWidth;
    if (g_pSysApp != nullptr)
        g_pSysApp->SaveUndoState(this, "Center stitch", false);
    OxaMatrix3 matInverse = GetAnchorFrame();
    matInverse.Invert();
    const OxaVec3 d = TransformByMatrix3x3(C - P, matInverse);
    SetAnchorEdit(ePlacementEditAnchorX, GetAnchorEdit(ePlacementEditAnchorX) + d.x);
    SetAnchorEdit(ePlacementEditAnchorY, GetAnchorEdit(ePlacementEditAnchorY) + d.y);
    SetAnchorEdit(ePlacementEditAnchorZ, GetAnchorEdit(ePlacementEditAnchorZ) + d.z);
    FinishAnchorChange(true, true);
    return true;
}

void CStitchNode::OrientToLookVector()
{
    if (g_pSysApp == nullptr)
        return;
    g_pSysApp->SaveUndoState(this, "Orient stitch to look vector", false);
    RotateOnto(-g_pSysApp->GetLookVector());
    FinishAnchorChange(true, true);
}

bool CStitchNode::PrepareBandTextures(int& nWidth, int& nHeight)
{
    if (g_pSysApp == nullptr)
        return false;
    size_t nStitches = 0;
    if (m_pGenerator != nullptr)
        nStitches = static_cast<size_t>(
            std::count_if(m_pGenerator->m_vecNodes.begin(), m_pGenerator->m_vecNodes.end(),
                          [](CNode* p) { return p != nullptr; }));
    if (nStitches > 1 && !IsSelected())
    {
        g_pSysApp->Print("<alert>This generator has created multiple stitches.  Please select a single stitch in "
                         "node editing mode to generate textures.\n");
        return false;
    }
    if (m_lod0.m_skinBand.m_uiNumIndices == 0 || m_skinBlendProjection.m_uiNumIndices == 0)
    {
        g_pSysApp->Print("<alert>This stitch node is not ready for textures. Please make sure it is in a valid "
                         "location and that the band geometry is correct.\n");
        return false;
    }
    static constexpr int c_anWidths[] = {4096, 2048, 1024, 512};
    const int nItem = GetOption(c_nTextureSizeRecord);
    nWidth = nItem >= 0 && nItem < 4 ? c_anWidths[nItem] : 4096;
    nHeight = static_cast<int>(static_cast<float>(nWidth) * m_fTextureAspect);
    return true;
}

std::string CStitchNode::SaveBandTextures()
{
    int nWidth = 0, nHeight = 0;
    if (!PrepareBandTextures(nWidth, nHeight))
        return std::string();
    m_bTexturesPending = true;
    std::string strFile = g_pSysApp->SaveNodeTextures(this, nWidth, nHeight);
    return strFile;
}

void CStitchNode::GenerateBandTextures()
{
    const std::string strFile = SaveBandTextures();
    // The band's own material reads the maps just written.
    if (!strFile.empty() && m_nBandMaterialId > 0 && m_pGenerator != nullptr)
        if (CTreeModel* pModel = m_pGenerator->GetTreeModel())
            if (CAssets::SMaterial* pMaterial = pModel->GetAssets().FindMaterial(m_nBandMaterialId))
            {
                for (SMaterialMap& sMap : pMaterial->Maps)
                    sMap.TextureDirty = true;
                g_pSysApp->RequestRedrawAll();
            }
    m_bTexturesPending = false;
}

void CStitchNode::OnPropertyAction(OxaProperty* pProperty)
{
    if (g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    if (m_pNodeEditProperties == nullptr)
    {
        if (pProperty == nullptr)
            CenterStitch();
        return;
    }
    if (pProperty == nullptr)
        return;
    if (pProperty == GetRecordEditProperty(7))
        CenterStitch();
    else if (pProperty == GetRecordEditProperty(8))
        OrientToLookVector();
    else if (pProperty == GetRecordEditProperty(29))
        GenerateBandTextures();
    // Last: the node core's clear button.
    if (pProperty == m_pNodeEditProperties->m_pClearNodeEdits)
        CNode::OnPropertyAction(pProperty);
}
