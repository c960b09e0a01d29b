/*
 * Answers the queries that other nodes make of a stitch, mostly from state that is filled
 * elsewhere: the spine, the stitch point and frame, the radii and the seam loops. Per-level data
 * goes through GetLodRecord, which hides that level 0 is a member and the higher levels an owned
 * array. The gizmo offset is the one value managed here: set on linking, saved, loaded, scaled and
 * handed out as the placement target. Ray casting on the parent is bracketed by BeginParentRayCast
 * and EndParentRayCast, and the caster can be reached only between them.
 */
#include "nodes/StitchNode/StitchNode.h"

#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <pugixml.hpp>

#include <algorithm>

namespace
{
constexpr float c_fStitchTurn = 6.2831855f;
constexpr float c_fStitchGizmoShare = 0.75f;
} // namespace

CStitchNode::~CStitchNode()
{
    delete[] m_pLodGeometry;
}

SGuid CStitchNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4C84E584A53013A2ull, 0x1C9F2FCBD67D4390ull);
}

std::string CStitchNode::GetClassName() const
{
    return "Stitch";
}

std::string CStitchNode::GetDisplayName() const
{
    return "Stitch";
}

SGuid CStitchNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x4CCDA51EECD0E107ull, 0x6748E95DBE5806BAull);
}

bool CStitchNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame,
                                OxaMatrix3& matAttachFrame, float& /*fDistance*/, float /*fStartPercent*/,
                                float /*fAngle*/, float& /*fAttachRadius*/, SWeldPoint* /*pWeldPoint*/,
                                uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    // The emptiness test also guards back(), so a Bake stitch without a spine falls through to the
    // stitch point.
    if (m_eStyle == eStyleBake && !m_vecSpine.empty())
    {
        const SFrameVertex& sEnd = m_vecSpine.back();
        vecPos = sEnd.m_vecPosition;
        matFrame = OxaMatrix3::FromColumns(sEnd.m_vecAxisA, sEnd.m_vecAxisB, sEnd.m_vecAxisC);
    }
    else
    {
        vecPos = m_vStitchPoint;
        matFrame = m_matStitchFrame;
    }
    matAttachFrame = matFrame;
    // The outputs are written even when this is false, so callers must check the result before
    // using them.
    return m_bStitchValid;
}

OxaVec4 CStitchNode::GetTypeColor() const
{
    return OxaVec4(62.0f / 255.0f, 76.0f / 255.0f, 123.0f / 255.0f, 1.0f);
}

void CStitchNode::SaveXml(OxaXMLInterface& xml)
{
    if (xml.GetCurrentElement())
        xml.WriteChildFloat("m_fGizmoOffset", m_fGizmoOffset);
    CNode::SaveXml(xml);
}

void CStitchNode::LoadXml(OxaXMLInterface& xml)
{
    // The current offset is passed as the fallback value for the read.
    if (xml.GetCurrentElement())
        m_fGizmoOffset = xml.ReadChildFloat("m_fGizmoOffset", m_fGizmoOffset);
    m_bConversionPlacementApplied = true;
    CNode::LoadXml(xml);
    InvalidateGeometry();
}

void CStitchNode::LinkTo(OxaDisplayObject* pNewParent, bool bRelink)
{
    CNode::LinkTo(pNewParent, bRelink);
    const CNode* pParent = GetParentNode();
    // The null test on g_pSysApp must stay ahead of the two calls through it. Returning here
    // leaves m_fGizmoOffset as it was.
    if (pParent == nullptr || g_pSysApp == nullptr || g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    m_fGizmoOffset = c_fStitchGizmoShare * GetLength();
}

float CStitchNode::GetLength() const
{
    CNode* pParent = GetParentNode();
    CNode* pSurface = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    return pSurface != nullptr ? pSurface->GetLength() : 0.0f;
}

float CStitchNode::GetSpineLength() const
{
    if (m_vecSpine.empty())
        return GetLength();
    return m_vecSpine.back().m_fDistance - m_vecSpine.front().m_fDistance;
}

float CStitchNode::GetAttachmentLength() const
{
    return m_fMinRadius;
}

OxaVec3 CStitchNode::GetPlacementTarget() const
{
    return OxaVec3(0.0f, 0.0f, m_fGizmoOffset);
}

void CStitchNode::ScaleOffsetEdits(const std::string& strDescription, float fFactor)
{
    m_fGizmoOffset *= fFactor;
    CNode::ScaleOffsetEdits(strDescription, fFactor);
}

SStitchLodGeometry* CStitchNode::GetLodRecord(int nLod)
{
    if (nLod == 0)
        return &m_lod0;
    // With a count of 2, levels 1 and 2 map to elements 0 and 1, while level 3 or a negative level
    // gives null.
    if (nLod < 1 || nLod > m_nLodGeometryCount || m_pLodGeometry == nullptr)
        return nullptr;
    return &m_pLodGeometry[nLod - 1];
}

const SStitchLodGeometry* CStitchNode::GetLodRecord(int nLod) const
{
    // Casting const away is sound because the other overload only looks up an address and writes
    // nothing.
    return const_cast<CStitchNode*>(this)->GetLodRecord(nLod);
}

bool CStitchNode::HasStitchData() const
{
    return !m_lod0.m_vecSeamVertices.empty();
}

void CStitchNode::GetStitchVertices(int nLod, std::vector<SSkinVertex>& vecVertices) const
{
    const SStitchLodGeometry* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
    {
        vecVertices.clear();
        return;
    }
    if (&vecVertices != &pRecord->m_vecSeamVertices)
        vecVertices = pRecord->m_vecSeamVertices;
}

float CStitchNode::GetRingAngle(int nLod, int k, int n, float u) const
{
    const SStitchLodGeometry* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return c_fStitchTurn;
    const std::vector<float>& q = pRecord->m_vecSeamAngles;
    const int nCount = static_cast<int>(q.size());
    // The stored angle is exact only if the caller's n equals the table size; otherwise k is
    // ignored and u decides.
    if (k >= 0 && k < nCount && n == nCount)
        return q[static_cast<size_t>(k)];
    // Finds the first entry whose share of a turn exceeds u, then interpolates from its
    // predecessor, which relies on ascending angles. With angles 0, 1.5708 and 6.2832, u = 0.625
    // lies between shares 0.25 and 1, giving 1.5708 + 4.7124 x 0.375 / 0.75 = 3.927. A table with
    // fewer than two entries skips the loop.
    for (int j = 1; j < nCount; ++j)
    {
        const float a = q[static_cast<size_t>(j) - 1] / c_fStitchTurn;
        const float b = q[static_cast<size_t>(j)] / c_fStitchTurn;
        if (u < b)
            // Equal neighbours (a repeated angle) have no span to interpolate over.
            return b > a ? q[static_cast<size_t>(j) - 1] + (q[static_cast<size_t>(j)] - q[static_cast<size_t>(j) - 1]) * (u - a) / (b - a)
                         : q[static_cast<size_t>(j) - 1];
    }
    return c_fStitchTurn;
}

void CStitchNode::BeginParentRayCast()
{
    CNode* pParent = GetParentNode();
    m_pParentMesh = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    if (m_pParentMesh != nullptr)
        m_pParentMesh->StartRayCast();
}

void CStitchNode::EndParentRayCast()
{
    if (m_pParentMesh != nullptr)
        m_pParentMesh->EndParentRayCast();
    // Cleared even when no surface node was found, so GetParentRayCaster returns null from here
    // until the next begin.
    m_pParentMesh = nullptr;
}

CRayCast* CStitchNode::GetParentRayCaster()
{
    return m_pParentMesh != nullptr ? &m_pParentMesh->m_cRayCast : nullptr;
}
