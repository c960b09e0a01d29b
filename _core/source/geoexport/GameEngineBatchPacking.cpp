/*
 * Turns a tree of geometry batches into the flat vertex, index and draw-record arrays of one
 * engine level, with one overload of the recursive walk per engine generation. For a batch with
 * vertices, the walk first grows the vertex array, then fills the new slots in a parallel loop
 * through PackGameVertex, then appends indices and records, and only after that descends into the
 * children. Both generations share PackCommonFields and AddBatchTriangles and differ in how they
 * encode wind and in one field of the draw record. The packing helpers keep no state, so vertices
 * can be packed in any order; the level writer is the only thing that accumulates.
 */
#include "geoexport/GameEngineBatchPacking.h"

#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/ParallelLoop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>


// The point is a row vector and no translation is added, so directions can go through here too.
// pIn must not point into afOut: the first component is written before the later ones read all of
// pIn.
void TransformGamePoint(const float (&afMatrix)[3][3], const float* pIn, float (&afOut)[3])
{
    for (int i = 0; i < 3; ++i)
        afOut[i] = pIn[0] * afMatrix[0][i] + pIn[1] * afMatrix[1][i] + pIn[2] * afMatrix[2][i];
}

void MakeGameUnit(float (&afVector)[3])
{
    const float fLengthSquared = afVector[0] * afVector[0] + afVector[1] * afVector[1] + afVector[2] * afVector[2];
    // Without this exit the reciprocal would be infinite and 0 times infinity would put NaN into
    // the vector.
    if (fLengthSquared == 0.0f)
        return;
    // The files were always made with the reciprocal, which differs from a division in the last bit.
    const float fScale = 1.0f / std::sqrt(fLengthSquared);
    // For (3, 0, 4) the squared length is 25 and the scale 0.2, giving (0.6, 0, 0.8).
    for (float& f : afVector)
        f *= fScale;
}

void TransformGameDirection(const float (&afMatrix)[3][3], const float* pIn, float (&afOut)[3])
{
    // The unit step comes after the matrix because a scale in the matrix would change the length
    // again.
    TransformGamePoint(afMatrix, pIn, afOut);
    MakeGameUnit(afOut);
}

float PackDirection(const float (&afDirection)[3])
{
    // Each component is mapped from -1..1 to 0..1 before flooring, so the input has to be of unit
    // length at most. The y and z parts add up to at most 15/16 + 15/256, which is below 1 and
    // cannot carry into x. For (0, 0, 1) the parts are 8, 7/16 and 15/256, together 8.49609375.
    const float fX = std::floor(16.0f * (0.5f * afDirection[0] + 0.5f)) / 1.0f;
    const float fY = std::floor(15.0f * (0.5f * afDirection[1] + 0.5f)) / 16.0f;
    const float fZ = std::floor(15.0f * (0.5f * afDirection[2] + 0.5f)) / 256.0f;
    return (fX + fY) + fZ;
}

SGameWindGrid MakeGameWindGrid(const OxaBox& boxTree, const float (&afMatrix)[3][3])
{
    SGameWindGrid sGrid;
    // With an invalid box minimum and extent stay 0, and QuantizePosition then puts every position
    // into cell 0.
    if (boxTree.IsValid())
    {
        const float afMin[3] = {boxTree.m_vecMin.x, boxTree.m_vecMin.y, boxTree.m_vecMin.z};
        const float afMax[3] = {boxTree.m_vecMax.x, boxTree.m_vecMax.y, boxTree.m_vecMax.z};
        for (int i = 0; i < 3; ++i)
        {
            sGrid.m_afMin[i] = afMin[i];
            sGrid.m_afExtent[i] = afMax[i] - afMin[i];
        }
    }
    // The cell counts go through the matrix like a point, so they follow the axes wherever it
    // sends them. A swap of y and z gives (6, 7, 6).
    const float afCells[3] = {6.0f, 6.0f, 7.0f};
    float afG[3];
    TransformGamePoint(afMatrix, afCells, afG);
    const float fLargest = std::max({std::fabs(afG[0]), std::fabs(afG[1]), std::fabs(afG[2])});
    // Written as a negated comparison so that a NaN in fLargest also ends here.
    if (!(fLargest > 0.0f) || !std::isfinite(fLargest))
    {
        // A degenerate transform puts every position on one point: one cell per axis.
        for (float& f : sGrid.m_afCells)
            f = 1.0f;
        return sGrid;
    }
    // Scaling the largest count back to 7 cancels a uniform scale: a factor of 2 gives (12, 12,
    // 14), fK is 0.5 and the counts are (6, 6, 7) again. The absolute value below does the same
    // for flipped axes.
    const float fK = 7.0f / fLargest;
    for (int i = 0; i < 3; ++i)
        sGrid.m_afCells[i] = fK * std::fabs(afG[i]);
    return sGrid;
}

float QuantizePosition(const SGameWindGrid& sGrid, const float (&afMatrix)[3][3], const float* pPosition)
{
    float afQ[3];
    // The box in the grid is in export space, so the position has to be brought there before the
    // two are compared.
    TransformGamePoint(afMatrix, pPosition, afQ);
    float afG[3];
    for (int i = 0; i < 3; ++i)
    {
        // A flat axis has one plane of cells: its coordinate counts as 0 rather than 0/0.
        const float fN = sGrid.m_afExtent[i] != 0.0f ? (afQ[i] - sGrid.m_afMin[i]) / sGrid.m_afExtent[i] : 0.0f;
        // Rounds to the nearest of the planes 0 to cells - 1: with 6 cells, halfway along the axis
        // is 5 * 0.5 + 0.5 = 3, hence plane 3.
        afG[i] = std::floor((sGrid.m_afCells[i] - 1.0f) * fN + 0.5f);
        // A wind position outside the tree's box would name a cell past the grid, which readers index with: it
        // takes the border cell it lies beyond. NaN and infinities stay, for the export's finite check to find.
        if (std::isfinite(afG[i]))
            afG[i] = std::min(std::max(afG[i], 0.0f), std::max(sGrid.m_afCells[i] - 1.0f, 0.0f));
    }
    const float* afC = sGrid.m_afCells;
    // x runs fastest, then y, then z. With cells (6, 6, 7), cell (3, 5, 3) is 3 * 36 + 5 * 6 + 3 =
    // 141, stored as 141/256 = 0.55078125. The last cell is 251, so the result stays below 1 on
    // that grid.
    return std::floor(afG[2] * (afC[0] * afC[1]) + (afG[1] * afC[0] + afG[0])) * 0.00390625f;
}

void DecodeLegacyBranchDirection(float fWord, float (&afDirection)[3])
{
    // The products are formed in double, since a float product could round away the low digits
    // that the fractions are taken from.
    const double dWord = fWord;
    double dWhole = 0.0;
    // Each fraction keeps all digits below its pair, not the pair alone. A word of 75.5 gives
    // 0.755, 0.5 and 0, hence the direction (0.51, 0, -1), which is not of unit length.
    const float fA = float(std::modf(dWord * 0.01, &dWhole));
    const float fB = float(std::modf(dWord, &dWhole));
    const float fC = float(std::modf(dWord * 100.0, &dWhole));
    afDirection[0] = 2.0f * (fA - 0.5f);
    afDirection[1] = 2.0f * (fB - 0.5f);
    afDirection[2] = 2.0f * (fC - 0.5f);
}

namespace
{
// A zero direction stays zero through the transform and packs to 8 + 7/16 + 7/256 = 8.46484375,
// the same value as the centre of the range.
float PackedDirection(const float (&afMatrix)[3][3], const float* pDirection)
{
    float afOut[3];
    TransformGameDirection(afMatrix, pDirection, afOut);
    return PackDirection(afOut);
}

// The fields both generations share, anchor to vertex colour.
template <class TVertex>
void PackCommonFields(const STreeGeometryVertex& sVertex, const float (&afMatrix)[3][3], TVertex& sOut)
{
    // These three keep the scale of the matrix; the normal, tangent and binormal after them are
    // made unit again.
    TransformGamePoint(afMatrix, sVertex.Anchor, sOut.m_vecAnchor);
    TransformGamePoint(afMatrix, sVertex.Offset, sOut.m_vecOffset);
    TransformGamePoint(afMatrix, sVertex.LodOffset, sOut.m_vecLodOffset);
    TransformGameDirection(afMatrix, sVertex.Normal, sOut.m_vecNormal);
    TransformGameDirection(afMatrix, sVertex.Tangent, sOut.m_vecTangent);
    TransformGameDirection(afMatrix, sVertex.Binormal, sOut.m_vecBinormal);
    for (int i = 0; i < 2; ++i)
    {
        sOut.m_vecTexcoord[i] = sVertex.Texcoord[i];
        sOut.m_vecLightmapTexcoord[i] = sVertex.Lightmap[i];
    }
    for (int i = 0; i < 3; ++i)
        sOut.m_vecColor[i] = sVertex.VertexColor[i];
    sOut.m_fAmbientOcclusion = sVertex.AO;
    sOut.m_fAlpha = sVertex.Blend;
    // A negative ID wraps around in the cast, -1 becoming 4294967295.
    sOut.m_uiBoneId = uint32_t(sVertex.BoneID);
}

// Appends the batch's indices (offset by its first vertex) and one draw record per triangle group; fnFill
// sets the generation's second field of each record.
template <class TLodWriter, class TFill>
void AddBatchTriangles(const STreeGeometryBatch& batch, TLodWriter& cLod, uint32_t uiBase,
                       const std::map<uint32_t, uint32_t>& mapMaterialIndex, const TFill& fnFill)
{
    size_t nTriangles = 0;
    for (const auto& [nId, vecTriangles] : batch.TrianglesByMaterial)
        nTriangles += vecTriangles.size();
    // Room for the batch's indices, growing by at least twice: a reserve of the exact size would move the
    // level's whole index list once per batch.
    const size_t nIndices = cLod.m_vecIndices.size() + 3 * nTriangles;
    // The test is needed because the doubled request exceeds the present capacity by itself and
    // would otherwise grow the list for every batch.
    if (nIndices > cLod.m_vecIndices.capacity())
        cLod.m_vecIndices.reserve(std::max(nIndices, 2 * cLod.m_vecIndices.capacity()));
    // The groups in the batch's own order, ascending signed material ID: the default material (-1) comes first,
    // as readers of the format expect the records of a batch.
    for (const auto& [nId, vecTriangles] : batch.TrianglesByMaterial)
    {
        auto& sRecord = cLod.m_vecDrawRecords.emplace_back();
        // The map is keyed by unsigned ID, so the default material is looked up as 4294967295.
        const auto itIndex = mapMaterialIndex.find(uint32_t(nId));
        sRecord.m_uiMaterialIndex = itIndex != mapMaterialIndex.end() ? itIndex->second : 0u;
        fnFill(sRecord);
        // Has to be read before the group's indices are appended, as the count below is the
        // difference to it. Two triangles give a count of 6, and an empty group still leaves a
        // record with count 0.
        sRecord.m_uiFirstIndex = uint32_t(cLod.m_vecIndices.size());
        // Corners are numbered within the batch. With 100 vertices already in the level, corner 2
        // becomes index 102.
        for (const STreeGeometryTriangle& aTriangle : vecTriangles)
            for (uint32_t uiCorner : aTriangle)
                cLod.m_vecIndices.push_back(uiCorner + uiBase);
        sRecord.m_uiIndexCount = uint32_t(cLod.m_vecIndices.size()) - sRecord.m_uiFirstIndex;
    }
}
} // namespace

void PackGameVertex(const STreeGeometryVertex& sVertex, const float (&afMatrix)[3][3], const SGameWindGrid& sGrid,
                    GrovanithDataBuffer::GameEngine9::SVertex& sOut)
{
    PackCommonFields(sVertex, afMatrix, sOut);
    // Words 0 to 14 are read here: position, direction and weight of the first branch, the same
    // seven for the second, then the ripple.
    const float* pWind = sVertex.WindWords();
    sOut.m_fWindBranch1Position = QuantizePosition(sGrid, afMatrix, pWind + 0);
    sOut.m_fWindBranch1Direction = PackedDirection(afMatrix, pWind + 3);
    sOut.m_fWindBranch1Weight = pWind[6];
    sOut.m_fWindBranch2Position = QuantizePosition(sGrid, afMatrix, pWind + 7);
    sOut.m_fWindBranch2Direction = PackedDirection(afMatrix, pWind + 10);
    sOut.m_fWindBranch2Weight = pWind[13];
    sOut.m_fWindRipple = pWind[14];
    sOut.m_bFacingLeaf = sVertex.GeometryType == eTreeGeometryCameraFacingLeaves ? 1 : 0;
}

void PackGameVertex(const STreeGeometryVertex& sVertex, const float (&afMatrix)[3][3], GrovanithDataBuffer::GameEngine8::SVertex& sOut)
{
    PackCommonFields(sVertex, afMatrix, sOut);
    const float* pWind = sVertex.WindWords();
    // The fraction is dropped before scaling: 12.7 is stored as 0.012.
    sOut.m_fWindBranchX = std::floor(pWind[0]) * 0.001f;
    float afBranch[3];
    DecodeLegacyBranchDirection(pWind[1], afBranch);
    // PackedDirection normalizes again after the matrix, so this affects only rounding, yet a
    // last-bit difference can move a component across a floor in PackDirection.
    MakeGameUnit(afBranch);
    sOut.m_fWindBranchY = PackedDirection(afMatrix, afBranch);
    // Words 0 and 1 are read for every type, while the later ones mean different things per type.
    // The leaf case reads up to word 15, the frond case words 4 to 8.
    switch (sVertex.GeometryType)
    {
        case eTreeGeometryLeaves:
        case eTreeGeometryCameraFacingLeaves:
            sOut.m_fWindNonBranchX = pWind[9];
            sOut.m_fWindNonBranchY = PackedDirection(afMatrix, pWind + 10);
            sOut.m_fWindNonBranchZ = PackedDirection(afMatrix, pWind + 13);
            break;
        case eTreeGeometryFronds:
            sOut.m_fWindNonBranchX = PackedDirection(afMatrix, pWind + 4);
            sOut.m_fWindNonBranchY = pWind[7];
            sOut.m_fWindNonBranchZ = pWind[8];
            break;
        default:
            sOut.m_fWindNonBranchX = sOut.m_fWindNonBranchY = sOut.m_fWindNonBranchZ = 0.0f;
            break;
    }
    sOut.m_uiZero = 0;
    sOut.m_bWindLeaf2 = sVertex.WindLeaf2;
}

void AddGameBatchGeometry(const STreeGeometryBatch& batch, GrovanithDataBuffer::GameEngine9::CLodWriter& cLod,
                          const float (&afMatrix)[3][3], const OxaBox& boxTree,
                          const std::map<uint32_t, uint32_t>& mapMaterialIndex, const GameExportCancelPoll& fnCancel)
{
    if (!batch.Vertices.empty())
    {
        // Built anew for each batch but from the same box and matrix, so all batches of the tree
        // share one grid.
        const SGameWindGrid sGrid = MakeGameWindGrid(boxTree, afMatrix);
        const size_t nBase = cLod.m_vecVertices.size();
        const ptrdiff_t nCount = ptrdiff_t(batch.Vertices.size());
        // The array is grown once before the loop, so each call writes only its own element and
        // nothing moves meanwhile. pOut is taken after the resize because growing may relocate the
        // vertices.
        cLod.m_vecVertices.resize(nBase + size_t(nCount));
        GrovanithDataBuffer::GameEngine9::SVertex* pOut = cLod.m_vecVertices.data() + nBase;
        const STreeGeometryVertex* pIn = batch.Vertices.data();
        ForEachIndex(nCount, c_nParallelLoopMinimum,
                     [&](int64_t i) { PackGameVertex(pIn[i], afMatrix, sGrid, pOut[i]); });
        // Read back from the packed vertices, so it must follow the loop above. One camera-facing
        // vertex marks all records of this batch, but not those of its children.
        bool bFacingLeaves = false;
        for (ptrdiff_t i = 0; i < nCount && !bFacingLeaves; ++i)
            bFacingLeaves = pOut[i].m_bFacingLeaf != 0;
        AddBatchTriangles(batch, cLod, uint32_t(nBase), mapMaterialIndex,
                          [bFacingLeaves](GrovanithDataBuffer::GameEngine9::SDrawRecord& sRecord)
                          { sRecord.m_bFacingLeaves = bFacingLeaves ? 1 : 0; });
    }
    for (const auto& pChild : batch.Children)
    {
        // Stopping leaves what was already packed in the writer. The return ends only this level
        // of the recursion and the callers' loops ask again, so the poll has to keep answering
        // true. An empty function means no cancelling.
        if (fnCancel && fnCancel())
            return;
        if (pChild != nullptr)
            AddGameBatchGeometry(*pChild, cLod, afMatrix, boxTree, mapMaterialIndex, fnCancel);
    }
}

void AddGameBatchGeometry(const STreeGeometryBatch& batch, GrovanithDataBuffer::GameEngine8::CLodWriter& cLod,
                          const float (&afMatrix)[3][3], const std::map<uint32_t, uint32_t>& mapMaterialIndex,
                          const GameExportCancelPoll& fnCancel)
{
    // A batch without vertices adds no records of its own, but its children are still visited.
    if (!batch.Vertices.empty())
    {
        const size_t nBase = cLod.m_vecVertices.size();
        const ptrdiff_t nCount = ptrdiff_t(batch.Vertices.size());
        cLod.m_vecVertices.resize(nBase + size_t(nCount));
        GrovanithDataBuffer::GameEngine8::SVertex* pOut = cLod.m_vecVertices.data() + nBase;
        const STreeGeometryVertex* pIn = batch.Vertices.data();
        ForEachIndex(nCount, c_nParallelLoopMinimum, [&](int64_t i) { PackGameVertex(pIn[i], afMatrix, pOut[i]); });
        // Here the record's type comes from the batch itself rather than from a scan of its
        // vertices.
        const int32_t nTypeCode = batch.TypeCode;
        AddBatchTriangles(batch, cLod, uint32_t(nBase), mapMaterialIndex,
                          [nTypeCode](GrovanithDataBuffer::GameEngine8::SDrawRecord& sRecord) { sRecord.m_nGeometryType = nTypeCode; });
    }
    for (const auto& pChild : batch.Children)
    {
        if (fnCancel && fnCancel())
            return;
        if (pChild != nullptr)
            AddGameBatchGeometry(*pChild, cLod, afMatrix, mapMaterialIndex, fnCancel);
    }
}
