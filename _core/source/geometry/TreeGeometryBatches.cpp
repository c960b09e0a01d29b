// The export geometry's batch tree: the items sorted by level of detail and kind, each batch with its own
// vertices, distinct points and faces by export material.
//
// A batch is filled in passes so that its ranges (an item's faces, an item's blend skin) are worked on in
// parallel while the result stays what adding them one after another gives: each range first lists the skin
// vertices it uses in the order of first use and its faces in those local numbers; then every range learns
// where its vertices and faces start (sums over the ranges before it) and writes them in place, the vectors
// sized once; last, equal positions of the whole batch are numbered as points in the order of first use.
//
// The batches themselves are filled side by side (FillTreeGeometryBatches): the tree of batches, their names
// and their ranges are made first on one thread, then each fill writes only its own batch and box, and the
// geometry's bounds grow by the boxes in the batches' order.
#include "geometry/TreeGeometry.h"
#include "geometry/TreeGeometryBatchFill.h"
#include "nodes/core/Skin.h"
#include "oxacommon/ParallelLoop.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <omp.h>

namespace
{
// A position by its exact floats; -0 and +0 are one position.
struct STreeGeometryPointKey
{
        uint32_t auiBits[3];

        bool operator==(const STreeGeometryPointKey& other) const
        {
            return auiBits[0] == other.auiBits[0] && auiBits[1] == other.auiBits[1] && auiBits[2] == other.auiBits[2];
        }
};

struct STreeGeometryPointHash
{
        size_t operator()(const STreeGeometryPointKey& key) const
        {
            uint64_t uiHash = 1469598103934665603ull;
            for (uint32_t uiBits : key.auiBits)
                uiHash = (uiHash ^ uiBits) * 1099511628211ull;
            return size_t(uiHash ^ (uiHash >> 29));
        }
};

STreeGeometryPointKey MakeTreeGeometryPointKey(const float* pPosition)
{
    STreeGeometryPointKey key;
    for (int i = 0; i < 3; ++i)
    {
        const float fValue = pPosition[i] + 0.0f; // -0 becomes +0
        std::memcpy(&key.auiBits[i], &fValue, sizeof(float));
    }
    return key;
}

// The key of a vertex's exported position (Anchor + Offset); with pBox, the box grows by the position.
STreeGeometryPointKey TreeGeometryExportedPointKey(const STreeGeometryVertex& v, OxaBox* pBox = nullptr)
{
    const float afExported[3] = {v.Anchor[0] + v.Offset[0], v.Anchor[1] + v.Offset[1], v.Anchor[2] + v.Offset[2]};
    if (pBox != nullptr)
        pBox->ExpandToInclude(OxaVec3(afExported[0], afExported[1], afExported[2]));
    return MakeTreeGeometryPointKey(afExported);
}

// Vertices per block of the parallel bounds and shard sorting; the shards of the point numbering, by the top
// bits of a position's hash.
constexpr int64_t c_nPointBlock = int64_t(c_nTreeGeometryVertexBlock);
constexpr int c_nPointShardBits = 6;
constexpr int c_nPointShards = 1 << c_nPointShardBits;

// A position and its vertex, sorted into its shard.
struct STreeGeometryPointEntry
{
        STreeGeometryPointKey Key;
        int32_t Vertex = 0;
};

float TreeGeometryDeterminant(const float m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// One range of a skin a batch takes: an item's own faces (quads or triangles) or its blend skin, under one
// export material. After the first pass it holds the skin vertices it uses, in the order of first use, and its
// valid faces as corners numbered in that order.
struct STreeGeometryRange
{
        STreeGeometryItem* Item = nullptr;
        const CSkin* Skin = nullptr;
        const uint32_t* Indices = nullptr;
        uint32_t Start = 0;
        uint32_t End = 0;
        int Corners = 3;
        int32_t Material = 0;
        bool TwoSided = false;
        const SUnwrapPlacement* Placement = nullptr; // the atlas cell of the range's coordinates

        std::vector<uint32_t> SkinVertices; // batch vertex order
        std::vector<int32_t> LocalCorners;  // Corners per valid face, into SkinVertices
        size_t VertexOffset = 0;            // of its first vertex in the batch
        size_t FaceOffset = 0;              // of its first face in its material's faces
        size_t TriangleOffset = 0;          // of its first triangle in its material's triangles
};

// An open-addressing table of distinct positions, sized once for the batch: each slot holds a point number
// and the position it stands for.
class CTreeGeometryPointTable
{
    public:
        explicit CTreeGeometryPointTable(size_t nCount)
        {
            size_t nSlots = 16;
            while (nSlots < nCount * 2)
                nSlots *= 2;
            m_vecSlots.assign(nSlots, SSlot{});
            m_nMask = nSlots - 1;
        }

        // The point of a position (uiHash its STreeGeometryPointHash): the one it already has, else nNew (bNew
        // set).
        int32_t Find(const STreeGeometryPointKey& key, size_t uiHash, int32_t nNew, bool& bNew)
        {
            size_t nSlot = uiHash & m_nMask;
            for (;;)
            {
                SSlot& slot = m_vecSlots[nSlot];
                if (slot.nPoint < 0)
                {
                    slot.key = key;
                    slot.nPoint = nNew;
                    bNew = true;
                    return nNew;
                }
                if (slot.key == key)
                {
                    bNew = false;
                    return slot.nPoint;
                }
                nSlot = (nSlot + 1) & m_nMask;
            }
        }

    private:
        struct SSlot
        {
                STreeGeometryPointKey key{};
                int32_t nPoint = -1;
        };
        std::vector<SSlot> m_vecSlots;
        size_t m_nMask = 0;
};

// The batch vertex of one skin vertex of an item.
void MakeTreeGeometryVertex(STreeGeometryVertex& v, const STreeGeometryItem& item, const CSkin& skin,
                            uint32_t uiSkinVertex, bool bTwoSided, bool bFlipV, const SUnwrapPlacement* pPlacement)
{
    const SSkinVertex& s = skin.m_pVertices[uiSkinVertex];
    const bool bRelative = (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0;
    const OxaVec3 vecBase = bRelative ? skin.m_vecAnchor : OxaVec3(0.0f, 0.0f, 0.0f);
    const OxaVec3 vecAnchor = (skin.m_uiFlags & SKIN_FLAG_KEEP_VERTEX_ANCHORS)
                                  ? OxaVec3(s.in_vAnchor.x, s.in_vAnchor.y, s.in_vAnchor.z)
                                  : skin.m_vecAnchor;
    const OxaVec3 vecPosition(s.in_vPosition.x + vecBase.x, s.in_vPosition.y + vecBase.y,
                              s.in_vPosition.z + vecBase.z);
    const OxaVec3 vecLod(s.in_vLodData.x + vecBase.x, s.in_vLodData.y + vecBase.y, s.in_vLodData.z + vecBase.z);

    // v comes default-constructed (the batch's vertices are sized once): the fields set below are all a skin
    // vertex gives.
    const float afAnchor[3] = {vecAnchor.x, vecAnchor.y, vecAnchor.z};
    const float afPosition[3] = {vecPosition.x, vecPosition.y, vecPosition.z};
    const float afLod[3] = {vecLod.x, vecLod.y, vecLod.z};
    for (int i = 0; i < 3; ++i)
    {
        v.Anchor[i] = afAnchor[i];
        v.Offset[i] = afPosition[i] - afAnchor[i];
        v.LodOffset[i] = afLod[i] - afAnchor[i];
    }
    StoreTreeGeometryVec3(v.Normal, OxaVec3(s.in_vNormal.x, s.in_vNormal.y, s.in_vNormal.z));
    StoreTreeGeometryVec3(v.Binormal, OxaVec3(s.in_vBinormal.x, s.in_vBinormal.y, s.in_vBinormal.z));
    StoreTreeGeometryVec3(v.Tangent, s.in_vTangent);
    const SSkinVertexData* pData = skin.m_pVertexData != nullptr ? &skin.m_pVertexData[uiSkinVertex] : nullptr;
    v.AO = pData != nullptr ? pData->vecAmbientOcclusion.w : s.in_vPosition.w;
    // The texture coordinate in its atlas cell when the export unwraps, the lightmap coordinate in the item's
    // rectangle when one was packed; a V flip turns both over.
    const OxaVec2 vecUv(s.in_vTexCoords.x, s.in_vTexCoords.y);
    const OxaVec2 vecPlaced = ApplyUnwrapPlacement(pPlacement, vecUv);
    v.Texcoord[0] = vecPlaced.x;
    v.Texcoord[1] = bFlipV ? 1.0f - vecPlaced.y : vecPlaced.y;
    if (item.HasLightmap)
    {
        const OxaVec2 vecLightmap = item.LightmapCoord(vecUv);
        v.Lightmap[0] = vecLightmap.x;
        v.Lightmap[1] = bFlipV ? 1.0f - vecLightmap.y : vecLightmap.y;
    }
    // The twelve wind attributes, then the three wind-extra values.
    float* pWind = v.WindWords();
    s.GetWindData(pWind);
    pWind[12] = s.in_vTexCoords.z;
    pWind[13] = s.in_vTexCoords.w;
    pWind[14] = s.in_vAnchor.w;
    for (int nChannel = 0; nChannel < 4; ++nChannel)
        v.VertexColor[nChannel] = float((s.in_vColor >> (8 * nChannel)) & 0xffu) / 255.0f;
    v.Blend = v.VertexColor[3];
    v.Owner = item.Owner != nullptr ? static_cast<const void*>(item.Owner) : static_cast<const void*>(item.SceneObject);
    v.GeometryType = uint8_t(item.Kind);
    v.WindLeaf2 = item.WindGroup ? 1 : 0;
    // Leaf-like skins keep their wind weight in the word a branch skin keeps its bone in: their item names the bone.
    v.BoneID = item.BoneID >= 0 ? item.BoneID : (pData != nullptr ? pData->nBoneId : 0);
    v.TwoSided = bTwoSided ? 1 : 0;
}

// Fills one batch from skin ranges, one skin vertex becoming one batch vertex per range, equal positions of the
// whole batch sharing one point.
class CTreeGeometryBatchFiller
{
    public:
        CTreeGeometryBatchFiller(CTreeGeometry& geometry, STreeGeometryBatch& batch, int32_t nLod)
            : m_geometry(geometry), m_batch(batch), m_nLod(nLod),
              m_bMirrored(TreeGeometryDeterminant(geometry.AxisMatrix) < 0.0f),
              m_bFlipV(geometry.ExportSettings.TransformFlipV)
        {
        }

        // The item's own faces: its quads when its skin keeps them and they are exactly its triangles, else
        // its triangles.
        void AddItem(STreeGeometryItem& item)
        {
            m_batch.Items.push_back(&item);
            const CSkin& skin = *item.Skin;
            const uint32_t uiStart = item.IndexStart < 0 ? 0u : uint32_t(item.IndexStart);
            const uint32_t uiEnd = item.IndexEnd < 0 ? skin.m_uiNumIndices
                                                     : std::min(uint32_t(item.IndexEnd), skin.m_uiNumIndices);
            uint32_t uiQuadStart = 0;
            uint32_t uiQuadEnd = 0;
            if (FindItemQuads(item, uiStart, uiEnd, uiQuadStart, uiQuadEnd))
                AddRange(item, skin, skin.m_pQuadIndices, uiQuadStart, uiQuadEnd, 4, item.ExportMaterialID);
            else
                AddRange(item, skin, skin.m_pIndices, uiStart, uiEnd, 3, item.ExportMaterialID);
        }

        // The whole blend skin of the item under its blend material.
        void AddBlendSkin(STreeGeometryItem& item)
        {
            // An item is listed once: right after its own faces, when those went into this batch.
            if (m_batch.Items.empty() || m_batch.Items.back() != &item)
                m_batch.Items.push_back(&item);
            const CSkin& skin = *item.BlendSkin;
            AddRange(item, skin, skin.m_pIndices, 0, skin.m_uiNumIndices, 3, item.ExportBlendMaterialID);
            if (!m_vecRanges.empty() && m_vecRanges.back().Skin == &skin)
                m_vecRanges.back().Placement = m_geometry.FindUnwrapPlacement(item, true);
        }

        // A pass over [0, nCount) shared among the threads when it is longer than nSerial, on a fill of its own;
        // a fill on one thread (beside other fills), and a shorter pass, runs it here without entering a parallel
        // region. Such a region would run on this thread alone anyway, but it still sets a team up and wakes it
        // at its end: thousands of small batches paid more for that than for their work.
        template <class Fn> void ForEachPass(int64_t nCount, int64_t nSerial, const Fn& fn) const
        {
            ForEachIndex(nCount, m_bOneThread ? std::numeric_limits<int64_t>::max() : nSerial, fn);
        }

        // bOneThread: the fill runs on the calling thread alone (beside other fills).
        void Finish(bool bOneThread)
        {
            m_bOneThread = bOneThread;
            ListRangeVertices();
            PlaceRanges();
            WriteRanges();
            NumberPoints();
            DropCollapsedFaces();
            // Ranges whose faces were all dropped leave no empty material entry behind.
            std::erase_if(m_batch.FacesByMaterial, [](const auto& entry) { return entry.second.empty(); });
            std::erase_if(m_batch.TrianglesByMaterial, [](const auto& entry) { return entry.second.empty(); });
            m_batch.FaceCount = m_batch.QuadCount + m_batch.TriangleCount;
            m_batch.PolygonCount = m_batch.FaceCount;
            m_batch.DrawCallCount = int32_t(m_batch.FacesByMaterial.size());
            // The fillers live until every batch is filled: what only the fill needed goes now.
            std::vector<int32_t>().swap(m_vecVertexPoints);
            std::vector<STreeGeometryRange>().swap(m_vecRanges);
        }

        // Grows the geometry's bounds by the batch's vertices: both boxes, or only that of all levels for a
        // level other than 0.
        void MergeBounds() const
        {
            MergeTreeGeometryBounds(m_geometry.Bounds[1], m_box);
            if (m_nLod == 0)
                MergeTreeGeometryBounds(m_geometry.Bounds[0], m_box);
        }

        // The skin indices the ranges cover: what the fill works through.
        size_t CountRangeIndices() const
        {
            size_t nIndices = 0;
            for (const STreeGeometryRange& range : m_vecRanges)
                nIndices += range.End - range.Start;
            return nIndices;
        }

    private:
        static bool FindItemQuads(const STreeGeometryItem& item, uint32_t uiStart, uint32_t uiEnd,
                                  uint32_t& uiQuadStart, uint32_t& uiQuadEnd)
        {
            const CSkin& skin = *item.Skin;
            if (skin.m_pQuadIndices == nullptr || skin.m_uiNumQuadIndices < 4)
                return false;
            if (item.QuadIndexStart >= 0)
            {
                uiQuadStart = uint32_t(item.QuadIndexStart);
                uiQuadEnd = item.QuadIndexEnd < 0 ? skin.m_uiNumQuadIndices
                                                  : std::min(uint32_t(item.QuadIndexEnd), skin.m_uiNumQuadIndices);
            }
            else if (uiStart == 0 && uiEnd == skin.m_uiNumIndices)
            {
                uiQuadStart = 0;
                uiQuadEnd = skin.m_uiNumQuadIndices;
            }
            else
            {
                return false;
            }
            // Quads stand for the item only when they are exactly its triangles, two per quad.
            return uiQuadEnd > uiQuadStart && uint64_t(uiQuadEnd - uiQuadStart) / 4 * 6 == uint64_t(uiEnd - uiStart);
        }

        void AddRange(STreeGeometryItem& item, const CSkin& skin, const uint32_t* pIndices, uint32_t uiStart,
                      uint32_t uiEnd, int nCorners, int32_t nMaterial)
        {
            if (pIndices == nullptr || uiEnd <= uiStart)
                return;
            auto itMaterial = m_geometry.Materials.find(nMaterial);
            STreeGeometryRange& range = m_vecRanges.emplace_back();
            range.Item = &item;
            range.Skin = &skin;
            range.Indices = pIndices;
            range.Start = uiStart;
            range.End = uiEnd;
            range.Corners = nCorners;
            range.Material = nMaterial;
            range.TwoSided = itMaterial != m_geometry.Materials.end() && itMaterial->second.TwoSided;
            range.Placement = m_geometry.FindUnwrapPlacement(item);
            // The material's entries exist from the first range that names it, as adding faces one by one makes
            // them (Finish drops those left empty).
            m_batch.FacesByMaterial[nMaterial];
            m_batch.TrianglesByMaterial[nMaterial];
        }

        // First pass, a range per task: the skin vertices each range uses in the order of first use, and its
        // valid faces in those numbers.
        void ListRangeVertices()
        {
            const int nRanges = int(m_vecRanges.size());
            // vecSkinToLocal: per skin vertex, its number in the range at hand; -1 while the range has not used it.
            auto listRange = [&](int r, std::vector<int32_t>& vecSkinToLocal) {
                {
                    STreeGeometryRange& range = m_vecRanges[size_t(r)];
                    const CSkin& skin = *range.Skin;
                    if (vecSkinToLocal.size() < skin.m_uiNumVertices)
                        vecSkinToLocal.resize(skin.m_uiNumVertices, -1);
                    const int nCorners = range.Corners;
                    range.LocalCorners.reserve(range.End - range.Start);
                    for (uint32_t uiFace = range.Start; uiFace + uint32_t(nCorners) <= range.End;
                         uiFace += uint32_t(nCorners))
                    {
                        bool bValid = true;
                        for (int nCorner = 0; nCorner < nCorners; ++nCorner)
                            bValid = bValid && range.Indices[uiFace + nCorner] < skin.m_uiNumVertices;
                        if (!bValid)
                            continue;
                        for (int nCorner = 0; nCorner < nCorners; ++nCorner)
                        {
                            const uint32_t uiSkinVertex = range.Indices[uiFace + nCorner];
                            int32_t& nLocal = vecSkinToLocal[uiSkinVertex];
                            if (nLocal < 0)
                            {
                                nLocal = int32_t(range.SkinVertices.size());
                                range.SkinVertices.push_back(uiSkinVertex);
                            }
                            range.LocalCorners.push_back(nLocal);
                        }
                    }
                    for (uint32_t uiSkinVertex : range.SkinVertices)
                        vecSkinToLocal[uiSkinVertex] = -1;
                }
            };
            if (nRanges > 1 && !m_bOneThread)
            {
#pragma omp parallel
                {
                    std::vector<int32_t> vecSkinToLocal;
#pragma omp for schedule(dynamic, 8)
                    for (int r = 0; r < nRanges; ++r)
                        listRange(r, vecSkinToLocal);
                }
            }
            else
            {
                std::vector<int32_t> vecSkinToLocal;
                for (int r = 0; r < nRanges; ++r)
                    listRange(r, vecSkinToLocal);
            }
        }

        // Where every range's vertices, faces and triangles start; the batch's vectors sized once.
        void PlaceRanges()
        {
            size_t nVertices = m_batch.Vertices.size();
            std::map<int32_t, std::pair<size_t, size_t>> mapFaces; // per material: faces, triangles
            for (STreeGeometryRange& range : m_vecRanges)
            {
                range.VertexOffset = nVertices;
                nVertices += range.SkinVertices.size();
                auto& [nFaces, nTriangles] = mapFaces[range.Material];
                const size_t nRangeFaces = range.LocalCorners.size() / size_t(range.Corners);
                range.FaceOffset = m_batch.FacesByMaterial[range.Material].size() + nFaces;
                range.TriangleOffset = m_batch.TrianglesByMaterial[range.Material].size() + nTriangles;
                nFaces += nRangeFaces;
                nTriangles += nRangeFaces * (range.Corners == 4 ? 2 : 1);
                if (range.Corners == 4)
                    m_batch.QuadCount += int32_t(nRangeFaces);
                else
                    m_batch.TriangleCount += int32_t(nRangeFaces);
            }
            // A fill on one thread makes each vertex once where it ends (WriteRanges appends them); the ranges
            // written side by side need the vertices in place first.
            if (m_bOneThread)
                m_batch.Vertices.reserve(nVertices);
            else
                m_batch.Vertices.resize(nVertices);
            for (const auto& [nMaterial, sCounts] : mapFaces)
            {
                std::vector<SFace>& vecFaces = m_batch.FacesByMaterial[nMaterial];
                vecFaces.resize(vecFaces.size() + sCounts.first);
                std::vector<STreeGeometryTriangle>& vecTriangles = m_batch.TrianglesByMaterial[nMaterial];
                vecTriangles.resize(vecTriangles.size() + sCounts.second);
            }
        }

        // Second pass, a range per task: its vertex records and its faces and triangles, in place. The faces'
        // points follow once the points are numbered.
        void WriteRanges()
        {
            const int nRanges = int(m_vecRanges.size());
            auto writeRange = [&](int r) {
                STreeGeometryRange& range = m_vecRanges[size_t(r)];
                if (m_bOneThread)
                {
                    // The ranges in order: each appends its vertices where its offset says they start.
                    for (uint32_t uiSkinVertex : range.SkinVertices)
                        MakeTreeGeometryVertex(m_batch.Vertices.emplace_back(), *range.Item, *range.Skin,
                                               uiSkinVertex, range.TwoSided, m_bFlipV, range.Placement);
                }
                else
                {
                    STreeGeometryVertex* pVertices = m_batch.Vertices.data() + range.VertexOffset;
                    for (size_t i = 0; i < range.SkinVertices.size(); ++i)
                        MakeTreeGeometryVertex(pVertices[i], *range.Item, *range.Skin, range.SkinVertices[i],
                                               range.TwoSided, m_bFlipV, range.Placement);
                }
                SFace* pFaces = m_batch.FacesByMaterial.find(range.Material)->second.data() + range.FaceOffset;
                STreeGeometryTriangle* pTriangles =
                    m_batch.TrianglesByMaterial.find(range.Material)->second.data() + range.TriangleOffset;
                const int nCorners = range.Corners;
                const size_t nFaces = range.LocalCorners.size() / size_t(nCorners);
                for (size_t f = 0; f < nFaces; ++f)
                {
                    SFace& sFace = pFaces[f];
                    sFace = SFace();
                    for (int nCorner = 0; nCorner < nCorners; ++nCorner)
                        sFace.Vertices[nCorner] =
                            int32_t(range.VertexOffset) + range.LocalCorners[f * size_t(nCorners) + size_t(nCorner)];
                    // A mirroring export transform turns the winding over; reversing the corners keeps every
                    // face facing along its normals after export.
                    if (m_bMirrored)
                        std::swap(sFace.Vertices[1], sFace.Vertices[nCorners - 1]);
                    const auto* v = sFace.Vertices;
                    *pTriangles++ = {uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2])};
                    if (nCorners == 4)
                        *pTriangles++ = {uint32_t(v[0]), uint32_t(v[2]), uint32_t(v[3])};
                }
                std::vector<uint32_t>().swap(range.SkinVertices);
                std::vector<int32_t>().swap(range.LocalCorners);
            };
            if (nRanges > 1 && !m_bOneThread)
            {
#pragma omp parallel for schedule(dynamic, 8)
                for (int r = 0; r < nRanges; ++r)
                    writeRange(r);
            }
            else
                for (int r = 0; r < nRanges; ++r)
                    writeRange(r);
        }

        // Equal positions share a point, numbered in the order of their first vertex; then the geometry's
        // bounds and every face's points. The positions are bounded and sorted into shards by their hash in
        // parallel blocks, each shard keeping its positions in vertex order; each shard then finds, on its own
        // thread and with a table small enough to stay in the cache, the first vertex of every position it
        // holds; last one pass in vertex order numbers the first vertices: the numbers adding them one by one
        // gives.
        void NumberPoints()
        {
            const size_t nFirstNew = m_nVerticesBefore;
            const size_t nVertices = m_batch.Vertices.size();
            const int64_t nNew = int64_t(nVertices - nFirstNew);
            m_vecVertexPoints.resize(nVertices);
            const STreeGeometryVertex* pVertices = m_batch.Vertices.data() + nFirstNew;
            const int64_t nBlocks = std::max<int64_t>(1, (nNew + c_nPointBlock - 1) / c_nPointBlock);
            const int nShards = nBlocks > 1 ? c_nPointShards : 1;
            const int nShardShift = 64 - c_nPointShardBits;
            auto shardOf = [nShards, nShardShift](size_t uiHash) {
                return nShards > 1 ? int(uint64_t(uiHash) >> nShardShift) : 0;
            };

            // Per block: its bounds (merged in block order below), each vertex's shard and the count per shard.
            std::vector<uint8_t> vecShards(static_cast<size_t>(std::max<int64_t>(nNew, 0)));
            std::vector<OxaBox> vecBlockBounds(static_cast<size_t>(nBlocks));
            std::vector<size_t> vecCounts(static_cast<size_t>(nBlocks * nShards), 0);
            ForEachPass(nBlocks, 1, [&](int64_t b) {
                OxaBox& box = vecBlockBounds[size_t(b)];
                size_t* pCounts = vecCounts.data() + b * nShards;
                const int64_t nEnd = std::min(nNew, (b + 1) * c_nPointBlock);
                for (int64_t n = b * c_nPointBlock; n < nEnd; ++n)
                {
                    const STreeGeometryPointKey key = TreeGeometryExportedPointKey(pVertices[n], &box);
                    const int nShard = shardOf(STreeGeometryPointHash()(key));
                    vecShards[size_t(n)] = uint8_t(nShard);
                    ++pCounts[nShard];
                }
            });
            for (const OxaBox& box : vecBlockBounds)
                MergeTreeGeometryBounds(m_box, box);

            // Every shard's positions side by side, a shard's in vertex order: where each block writes each shard.
            std::vector<size_t> vecShardStart(static_cast<size_t>(nShards) + 1, 0);
            std::vector<size_t> vecOffsets(vecCounts.size());
            {
                size_t nAt = 0;
                for (int nShard = 0; nShard < nShards; ++nShard)
                {
                    vecShardStart[size_t(nShard)] = nAt;
                    for (int64_t b = 0; b < nBlocks; ++b)
                    {
                        vecOffsets[size_t(b * nShards + nShard)] = nAt;
                        nAt += vecCounts[size_t(b * nShards + nShard)];
                    }
                }
                vecShardStart[size_t(nShards)] = nAt;
            }
            std::vector<STreeGeometryPointEntry> vecEntries(static_cast<size_t>(std::max<int64_t>(nNew, 0)));
            ForEachPass(nBlocks, 1, [&](int64_t b) {
                size_t* pOffsets = vecOffsets.data() + b * nShards;
                const int64_t nEnd = std::min(nNew, (b + 1) * c_nPointBlock);
                for (int64_t n = b * c_nPointBlock; n < nEnd; ++n)
                {
                    STreeGeometryPointEntry& sEntry = vecEntries[pOffsets[vecShards[size_t(n)]]++];
                    sEntry.Key = TreeGeometryExportedPointKey(pVertices[n]);
                    sEntry.Vertex = int32_t(n);
                }
            });
            std::vector<uint8_t>().swap(vecShards);

            // Per vertex, the first vertex of its position.
            std::vector<int32_t> vecFirst(static_cast<size_t>(std::max<int64_t>(nNew, 0)));
            auto numberShard = [&](int nShard) {
                const size_t nBegin = vecShardStart[size_t(nShard)];
                const size_t nEnd = vecShardStart[size_t(nShard) + 1];
                CTreeGeometryPointTable table(nEnd - nBegin);
                for (size_t j = nBegin; j < nEnd; ++j)
                {
                    const STreeGeometryPointEntry& sEntry = vecEntries[j];
                    bool bNew = false;
                    vecFirst[size_t(sEntry.Vertex)] =
                        table.Find(sEntry.Key, STreeGeometryPointHash()(sEntry.Key), sEntry.Vertex, bNew);
                }
            };
            if (nShards > 1 && !m_bOneThread)
            {
#pragma omp parallel for schedule(dynamic, 1)
                for (int nShard = 0; nShard < nShards; ++nShard)
                    numberShard(nShard);
            }
            else
                for (int nShard = 0; nShard < nShards; ++nShard)
                    numberShard(nShard);
            std::vector<STreeGeometryPointEntry>().swap(vecEntries);
            // The first vertices numbered in vertex order: each block counts its own, the counts of the blocks
            // before it give its first number; then every other vertex takes the number of its first vertex.
            std::vector<size_t> vecBlockPoints(static_cast<size_t>(nBlocks) + 1, 0);
            ForEachPass(nBlocks, 1, [&](int64_t b) {
                size_t nPoints = 0;
                const int64_t nEnd = std::min(nNew, (b + 1) * c_nPointBlock);
                for (int64_t n = b * c_nPointBlock; n < nEnd; ++n)
                    nPoints += vecFirst[size_t(n)] == int32_t(n) ? 1 : 0;
                vecBlockPoints[size_t(b) + 1] = nPoints;
            });
            const size_t nPointsBefore = m_batch.PointIndices.size();
            vecBlockPoints[0] = nPointsBefore;
            for (int64_t b = 0; b < nBlocks; ++b)
                vecBlockPoints[size_t(b) + 1] += vecBlockPoints[size_t(b)];
            m_batch.PointIndices.resize(vecBlockPoints[size_t(nBlocks)]);
            ForEachPass(nBlocks, 1, [&](int64_t b) {
                size_t nPoint = vecBlockPoints[size_t(b)];
                const int64_t nEnd = std::min(nNew, (b + 1) * c_nPointBlock);
                for (int64_t n = b * c_nPointBlock; n < nEnd; ++n)
                    if (vecFirst[size_t(n)] == int32_t(n))
                    {
                        m_vecVertexPoints[nFirstNew + size_t(n)] = int32_t(nPoint);
                        m_batch.PointIndices[nPoint++] = uint32_t(nFirstNew + size_t(n));
                    }
            });
            ForEachPass(nNew, c_nPointBlock, [&](int64_t n) {
                const int32_t nFirst = vecFirst[size_t(n)];
                if (nFirst != int32_t(n))
                    m_vecVertexPoints[nFirstNew + size_t(n)] = m_vecVertexPoints[nFirstNew + size_t(nFirst)];
            });

            std::vector<SFace*> vecFaceLists;
            std::vector<size_t> vecFaceCounts;
            for (auto& [nMaterial, vecFaces] : m_batch.FacesByMaterial)
            {
                vecFaceLists.push_back(vecFaces.data());
                vecFaceCounts.push_back(vecFaces.size());
            }
            const int32_t* pPoints = m_vecVertexPoints.data();
            for (size_t l = 0; l < vecFaceLists.size(); ++l)
            {
                SFace* pFaces = vecFaceLists[l];
                const int64_t nFaces = int64_t(vecFaceCounts[l]);
                ForEachPass(nFaces, 4096, [&](int64_t f) {
                    for (int nCorner = 0; nCorner < 4; ++nCorner)
                        if (pFaces[f].Vertices[nCorner] >= 0)
                            pFaces[f].Points[nCorner] = pPoints[pFaces[f].Vertices[nCorner]];
                });
            }
        }

        // A face whose corners fall on fewer than three distinct points has no area: readers take such a triangle
        // for a line or drop it, so it is left out of every format (the skins keep theirs, whose indices their
        // owners rely on). A quad with two neighbouring corners on one point is the triangle of the others. The
        // triangle lists are made again from the faces that stay, two per quad as before.
        void DropCollapsedFaces()
        {
            for (auto& [nMaterial, vecFaces] : m_batch.FacesByMaterial)
            {
                // In blocks side by side: each block keeps its faces in place at its own start and counts what
                // it dropped and turned into triangles; the kept faces then close up in block order.
                const int64_t nFaces = int64_t(vecFaces.size());
                const int64_t nBlocks = std::max<int64_t>(1, (nFaces + c_nPointBlock - 1) / c_nPointBlock);
                std::vector<size_t> vecKept(static_cast<size_t>(nBlocks) + 1, 0);
                std::vector<std::array<int32_t, 2>> vecChanges(static_cast<size_t>(nBlocks)); // quads, triangles
                SFace* pFaces = vecFaces.data();
                ForEachPass(nBlocks, 1, [&](int64_t b) {
                    const int64_t nBegin = b * c_nPointBlock;
                    const int64_t nEnd = std::min(nFaces, nBegin + c_nPointBlock);
                    size_t nKept = size_t(nBegin);
                    std::array<int32_t, 2>& aChanges = vecChanges[size_t(b)];
                    for (int64_t f = nBegin; f < nEnd; ++f)
                    {
                        const SFace& sFace = pFaces[f];
                        const int nCorners = sFace.Vertices[3] >= 0 ? 4 : 3;
                        SFace sKept;
                        const int nDistinct = KeepFaceCorners(sFace, sKept);
                        if (nDistinct < 3)
                        {
                            --aChanges[nCorners == 4 ? 0 : 1];
                            continue;
                        }
                        if (nCorners == 4 && nDistinct == 3)
                        {
                            --aChanges[0];
                            ++aChanges[1];
                        }
                        pFaces[nKept++] = sKept;
                    }
                    vecKept[size_t(b) + 1] = nKept - size_t(nBegin);
                });
                for (const std::array<int32_t, 2>& aChanges : vecChanges)
                {
                    m_batch.QuadCount += aChanges[0];
                    m_batch.TriangleCount += aChanges[1];
                }
                // Blocks move down in order: a block's kept faces never land past where the next block starts.
                size_t nAt = 0;
                for (int64_t b = 0; b < nBlocks; ++b)
                {
                    const size_t nCount = vecKept[size_t(b) + 1];
                    if (nAt != size_t(b * c_nPointBlock) && nCount > 0)
                        std::memmove(pFaces + nAt, pFaces + b * c_nPointBlock, nCount * sizeof(SFace));
                    nAt += nCount;
                }
                if (nAt == vecFaces.size())
                    continue;
                vecFaces.resize(nAt);
                std::vector<STreeGeometryTriangle>& vecTriangles = m_batch.TrianglesByMaterial[nMaterial];
                vecTriangles.clear();
                for (const SFace& sFace : vecFaces)
                {
                    const auto* v = sFace.Vertices;
                    vecTriangles.push_back({uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2])});
                    if (v[3] >= 0)
                        vecTriangles.push_back({uint32_t(v[0]), uint32_t(v[2]), uint32_t(v[3])});
                }
            }
        }

        // The corners of a face on distinct points, neighbours on one point merged (the last meeting the first
        // too); answers how many stay, 0 for a bow tie (corners two apart on one point), which has no area either.
        static int KeepFaceCorners(const SFace& sFace, SFace& sKept)
        {
            const int nCorners = sFace.Vertices[3] >= 0 ? 4 : 3;
            int nDistinct = 0;
            for (int nCorner = 0; nCorner < nCorners; ++nCorner)
                if (nDistinct == 0 || sFace.Points[nCorner] != sKept.Points[nDistinct - 1])
                {
                    sKept.Points[nDistinct] = sFace.Points[nCorner];
                    sKept.Vertices[nDistinct] = sFace.Vertices[nCorner];
                    ++nDistinct;
                }
            if (nDistinct > 1 && sKept.Points[nDistinct - 1] == sKept.Points[0])
            {
                --nDistinct;
                sKept.Points[nDistinct] = -1;
                sKept.Vertices[nDistinct] = -1;
            }
            if (nDistinct == 4 && (sKept.Points[0] == sKept.Points[2] || sKept.Points[1] == sKept.Points[3]))
                nDistinct = 0;
            return nDistinct;
        }

        CTreeGeometry& m_geometry;
        STreeGeometryBatch& m_batch;
        int32_t m_nLod;
        bool m_bMirrored;
        bool m_bFlipV;
        bool m_bOneThread = false;
        size_t m_nVerticesBefore = 0;
        std::vector<STreeGeometryRange> m_vecRanges;
        std::vector<int32_t> m_vecVertexPoints; // per batch vertex, its point
        // The batch's exported positions, grown block by block in vertex order; the geometry's bounds grow by
        // it after (MergeBounds), so that batches filled side by side leave the bounds of filling them in turn.
        OxaBox m_box;
};

// Adds the pieces to a filler in order; its ranges and their materials' entries are made here.
void AddTreeGeometryPieces(CTreeGeometryBatchFiller& filler, const std::vector<STreeGeometryBatchPiece>& vecPieces)
{
    for (const STreeGeometryBatchPiece& sPiece : vecPieces)
    {
        if (sPiece.BlendSkin)
            filler.AddBlendSkin(*sPiece.Item);
        else
            filler.AddItem(*sPiece.Item);
    }
}

// A fill of at least this many skin indices works on all threads alone (its ranges, blocks and shards side by
// side); smaller ones are filled several at once, each on one thread.
constexpr size_t c_nLargeFillIndices = 2 * c_nTreeGeometryVertexBlock;
} // namespace

void FillTreeGeometryBatches(CTreeGeometry& geometry, const std::vector<STreeGeometryBatchJob>& vecJobs)
{
    // The ranges on this thread, in job order: they look the materials and atlas cells up and make the
    // batches' material entries, which no fill then changes.
    std::vector<std::unique_ptr<CTreeGeometryBatchFiller>> vecFillers;
    vecFillers.reserve(vecJobs.size());
    std::vector<std::pair<size_t, int>> vecSmall; // skin indices, filler
    std::vector<int> vecLarge;
    for (const STreeGeometryBatchJob& sJob : vecJobs)
    {
        auto& pFiller =
            vecFillers.emplace_back(std::make_unique<CTreeGeometryBatchFiller>(geometry, *sJob.Batch, sJob.Lod));
        AddTreeGeometryPieces(*pFiller, sJob.Pieces);
        const size_t nIndices = pFiller->CountRangeIndices();
        const int nFiller = int(vecFillers.size() - 1);
        if (nIndices < c_nLargeFillIndices)
            vecSmall.emplace_back(nIndices, nFiller);
        else
            vecLarge.push_back(nFiller);
    }
    // The largest first, so that no large one is left to the end on one thread while the others wait.
    std::stable_sort(vecSmall.begin(), vecSmall.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Each fill writes only its batch and its own box; how its passes split over threads does not change what
    // it writes.
    const int nSmall = int(vecSmall.size());
#pragma omp parallel for schedule(dynamic, 1) if (nSmall > 1)
    for (int i = 0; i < nSmall; ++i)
        vecFillers[size_t(vecSmall[size_t(i)].second)]->Finish(true);
    for (int nFiller : vecLarge)
        vecFillers[size_t(nFiller)]->Finish(false);
    for (const auto& pFiller : vecFillers)
        pFiller->MergeBounds();
}

void CTreeGeometry::BuildBatches()
{
    RunDeferredVertexWork();
    RootBatch.Children.clear();
    RootBatch.Items.clear();
    Bounds[0].SetEmpty();
    Bounds[1].SetEmpty();
    if (ExportSettings.Grouping == 0 || ExportSettings.Grouping == 1 || ExportSettings.Grouping == 3)
    {
        BuildGroupedBatches();
        ListLeafReferences(RootBatch);
        return;
    }

    // Items by level of detail, then by kind, each list in submission order.
    using KindLists = std::array<std::vector<STreeGeometryItem*>, eTreeGeometryKindCount>;
    std::map<int32_t, KindLists> mapLevels;
    for (const auto& pItem : Items)
    {
        if (pItem->Skin == nullptr || pItem->Kind < 0 || pItem->Kind >= eTreeGeometryKindCount)
            continue;
        if (ExportSettings.GroupingLod == 0 && pItem->Lod != 0)
            continue;
        mapLevels[pItem->Lod][size_t(pItem->Kind)].push_back(pItem.get());
    }

    const int32_t nBlends = ExportSettings.IncludeVertexBlends;
    std::vector<STreeGeometryBatchJob> vecJobs;
    for (const auto& [nLod, aKinds] : mapLevels)
    {
        STreeGeometryBatch& level = RootBatch.AddChild("LOD" + std::to_string(nLod), 0);
        for (int32_t nKind = 0; nKind < eTreeGeometryKindCount; ++nKind)
        {
            if (aKinds[size_t(nKind)].empty())
                continue;
            STreeGeometryBatchJob& sJob = vecJobs.emplace_back();
            sJob.Batch = &level.AddChild(GetTreeGeometryKindName(nKind), nKind);
            sJob.Lod = nLod;
            for (STreeGeometryItem* pItem : aKinds[size_t(nKind)])
            {
                sJob.Pieces.push_back({pItem, false});
                if (nBlends == 1 && pItem->BlendSkin != nullptr)
                    sJob.Pieces.push_back({pItem, true});
            }
        }
        if (nBlends != 2)
            continue;
        for (int32_t nKind = 0; nKind < eTreeGeometryKindCount; ++nKind)
        {
            const auto& vecItems = aKinds[size_t(nKind)];
            if (std::none_of(vecItems.begin(), vecItems.end(),
                             [](const STreeGeometryItem* pItem) { return pItem->BlendSkin != nullptr; }))
                continue;
            STreeGeometryBatchJob& sJob = vecJobs.emplace_back();
            sJob.Batch = &level.AddChild(std::string(GetTreeGeometryKindName(nKind)) + "_Blend",
                                         nKind + c_nTreeGeometryBlendTypeOffset);
            sJob.Lod = nLod;
            for (STreeGeometryItem* pItem : vecItems)
                if (pItem->BlendSkin != nullptr)
                    sJob.Pieces.push_back({pItem, true});
        }
    }
    FillTreeGeometryBatches(*this, vecJobs);
    ListLeafReferences(RootBatch);
}
