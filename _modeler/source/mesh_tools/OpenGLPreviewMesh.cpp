// COpenGLPreview's mesh mode: one level of a mesh asset as a lit, wire-scribed display list fitted to the unit
// sphere, its anchors and oriented anchors, the mesh's axes and the alignment figure, turned by dragging, with the
// display options of the right-button menu.
#include "mesh_tools/OpenGLPreview.h"

#include "asset_panes/AssetMeshPane.h"
#include "assets/Assets.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTexture.h"
#include "oxacommon/OxaTextureText.h"

#include <GL/glu.h>
#include <QMenu>
#include <algorithm>
#include <cmath>

namespace
{
// The cast holds only in mesh mode, where SetMesh stored the pointer; a null record stays null, so
// callers test the result.
const CAssets::SMesh* ShownMesh(const void* pData)
{
    return static_cast<const CAssets::SMesh*>(pData);
}

// Quads follow the active tree model's quad-leaf switch; without an application or an active model
// the mesh is drawn as triangles.
bool QuadsShown()
{
    CTreeModel* pModel = g_pSysApp != nullptr ? g_pSysApp->GetActiveTreeModel(false) : nullptr;
    return pModel != nullptr && pModel->m_bQuadLeaves;
}

// Sends the level's faces as one immediate-mode batch. BuildMeshList calls it while compiling,
// once for the filled faces and once for the wires, so the choice between quads and triangles is
// frozen in the list until the next rebuild.
void EmitFaces(const SMeshLod& lod, bool bColors)
{
    const bool bQuads = QuadsShown();
    const std::vector<int32_t>& vecIndices = bQuads ? lod.QuadIndices : lod.Indices;
    glBegin(bQuads ? GL_QUADS : GL_TRIANGLES);
    const size_t nCorners = bQuads ? 4 : 3;
    // An incomplete face at the end is ignored: 10 indices drawn as triangles give 3 faces and
    // leave the last index unused.
    for (size_t i = 0; i + nCorners <= vecIndices.size(); i += nCorners)
    {
        bool bInRange = true;
        for (size_t k = 0; k < nCorners; ++k)
            bInRange =
                bInRange && vecIndices[i + k] >= 0 && static_cast<size_t>(vecIndices[i + k]) < lod.Vertices.size();
        // A face with a bad index is dropped whole. Leaving out a single corner would shift the
        // later corners of the batch into the wrong faces.
        if (!bInRange)
            continue;
        for (size_t k = 0; k < nCorners; ++k)
        {
            const SMeshVertex& v = lod.Vertices[static_cast<size_t>(vecIndices[i + k])];
            if (bColors)
                glColor4f(v.VertexColor.x, v.VertexColor.y, v.VertexColor.z, 1.0f);
            glNormal3f(v.Normal.x, v.Normal.y, v.Normal.z);
            glVertex3f(v.Position.x, v.Position.y, v.Position.z);
        }
    }
    glEnd();
}

// The point of an anchor: the weighted corners of its triangle; false when the triangle is not in the level.
bool AnchorPoint(const SMeshLod& lod, int32_t nTriangle, const OxaVec3& vecWeights, OxaVec3& vecPoint)
{
    // nTriangle is the position of the triangle's first entry in Indices, not a triangle number:
    // with 6 indices, 3 names the second triangle and 4 is refused because 4 + 3 is past the end.
    if (nTriangle < 0 || static_cast<size_t>(nTriangle) + 3 > lod.Indices.size())
        return false;
    // The weights are used as given, without being scaled to a sum of 1; (1, 0, 0) gives the first
    // corner. When a later corner is out of range the point holds a partial sum, so it may be used
    // only after a true result.
    vecPoint = OxaVec3(0.0f, 0.0f, 0.0f);
    const float afWeights[3] = {vecWeights.x, vecWeights.y, vecWeights.z};
    for (int k = 0; k < 3; ++k)
    {
        const int32_t nVertex = lod.Indices[static_cast<size_t>(nTriangle + k)];
        if (nVertex < 0 || static_cast<size_t>(nVertex) >= lod.Vertices.size())
            return false;
        vecPoint += lod.Vertices[static_cast<size_t>(nVertex)].Position * afWeights[k];
    }
    return true;
}
// The oriented anchors (attached leaf references: weights in Position) with their three axes, fExtent long
// times 0.05: seen through the mesh in the first pass, hidden by it in the second. The widths are the list's
// own and do not carry over to the axes drawn after the list.
void DrawOrientedAnchors(const SMeshLod& lod, float fExtent)
{
    if (lod.LeafReferences.empty())
        return;
    glPushAttrib(GL_LINE_BIT | GL_POINT_BIT);
    glPointSize(12.0f);
    glLineWidth(2.0f);
    // In the mesh's own units, since the list's scale is already in force: a mesh 20 units across
    // gets factor 1, which then multiplies the stored axis vectors without normalising them.
    const float fLength = 0.05f * fExtent;
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        if (nPass == 0)
            glDisable(GL_DEPTH_TEST);
        else
            glEnable(GL_DEPTH_TEST);
        glDepthMask(nPass == 0 ? GL_FALSE : GL_TRUE);
        for (const SMeshLeafReference& sAnchor : lod.LeafReferences)
        {
            OxaVec3 vecPoint;
            if (!AnchorPoint(lod, sAnchor.Triangle, sAnchor.Position, vecPoint))
                continue;
            const OxaVec3* apAxes[3] = {&sAnchor.AxisX, &sAnchor.AxisY, &sAnchor.AxisZ};
            glBegin(GL_LINES);
            for (int nAxis = 0; nAxis < 3; ++nAxis)
            {
                // X is red, Y green and Z blue, the same colours as the mesh's own axes in
                // DrawMesh.
                glColor4f(nAxis == 0 ? 1.0f : 0.0f, nAxis == 1 ? 1.0f : 0.0f, nAxis == 2 ? 1.0f : 0.0f, 1.0f);
                const OxaVec3 vecEnd = vecPoint + *apAxes[nAxis] * fLength;
                glVertex3f(vecPoint.x, vecPoint.y, vecPoint.z);
                glVertex3f(vecEnd.x, vecEnd.y, vecEnd.z);
            }
            glEnd();
            glColor4f(0, 1, 0, 1);
            glBegin(GL_POINTS);
            glVertex3f(vecPoint.x, vecPoint.y, vecPoint.z);
            glEnd();
        }
    }
    glPopAttrib();
}
} // namespace

void COpenGLPreview::SetDefaultMeshView(float afView[9])
{
    // The rows are the camera's right, viewing direction and up, at right angles and of length 1.
    // DrawMesh puts the eye at -2 pi times the middle row, here about (2.72, -4.71, 3.14), looking
    // at the origin.
    const float afDefault[9] = {0.8660254f, 0.5f, 0.0f, -0.4330127f, 0.75f, -0.5f, -0.25f, 0.4330127f, 0.8660254f};
    std::copy(afDefault, afDefault + 9, afView);
}

// Makes no GL call, so no context has to be current; the old display list is deleted when the next
// paint finds m_bDirty set. The level m_nLod is kept, and a mesh without that level gets no list.
void COpenGLPreview::SetMesh(const void* pMesh, bool bShowVertexColors)
{
    m_eMode = eMesh;
    m_pData = pMesh;
    m_bDirty = true;
    SetDefaultMeshView(m_afView);
    m_bShowVertexColors = bShowVertexColors;
    updateGeometry();
    update();
}

void COpenGLPreview::LoadOverlay()
{
    // The pointer is set whatever the load gives, so the file is tried only once; without the
    // application object it stays null and a later call can try again.
    if (m_pOverlay != nullptr || g_pSysApp == nullptr)
        return;
    m_pOverlay = new OxaTexture;
    m_pOverlay->LoadFromFile(g_pSysApp->GetApplicationDir() + "/../app_data/Asset Bars/mesh_visual_aids.tga");
}

// Compiles the shown level into m_uiMeshList and stores the axes' origin for DrawMesh. It needs a
// current context. A list name of 0 afterwards means that there is nothing to draw, which DrawMesh
// and DrawOverlapBanner both test.
void COpenGLPreview::BuildMeshList()
{
    if (m_uiMeshList != 0)
        glDeleteLists(m_uiMeshList, 1);
    m_uiMeshList = 0;
    // Cleared before the early returns, so a record without a drawable level is not examined again
    // at every paint.
    m_bDirty = false;
    const CAssets::SMesh* pMesh = ShownMesh(m_pData);
    if (pMesh == nullptr || m_nLod < 0 || m_nLod >= static_cast<int>(pMesh->Lods.size()))
        return;
    const SMeshLod& lod = pMesh->Lods[static_cast<size_t>(m_nLod)];
    if (lod.Indices.empty())
        return;
    m_uiMeshList = glGenLists(1);
    // GL_COMPILE only records: the state and matrix calls below take effect each time DrawMesh
    // calls the list. GL_LIGHTING is not enabled in here, so the filled faces follow the lighting
    // that DrawMesh sets just before.
    glNewList(m_uiMeshList, GL_COMPILE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    // The fit's scale below also changes the length of the normals; without renormalising, the
    // brightness would depend on the size of the mesh.
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const float afWhite[4] = {1, 1, 1, 1};
    const float afAmbient[4] = {0.25f, 0.25f, 0.25f, 1};
    const float afNone[4] = {0, 0, 0, 0};
    const float afBlack[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, afWhite);
    glLightfv(GL_LIGHT0, GL_AMBIENT, afAmbient);
    glLightfv(GL_LIGHT0, GL_SPECULAR, afNone);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, afWhite);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afBlack);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afBlack);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
    if (m_bShowVertexColors)
    {
        // The tracked material properties are chosen before the enable, because enabling copies
        // the current colour into the material at once.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }

    // The fit: the box and radius of level 0 (of the shown level when level 0 is empty).
    const SMeshLod& fit = pMesh->Lods[0].Vertices.empty() ? lod : pMesh->Lods[0];
    OxaVec3 vecMin(0, 0, 0);
    OxaVec3 vecMax(0, 0, 0);
    if (!fit.Vertices.empty())
    {
        // The box starts at a real vertex; starting from the origin would stretch it for a mesh
        // that lies away from the origin.
        vecMin = vecMax = fit.Vertices.front().Position;
        for (const SMeshVertex& v : fit.Vertices)
        {
            vecMin = OxaVec3(std::min(vecMin.x, v.Position.x), std::min(vecMin.y, v.Position.y),
                             std::min(vecMin.z, v.Position.z));
            vecMax = OxaVec3(std::max(vecMax.x, v.Position.x), std::max(vecMax.y, v.Position.y),
                             std::max(vecMax.z, v.Position.z));
        }
    }
    // The radius is measured from the box centre to the farthest vertex. As level 0 sets the fit,
    // the view keeps its scale when another level is shown.
    const OxaVec3 c = (vecMin + vecMax) * 0.5f;
    float r = 0.0f;
    for (const SMeshVertex& v : fit.Vertices)
        r = std::max(r, (v.Position - c).Length());
    // A mesh without extent has radius 0 and gets scale 0 instead of a division by zero.
    const float fScale = r > 0.0f ? 1.0f / r : 0.0f;
    // The scale is issued first because GL applies the last matrix call to the vertices first:
    // each point becomes (p - c) / r. With vertices only at x = 2 and x = 6, c is 4 and r is 2, so
    // 6 lands at 1.
    glScalef(fScale, fScale, fScale);
    glTranslatef(-c.x, -c.y, -c.z);
    // Where the mesh's own origin lands after the fit, -c / r (-2 in the example above). DrawMesh
    // draws the axes outside the list's matrices and so needs the point in fitted units.
    m_vecAxesOrigin[0] = r > 0.0f ? -c.x / r : 0.0f;
    m_vecAxesOrigin[1] = r > 0.0f ? -c.y / r : 0.0f;
    m_vecAxesOrigin[2] = r > 0.0f ? -c.z / r : 0.0f;

    // While vertex colours are off and the faces are lit, the white material decides their colour
    // and this grey is ignored; it shows when Lit is off. With vertex colours on, EmitFaces
    // replaces the white at each corner.
    if (m_bShowVertexColors)
        glColor4f(1, 1, 1, 1);
    else
        glColor4f(0.75f, 0.75f, 0.75f, 1);
    // Moves the filled faces slightly back in depth, so that the wires drawn over the same corners
    // do not flicker against them.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.5f, 1.0f);
    EmitFaces(lod, m_bShowVertexColors);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (m_bScribed)
    {
        // The wires are plain black: lighting and colour tracking go off, and the second EmitFaces
        // call sends no colours that would replace the black.
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glDepthFunc(GL_LEQUAL);
        glColor4f(0, 0, 0, 1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        // Smoothed lines carry their edge coverage in alpha, which shows only with blending on.
        // The alpha factors add up, so the wires cannot lower the alpha already in the
        // framebuffer.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        EmitFaces(lod, false);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_BLEND);
        glDisable(GL_LINE_SMOOTH);
    }
    // Repeated for the case that Scribed is off and the wire block did not run; the anchors must
    // keep their plain colour.
    glDisable(GL_LIGHTING);
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        if (nPass == 0)
            glDisable(GL_DEPTH_TEST);
        else
            glEnable(GL_DEPTH_TEST);
        glDepthMask(nPass == 0 ? GL_FALSE : GL_TRUE);
        glColor4f(0, 1, 0, nPass == 0 ? 0.35f : 1.0f);
        glBegin(GL_POINTS);
        for (const SMeshAnchor& sAnchor : lod.Anchors)
        {
            OxaVec3 vecPoint;
            const OxaVec3 vecWeights(sAnchor.FirstWeights[0], sAnchor.FirstWeights[1], sAnchor.FirstWeights[2]);
            if (AnchorPoint(lod, sAnchor.Triangle, vecWeights, vecPoint))
                glVertex3f(vecPoint.x, vecPoint.y, vecPoint.z);
        }
        glEnd();
    }
    // The length comes from the longest side of the fit's box, not of the shown level, so the
    // anchor axes keep their size from level to level.
    DrawOrientedAnchors(lod, std::max(std::max(vecMax.x - vecMin.x, vecMax.y - vecMin.y), vecMax.z - vecMin.z));
    glEndList();
}

// Rebuilds the list if it is marked, then takes one of three ways: no list (the missing mark or
// nothing), the flat texture layout, or the 3-D view. Both drawing ways end in DrawOverlapBanner,
// which also resets matrices and viewport.
void COpenGLPreview::DrawMesh()
{
    if (m_bDirty)
        BuildMeshList();
    const float fRatio = g_pSysApp != nullptr ? g_pSysApp->GetDevicePixelRatio(true) : 1.0f;
    SetSquareViewport();
    // Set outside the list, so the wires and plain anchors follow a changed pixel ratio without a
    // rebuild.
    glLineWidth(fRatio);
    glPointSize(12.0f * fRatio);
    const CAssets::SMesh* pMesh = ShownMesh(m_pData);
    const bool bLevel = pMesh != nullptr && m_nLod >= 0 && m_nLod < static_cast<int>(pMesh->Lods.size());
    if (m_uiMeshList == 0)
    {
        // The mark is for a level that names a file but gave no faces; a level without a filename,
        // or a collection, leaves the view empty.
        if (bLevel && !pMesh->Lods[static_cast<size_t>(m_nLod)].Filename.empty() && !pMesh->Collection)
            DrawMissingMark();
        return;
    }
    // Relies on the list matching the record: a list exists only if the mesh and level were valid
    // at the last build. Code that changes m_nLod or the record's levels must set m_bDirty before
    // the next paint.
    const SMeshLod& lod = pMesh->Lods[static_cast<size_t>(m_nLod)];
    if (m_bShowUniqueUvs)
    {
        glViewport(0, 0, m_nWidth, m_nHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (lod.Indices.empty())
        {
            DrawOverlapBanner();
            return;
        }
        float fMinU = 1e30f, fMinV = 1e30f, fMaxU = -1e30f, fMaxV = -1e30f;
        for (int32_t nIndex : lod.Indices)
            if (nIndex >= 0 && static_cast<size_t>(nIndex) < lod.Vertices.size())
            {
                const OxaVec2& uv = lod.Vertices[static_cast<size_t>(nIndex)].UnwrapTexCoord;
                fMinU = std::min(fMinU, uv.x), fMaxU = std::max(fMaxU, uv.x);
                fMinV = std::min(fMinV, uv.y), fMaxV = std::max(fMaxV, uv.y);
            }
        // Both axes get the same range, starting at the smallest values: u from 0.2 to 0.8 and v
        // from 0 to 0.3 give side 0.6, with the layout in the lower half. The minimum keeps
        // glOrtho from an empty range.
        const float fSide = std::max(std::max(fMaxU - fMinU, fMaxV - fMinV), 1e-6f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(fMinU, fMinU + fSide, fMinV, fMinV + fSide, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
            for (size_t k = 0; k < 3; ++k)
            {
                const int32_t nIndex = lod.Indices[i + k];
                if (nIndex >= 0 && static_cast<size_t>(nIndex) < lod.Vertices.size())
                {
                    const OxaVec2& uv = lod.Vertices[static_cast<size_t>(nIndex)].UnwrapTexCoord;
                    glVertex2f(uv.x, uv.y);
                }
            }
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        DrawOverlapBanner();
        return;
    }

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The fitted mesh has radius 1 and the eye stands 2 pi away, so it spans about 9.2 degrees to
    // either side of the axis, just inside the 10 degrees this angle allows.
    gluPerspective(20.0, 1.0, 0.01, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float fDistance = -2.0f * static_cast<float>(M_PI);
    gluLookAt(fDistance * m_afView[3], fDistance * m_afView[4], fDistance * m_afView[5], 0, 0, 0, m_afView[6],
              m_afView[7], m_afView[8]);
    // The last component 0 makes this a direction, so the light shines from the camera. GL
    // transforms it by the current model-view matrix, so it has to follow gluLookAt.
    const float afLight[4] = {fDistance * m_afView[3], fDistance * m_afView[4], fDistance * m_afView[5], 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, afLight);
    // Lit and Cull backfaces are applied here, outside the list, which is why switching them needs
    // no rebuild.
    if (m_bLit)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    if (m_bCullBackfaces)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Keeps the fit's scale and translation inside the list call; the axes and the alignment
    // figure that follow are given in fitted units.
    glPushMatrix();
    glCallList(m_uiMeshList);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    // glClear obeys the depth mask, so writes must be on again for the next depth clear to work.
    glDepthMask(GL_TRUE);
    // The axes are a quarter of the fitted radius long and, with the depth test off, show through
    // the mesh.
    const float* o = m_vecAxesOrigin;
    glBegin(GL_LINES);
    glColor4f(1, 0, 0, 1);
    glVertex3f(o[0], o[1], o[2]);
    glVertex3f(o[0] + 0.25f, o[1], o[2]);
    glColor4f(0, 1, 0, 1);
    glVertex3f(o[0], o[1], o[2]);
    glVertex3f(o[0], o[1] + 0.25f, o[2]);
    glColor4f(0, 0, 1, 1);
    glVertex3f(o[0], o[1], o[2]);
    glVertex3f(o[0], o[1], o[2] + 0.25f);
    glEnd();
    if (CAssetMeshPane::IsAlignmentHelpShown())
        DrawMeshOverlay();
    DrawOverlapBanner();
}

// The band appears only for a drawn mesh whose UnwrappedUVs is false, but the matrices and
// viewport are reset in either case. It must therefore come after everything that needs the mesh
// camera.
void COpenGLPreview::DrawOverlapBanner()
{
    const CAssets::SMesh* pMesh = ShownMesh(m_pData);
    if (m_uiMeshList != 0 && pMesh != nullptr && !pMesh->UnwrappedUVs)
    {
        const float fRatio = g_pSysApp != nullptr ? g_pSysApp->GetDevicePixelRatio(true) : 1.0f;
        glViewport(0, 0, m_nWidth, m_nHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one device pixel with the origin at the bottom left, so the band and text
        // sizes below are multiplied by the pixel ratio.
        glOrtho(0, m_nWidth, 0, m_nHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const int nBand = static_cast<int>(25.0f * fRatio);
        glColor4f(0, 0, 0, 0.5f);
        glBegin(GL_QUADS);
        glVertex2i(0, 0);
        glVertex2i(m_nWidth, 0);
        glVertex2i(m_nWidth, nBand);
        glVertex2i(0, nBand);
        glEnd();
        if (!g_sTextureTextFont.m_bInitialized && g_pSysApp != nullptr)
            g_pSysApp->Print("<error> OxaTextureText is not initialized.\n");
        OxaTextureText text;
        text.SetAlignment(7); // baseline, centred
        text.SetHeight(15.0f * fRatio);
        glColor4f(1.0f, 0.6f, 0.2f, 1.0f);
        glPushMatrix();
        glTranslatef(static_cast<float>(m_nWidth) * 0.5f, 5.0f * fRatio, 0.0f);
        if (g_sTextureTextFont.m_bInitialized)
        {
            glEnable(GL_TEXTURE_2D);
            OxaTextureText::Begin();
        }
        text.Draw("Overlapping UVs present, may not work with lightmaps", 0.0f);
        glPopMatrix();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, m_nWidth, m_nHeight);
}

// Draws the figure as a card 2 wide and 4 high in fitted units, standing in the XY plane around
// the mesh's origin. It uses the camera matrices DrawMesh has set, so it turns with the mesh and
// must come before the banner.
void COpenGLPreview::DrawMeshOverlay()
{
    if (m_pOverlay == nullptr || m_pOverlay->GetTextureId() == 0)
        return;
    const float ox = m_vecAxesOrigin[0];
    const float oy = m_vecAxesOrigin[1];
    const float oz = m_vecAxesOrigin[2];
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, m_pOverlay->GetTextureId());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Modulating with black removes the picture's own colours: its alpha alone gives the shape, at
    // half strength.
    glColor4f(0, 0, 0, 0.5f);
    glBegin(GL_QUADS);
    glTexCoord2f(1, 1);
    glVertex3f(ox + 1, oy + 2, oz);
    glTexCoord2f(0, 1);
    glVertex3f(ox - 1, oy + 2, oz);
    glTexCoord2f(0, 0);
    glVertex3f(ox - 1, oy - 2, oz);
    glTexCoord2f(1, 0);
    glVertex3f(ox + 1, oy - 2, oz);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void COpenGLPreview::RunMeshMenu(const QPoint& ptGlobal)
{
    QMenu menu(this);
    struct SEntry
    {
            const char* m_szText;
            bool* m_pFlag;
            bool m_bRebuild;
    };
    // The last value marks the options that are compiled into the display list and so need a
    // rebuild; DrawMesh reads the others at every paint.
    const SEntry asEntries[] = {{"Lit", &m_bLit, false},
                                {"Cull backfaces", &m_bCullBackfaces, false},
                                {"Scribed", &m_bScribed, true},
                                {"Show vertex colors", &m_bShowVertexColors, true},
                                {"Show unique uvs", &m_bShowUniqueUvs, false}};
    for (const SEntry& entry : asEntries)
    {
        QAction* pAction = menu.addAction(entry.m_szText);
        pAction->setCheckable(true);
        // Set before the connection is made, so that showing the current state does not run the
        // handler and mark the list for a rebuild.
        pAction->setChecked(*entry.m_pFlag);
        connect(pAction, &QAction::toggled, this, [this, entry](bool bState) {
            *entry.m_pFlag = bState;
            if (entry.m_bRebuild)
                m_bDirty = true;
        });
    }
    // Blocks until the menu closes; the flags have been changed by then, and one repaint shows the
    // result.
    menu.exec(ptGlobal);
    update();
}

void COpenGLPreview::RotateMeshView(float dx, float dy)
{
    OxaVec3 r0(m_afView[0], m_afView[1], m_afView[2]);
    OxaVec3 r1(m_afView[3], m_afView[4], m_afView[5]);
    OxaVec3 r2(m_afView[6], m_afView[7], m_afView[8]);
    const float fDegree = static_cast<float>(M_PI) / 180.0f;
    // Half a degree per pixel: a vertical drag of 10 turns the viewing direction and up row by -5
    // degrees about the right row.
    const float fTheta = -0.5f * fDegree * dy;
    if (fTheta != 0.0f)
    {
        // Both new rows are computed from the old pair before either is replaced; otherwise the
        // second would use a row already turned.
        const OxaVec3 n1 = r1 * std::cos(fTheta) + r2 * std::sin(fTheta);
        const OxaVec3 n2 = r2 * std::cos(fTheta) - r1 * std::sin(fTheta);
        r1 = n1;
        r2 = n2;
    }
    const float fPhi = -0.5f * fDegree * dx;
    if (fPhi != 0.0f)
    {
        // The horizontal turn is about the camera's up row, not a fixed world axis, and starts
        // from the viewing row the vertical turn has just produced.
        const OxaVec3 n0 = r0 * std::cos(fPhi) + r1 * std::sin(fPhi);
        const OxaVec3 n1 = r1 * std::cos(fPhi) - r0 * std::sin(fPhi);
        r0 = n0;
        r1 = n1;
    }
    auto normalized = [](const OxaVec3& v) {
        const float fLength = v.Length();
        return fLength > 0.0f ? v * (1.0f / fLength) : v;
    };
    // Makes the rows perpendicular and of length 1 again, since rounding would otherwise add up
    // over many small drags and skew the camera. The order matters: the second row is corrected
    // against the finished first, the third against both.
    r0 = normalized(r0);
    r1 = normalized(r1 - r0 * Dot(r1, r0));
    r2 = normalized(r2 - r0 * Dot(r2, r0) - r1 * Dot(r2, r1));
    const float afRows[9] = {r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, r2.x, r2.y, r2.z};
    std::copy(afRows, afRows + 9, m_afView);
}
