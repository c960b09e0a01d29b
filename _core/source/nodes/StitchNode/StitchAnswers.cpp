// The stitch's reactions to property changes and the answers that read its properties: recompute marking with
// the lock, the action and visibility of its node-edit rows, the extension shaping its child branches read, the
// snap-region weight, the surface search of the parent, the geometry size and the generator icon.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include "forces/RayCast.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int c_nSurfaceSearchCasts = 40;
constexpr float c_fSurfaceSearchStep = 0.05f;

// The parent's surface node, or null.
CNode* StitchParentSurface(const CNode& node)
{
    CNode* pParent = node.GetParentNode();
    CNode* pAsNode = pParent != nullptr ? pParent->AsNode() : nullptr;
    return pAsNode != nullptr ? pAsNode->GetSurfaceNode() : nullptr;
}

// The buttons of the tools and of the band material: actions, never values.
constexpr int c_anStitchButtonRecords[] = {7, 8, 29, 56, 57, 59, 60, 72, 73, 80};
// Rows of the generator's that a single node does not set apart: "Settings:In place", the eight texture-blend
// rows, "Settings:Tools:Align length scale" and "Band Region:Enable".
constexpr int c_anStitchGeneratorOnlyRecords[] = {StitchProperty::eInPlace, 34, 35, 36, 37, 38, 39, 40, 41, 58, 43};

float SkinTriangleArea(const CSkin& skin)
{
    float fArea = 0.0f;
    if (skin.m_pIndices == nullptr || skin.m_pVertices == nullptr)
        return 0.0f;
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const uint32_t a = skin.m_pIndices[i], b = skin.m_pIndices[i + 1], c = skin.m_pIndices[i + 2];
        if (a >= skin.m_uiNumVertices || b >= skin.m_uiNumVertices || c >= skin.m_uiNumVertices)
            continue;
        const OxaVec3 pa = skin.m_pVertices[a].in_vPosition.GetXYZ();
        const OxaVec3 e1 = skin.m_pVertices[b].in_vPosition.GetXYZ() - pa;
        const OxaVec3 e2 = skin.m_pVertices[c].in_vPosition.GetXYZ() - pa;
        fArea += 0.5f * Cross(e1, e2).Length();
    }
    return fArea;
}
} // namespace

void CStitchNode::PropertiesChanged()
{
    if (TestState(c_uiStateSyncingEditProperties))
        return;
    CNode::PropertiesChanged();
    if (!m_pNodeEditProperties)
        return;
    bool bRefresh = false;
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        OxaProperty* pProperty = GetRecordEditProperty(static_cast<int>(i));
        if (!pProperty || !pProperty->IsChanged())
            continue;
        const SPropertyRecordFlags& sFlags = vecRecords[i].m_sFlags;
        if (sFlags.m_bRefreshesPropertyBar)
        {
            bRefresh = true;
            continue;
        }
        bRefresh = bRefresh || sFlags.m_bRefreshesWhenSelected;
        bool bMarked = false;
        if (sFlags.m_bInvalidatesGeometry)
        {
            InvalidateGeometry();
            bMarked = true;
        }
        else if (sFlags.m_bInvalidatesSubtree)
        {
            InvalidateSubtree();
            bMarked = true;
        }
        // The parent's surface follows its stitches even while this one is locked.
        if (bMarked)
            if (CNode* pSurface = StitchParentSurface(*this))
                pSurface->InvalidateGeometry();
        if (sFlags.m_bModelWide && m_pGenerator != nullptr)
            if (CTreeModel* pModel = m_pGenerator->GetTreeModel())
                pModel->m_bRebuild = true;
    }
    if (bRefresh && IsSelected())
        g_pSysApp->RefreshPropertyBar(true, false);
}

bool CStitchNode::IsActionProperty(OxaProperty* pProperty)
{
    if (m_pNodeEditProperties == nullptr)
        return pProperty == nullptr || pProperty->GetName() == "Common:Clear node edits";
    if (CNode::IsActionProperty(pProperty))
        return true;
    for (int nRecord : c_anStitchButtonRecords)
        if (pProperty != nullptr && pProperty == GetRecordEditProperty(nRecord))
            return true;
    return false;
}

bool CStitchNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return true;
    if (pProperty->GetName() == "Common:Number of children")
        return false;
    if (m_pNodeEditProperties == nullptr)
        return true;
    for (int nRecord : c_anStitchGeneratorOnlyRecords)
        if (pProperty == GetRecordEditProperty(nRecord))
            return false;
    return true;
}

void CStitchNode::InvalidateGeometry()
{
    if (GetBool(StitchProperty::eLocked))
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    // While the model computes, a stitch marking its parent would start that parent's computation over.
    if (pModel == nullptr || !pModel->m_bComputeRunning)
        if (CNode* pSurface = StitchParentSurface(*this))
            pSurface->InvalidateGeometry();
    CNode::InvalidateGeometry();
}

float CStitchNode::GetGeometrySize() const
{
    switch (m_eStyle)
    {
    case eStyleWrap:
        return SkinTriangleArea(m_lod0.m_skinStolen) + SkinTriangleArea(m_lod0.m_skinBand);
    case eStyleBand:
        return SkinTriangleArea(m_lod0.m_skinStolen) + SkinTriangleArea(m_lod0.m_skinChild) +
               SkinTriangleArea(m_lod0.m_skinBand);
    default:
        return 0.0f;
    }
}

void CStitchNode::AccumulateBounds(OxaBox& box) const
{
    box.ExpandToInclude(m_boxOutline);
    CNode::AccumulateBounds(box);
}

bool CStitchNode::UsesNewMaps() const
{
    switch (GetOption(StitchProperty::eStyle))
    {
    case eStyleWrap:
    case 4:
        return true;
    case eStyleBand:
        return GetOption(StitchProperty::eBandUvStyle) != 1;
    default:
        return false;
    }
}

bool CStitchNode::GetExtensionShapeStyle() const
{
    const int nStyle = GetOption(StitchProperty::eStyle);
    if (nStyle == eStyleWrap || nStyle == eStyleBake)
        return true;
    return nStyle == eStyleBand && GetOption(StitchProperty::eBandUvStyle) == 1;
}

bool CStitchNode::GetExtensionShape(float& fPullIn, float& fLength, float& fAcceptance) const
{
    fPullIn = 0.0f;
    fLength = std::max(0.001f, m_fMaxRadius * GetFloat(StitchProperty::eChildShaping));
    fAcceptance = m_fMaxRadius * GetFloat(StitchProperty::eClearance);
    return GetExtensionShapeStyle();
}

float CStitchNode::SampleStitchProfile(float fPosition) const
{
    const float x = std::clamp(fPosition, 0.0f, 1.0f);
    const int nSlot = StitchProperty::eChildShaping;
    return EvaluateRecordCurve(FindRecordProfile(m_pGenerator, nSlot),
                               FindNodeEdit(m_aEdits, m_pPropertyValues[nSlot].nEditIndex), x, 1.0f);
}

float CStitchNode::EvaluateStitchBlend(float fPosition) const
{
    if (m_fBakeFalloff == 0.0f)
        return 1.0f;
    if (fPosition > m_fBakeFalloff)
        return 0.0f;
    const int nSlot = StitchProperty::eSnapFalloff;
    return EvaluateRecordCurve(FindRecordProfile(m_pGenerator, nSlot),
                               FindNodeEdit(m_aEdits, m_pPropertyValues[nSlot].nEditIndex),
                               std::clamp(fPosition / m_fBakeFalloff, 0.0f, 1.0f), 1.0f);
}

bool CStitchNode::IsStitchActive() const
{
    return m_eStyle == eStyleWrap || m_eStyle == eStyleBand;
}

bool CStitchNode::IsStitchBaked() const
{
    return m_skinBakeMapped.m_uiNumIndices > 0;
}

void CStitchNode::SetStitchFlag(bool bFlag)
{
    m_bBaking = bFlag;
}

float CStitchNode::ProjectOntoParent(const OxaVec3& vecCentre, const OxaVec3& vecDirection, const OxaVec3& vecSecond,
                                     OxaVec3& vecNormal)
{
    const CRayCast* pCaster = GetParentRayCaster();
    if (pCaster == nullptr || !pCaster->IsReady())
        return -1.0f;
    const float fLimit = GetFloat(StitchProperty::eClearance) * m_fMaxRadius;
    const OxaVec3 vecStep = vecSecond * (m_fBakeFalloff * c_fSurfaceSearchStep);
    OxaVec3 vecOrigin = vecCentre;
    for (int i = 0; i < c_nSurfaceSearchCasts; ++i)
    {
        SRayCastHit sHit;
        SSkinVertex sVertex;
        if (pCaster->CastRay(vecOrigin, vecDirection, sHit, sVertex, nullptr))
        {
            const float fDistance = (sHit.m_vecPoint - vecOrigin).Length();
            if (fDistance < fLimit)
            {
                OxaVec3 n = sHit.m_vecNormal;
                n.Normalize();
                vecNormal = n;
                return fDistance;
            }
        }
        vecOrigin = vecOrigin + vecStep;
    }
    return -1.0f;
}

void CStitchNode::BindGeneratorIcon(CGenerator* pGenerator)
{
    static CNodeTypeIcon s_iconInPlace("/../app_data/generator_stitch_node_in_place.tga");
    static CNodeTypeIcon s_icon("/../app_data/generator_stitch_node.tga");
    const CGenerator* pSource = pGenerator != nullptr ? pGenerator : m_pGenerator;
    OxaProperty* pInPlace =
        pSource != nullptr ? pSource->GetPropertyByIndex(static_cast<uint32_t>(StitchProperty::eInPlace)) : nullptr;
    if (pInPlace != nullptr && pInPlace->GetInt() != 0)
        s_iconInPlace.Bind();
    else
        s_icon.Bind();
}
