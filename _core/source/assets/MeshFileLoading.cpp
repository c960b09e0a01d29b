#include <GL/glew.h>

#include "assets/MeshFileLoading.h"

#include "assets/Assets.h"
#include "assets/MeshFacePasses.h"
#include "assets/MeshFileReaders.h"
#include "assets/MeshRecords.h"
#include "fbx/FbxSceneContext.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTextScanner.h"

#include <cmath>

namespace
{
// The text after the path's last '.', upper-cased; empty without a '.'.
std::string UpperCaseExtension(const std::string& strPath)
{
    const size_t nDot = strPath.rfind('.');
    if (nDot == std::string::npos)
        return {};
    std::string strExtension = strPath.substr(nDot + 1);
    for (char& c : strExtension)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return strExtension;
}

// Opens a text mesh file (blank and comma separation, quoted words) and reads it with the reader; false when the
// file cannot be opened.
bool ReadTextMeshFile(const std::string& strPath, SMeshLod& lod, void (*fnReader)(OxaTextScanner&, SMeshLod&))
{
    OxaTextScanner scanner;
    scanner.SetCommaSeparation(true);
    scanner.SetBlankSeparation(true);
    scanner.SetQuotedWords(true);
    if (strPath.empty() || !scanner.Open(strPath.c_str()))
        return false;
    fnReader(scanner, lod);
    scanner.Close();
    return true;
}

// Reads one mesh file into the record with the reader its extension names.
void ReadMeshLodFile(const std::string& strPath, SMeshLod& lod)
{
    const std::string strExtension = UpperCaseExtension(strPath);
    if (strExtension == "GVH")
        ReadTextMeshFile(strPath, lod, &ReadTextMesh);
    else if (strExtension == "OBJ")
        ReadTextMeshFile(strPath, lod, &ReadObjMesh);
    else if (strExtension == "XML")
        ReadXmlMesh(lod); // splits the record's Filename itself
    else
    {
        // Everything else, also a name without an extension, is left to the FBX layer.
        std::unique_ptr<FbxSceneContext> pScene = FbxSceneContext::Create(strPath);
        pScene->LoadFile();
        pScene->ExtractMesh(lod);
    }
}

// A level-0 size by which the other levels can be brought to file units and back.
bool IsUsableMeshScale(float fScale)
{
    return fScale > 0.0f && std::isfinite(fScale);
}

// Multiplies the positions and the box of levels 1 and 2 (kept in level 0's unit space unless unitized).
void ScaleUpperMeshLods(SMeshInfo& sInfo, float fFactor)
{
    for (size_t h = 1; h < sInfo.Lods.size(); ++h)
    {
        SMeshLod& lod = sInfo.Lods[h];
        for (SMeshVertex& sVertex : lod.Vertices)
            sVertex.Position *= fFactor;
        lod.Extents.m_vecMin *= fFactor;
        lod.Extents.m_vecMax *= fFactor;
    }
}

void ClearMeshLodGeometry(SMeshLod& lod)
{
    lod.Vertices.clear();
    lod.Indices.clear();
    lod.QuadIndices.clear();
    lod.VertexDistances.clear();
    lod.LeafReferences.clear();
}

void ZeroNanTexCoords(SMeshLod& lod)
{
    for (SMeshVertex& sVertex : lod.Vertices)
        if (std::isnan(sVertex.TexCoord.x) || std::isnan(sVertex.TexCoord.y))
            sVertex.TexCoord = OxaVec2(0.0f, 0.0f);
}

// Orientation, face passes, bounds, scale, frames, leaf references, distances and the UV check of a level that was
// read. False when no face is left: the level then counts as failed.
bool ProcessReadMeshLod(CAssets::SMesh& sMesh, size_t h)
{
    SMeshLod& lod = sMesh.Lods[h];
    CAssets::ReconcileQuads(lod, false);
    const SMeshOrientation sOrientation = MakeMeshOrientation(sMesh.Orient, sMesh.Flip, sMesh.FlipNormals);
    const bool bOdd = sOrientation.IsOddParity();
    for (SMeshVertex& sVertex : lod.Vertices)
    {
        sVertex.Position = TransformByMatrix3x3(sVertex.Position, sOrientation.m_matOrient);
        sVertex.Normal = TransformByMatrix3x3(sVertex.Normal, sOrientation.m_matOrient);
        if (sMesh.FlipNormals)
            sVertex.Normal = -sVertex.Normal;
    }
    ZeroNanTexCoords(lod);
    ApplyMeshTrianglePass(lod, bOdd, sMesh.FixWinding);
    ApplyMeshQuadPass(lod, bOdd, sMesh.FixWinding);
    if (lod.Indices.empty() && lod.QuadIndices.empty())
        return false;

    // Bounds in file units, always holding the origin; the upper levels also hold level 0's.
    OxaBox boxOriginal;
    float fOrigScale = 0.0f;
    for (const SMeshVertex& sVertex : lod.Vertices)
    {
        boxOriginal.ExpandToInclude(sVertex.Position);
        fOrigScale = std::max(fOrigScale, sVertex.Position.Length());
    }
    boxOriginal.ExpandToInclude(OxaVec3(0.0f, 0.0f, 0.0f));
    if (h > 0)
        boxOriginal.ExpandToInclude(sMesh.Lods[0].OrigExtents);
    lod.OrigExtents = boxOriginal;
    lod.OrigScale = fOrigScale;

    const float fSize = sMesh.Unitized ? fOrigScale : sMesh.Lods[0].OrigScale;
    const float fScale = fSize != 0.0f ? 1.0f / fSize : 0.0f;
    lod.Extents = OxaBox(boxOriginal.m_vecMin * fScale, boxOriginal.m_vecMax * fScale);
    for (SMeshVertex& sVertex : lod.Vertices)
        sVertex.Position *= fScale;
    ApplyMeshTangentFrames(lod, bOdd);
    if (!lod.LeafReferences.empty())
        AttachLeafReferences(sMesh, static_cast<unsigned int>(h), sOrientation.m_matOrient, fScale);
    lod.Loaded = true;
    ComputeVertexDistances(lod);
    CAssets::HandleUnwrappedUVs(sMesh, lod);
    return true;
}

// Reads and processes one level that is not embedded.
void LoadMeshLodFromFile(CAssets::SMesh& sMesh, size_t h)
{
    SMeshLod& lod = sMesh.Lods[h];
    // Levels 1 and 2 live in level 0's unit space: in file units while level 0 is replaced. A level 0 without a
    // usable size (a model file can store 0) leaves them where they are.
    const float fPreviousScale = sMesh.Lods[0].OrigScale;
    const bool bRescaleUpper = h == 0 && !sMesh.Unitized && IsUsableMeshScale(fPreviousScale);
    if (bRescaleUpper)
        ScaleUpperMeshLods(sMesh, fPreviousScale);

    ClearMeshLodGeometry(lod);
    lod.RayCast.End();
    lod.RayCastSkin.Reset();
    lod.Extents.SetEmpty();
    lod.OrigExtents.SetEmpty();

    const size_t nHash = lod.Filename.rfind('#');
    const std::string strPath = nHash == std::string::npos ? lod.Filename : lod.Filename.substr(0, nHash);
    ReadMeshLodFile(strPath, lod);
    const bool bRead = !lod.Vertices.empty() && (!lod.Indices.empty() || !lod.QuadIndices.empty());
    if (!bRead || !ProcessReadMeshLod(sMesh, h))
    {
        if (!strPath.empty())
            g_pSysApp->Print("<warning>Mesh [%s] failed to load%s.\n", strPath.c_str(), "");
        ClearMeshLodGeometry(lod);
        lod.Extents = OxaBox(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 0.0f));
        lod.OrigExtents = lod.Extents;
    }

    if (bRescaleUpper)
    {
        const float fScale = sMesh.Lods[0].OrigScale;
        ScaleUpperMeshLods(sMesh, 1.0f / (IsUsableMeshScale(fScale) ? fScale : fPreviousScale));
    }
}

// An embedded level keeps what the model file stored; only the derived data is rebuilt.
void RebuildEmbeddedMeshLod(CAssets::SMesh& sMesh, SMeshLod& lod)
{
    if (!lod.Vertices.empty())
        ComputeVertexDistances(lod);
    else
        lod.VertexDistances.clear();
    if (sMesh.MaterialID >= 0)
    {
        // A cut-out's quads must cover its triangles exactly; otherwise they are paired again.
        size_t nCovered = 0;
        const std::vector<int32_t>& vecQuads = lod.QuadIndices;
        for (size_t i = 0; i + 3 < vecQuads.size(); i += 4)
        {
            const int32_t q0 = vecQuads[i], q1 = vecQuads[i + 1], q2 = vecQuads[i + 2], q3 = vecQuads[i + 3];
            nCovered += (q0 != q1 && q1 != q2 && q0 != q2) ? 1 : 0;
            nCovered += (q0 != q2 && q2 != q3 && q0 != q3) ? 1 : 0;
        }
        if (3 * nCovered != lod.Indices.size())
            lod.QuadIndices.clear();
    }
    CAssets::ReconcileQuads(lod, true);
    // A NaN coordinate from the model file would break the order the overlap check searches in.
    ZeroNanTexCoords(lod);
    CAssets::HandleUnwrappedUVs(sMesh, lod);
}

} // namespace

unsigned int LoadModelDisplayList(const std::string& strPath)
{
    // Display models are gvh text whatever their extension.
    SMeshLod lod;
    const bool bRead = ReadTextMeshFile(strPath, lod, &ReadTextMesh);
    const GLuint uiList = glGenLists(1);
    glNewList(uiList, GL_COMPILE);
    if (bRead)
        DrawMeshTriangles(lod, 1.0f);
    glEndList();
    if (!bRead)
        g_pSysApp->Print("<error>Failed to load model '%s'.\n", strPath.c_str());
    return uiList;
}

void LoadMeshFile(CAssets::SMesh& sMesh, int nLod)
{
    sMesh.UnwrappedUVs = true;
    if (nLod < -1 || nLod >= static_cast<int>(sMesh.Lods.size()))
        return;
    const size_t nFirst = nLod == -1 ? 0 : static_cast<size_t>(nLod);
    const size_t nEnd = nLod == -1 ? sMesh.Lods.size() : nFirst + 1;
    for (size_t h = nFirst; h < nEnd; ++h)
    {
        if (sMesh.Embedded)
            RebuildEmbeddedMeshLod(sMesh, sMesh.Lods[h]);
        else
            LoadMeshLodFromFile(sMesh, h);
    }
}

bool LoadMeshFromFile(SMeshLod& lod)
{
    if (!lod.Filename.empty())
    {
        ReadMeshLodFile(lod.Filename, lod);
        AppendQuadTriangles(lod);
        lod.QuadIndices.clear();
        for (const SMeshVertex& vertex : lod.Vertices)
            lod.Extents.ExpandToInclude(vertex.Position);
    }
    return !lod.Vertices.empty() && (!lod.Indices.empty() || !lod.QuadIndices.empty());
}

void DrawMeshTriangles(const SMeshLod& lod, float fScale)
{
    glBegin(GL_TRIANGLES);
    for (const int32_t nIndex : lod.Indices)
    {
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= lod.Vertices.size())
            continue;
        const SMeshVertex& vertex = lod.Vertices[static_cast<size_t>(nIndex)];
        glNormal3f(vertex.Normal.x, vertex.Normal.y, vertex.Normal.z);
        glTexCoord2f(vertex.TexCoord.x, vertex.TexCoord.y);
        glVertex3f(vertex.Position.x * fScale, vertex.Position.y * fScale, vertex.Position.z * fScale);
    }
    glEnd();
}

void CompileLitMeshList(unsigned int uiList, const SMeshLod& lod, float fScale)
{
    glNewList(uiList, GL_COMPILE);
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    for (int i = 1; i < 8; ++i)
        glDisable(GL_LIGHT0 + i);
    DrawMeshTriangles(lod, fScale);
    glPopAttrib();
    glEndList();
}

namespace
{
void CompileIconMaterial(unsigned int uiList, const float (&afAmbient)[4], const float (&afDiffuse)[4])
{
    const float afEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float afSpecular[4] = {0.352f, 0.352f, 0.352f, 1.0f};
    glNewList(uiList, GL_COMPILE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afEmission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64.0f);
    glEndList();
}
} // namespace

void CompileIconMaterialLists(unsigned int uiUnselectedList, unsigned int uiSelectedList)
{
    CompileIconMaterial(uiUnselectedList, {0.35f, 0.35f, 0.35f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f});
    CompileIconMaterial(uiSelectedList, {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f});
}
