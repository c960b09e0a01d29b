// How a computed spine node reaches the screen: its skins in the generator's vertex buffers and the views' skin
// lists, and its overlays in the 3D view (vertex frames, bone glyphs, vertex points and the highlight along its
// spines).
#include <GL/glew.h>
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"

#include <cmath>

namespace
{
// The geometry kinds the spine's skins enter the buffers with.
constexpr int32_t c_nSpineBufferBranch = 0;
// The kind goes first into AddSkinToVertexBuffer and keeps a node's branch, cap and frond skins
// apart there.
constexpr int32_t c_nSpineBufferCap = 4;
constexpr int32_t c_nSpineBufferFrond = 6;
constexpr int32_t c_nSpineBufferLeafFrond = 8;
// Chosen over the plain leaf frond kind when the fronds are leaf style and the node's wind group
// option is 1.
constexpr int32_t c_nSpineBufferLeafFrondSecondGroup = 10;
// The model's display flags of the overlays.
constexpr uint32_t c_uiSpineOverlayVertexFrames = 0x100u;
constexpr uint32_t c_uiSpineOverlayBones = 0x20u;
// Placed-and-valid state with none of the excluding bits: culled, waiting for placement or geometry, culled by
// generation or deleted.
constexpr uint32_t c_uiSpineBufferStateMask = CNode::c_uiStateCulled | CNode::c_uiStatePlacementDirty |
                                              CNode::c_uiStateGeometryDirty | CNode::c_uiStateCulledByGeneration |
                                              CNode::c_uiStateDeleted | CNode::c_uiStateHierarchyValid;

// A hidden generator hides all of its nodes; a node without a generator answers for itself alone.
bool IsSpineHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

// The frond skin a part shows: its frond mesh when it has one, else its strip.
CSkin* SpineShownFrondSkin(const SSpinePart& sPart)
{
    // The existence of the mesh skin decides, not its contents, so a mesh skin with no vertices
    // still wins over the strip. The vertex frame overlay and the export look at the contents
    // instead.
    if (sPart.m_pFrondMeshSkin != nullptr)
        return sPart.m_pFrondMeshSkin.get();
    return sPart.m_pFrondSkin.get();
}

void SpineGlyphVertex(const OxaVec3& v)
{
    glVertex3f(v.x, v.y, v.z);
}

// The eight triangles of a bone's double pyramid: apexes at Start and End, a square round the point a fifth of
// the way along.
void DrawSpineBoneGlyph(const SBone& sBone, const OxaVec3& vecReference, float fAlpha)
{
    // Builds a frame round the bone's axis (d along it, u and v across it), places the square with
    // it, then draws the triangles twice, filled and as black edges. vecReference fixes how the
    // square is turned about the axis.
    const OxaVec3 vecAxis = sBone.m_vecEnd - sBone.m_vecStart;
    const float L = vecAxis.Length();
    OxaVec3 d(0.0f, 0.0f, 0.0f);
    OxaVec3 u(0.0f, 0.0f, 0.0f);
    OxaVec3 v(0.0f, 0.0f, 0.0f);
    // A bone without length keeps no direction: its glyph collapses onto its start.
    if (L > 0.0f)
    {
        d = vecAxis * (1.0f / L);
        u = Cross(d, vecReference);
        // A reference nearly parallel to the bone gives a cross product too short to normalize.
        // The z axis replaces it, or the x axis when the bone itself runs close to z, so u keeps a
        // usable direction.
        if (u.Length() < 1e-4f)
            u = Cross(d, std::fabs(d.z) < 0.9f ? OxaVec3(0.0f, 0.0f, 1.0f) : OxaVec3(1.0f, 0.0f, 0.0f));
        u = u.Normalized();
        v = Cross(d, u);
    }
    // Half the side of the square: a corner lies r along u and r along v, so its distance from the
    // axis is 1.414 r, about the bone's radius. A radius of 2 gives r = 1.414 and corners 2 away.
    const float r = 0.707f * sBone.m_fRadius;
    const OxaVec3 c = sBone.m_vecStart + d * (0.2f * L);
    // The corners go round in order, counterclockwise about d, so neighbours in the array share an
    // edge; the winding chosen below relies on it.
    const OxaVec3 aSquare[4] = {c + u * r + v * r, c - u * r + v * r, c - u * r - v * r, c + u * r - v * r};
    const auto triangles = [&] {
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 4; ++i)
        {
            const OxaVec3& a = aSquare[i];
            const OxaVec3& b = aSquare[(i + 1) % 4];
            // Each edge of the square carries one triangle towards the start and one towards the
            // end.
            for (const OxaVec3* pApex : {&sBone.m_vecStart, &sBone.m_vecEnd})
            {
                const bool bStart = pApex == &sBone.m_vecStart;
                // The edge is walked backwards for the start apex. Seen from outside, both
                // triangles then wind counterclockwise and their normals point outwards; with one
                // fixed order, face culling would remove half of the pyramid.
                const OxaVec3& p = bStart ? b : a;
                const OxaVec3& q = bStart ? a : b;
                const OxaVec3 n = Cross(q - p, *pApex - p);
                const float fLength = n.Length();
                // A triangle without area, as with a zero radius, has no normal of its own and
                // takes the axis direction, which avoids a division by zero.
                const OxaVec3 vecNormal = fLength > 0.0f ? n * (1.0f / fLength) : d;
                glNormal3f(vecNormal.x, vecNormal.y, vecNormal.z);
                SpineGlyphVertex(p);
                SpineGlyphVertex(q);
                SpineGlyphVertex(*pApex);
            }
        }
        glEnd();
    };
    glColor4f(0.5f, 0.55f, 0.6f, fAlpha);
    triangles();
    glColor4f(0.0f, 0.0f, 0.0f, fAlpha);
    // The second pass redraws the same triangles as lines. The mode goes back to fill afterwards
    // because the next bone's first pass expects it.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    triangles();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
} // namespace

// Enters the node's skins into the generator's buffers and marks the node as entered. A marked
// node is passed over until a full refill asks for it again. The early returns leave the mark
// unset, so a node that is hidden or not ready now can still enter on a later call.
void CSpineNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    // One comparison checks two things: the hierarchy bit must be set and every other bit of the
    // mask must be clear.
    if ((m_uiState & c_uiSpineBufferStateMask) != c_uiStateHierarchyValid || m_pGenerator == nullptr)
        return;
    // Shares the nodes out among the slots by bucket: with 4 slots, bucket 7 goes to slot 3 only.
    // A slot count of 0 turns the sharing off and takes every node.
    if (nSlotCount > 0 && m_nBufferBucket % nSlotCount != nSlot)
        return;
    if (IsSpineHidden(*this, m_pGenerator) || m_vecLods.empty())
        return;
    const bool bLeafStyle = GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesLeafStyleFronds);
    // Leaf style decides first; the wind group matters only for leaf style fronds.
    const int32_t nFrondKind = !bLeafStyle ? c_nSpineBufferFrond
                               : GetNodeEffectiveOption(*this, eSpineRecordWindGroup) == 1
                                   ? c_nSpineBufferLeafFrondSecondGroup
                                   : c_nSpineBufferLeafFrond;
    // Every skin gets the box of the whole node, not a box of its own, so all parts of a node
    // share the same bounds.
    const OxaBox& box = GetBoundingBox();
    // The node keeps its geometry in its first record, whatever level the buffers are built for.
    SSpineLod& sLod = m_vecLods.front();
    for (int k = 0; k < GetPartCount(); ++k)
    {
        SSpinePart* pPart = sLod.m_apParts[k].get();
        if (pPart == nullptr)
            continue;
        const auto nBones = static_cast<int32_t>(pPart->m_vecBones.size());
        if (CSkin* pSkin = pPart->m_pBranchSkin.get())
        {
            pSkin->m_cBounds = box;
            m_pGenerator->AddSkinToVertexBuffer(c_nSpineBufferBranch, nNodeIndex, eSpineRecordMaterialsBranch, nLod,
                                                nSlot, static_cast<uint32_t>(m_nBranchMaterial), pSkin, nBones, 0, 0);
        }
        if (pPart->m_pCap != nullptr)
        {
            // The cap is entered with a bone count of 0, unlike the branch skin, which passes the
            // part's count.
            pPart->m_pCap->m_cSkin.m_cBounds = box;
            m_pGenerator->AddSkinToVertexBuffer(c_nSpineBufferCap, nNodeIndex, eSpineRecordMaterialsCap, nLod, nSlot,
                                                static_cast<uint32_t>(m_nCapMaterial), &pPart->m_pCap->m_cSkin, 0, 0,
                                                0);
        }
        if (CSkin* pSkin = SpineShownFrondSkin(*pPart))
        {
            pSkin->m_cBounds = box;
            // The branch skin carries the part's bones when there is one.
            m_pGenerator->AddSkinToVertexBuffer(nFrondKind, nNodeIndex, eSpineRecordMaterialsFrond, nLod, nSlot,
                                                static_cast<uint32_t>(m_nFrondMaterial), pSkin,
                                                pPart->m_pBranchSkin == nullptr ? nBones : 0, 0, 0);
        }
    }
    // Set even when no part had a skin to enter, so an empty node isn't walked again on each
    // partial refill.
    SetState(c_uiStateInVertexBuffer, true);
}

// Appends the skins of one level, for each part in the order branch, cap, frond. The list gets
// plain pointers: the skins stay owned by the node's part records, so the list must not outlive
// them. bForce lifts only the hidden test; the test for culled and deleted nodes still holds.
void CSpineNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted))
        return;
    if (!bForce && IsSpineHidden(*this, m_pGenerator))
        return;
    // Views and exports may ask for more levels than the node keeps.
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecLods.size())
        return;
    const SSpineLod& sLod = m_vecLods[static_cast<size_t>(nLod)];
    for (int k = 0; k < GetPartCount(); ++k)
        if (const SSpinePart* pPart = sLod.m_apParts[k].get())
        {
            if (pPart->m_pBranchSkin != nullptr)
                vecSkins.push_back(pPart->m_pBranchSkin.get());
            if (pPart->m_pCap != nullptr)
                vecSkins.push_back(&pPart->m_pCap->m_cSkin);
            if (CSkin* pSkin = SpineShownFrondSkin(*pPart))
                vecSkins.push_back(pSkin);
        }
}

// Works in two independent halves. The first draws this node's own overlays, for which the node or
// its generator must be selected; it doesn't look at bFlag. The second passes the call on to the
// children, whether or not this node is selected, so a selected child under an unselected parent
// is still reached.
void CSpineNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bShown = !IsSpineHidden(*this, m_pGenerator);
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    const bool bLevel = nLod >= 0 && static_cast<size_t>(nLod) < m_vecLods.size();
    if (pModel != nullptr && bShown && bSelected && bLevel)
    {
        const uint32_t uiFlags = pModel->m_uiDrawFlags;
        const SSpineLod& sLod = m_vecLods[static_cast<size_t>(nLod)];
        // Saves the state groups that the overlays change: enables, blending, polygon mode,
        // shading and colour. The glPopAttrib at the end of this block must stay paired with it,
        // so a return added in between would leak state and fill the attribute stack.
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT |
                     GL_LINE_BIT | GL_LIGHTING_BIT);
        if ((uiFlags & c_uiSpineOverlayVertexFrames) != 0)
            for (int k = 0; k < GetPartCount(); ++k)
                if (const SSpinePart* pPart = sLod.m_apParts[k].get())
                {
                    if (pPart->m_pBranchSkin != nullptr)
                        pPart->m_pBranchSkin->DrawVertexFrames(false, nullptr, false, 1.0f);
                    if (pPart->m_pCap != nullptr)
                        pPart->m_pCap->m_cSkin.DrawVertexFrames(false, nullptr, false, 1.0f);
                    // A frond mesh without indices gives way to the strip here.
                    const CSkin* pFrond = pPart->m_pFrondMeshSkin != nullptr && pPart->m_pFrondMeshSkin->m_uiNumIndices > 0
                                              ? pPart->m_pFrondMeshSkin.get()
                                              : pPart->m_pFrondSkin.get();
                    if (pFrond != nullptr)
                        pFrond->DrawVertexFrames(false, nullptr, false, 1.0f);
                }
        if ((uiFlags & c_uiSpineOverlayBones) != 0)
        {
            const SSpinePart* pMain = sLod.m_apParts[0].get();
            // All parts use the first axis of the main spine's first point, so the bone squares of
            // the forks are turned by the same reference as those of the trunk part. Without spine
            // points the x axis stands in.
            const OxaVec3 vecReference = pMain != nullptr && !pMain->m_vecPoints.empty()
                                             ? pMain->m_vecPoints.front().m_vecAxisA
                                             : OxaVec3(1.0f, 0.0f, 0.0f);
            glShadeModel(GL_FLAT);
            glEnable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            // Colours blend by source alpha, while alpha values are added, so a translucent glyph
            // can't lower the alpha already in the target.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            glDisable(GL_ALPHA_TEST);
            // The first pass ignores depth and draws at 0.8 alpha, which shows bones lying inside
            // the branch. With the depth test off GL writes no depth either, so the second pass is
            // tested against the scene alone and draws the unobstructed bones at full alpha.
            for (const bool bDepth : {false, true})
            {
                if (bDepth)
                    glEnable(GL_DEPTH_TEST);
                else
                    glDisable(GL_DEPTH_TEST);
                for (int k = 0; k < GetPartCount(); ++k)
                    if (const SSpinePart* pPart = sLod.m_apParts[k].get())
                        for (const SBone& sBone : pPart->m_vecBones)
                            DrawSpineBoneGlyph(sBone, vecReference, bDepth ? 1.0f : 0.8f);
            }
        }
        glPopAttrib();
    }

    if (!bFlag || (m_pGenerator != nullptr && m_pGenerator->m_bDisabled) || !bShown ||
        TestState(c_uiStateCulledByGeneration | c_uiStateDeleted | c_uiStateHiddenByGrowth))
        return;
    // A model is found only through the generator, so the generator is known to exist here. With a
    // draw level of 2, nodes of generators at level 0 and 1 pass the call on and deeper ones stop
    // it.
    if (pModel != nullptr && m_pGenerator->GetLevel() >= pModel->m_nOverlayDrawLevel)
        return;
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->DrawOverlay(true, nLod, nValue, pView);
}

// Marks the vertices of one level's skins; a level the node doesn't keep draws nothing. The point
// size remains 12 after the call.
void CSpineNode::DrawSkinPoints(int nLod)
{
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecLods.size())
        return;
    glPointSize(12.0f);
    const SSpineLod& sLod = m_vecLods[static_cast<size_t>(nLod)];
    for (int k = 0; k < GetPartCount(); ++k)
        if (const SSpinePart* pPart = sLod.m_apParts[k].get())
        {
            if (pPart->m_pBranchSkin != nullptr)
                pPart->m_pBranchSkin->DrawVertexPoints();
            if (pPart->m_pFrondSkin != nullptr)
                pPart->m_pFrondSkin->DrawVertexPoints();
            if (pPart->m_pCap != nullptr)
                pPart->m_pCap->m_cSkin.DrawVertexPoints();
        }
}

// Shows a range of the spine from s to e, with c as the position of its centre inside the range.
// Without bSphere it draws a line along the spine that ends at pTarget; with it, copies of the
// display list uiList along the spine, shrinking away from the centre. Equal s and e are turned
// away because the falloff divides by their difference.
void CSpineNode::DrawFadeOverlay(int nLod, bool bSphere, const CNode* pTarget, unsigned int uiList, bool bAltColor,
                                 float s, float e, float c, float h, float k)
{
    if (TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) || IsSpineHidden(*this, m_pGenerator) || s == e ||
        m_vecLods.empty())
        return;
    (void)nLod; // the node keeps its spines in its first record
    if (bAltColor)
        glColor4f(0.49f, 0.588f, 0.647f, 1.0f);
    else
        glColor4f(0.616f, 0.753f, 0.447f, 1.0f);
    glLineWidth(4.0f);
    const SSpineLod& sLod = m_vecLods.front();
    const bool bForked = (m_uiSpineFlags & c_uSpineBifurcated) != 0;
    // The lowest bit of the target's seed id picks the fork: odd ids take part 2, even ids and a
    // missing target part 1.
    const int nSide = pTarget != nullptr && (pTarget->m_uiSeedId & 1u) != 0 ? 2 : 1;
    // The centre as a spine parameter: s = 0.2, e = 0.8 and c = 0.5 give 0.5.
    const float tc = s + c * (e - s);
    for (const int nPart : {0, nSide})
    {
        if (nPart > 0 && !bForked)
            break;
        const SSpinePart* pPart = sLod.m_apParts[nPart].get();
        if (pPart == nullptr)
            continue;
        const std::vector<SFrameVertex>& vecPoints = pPart->m_vecPoints;
        if (!bSphere)
        {
            glBegin(GL_LINE_STRIP);
            if (nPart == 0)
                SpineGlyphVertex(GetPosition());
            size_t i = 0;
            // Stops at the first point at or past the centre, and the target closes the line from
            // there. If the whole part lies before the centre, no target is added and the fork's
            // strip carries on. A fork that starts past the centre gets the target alone, and a
            // strip of one vertex draws nothing.
            for (; i < vecPoints.size() && vecPoints[i].m_fT < tc; ++i)
                SpineGlyphVertex(vecPoints[i].m_vecPosition);
            if (i < vecPoints.size() && pTarget != nullptr)
                SpineGlyphVertex(pTarget->GetPosition());
            glEnd();
            continue;
        }
        if (tc > 1.0f || vecPoints.empty())
            continue;
        const float u = 0.5f * m_fStartRadius;
        // The step in spine parameter that sets centres 2.1 u apart along the node's length. A
        // start radius of 0.4 and a length of 10 give u = 0.2 and a step of 0.042, or 0.42 in
        // length. Without a length, 0.1 replaces the ratio.
        const float fStep = 2.1f * (m_fLength > 0.0f ? u / m_fLength : 0.1f);
        // A zero radius (or a non-finite one) would step by nothing and never leave the centre.
        if (!(fStep > 0.0f) || !std::isfinite(fStep))
            continue;
        // Maps k to the exponent of the falloff: k = 1 gives 0 (full size up to the edge), k = 0.5
        // about 1 (linear) and k = 0 gives 50 (a sharp peak).
        const float fSharpness = 50.0f - 50.0f * std::pow(k, 0.0291473f);
        // Walks outwards from the centre, first up and then down the spine.
        for (const float fDirection : {1.0f, -1.0f})
            for (float t = tc; t <= 1.0f && t >= 0.0f; t += fDirection * fStep)
            {
                size_t j = 0;
                // Finds the segment that contains t, from j - 1 to j. The small tolerance lets a t
                // that rounding has pushed just past a point still count as on it.
                while (j < vecPoints.size() && vecPoints[j].m_fT < t - 1e-7f)
                    ++j;
                // Past the last point, or before a first point with nothing ahead of it: nothing drawn here.
                if (j == 0 || j >= vecPoints.size())
                    continue;
                const SFrameVertex& a = vecPoints[j - 1];
                const SFrameVertex& b = vecPoints[j];
                const float fSpan = b.m_fT - a.m_fT;
                // Two points with the same parameter have no span; the first one's position is
                // then used.
                const float f = fSpan > 0.0f ? (t - a.m_fT) / fSpan : 0.0f;
                const OxaVec3 vecPos = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * f;
                const float d = std::fabs(c - (t - s) / (e - s));
                // h is the half width of the falloff as a fraction of the range. With c = 0.5, h =
                // 0.25, exponent 1 and a range from 0 to 1, t = 0.6 gives d = 0.1 and w = 0.6. An
                // h of 0 fails the comparison, so the division is never reached.
                const float w = d < h ? std::pow(1.0f - d / h, fSharpness) : 0.0f;
                glPushMatrix();
                glTranslatef(vecPos.x, vecPos.y, vecPos.z);
                glScalef(u * w, u * w, u * w);
                glCallList(uiList);
                glPopMatrix();
                // Once the size has fallen to zero, everything farther out is zero too; the break
                // ends this direction only.
                if (!(w > 0.0f))
                    break;
            }
    }
}
