// The stitch's tools in node editing mode: the dispatcher of its buttons, Center in the parent's cross-section,
// Orient to the look vector, and the band's texture generation and material creation. Center and Orient move
// the anchor as a placement record does (StitchPlacementTools.cpp).
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include "assets/Assets.h"
#include "forces/RayCast.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/ConversionToolsNode/MaterialFromMaps.h"
#include "nodes/MeshCentring.h"
#include "nodes/StitchNode/StitchPlacementRecord.h"
#include "nodes/StitchNode/StitchSteal.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int c_nTextureSizeRecord = 42; // "Band Region:Band Material:Texture size"

// The rows of the tools' buttons.
constexpr int c_nRecordCenter = 7;
constexpr int c_nRecordOrient = 8;
constexpr int c_nRecordGenerateTextures = 29;
constexpr int c_nRecordAlignShort = 56;
constexpr int c_nRecordReset = 57;
constexpr int c_nRecordCopyPlacement = 59;
constexpr int c_nRecordPastePlacement = 60;
constexpr int c_nRecordAlignMedium = 72;
constexpr int c_nRecordAlignLong = 73;
constexpr int c_nRecordCreateMaterial = 80;

// The parent's placement node, or null.
CNode* ToolPlacementNode(const CNode& node)
{
    CNode* pParent = node.GetParentNode();
    return pParent != nullptr ? pParent->AsNode() : nullptr;
}
} // namespace

void CStitchNode::MoveAnchorTo(const OxaVec3& vecPosition, const OxaMatrix3& matFrame, bool bUpdateDisplay,
                               bool bRedraw)
{
    // The placement record's move: offsets by the distance, the rotation onto the frame, both recompute.
    SStitchPlacement sTarget;
    sTarget.m_ucValid = 1;
    sTarget.m_vecPosition = vecPosition;
    sTarget.m_matFrame = matFrame;
    ApplyPlacementRecord(sTarget);
    if (g_pSysApp == nullptr)
        return;
    if (bUpdateDisplay)
        if (OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem())
            pDisplay->RefreshSelectionDisplay();
    if (bRedraw)
        g_pSysApp->RequestRedrawAll();
}

const CSkin* CStitchNode::GetWholeParentSkin(CNode& surface, CSkin& whole) const
{
    CSkin* pBackup = nullptr;
    CSkin* pSkin = nullptr;
    surface.GetStitchSkins(0, pBackup, pSkin);
    if (pBackup != nullptr && pBackup->m_uiNumIndices > 0)
        return pBackup;
    if (pSkin == nullptr || pSkin->m_uiNumIndices == 0)
        return nullptr;
    whole = *pSkin;
    for (const auto* pTaken : {&m_vecPatchTaken, &m_vecBandParentTaken, &m_vecBakeTaken})
        PutBackTakenTriangles(whole, *pTaken);
    return &whole;
}

bool CStitchNode::CenterStitch()
{
    CNode* pPlacement = ToolPlacementNode(*this);
    CNode* pSurface = pPlacement != nullptr ? pPlacement->GetSurfaceNode() : nullptr;
    if (pSurface == nullptr)
        return false;
    // A caster of its own: the parent's may be started on other geometry.
    CSkin whole;
    const CSkin* pMesh = GetWholeParentSkin(*pSurface, whole);
    if (pMesh == nullptr)
        return false;
    CRayCast caster;
    caster.Start(pMesh, 1);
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
    MoveAnchorTo(C, m_matFrame, true, true);
    return true;
}

void CStitchNode::OrientToLookVector()
{
    if (g_pSysApp == nullptr)
        return;
    g_pSysApp->SaveUndoState(this, "Orient stitch to look vector", false);
    // The shortest turn of the up vector onto the direction towards the viewer (none below a thousandth of a
    // degree).
    MoveAnchorTo(GetPosition(), AlignFrameToDirection(-g_pSysApp->GetLookVector(), nullptr), true, true);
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

void CStitchNode::CreateBandMaterial()
{
    const std::string strFile = SaveBandTextures();
    m_bTexturesPending = false;
    // A cancelled save names no file: no material.
    if (strFile.empty() || m_pGenerator == nullptr || m_pGenerator->GetTreeModel() == nullptr)
        return;
    const int nMaterial = CreateMaterialFromMaps(strFile, &m_pGenerator->GetTreeModel()->GetAssets(), true);
    if (nMaterial != -1)
        m_pGenerator->SetPropertyIntByIndex(nMaterial, StitchProperty::eBandMaterial);
}

void CStitchNode::OnPropertyAction(OxaProperty* pProperty)
{
    if (g_pSysApp == nullptr || g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    if (m_pNodeEditProperties == nullptr)
    {
        if (pProperty == nullptr)
            CenterStitch();
        return;
    }
    if (pProperty == nullptr)
        return;
    // Align walks from the stitch along the node's own Z axis.
    const OxaVec3 vecZ = TransformByMatrix3x3(OxaVec3(0.0f, 0.0f, 1.0f), m_matFrame);
    if (pProperty == GetRecordEditProperty(c_nRecordCenter))
        CenterStitch();
    else if (pProperty == GetRecordEditProperty(c_nRecordOrient))
        OrientToLookVector();
    else if (pProperty == GetRecordEditProperty(c_nRecordAlignShort))
        AlignWithParent(3, vecZ);
    else if (pProperty == GetRecordEditProperty(c_nRecordAlignMedium))
        AlignWithParent(7, vecZ);
    else if (pProperty == GetRecordEditProperty(c_nRecordAlignLong))
        AlignWithParent(15, vecZ);
    else if (pProperty == GetRecordEditProperty(c_nRecordReset))
        ResetPlacement();
    else if (pProperty == GetRecordEditProperty(c_nRecordCopyPlacement))
        CopyPlacement();
    else if (pProperty == GetRecordEditProperty(c_nRecordPastePlacement))
    {
        PastePlacement();
        RequestViewUpdate();
    }
    else if (pProperty == GetRecordEditProperty(c_nRecordGenerateTextures))
        GenerateBandTextures();
    else if (pProperty == GetRecordEditProperty(c_nRecordCreateMaterial))
        CreateBandMaterial();
    // Last: the node core's clear button.
    if (pProperty == m_pNodeEditProperties->m_pClearNodeEdits)
        CNode::OnPropertyAction(pProperty);
}
