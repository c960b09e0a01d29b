/*
 * Holds the picture filter and derives two things from a path: whether its extension occurs in
 * that filter, ignoring case, and the name for a new asset.
 */
#include "asset_panes/AssetImageFiles.h"

const char* const c_szAssetImageFilter =
    "Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;Direct Draw Surface "
    "(*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;JPEG (*.jpg *.jpeg);;PNG "
    "(*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;";

bool IsAcceptedImageFile(const QString& strLocalPath)
{
    const qsizetype nDot = strLocalPath.lastIndexOf('.');
    const QString strExtension = nDot < 0 ? QString() : strLocalPath.mid(nDot + 1);
    return QString::fromLatin1(c_szAssetImageFilter).contains("*." + strExtension.toLower());
}

std::string AssetNameFromPath(const std::string& strPath)
{
    const size_t nSlash = strPath.find_last_of("/\\");
    std::string strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
    // Cuts at the last dot alone: "bark.v2.png" gives "bark.v2", and ".png" gives an empty name.
    const size_t nDot = strName.find_last_of('.');
    if (nDot != std::string::npos)
        strName.erase(nDot);
    return strName;
}
