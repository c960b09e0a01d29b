/*
 * Turns one level of a mesh into the text of a gvh or OBJ file and writes it to disk.
 * WriteMeshLevelFile checks the level number, lets the target's extension pick the format and
 * hands the finished text to the atomic writer. MeshLevelExportText first brings the vertices back
 * to file size and orientation, keeping their order so that the level's indices still fit, and
 * then writes the faces. It takes the level number as given, as does MeshExportDefaultName, so
 * their callers must pass a valid one.
 */
#include "asset_panes/AssetMeshExport.h"

#include "assets/MeshFacePasses.h"
#include "oxacommon/OxaAtomicFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{
void AppendFormatted(std::string& strText, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
void AppendFormatted(std::string& strText, const char* szFormat, ...)
{
    // vsnprintf returns the length the full text would have, which can exceed the buffer, so the
    // min below caps the copy at 255 characters. A negative length means failure and appends
    // nothing.
    char acBuffer[256];
    va_list args;
    va_start(args, szFormat);
    const int nLength = std::vsnprintf(acBuffer, sizeof(acBuffer), szFormat, args);
    va_end(args);
    if (nLength > 0)
        strText.append(acBuffer, static_cast<size_t>(std::min<int>(nLength, sizeof(acBuffer) - 1)));
}

// The inverse of the reader's orientation: its matrix is a signed permutation, so the transpose undoes it.
OxaVec3 ToFileFrame(const OxaVec3& vec, const OxaMatrix3& mat)
{
    // Adding 0 turns a negative zero into a plain one, so "%g" writes "0", not "-0".
    return OxaVec3(Dot(vec, mat.GetColumn(0)) + 0.0f, Dot(vec, mat.GetColumn(1)) + 0.0f,
                   Dot(vec, mat.GetColumn(2)) + 0.0f);
}

// One vertex as the file holds it.
struct SFileVertex
{
        OxaVec3 Position;
        OxaVec3 Normal;
        // Points into the level's own vertex list for the values written unchanged, such as
        // texture coordinates, so the mesh must not change while the text is built.
        const SMeshVertex* pSource;
};
} // namespace

// Only A to Z are lowered, whatever the locale: "oak.GVH" gives true, "oak.gvh.obj" and a path
// without a dot give false.
bool IsGvhExportTarget(const std::string& strPath)
{
    const size_t nDot = strPath.rfind('.');
    if (nDot == std::string::npos)
        return false;
    std::string strExtension = strPath.substr(nDot + 1);
    for (char& c : strExtension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return strExtension == "gvh";
}

// The folder part stays: "trees/oak.fbx" proposes "trees/oak.obj".
std::string MeshExportDefaultName(const CAssets::SMesh& sMesh, int nLod)
{
    const std::string& strFile = sMesh.Lods[static_cast<size_t>(nLod)].Filename;
    const size_t nDot = strFile.rfind('.');
    std::string strName = nDot == std::string::npos ? strFile : strFile.substr(0, nDot);
    if (strName.empty())
        strName = sMesh.Name;
    return strName + ".obj";
}

std::string MeshLevelExportText(const CAssets::SMesh& sMesh, int nLod, bool bQuads, bool bGvh)
{
    const SMeshLod& lod = sMesh.Lods[static_cast<size_t>(nLod)];
    // A unitized mesh has a size per level, any other uses level 0's throughout. With OrigScale 4
    // at level 0 and 2 at level 1, a level 1 position of 0.5 is written as 1 when unitized and as
    // 2 otherwise.
    const float s = sMesh.Unitized ? lod.OrigScale : sMesh.Lods[0].OrigScale;
    const bool bReadAgain = !sMesh.Embedded;
    const SMeshOrientation sOrientation =
        bReadAgain ? MakeMeshOrientation(sMesh.Orient, sMesh.Flip, sMesh.FlipNormals) : SMeshOrientation();
    const bool bReverse = bReadAgain && sOrientation.IsOddParity();
    const float fNormalSign = bReadAgain && sMesh.FlipNormals ? -1.0f : 1.0f;

    std::vector<SFileVertex> vecVertices;
    vecVertices.reserve(lod.Vertices.size());
    for (const SMeshVertex& sVertex : lod.Vertices)
        vecVertices.push_back({ToFileFrame(sVertex.Position * s, sOrientation.m_matOrient),
                               ToFileFrame(sVertex.Normal * fNormalSign, sOrientation.m_matOrient), &sVertex});

    std::string strText;
    if (bGvh)
    {
        // The text format starts with the triangle count, followed by 13 numbers per corner:
        // position, normal, two texture coordinate pairs and colour. Shared vertices are repeated,
        // and bQuads plays no part.
        AppendFormatted(strText, "%d\n", static_cast<int>(lod.Indices.size() / 3));
        for (size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
        {
            // The reader exchanges the second and third corner under an odd parity: written exchanged, they
            // come back in the order they have now.
            const size_t anOrder[3] = {i, bReverse ? i + 2 : i + 1, bReverse ? i + 1 : i + 2};
            for (size_t nCorner : anOrder)
            {
                const size_t nVertex = static_cast<size_t>(lod.Indices[nCorner]);
                if (nVertex >= vecVertices.size())
                    continue;
                const SFileVertex& v = vecVertices[nVertex];
                const SMeshVertex& src = *v.pSource;
                AppendFormatted(strText, "%g %g %g ", v.Position.x, v.Position.y, v.Position.z);
                AppendFormatted(strText, "%g %g %g ", v.Normal.x, v.Normal.y, v.Normal.z);
                AppendFormatted(strText, "%g %g ", src.TexCoord.x, src.TexCoord.y);
                AppendFormatted(strText, "%g %g ", src.SecondTexCoord.x, src.SecondTexCoord.y);
                AppendFormatted(strText, "%g %g %g\n", src.VertexColor.x, src.VertexColor.y, src.VertexColor.z);
            }
        }
        return strText;
    }

    // The three lists grow in step, so one number addresses a vertex's position, normal and
    // texture coordinate alike.
    for (const SFileVertex& v : vecVertices)
    {
        AppendFormatted(strText, "v %g %g %g\n", v.Position.x, v.Position.y, v.Position.z);
        AppendFormatted(strText, "vn %g %g %g\n", v.Normal.x, v.Normal.y, v.Normal.z);
        AppendFormatted(strText, "vt %g %g\n", v.pSource->TexCoord.x, v.pSource->TexCoord.y);
    }
    auto corner = [&strText](const char* szFormat, int n) { AppendFormatted(strText, szFormat, n, n, n); };
    if (bQuads)
    {
        for (size_t i = 0; i + 3 < lod.QuadIndices.size(); i += 4)
        {
            // OBJ counts from 1, hence the + 1. Entry 0 1 2 2 is a triangle, its last two being
            // equal; reversed it becomes 1 3 2 2, and d must follow c, or the face would get a
            // fourth corner. Quad 0 1 2 3 reversed becomes 1 4 3 2.
            int a = lod.QuadIndices[i] + 1, b = lod.QuadIndices[i + 1] + 1;
            int c = lod.QuadIndices[i + 2] + 1, d = lod.QuadIndices[i + 3] + 1;
            const bool bTriangle = d == c;
            // The reader exchanges corners 1 and 3 of a quad (1 and 2 of a triangle) under an odd parity.
            if (bReverse && bTriangle)
                std::swap(b, c), d = c;
            else if (bReverse)
                std::swap(b, d);
            corner("f %d/%d/%d", a);
            corner(" %d/%d/%d", b);
            corner(" %d/%d/%d", c);
            if (d != c)
                corner(" %d/%d/%d", d);
            strText += '\n';
        }
    }
    else if (lod.Indices.size() >= 3)
    {
        for (size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
        {
            const int a = lod.Indices[i] + 1;
            const int b = lod.Indices[bReverse ? i + 2 : i + 1] + 1;
            const int c = lod.Indices[bReverse ? i + 1 : i + 2] + 1;
            corner("f %d/%d/%d", a);
            corner(" %d/%d/%d", b);
            corner(" %d/%d/%d", c);
            strText += '\n';
        }
    }
    return strText;
}

bool WriteMeshLevelFile(const CAssets::SMesh& sMesh, int nLod, bool bQuads, const std::string& strPath)
{
    if (nLod < 0 || nLod >= static_cast<int>(sMesh.Lods.size()))
        return false;
    const std::string strText = MeshLevelExportText(sMesh, nLod, bQuads, IsGvhExportTarget(strPath));
    return WriteBlocksAtomically(strPath, {OxaFileBlock{strText.data(), strText.size()}});
}
