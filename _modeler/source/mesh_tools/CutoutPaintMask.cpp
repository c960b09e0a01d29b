#include "mesh_tools/CutoutPaintMask.h"

#include "imaging/ImageBlur.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace
{
// Values above this after the blur count as inside the widened area.
constexpr float c_fWidenedThreshold = 0.03f;
}

void SetOpacityMask(SCutoutEditorState& state, const std::vector<bool>& vecOpacity, int32_t nWidth, int32_t nHeight,
                    float fMargin)
{
    const size_t nCount = state.m_vecColors.size();
    if (nCount == 0)
        return;
    if (fMargin < 0.0f)
    {
        state.m_vecPaintMask.assign(nCount, 1.0f);
        return;
    }
    const int nSide = int(CutoutImageSide(nCount));
    std::vector<float>& vecMask = state.m_vecPaintMask;
    vecMask.assign(nCount, 0.0f);

    // Bits beyond the vector read as transparent, so a short bit set never reads past its end.
    const int nW = nWidth;
    const int nH = nHeight;
    // A side of 0 or less gives a null image: nothing opaque.
    QImage image(nW, nH, QImage::Format_ARGB32);
    if (!image.isNull())
    {
        const size_t nBits = vecOpacity.size();
#pragma omp parallel for schedule(static)
        for (int nRow = 0; nRow < nH; ++nRow)
        {
            QRgb* pLine = reinterpret_cast<QRgb*>(image.scanLine(nRow));
            size_t nBit = size_t(nRow) * size_t(nW);
            std::generate(pLine, pLine + nW, [&]() {
                const int nGrey = nBit < nBits && vecOpacity[nBit] ? 255 : 0;
                ++nBit;
                return qRgba(nGrey, nGrey, nGrey, 255);
            });
        }
        const QImage scaled = image.scaled(nSide, nSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
#pragma omp parallel for schedule(static)
        for (int nRow = 0; nRow < nSide; ++nRow)
        {
            const QRgb* pLine = reinterpret_cast<const QRgb*>(scaled.constScanLine(nRow));
            std::transform(pLine, pLine + nSide, vecMask.begin() + std::ptrdiff_t(nRow) * std::ptrdiff_t(nSide),
                           [](QRgb uiPixel) { return float(qRed(uiPixel)) / 255.0f; });
        }
    }
    if (fMargin > 0.0f)
    {
        // The blur itself leaves the mask alone below a margin of 1e-5; the threshold below still applies.
        GaussianBlur<SBlurPixel<1>, double>(reinterpret_cast<SBlurPixel<1>*>(vecMask.data()), nSide, nSide,
                                            4 * nSide, false, false, fMargin);
#pragma omp parallel for schedule(static)
        for (float& fValue : vecMask)
            if (fValue > c_fWidenedThreshold)
                fValue = 1.0f;
    }
}
