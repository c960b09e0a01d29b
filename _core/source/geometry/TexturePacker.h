#pragma once
// CExportTexturePacker: the texture packing of the program's exports. PackTextures renders a material's
// maps through the packing shader of the export's texture-packing description (spliced into
// "TexturePacking_fs.fx" and "TexturePacking_vs.fx" of the built-in texture-packing folder) into one picture
// per slot, and writes a file for each slot that needs one beside the export file; a uniform slot of type
// "Auto" and every "Color" slot become a colour instead. Everything is drawn with the application's OpenGL
// context: without one (batch work without a driver) nothing is packed or written and the calls answer false,
// silently, because the application has already said once that renders are skipped.
#include "geometry/TexturePackingDescription.h"
#include "geometry/TreeGeometry.h"

#include <QTemporaryDir>

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CExportTexturePacker : public CTreeGeometryTexturePacker
{
    public:
        bool PackTextures(CTreeGeometry& geometry, const CAssets::SMaterial& material,
                          const std::string& strExportFile, std::vector<SPackedTexture>& vecResult, int32_t nFlags,
                          std::vector<std::string>* pSuffixes) override;
        // Draws the slots now; their files are written on threads of their own until Finish takes the answer.
        std::unique_ptr<CPendingTexturePack> BeginPackTextures(CTreeGeometry& geometry,
                                                               const CAssets::SMaterial& material,
                                                               const std::string& strExportFile, int32_t nFlags,
                                                               bool bSuffixes) override;
        // Renders the billboard images (TreeGeometryBillboards.cpp): per asked channel one square image at
        // "Textures:Billboard resolution" holding a grid of cells, one per "Billboard:Faces" direction around
        // the tree (face k looks from the angle 360° k / faces about the vertical axis through the origin) and
        // the top-down view last when "Billboard:Top-down" is set; cells fill rows from the bottom left, the
        // grid has ceil(sqrt(views)) columns. Level 0's triangles are drawn with each material's maps; texels
        // whose opacity is below a third stay transparent. The images go to a folder the packer keeps for its
        // lifetime and become the maps of the billboard material "<base>_Billboard_Mat" (two-sided), which the
        // game exports then pack like any other. The level "<root name>_Billboard_LOD<n>" holds one vertical
        // quad per face through the axis, as wide as the tree's horizontal radius each way and as high as its
        // level 0, and the top-down quad at "Billboard:Top-down height" of that height.
        bool AddBillboardLod(CTreeGeometry& geometry, const std::string& strBaseName,
                             const std::vector<int32_t>& vecChannels) override;
        bool CanRender() override { return MakeRenderContextCurrent(); }

        // Whether the application lets the export draw and an OpenGL context is current (made current here).
        static bool MakeRenderContextCurrent();
        // The largest square edge a render may have: the context's renderbuffer and texture limits and the
        // export's "Textures:Max resolution" (when above 0), never below 1.
        static int32_t RenderSizeLimit(const SExportSettings& sSettings);
        // The file name a packed slot is written under: the material's export name and the slot's suffix (the
        // suffix list's entry when given, else the description's; "_<slot>" when both are empty), inside the
        // export file's folder, with the extension of "Textures:Format" (".png" for a format we cannot write).
        static std::string PackedFileName(const CAssets::SMaterial& material, const std::string& strExportFile,
                                          const std::string& strSuffix, int nSlot, const std::string& strFormat);
        // Writes BGRA pixels (rows bottom-up) as an image file of the "Textures:Format" choice (PNG for one we
        // cannot write); false when it cannot be written. bFast compresses a PNG at the fastest level (same
        // pixels, a larger file): for images that only a later step of the same export reads.
        static bool SaveBgraImage(const std::string& strPath, const std::vector<uint8_t>& vecPixels, int32_t nWidth,
                                  int32_t nHeight, const std::string& strFormat, bool bFast = false);

    private:
        std::unique_ptr<QTemporaryDir> m_pBillboardFolder; // the billboard images, made on first use
        // The last write begun of each packed file (a later write of the same file waits for it).
        std::map<std::string, std::shared_future<bool>> m_mapWriting;
};
