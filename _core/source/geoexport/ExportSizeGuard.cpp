#include "geoexport/ExportSizeGuard.h"

#include "geoexport/ExportSpace.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/CheckedConversion.h"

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

bool CheckExportFrames(int64_t nFrames, uint64_t nPoints, std::string& strError)
{
    char szText[256];
    if (nFrames > c_nMaxExportFrames)
    {
        std::snprintf(szText, sizeof(szText),
                      "the animation asks for more than %lld frames, more than a point cache can count; nothing was "
                      "written",
                      static_cast<long long>(c_nMaxExportFrames));
        strError = szText;
        return false;
    }
    const double dBytes = static_cast<double>(nFrames) * static_cast<double>(nPoints) * 12.0;
    if (dBytes > static_cast<double>(c_nMaxExportCacheBytes))
    {
        std::snprintf(szText, sizeof(szText),
                      "%lld frames of %llu points would make point caches of %.1f GB, more than an export may write "
                      "(%.0f GB); nothing was written",
                      static_cast<long long>(nFrames), static_cast<unsigned long long>(nPoints), dBytes / 1073741824.0,
                      static_cast<double>(c_nMaxExportCacheBytes) / 1073741824.0);
        strError = szText;
        return false;
    }
    return true;
}

uint64_t CountExportCachePoints(const STreeGeometryBatch& batch)
{
    uint64_t nPoints = batch.PointIndices.size() + (batch.Spine.empty() ? 0 : 3 * batch.Spine.size() - 2);
    for (const auto& pChild : batch.Children)
        if (pChild)
            nPoints += CountExportCachePoints(*pChild);
    return nPoints;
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
#pragma omp parallel for schedule(dynamic) if (nBatches > 1)
    for (int64_t b = 0; b < nBatches; ++b)
        vecFound[size_t(b)] = FindNonFiniteExportAttribute(*vecBatches[size_t(b)], afAxis);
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
