#include "geoexport/ExportSizeGuard.h"

#include "geoexport/ExportSpace.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/ParallelLoop.h"

#include <cmath>
#include <cstdio>
#include <vector>

int64_t ExportAnimationFrames(double dRate, double dLength)
{
    const double dFrames = dRate * dLength;
    if (!(dFrames > 0.0) || !(dRate > 0.0))
        return 0;
    return CheckedFloatToInt64(dFrames, 0, c_nMaxExportFrames + 1, 0);
}

EExportFrameStorage GetExportFrameStorage(const std::string& strExtension)
{
    if (strExtension == "usd" || strExtension == "usda")
        return EExportFrameStorage::eUsdText;
    if (strExtension == "abc")
        return EExportFrameStorage::eAlembic;
    return EExportFrameStorage::ePointCache;
}

bool CheckExportFrames(int64_t nFrames, uint64_t nFrameBytes, const char* szFormat, std::string& strError)
{
    char szText[320];
    if (nFrames > c_nMaxExportFrames)
    {
        std::snprintf(szText, sizeof(szText),
                      "the animation asks for more than %lld frames, more than a point cache can count; nothing was "
                      "written",
                      static_cast<long long>(c_nMaxExportFrames));
        strError = szText;
        return false;
    }
    const double dBytes = static_cast<double>(nFrames) * static_cast<double>(nFrameBytes);
    if (dBytes > static_cast<double>(c_nMaxExportCacheBytes))
    {
        std::snprintf(szText, sizeof(szText),
                      "%lld frames of %llu bytes each would take %.1f GB as %s, more than an export may write or "
                      "hold (%.0f GB); nothing was written",
                      static_cast<long long>(nFrames), static_cast<unsigned long long>(nFrameBytes),
                      dBytes / 1073741824.0, szFormat, static_cast<double>(c_nMaxExportCacheBytes) / 1073741824.0);
        strError = szText;
        return false;
    }
    return true;
}

namespace
{
uint64_t BatchCachePoints(const STreeGeometryBatch& batch)
{
    return batch.PointIndices.size() + (batch.Spine.empty() ? 0 : 3 * batch.Spine.size() - 2);
}
} // namespace

uint64_t CountExportCachePoints(const STreeGeometryBatch& batch)
{
    uint64_t nPoints = BatchCachePoints(batch);
    for (const auto& pChild : batch.Children)
        if (pChild)
            nPoints += CountExportCachePoints(*pChild);
    return nPoints;
}

uint64_t CountExportFrameBytes(const STreeGeometryBatch& batch, EExportFrameStorage eStorage, bool bVelocities)
{
    // Per point: three floats; as USD text a point "(x, y, z), " takes some 28 to 32 bytes with the shortest
    // digits that read back, and its sample is held beside the text until the stage is written. Per sample: a
    // Maya cache's chunk headers, an Alembic sample's size and transform (some 70 bytes), a USD time sample's
    // line. Measured on the bundled sample: FBX 49,060, Alembic 49,931 and USD text 83,560 bytes a frame.
    uint64_t nPointBytes = 12;
    uint64_t nSampleBytes = 72;
    uint64_t nSamplesPerBatch = 1;
    switch (eStorage)
    {
    case EExportFrameStorage::ePointCache:
        break;
    case EExportFrameStorage::eAlembic:
        nSamplesPerBatch = bVelocities ? 2 : 1;
        break;
    case EExportFrameStorage::eUsdText:
        nPointBytes = 12 + 32;
        nSampleBytes = 32;
        nSamplesPerBatch = bVelocities ? 2 : 1;
        break;
    }
    uint64_t nBytes = 0;
    const auto AddSample = [&](uint64_t nPoints) {
        if (nPoints > 0)
            nBytes += nSamplesPerBatch * (nPoints * nPointBytes + nSampleBytes);
    };
    // A batch's mesh and its spine are sampled apart.
    ForEachTreeGeometryBatch(batch, [&](const STreeGeometryBatch& b) {
        AddSample(b.PointIndices.size());
        AddSample(b.Spine.empty() ? 0 : 3 * b.Spine.size() - 2);
    });
    return nBytes;
}

namespace
{
bool AllFinite(const float* pValues, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        if (!std::isfinite(pValues[i]))
            return false;
    return true;
}

// What an export writes of a batch, by the words its error names them with. Positions and directions are checked
// once moved into export space, the rest as they are written.
enum EExportAttribute : int
{
    eExportAttributePositions,
    eExportAttributeNormals,
    eExportAttributeTexCoords,
    eExportAttributeColours,
    eExportAttributeWind,
    eExportAttributeSpine,
    eExportAttributeNone
};

const char* ExportAttributeWords(int nAttribute)
{
    switch (nAttribute)
    {
    case eExportAttributePositions:
        return "positions";
    case eExportAttributeNormals:
        return "normals";
    case eExportAttributeTexCoords:
        return "texture coordinates";
    case eExportAttributeColours:
        return "colours";
    case eExportAttributeWind:
        return "wind values";
    default:
        return "spine points";
    }
}

// The first attribute of the batch (in the order above, vertex by vertex) that is not finite; None when all are.
int FindNonFiniteExportAttribute(const STreeGeometryBatch& batch, const float (&afAxis)[3][3])
{
    float afOut[3];
    const auto point = [&](const float* pPoint) {
        TransformExportPoint(afAxis, pPoint, afOut);
        return AllFinite(afOut, 3);
    };
    const auto direction = [&](const float* pDirection) {
        TransformExportDirection(afAxis, pDirection, afOut);
        return AllFinite(afOut, 3);
    };
    for (const STreeGeometryVertex& vertex : batch.Vertices)
    {
        const float afPosition[3] = {vertex.Anchor[0] + vertex.Offset[0], vertex.Anchor[1] + vertex.Offset[1],
                                     vertex.Anchor[2] + vertex.Offset[2]};
        const float afLod[3] = {vertex.Anchor[0] + vertex.LodOffset[0], vertex.Anchor[1] + vertex.LodOffset[1],
                                vertex.Anchor[2] + vertex.LodOffset[2]};
        if (!point(afPosition) || !point(vertex.Anchor) || !point(afLod) || !direction(vertex.GrowthVelocity))
            return eExportAttributePositions;
        if (!direction(vertex.Normal) || !direction(vertex.Binormal) || !direction(vertex.Tangent))
            return eExportAttributeNormals;
        if (!AllFinite(vertex.Texcoord, 2) || !AllFinite(vertex.Lightmap, 2))
            return eExportAttributeTexCoords;
        if (!AllFinite(vertex.VertexColor, 4) || !std::isfinite(vertex.AO) || !std::isfinite(vertex.Blend))
            return eExportAttributeColours;
        if (!AllFinite(vertex.WindWords(), 16) || !AllFinite(vertex.WindBranch1Origin, 3) ||
            !AllFinite(vertex.WindBranch2Origin, 3))
            return eExportAttributeWind;
    }
    for (const STreeGeometrySpinePoint& sPoint : batch.Spine)
        if (!point(sPoint.Position) || !direction(sPoint.Direction) || !std::isfinite(sPoint.Radius) ||
            !AllFinite(sPoint.Frame, 12))
            return eExportAttributeSpine;
    return eExportAttributeNone;
}
} // namespace

bool CheckExportGeometryFinite(const STreeGeometryBatch& batch, const float (&afAxis)[3][3], std::string& strError)
{
    // Every batch is checked on its own, side by side; the one reported is the first in walk order (a batch
    // before its children), as a walk that stops there would find.
    std::vector<const STreeGeometryBatch*> vecBatches;
    ForEachTreeGeometryBatch(batch, [&](const STreeGeometryBatch& b) { vecBatches.push_back(&b); });
    const int64_t nBatches = int64_t(vecBatches.size());
    std::vector<int> vecFound(vecBatches.size(), eExportAttributeNone);
    // A small tree is checked on this thread, without a parallel region: its few vertices take less than
    // waking the team.
    int64_t nVertices = 0;
    for (const STreeGeometryBatch* pBatch : vecBatches)
        nVertices += int64_t(pBatch->Vertices.size());
    if (nBatches == 1 || nVertices <= c_nParallelLoopMinimum)
    {
        for (int64_t b = 0; b < nBatches; ++b)
            vecFound[size_t(b)] = FindNonFiniteExportAttribute(*vecBatches[size_t(b)], afAxis);
    }
    else
    {
#pragma omp parallel for schedule(dynamic)
        for (int64_t b = 0; b < nBatches; ++b)
            vecFound[size_t(b)] = FindNonFiniteExportAttribute(*vecBatches[size_t(b)], afAxis);
    }
    for (size_t b = 0; b < vecBatches.size(); ++b)
        if (vecFound[b] != eExportAttributeNone)
        {
            const bool bMoved = vecFound[b] == eExportAttributePositions || vecFound[b] == eExportAttributeSpine;
            strError = std::string("the ") + ExportAttributeWords(vecFound[b]) + " of batch '" + vecBatches[b]->Name +
                       (bMoved ? "' are not finite numbers once transformed (is the scale too large?)"
                               : "' are not finite numbers") +
                       "; nothing was written";
            return false;
        }
    return true;
}
