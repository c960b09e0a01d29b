// The billboard level of a game export (CExportTexturePacker::AddBillboardLod): the channel images of the tree
// seen from around and above, and the quads that show them.
#include <GL/glew.h>

#include "geometry/TexturePacker.h"
#include "geometry/TexturePackingGl.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace TreeGeometryBillboardsFile
{
constexpr float c_fPi = 3.14159265358979323846f;

// The built-in attributes are fed by the vertex, normal and texture coordinate arrays that
// AddBillboardLod enables. Because each view's model-view matrix is a rotation plus a shift,
// gl_NormalMatrix turns normals into the view's frame without stretching them.
const char* const c_szVertexSource = R"(#version 120
varying vec2 v_vTexCoords;
varying vec3 v_vNormal;
void main()
{
    v_vTexCoords = gl_MultiTexCoord0.xy;
    v_vNormal = gl_NormalMatrix * gl_Normal;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// g_fChannel picks the material channel drawn; the normal channel gives the surface normal in the view's
// frame (x right, y up, z towards the viewer) as a normal map stores it.
const char* const c_szFragmentSource = R"(#version 120
[[MATERIAL_SAMPLING]]
uniform float g_fChannel;
varying vec2 v_vTexCoords;
varying vec3 v_vNormal;

void main()
{
    vec4 v0 = texture2D(g_samPacked0, v_vTexCoords);
    float fOpacity = MapValue(1, v0.a);
    if (fOpacity < 0.3333)
        discard;
    vec3 vValue;
    int nChannel = int(g_fChannel + 0.5);
    if (nChannel == 0)
        vValue = MapColor(0, v0.rgb);
    else if (nChannel == 1)
        vValue = vec3(fOpacity);
    else if (nChannel == 2)
    {
        vec3 vNormal = length(v_vNormal) > 1e-6 ? normalize(v_vNormal) : vec3(0.0, 0.0, 1.0);
        if (vNormal.z < 0.0)
            vNormal = -vNormal;
        vValue = vNormal * 0.5 + 0.5;
    }
    else if (nChannel == 3)
        vValue = vec3(MapValue(3, texture2D(g_samPacked1, v_vTexCoords).a));
    else if (nChannel == 4)
        vValue = MapColor(4, texture2D(g_samPacked2, v_vTexCoords).rgb);
    else if (nChannel == 5)
        vValue = vec3(MapValue(5, texture2D(g_samPacked2, v_vTexCoords).a));
    else if (nChannel == 6)
        vValue = MapColor(6, texture2D(g_samPacked3, v_vTexCoords).rgb);
    else if (nChannel == 7)
        vValue = vec3(MapValue(7, texture2D(g_samPacked3, v_vTexCoords).a));
    else if (nChannel == 8)
        vValue = vec3(MapValue(8, texture2D(g_samPacked4, v_vTexCoords).a));
    else if (nChannel == 9)
        vValue = vec3(MapValue(9, texture2D(g_samPacked5, v_vTexCoords).a));
    else if (nChannel == 10)
        vValue = MapColor(10, texture2D(g_samPacked4, v_vTexCoords).rgb);
    else
        vValue = MapColor(11, texture2D(g_samPacked5, v_vTexCoords).rgb);
    gl_FragColor = vec4(clamp(vValue, 0.0, 1.0), 1.0);
}
)";

// Level 0's triangles of one material as arrays for drawing.
struct SMaterialTriangles
{
        // The three arrays run in parallel: a corner adds 3 floats here, 3 to Normals and 2 to
        // Texcoords. The draw takes its vertex count as Positions.size() / 3, so they must be
        // filled together.
        std::vector<float> Positions; // x, y, z per corner
        std::vector<float> Normals;
        std::vector<float> Texcoords;
};

// Walks the batch and then its children, so a whole level ends up in one map. Triangles of the
// same material from different batches are appended to the same entry and later drawn with a
// single call.
void CollectTriangles(const STreeGeometryBatch& batch, std::map<int32_t, SMaterialTriangles>& mapTriangles)
{
    for (const auto& [nMaterial, vecTriangles] : batch.TrianglesByMaterial)
    {
        // The entry is made even when the batch lists no triangles for the material, which is why
        // the draw loop tests for empty positions.
        SMaterialTriangles& sOut = mapTriangles[nMaterial];
        for (const STreeGeometryTriangle& triangle : vecTriangles)
            for (uint32_t uiVertex : triangle)
            {
                if (uiVertex >= batch.Vertices.size())
                    continue;
                const STreeGeometryVertex& v = batch.Vertices[uiVertex];
                for (int k = 0; k < 3; ++k)
                {
                    // The vertex stores its place as an anchor plus an offset; the sum is the
                    // tree-space point, used both for measuring the extent and for drawing.
                    sOut.Positions.push_back(v.Anchor[k] + v.Offset[k]);
                    sOut.Normals.push_back(v.Normal[k]);
                }
                sOut.Texcoords.push_back(v.Texcoord[0]);
                sOut.Texcoords.push_back(v.Texcoord[1]);
            }
    }
    for (const auto& pChild : batch.Children)
        if (pChild != nullptr)
            CollectTriangles(*pChild, mapTriangles);
}

// One view of the billboard: its camera (column-major model-view and projection) and the cell it fills.
struct SBillboardView
{
        // Both matrices start as zeros, so the code that fills ModelView sets just the non-zero
        // elements. In column-major order, elements 12 to 14 hold the translation.
        float ModelView[16] = {};
        float Projection[16] = {};
        int32_t Cell = 0;
};

// Maps the given box to the -1 to 1 clip cube, with near and far as distances along the view's
// negative z. Each extent is a divisor, so none may be zero; AddBillboardLod rejects a tree
// without radius or height first. With fBottom 0 and fTop 10 the y scale is 0.2 and the shift -1,
// so height 0 lands on -1 and height 10 on 1.
void Orthographic(float afOut[16], float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar)
{
    std::fill(afOut, afOut + 16, 0.0f);
    afOut[0] = 2.0f / (fRight - fLeft);
    afOut[5] = 2.0f / (fTop - fBottom);
    afOut[10] = -2.0f / (fFar - fNear);
    afOut[12] = -(fRight + fLeft) / (fRight - fLeft);
    afOut[13] = -(fTop + fBottom) / (fTop - fBottom);
    afOut[14] = -(fFar + fNear) / (fFar - fNear);
    afOut[15] = 1.0f;
}

void AddQuadVertex(STreeGeometryBatch& batch, const float afPosition[3], const float afNormal[3], float fU, float fV)
{
    STreeGeometryVertex v;
    for (int k = 0; k < 3; ++k)
    {
        v.Anchor[k] = afPosition[k];
        v.Normal[k] = afNormal[k];
    }
    v.Texcoord[0] = fU;
    v.Texcoord[1] = fV;
    v.TwoSided = 1;
    // The index is read from the vertex count before the push, so it names the vertex added on the
    // next line. Swapping the two lines would make it one too high.
    batch.PointIndices.push_back(static_cast<uint32_t>(batch.Vertices.size()));
    batch.Vertices.push_back(v);
}

// Appends one quad (corners in order) on the cell's rectangle of texture space.
void AddQuad(STreeGeometryBatch& batch, int32_t nMaterial, const float aafCorners[4][3], const float afNormal[3],
             float fU0, float fV0, float fU1, float fV1)
{
    // Taken before the four vertices go in, as the face and both triangles count from it.
    const int32_t nFirst = static_cast<int32_t>(batch.Vertices.size());
    AddQuadVertex(batch, aafCorners[0], afNormal, fU0, fV0);
    AddQuadVertex(batch, aafCorners[1], afNormal, fU1, fV0);
    AddQuadVertex(batch, aafCorners[2], afNormal, fU1, fV1);
    AddQuadVertex(batch, aafCorners[3], afNormal, fU0, fV1);
    SFace face;
    for (int k = 0; k < 4; ++k)
    {
        face.Points[k] = nFirst + k;
        face.Vertices[k] = nFirst + k;
    }
    batch.FacesByMaterial[nMaterial].push_back(face);
    const uint32_t u = static_cast<uint32_t>(nFirst);
    // The quad is split along the diagonal from corner 0 to corner 2. With four vertices already
    // in the batch the triangles are 4, 5, 6 and 4, 6, 7, both keeping the winding of the corners.
    batch.TrianglesByMaterial[nMaterial].push_back({u, u + 1, u + 2});
    batch.TrianglesByMaterial[nMaterial].push_back({u, u + 2, u + 3});
    // The counters go up by one per quad, not per triangle.
    ++batch.QuadCount;
    ++batch.FaceCount;
    ++batch.PolygonCount;
}
} // namespace TreeGeometryBillboardsFile

using namespace TreeGeometryBillboardsFile;

// Renders level 0 from every view into one grid image per channel, then adds a material using
// those images and a new last level of quads. Returns true only when the level was added. The
// failure exits all come before the geometry is changed here, so a false result leaves no
// half-built level or material behind.
bool CExportTexturePacker::AddBillboardLod(CTreeGeometry& geometry, const std::string& strBaseName,
                                           const std::vector<int32_t>& vecChannels)
{
    if (geometry.RootBatch.Children.empty() || geometry.RootBatch.Children.front() == nullptr)
        return false;
    // Everything below that compiles, uploads or draws needs a current OpenGL context, so this
    // comes before any such work.
    if (!MakeRenderContextCurrent())
        return false;
    std::map<int32_t, SMaterialTriangles> mapTriangles;
    CollectTriangles(*geometry.RootBatch.Children.front(), mapTriangles);

    // The tree's extent about the vertical axis through the origin.
    float fRadius = 0.0f;
    // Starting from opposite infinities lets the first corner set both bounds. With no corners at
    // all, fTop - fBottom stays negative infinity and the extent test below fails.
    float fBottom = INFINITY;
    float fTop = -INFINITY;
    for (const auto& [nMaterial, sTriangles] : mapTriangles)
        for (size_t i = 0; i + 2 < sTriangles.Positions.size(); i += 3)
        {
            const float x = sTriangles.Positions[i];
            const float y = sTriangles.Positions[i + 1];
            const float z = sTriangles.Positions[i + 2];
            // The distance from the vertical axis, not from the box centre, gives one half-width
            // that holds the tree from every angle. A corner at x 3, y 4 counts as 5.
            fRadius = std::max(fRadius, std::sqrt(x * x + y * y));
            fBottom = std::min(fBottom, z);
            fTop = std::max(fTop, z);
        }
    // No extent (no triangles, a flat or degenerate tree): there is nothing a billboard could show.
    if (!(fRadius > 1e-6f) || !(fTop - fBottom > 1e-6f) || !std::isfinite(fRadius) || !std::isfinite(fTop - fBottom))
        return false;

    const SExportSettings& sSettings = geometry.ExportSettings;
    const int32_t nFaces = std::clamp(sSettings.BillboardCount, 3, 16);
    const bool bTopDown = sSettings.BillboardTopDown;
    const int32_t nViews = nFaces + (bTopDown ? 1 : 0);
    // The grid is as near to square as the view count allows. Eight faces plus the top view make 9
    // views, so 3 columns and 3 rows; five plus the top view make 6, so 3 columns and 2 rows.
    const int32_t nColumns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(nViews))));
    const int32_t nRows = (nViews + nColumns - 1) / nColumns;
    const int32_t nEdge = std::clamp(sSettings.TextureBillboardResolution, 16, RenderSizeLimit(sSettings));
    // Integer division may leave a few pixels unused at the far edges: 1024 over 3 columns gives
    // 341 per cell and one column of pixels left over. The texture coordinates below are derived
    // from these cell sizes, so they leave out that rest too.
    const int32_t nCellWidth = nEdge / nColumns;
    const int32_t nCellHeight = nEdge / nRows;
    if (nCellWidth < 1 || nCellHeight < 1)
        return false;

    std::vector<SBillboardView> vecViews(static_cast<size_t>(nViews));
    // The camera stands one unit outside the tree's radius. With the near plane at 0 and the far
    // plane at twice this depth, there is one unit of room both before and behind the tree, so
    // nothing is clipped.
    const float fDepth = fRadius + 1.0f;
    for (int32_t k = 0; k < nFaces; ++k)
    {
        // View 0 looks from the positive x axis and the others follow in equal steps around the z
        // axis. With four faces, view 1 is at 90 degrees: the viewer is at positive y and the
        // right direction is negative x.
        const float fAngle = 2.0f * c_fPi * static_cast<float>(k) / static_cast<float>(nFaces);
        const float afToViewer[3] = {std::cos(fAngle), std::sin(fAngle), 0.0f};
        const float afRight[3] = {-std::sin(fAngle), std::cos(fAngle), 0.0f};
        SBillboardView& view = vecViews[static_cast<size_t>(k)];
        float* m = view.ModelView;
        // The rows of the rotation are the view's right, up and towards-viewer directions. They
        // are perpendicular unit vectors, and the tree's z becomes the view's y, which is why
        // fBottom and fTop serve as the projection's vertical range.
        m[0] = afRight[0], m[4] = afRight[1], m[8] = afRight[2];
        m[1] = 0.0f, m[5] = 0.0f, m[9] = 1.0f;
        m[2] = afToViewer[0], m[6] = afToViewer[1], m[10] = afToViewer[2];
        m[14] = -fDepth;
        m[15] = 1.0f;
        Orthographic(view.Projection, -fRadius, fRadius, fBottom, fTop, 0.0f, 2.0f * fDepth);
        view.Cell = k;
    }
    if (bTopDown)
    {
        SBillboardView& view = vecViews.back();
        float* m = view.ModelView;
        // Seen from above, the view axes equal the tree's axes, so the rotation is the identity.
        // The camera is one unit over the top, and the far plane lies one unit below the bottom.
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        m[14] = -(fTop + 1.0f);
        Orthographic(view.Projection, -fRadius, fRadius, -fRadius, fRadius, 0.0f, fTop - fBottom + 2.0f);
        // The faces take cells 0 to nFaces - 1, so the top view gets the next one. The top quad
        // further down reads the same cell.
        view.Cell = nFaces;
    }

    // The folder is a member because the new material refers to image files inside it, and
    // QTemporaryDir by default deletes its folder when destroyed. Later calls reuse the same
    // folder.
    if (m_pBillboardFolder == nullptr)
        m_pBillboardFolder = std::make_unique<QTemporaryDir>();
    if (!m_pBillboardFolder->isValid())
        return false;
    TexturePackingGl::CChannelPrograms programs(c_szVertexSource, c_szFragmentSource);
    // The programs for all wanted channels are tested before any OpenGL state is changed, so this
    // exit has nothing to restore.
    for (const int32_t nChannel : vecChannels)
        if (nChannel >= 0 && nChannel < static_cast<int32_t>(c_nMaterialChannelCount) && programs.Get(nChannel) == 0)
        {
            g_pSysApp->Print("<error>The billboard shader does not compile.\n");
            return false;
        }
    std::map<int32_t, std::unique_ptr<TexturePackingGl::SMaterialInputs>> mapInputs;
    for (const auto& [nMaterial, sTriangles] : mapTriangles)
    {
        const auto itMaterial = geometry.Materials.find(nMaterial);
        // Triangles whose material isn't in the table get no inputs and are not drawn, though they
        // did count towards the extent.
        if (itMaterial == geometry.Materials.end())
            continue;
        mapInputs[nMaterial] = std::make_unique<TexturePackingGl::SMaterialInputs>();
        mapInputs[nMaterial]->Upload(itMaterial->second);
    }

    TexturePackingGl::CRenderTarget target(nEdge, nEdge, true);
    // From here on a failure is recorded in this flag instead of returning at once, so that the
    // state changed below is always put back.
    bool bRendered = target.IsComplete();

    CTreeModel* pModel = geometry.Model;
    if (pModel != nullptr)
        pModel->m_bOffscreenRender = true;
    // Covers the enable switches, depth function and clear values set below. The matrices and
    // client arrays are not part of it, so they are saved or switched off separately.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Back faces must be drawn too, since a leaf may be seen from either side. The fragment shader
    // turns a normal that points away round to the viewer.
    glDisable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    std::map<int32_t, std::string> mapImages;
    std::vector<uint8_t> vecPixels;
    for (const int32_t nChannel : vecChannels)
    {
        if (!bRendered || nChannel < 0 || nChannel >= static_cast<int32_t>(c_nMaterialChannelCount))
            continue;
        glViewport(0, 0, nEdge, nEdge);
        // The shader discards fragments with opacity below 0.3333, so those pixels keep this zero
        // alpha, and their depth isn't written either. Everything drawn writes alpha 1.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const GLuint uiProgram = programs.Get(nChannel);
        glUseProgram(uiProgram);
        for (const SBillboardView& view : vecViews)
        {
            // Cell 4 in a grid of 3 columns goes to column 1, row 1. Rows count upwards from the
            // image's lower edge, as OpenGL does, and the quads' V coordinates count the same way.
            glViewport((view.Cell % nColumns) * nCellWidth, (view.Cell / nColumns) * nCellHeight, nCellWidth,
                       nCellHeight);
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(view.Projection);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixf(view.ModelView);
            for (const auto& [nMaterial, sTriangles] : mapTriangles)
            {
                const auto itInputs = mapInputs.find(nMaterial);
                if (itInputs == mapInputs.end() || sTriangles.Positions.empty())
                    continue;
                itInputs->second->Bind();
                // The program is shared by all materials of this channel, so its uniforms are set
                // again before each draw. The lookup can't throw, because inputs exist only for
                // materials found in the table.
                TexturePackingGl::SetMaterialUniforms(uiProgram, geometry.Materials.at(nMaterial), true);
                // The pointers refer to the vectors' own memory, which OpenGL reads during
                // glDrawArrays, so mapTriangles must not change while drawing.
                glVertexPointer(3, GL_FLOAT, 0, sTriangles.Positions.data());
                glNormalPointer(GL_FLOAT, 0, sTriangles.Normals.data());
                glTexCoordPointer(2, GL_FLOAT, 0, sTriangles.Texcoords.data());
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sTriangles.Positions.size() / 3));
            }
        }
        // Colour from the drawn channel, opacity from what was covered: the alpha the clear left is 0.
        vecPixels.assign(static_cast<size_t>(nEdge) * static_cast<size_t>(nEdge) * 4, 0);
        // At 4 bytes per pixel these settings pack the rows without gaps, which is what the buffer
        // of nEdge * nEdge * 4 bytes has room for.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, nEdge, nEdge, GL_BGRA, GL_UNSIGNED_BYTE, vecPixels.data());
        const std::string strPath = m_pBillboardFolder->path().toStdString() + "/" +
                                    MakeExportMaterialName(strBaseName) + "_Billboard_" +
                                    GetMaterialChannelName(static_cast<size_t>(nChannel)) + ".png";
        if (!SaveBgraImage(strPath, vecPixels, nEdge, nEdge, "PNG"))
        {
            g_pSysApp->Print("<error>Could not write the billboard image [%s].\n", strPath.c_str());
            // One unwritten image fails the whole level; the break still leads through the
            // clean-up below.
            bRendered = false;
            break;
        }
        mapImages[nChannel] = strPath;
    }

    // Runs after success and failure alike. The pushes are undone matrix by matrix, each with its
    // own matrix mode selected, before the attributes are popped.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    target.Finish();
    mapInputs.clear();
    if (pModel != nullptr)
        pModel->m_bOffscreenRender = false;
    if (!bRendered || mapImages.empty())
        return false;

    // The billboard material: the rendered images as its maps, under an ID after every other.
    const int32_t nMaterialId = geometry.Materials.empty() ? 1 : std::max(geometry.Materials.rbegin()->first + 1, 1);
    // The map is sorted by ID, so its last key is the highest: IDs 1 and 4 give 5, while a table
    // of only negative IDs gives 1. The key is therefore new, and this access creates the entry.
    CAssets::SMaterial& material = geometry.Materials[nMaterialId];
    material.ID = nMaterialId;
    material.Name = MakeExportMaterialName(strBaseName) + "_Billboard_Mat";
    material.TwoSided = true;
    material.Resolution = 1;
    for (const auto& [nChannel, strPath] : mapImages)
        material.Maps[nChannel].ResetToFile(static_cast<size_t>(nChannel), strPath);
    // Called once the new material has its name, so that it's in the table when the names are
    // built.
    geometry.BuildMaterialNames();

    // The child count before the new batch is added is also the new level's number: three existing
    // levels give a name ending in LOD3.
    const int32_t nLevel = static_cast<int32_t>(geometry.RootBatch.Children.size());
    STreeGeometryBatch& batch =
        geometry.RootBatch.AddChild(geometry.RootBatch.Name + "_Billboard_LOD" + std::to_string(nLevel), 0);
    const float fU = static_cast<float>(nCellWidth) / static_cast<float>(nEdge);
    const float fV = static_cast<float>(nCellHeight) / static_cast<float>(nEdge);
    for (int32_t k = 0; k < nFaces; ++k)
    {
        // Must match the angle used for view k above, otherwise the quad would show a picture
        // taken from another direction.
        const float fAngle = 2.0f * c_fPi * static_cast<float>(k) / static_cast<float>(nFaces);
        const float afNormal[3] = {std::cos(fAngle), std::sin(fAngle), 0.0f};
        const float fRightX = -std::sin(fAngle) * fRadius;
        const float fRightY = std::cos(fAngle) * fRadius;
        // The quad stands on the vertical axis and spans exactly the projection's width and
        // height, so the image fits it without scaling. The corners run lower left, lower right,
        // upper right, upper left as seen by the viewer, the order in which AddQuad hands out
        // texture coordinates.
        const float aafCorners[4][3] = {{-fRightX, -fRightY, fBottom},
                                        {fRightX, fRightY, fBottom},
                                        {fRightX, fRightY, fTop},
                                        {-fRightX, -fRightY, fTop}};
        // The same column and row arithmetic as the viewport, now in fractions of the image.
        const float fU0 = static_cast<float>(k % nColumns) * fU;
        const float fV0 = static_cast<float>(k / nColumns) * fV;
        AddQuad(batch, nMaterialId, aafCorners, afNormal, fU0, fV0, fU0 + fU, fV0 + fV);
    }
    if (bTopDown)
    {
        // The setting is a fraction of the tree's height: 0 is the bottom, 1 the top, and 0.5 puts
        // the quad at 5 for a tree from 0 to 10.
        const float fHeight = fBottom + std::clamp(sSettings.BillboardTopDownHeight, 0.0f, 1.0f) * (fTop - fBottom);
        const float afNormal[3] = {0.0f, 0.0f, 1.0f};
        const float aafCorners[4][3] = {{-fRadius, -fRadius, fHeight},
                                        {fRadius, -fRadius, fHeight},
                                        {fRadius, fRadius, fHeight},
                                        {-fRadius, fRadius, fHeight}};
        const float fU0 = static_cast<float>(nFaces % nColumns) * fU;
        const float fV0 = static_cast<float>(nFaces / nColumns) * fV;
        AddQuad(batch, nMaterialId, aafCorners, afNormal, fU0, fV0, fU0 + fU, fV0 + fV);
    }
    // All quads share the one billboard material.
    batch.DrawCallCount = 1;
    // Computed last, since the bounds must take in the vertices of every quad, including the top
    // one.
    batch.Bounds = BoundTreeGeometryVertices(batch.Vertices.data(), batch.Vertices.size());
    return true;
}
