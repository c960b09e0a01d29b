#pragma once
// The atlas images of one export held in memory from their render to the end of the export: the texture packing
// takes their pixels instead of decoding the files just written, and the files are written on threads of their
// own meanwhile. Only pictures whose file keeps every pixel as it is (PNG) are held.
#include "oxacommon/OxaImageBitmap.h"

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CHeldAtlasImages
{
    public:
        // An image as it is written: BGRA, rows bottom-up.
        struct SImage
        {
                int32_t Width = 0;
                int32_t Height = 0;
                std::vector<uint8_t> Pixels;
        };

        CHeldAtlasImages() = default;
        // Waits for the saves still running; a failure nobody asked about is still printed.
        ~CHeldAtlasImages();
        CHeldAtlasImages(const CHeldAtlasImages&) = delete;
        CHeldAtlasImages& operator=(const CHeldAtlasImages&) = delete;

        // Holds the image that will be written to strPath (its pixels once they are made) and the save of the
        // file, whose answer is false when the file or the pixels could not be made.
        void Hold(const std::string& strPath, std::shared_future<std::shared_ptr<const SImage>> image,
                  std::future<bool> saved);
        bool IsHeld(const std::string& strPath) const;
        // The held image as a 32-bit bitmap, once its pixels are made; null when the path is not held or its
        // pixels could not be made.
        ImageBitmapPtr Picture(const std::string& strPath) const;
        // Waits for every save; false when one failed, each failed file named in an error once. The images stay held.
        bool FinishSaves();

    private:
        struct SHeld
        {
                std::shared_future<std::shared_ptr<const SImage>> Image;
                std::future<bool> Saved;
                bool Written = false; // the save's answer, once taken
        };
        mutable std::mutex m_mutex;
        std::map<std::string, SHeld> m_mapImages;
};
