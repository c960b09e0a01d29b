#include <GL/glew.h>

#include "geometry/TexturePacker.h"

#include "geometry/TexturePackingGl.h"

#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "geoexport/ExportFileNames.h"
#include "geometry/HeldAtlasImages.h"
#include "imaging/PngImageWriter.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"
#include "render/TextureRequest.h"
#include "render/TextureStreamerAPI.h"

#include <FreeImage.h>

#include <chrono>
#include <future>

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
// GCC 12 takes std::regex's moved automaton states for uninitialised once the sanitizers instrument them (GCC bug
// 105562); the warning belongs to the header's code, so it is silenced for the header alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace TexturePackerFile
{
constexpr const char* c_szPackingMarker = "[[TEXTURE_PACKING]]";
// A packing shader without a function of its own packs nothing: every slot stays black.
constexpr const char* c_szEmptyPacking =
    "void TexturePacking(STexturePackingInput sInput, inout STexturePackingOutput sOutput)\n{\n}\n";
// Pictures of the inputs smaller than this still give a target of this edge.
constexpr int32_t c_nSmallestTarget = 16;

bool IsPlainFileName(const std::string& strName)
{
    return !strName.empty() && strName.find_first_of("/\\") == std::string::npos &&
           strName.find("..") == std::string::npos;
}

// The packing program's two sources with the description's packing function spliced in. The engines' shading
// language allows "const" on values computed from the input; GLSL 1.20 does not, so the word is dropped.
bool BuildPackingSources(const STexturePackingDescription& sDescription, const std::string& strFolder,
                         std::string& strVertex, std::string& strFragment)
{
    std::string strPacking;
    if (sDescription.Shader.empty())
        strPacking = c_szEmptyPacking;
    else if (!IsPlainFileName(sDescription.Shader) ||
             !ReadTexturePackingFile(strFolder + "/" + sDescription.Shader, strPacking))
        return false;
    strPacking = std::regex_replace(strPacking, std::regex("\\bconst\\b"), "");
    const std::string strBuiltIn = g_pSysApp != nullptr ? g_pSysApp->GetTexturePackingDir() : std::string();
    std::string strFs;
    if (LoadShaderSource(strBuiltIn + "/TexturePacking_vs.fx", strVertex, false) != eRenderModeBuilt ||
        LoadShaderSource(strBuiltIn + "/TexturePacking_fs.fx", strFs, false) != eRenderModeBuilt)
        return false;
    const size_t nMarker = strFs.find(c_szPackingMarker);
    if (nMarker == std::string::npos)
        return false;
    strFs.replace(nMarker, std::strlen(c_szPackingMarker), strPacking);
    strVertex = "#version 120\n" + strVertex;
    strFragment = "#version 120\n" + strFs;
    return true;
}

// The GL objects of one packing, released together whatever way the packing ends.
struct SPackingObjects
{
        TexturePackingGl::SMaterialInputs Inputs;
        std::unique_ptr<TexturePackingGl::CRenderTarget> Target;
        GLuint Program = 0;

        SPackingObjects() = default;
        ~SPackingObjects()
        {
            glUseProgram(0);
            if (Target != nullptr)
                Target->Finish();
            for (int t = c_nPackedTextureCount - 1; t >= 0; --t)
            {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(t));
                glBindTexture(GL_TEXTURE_2D, 0);
            }
            if (Program != 0)
                glDeleteProgram(Program);
        }
        SPackingObjects(const SPackingObjects&) = delete;
        SPackingObjects& operator=(const SPackingObjects&) = delete;
};

void DrawPackingSlot(GLuint uiProgram, int nSlot, int32_t nEdge, std::vector<uint8_t>& vecPixels)
{
    const GLint nSlotLocation = glGetUniformLocation(uiProgram, "g_fSlot");
    if (nSlotLocation >= 0)
        glUniform1f(nSlotLocation, static_cast<float>(nSlot));
    glViewport(0, 0, nEdge, nEdge);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    vecPixels.assign(static_cast<size_t>(nEdge) * static_cast<size_t>(nEdge) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, nEdge, nEdge, GL_BGRA, GL_UNSIGNED_BYTE, vecPixels.data());
}

bool IsUniform(const std::vector<uint8_t>& vecPixels)
{
    for (size_t i = 4; i + 3 < vecPixels.size(); i += 4)
        if (std::memcmp(&vecPixels[i], &vecPixels[0], 4) != 0)
            return false;
    return true;
}

FREE_IMAGE_FORMAT SaveFormat(const std::string& strFormat, std::string& strExtension)
{
    const QString strUpper = QString::fromStdString(strFormat).toUpper();
    struct SFormat
    {
            const char* Name;
            FREE_IMAGE_FORMAT Format;
            const char* Extension;
    };
    // DDS and the console format have no writer here: their slots are written as PNG.
    static const SFormat s_aFormats[] = {{"BMP", FIF_BMP, ".bmp"},  {"JPEG", FIF_JPEG, ".jpg"},
                                         {"PNG", FIF_PNG, ".png"},  {"TGA", FIF_TARGA, ".tga"},
                                         {"TIFF", FIF_TIFF, ".tif"}, {"EXR", FIF_EXR, ".exr"}};
    for (const SFormat& sFormat : s_aFormats)
        if (strUpper == QLatin1String(sFormat.Name))
        {
            strExtension = sFormat.Extension;
            return sFormat.Format;
        }
    strExtension = ".png";
    return FIF_PNG;
}
} // namespace TexturePackerFile

using namespace TexturePackerFile;

bool CExportTexturePacker::MakeRenderContextCurrent()
{
    if (g_pSysApp == nullptr || !g_pSysApp->IsGpuWorkAllowed())
        return false;
    g_pSysApp->MakeOpenGLCurrent();
    return IsGlContextCurrent();
}

int32_t CExportTexturePacker::RenderSizeLimit(const SExportSettings& sSettings)
{
    GLint nRenderbuffer = 0;
    GLint nTexture = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nRenderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nTexture);
    int32_t nLimit = std::min(nRenderbuffer, nTexture);
    if (sSettings.TextureMaxResolution > 0)
        nLimit = std::min(nLimit, sSettings.TextureMaxResolution);
    return std::max(nLimit, 1);
}

std::string CExportTexturePacker::PackedFileName(const CAssets::SMaterial& material, const std::string& strExportFile,
                                                 const std::string& strSuffix, int nSlot,
                                                 const std::string& strFormat)
{
    std::string strExtension;
    SaveFormat(strFormat, strExtension);
    const std::string strPart =
        strSuffix.empty() ? "_" + std::to_string(nSlot) : MakeExportMaterialName(strSuffix);
    return GetExportFolder(strExportFile) + MakeExportMaterialName(material.Name) + strPart + strExtension;
}

bool CExportTexturePacker::SaveBgraImage(const std::string& strPath, const std::vector<uint8_t>& vecPixels,
                                         int32_t nWidth, int32_t nHeight, const std::string& strFormat, bool bFast)
{
    if (nWidth <= 0 || nHeight <= 0 ||
        vecPixels.size() < static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4)
        return false;
    std::string strExtension;
    const FREE_IMAGE_FORMAT eFormat = SaveFormat(strFormat, strExtension);
    // A PNG is encoded with its rows filtered side by side: the same bytes as the library's saver.
    if (eFormat == FIF_PNG)
        if (const std::vector<uint8_t> vecFile = EncodeBgraPng(vecPixels.data(), vecPixels.size(), nWidth, nHeight, bFast);
            !vecFile.empty())
            return WriteFileBytes(strPath, vecFile);
    FIBITMAP* pBitmap = FreeImage_Allocate(nWidth, nHeight, 32);
    if (pBitmap == nullptr)
        return false;
    // FreeImage's rows run bottom-up in BGRA, as the framebuffer is read.
    for (int32_t y = 0; y < nHeight; ++y)
        std::memcpy(FreeImage_GetScanLine(pBitmap, y), &vecPixels[static_cast<size_t>(y) * nWidth * 4],
                    static_cast<size_t>(nWidth) * 4);
    FIBITMAP* pSaved = pBitmap;
    if (eFormat == FIF_JPEG)
        pSaved = FreeImage_ConvertTo24Bits(pBitmap);
    else if (eFormat == FIF_EXR)
        pSaved = FreeImage_ConvertToRGBAF(pBitmap);
    const bool bSaved = pSaved != nullptr && FreeImage_Save(eFormat, pSaved, strPath.c_str(), bFast && eFormat == FIF_PNG ? PNG_Z_BEST_SPEED : 0) != 0;
    if (pSaved != nullptr && pSaved != pBitmap)
        FreeImage_Unload(pSaved);
    FreeImage_Unload(pBitmap);
    return bSaved;
}

namespace
{
// One material's packing once its slots are drawn: the colours are known and the files are being written on
// threads of their own; Finish takes their answers in slot order.
class CExportPendingPack : public CPendingTexturePack
{
    public:
        struct SPendingSave
        {
                int Slot = 0;
                std::string Path;
                std::shared_future<bool> Saved;
        };

        CExportPendingPack(CTreeGeometry& geometry, const CAssets::SMaterial& material) :
            m_geometry(geometry), m_nMaterialId(material.ID)
        {
        }
        // Held by a unique pointer only (its reference member makes it no value to copy).
        ~CExportPendingPack() override
        {
            for (SPendingSave& sSave : m_vecSaves)
                sSave.Saved.wait();
        }

        bool Finish(std::vector<SPackedTexture>& vecResult, std::vector<std::string>* pSuffixes) override
        {
            vecResult.clear();
            bool bSaved = m_bDrawn;
            for (SPendingSave& sSave : m_vecSaves)
            {
                // Every save ends before the answer, also after a failed one.
                const bool bThis = sSave.Saved.get();
                if (!bSaved)
                    continue;
                if (!bThis)
                {
                    g_pSysApp->Print("<error>Could not write the packed texture [%s].\n", sSave.Path.c_str());
                    bSaved = false;
                    continue;
                }
                const STexturePackingSlot& sSlot = m_sDescription.Slots[static_cast<size_t>(sSave.Slot)];
                SPackedTexture& sPacked = m_vecResult[static_cast<size_t>(sSave.Slot)];
                sPacked.Used = true;
                sPacked.File = GetExportBaseName(sSave.Path);
                STreeGeometryTextureRecord sRecord;
                sRecord.MaterialID = m_nMaterialId;
                sRecord.Path = sSave.Path;
                sRecord.Text = sSlot.Suffix;
                sRecord.Width = m_nEdge;
                sRecord.Height = m_nEdge;
                m_geometry.TextureRecords.push_back(sRecord);
            }
            m_vecSaves.clear();
            if (!bSaved)
                return false;
            // The description's "Suffix" of every slot, for the formats that name their texture inputs by it.
            if (pSuffixes != nullptr)
            {
                const int nSlots = m_sDescription.SlotCount();
                pSuffixes->assign(CTreeGeometry::c_nPackedTextureSlots, std::string());
                for (int nSlot = 0; nSlot < nSlots && static_cast<size_t>(nSlot) < pSuffixes->size(); ++nSlot)
                    if (m_sDescription.Slots[static_cast<size_t>(nSlot)].Present)
                        (*pSuffixes)[static_cast<size_t>(nSlot)] = m_sDescription.Slots[static_cast<size_t>(nSlot)].Suffix;
            }
            vecResult = std::move(m_vecResult);
            return true;
        }

        CTreeGeometry& m_geometry;
        int32_t m_nMaterialId = 0;
        STexturePackingDescription m_sDescription;
        int32_t m_nEdge = 0;
        bool m_bDrawn = false; // false: the packing failed before its files (said so, or silently without a context)
        std::vector<SPackedTexture> m_vecResult;
        std::vector<SPendingSave> m_vecSaves;
};
} // namespace

bool CExportTexturePacker::PackTextures(CTreeGeometry& geometry, const CAssets::SMaterial& material,
                                        const std::string& strExportFile, std::vector<SPackedTexture>& vecResult,
                                        int32_t nFlags, std::vector<std::string>* pSuffixes)
{
    return BeginPackTextures(geometry, material, strExportFile, nFlags, pSuffixes != nullptr)
        ->Finish(vecResult, pSuffixes);
}

std::unique_ptr<CPendingTexturePack> CExportTexturePacker::BeginPackTextures(CTreeGeometry& geometry,
                                                                             const CAssets::SMaterial& material,
                                                                             const std::string& strExportFile,
                                                                             int32_t nFlags, bool /*bSuffixes*/)
{
    auto pPending = std::make_unique<CExportPendingPack>(geometry, material);
    // A file whose last write has ended needs no waiting for.
    std::erase_if(m_mapWriting, [](const auto& entry) {
        return entry.second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (g_pSysApp == nullptr)
        return pPending;
    STexturePackingDescription& sDescription = pPending->m_sDescription;
    std::string strFolder;
    if (!FindTexturePackingDescription(geometry.ExportSettings.TexturePacking, g_pSysApp->GetTexturePackingDir(),
                                       g_pSysApp->GetAppDataDir(), sDescription, strFolder))
        return pPending;
    if (!MakeRenderContextCurrent())
        return pPending;
    std::string strVertex;
    std::string strFragment;
    if (!BuildPackingSources(sDescription, strFolder, strVertex, strFragment))
    {
        g_pSysApp->Print("<error>The packing shader of texture packer %s could not be read.\n",
                         geometry.ExportSettings.TexturePacking.c_str());
        return pPending;
    }

    SPackingObjects objects;
    objects.Program = TexturePackingGl::LinkProgram(strVertex, strFragment);
    if (objects.Program == 0)
    {
        g_pSysApp->Print("<error>The packing shader of texture packer %s does not compile.\n",
                         geometry.ExportSettings.TexturePacking.c_str());
        return pPending;
    }
    // The atlas images this export still holds are read from memory: the same pixels as their files.
    const CHeldAtlasImages* pHeld = geometry.HeldAtlasImages();
    const HeldPictureLookup fnHeld = [pHeld](const std::string& strPath) { return pHeld->Picture(strPath); };
    objects.Inputs.Upload(material, pHeld != nullptr ? &fnHeld : nullptr, objects.Program);
    const int32_t nLargest = objects.Inputs.LargestEdge;
    const int32_t nEdge = std::min(std::max(nLargest, c_nSmallestTarget), RenderSizeLimit(geometry.ExportSettings));

    objects.Target = std::make_unique<TexturePackingGl::CRenderTarget>(nEdge, nEdge, false);
    if (!objects.Target->IsComplete())
        return pPending;
    objects.Inputs.Bind();
    glUseProgram(objects.Program);
    TexturePackingGl::SetMaterialUniforms(objects.Program, material, false);

    const bool bAllFiles = nFlags == 1 || sDescription.ForceTextures;
    const int nSlots = sDescription.SlotCount();
    std::vector<SPackedTexture>& vecResult = pPending->m_vecResult;
    vecResult.resize(static_cast<size_t>(nSlots));
    pPending->m_nEdge = nEdge;
    std::vector<uint8_t> vecPixels;
    // The slots' files are saved side by side while the next slot (and the caller's next material) is drawn.
    for (int nSlot = 0; nSlot < nSlots; ++nSlot)
    {
        const STexturePackingSlot& sSlot = sDescription.Slots[static_cast<size_t>(nSlot)];
        if (!sSlot.Present)
            continue;
        DrawPackingSlot(objects.Program, nSlot, nEdge, vecPixels);
        SPackedTexture& sPacked = vecResult[static_cast<size_t>(nSlot)];
        const bool bColor = !bAllFiles && (sSlot.Type == STexturePackingSlot::eColor ||
                                           (sSlot.Type == STexturePackingSlot::eAuto && IsUniform(vecPixels)));
        if (bColor)
        {
            // Bytes blue, green, red, alpha; a black transparent colour is no colour at all.
            const float afColor[4] = {vecPixels[2] / 255.0f, vecPixels[1] / 255.0f, vecPixels[0] / 255.0f,
                                      vecPixels[3] / 255.0f};
            if (afColor[0] == 0.0f && afColor[1] == 0.0f && afColor[2] == 0.0f && afColor[3] == 0.0f)
                continue;
            sPacked.Used = true;
            std::copy(afColor, afColor + 4, sPacked.Color);
            continue;
        }
        const std::string strPath =
            PackedFileName(material, strExportFile, sSlot.Suffix, nSlot, geometry.ExportSettings.TextureSaveFormat);
        // Two materials whose export names meet write the same file: the later one waits for the earlier write,
        // so the file ends as the later material's whole, as when they were packed one after the other. The
        // task lets go of its pixels and of the earlier write once it has run: its state lives on in the futures
        // (and the earlier one's in it), which would otherwise keep every picture of the export.
        std::shared_future<bool>& earlier = m_mapWriting[strPath];
        std::shared_future<bool> saved =
            std::async(std::launch::async,
                       [strPath, nEdge, strFormat = geometry.ExportSettings.TextureSaveFormat, earlier,
                        pixels = std::move(vecPixels)]() mutable {
                           if (earlier.valid())
                               earlier.wait();
                           earlier = {};
                           const std::vector<uint8_t> vecOwn = std::move(pixels);
                           return SaveBgraImage(strPath, vecOwn, nEdge, nEdge, strFormat);
                       })
                .share();
        earlier = saved;
        pPending->m_vecSaves.push_back({nSlot, strPath, std::move(saved)});
    }
    pPending->m_bDrawn = true;
    return pPending;
}

