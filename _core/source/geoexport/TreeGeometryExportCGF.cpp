// The CGF exporter: a root node, one physics proxy per collision object and one mesh per level of detail,
// written after the material chunks and the material file.
#include "geoexport/TreeGeometryExportCGF.h"

#include "geoexport/ExportSpace.h"
#include "geoexport/GameExportFlow.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <cmath>
#include <omp.h>
#include <set>

namespace
{
constexpr const char* c_szCgfGeometryText = "Exporting geometry";

// A 0-to-1 value as a byte: cut toward zero, kept within 0 to 255 (NaN gives 0).
uint8_t CgfUnitToByte(float fValue)
{
    // For example 0.5 gives 127.5 and so the byte 127; only 1.0 and above reach 255.
    const float fScaled = fValue * 255.0f;
    // Written as a negated test because NaN compares false with everything: "fScaled <= 0.0f"
    // would let it through to the cast.
    if (!(fScaled > 0.0f))
        return 0;
    // The upper limit is tested before the cast, since converting a float outside the byte's range
    // is undefined.
    return fScaled >= 255.0f ? uint8_t(255) : uint8_t(fScaled);
}

// Scales the vector to length 1 in place. A zero vector stays as it is instead of becoming NaN
// through a division by zero.
void NormaliseCgfVector(float (&afVector)[3])
{
    const float fLength = std::sqrt(afVector[0] * afVector[0] + afVector[1] * afVector[1] + afVector[2] * afVector[2]);
    if (fLength != 0.0f)
        for (float& f : afVector)
            f /= fLength;
}

// The result is written component by component while the inputs are still being read, so afOut
// must not be the same array as a or b.
void CgfCross(const float (&a)[3], const float (&b)[3], float (&afOut)[3])
{
    afOut[0] = a[1] * b[2] - a[2] * b[1];
    afOut[1] = a[2] * b[0] - a[0] * b[2];
    afOut[2] = a[0] * b[1] - a[1] * b[0];
}
} // namespace

// The object enters itself under the key "cgf", and the destructor removes the same pair, so the
// key must match in both.
CTreeGeometryCGFExporter::CTreeGeometryCGFExporter()
{
    Register("cgf", this);
}

CTreeGeometryCGFExporter::~CTreeGeometryCGFExporter()
{
    Unregister("cgf", this);
}

// Keeps the file name and the geometry in members while WriteChunkFile runs, as its helpers read
// them from there. One exporter object can therefore handle only one export at a time. The
// geometry pointer is cleared afterwards, so it does not outlive the call.
bool CTreeGeometryCGFExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    m_pGeometry = pGeometry;
    if (pGeometry == nullptr)
        return FailMissingGameGeometry(strFilename);
    const bool bResult = WriteChunkFile();
    m_pGeometry = nullptr;
    return bResult;
}

// Adds to the caller's set and leaves in place what it already holds.
void CTreeGeometryCGFExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert(
        {5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 31, 32, 33, 34, 35, 36, 37, 38});
}

// Climbs from the file's folder towards the root until a folder holds "project.json", and returns
// the path from there to the file's folder with a closing slash. With /work/game/project.json, the
// file /work/game/objects/trees/oak.cgf gives "objects/trees/". The nearest project file wins;
// without one the result is empty.
std::string CTreeGeometryCGFExporter::FindTexturePrefix(const std::string& strFilename)
{
    const QString strFolder = QFileInfo(QString::fromStdString(strFilename)).absolutePath();
    QDir dir(strFolder);
    while (true)
    {
        if (QFileInfo::exists(dir.absolutePath() + "/project.json"))
        {
            const QString strRelative = dir.relativeFilePath(strFolder);
            // The project folder itself needs no prefix: "/" before every texture name would make the names
            // absolute paths from the file system's root, which the engine would not find in the project.
            if (strRelative.isEmpty() || strRelative == ".")
                return {};
            return strRelative.toUtf8().toStdString() + "/";
        }
        // At the root there is no parent to go to, which ends the loop.
        if (!dir.cdUp())
            return {};
    }
}

// Builds the whole file in order: billboard level, materials, root node, collision proxies, then
// the levels of detail. Nodes refer to other chunks by id, so a mesh or parent has to be added
// before the node that names it. The chunks are gathered first and WriteFile comes last, which is
// why a failure or a cancel on the way leaves no chunk file. The writer is reset on entry and
// before the return, so nothing carries over between exports.
bool CTreeGeometryCGFExporter::WriteChunkFile()
{
    CTreeGeometry& geometry = *m_pGeometry;
    ResetWriter();
    m_pMaterialFile.reset();
    // The file's unit is the centimetre. A scaled copy, not the geometry's own matrix: scaled in place, every
    // further export of the same geometry (another format, or this one again) would be 100 times larger.
    float afMatrix[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            afMatrix[r][c] = geometry.AxisMatrix[r][c] * 100.0f;
    m_strTexturePrefix = FindTexturePrefix(m_strFilename);
    const std::string strBase = GetGameExportBaseName(m_strFilename);
    const int32_t nGroupingLod = geometry.ExportSettings.GroupingLod;

    CGameExportCancel cancel;
    bool bResult = false;
    // A billboard level that cannot be made fails with its error line and no file.
    if (AddGameBillboardLevel(geometry, m_strFilename) && !cancel.Poll() && WriteMaterials())
    {
        g_pSysApp->SetExportProgress(c_szCgfGeometryText, 0.0f);
        SNodeChunkDesc sNode;
        // The same description is reused for all nodes, with InitNodeChunk called before the
        // fields are filled. Group nodes set only their parent and rely on that call to clear the
        // object id of the node before.
        InitNodeChunk(sNode, strBase + "_group");
        const int32_t nRoot = AddNodeChunk(sNode, std::string());

        for (size_t k = 0; k < geometry.CollisionObjects.size(); ++k)
        {
            int32_t nMesh = 0;
            bool bSphere = false;
            AddProxyMesh(geometry.CollisionObjects[k], nMesh, bSphere);
            // Proxy names count from 1: the first collision object becomes "$physics_proxy_1".
            InitNodeChunk(sNode, "$physics_proxy_" + std::to_string(k + 1));
            sNode.ObjectChunkId = nMesh;
            sNode.ParentChunkId = nRoot;
            sNode.MaterialChunkId = m_mapMaterialChunks[c_nProxyMaterialKey];
            AddNodeChunk(sNode, bSphere ? "sphere" : "capsule");
        }

        const auto& vecLevels = geometry.RootBatch.Children;
        const size_t nLevels = vecLevels.size();
        // With a GroupingLod of 3 only the last level is written: of 4 levels, the loop visits
        // just j = 3. The test for an empty list keeps nLevels - 1 from wrapping around.
        const size_t nFirst = nGroupingLod == 3 && nLevels > 0 ? nLevels - 1 : 0;
        for (size_t j = nFirst; j < nLevels; ++j)
        {
            if (cancel.Poll())
                break;
            g_pSysApp->SetExportProgress(c_szCgfGeometryText, float(j) / float(nLevels));
            const STreeGeometryBatch& batch = *vecLevels[j];
            // The first level written is the main mesh, under the plain base name and directly
            // below the root. This depends on nFirst and not on j, so a last level written alone
            // gets no "$lod" name.
            if (j == nFirst)
            {
                const int32_t nMesh = AddMeshObject(batch, afMatrix);
                InitNodeChunk(sNode, strBase);
                sNode.ObjectChunkId = nMesh;
                sNode.ParentChunkId = nRoot;
                AddNodeChunk(sNode, std::string());
            }
            else
            {
                // For base name "oak" and j = 1 the group is "$lod1_oak_group" and the mesh node
                // below it "$lod1_oak". The number is the level's place in the full list.
                const std::string strLevel = "$lod" + std::to_string(j) + "_" + strBase;
                InitNodeChunk(sNode, strLevel + "_group");
                sNode.ParentChunkId = nRoot;
                const int32_t nGroup = AddNodeChunk(sNode, std::string());
                // The result is -1 for a level without faces; the node is still added, with that
                // value as its object id.
                const int32_t nMesh = AddMeshObject(batch, afMatrix);
                InitNodeChunk(sNode, strLevel);
                sNode.ObjectChunkId = nMesh;
                sNode.ParentChunkId = nGroup;
                AddNodeChunk(sNode, std::string());
            }
        }
        // A cancelled export writes neither the chunk file nor the material file.
        if (!cancel.Poll())
            bResult = m_pMaterialFile->Close() && WriteFile(m_strFilename);
        g_pSysApp->SetExportProgress(c_szCgfGeometryText, 1.0f);
    }
    // Reached after success, failure and cancel alike, so it counts on Discard to leave a file
    // that was closed properly in place. The pointer is still empty when the steps before the
    // materials failed.
    if (m_pMaterialFile != nullptr)
        m_pMaterialFile->Discard();
    m_pMaterialFile.reset();
    ResetWriter();
    return bResult;
}

// Builds a collision shape from 18 vertices: 0 is the tip beyond Pos1, 1 to 8 the ring around
// Pos1, 9 the tip beyond Pos2 and 10 to 17 the ring around Pos2. The tips lie one radius out along
// the axis, so the ends are eight-sided cones. When the two positions coincide the rings do too,
// and only the 16 end faces are written; a capsule has 32.
void CTreeGeometryCGFExporter::AddProxyMesh(const STreeGeometryCollision& sCollision, int32_t& nMeshId, bool& bSphere)
{
    const float* P1 = sCollision.Pos1;
    const float* P2 = sCollision.Pos2;
    const float r = sCollision.Radius;
    float afA[3] = {P2[0] - P1[0], P2[1] - P1[1], P2[2] - P1[2]};
    const float fD2 = afA[0] * afA[0] + afA[1] * afA[1] + afA[2] * afA[2];
    // This is the squared distance, so positions closer than about 0.0032 units count as one point
    // and make a sphere. Their difference would be too short to give a dependable axis, so Z is
    // used.
    bSphere = fD2 < 0.00001f;
    if (bSphere)
    {
        afA[0] = 0.0f;
        afA[1] = 0.0f;
        afA[2] = 1.0f;
    }
    else
        NormaliseCgfVector(afA);
    float afB[3];
    CgfCross(afA, {0.0f, 0.0f, 1.0f}, afB);
    // Both factors have length 1, so this is the squared sine of the angle to Z. Within about 0.18
    // degrees of vertical the cross product almost vanishes, and X serves as the side direction. A
    // sphere always takes this path, as its axis is Z.
    if (afB[0] * afB[0] + afB[1] * afB[1] + afB[2] * afB[2] < 0.00001f)
    {
        afB[0] = 1.0f;
        afB[1] = 0.0f;
        afB[2] = 0.0f;
    }
    else
        NormaliseCgfVector(afB);
    float afC[3];
    // With afB this gives two directions at right angles to the axis and to each other, which span
    // the plane of the rings.
    CgfCross(afB, afA, afC);
    NormaliseCgfVector(afC);

    std::vector<SMeshVertex> vecVertices(18);
    for (int i = 0; i < 3; ++i)
    {
        vecVertices[0].Position[i] = P1[i] - r * afA[i];
        vecVertices[9].Position[i] = P2[i] + r * afA[i];
    }
    for (int t = 0; t < 8; ++t)
    {
        // Steps of an eighth of a turn: t = 2 is 90 degrees and puts vertex 3 at Pos1 plus the
        // radius along afB.
        const float fAngle = float(t) * 6.2831855f * 0.125f;
        const float fCos = std::cos(fAngle);
        const float fSin = std::sin(fAngle);
        for (int i = 0; i < 3; ++i)
        {
            const float fRing = r * (fCos * afC[i] + fSin * afB[i]);
            vecVertices[1 + t].Position[i] = P1[i] + fRing;
            vecVertices[10 + t].Position[i] = P2[i] + fRing;
        }
    }
    const int32_t nMaterial = m_mapMaterialChunks[c_nProxyMaterialKey];
    // Gives the number of the ring vertex after q + 1, wrapping at the end: q = 0 gives 2 and q =
    // 7 gives 1. Adding 9 moves it to the second ring.
    const auto next = [](int32_t q) { return q < 7 ? q + 2 : 1; };
    std::vector<SMeshFace> vecFaces;
    const auto addFace = [&](int32_t a, int32_t b, int32_t c) {
        SMeshFace sFace;
        sFace.Vertices[0] = a;
        sFace.Vertices[1] = b;
        sFace.Vertices[2] = c;
        sFace.Material = nMaterial;
        vecFaces.push_back(sFace);
    };
    for (int32_t q = 0; q < 8; ++q)
    {
        // For q = 0 the end faces are (0, 2, 1) and (9, 10, 11). The two ends run round their
        // rings in opposite directions, so that both face outwards or both inwards.
        addFace(0, next(q), q + 1);
        addFace(9, q + 10, next(q) + 9);
    }
    if (!bSphere)
        for (int32_t k = 0; k < 8; ++k)
        {
            addFace(k + 1, next(k), k + 10);
            addFace(k + 1, k + 10, next(k) + 9);
        }

    SMeshChunkDesc sDesc;
    sDesc.Flags2 = 4;
    // The counts must agree with the arrays appended below, which follow in the order vertices,
    // faces, one integer per vertex, texture coordinates.
    sDesc.VertexCount = 18;
    sDesc.TexVertexCount = 18;
    sDesc.FaceCount = int32_t(vecFaces.size());
    BeginMeshChunk(sDesc);
    AppendArray(vecVertices);
    AppendArray(vecFaces);
    AppendArray(std::vector<int32_t>(18, 0));
    AppendArray(std::vector<STexCoord>(18));
    nMeshId = EndChunk();
}

namespace
{
// The level's batch and every batch below it, parents first: a level's geometry sits in the batches of its
// kinds below it.
void CollectCgfBatches(const STreeGeometryBatch& batch, std::vector<const STreeGeometryBatch*>& vecBatches)
{
    // The order found here decides where each batch's vertices start in the joined mesh; null
    // children are skipped.
    vecBatches.push_back(&batch);
    for (const auto& pChild : batch.Children)
        if (pChild != nullptr)
            CollectCgfBatches(*pChild, vecBatches);
}
} // namespace

// Joins a level and the batches below it into a single mesh chunk and returns its id, or -1 when
// there are no faces. Faces and vertices are gathered in separate passes over the same batch list,
// tied together by vecBases, so both passes must use the same order.
int32_t CTreeGeometryCGFExporter::AddMeshObject(const STreeGeometryBatch& level, const float (&afMatrix)[3][3])
{
    std::vector<const STreeGeometryBatch*> vecBatches;
    CollectCgfBatches(level, vecBatches);
    std::vector<size_t> vecBases; // each batch's first vertex in the mesh
    size_t nCount = 0;
    size_t nReserve = 0;
    for (const STreeGeometryBatch* pBatch : vecBatches)
    {
        // Taken before the count grows: batches with 100, 40 and 25 vertices start at 0, 100 and
        // 140.
        vecBases.push_back(nCount);
        nCount += pBatch->Vertices.size();
        // An estimate for the memory only: 10 triangles and 5 quads reserve 20 faces. Negative
        // counts are raised to 0, as they would become huge once unsigned.
        nReserve += size_t(std::max(0, pBatch->TriangleCount)) + 2 * size_t(std::max(0, pBatch->QuadCount));
    }

    // Faces first: a level without any writes no chunk. A four-corner face becomes (0, 1, 2) and (0, 2, 3), as
    // the batch's triangle lists split it; a material with triangles alone (a billboard level) gives those.
    std::vector<SMeshFace> vecFaces;
    vecFaces.reserve(nReserve);
    for (size_t b = 0; b < vecBatches.size(); ++b)
    {
        const STreeGeometryBatch& batch = *vecBatches[b];
        const int32_t nBase = int32_t(vecBases[b]);
        // The union of both maps' ids, so a material present in both is handled once, and its face
        // list is then preferred to its triangles.
        std::set<int32_t> setMaterials;
        for (const auto& entry : batch.FacesByMaterial)
            setMaterials.insert(entry.first);
        for (const auto& entry : batch.TrianglesByMaterial)
            setMaterials.insert(entry.first);
        for (const int32_t nMaterialId : setMaterials)
        {
            SMeshFace sTriangle;
            sTriangle.Material = m_mapMaterialChunks[uint32_t(nMaterialId)];
            const auto itFaces = batch.FacesByMaterial.find(nMaterialId);
            if (itFaces == batch.FacesByMaterial.end())
            {
                // The id came from one of the two maps and is not in the first, so at() is sure to
                // find it here.
                for (const STreeGeometryTriangle& sSource : batch.TrianglesByMaterial.at(nMaterialId))
                {
                    for (int c = 0; c < 3; ++c)
                        sTriangle.Vertices[c] = nBase + int32_t(sSource[size_t(c)]);
                    vecFaces.push_back(sTriangle);
                }
                continue;
            }
            for (const SFace& sFace : itFaces->second)
            {
                sTriangle.Vertices[0] = nBase + sFace.Vertices[0];
                sTriangle.Vertices[1] = nBase + sFace.Vertices[1];
                sTriangle.Vertices[2] = nBase + sFace.Vertices[2];
                vecFaces.push_back(sTriangle);
                // A face counts as four-cornered only when both its fourth vertex and its fourth
                // point are set; -1 in either leaves it a triangle.
                if (sFace.Vertices[3] != -1 && sFace.Points[3] != -1)
                {
                    // Corner 0 stays from the first triangle. With a base of 100, the face (4, 5,
                    // 6, 7) becomes (104, 105, 106) and (104, 106, 107).
                    sTriangle.Vertices[1] = nBase + sFace.Vertices[2];
                    sTriangle.Vertices[2] = nBase + sFace.Vertices[3];
                    vecFaces.push_back(sTriangle);
                }
            }
        }
    }
    // Has to come before BeginMeshChunk, so that no chunk is opened for an empty level.
    if (vecFaces.empty())
        return -1;

    std::vector<SMeshVertex> vecVertices(nCount);
    std::vector<STexCoord> vecTexcoords(nCount);
    std::vector<uint8_t> vecColors(nCount * 3);
    std::vector<uint8_t> vecAlpha(nCount);
    std::vector<int32_t> vecTopology(nCount, 0);
    for (size_t b = 0; b < vecBatches.size(); ++b)
    {
        const STreeGeometryBatch& batch = *vecBatches[b];
        const size_t nBase = vecBases[b];
        const int64_t nBatchCount = int64_t(batch.Vertices.size());
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < nBatchCount; ++i)
        {
            const STreeGeometryVertex& sVertex = batch.Vertices[size_t(i)];
            // Each vertex has its own slot n in the full-size arrays, so the threads never write
            // to the same element.
            const size_t n = nBase + size_t(i);
            // A vertex stores its place as an anchor plus an offset, and only their sum is the
            // position to export.
            const float afPosition[3] = {sVertex.Anchor[0] + sVertex.Offset[0], sVertex.Anchor[1] + sVertex.Offset[1],
                                         sVertex.Anchor[2] + sVertex.Offset[2]};
            TransformExportPoint(afMatrix, afPosition, vecVertices[n].Position);
            TransformExportDirection(afMatrix, sVertex.Normal, vecVertices[n].Normal);
            vecTexcoords[n].U = sVertex.Texcoord[0];
            vecTexcoords[n].V = sVertex.Texcoord[1];
            // Colours are packed three bytes to a vertex, so vertex 2 fills bytes 6 to 8. The AO
            // value goes into a separate array with one byte per vertex.
            for (size_t c = 0; c < 3; ++c)
                vecColors[n * 3 + c] = CgfUnitToByte(sVertex.VertexColor[c]);
            vecAlpha[n] = CgfUnitToByte(sVertex.AO);
        }
    }

    SMeshChunkDesc sDesc;
    sDesc.Flags2 = 7;
    // These counts describe the arrays that follow, so a change to an array's length or to the
    // append order has to be made in both places.
    sDesc.VertexCount = int32_t(nCount);
    sDesc.TexVertexCount = int32_t(nCount);
    sDesc.FaceCount = int32_t(vecFaces.size());
    BeginMeshChunk(sDesc);
    AppendArray(vecVertices);
    AppendArray(vecFaces);
    AppendArray(vecTopology);
    AppendArray(vecTexcoords);
    AppendBytes(vecColors);
    AppendBytes(vecAlpha);
    return EndChunk();
}

// Registered before main, removed again at exit.
static CTreeGeometryCGFExporter s_cgfExporter;
