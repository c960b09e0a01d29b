// The atlas layout of an export (UnwrapGeometry): the items' unwrap entries gathered by key, the entries the
// export includes, their cells packed into one atlas per atlas name (or one UDIM tile each), the user's
// adjustments, and the placements that move the items' texture coordinates into the cells.
// geometry/ExportLayouts.md tells the rules.
#include "geometry/RectanglePacker.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapSettings.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace TreeGeometryUnwrap
{
constexpr float c_fWrapLimit = 1.05f;          // a V extent above this wraps (and may span the atlas height)
constexpr double c_fDefaultTextureSize = 1024.0; // pixels, for a material whose images were never loaded
constexpr double c_fExtentLimit = 64.0;         // texture repeats counted at most, per axis
constexpr double c_fMaximumAspect = 8.0;
constexpr int32_t c_nGutter = 2;       // atlas pixels between cells
constexpr int32_t c_nMaximumTiles = 1000; // UDIM tiles 1001 to 2000
constexpr int32_t c_nMinimumSize = 128;
constexpr int32_t c_nMaximumSize = 8192;

// One skin range laid out in an entry: an item's own faces or its blend skin.
struct SUnwrapPiece
{
        STreeGeometryItem* Item = nullptr;
        const CSkin* Skin = nullptr;
        uint32_t Start = 0;
        uint32_t End = 0;
};

// What the layout gathers per entry besides the entry itself.
struct SEntryGathering
{
        std::vector<SUnwrapPiece> Pieces;
        double Area = 0.0;          // the pieces' surface area
        double TextureWidth = 0.0;  // the material's texture, pixels
        double TextureHeight = 0.0;
        float Scale = 0.0f;         // the largest scale of its items
        int32_t Handling = 0;       // the material's atlas handling: 0 default, 1 force in, 2 force out
        bool HasBox = false;
};

// Calls fn(u, v) for every corner of every valid triangle of the piece.
template <typename Fn> void ForEachCorner(const SUnwrapPiece& piece, Fn&& fn)
{
    const CSkin& skin = *piece.Skin;
    for (uint32_t i = piece.Start; i + 3 <= piece.End; i += 3)
    {
        const uint32_t* pTriangle = skin.m_pIndices + i;
        if (pTriangle[0] >= skin.m_uiNumVertices || pTriangle[1] >= skin.m_uiNumVertices ||
            pTriangle[2] >= skin.m_uiNumVertices)
            continue;
        for (int c = 0; c < 3; ++c)
        {
            const OxaVec4& uv = skin.m_pVertices[pTriangle[c]].in_vTexCoords;
            fn(uv.x, uv.y);
        }
    }
}

// Whether the item's node made its skin and its blend shell share one texture of their own, placed by their
// extra words: only node textures render that texture, and only a skin with extra records has the words. The
// item has a skin (items without one are never gathered).
bool SharesNodeSpace(const STreeGeometryItem& item)
{
    return item.Skin->m_pVertexData != nullptr && item.BlendSkin != nullptr &&
           item.BlendSkin->m_uiNumIndices >= 3 && item.BlendSkin->m_pVertexData != nullptr;
}

double PieceArea(const SUnwrapPiece& piece)
{
    const CSkin& skin = *piece.Skin;
    double fArea = 0.0;
    for (uint32_t i = piece.Start; i + 3 <= piece.End; i += 3)
    {
        const uint32_t* t = skin.m_pIndices + i;
        if (t[0] >= skin.m_uiNumVertices || t[1] >= skin.m_uiNumVertices || t[2] >= skin.m_uiNumVertices)
            continue;
        const OxaVec4& p0 = skin.m_pVertices[t[0]].in_vPosition;
        const OxaVec4& p1 = skin.m_pVertices[t[1]].in_vPosition;
        const OxaVec4& p2 = skin.m_pVertices[t[2]].in_vPosition;
        const double ax = double(p1.x) - p0.x, ay = double(p1.y) - p0.y, az = double(p1.z) - p0.z;
        const double bx = double(p2.x) - p0.x, by = double(p2.y) - p0.y, bz = double(p2.z) - p0.z;
        const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        const double f = 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        if (std::isfinite(f))
            fArea += f;
    }
    return fArea;
}

// The pixel size of a material's texture: its widest loaded map (the first counting only when wider than 0,
// a later one only when strictly wider), the default size when none was loaded, brought down to the
// material's "Max resolution" choice and the export's maximum.
void MaterialTextureSize(const CAssets::SMaterial* pMaterial, int32_t nExportMaximum, double& fWidth,
                         double& fHeight)
{
    fWidth = 0.0;
    fHeight = 0.0;
    if (pMaterial != nullptr)
        for (const SMaterialMap& map : pMaterial->Maps)
            if (map.TexSizeX > fWidth && std::isfinite(map.TexSizeX) && map.TexSizeY > 0.0f &&
                std::isfinite(map.TexSizeY))
            {
                fWidth = map.TexSizeX;
                fHeight = map.TexSizeY;
            }
    if (!(fWidth > 0.0) || !(fHeight > 0.0))
        fWidth = fHeight = c_fDefaultTextureSize;
    double fLimit = double(c_nMaximumSize);
    const int32_t nChoice = pMaterial != nullptr ? pMaterial->Resolution : 0;
    if (nChoice >= 2)
        fLimit = double(4096 >> std::min(nChoice - 2, 4));
    if (nExportMaximum > 0)
        fLimit = std::min(fLimit, double(nExportMaximum));
    const double fLargest = std::max(fWidth, fHeight);
    if (fLargest > fLimit)
    {
        fWidth *= fLimit / fLargest;
        fHeight *= fLimit / fLargest;
    }
}

// The material's "Max resolution" choice that holds a texture of that many pixels: 1 the original size above
// 4096, else the smallest of 4096 (2), 2048 (3), 1024 (4), 512 (5) and 256 (6) that is not smaller.
int32_t ResolutionChoice(double fPixels)
{
    if (fPixels > 4096.0)
        return 1;
    int32_t nChoice = 2;
    for (double f = 2048.0; f >= 256.0 && fPixels <= f; f *= 0.5)
        ++nChoice;
    return nChoice;
}

double ClampExtent(double f)
{
    return std::isfinite(f) ? std::clamp(f, 1.0 / c_fExtentLimit, c_fExtentLimit) : 1.0;
}
} // namespace TreeGeometryUnwrap

using namespace TreeGeometryUnwrap;

int32_t CTreeGeometry::EffectiveAtlasInclude() const
{
    if (!ExportSettings.GameExport && ExportSettings.TextureUnwrapUVs)
        return 2;
    return std::clamp(ExportSettings.AtlasInclude, 0, 2);
}

std::string CTreeGeometry::AtlasImageName(const std::string& strFileName, const std::string& strAtlas,
                                          int32_t nTile) const
{
    const size_t nSlash = strFileName.find_last_of("/\\");
    const size_t nNameStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    const size_t nDot = strFileName.find_last_of('.');
    const bool bHasExtension = nDot != std::string::npos && nDot >= nNameStart;
    const std::string strStem = bHasExtension ? strFileName.substr(0, nDot) : strFileName;
    const std::string strExtension = bHasExtension ? strFileName.substr(nDot) : std::string(".tga");
    // Appended rather than "_" + name: GCC 12 warns falsely about the insert at the front at -O3.
    std::string strAtlasPart;
    if (!strAtlas.empty())
        strAtlasPart.append("_").append(MakeExportMaterialName(strAtlas));
    const SUnwrapSettings& settings = GetUnwrapSettings();
    if (!settings.IsAtlas())
        return settings.UnwrappedTextureName(strStem + "_Atlas" + strAtlasPart, nTile);
    if (AtlasMaker)
        return strAtlas.empty() ? strStem + strExtension : strStem + strAtlasPart + strExtension;
    return strStem + "_Atlas" + strAtlasPart + strExtension;
}

bool CTreeGeometry::UnwrapGeometry(const std::string& strFileName, const std::vector<CTreeGeometry*>& vecOthers,
                                   int nFlag, bool bLayoutOnly,
                                   const std::map<std::string, SAtlasAdjustment>* pAdjustments)
{
    UnwrapEntries.clear();
    UnwrapPlacements.clear();
    AtlasNames.clear();
    AtlasNames.insert(std::string());
    MaterialResolutions.clear();
    AtlasImageFile = strFileName;

    std::vector<CTreeGeometry*> vecGeometries{this};
    for (CTreeGeometry* pOther : vecOthers)
        if (pOther != nullptr && std::find(vecGeometries.begin(), vecGeometries.end(), pOther) == vecGeometries.end())
            vecGeometries.push_back(pOther);
    for (CTreeGeometry* pGeometry : vecGeometries)
        for (const std::unique_ptr<STreeGeometryItem>& pItem : pGeometry->Items)
        {
            pItem->PreviewCoords.clear();
            pItem->RawCoords.clear();
        }

    const int32_t nInclude = EffectiveAtlasInclude();
    if (nInclude == 0)
        return true;

    const bool bGame = ExportSettings.GameExport;
    const SUnwrapSettings& settings = GetUnwrapSettings();
    const bool bAtlas = settings.IsAtlas();
    const int32_t nSize = std::clamp(settings.GetSize(), c_nMinimumSize, c_nMaximumSize);
    const double fFavor = std::clamp(double(settings.GetFavorFraction(bGame)), 0.0, 1.0);
    const bool bBlends = ExportSettings.IncludeVertexBlends != 0;

    // Gather the pieces of every entry, in item order.
    std::map<SUnwrapKey, SEntryGathering> mapGathered;
    auto gather = [&](CTreeGeometry& geometry, const SUnwrapKey& key, const SUnwrapItemEntry& sItemEntry,
                      const SUnwrapPiece& piece, int32_t nMaterialId, bool bNodeSpace) {
        const CAssets::SMaterial* pMaterial = geometry.FindLayoutMaterial(nMaterialId);
        const int32_t nHandling = pMaterial != nullptr ? pMaterial->Atlas : 0;
        if (nHandling == 2)
            return;
        const bool bNew = UnwrapEntries.count(key) == 0;
        SUnwrapEntry& entry = UnwrapEntries[key];
        SEntryGathering& gathering = mapGathered[key];
        if (bNew)
        {
            MaterialTextureSize(pMaterial, ExportSettings.TextureMaxResolution, gathering.TextureWidth,
                                gathering.TextureHeight);
            gathering.Handling = nHandling;
            if (ExportSettings.AtlasAllowSeparate && pMaterial != nullptr)
                entry.AtlasName = MakeExportMaterialName(pMaterial->AtlasName);
        }
        // An item's pieces come one after another, so a repeat can only be the last one listed.
        if (entry.Items.empty() || entry.Items.back() != piece.Item)
            entry.Items.push_back(piece.Item);
        gathering.Pieces.push_back(piece);
        gathering.Area += PieceArea(piece);
        gathering.Scale = std::max(gathering.Scale, sItemEntry.Scale);
        const auto extend = [&](float u, float v) {
            if (!std::isfinite(u) || !std::isfinite(v))
                return;
            if (!gathering.HasBox)
            {
                entry.BoxMin[0] = entry.BoxMax[0] = u;
                entry.BoxMin[1] = entry.BoxMax[1] = v;
                gathering.HasBox = true;
                return;
            }
            entry.BoxMin[0] = std::min(entry.BoxMin[0], u);
            entry.BoxMin[1] = std::min(entry.BoxMin[1], v);
            entry.BoxMax[0] = std::max(entry.BoxMax[0], u);
            entry.BoxMax[1] = std::max(entry.BoxMax[1], v);
        };
        if (bNodeSpace)
        {
            // The node's texture is the unit square whatever its skins reach: the shell's part below the
            // blend plane lies outside it, and what the node's material reads is the square itself.
            entry.NodeSpace = true;
            extend(0.0f, 0.0f);
            extend(1.0f, 1.0f);
            return;
        }
        ForEachCorner(piece, extend);
    };
    for (CTreeGeometry* pGeometry : vecGeometries)
        for (const std::unique_ptr<STreeGeometryItem>& pItem : pGeometry->Items)
        {
            STreeGeometryItem& item = *pItem;
            if (item.Skin == nullptr)
                continue;
            SUnwrapItemEntry sItemEntry;
            pGeometry->GetUnwrapEntry(sItemEntry, item, NodeTextures[0], bGame, 0);
            SUnwrapPiece piece;
            piece.Item = &item;
            piece.Skin = item.Skin;
            piece.Start = item.IndexStart < 0 ? 0u : uint32_t(item.IndexStart);
            piece.End = item.IndexEnd < 0 ? item.Skin->m_uiNumIndices
                                          : std::min(uint32_t(item.IndexEnd), item.Skin->m_uiNumIndices);
            // Node textures blend a shell sharing its item's texture into the item's own cell: it has no
            // place on its material's texture.
            const bool bNodeSpace = NodeTextures[0] && SharesNodeSpace(item);
            gather(*pGeometry, sItemEntry.Key, sItemEntry, piece, item.MaterialID, bNodeSpace);
            if (bNodeSpace)
                continue;
            if (bBlends && item.BlendSkin != nullptr && item.BlendSkin->m_uiNumIndices >= 3)
            {
                SUnwrapPiece blend;
                blend.Item = &item;
                blend.Skin = item.BlendSkin;
                blend.End = item.BlendSkin->m_uiNumIndices;
                gather(*pGeometry, BlendSkinKey(sItemEntry, item), sItemEntry, blend, item.BlendMaterialID, false);
            }
        }

    // What goes in: everything with "Everything", and what is forced in; otherwise entries whose coordinates
    // stay within one texture repeat, or that repeat only in V where V may wrap (those span the atlas height).
    for (auto it = UnwrapEntries.begin(); it != UnwrapEntries.end();)
    {
        SUnwrapEntry& entry = it->second;
        const SEntryGathering& gathering = mapGathered[it->first];
        const float fExtentU = entry.BoxMax[0] - entry.BoxMin[0];
        const float fExtentV = entry.BoxMax[1] - entry.BoxMin[1];
        const bool bWrapsU = fExtentU > c_fWrapLimit;
        const bool bWrapsV = fExtentV > c_fWrapLimit;
        entry.FullHeight = bAtlas && ExportSettings.AtlasAllowVWrapping && bWrapsV;
        if (entry.FullHeight)
            entry.BaseRotation = 0.0f;
        const bool bIncluded = nInclude == 2 || gathering.Handling == 1 || (!bWrapsU && (!bWrapsV || entry.FullHeight));
        if (!bIncluded || !gathering.HasBox || !(gathering.Scale > 0.0f))
        {
            mapGathered.erase(it->first);
            it = UnwrapEntries.erase(it);
            continue;
        }
        ++it;
    }

    // The share each entry asks for: its texture's pixels against its surface, as the favour fraction mixes
    // them, each taken as a fraction of the atlas's total, times its scale squared; the cell keeps the shape of
    // the texture over the coordinates' box.
    std::map<std::string, std::vector<SUnwrapKey>> mapAtlases;
    for (auto& [key, entry] : UnwrapEntries)
        mapAtlases[entry.AtlasName].push_back(key);
    for (auto& [strAtlas, vecKeys] : mapAtlases)
    {
        AtlasNames.insert(strAtlas);
        std::vector<double> vecTexture(vecKeys.size());
        std::vector<double> vecSurface(vecKeys.size());
        double fTextureTotal = 0.0;
        double fSurfaceTotal = 0.0;
        for (size_t i = 0; i < vecKeys.size(); ++i)
        {
            const SUnwrapEntry& entry = UnwrapEntries[vecKeys[i]];
            const SEntryGathering& gathering = mapGathered[vecKeys[i]];
            const double fExtentU = ClampExtent(double(entry.BoxMax[0]) - entry.BoxMin[0]);
            const double fExtentV = entry.FullHeight ? 1.0 : ClampExtent(double(entry.BoxMax[1]) - entry.BoxMin[1]);
            vecTexture[i] = gathering.TextureWidth * gathering.TextureHeight * fExtentU * fExtentV;
            vecSurface[i] = std::isfinite(gathering.Area) ? gathering.Area : 0.0;
            fTextureTotal += vecTexture[i];
            fSurfaceTotal += vecSurface[i];
        }
        for (size_t i = 0; i < vecKeys.size(); ++i)
        {
            SUnwrapEntry& entry = UnwrapEntries[vecKeys[i]];
            const SEntryGathering& gathering = mapGathered[vecKeys[i]];
            const double t = fTextureTotal > 0.0 ? vecTexture[i] / fTextureTotal : 0.0;
            // Without any surface (only flat items) the texture decides alone.
            const double s = fSurfaceTotal > 0.0 ? vecSurface[i] / fSurfaceTotal : t;
            const double fScale = double(gathering.Scale);
            entry.Weight = float((fFavor * t + (1.0 - fFavor) * s) * fScale * fScale);
            const double fExtentU = ClampExtent(double(entry.BoxMax[0]) - entry.BoxMin[0]);
            const double fExtentV = ClampExtent(double(entry.BoxMax[1]) - entry.BoxMin[1]);
            const double fAspect = (gathering.TextureWidth * fExtentU) / (gathering.TextureHeight * fExtentV);
            entry.Aspect = float(std::clamp(fAspect, 1.0 / c_fMaximumAspect, c_fMaximumAspect));
        }

        if (!bAtlas)
        {
            // UDIM: every entry fills a tile of its own, numbered in key order.
            int32_t nTile = 0;
            for (const SUnwrapKey& key : vecKeys)
            {
                SUnwrapEntry& entry = UnwrapEntries[key];
                if (nTile >= c_nMaximumTiles)
                {
                    UnwrapEntries.erase(key);
                    continue;
                }
                entry.Tile = 1001 + nTile++;
                entry.Position[0] = entry.Position[1] = 0.0f;
                entry.Size[0] = entry.Size[1] = 1.0f;
            }
            if (nTile >= c_nMaximumTiles && vecKeys.size() > size_t(c_nMaximumTiles) && g_pSysApp != nullptr)
                g_pSysApp->Print("<warning> Atlas: only the first %d UDIM tiles are laid out\n", c_nMaximumTiles);
            continue;
        }

        // Full-height entries are columns at the left, as wide as their share of the atlas; the others are
        // packed into what is left.
        std::vector<SUnwrapKey> vecColumns;
        std::vector<SUnwrapKey> vecCells;
        double fAll = 0.0;
        double fColumns = 0.0;
        for (const SUnwrapKey& key : vecKeys)
        {
            const SUnwrapEntry& entry = UnwrapEntries[key];
            fAll += entry.Weight;
            (entry.FullHeight ? vecColumns : vecCells).push_back(key);
            if (entry.FullHeight)
                fColumns += entry.Weight;
        }
        const double fColumnShare = vecCells.empty() ? 1.0 : (fAll > 0.0 ? fColumns / fAll : 0.0);
        const double fColumnPixels = std::max(0.0, double(nSize) * fColumnShare - double(c_nGutter) * vecColumns.size());
        int32_t nX = 0;
        for (const SUnwrapKey& key : vecColumns)
        {
            SUnwrapEntry& entry = UnwrapEntries[key];
            const int32_t nWidth =
                std::max(1, int32_t(std::floor(fColumnPixels * (fColumns > 0.0 ? entry.Weight / fColumns : 0.0))));
            entry.Position[0] = float(nX) / float(nSize);
            entry.Position[1] = 0.0f;
            entry.Size[0] = float(nWidth) / float(nSize);
            entry.Size[1] = 1.0f;
            nX += nWidth + c_nGutter;
        }
        const int32_t nRestWidth = nSize - nX;
        if (!vecCells.empty())
        {
            std::vector<SLayoutRectangle> vecRectangles(vecCells.size());
            for (size_t i = 0; i < vecCells.size(); ++i)
            {
                vecRectangles[i].Weight = UnwrapEntries[vecCells[i]].Weight;
                vecRectangles[i].Aspect = UnwrapEntries[vecCells[i]].Aspect;
            }
            const bool bAll = nRestWidth > 0 && PackRectangles(vecRectangles, nRestWidth, nSize, c_nGutter);
            for (size_t i = 0; i < vecCells.size(); ++i)
            {
                const SLayoutRectangle& rect = vecRectangles[i];
                if (!rect.Placed || nRestWidth <= 0)
                {
                    UnwrapEntries.erase(vecCells[i]);
                    continue;
                }
                SUnwrapEntry& entry = UnwrapEntries[vecCells[i]];
                entry.Position[0] = float(nX + rect.X) / float(nSize);
                entry.Position[1] = float(rect.Y) / float(nSize);
                entry.Size[0] = float(rect.Width) / float(nSize);
                entry.Size[1] = float(rect.Height) / float(nSize);
            }
            if (!bAll && g_pSysApp != nullptr)
                g_pSysApp->Print("<warning> Atlas: not every entry fits a %d x %d atlas\n", nSize, nSize);
        }
    }

    // The user's adjustments by key, then the placements and the resolution chosen for each material.
    for (auto& [key, entry] : UnwrapEntries)
    {
        if (pAdjustments != nullptr)
            if (auto it = pAdjustments->find(key.AdjustmentKey()); it != pAdjustments->end())
            {
                const SAtlasAdjustment& adjustment = it->second;
                entry.Translation[0] = adjustment.m_fX;
                entry.Translation[1] = adjustment.m_fY;
                entry.Scale[0] = adjustment.m_fScaleX;
                entry.Scale[1] = adjustment.m_fScaleY;
                entry.Rotation = adjustment.m_fRotation;
                entry.Selected = adjustment.m_bFlag;
            }
        for (float* pValue : {&entry.Translation[0], &entry.Translation[1], &entry.Rotation})
            if (!std::isfinite(*pValue))
                *pValue = 0.0f;
        for (float* pValue : {&entry.Scale[0], &entry.Scale[1]})
            if (!std::isfinite(*pValue))
                *pValue = 1.0f;

        SUnwrapPlacement placement;
        placement.Tile = entry.Tile;
        placement.WrapsV = entry.FullHeight;
        // A full-height entry keeps its v and turns with no rotation; so does a UDIM tile.
        const float fRotation = entry.FullHeight || entry.Tile > 0 ? 0.0f : entry.Rotation;
        placement.Angle = entry.BaseRotation + fRotation;
        placement.Min[0] = entry.BoxMin[0];
        placement.Min[1] = entry.BoxMin[1];
        placement.Max[0] = entry.BoxMax[0];
        placement.Max[1] = entry.BoxMax[1];
        if (placement.Angle != 0.0f)
        {
            // The box of the coordinates turned by the angle is fitted to the cell.
            const float fCos = std::cos(placement.Angle);
            const float fSin = std::sin(placement.Angle);
            bool bFirst = true;
            for (const SUnwrapPiece& piece : mapGathered[key].Pieces)
                ForEachCorner(piece, [&](float u, float v) {
                    const float u1 = u * fCos - v * fSin;
                    const float v1 = u * fSin + v * fCos;
                    if (!std::isfinite(u1) || !std::isfinite(v1))
                        return;
                    placement.Min[0] = bFirst ? u1 : std::min(placement.Min[0], u1);
                    placement.Min[1] = bFirst ? v1 : std::min(placement.Min[1], v1);
                    placement.Max[0] = bFirst ? u1 : std::max(placement.Max[0], u1);
                    placement.Max[1] = bFirst ? v1 : std::max(placement.Max[1], v1);
                    bFirst = false;
                });
        }
        if (entry.Tile <= 0)
        {
            const float fScaleV = entry.FullHeight ? 1.0f : entry.Scale[1];
            const float fMoveV = entry.FullHeight ? 0.0f : entry.Translation[1];
            placement.Scale[0] = entry.Size[0] * entry.Scale[0];
            placement.Scale[1] = entry.Size[1] * fScaleV;
            placement.Offset[0] = entry.Position[0] + entry.Translation[0] + entry.Size[0] * (1.0f - entry.Scale[0]) * 0.5f;
            placement.Offset[1] = entry.Position[1] + fMoveV + entry.Size[1] * (1.0f - fScaleV) * 0.5f;
        }
        UnwrapPlacements[key] = placement;

        const double fPixels = double(nSize) * std::max(entry.Size[0], entry.FullHeight ? 1.0f : entry.Size[1]);
        const int32_t nChoice = ResolutionChoice(fPixels);
        auto [itResolution, bInserted] = MaterialResolutions.emplace(key.MaterialID, nChoice);
        if (!bInserted)
            itResolution->second = std::min(itResolution->second, nChoice);
    }

    // A preview shows each item's triangles with their own coordinates (the preview's and the raw ones alike).
    if (bLayoutOnly)
        for (auto& [key, entry] : UnwrapEntries)
            for (const SUnwrapPiece& piece : mapGathered[key].Pieces)
            {
                if (piece.Skin != piece.Item->Skin)
                    continue;
                const CSkin& skin = *piece.Skin;
                for (uint32_t i = piece.Start; i < piece.End; ++i)
                {
                    const uint32_t uiVertex = skin.m_pIndices[i];
                    const OxaVec4 uv = uiVertex < skin.m_uiNumVertices ? skin.m_pVertices[uiVertex].in_vTexCoords
                                                                       : OxaVec4();
                    piece.Item->PreviewCoords.emplace_back(uv.x, uv.y);
                    piece.Item->RawCoords.emplace_back(uv.x, uv.y);
                }
            }
    const int nRenderFlag = NodeTextures[0] ? 1 : nFlag;
    return bLayoutOnly || RenderUnwrapped(nRenderFlag, strFileName, false, true, ExportSettings.TextureAtlasResolution);
}

int32_t CTreeGeometry::NodeTextureEdge(int32_t nFallback) const
{
    const float fLarger = std::max(RenderSize[0], RenderSize[1]);
    if (!std::isfinite(fLarger) || !(fLarger >= 1.0f))
        return nFallback;
    return int32_t(std::min(fLarger, 65536.0f) + 0.5f);
}
