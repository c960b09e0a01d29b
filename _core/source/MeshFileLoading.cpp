#include <GL/glew.h>

#include "MeshFileLoading.h"

#include "MeshFileReaders.h"
#include "MeshRecords.h"
#include "OxaSysApp.h"
#include "OxaTextScanner.h"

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
}

void CompileModelTriangles(const SMeshLod& lod)
{
    glBegin(GL_TRIANGLES);
    for (const int32_t nIndex : lod.Indices)
    {
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= lod.Vertices.size())
            continue;
        const SMeshVertex& vertex = lod.Vertices[static_cast<size_t>(nIndex)];
        glNormal3f(vertex.Normal.x, vertex.Normal.y, vertex.Normal.z);
        glTexCoord2f(vertex.TexCoord.x, vertex.TexCoord.y);
        glVertex3f(vertex.Position.x, vertex.Position.y, vertex.Position.z);
    }
    glEnd();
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
        CompileModelTriangles(lod);
    glEndList();
    if (!bRead)
        g_pSysApp->Print("<error>Failed to load model '%s'.\n", strPath.c_str());
    return uiList;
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
