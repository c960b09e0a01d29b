#include "oxacommon/OxaSysApp.h"

#include "oxacommon/OxaVector.h"

#include <QFile>
#include <QImage>
#include <cstring>

OxaSysApp* g_pSysApp = nullptr;

OxaSysApp::~OxaSysApp() = default;

int OxaSysApp::ScalePixels(int nPixels)
{
    return static_cast<int>(static_cast<float>(nPixels) * GetDevicePixelRatio(true) + 0.5f);
}

float OxaSysApp::ScalePixelsF(float fPixels)
{
    return fPixels * GetDevicePixelRatio(true);
}

bool MouseActionFromButtons(int nKind, int nScheme, bool bLeft, bool bMiddle, bool bRight, bool bAlt, bool bShift)
{
    switch (nKind)
    {
    case 0:
        return bLeft && (nScheme != 0 || !bAlt || bShift);
    case 1:
        return bMiddle || (nScheme == 0 && bLeft && bAlt);
    case 2:
        return bRight;
    default:
        return false;
    }
}

bool OxaSysApp::IsRotateGesture()
{
    const bool bLeft = MouseAction(0);
    const bool bMiddle = MouseAction(1);
    const bool bRight = MouseAction(2);
    switch (GetControlScheme())
    {
    case 0:
        return bLeft && !bMiddle && !bRight;
    case 1:
        return IsAltDown() && bLeft && !bMiddle && !bRight;
    case 2:
        return IsAltDown() && !IsControlDown() && !bLeft && bMiddle && !bRight;
    default:
        return false;
    }
}

bool OxaSysApp::IsPanGesture(bool bExtra)
{
    const bool bMiddleAlone = !MouseAction(0) && MouseAction(1) && !MouseAction(2);
    bool bCondition = false;
    switch (GetControlScheme())
    {
    case 0:
        bCondition = true;
        break;
    case 1:
        bCondition = IsAltDown();
        break;
    case 2:
        bCondition = !IsAltDown();
        break;
    default:
        break;
    }
    return bMiddleAlone && (bCondition || (bExtra && !IsAltDown()));
}

bool OxaSysApp::IsZoomGesture(bool bExtra)
{
    const bool bLeft = MouseAction(0);
    const bool bMiddle = MouseAction(1);
    const bool bRight = MouseAction(2);
    const bool bLeftAndMiddle = bLeft && bMiddle && !bRight;
    bool bZoom = false;
    switch (GetControlScheme())
    {
    case 0:
        bZoom = bLeftAndMiddle;
        break;
    case 1:
        bZoom = IsAltDown() && ((!bLeft && !bMiddle && bRight) || bLeftAndMiddle);
        break;
    case 2:
        bZoom = IsAltDown() && IsControlDown() && !bLeft && bMiddle && !bRight;
        break;
    default:
        break;
    }
    return bZoom || (bExtra && !IsAltDown() && bLeftAndMiddle);
}

OxaVec3 OxaSysApp::GetLookVector()
{
    return OxaVec3(0.0f, 1.0f, 0.0f);
}

OxaVec3 OxaSysApp::GetViewPoint()
{
    return OxaVec3(0.0f, 0.0f, 0.0f);
}

OxaVec4 OxaSysApp::GetLineColor()
{
    return OxaVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

bool OxaSysApp::CopyFile(const std::string& strSource, const std::string& strTarget)
{
    return QFile::copy(QString::fromStdString(strSource), QString::fromStdString(strTarget));
}

namespace
{
// The picture scaled to the new size in the given form; null when Qt cannot make it.
QImage ScaleSysAppPicture(const uint8_t* pPixels, int nWidth, int nHeight, qsizetype nBytesPerLine,
                          QImage::Format eFormat, int nNewWidth, int nNewHeight)
{
    const QImage image(pPixels, nWidth, nHeight, nBytesPerLine, eFormat); // reads the caller's bytes in place
    return image.scaled(nNewWidth, nNewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(eFormat);
}
} // namespace

std::vector<uint8_t> OxaSysApp::ConvertImage(int nWidth, int nHeight, int nBytesPerPixel, const uint8_t* pPixels,
                                             int nNewWidth, int nNewHeight)
{
    if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0 || nNewWidth <= 0 || nNewHeight <= 0 ||
        (nBytesPerPixel != 1 && nBytesPerPixel != 3 && nBytesPerPixel != 4))
        return {};
    const size_t nRowBytes = static_cast<size_t>(nWidth) * static_cast<size_t>(nBytesPerPixel);
    const size_t nNewRowBytes = static_cast<size_t>(nNewWidth) * static_cast<size_t>(nBytesPerPixel);
    std::vector<uint8_t> vecResult;
    if (nBytesPerPixel != 4)
    {
        const QImage scaled =
            ScaleSysAppPicture(pPixels, nWidth, nHeight, static_cast<qsizetype>(nRowBytes),
                               nBytesPerPixel == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888, nNewWidth,
                               nNewHeight);
        if (scaled.isNull())
            return {};
        vecResult.resize(nNewRowBytes * static_cast<size_t>(nNewHeight));
        for (int y = 0; y < nNewHeight; ++y)
            std::memcpy(vecResult.data() + static_cast<size_t>(y) * nNewRowBytes, scaled.constScanLine(y), nNewRowBytes);
        return vecResult;
    }
    // Colour and alpha are scaled apart, so that transparent pixels do not darken their neighbours' colour.
    std::vector<uint8_t> vecAlpha(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight));
    for (size_t i = 0; i < vecAlpha.size(); ++i)
        vecAlpha[i] = pPixels[i * 4 + 3];
    const QImage colour = ScaleSysAppPicture(pPixels, nWidth, nHeight, static_cast<qsizetype>(nRowBytes),
                                             QImage::Format_RGB32, nNewWidth, nNewHeight);
    const QImage alpha = ScaleSysAppPicture(vecAlpha.data(), nWidth, nHeight, nWidth, QImage::Format_Grayscale8,
                                            nNewWidth, nNewHeight);
    if (colour.isNull() || alpha.isNull())
        return {};
    vecResult.resize(nNewRowBytes * static_cast<size_t>(nNewHeight));
    for (int y = 0; y < nNewHeight; ++y)
    {
        const uchar* pColour = colour.constScanLine(y);
        const uchar* pAlpha = alpha.constScanLine(y);
        uint8_t* pOut = vecResult.data() + static_cast<size_t>(y) * nNewRowBytes;
        for (int x = 0; x < nNewWidth; ++x)
        {
            std::memcpy(pOut + x * 4, pColour + x * 4, 3); // blue, green, red in memory
            pOut[x * 4 + 3] = pAlpha[x];
        }
    }
    return vecResult;
}
