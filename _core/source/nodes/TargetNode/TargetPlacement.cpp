// The target node's placement: the target point by its style, the frame turned by its two axis rules, the frame it
// hands its children, the marker mesh at its own place, and the placement of a click-added target.
#include "nodes/TargetNode/TargetNode.h"

#include "assets/MeshRecords.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/NodeTypeStatics.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

namespace
{
// The axis choices "X", "Y", "Z", "-X", "-Y", "-Z"; any other value (reachable through an edit offset) is Z.
OxaVec3 TargetAxis(int nChoice)
{
    static const OxaVec3 s_avecAxes[6] = {OxaVec3(1.0f, 0.0f, 0.0f),  OxaVec3(0.0f, 1.0f, 0.0f),
                                          OxaVec3(0.0f, 0.0f, 1.0f),  OxaVec3(-1.0f, 0.0f, 0.0f),
                                          OxaVec3(0.0f, -1.0f, 0.0f), OxaVec3(0.0f, 0.0f, -1.0f)};
    return nChoice >= 0 && nChoice < 6 ? s_avecAxes[nChoice] : OxaVec3(0.0f, 0.0f, 1.0f);
}
} // namespace

void CTargetNode::OrientTargetFrame(const SSkinVertex* pHit)
{
    // The surface directions fall back to the world axes without a hit; the object axes are the parent's.
    const CNode* pParent = GetParentNode();
    const OxaMatrix3 matObject = pParent != nullptr ? pParent->m_matFrame : OxaMatrix3();
    const auto direction = [&](int nChoice) {
        switch (nChoice)
        {
            case eDirectionNormal:
                return pHit != nullptr ? pHit->in_vNormal.GetXYZ() : OxaVec3(0.0f, 0.0f, 1.0f);
            case eDirectionTangent:
                return pHit != nullptr ? pHit->in_vTangent : OxaVec3(1.0f, 0.0f, 0.0f);
            case eDirectionBinormal:
                return pHit != nullptr ? pHit->in_vBinormal.GetXYZ() : OxaVec3(0.0f, 1.0f, 0.0f);
            case eDirectionObjectX:
            case eDirectionObjectY:
            case eDirectionObjectZ:
                return matObject.GetColumn(nChoice - eDirectionObjectX);
            case eDirectionWorldX:
                return OxaVec3(1.0f, 0.0f, 0.0f);
            case eDirectionWorldY:
                return OxaVec3(0.0f, 1.0f, 0.0f);
            case eDirectionTarget:
                // Zero when the node stands on its target: the frame is then left as it is.
                return (m_vecPos - m_vecTarget).Normalized();
            default:
                return OxaVec3(0.0f, 0.0f, 1.0f);
        }
    };
    const OxaVec3 vecTowards = direction(GetEffectiveChoice(eRecordPointTowards));
    TurnFrameTowards(TransformByMatrix3x3(TargetAxis(GetEffectiveChoice(eRecordPointAxis)), m_matTarget), vecTowards,
                     1.0f, m_matTarget);
    AlignFrameAroundAxis(direction(GetEffectiveChoice(eRecordAlignWith)),
                         TransformByMatrix3x3(TargetAxis(GetEffectiveChoice(eRecordAlignAxis)), m_matTarget),
                         vecTowards, m_matTarget);
}

bool CTargetNode::ComputePlacement()
{
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    const OxaVec3 vecLocked = m_vecTarget;
    m_bTargetFound = false;
    m_vecTarget = OxaVec3(0.0f, 0.0f, 0.0f);
    m_vecMissPoint = OxaVec3(0.0f, 0.0f, 0.0f);
    m_matTarget = OxaMatrix3();
    m_nEffectiveStyle = GetEffectiveStyle();
    if (GetParentNode() == nullptr || m_nEffectiveStyle == eStyleDisabled || !PlaceOnParent(nullptr))
        return false;

    SSkinVertex sHit; // normal (0, 0, 1), binormal (0, 1, 0), tangent (1, 0, 0) until a ray fills it
    bool bHit = false;
    CNode* pSurface = GetSurfaceNode();
    switch (m_nEffectiveStyle)
    {
        case eStyleLaser:
        {
            const OxaVec3 vecDirection = m_matFrame.GetColumn(2);
            pSurface->StartRayCast();
            SRayCastHit sRay;
            bHit = pSurface->m_cRayCast.CastRay(m_vecPos, vecDirection, sRay, sHit, nullptr);
            if (bHit)
                m_vecTarget = sRay.m_vecPoint;
            else
                m_vecMissPoint = m_vecPos + vecDirection * (4.0f * pSurface->GetLength());
            m_bTargetFound = bHit;
            break;
        }
        case eStyleClosestPoint:
        {
            pSurface->StartRayCast();
            OxaVec3 vecClosest;
            uint32_t uiTriangle = 0;
            if (pSurface->m_cRayCast.IsReady() && pSurface->m_cRayCast.FindClosestPoint(m_vecPos, vecClosest, uiTriangle))
            {
                const OxaVec3 vecToSurface = vecClosest - m_vecPos;
                if (vecToSurface.Length() == 0.0f)
                {
                    // Standing on the surface already: there is no ray to cast, and the point is the target.
                    m_vecTarget = vecClosest;
                    m_bTargetFound = true;
                }
                else
                {
                    SRayCastHit sRay;
                    bHit = pSurface->m_cRayCast.CastRay(m_vecPos, vecToSurface.Normalized(), sRay, sHit, nullptr);
                    if (bHit)
                        m_vecTarget = sRay.m_vecPoint;
                    m_bTargetFound = bHit;
                }
            }
            break;
        }
        case eStyleManual:
            m_bTargetFound = true;
            m_vecTarget = m_vecPos;
            m_matTarget = m_matFrame;
            break;
        case eStyleLocked:
            m_bTargetFound = true;
            m_vecTarget = vecLocked;
            break;
        default:
            break;
    }
    if (m_bTargetFound)
        OrientTargetFrame(bHit ? &sHit : nullptr);
    return true;
}

void CTargetNode::ComputeGeometry()
{
    const SMeshLod& sMarker = m_nEffectiveStyle == eStyleLaser ? g_sLaserMarkerMesh : g_sClosestMarkerMesh;
    const float s = GetEffectiveSize() * 0.5f;
    const uint32_t uiVertices = static_cast<uint32_t>(sMarker.Vertices.size());
    m_sGizmoSkin.SetVertexCount(uiVertices);
    OxaBox box;
    for (uint32_t i = 0; i < uiVertices; ++i)
    {
        const SMeshVertex& sMeshVertex = sMarker.Vertices[i];
        SSkinVertex& sVertex = m_sGizmoSkin.m_pVertices[i];
        sVertex = SSkinVertex();
        const OxaVec3 vecPos = m_vecPos + TransformByMatrix3x3(sMeshVertex.Position, m_matFrame) * s;
        sVertex.in_vPosition = OxaVec4(vecPos, 1.0f);
        sVertex.in_vNormal = OxaVec4(TransformByMatrix3x3(sMeshVertex.Normal, m_matFrame), 0.0f);
        m_sGizmoSkin.m_pVertexData[i] = SSkinVertexData();
        box.ExpandToInclude(vecPos);
    }
    CopyMeshLevelIndices(sMarker, m_sGizmoSkin);
    SetBoundingBox(box);
    SetState(c_uiStateHasSkin, true);
}

bool CTargetNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                                float& fDistance, float /*fStartPercent*/, float /*fAngle*/, float& fAttachRadius,
                                SWeldPoint* /*pWeldPoint*/, uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/,
                                int /*nMode*/)
{
    if (!m_bTargetFound || m_nEffectiveStyle == eStyleDisabled)
        return false;
    vecPos = m_vecTarget;
    matFrame = m_matTarget;
    matAttachFrame = m_matTarget;
    fDistance = 0.0f;
    fAttachRadius = -1.0f;
    return true;
}

void CTargetNode::SetPlacementEditValue(EPlacementEdit eEdit, float fValue)
{
    if (OxaProperty* pRow = m_pNodeEditProperties != nullptr ? m_pNodeEditProperties->m_apPlacement[eEdit] : nullptr)
    {
        pRow->SetAsFloat(fValue);
        return;
    }
    if (FindNodeEdit(m_aEdits, m_anEditIndex[eEdit]) == nullptr)
    {
        m_aEdits.emplace_back();
        m_anEditIndex[eEdit] = static_cast<int16_t>(m_aEdits.size() - 1);
    }
    m_aEdits[static_cast<size_t>(m_anEditIndex[eEdit])].fOffset = fValue;
}

void CTargetNode::OnPlacedByClick(const OxaVec3& vecPoint, const OxaVec3& /*vecNormal*/, CNode* pParent)
{
    const OxaVec3 vecView = g_pSysApp->GetLookVector();
    SetSelected(true);
    m_vecGizmoOffset = OxaVec3(0.0f, 0.0f, 0.0f);
    CNode* pPlacementParent = pParent != nullptr ? pParent : GetParentNode();
    if (pPlacementParent != nullptr)
    {
        // The node stands on its parent's position and frame: the anchor edits are in that frame.
        OxaMatrix3 matInverse = pPlacementParent->m_matFrame;
        matInverse.Invert();
        const OxaVec3 vecStand = vecPoint - vecView * (0.1f * pPlacementParent->GetLength());
        const OxaVec3 vecAnchor = TransformByMatrix3x3(vecStand - pPlacementParent->GetPosition(), matInverse);
        SetPlacementEditValue(ePlacementEditAnchorX, vecAnchor.x);
        SetPlacementEditValue(ePlacementEditAnchorY, vecAnchor.y);
        SetPlacementEditValue(ePlacementEditAnchorZ, vecAnchor.z);

        // The turn that takes the node's Z axis onto the view direction, in the parent's frame.
        OxaMatrix3 matTurn;
        TurnFrameTowards(OxaVec3(0.0f, 0.0f, 1.0f), TransformByMatrix3x3(vecView, matInverse), 1.0f, matTurn);
        const OxaVec4 vecAxisAngle = matTurn.GetAxisAngle();
        SetPlacementEditValue(ePlacementEditAnchorAxisX, vecAxisAngle.x);
        SetPlacementEditValue(ePlacementEditAnchorAxisY, vecAxisAngle.y);
        SetPlacementEditValue(ePlacementEditAnchorAxisZ, vecAxisAngle.z);
        SetPlacementEditValue(ePlacementEditAnchorAngle, vecAxisAngle.w);
    }
    InvalidateGeometry();
    g_pSysApp->RequestRedraw();
}
