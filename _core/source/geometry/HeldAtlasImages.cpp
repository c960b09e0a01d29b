#include "geometry/HeldAtlasImages.h"

#include "oxacommon/OxaSysApp.h"

#include <FreeImage.h>

#include <cstring>

CHeldAtlasImages::~CHeldAtlasImages()
{
    FinishSaves();
}

void CHeldAtlasImages::Hold(const std::string& strPath, std::shared_future<std::shared_ptr<const SImage>> image,
                            std::future<bool> saved)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An image rendered again under the same name replaces the one before (whose save ends as it is released).
    SHeld& sHeld = m_mapImages[strPath];
    sHeld.Image = std::move(image);
    sHeld.Saved = std::move(saved);
}

bool CHeldAtlasImages::IsHeld(const std::string& strPath) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapImages.count(strPath) != 0;
}

ImageBitmapPtr CHeldAtlasImages::Picture(const std::string& strPath) const
{
    std::shared_future<std::shared_ptr<const SImage>> image;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_mapImages.find(strPath);
        if (it == m_mapImages.end())
            return nullptr;
        image = it->second.Image;
    }
    std::shared_ptr<const SImage> pImage;
    try
    {
        pImage = image.get();
    }
    catch (...)
    {
        return nullptr; // the pixels could not be made: the file is read as it is, if it is there
    }
    ImageBitmapPtr pPicture(FreeImage_Allocate(pImage->Width, pImage->Height, 32));
    if (!pPicture)
        return nullptr;
    const size_t nRow = size_t(pImage->Width) * 4;
    for (int32_t y = 0; y < pImage->Height; ++y)
        std::memcpy(FreeImage_GetScanLine(pPicture.get(), y), &pImage->Pixels[size_t(y) * nRow], nRow);
    return pPicture;
}

bool CHeldAtlasImages::FinishSaves()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool bAll = true;
    for (auto& [strPath, sHeld] : m_mapImages)
    {
        // Each save's answer is taken (and a failure told) once.
        if (sHeld.Saved.valid())
        {
            sHeld.Written = sHeld.Saved.get();
            if (!sHeld.Written && g_pSysApp != nullptr)
                g_pSysApp->Print("<error>Could not write the atlas image [%s].\n", strPath.c_str());
        }
        bAll = bAll && sHeld.Written;
    }
    return bAll;
}
