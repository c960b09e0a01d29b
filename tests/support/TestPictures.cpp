#include "TestPictures.h"

#include <FreeImage.h>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <string>

bool WriteTestPicture(const QString& strPath, int nWidth, int nHeight)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    FIBITMAP* pBitmap = FreeImage_Allocate(nWidth, nHeight, 32);
    if (pBitmap == nullptr)
        return false;
    for (int y = 0; y < nHeight; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
        for (int x = 0; x < nWidth; ++x)
        {
            pLine[x * 4 + FI_RGBA_RED] = static_cast<BYTE>(y);
            pLine[x * 4 + FI_RGBA_GREEN] = 128;
            pLine[x * 4 + FI_RGBA_BLUE] = 64;
            pLine[x * 4 + FI_RGBA_ALPHA] = 255;
        }
    }
    const std::string strUtf8 = strPath.toStdString();
    const bool bSaved =
        FreeImage_Save(FreeImage_GetFIFFromFilename(strUtf8.c_str()), pBitmap, strUtf8.c_str(), 0) != FALSE;
    FreeImage_Unload(pBitmap);
    return bSaved;
}

QByteArray PngBytes(int nWidth, int nHeight, const QColor& color)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(color);
    QByteArray aBytes;
    QBuffer buffer(&aBytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return aBytes;
}
