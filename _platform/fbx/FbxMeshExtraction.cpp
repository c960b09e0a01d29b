// FbxSceneContext::ExtractMesh: the imported scene's meshes, deformed at the context's time, as one mesh level.
// Two walks over the node tree: the first appends each chosen mesh's triangles (welded within the node), the
// second the childless "instance" and "anchor" meshes as leaf references.
//
// Outside input: the reader keeps what it can trust, but nothing here relies on it. A triangle with a corner
// outside the control points is dropped and counted (the mesh readers' warning names the file), element values
// outside their arrays are absent (a colour element without values gives white), and a value that is not a
// number becomes 0 in the level, since the welding order cannot hold it.
#include "fbx/FbxSceneContext.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxMeshDeformation.h"
#include "fbx/FbxNode.h"
#include "fbx/FbxScene.h"

#include "assets/MeshFileReaders.h"
#include "assets/MeshRecords.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>

namespace FbxMeshExtractionDetail
{
struct SVertexLess
{
        bool operator()(const SMeshVertex& a, const SMeshVertex& b) const { return MeshVertexLess(a, b); }
};
using VertexIndexMap = std::map<SMeshVertex, int32_t, SVertexLess>;

float ToFloat(double d)
{
    if (std::isnan(d))
        return 0.0f;
    if (d > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (d < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return float(d);
}

OxaVec3 ToVec3(const FbxVector4& v)
{
    return OxaVec3(ToFloat(v[0]), ToFloat(v[1]), ToFloat(v[2]));
}

std::string Lower(std::string str)
{
    for (char& c : str)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return str;
}

bool IsLeafReferenceNode(const FbxNode& node)
{
    if (node.GetChildCount() != 0 || !node.GetMesh())
        return false;
    const std::string strName = Lower(node.GetName());
    return strName.find("instance") != std::string::npos || strName.find("anchor") != std::string::npos;
}

FbxMatrix AttributeMatrix(const FbxNode& node, FbxTime time)
{
    const FbxMatrix offset(node.GetGeometricTranslation(FbxNode::eSourcePivot),
                           node.GetGeometricRotation(FbxNode::eSourcePivot),
                           node.GetGeometricScaling(FbxNode::eSourcePivot));
    return offset * FbxMatrix(node.EvaluateGlobalTransform(time)); // the offset acts first
}

FbxVector4 TransformPoint(const FbxMatrix& m, const FbxVector4& p)
{
    FbxVector4 result;
    for (int c = 0; c < 3; ++c)
        result[c] = p[0] * m.mData[0][c] + p[1] * m.mData[1][c] + p[2] * m.mData[2][c] + m.mData[3][c];
    return result;
}

FbxVector4 TransformDirection(const FbxMatrix& m, const FbxVector4& v)
{
    FbxVector4 result;
    for (int c = 0; c < 3; ++c)
        result[c] = v[0] * m.mData[0][c] + v[1] * m.mData[1][c] + v[2] * m.mData[2][c];
    return result;
}

// What the vertex records of one mesh read besides its points.
struct SMeshSources
{
        std::string strFirstUVSet, strSecondUVSet;
        bool bFirstUV = false, bSecondUV = false;
        const FbxLayerElementVertexColor* pColors = nullptr;
};

SMeshSources Sources(const FbxMesh& mesh)
{
    SMeshSources sources;
    FbxStringList aNames;
    mesh.GetUVSetNames(aNames);
    sources.bFirstUV = aNames.GetCount() >= 1;
    sources.bSecondUV = aNames.GetCount() >= 2;
    sources.strFirstUVSet = aNames.GetStringAt(0);
    sources.strSecondUVSet = aNames.GetStringAt(1);
    if (mesh.GetElementVertexColorCount() > 0)
        if (const FbxLayerElementVertexColor* pColors = mesh.GetElementVertexColor(0);
            pColors && pColors->GetMappingMode() != FbxLayerElement::eNone)
            sources.pColors = pColors;
    return sources;
}

// The colour of one corner: by polygon vertex the running corner number, otherwise the control point, taken
// through the index array for index-to-direct; white where the element has no value.
OxaVec3 CornerColor(const FbxLayerElementVertexColor* pColors, int nCorner, int nControlPoint)
{
    if (!pColors)
        return OxaVec3(1.0f, 1.0f, 1.0f);
    int n = pColors->GetMappingMode() == FbxLayerElement::eByPolygonVertex ? nCorner : nControlPoint;
    if (pColors->GetReferenceMode() == FbxLayerElement::eIndexToDirect)
    {
        const FbxLayerElementArrayTemplate<int>& aIndices = pColors->GetIndexArray();
        n = n >= 0 && n < aIndices.GetCount() ? aIndices.GetAt(n) : -1;
    }
    const FbxLayerElementArrayTemplate<FbxColor>& aColors = pColors->GetDirectArray();
    if (n < 0 || n >= aColors.GetCount())
        return OxaVec3(1.0f, 1.0f, 1.0f);
    const FbxColor color = aColors.GetAt(n);
    return OxaVec3(ToFloat(color.mRed), ToFloat(color.mGreen), ToFloat(color.mBlue));
}

SMeshVertex CornerVertex(const FbxMesh& mesh, const SMeshSources& sources, const std::vector<FbxVector4>& aPoints,
                         const FbxMatrix& Q, int nPolygon, int nCorner, int nControlPoint)
{
    SMeshVertex vertex;
    vertex.Position = ToVec3(aPoints[size_t(nControlPoint)]);
    FbxVector4 normal(0.0, 0.0, 0.0, 0.0);
    mesh.GetPolygonVertexNormal(nPolygon, nCorner, normal);
    vertex.Normal = ToVec3(TransformDirection(Q, normal));
    bool bUnmapped = false;
    FbxVector2 uv;
    if (sources.bFirstUV && mesh.GetPolygonVertexUV(nPolygon, nCorner, sources.strFirstUVSet.c_str(), uv, bUnmapped))
        vertex.TexCoord = OxaVec2(ToFloat(uv[0]), ToFloat(uv[1]));
    uv = FbxVector2();
    if (sources.bSecondUV && mesh.GetPolygonVertexUV(nPolygon, nCorner, sources.strSecondUVSet.c_str(), uv, bUnmapped))
        vertex.SecondTexCoord = OxaVec2(ToFloat(uv[0]), ToFloat(uv[1]));
    vertex.VertexColor = CornerColor(sources.pColors, mesh.GetPolygonVertexIndex(nPolygon) + nCorner, nControlPoint);
    return vertex;
}

struct SGeometryPass
{
        FbxTime time;
        FbxAnimLayer* pLayer = nullptr;
        SMeshLod& lod;
        int nDroppedFaces = 0;
};

// A triangle whose every corner names a control point; anything else is dropped.
bool IsUsableTriangle(const FbxMesh& mesh, int nPolygon, size_t nPoints)
{
    if (mesh.GetPolygonSize(nPolygon) != 3)
        return false;
    for (int k = 0; k < 3; ++k)
    {
        const int nControlPoint = mesh.GetPolygonVertex(nPolygon, k);
        if (nControlPoint < 0 || size_t(nControlPoint) >= nPoints)
            return false;
    }
    return true;
}

void AppendMeshVertices(SGeometryPass& pass, const FbxMesh& mesh, const std::vector<FbxVector4>& aPoints,
                        const FbxMatrix& Q)
{
    const SMeshSources sources = Sources(mesh);
    VertexIndexMap vertices;
    int nDropped = 0;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        if (!IsUsableTriangle(mesh, p, aPoints.size()))
        {
            ++nDropped;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            vertices.emplace(CornerVertex(mesh, sources, aPoints, Q, p, k, mesh.GetPolygonVertex(p, k)), 0);
    }
    const size_t nFirst = pass.lod.Vertices.size();
    if (nFirst + vertices.size() > size_t(std::numeric_limits<int32_t>::max()))
    {
        pass.nDroppedFaces += mesh.GetPolygonCount();
        return;
    }
    pass.nDroppedFaces += nDropped;
    int32_t nIndex = int32_t(nFirst);
    for (auto& [vertex, nVertexIndex] : vertices)
    {
        nVertexIndex = nIndex++;
        pass.lod.Vertices.push_back(vertex);
    }
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        if (IsUsableTriangle(mesh, p, aPoints.size()))
            for (int k = 0; k < 3; ++k)
                pass.lod.Indices.push_back(
                    vertices.find(CornerVertex(mesh, sources, aPoints, Q, p, k, mesh.GetPolygonVertex(p, k)))->second);
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// Pass 1 over the tree, parents before their children and children in index order. The walks keep their own
// stack: a file may chain its nodes deeper than the thread's stack would allow.
void AppendNodeGeometry(SGeometryPass& pass, const FbxNode& root, const std::string& strRootPart)
{
    std::vector<std::pair<const FbxNode*, std::string>> aStack{{&root, strRootPart}};
    while (!aStack.empty())
    {
        auto [pNode, strPart] = std::move(aStack.back());
        aStack.pop_back();
        if (const FbxMesh* pMesh = pNode->GetMesh())
        {
            // The part name chooses a node and everything below it; other nodes hand it down.
            const bool bChosen = strPart.empty() || EqualsIgnoringCase(strPart, pNode->GetName());
            if (bChosen)
                strPart.clear();
            if (bChosen && !IsLeafReferenceNode(*pNode) && pMesh->GetControlPointsCount() > 0)
            {
                const FbxMatrix N = AttributeMatrix(*pNode, pass.time);
                const FbxMatrix Q(FbxVector4(0.0, 0.0, 0.0), FbxAMatrix(N).GetR(), FbxVector4(1.0, 1.0, 1.0));
                std::vector<FbxVector4> aPoints = pMesh->ControlPoints();
                FbxMeshDeformation::ApplyBlendShapes(*pMesh, pass.time, pass.pLayer, aPoints);
                FbxMeshDeformation::ApplySkins(N, *pMesh, pass.time, aPoints);
                for (FbxVector4& p : aPoints)
                    p = TransformPoint(N, p);
                AppendMeshVertices(pass, *pMesh, aPoints, Q);
            }
        }
        for (int n = pNode->GetChildCount() - 1; n >= 0; --n)
            aStack.emplace_back(pNode->GetChild(n), strPart);
    }
}

// Pass 2: material numbers count the names in the order the walk meets them, 1 for the first.
void AppendLeafReferences(const FbxNode& root, FbxTime time, SMeshLod& lod)
{
    std::map<std::string, int32_t> numbers;
    std::vector<const FbxNode*> aStack{&root};
    while (!aStack.empty())
    {
        const FbxNode* pNode = aStack.back();
        aStack.pop_back();
        if (IsLeafReferenceNode(*pNode))
        {
            const FbxMatrix N = AttributeMatrix(*pNode, time);
            const FbxSurfaceMaterial* pMaterial = pNode->GetMaterial(0);
            const std::string strMaterial = pMaterial ? pMaterial->GetName() : "$$Default$$";
            const auto it = numbers.emplace(strMaterial, int32_t(numbers.size() + 1)).first;
            SMeshLeafReference& reference = lod.LeafReferences.emplace_back();
            reference.Triangle = -1;
            reference.Size = 0.0f;
            reference.Position = ToVec3(N.GetRow(3));
            reference.AxisX = ToVec3(N.GetRow(0));
            reference.AxisY = ToVec3(N.GetRow(1));
            reference.AxisZ = ToVec3(N.GetRow(2));
            reference.MaterialSlot = it->second;
        }
        for (int n = pNode->GetChildCount() - 1; n >= 0; --n)
            aStack.push_back(pNode->GetChild(n));
    }
}
} // namespace FbxMeshExtractionDetail
using namespace FbxMeshExtractionDetail;

void FbxSceneContext::ExtractMesh(SMeshLod& lod)
{
    if (m_nStatus < STATUS_IMPORTED || !m_pScene || !m_pScene->GetRootNode())
        return;
    const size_t nHash = lod.Filename.rfind('#');
    const std::string strPart = nHash == std::string::npos ? std::string() : lod.Filename.substr(nHash + 1);
    SGeometryPass pass{m_tCurrent, m_pAnimLayer, lod};
    AppendNodeGeometry(pass, *m_pScene->GetRootNode(), strPart);
    ReportDroppedMeshFaces(lod.Filename, pass.nDroppedFaces);
    AppendLeafReferences(*m_pScene->GetRootNode(), m_tCurrent, lod);
}
