// The stitch's overlay in the view: the Bake blend preview while the parent mesh still wants the bake, the stitch
// region with its fading wall when the stitch is valid and selected, the diagnostic rays of its outline
// otherwise, the problem segments, the stitch's state icon, the band's pending-preview notice, and its children's
// overlays. Every step puts back the GL state it changes.
#include <GL/glew.h>

#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{
constexpr uint32_t c_uiStitchDrawVertexFrames = 0x100;
constexpr int c_nBandShowRecord = 30;         // "Band Region:Texture Blend:Show"
constexpr int c_nBakeBlendGeometryKind = 1;   // the kind whose program blends over the parent
// A parent length of 200 gives rays that start 1 from the stitch point and, where the probe
// missed, end at 5.5.
constexpr float c_fRaySizeFactor = 0.005f;    // of the parent's size figure

// The parent's placement node and its surface node (either may be null).
CNode* DrawPlacementNode(const CNode& node)
{
    CNode* pParent = node.GetParentNode();
    return pParent != nullptr ? pParent->AsNode() : nullptr;
}

// Falls back to the placement node when that has no surface node, so the result is null only
// without a placement.
CNode* DrawSurfaceNode(const CNode& node)
{
    CNode* pPlacement = DrawPlacementNode(node);
    CNode* pSurface = pPlacement != nullptr ? pPlacement->GetSurfaceNode() : nullptr;
    return pSurface != nullptr ? pSurface : pPlacement;
}

// Gates both the Bake preview and the spine rings in DrawRegion, so the two disappear together.
bool ParentWantsBake(const CNode& node)
{
    const CNode* pSurface = DrawSurfaceNode(node);
    return pSurface != nullptr && pSurface->IsStitchTargetValid();
}

void Vertex(const OxaVec3& v)
{
    glVertex3f(v.x, v.y, v.z);
}

// One vertex of the Bake preview: attributes 1 to 9 from the render vertex, 10 zero, 11 its colour, then the
// position as attribute 0, which emits the vertex.
void BakePreviewVertex(const SSkinVertex& v)
{
    const auto* pBytes = reinterpret_cast<const uint8_t*>(&v);
    // Byte offset and float count for each attribute; entry i feeds attribute i + 1. The entries
    // follow each other without gaps, for example 48 plus three floats gives 60, so a change to
    // the layout of SSkinVertex has to be carried over here.
    static constexpr struct
    {
            size_t nOffset;
            int nCount;
    } c_asAttributes[] = {{16, 4}, {32, 4}, {48, 3}, {60, 4}, {76, 4}, {92, 4}, {108, 4}, {124, 4}, {140, 4}};
    for (size_t i = 0; i < std::size(c_asAttributes); ++i)
    {
        const auto* pf = reinterpret_cast<const float*>(pBytes + c_asAttributes[i].nOffset);
        const GLuint uiIndex = static_cast<GLuint>(i + 1);
        if (c_asAttributes[i].nCount == 3)
            glVertexAttrib3fv(uiIndex, pf);
        else
            glVertexAttrib4fv(uiIndex, pf);
    }
    glVertexAttrib1f(10, 0.0f);
    glVertexAttrib4Nubv(11, reinterpret_cast<const GLubyte*>(&v.in_vColor));
    // Has to stay last: an attribute set after it would apply to the next vertex instead.
    glVertexAttrib4fv(0, &v.in_vPosition.x);
}
} // namespace

// Draws the mapped Bake skin in immediate mode, blended over what is already in the view. Without
// a model, or when the program id is 0, the triangles go through the fixed pipeline.
void CStitchNode::DrawBakePreview()
{
    const CSkin& skin = m_skinBakeMapped;
    if (skin.m_uiNumIndices < 3 || skin.m_pIndices == nullptr || !ParentWantsBake(*this))
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
    // glPushAttrib does not save the current program, so it is read here and put back by hand,
    // together with the constant block location.
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    const int32_t nBlockLocation = g_nConstantBlockLocation;
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    // Colour blends by source alpha while alpha itself adds up: 0.25 drawn over 0.5 leaves 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glUseProgram(0);
    if (pModel != nullptr)
    {
        pModel->GetAssets().BindMaterial(m_nChildMaterialId);
        pModel->m_nDrawMaterial = m_nChildMaterialId;
        BindBlendMaskTexture(GetOption(StitchProperty::eSnapBlendMask), 1);
        const SShaderProgram& sProgram = pModel->m_aGeometryKinds[c_nBakeBlendGeometryKind].m_aPrograms[0];
        if (sProgram.m_uiProgram != 0)
            BindShaderProgram(sProgram);
    }
    glEnable(GL_CULL_FACE);
    glBegin(GL_TRIANGLES);
    // An incomplete last triangle is left out: with 7 indices the loop runs for 0 and 3 only.
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
        for (uint32_t c = 0; c < 3; ++c)
            if (skin.m_pIndices[i + c] < skin.m_uiNumVertices)
                BakePreviewVertex(skin.m_pVertices[skin.m_pIndices[i + c]]);
    glEnd();
    glUseProgram(static_cast<GLuint>(nProgram));
    g_nConstantBlockLocation = nBlockLocation;
    // The active texture unit is not among the pushed attributes, so unit 0 is selected again
    // explicitly.
    glActiveTexture(GL_TEXTURE0);
    glPopAttrib();
}

// Draws the wall as up to three strips over the same ring: an even one from 0 to h, a dark line
// from h to h2, and one that fades out from h2 to W. With r = 2 and a blend height of 0.5, h is 1,
// h2 is 1.04 and W is 10.
void CStitchNode::DrawRegion()
{
    const float r = m_fMaxRadius;
    const float c = GetFloat(StitchProperty::eClearance);
    const float s = GetFloat(StitchProperty::eClearanceSpread);
    float h = r * GetFloat(StitchProperty::eBlendHeight);
    if (m_eStyle == eStyleCut)
        h = 2.0f * r;
    else if (m_eStyle == eStyleBake)
        h = r * GetFloat(StitchProperty::eSnapFalloff);
    // Cut has no dark line, so its fading strip starts right where the even one ends.
    const float h2 = m_eStyle == eStyleCut ? h : h + 0.02f * r;
    const float W = 5.0f * std::max(h, r);
    const OxaVec3 Z = m_matStitchFrame.GetColumn(2);
    const OxaVec3& S = m_vStitchPoint;

    // The mask also covers the line width, point size and depth state that DrawProblemSegments
    // changes, since that method pushes nothing itself.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT |
                 GL_POINT_BIT | GL_DEPTH_BUFFER_BIT);
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (m_eStyle == eStyleBake && ParentWantsBake(*this))
        DrawRegionSpine(m_vecSpineRings, OxaVec4(1.0f, 1.0f, 1.0f, 1.0f), false, false, false, true, 1.0f);

    // Only the direction from the stitch point to the outline point counts, not its distance: the
    // foot lies at c * r, and the wall leans outwards as it rises. With r = 2, c = 1.5 and s = 1
    // the foot is 3 away and each unit of x adds one Z and 0.3 outwards. A point on the stitch
    // point itself has no direction and gives a line along Z.
    const auto wall = [&](const OxaVec3& p, float x) {
        OxaVec3 d = p - S;
        if (d.Length() > 0.0f)
            d.Normalize();
        const OxaVec3 a = S + d * (c * r);
        return a + (d * (c * r * s / 10.0f) + Z) * x;
    };
    // The closed ring of the outline, its first point repeated.
    std::vector<OxaVec3> vecRing;
    for (const SStitchOutlinePoint& p : m_vecProbes)
        vecRing.push_back(p.m_vecPosition);
    // The repeat closes the strips; an empty ring has no front to copy.
    if (!vecRing.empty())
        vecRing.push_back(vecRing.front());

    glEnable(GL_CULL_FACE);
    // Each strip is visible from one side only. All three send the lower vertex before the upper
    // one, and swapping the two would turn a strip to face the other way.
    glCullFace(GL_BACK);
    glBegin(GL_TRIANGLE_STRIP);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    // Eight probes make nine ring points, 18 vertices and so eight wall panels.
    for (const OxaVec3& p : vecRing)
    {
        Vertex(wall(p, 0.0f));
        Vertex(wall(p, h));
    }
    glEnd();
    glBegin(GL_TRIANGLE_STRIP);
    for (const OxaVec3& p : vecRing)
    {
        // The colour is set anew for each vertex, so that alpha runs from 0.5 at h2 down to 0 at
        // W.
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        Vertex(wall(p, h2));
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        Vertex(wall(p, W));
    }
    glEnd();
    if (m_eStyle != eStyleCut)
    {
        glBegin(GL_TRIANGLE_STRIP);
        glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
        for (const OxaVec3& p : vecRing)
        {
            Vertex(wall(p, h));
            Vertex(wall(p, h2));
        }
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }

    // Comes before the program is restored, so that the plain red colour applies, and before the
    // pop, which undoes the state it sets.
    DrawProblemSegments();
    glUseProgram(static_cast<GLuint>(nProgram));
    glPopAttrib();
}

// Entries 2k and 2k + 1 of the list are the two ends of one segment; the first end also gets a
// dot. An unpaired last entry is ignored. The caller must have saved the GL state and switched the
// program off.
void CStitchNode::DrawProblemSegments() const
{
    if (m_vecHintSegments.size() < 2)
        return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glLineWidth(1.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glPointSize(10.0f);
    glBegin(GL_POINTS);
    for (size_t i = 0; i + 1 < m_vecHintSegments.size(); i += 2)
        Vertex(m_vecHintSegments[i]);
    glEnd();
    glBegin(GL_LINES);
    for (size_t i = 0; i + 1 < m_vecHintSegments.size(); i += 2)
    {
        Vertex(m_vecHintSegments[i]);
        Vertex(m_vecHintSegments[i + 1]);
    }
    glEnd();
}

// Draws a green ray to each probe that hit and red rays where probes missed. The lengths come from
// the parent's size, or from the hits themselves when hits and misses are mixed.
void CStitchNode::DrawDiagnosticRays()
{
    const size_t nPoints = m_vecProbes.size();
    if (nPoints == 0)
        return;
    const CNode* pPlacement = DrawPlacementNode(*this);
    float e = c_fRaySizeFactor * (pPlacement != nullptr ? pPlacement->GetLength() : 0.0f);
    float g = 5.0f * e;
    const OxaVec3& S = m_vStitchPoint;
    // With the farthest hit at 10, rays start at 1 and the missed ones end at 11, just beyond that
    // hit. Hits that all lie on the stitch point leave the lengths from the parent's size in
    // place.
    if (m_nProbeMisses >= 1 && static_cast<size_t>(m_nProbeMisses) < nPoints)
    {
        float fFarthest = 0.0f;
        for (const SStitchOutlinePoint& p : m_vecProbes)
            if (p.m_ucHit != 0)
                fFarthest = std::max(fFarthest, (p.m_vecPosition - S).Length());
        if (fFarthest > 0.0f)
        {
            g = fFarthest;
            e = 0.1f * g;
        }
    }
    const bool bAllMissed = static_cast<size_t>(m_nProbeMisses) >= nPoints;
    // When every probe missed, a few rays stand for all: 12 probes give a step of 4, and since
    // index 0 is skipped, rays 4 and 8 are drawn. Below six probes the step is 1 and each ray
    // shows. The minimum of 1 keeps the loop advancing with one or two probes.
    const size_t n = bAllMissed ? std::max<size_t>(nPoints / 3, 1) : 1;
    const auto direction = [&](const OxaVec3& p) {
        OxaVec3 d = p - S;
        if (d.Length() > 0.0f)
            d.Normalize();
        return d;
    };

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    for (size_t i = 0; i < nPoints; i += n)
    {
        const SStitchOutlinePoint& p = m_vecProbes[i];
        const OxaVec3 d = direction(p.m_vecPosition);
        if (p.m_ucHit != 0)
        {
            glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
            Vertex(S + d * e);
            Vertex(p.m_vecPosition);
        }
        else if (n == 1 || i > 0)
        {
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            Vertex(S + d * e);
            Vertex(S + d * (1.1f * g));
        }
    }
    glEnd();
    glUseProgram(static_cast<GLuint>(nProgram));
    glPopAttrib();
}

// Draws this stitch's overlay in a fixed order, then passes the call on to its children. A stitch
// that fails the first test returns at once, so its children are not reached from here either.
void CStitchNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    // 1.
    if (m_pGenerator == nullptr || m_pGenerator->IsHiddenOrConcealed() || IsHiddenOrConcealed() ||
        TestState(c_uiStateDeleted | c_uiStateCulledByGeneration) || IsExcluded())
        return;
    // May be null; each later use checks it.
    CTreeModel* pModel = m_pGenerator->GetTreeModel();
    // 2.
    if (m_eStyle == eStyleBake)
        DrawBakePreview();
    // 3.
    const bool bNodeMode = g_pSysApp != nullptr && g_pSysApp->GetEditMode() == 1;
    // Chooses between region and rays below: a valid stitch that is highlighted while neither it
    // nor its generator is selected still shows rays.
    const bool bSelected = IsSelected() || m_pGenerator->IsSelected();
    if (bNodeMode || m_pGenerator->IsSelected() || IsHighlighted())
    {
        // 4.
        if (pModel != nullptr && (pModel->m_uiDrawFlags & c_uiStitchDrawVertexFrames) != 0)
        {
            // Bake shows its mapped skin whatever the level, while the other styles show the band
            // of level nLod, or nothing when that level has no record.
            const SStitchLodGeometry* pRecord = GetLodRecord(nLod);
            const CSkin* pFrames = m_eStyle == eStyleBake ? &m_skinBakeMapped
                                                          : (pRecord != nullptr ? &pRecord->m_skinBand : nullptr);
            if (pFrames != nullptr && pFrames->m_uiNumVertices > 0)
            {
                glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
                pFrames->DrawVertexFrames(false, nullptr, false, 1.0f);
                glPopAttrib();
            }
        }
        // 5 to 7.
        if (TestState(c_uiStateValidPosition) && m_bStitchValid && bSelected)
            DrawRegion();
        else
            DrawDiagnosticRays();
    }
    // The state icon shows for every stitch the view draws, over the region or the rays when they show; DrawIcon
    // itself leaves it out while the model keeps icons to the selected stitches.
    if (pView != nullptr && !pView->m_bSuppressIcons)
        DrawIcon(*pView);
    // 8. The band texture's preview while the band has no material of its own; unselected, the view only hears
    // that one is waiting.
    if (m_eStyle == eStyleBand && m_nBandMaterialId < 1 && GetOption(c_nBandShowRecord) <= 2)
    {
        if (bSelected)
            DrawTexturePreview();
        else if (pModel != nullptr)
            pModel->m_bStitchPreviewNotice = true;
    }
    // 9.
    if (bFlag && (pModel == nullptr || m_pGenerator->GetLevel() < pModel->m_nOverlayDrawLevel))
    {
        // The descent ends at the model's overlay level: with a limit of 3, a generator at level 2
        // still passes the call on and one at level 3 does not. Without a model there is no limit.
        const size_t nChildren = GetChildObjectCount();
        for (size_t i = 0; i < nChildren; ++i)
            if (CNode* pChild = GetChildNode(i))
                pChild->DrawOverlay(bFlag, nLod, nValue, pView);
    }
}
