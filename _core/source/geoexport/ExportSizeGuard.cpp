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
} // namespace

bool CheckExportPositionsFinite(const STreeGeometryBatch& batch, const float (&afAxis)[3][3], std::string& strError)
{
    // Every batch is checked on its own, side by side; the one reported is the first in walk order (a batch
    // before its children), as a walk that stops there would find.
    std::vector<const STreeGeometryBatch*> vecBatches;
    ForEachTreeGeometryBatch(batch, [&](const STreeGeometryBatch& b) { vecBatches.push_back(&b); });
    const int64_t nBatches = int64_t(vecBatches.size());
    std::vector<char> vecFinite(vecBatches.size(), 1);
#pragma omp parallel for schedule(dynamic) if (nBatches > 1)
    for (int64_t b = 0; b < nBatches; ++b)
    {
        const STreeGeometryBatch& checked = *vecBatches[size_t(b)];
        bool bFinite = true;
        float afOut[3];
        const auto exported = [&](const float* pPoint, bool bDirection) {
            if (bDirection)
                TransformExportDirection(afAxis, pPoint, afOut);
            else
                TransformExportPoint(afAxis, pPoint, afOut);
            return AllFinite(afOut, 3);
        };
        for (const STreeGeometryVertex& vertex : checked.Vertices)
        {
            const float afPosition[3] = {vertex.Anchor[0] + vertex.Offset[0], vertex.Anchor[1] + vertex.Offset[1],
                                         vertex.Anchor[2] + vertex.Offset[2]};
            bFinite = bFinite && exported(afPosition, false) && exported(vertex.Anchor, false) &&
                      exported(vertex.Normal, true);
        }
        for (const STreeGeometrySpinePoint& sPoint : checked.Spine)
            bFinite = bFinite && exported(sPoint.Position, false) && exported(sPoint.Direction, true);
        vecFinite[size_t(b)] = bFinite ? 1 : 0;
    }
    for (size_t b = 0; b < vecBatches.size(); ++b)
        if (vecFinite[b] == 0)
        {
            strError = "the positions of batch '" + vecBatches[b]->Name +
                       "' are not finite numbers once transformed (is the scale too large?); nothing was written";
            return false;
        }
    return true;
}
