// Fuzz target: picture files through LoadImageBitmap, as a texture or a mesh's picture is read: the loader's own
// refusals (oversize declared sides, truncated headers) come before FreeImage decodes. The format comes from the
// contents; the name's extension, the fallback, is TGA, the one format FreeImage cannot tell by its first bytes.
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "oxacommon/OxaImageBitmap.h"

#include <FreeImage.h>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strPath = grovanith_fuzz::WriteScratchFile("picture.tga", pData, nSize);
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        const ImageBitmapPtr pBitmap = LoadImageBitmap(strPath, true);
        if (!pBitmap)
            return std::string("refused");
        return "read " + std::to_string(FreeImage_GetWidth(pBitmap.get())) + "x" +
               std::to_string(FreeImage_GetHeight(pBitmap.get())) + " bpp " +
               std::to_string(FreeImage_GetBPP(pBitmap.get())) + " type " +
               std::to_string(FreeImage_GetImageType(pBitmap.get()));
    });
}
