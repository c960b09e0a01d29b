#pragma once
// SPackageOptions: the options of a model save that also gathers the tree's files into the folder of the
// model file (copied, optionally clamped in size and converted to another texture format).
#include <cstdint>
#include <string>

struct SPackageOptions
{
        bool m_bSetByCaller = false; // never set by the main window
        bool m_bPackage = false;
        bool m_bCompress = false;
        bool m_bBakeTextureAdjustments = false;
        bool m_bMaintainSubdirectories = true;
        std::string m_strSourceFolder;
        bool m_bClampTextureSize = false;
        int32_t m_nClampSize = 1024;
        bool m_bChangeTextureFormat = false;
        std::string m_strTextureFormat = "PNG";
};
