// The atlas images of an export (CTreeGeometry::RenderUnwrapped): every entry's items drawn at their place in
// the atlas with their material's maps, the transparent texels streaked from the nearest opaque ones.
#include <GL/glew.h>

#include "geoexport/ExportFileNames.h"
#include "geometry/HeldAtlasImages.h"
#include "geometry/StitchBaking.h"
#include "geometry/TexturePacker.h"
#include "geometry/TexturePackingGl.h"
#include "geometry/TreeGeometry.h"
#include "document/PackageOptions.h"
#include "geometry/UnwrapSettings.h"
#include "imaging/StreakMap.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <future>
#include <map>
#include <memory>

namespace TreeGeometryRendersFile
{
const char* const c_szVertexSource = R"(#version 120
// Moves a wrapping entry's copies by whole atlas heights.
uniform float g_fShiftV;
varying vec2 v_vTexCoords;
// The opacity a texture-blend shell is blended with; 1 for everything drawn opaque. It comes as the fog
// coordinate, the one built-in attribute of a single float (a shader draws no fog).
varying float v_fBlend;
void main()
{
    v_vTexCoords = gl_MultiTexCoord0.xy;
    v_fBlend = gl_FogCoord;
    gl_Position = vec4(gl_Vertex.x * 2.0 - 1.0, (gl_Vertex.y + g_fShiftV) * 2.0 - 1.0, 0.0, 1.0);
}
)";

// g_fChannel picks the map drawn; the colour map carries the opacity in its alpha, the others are opaque
// where drawn.
const char* const c_szFragmentSource = R"(#version 120
[[MATERIAL_SAMPLING]]
uniform float g_fChannel;
varying vec2 v_vTexCoords;
varying float v_fBlend;

void main()
{
    vec4 v0 = texture2D(g_samPacked0, v_vTexCoords);
    int nChannel = int(g_fChannel + 0.5);
    vec4 vOut;
    if (nChannel == 0)
        vOut = vec4(MapColor(0, v0.rgb), MapValue(1, v0.a));
    else if (nChannel == 2)
        vOut = vec4(MapNormal(texture2D(g_samPacked1, v_vTexCoords).rgb), 1.0);
    else if (nChannel == 3)
        vOut = vec4(vec3(MapValue(3, texture2D(g_samPacked1, v_vTexCoords).a)), 1.0);
    else if (nChannel == 4)
        vOut = vec4(MapColor(4, texture2D(g_samPacked2, v_vTexCoords).rgb), 1.0);
    else if (nChannel == 6)
        vOut = vec4(MapColor(6, texture2D(g_samPacked3, v_vTexCoords).rgb), 1.0);
    else
        vOut = vec4(vec3(MapValue(1, v0.a)), 1.0);
    vOut.a *= v_fBlend;
    gl_FragColor = clamp(vOut, 0.0, 1.0);
}
)";

// The maps an atlas holds: the colour with the opacity in its alpha, and with every map also the normal,
// gloss, specular and subsurface colour maps, each in an image of its own.
struct SAtlasMap
{
        int32_t Channel;
        const char* Suffix; // before the extension; empty for the colour image, which is the atlas image itself
};
constexpr SAtlasMap c_asAtlasMaps[] = {
    {eChannelColor, ""},
    {eChannelNormal, "_Normal"},
    {eChannelGloss, "_Gloss"},
    {eChannelSpecular, "_Specular"},
    {eChannelSubsurfaceColor, "_SubsurfaceColor"},
};

// One atlas image: the default or a named atlas, in one UDIM tile (0 outside the UDIM layout).
struct SAtlasTarget
{
        std::string AtlasName;
        int32_t Tile = 0;
        bool operator<(const SAtlasTarget& other) const
        {
            return AtlasName != other.AtlasName ? AtlasName < other.AtlasName : Tile < other.Tile;
        }
};

// The triangles of one entry's items: atlas positions and the items' own texture coordinates, the triangles
// in reversed order (see RenderUnwrapped), each triangle's corners as the item has them.
struct SEntryTriangles
{
        int32_t MaterialID = 0;
        bool WrapsV = false;
        std::vector<float> Positions; // x, y per corner, in the image's unit square
        std::vector<float> Texcoords;
        std::vector<float> Opacities; // a blend shell's blend opacity per corner; empty otherwise
};

// Reverses the order of the triangles (two floats per corner, three corners each), keeping the order of each
// triangle's corners: a triangle covers the same texels with the same values whatever its place in the list.
void ReverseTriangleOrder(std::vector<float>& vecCorners)
{
    constexpr size_t c_nTriangleFloats = 6;
    const size_t nTriangles = vecCorners.size() / c_nTriangleFloats;
    for (size_t i = 0, j = nTriangles; i + 1 < j; ++i, --j)
        std::swap_ranges(vecCorners.begin() + static_cast<std::ptrdiff_t>(i * c_nTriangleFloats),
                         vecCorners.begin() + static_cast<std::ptrdiff_t>((i + 1) * c_nTriangleFloats),
                         vecCorners.begin() + static_cast<std::ptrdiff_t>((j - 1) * c_nTriangleFloats));
}

void AppendSkinTriangles(const CSkin& skin, uint32_t uiStart, uint32_t uiEnd, const SUnwrapPlacement& placement,
                         int32_t nTile, SEntryTriangles& sOut, bool bNodeSpace, std::vector<float>* pOpacities)
{
    // A skin in its node's own texture is placed by its extra words 0 and 1; its texture coordinates read
    // its material. A node-space skin always has its extra records (SharesNodeSpace).
    const bool bExtraWords = bNodeSpace && skin.m_pVertexData != nullptr;
    // A UDIM tile's unit square starts at its column and row.
    const float fTileU = nTile > 0 ? static_cast<float>((nTile - 1001) % 10) : 0.0f;
    const float fTileV = nTile > 0 ? static_cast<float>((nTile - 1001) / 10) : 0.0f;
    const uint32_t uiEndClamped = std::min(uiEnd, skin.m_uiNumIndices);
    for (uint32_t i = uiStart; i + 2 < uiEndClamped; i += 3)
    {
        for (uint32_t k = 0; k < 3; ++k)
        {
            const uint32_t uiVertex = skin.m_pIndices[i + k];
            const bool bValid = uiVertex < skin.m_uiNumVertices;
            const OxaVec4 uv = bValid ? skin.m_pVertices[uiVertex].in_vTexCoords : OxaVec4();
            const OxaVec2 place = bExtraWords && bValid ? skin.m_pVertexData[uiVertex].vecAux0 : OxaVec2(uv.x, uv.y);
            const OxaVec2 placed = ApplyUnwrapPlacement(&placement, place);
            sOut.Positions.push_back(placed.x - fTileU);
            sOut.Positions.push_back(placed.y - fTileV);
            sOut.Texcoords.push_back(uv.x);
            sOut.Texcoords.push_back(uv.y);
            if (pOpacities != nullptr)
            {
                const float fOpacity = bValid ? skin.m_pVertices[uiVertex].in_vLodData.w : 0.0f;
                pOpacities->push_back(std::isfinite(fOpacity) ? fOpacity : 0.0f);
            }
        }
    }
}

// Spreads the colours at the edge of the drawn part into the undrawn part (BGRA, rows bottom-up, alpha the
// coverage), so that filtering and mip levels near a cell's border never bring in the background. The streak
// map follows from the alpha alone: images of the same alpha share one (pMap holds it once made). The pixels are
// streaked where they are, through a bitmap header over them.
void StreakImage(std::vector<uint8_t>& vecPixels, int32_t nEdge, std::vector<int32_t>* pMap = nullptr)
{
    FIBITMAP* pOpacity = FreeImage_Allocate(nEdge, nEdge, 32);
    FIBITMAP* pTarget =
        FreeImage_ConvertFromRawBitsEx(FALSE, vecPixels.data(), FIT_BITMAP, nEdge, nEdge, nEdge * 4, 32,
                                       FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    if (pOpacity != nullptr && pTarget != nullptr)
    {
        for (int32_t y = 0; y < nEdge; ++y)
        {
            uint8_t* pOpacityRow = FreeImage_GetScanLine(pOpacity, y);
            const uint8_t* pSource = &vecPixels[static_cast<size_t>(y) * static_cast<size_t>(nEdge) * 4];
            // The streak reads an opacity picture's green byte alone (the others stay as allocated, 0).
            for (int32_t x = 0; x < nEdge; ++x)
                pOpacityRow[x * 4 + FI_RGBA_GREEN] = pSource[x * 4 + 3];
        }
        std::vector<int32_t> vecOwnMap;
        std::vector<int32_t>& vecMap = pMap != nullptr ? *pMap : vecOwnMap;
        if (vecMap.empty())
            MakeStreakMap(pOpacity, vecMap);
        if (!vecMap.empty())
        {
            ApplyStreakMap(pTarget, pOpacity, vecMap);
            // The colours move, the opacity stays: a texel takes its alpha back from the opacity picture.
            for (int32_t y = 0; y < nEdge; ++y)
            {
                const uint8_t* pOpacityRow = FreeImage_GetScanLine(pOpacity, y);
                uint8_t* pOut = &vecPixels[static_cast<size_t>(y) * static_cast<size_t>(nEdge) * 4];
                for (int32_t x = 0; x < nEdge; ++x)
                    pOut[x * 4 + 3] = pOpacityRow[x * 4 + FI_RGBA_GREEN];
            }
        }
    }
    if (pOpacity != nullptr)
        FreeImage_Unload(pOpacity);
    if (pTarget != nullptr)
        FreeImage_Unload(pTarget);
}

// Streaks one atlas image on its own thread (see RenderUnwrapped). Every map but the colour one is opaque exactly
// where something was drawn: one streak map serves them all, made by the first of them (bMakesCoverage), which
// hands it to the others through the promise. The images without an opacity are made opaque.
void StreakAtlasImage(std::vector<uint8_t>& vecPixels, int32_t nEdge, bool bColor, bool bMakesCoverage,
                      std::promise<std::vector<int32_t>>& coverageMade,
                      const std::shared_future<std::vector<int32_t>>& coverageStreaks)
{
    if (bColor)
        StreakImage(vecPixels, nEdge);
    else if (bMakesCoverage)
    {
        std::vector<int32_t> vecStreaks;
        try
        {
            StreakImage(vecPixels, nEdge, &vecStreaks);
        }
        catch (...)
        {
            coverageMade.set_exception(std::current_exception());
            throw;
        }
        coverageMade.set_value(vecStreaks);
    }
    else
    {
        std::vector<int32_t> vecStreaks = coverageStreaks.get();
        StreakImage(vecPixels, nEdge, &vecStreaks);
    }
    // Only the colour image carries an opacity.
    if (!bColor)
        for (size_t i = 0; i < vecPixels.size(); i += 4)
            vecPixels[i + 3] = 255;
}

// The file name the atlas images are named after: an image name (the combined export's atlas, the atlas
// maker's output) as it is; a model file's name (an ordinary export) with the extension of "Textures:Format",
// since an image named ".obj" or ".fbx" is no image any reader finds.
std::string AtlasBaseFile(const std::string& strFile, const std::string& strFormat)
{
    const size_t nSlash = strFile.find_last_of("/\\");
    const size_t nDot = strFile.find_last_of('.');
    const bool bExtension = nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash);
    std::string strExtension = bExtension ? strFile.substr(nDot + 1) : std::string();
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* szImage : {"bmp", "dds", "exr", "jpg", "jpeg", "png", "tga", "tif", "tiff"})
        if (strExtension == szImage)
            return strFile;
    std::string strFormat2 = strFormat;
    std::transform(strFormat2.begin(), strFormat2.end(), strFormat2.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string strNew = strFormat2 == "jpeg" ? "jpg" : strFormat2 == "tiff" ? "tif"
                               : strFormat2 == "bmp" || strFormat2 == "exr" || strFormat2 == "tga" ? strFormat2
                                                                                                    : "png";
    return (bExtension ? strFile.substr(0, nDot) : strFile) + "." + strNew;
}

// Copies of a wrapping entry drawn at most this many atlas heights away.
constexpr float c_fShiftLimit = 64.0f;

// The whole atlas heights an entry's copies are moved by: 0 alone unless it wraps, else every shift that
// brings a part of its v range into the image.
void ShiftRange(const SEntryTriangles& sTriangles, int32_t& nFirstShift, int32_t& nLastShift)
{
    nFirstShift = 0;
    nLastShift = 0;
    if (!sTriangles.WrapsV)
        return;
    float fMin = INFINITY;
    float fMax = -INFINITY;
    for (size_t i = 1; i < sTriangles.Positions.size(); i += 2)
    {
        fMin = std::min(fMin, sTriangles.Positions[i]);
        fMax = std::max(fMax, sTriangles.Positions[i]);
    }
    if (std::isfinite(fMin) && std::isfinite(fMax))
    {
        nFirstShift = static_cast<int32_t>(std::clamp(std::floor(-fMax), -c_fShiftLimit, c_fShiftLimit));
        nLastShift = static_cast<int32_t>(std::clamp(std::ceil(1.0f - fMin), -c_fShiftLimit, c_fShiftLimit));
    }
}

// One triangle in window coordinates (texel centres at half units), with the float corners it came from.
struct SWindowTriangle
{
        double X[3];
        double Y[3];
        const float* Corners; // x, y per corner as the triangle is drawn
        int32_t Shift;
};

// The texels of the image that the triangles drawn so far surely wrote, to leave out the triangles that can
// write none but such texels: under the depth test that keeps the first fragment those would change nothing.
// Both answers keep a margin far above the rasterizer's rounding (its snapping of corners to 1/256 texel, the
// float steps to window coordinates): a texel counts as written only when its centre lies inside a drawn
// triangle by the margin, and a triangle may write every texel whose centre lies within the margin outside it.
// Along an edge two triangles share (the same corners, bit for bit, on opposite sides), the rasterizer leaves
// no texel centre out, so there the pair counts as written up to the edge itself.
class CWrittenTexels
{
    public:
        explicit CWrittenTexels(int32_t nEdge)
            : m_nEdge(nEdge), m_vecWritten(static_cast<size_t>(nEdge) * static_cast<size_t>(nEdge), 0),
              m_vecOpenInRow(static_cast<size_t>(nEdge), nEdge),
              m_nOpen(static_cast<int64_t>(nEdge) * static_cast<int64_t>(nEdge))
        {
        }

        // Whether the triangle may write a texel not yet written; true for a triangle whose corners are not
        // finite or that has no area while a texel is open.
        bool MayWriteOpenTexel(const SWindowTriangle& sTriangle) const
        {
            if (m_nOpen == 0)
                return false;
            std::vector<SHalfPlane> vecPlanes;
            if (!AddEdges(sTriangle, -1, -1.0, vecPlanes))
                return true;
            bool bOpen = false;
            ForEachRowSpan(vecPlanes, sTriangle, [&](int32_t y, int32_t x0, int32_t x1) {
                if (m_vecOpenInRow[static_cast<size_t>(y)] == 0)
                    return true;
                const uint8_t* pRow = &m_vecWritten[static_cast<size_t>(y) * static_cast<size_t>(m_nEdge)];
                bOpen = std::find(pRow + x0, pRow + x1 + 1, uint8_t(0)) != pRow + x1 + 1;
                return !bOpen;
            });
            return bOpen;
        }

        // Marks the texels the triangle, drawn or left out, surely leaves written; with pOther, the other
        // triangle of a pair sharing its edge nShared (corners nShared and nShared + 1), also drawn or left
        // out. Only triangles near the image: far corners go through the rasterizer's clipping, whose new
        // corners round by more.
        void MarkWritten(const SWindowTriangle& sTriangle, const SWindowTriangle* pOther, int nShared)
        {
            if (!IsNear(sTriangle) || (pOther != nullptr && !IsNear(*pOther)))
                return;
            std::vector<SHalfPlane> vecPlanes;
            if (!AddEdges(sTriangle, pOther != nullptr ? nShared : -1, 1.0, vecPlanes))
                return;
            if (pOther != nullptr)
            {
                // The other triangle's outer edges bound the part near the shared edge, where a texel centre
                // may fall to the other side of the snapped edge.
                int nOtherShared = -1;
                for (int k = 0; k < 3; ++k)
                    if (SameEdge(*pOther, k, sTriangle, nShared))
                        nOtherShared = k;
                if (nOtherShared < 0 || !AddEdges(*pOther, nOtherShared, 1.0, vecPlanes))
                    return;
                vecPlanes.erase(vecPlanes.end() - 1); // the shared edge again, from the other side
            }
            ForEachRowSpan(vecPlanes, sTriangle, [&](int32_t y, int32_t x0, int32_t x1) {
                uint8_t* pRow = &m_vecWritten[static_cast<size_t>(y) * static_cast<size_t>(m_nEdge)];
                int32_t nNew = 0;
                for (int32_t x = x0; x <= x1; ++x)
                {
                    nNew += pRow[x] == 0 ? 1 : 0;
                    pRow[x] = 1;
                }
                m_vecOpenInRow[static_cast<size_t>(y)] -= nNew;
                m_nOpen -= nNew;
                return true;
            });
        }

        // The edge of a triangle that the next one shares, reversed, with its third corner on the other side;
        // -1 when none. The edge of triangle a is its corners k and k + 1.
        static int SharedEdge(const SWindowTriangle& a, const SWindowTriangle& b)
        {
            if (a.Shift != b.Shift)
                return -1;
            for (int k = 0; k < 3; ++k)
                for (int n = 0; n < 3; ++n)
                    if (SameEdge(a, k, b, n) && Side(a, k, a.X[(k + 2) % 3], a.Y[(k + 2) % 3]) *
                                                        Side(a, k, b.X[(n + 2) % 3], b.Y[(n + 2) % 3]) <
                                                    0.0)
                        return k;
            return -1;
        }

    private:
        // In texels, plus a share of the coordinates' size for the float steps on far corners.
        static constexpr double c_dMargin = 1.0 / 16.0;
        static constexpr double c_dRelativeMargin = 1.0 / (1 << 20);

        // Inside where A x + B y + C >= 0.
        struct SHalfPlane
        {
                double A;
                double B;
                double C;
        };

        static bool SameEdge(const SWindowTriangle& a, int k, const SWindowTriangle& b, int n)
        {
            const auto corner = [](const SWindowTriangle& t, int i, int c) { return t.Corners[2 * ((i % 3)) + c]; };
            const auto same = [&](int i, int j) {
                return corner(a, i, 0) == corner(b, j, 0) && corner(a, i, 1) == corner(b, j, 1);
            };
            return (same(k, n) && same(k + 1, n + 1)) || (same(k, n + 1) && same(k + 1, n));
        }

        // Twice the signed area of the corners k, k + 1 and the point.
        static double Side(const SWindowTriangle& t, int k, double x, double y)
        {
            const int n = (k + 1) % 3;
            return (t.X[n] - t.X[k]) * (y - t.Y[k]) - (t.Y[n] - t.Y[k]) * (x - t.X[k]);
        }

        bool IsNear(const SWindowTriangle& t) const
        {
            for (int k = 0; k < 3; ++k)
                if (!(t.X[k] >= -m_nEdge && t.X[k] <= 2.0 * m_nEdge && t.Y[k] >= -m_nEdge && t.Y[k] <= 2.0 * m_nEdge))
                    return false;
            return true;
        }

        // The half planes of the triangle's edges, moved inward by the margin (dInward 1) or outward (-1);
        // the edge nExact (or none, -1) last and not moved. False without finite corners and an area.
        static bool AddEdges(const SWindowTriangle& t, int nExact, double dInward, std::vector<SHalfPlane>& vecPlanes)
        {
            double dSize = 0.0;
            for (int k = 0; k < 3; ++k)
            {
                if (!std::isfinite(t.X[k]) || !std::isfinite(t.Y[k]))
                    return false;
                dSize = std::max({dSize, std::abs(t.X[k]), std::abs(t.Y[k])});
            }
            const double dArea = Side(t, 0, t.X[2], t.Y[2]);
            if (!(dArea != 0.0))
                return false;
            const double dSign = dArea > 0.0 ? 1.0 : -1.0;
            const double dMargin = c_dMargin + dSize * c_dRelativeMargin;
            for (int i = 0; i < 3; ++i)
            {
                const int k = nExact < 0 ? i : (nExact + 1 + i) % 3; // nExact comes last
                const int n = (k + 1) % 3;
                const double dEdgeX = t.X[n] - t.X[k];
                const double dEdgeY = t.Y[n] - t.Y[k];
                const double dLength = std::sqrt(dEdgeX * dEdgeX + dEdgeY * dEdgeY);
                // dSign * cross(edge, P - corner k) / length: the distance inside the edge.
                SHalfPlane sPlane{-dSign * dEdgeY / dLength, dSign * dEdgeX / dLength,
                                  dSign * (dEdgeY * t.X[k] - dEdgeX * t.Y[k]) / dLength};
                if (k != nExact)
                    sPlane.C -= dInward * dMargin;
                vecPlanes.push_back(sPlane);
            }
            return true;
        }

        // Calls fnSpan(row, first column, last column) for each row of texels whose centres lie inside every
        // half plane, within the rows of the triangle and a texel more, while it returns true.
        template <typename F>
        void ForEachRowSpan(const std::vector<SHalfPlane>& vecPlanes, const SWindowTriangle& t, F&& fnSpan) const
        {
            const double dTop = std::max({t.Y[0], t.Y[1], t.Y[2]}) + 1.0;
            const double dBottom = std::min({t.Y[0], t.Y[1], t.Y[2]}) - 1.0;
            const int32_t nRowFirst = static_cast<int32_t>(std::max(0.0, std::ceil(dBottom - 0.5)));
            const int32_t nRowLast = static_cast<int32_t>(std::min(double(m_nEdge - 1), std::floor(dTop - 0.5)));
            for (int32_t y = nRowFirst; y <= nRowLast; ++y)
            {
                const double dY = y + 0.5;
                double dLeft = -INFINITY;
                double dRight = INFINITY;
                for (const SHalfPlane& sPlane : vecPlanes)
                {
                    const double dRest = sPlane.B * dY + sPlane.C; // A x + dRest >= 0
                    if (sPlane.A > 0.0)
                        dLeft = std::max(dLeft, -dRest / sPlane.A);
                    else if (sPlane.A < 0.0)
                        dRight = std::min(dRight, -dRest / sPlane.A);
                    else if (dRest < 0.0)
                        dRight = -INFINITY;
                }
                if (!(dLeft <= dRight))
                    continue;
                const int32_t nFirst = static_cast<int32_t>(std::max(0.0, std::ceil(dLeft - 0.5)));
                const int32_t nLast = static_cast<int32_t>(std::min(double(m_nEdge - 1), std::floor(dRight - 0.5)));
                if (nFirst <= nLast && !fnSpan(y, nFirst, nLast))
                    break;
            }
        }

        int32_t m_nEdge;
        std::vector<uint8_t> m_vecWritten; // 1 where surely written, rows bottom-up
        std::vector<int32_t> m_vecOpenInRow;
        int64_t m_nOpen;
};

// What one entry draws: per shift, from the highest down, the corners of the triangles that may still write
// an open texel, in the entry's (reversed) order.
struct SEntryDraws
{
        const SEntryTriangles* Triangles = nullptr;
        std::vector<std::pair<int32_t, std::vector<uint32_t>>> Shifts;
};

// The draws of one image's entries (those drawn, in reversed key order), each triangle left out that can
// only write texels that the ones before it surely wrote. The same for every map of the image.
std::vector<SEntryDraws> PlanDraws(const std::vector<const SEntryTriangles*>& vecEntries, int32_t nEdge)
{
    CWrittenTexels written(nEdge);
    std::vector<SEntryDraws> vecDraws;
    for (const SEntryTriangles* pTriangles : vecEntries)
    {
        SEntryDraws sDraws;
        sDraws.Triangles = pTriangles;
        int32_t nFirstShift = 0;
        int32_t nLastShift = 0;
        ShiftRange(*pTriangles, nFirstShift, nLastShift);
        const std::vector<float>& vecPositions = pTriangles->Positions;
        for (int32_t nShift = nLastShift; nShift >= nFirstShift; --nShift)
        {
            const size_t nTriangles = vecPositions.size() / 6;
            const auto window = [&](size_t nTriangle) {
                SWindowTriangle sTriangle;
                sTriangle.Corners = &vecPositions[nTriangle * 6];
                sTriangle.Shift = nShift;
                for (size_t k = 0; k < 3; ++k)
                {
                    sTriangle.X[k] = static_cast<double>(sTriangle.Corners[2 * k]) * nEdge;
                    sTriangle.Y[k] = (static_cast<double>(sTriangle.Corners[2 * k + 1]) + nShift) * nEdge;
                }
                return sTriangle;
            };
            std::vector<uint32_t> vecCorners;
            const auto keep = [&](size_t nTriangle) {
                for (uint32_t k = 0; k < 3; ++k)
                    vecCorners.push_back(static_cast<uint32_t>(nTriangle * 3) + k);
            };
            for (size_t i = 0; i < nTriangles;)
            {
                // Two triangles of a quad are decided together, so that their shared edge counts as written.
                const SWindowTriangle sFirst = window(i);
                if (i + 1 < nTriangles)
                {
                    const SWindowTriangle sSecond = window(i + 1);
                    const int nShared = CWrittenTexels::SharedEdge(sFirst, sSecond);
                    if (nShared >= 0)
                    {
                        const bool bFirst = written.MayWriteOpenTexel(sFirst);
                        const bool bSecond = written.MayWriteOpenTexel(sSecond);
                        if (bFirst)
                            keep(i);
                        if (bSecond)
                            keep(i + 1);
                        if (bFirst || bSecond)
                        {
                            written.MarkWritten(sFirst, &sSecond, nShared);
                            const int nSecondShared = CWrittenTexels::SharedEdge(sSecond, sFirst);
                            if (nSecondShared >= 0)
                                written.MarkWritten(sSecond, &sFirst, nSecondShared);
                        }
                        i += 2;
                        continue;
                    }
                }
                if (written.MayWriteOpenTexel(sFirst))
                {
                    keep(i);
                    written.MarkWritten(sFirst, nullptr, -1);
                }
                ++i;
            }
            if (!vecCorners.empty())
                sDraws.Shifts.emplace_back(nShift, std::move(vecCorners));
        }
        vecDraws.push_back(std::move(sDraws));
    }
    return vecDraws;
}

std::string WithSuffix(const std::string& strPath, const char* szSuffix)
{
    const size_t nSlash = strPath.find_last_of("/\\");
    const size_t nDot = strPath.find_last_of('.');
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash))
        return strPath + szSuffix;
    return strPath.substr(0, nDot) + szSuffix + strPath.substr(nDot);
}

std::string FormatOfPath(const std::string& strPath)
{
    const size_t nDot = strPath.find_last_of('.');
    std::string strExtension = nDot == std::string::npos ? std::string() : strPath.substr(nDot + 1);
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (strExtension == "JPG")
        return "JPEG";
    if (strExtension == "TIF")
        return "TIFF";
    return strExtension;
}

// The texture-blend shells over what the opaque draws left: in their order, each texel mixed towards the
// shell's material by the shell's blend opacity (the opacity adds up, as the node's texture preview blends).
void DrawOverlays(GLuint uiProgram, GLint nShiftLocation, const std::vector<SEntryTriangles>& vecOverlays,
                  const std::map<int32_t, std::unique_ptr<TexturePackingGl::SMaterialInputs>>& mapInputs,
                  const std::function<const CAssets::SMaterial*(int32_t)>& fnMaterial)
{
    if (vecOverlays.empty())
        return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glEnableClientState(GL_FOG_COORD_ARRAY);
    glUniform1f(nShiftLocation, 0.0f);
    for (const SEntryTriangles& sShell : vecOverlays)
    {
        const auto itInputs = mapInputs.find(sShell.MaterialID);
        const CAssets::SMaterial* pMaterial = fnMaterial(sShell.MaterialID);
        if (itInputs == mapInputs.end() || pMaterial == nullptr)
            continue;
        itInputs->second->Bind();
        TexturePackingGl::SetMaterialUniforms(uiProgram, *pMaterial, true);
        glVertexPointer(2, GL_FLOAT, 0, sShell.Positions.data());
        glTexCoordPointer(2, GL_FLOAT, 0, sShell.Texcoords.data());
        glFogCoordPointer(GL_FLOAT, 0, sShell.Opacities.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sShell.Positions.size() / 2));
    }
    glDisableClientState(GL_FOG_COORD_ARRAY);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}
} // namespace TreeGeometryRendersFile

using namespace TreeGeometryRendersFile;

bool CTreeGeometry::RenderUnwrapped(int nFlag, const std::string& strFileName, bool bLayoutOnly, bool bRenderAll,
                                    int nSize)
{
    if (bLayoutOnly)
        return true;
    // A game export's files name the textures packed from the atlas images, never the images themselves: they
    // are read back once by the packing, so they are compressed at the fastest level (the same pixels).
    const bool bFastSave = nFlag == 0 && ExportSettings.GameExport;

    // What each image holds, by atlas and tile; the texture-blend shells blended over it afterwards, in entry
    // and item order.
    std::map<SAtlasTarget, std::vector<SEntryTriangles>> mapTargets;
    std::map<SAtlasTarget, std::vector<SEntryTriangles>> mapOverlays;
    for (const auto& [key, entry] : UnwrapEntries)
    {
        const auto itPlacement = UnwrapPlacements.find(key);
        if (itPlacement == UnwrapPlacements.end())
            continue;
        SAtlasTarget target{entry.AtlasName, entry.Tile};
        SEntryTriangles sTriangles;
        sTriangles.MaterialID = key.MaterialID;
        sTriangles.WrapsV = itPlacement->second.WrapsV;
        for (const STreeGeometryItem* pItem : entry.Items)
        {
            if (pItem == nullptr)
                continue;
            // An item's blend skin lies on its blend material's cell, its own faces on its material's.
            const bool bBlend = pItem->BlendSkin != nullptr && key.MaterialID == pItem->BlendMaterialID &&
                                key.MaterialID != pItem->MaterialID;
            const CSkin* pSkin = bBlend ? pItem->BlendSkin : pItem->Skin;
            if (pSkin == nullptr)
                continue;
            const uint32_t uiStart = bBlend || pItem->IndexStart < 0 ? 0u : uint32_t(pItem->IndexStart);
            const uint32_t uiEnd = bBlend || pItem->IndexEnd < 0 ? pSkin->m_uiNumIndices : uint32_t(pItem->IndexEnd);
            AppendSkinTriangles(*pSkin, uiStart, uiEnd, itPlacement->second, entry.Tile, sTriangles, entry.NodeSpace,
                                nullptr);
            if (entry.NodeSpace && pItem->BlendSkin != nullptr)
            {
                SEntryTriangles sShell;
                sShell.MaterialID = pItem->BlendMaterialID;
                AppendSkinTriangles(*pItem->BlendSkin, 0u, pItem->BlendSkin->m_uiNumIndices, itPlacement->second,
                                    entry.Tile, sShell, true, &sShell.Opacities);
                if (!sShell.Positions.empty())
                    mapOverlays[target].push_back(std::move(sShell));
            }
        }
        if (sTriangles.Positions.empty())
            continue;
        ReverseTriangleOrder(sTriangles.Positions);
        ReverseTriangleOrder(sTriangles.Texcoords);
        mapTargets[target].push_back(std::move(sTriangles));
    }
    if (mapTargets.empty())
        return true;
    if (!CExportTexturePacker::MakeRenderContextCurrent())
        return false;
    const bool bReport = IsStitchBakingActive() && g_pSysApp != nullptr;
    const bool bNodeTextures = nFlag == 1;
    if (bNodeTextures)
        nSize = NodeTextureEdge(nSize);
    const int32_t nEdge = std::clamp(nSize, 16, CExportTexturePacker::RenderSizeLimit(ExportSettings));
    if (bReport)
        g_pSysApp->Print("  canvas is %d x %d\n", nEdge, nEdge);

    TexturePackingGl::CChannelPrograms programs(c_szVertexSource, c_szFragmentSource);
    for (const SAtlasMap& sMap : c_asAtlasMaps)
        if ((bRenderAll || sMap.Channel == eChannelColor) && programs.Get(sMap.Channel) == 0)
        {
            if (g_pSysApp != nullptr)
                g_pSysApp->Print("<error>The atlas shader does not compile.\n");
            return false;
        }
    std::map<int32_t, std::unique_ptr<TexturePackingGl::SMaterialInputs>> mapInputs;
    for (const auto* pTargets : {&mapTargets, &mapOverlays})
        for (const auto& [target, vecEntries] : *pTargets)
            for (const SEntryTriangles& sTriangles : vecEntries)
            {
                if (mapInputs.count(sTriangles.MaterialID) != 0)
                    continue;
                const CAssets::SMaterial* pMaterial = FindLayoutMaterial(sTriangles.MaterialID);
                if (pMaterial == nullptr)
                    continue;
                auto pInputs = std::make_unique<TexturePackingGl::SMaterialInputs>();
                pInputs->Upload(*pMaterial);
                mapInputs[sTriangles.MaterialID] = std::move(pInputs);
            }

    // What a texel holds is what the last triangle drawn over it wrote (no blending): entries in key order, a
    // wrapping entry's copies from the lowest shift up, each entry's triangles in item order. Thousands of
    // branch items cover the bark's whole cell, so drawing them that way shades each of its texels thousands of
    // times for one surviving value. Instead everything is drawn in exactly the reverse order with a depth test
    // that passes only the first fragment on a texel (every fragment at the same depth, GL_LESS against a
    // cleared 1): the same triangle wins each texel, so the images keep their bytes, and the rasterizer drops
    // the covered fragments before the shader runs (it has no discard and writes no depth). The triangles that
    // could write only texels surely written before them are not drawn at all (PlanDraws): on a software
    // rasterizer even a fragment that fails the depth test costs time.
    TexturePackingGl::CRenderTarget target(nEdge, nEdge, true);
    bool bWritten = target.IsComplete();

    if (Model != nullptr)
        Model->m_bOffscreenRender = true;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The images' streaks and saves run on threads of their own; the answers are taken in order.
    struct SPendingSave
    {
            std::string Path;
            std::future<bool> Saved;
    };
    std::vector<SPendingSave> vecSaves;
    // Each image's read-back buffer is made (its pages brought in) on another thread while the image before it
    // is drawn, the first while the draws are planned.
    const size_t nImageBytes = static_cast<size_t>(nEdge) * static_cast<size_t>(nEdge) * 4;
    const auto makeBuffer = [nImageBytes] {
        return std::async(std::launch::async, [nImageBytes] { return std::vector<uint8_t>(nImageBytes, 0); });
    };
    size_t nImagesLeft = bWritten ? mapTargets.size() * (bRenderAll ? std::size(c_asAtlasMaps) : 1) : 0;
    std::future<std::vector<uint8_t>> nextPixels;
    if (nImagesLeft > 0)
        nextPixels = makeBuffer();
    for (const auto& [target, vecEntries] : mapTargets)
    {
        // Every map but the colour one is opaque exactly where something was drawn: one streak map serves them
        // all. The first of them makes it on its thread; the others wait for it there.
        auto pCoverageStreaks = std::make_shared<std::promise<std::vector<int32_t>>>();
        const std::shared_future<std::vector<int32_t>> coverageStreaks = pCoverageStreaks->get_future().share();
        bool bCoverageStarted = false;
        // A node's maps are the chosen file itself (and its "_Normal" ... siblings): the node reads them back
        // under that name.
        const std::string strBase = AtlasBaseFile(strFileName, ExportSettings.TextureSaveFormat);
        const std::string strImage =
            bNodeTextures && target.AtlasName.empty() && target.Tile <= 0
                ? strBase
                : AtlasImageName(strBase, target.AtlasName, target.Tile > 0 ? target.Tile - 1001 : 0);
        std::vector<const SEntryTriangles*> vecDrawn;
        for (auto itEntry = vecEntries.rbegin(); itEntry != vecEntries.rend(); ++itEntry)
            if (mapInputs.count(itEntry->MaterialID) != 0 && FindLayoutMaterial(itEntry->MaterialID) != nullptr)
                vecDrawn.push_back(&*itEntry);
        const std::vector<SEntryDraws> vecDraws = PlanDraws(vecDrawn, nEdge);
        for (const SAtlasMap& sMap : c_asAtlasMaps)
        {
            if (!bWritten || (!bRenderAll && sMap.Channel != eChannelColor))
                continue;
            const std::string strPath = WithSuffix(strImage, sMap.Suffix);
            if (bReport)
                g_pSysApp->Print("  %s\n", GetMaterialChannelName(static_cast<size_t>(sMap.Channel)));
            glViewport(0, 0, nEdge, nEdge);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            const GLuint uiProgram = programs.Get(sMap.Channel);
            glUseProgram(uiProgram);
            const GLint nShiftLocation = glGetUniformLocation(uiProgram, "g_fShiftV");
            // Opaque draws take their whole opacity (the shader multiplies it into the alpha). Set for each map:
            // the overlays' array draws of the map before leave the current value undefined.
            glFogCoordf(1.0f);
            for (const SEntryDraws& sDraws : vecDraws)
            {
                const SEntryTriangles& sTriangles = *sDraws.Triangles;
                const auto itInputs = mapInputs.find(sTriangles.MaterialID);
                itInputs->second->Bind();
                TexturePackingGl::SetMaterialUniforms(uiProgram, *FindLayoutMaterial(sTriangles.MaterialID), true);
                glVertexPointer(2, GL_FLOAT, 0, sTriangles.Positions.data());
                glTexCoordPointer(2, GL_FLOAT, 0, sTriangles.Texcoords.data());
                // A full-height entry keeps its v and wraps: its copies whole atlas heights up and down fill
                // the parts of the cell that its own coordinates leave.
                for (const auto& [nShift, vecCorners] : sDraws.Shifts)
                {
                    glUniform1f(nShiftLocation, static_cast<float>(nShift));
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vecCorners.size()), GL_UNSIGNED_INT,
                                   vecCorners.data());
                }
            }
            DrawOverlays(uiProgram, nShiftLocation, mapOverlays[target], mapInputs,
                         [this](int32_t nId) { return FindLayoutMaterial(nId); });
            std::vector<uint8_t> vecPixels = nextPixels.get();
            if (--nImagesLeft > 0)
                nextPixels = makeBuffer();
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glReadPixels(0, 0, nEdge, nEdge, GL_BGRA, GL_UNSIGNED_BYTE, vecPixels.data());
            if (bReport)
                g_pSysApp->Print("Streaking maps...\n");
            // Each image is streaked and saved on a thread of its own while the next one is drawn. A held image
            // is handed over as soon as it is streaked, before its file is written.
            const bool bColor = sMap.Channel == eChannelColor;
            const bool bMakesCoverage = !bColor && !bCoverageStarted;
            bCoverageStarted = bCoverageStarted || !bColor;
            const std::string strFormat = FormatOfPath(strPath);
            const bool bHold = m_bHoldAtlasImages && bFastSave && strFormat == "PNG";
            auto pHeldImage = bHold ? std::make_shared<std::promise<std::shared_ptr<const CHeldAtlasImages::SImage>>>()
                                    : nullptr;
            std::future<bool> saved =
                std::async(std::launch::async, [strPath, strFormat, nEdge, bColor, bMakesCoverage, bFastSave,
                                                pCoverageStreaks, coverageStreaks, pHeldImage,
                                                pixels = std::move(vecPixels)]() mutable {
                     try
                     {
                         StreakAtlasImage(pixels, nEdge, bColor, bMakesCoverage, *pCoverageStreaks, coverageStreaks);
                     }
                     catch (...)
                     {
                         // A held image tells its readers, and the export's wait for its file, that it failed.
                         if (pHeldImage == nullptr)
                             throw;
                         pHeldImage->set_exception(std::current_exception());
                         return false;
                     }
                     if (pHeldImage == nullptr)
                         return CExportTexturePacker::SaveBgraImage(strPath, pixels, nEdge, nEdge, strFormat, bFastSave);
                     auto pImage = std::make_shared<CHeldAtlasImages::SImage>();
                     pImage->Width = nEdge;
                     pImage->Height = nEdge;
                     pImage->Pixels = std::move(pixels);
                     pHeldImage->set_value(pImage);
                     return CExportTexturePacker::SaveBgraImage(strPath, pImage->Pixels, nEdge, nEdge, strFormat,
                                                                bFastSave);
                 });
            if (bHold)
            {
                if (m_pHeldAtlasImages == nullptr)
                    m_pHeldAtlasImages = std::make_unique<CHeldAtlasImages>();
                m_pHeldAtlasImages->Hold(strPath, pHeldImage->get_future().share(), std::move(saved));
            }
            else
                vecSaves.push_back({strPath, std::move(saved)});
        }
    }
    for (SPendingSave& sSave : vecSaves)
        if (!sSave.Saved.get())
        {
            if (g_pSysApp != nullptr)
                g_pSysApp->Print("<error>Could not write the atlas image [%s].\n", sSave.Path.c_str());
            bWritten = false;
        }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glUseProgram(0);
    glPopAttrib();
    target.Finish();
    mapInputs.clear();
    if (Model != nullptr)
        Model->m_bOffscreenRender = false;
    return bWritten;
}

namespace TreeGeometryRendersFile
{
// One map as it looks: its picture with its adjustments and times its colour, over the whole target.
const char* const c_szBakeFragmentSource = R"(#version 120
[[MATERIAL_SAMPLING]]
uniform float g_fChannel;
varying vec2 v_vTexCoords;

void main()
{
    int nChannel = int(g_fChannel + 0.5);
    vec4 v0 = texture2D(g_samPacked0, v_vTexCoords);
    vec4 v1 = texture2D(g_samPacked1, v_vTexCoords);
    vec4 v2 = texture2D(g_samPacked2, v_vTexCoords);
    vec4 v3 = texture2D(g_samPacked3, v_vTexCoords);
    vec4 v4 = texture2D(g_samPacked4, v_vTexCoords);
    vec4 v5 = texture2D(g_samPacked5, v_vTexCoords);
    vec3 vValue;
    if (nChannel == 0)
        vValue = MapColor(0, v0.rgb);
    else if (nChannel == 1)
        vValue = vec3(MapValue(1, v0.a));
    else if (nChannel == 2)
        vValue = MapNormal(v1.rgb);
    else if (nChannel == 3)
        vValue = vec3(MapValue(3, v1.a));
    else if (nChannel == 4)
        vValue = MapColor(4, v2.rgb);
    else if (nChannel == 5)
        vValue = vec3(MapValue(5, v2.a));
    else if (nChannel == 6)
        vValue = MapColor(6, v3.rgb);
    else if (nChannel == 7)
        vValue = vec3(MapValue(7, v3.a));
    else if (nChannel == 8)
        vValue = vec3(MapValue(8, v4.a));
    else if (nChannel == 9)
        vValue = vec3(MapValue(9, v5.a));
    else if (nChannel == 10)
        vValue = MapColor(10, v4.rgb);
    else
        vValue = MapColor(11, v5.rgb);
    gl_FragColor = vec4(clamp(vValue, 0.0, 1.0), 1.0);
}
)";

// The packed texture that holds a channel's map.
int PackedTextureOfChannel(size_t nChannel)
{
    for (int t = 0; t < c_nPackedTextureCount; ++t)
        if (c_aanPackedTextureChannels[t][0] == static_cast<int>(nChannel) ||
            c_aanPackedTextureChannels[t][1] == static_cast<int>(nChannel))
            return t;
    return 0;
}
} // namespace TreeGeometryRendersFile

bool CTreeGeometry::BakeMaterialTextures(const std::string& strFolder, const SPackageOptions& sOptions)
{
    if (!CExportTexturePacker::MakeRenderContextCurrent())
        return false;
    std::vector<CAssets::SMaterial*> vecMaterials;
    if (Model != nullptr)
        for (CAssets::SMaterial& material : Model->GetAssets().m_asMaterials)
            vecMaterials.push_back(&material);
    else
        for (auto& [nId, material] : Materials)
            vecMaterials.push_back(&material);

    TexturePackingGl::CChannelPrograms programs(c_szVertexSource, c_szBakeFragmentSource);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const int32_t nLimit = std::min(CExportTexturePacker::RenderSizeLimit(ExportSettings),
                                    sOptions.ClampTextures ? std::max(sOptions.ClampSize, 1) : INT32_MAX);
    const std::string strPrefix = strFolder.empty() || strFolder.back() == '/' || strFolder.back() == '\\'
                                      ? strFolder
                                      : strFolder + "/";
    bool bWritten = true;
    std::vector<uint8_t> vecPixels;
    for (CAssets::SMaterial* pMaterial : vecMaterials)
    {
        TexturePackingGl::SMaterialInputs inputs;
        inputs.Upload(*pMaterial);
        for (size_t nChannel = 0; nChannel < c_nMaterialChannelCount && bWritten; ++nChannel)
        {
            SMaterialMap& sMap = pMaterial->Maps[nChannel];
            if (!TexturePackingGl::IsTexturedMap(sMap))
                continue;
            const int t = PackedTextureOfChannel(nChannel);
            const int32_t nWidth = std::clamp(inputs.Widths[static_cast<size_t>(t)], 1, nLimit);
            const int32_t nHeight = std::clamp(inputs.Heights[static_cast<size_t>(t)], 1, nLimit);
            TexturePackingGl::CRenderTarget target(nWidth, nHeight, false);
            const GLuint uiProgram = programs.Get(static_cast<int32_t>(nChannel));
            if (uiProgram == 0)
                bWritten = false; // the shader does not compile: no channel will
            else if (target.IsComplete())
            {
                glUseProgram(uiProgram);
                inputs.Bind();
                TexturePackingGl::SetMaterialUniforms(uiProgram, *pMaterial, true);
                glUniform1f(glGetUniformLocation(uiProgram, "g_fShiftV"), 0.0f);
                glViewport(0, 0, nWidth, nHeight);
                glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                glBegin(GL_QUADS);
                glTexCoord2f(0.0f, 0.0f);
                glVertex2f(0.0f, 0.0f);
                glTexCoord2f(1.0f, 0.0f);
                glVertex2f(1.0f, 0.0f);
                glTexCoord2f(1.0f, 1.0f);
                glVertex2f(1.0f, 1.0f);
                glTexCoord2f(0.0f, 1.0f);
                glVertex2f(0.0f, 1.0f);
                glEnd();
                vecPixels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4, 0);
                glPixelStorei(GL_PACK_ALIGNMENT, 4);
                glPixelStorei(GL_PACK_ROW_LENGTH, 0);
                glReadPixels(0, 0, nWidth, nHeight, GL_BGRA, GL_UNSIGNED_BYTE, vecPixels.data());
                const std::string strPath = strPrefix + MakeExportMaterialName(pMaterial->Name) + "_" +
                                            GetMaterialChannelName(nChannel) + ".png";
                if (CExportTexturePacker::SaveBgraImage(strPath, vecPixels, nWidth, nHeight, "PNG"))
                {
                    // The baked picture already holds the adjustments and the colour.
                    sMap.ResetToFile(nChannel, strPath);
                    sMap.TextureDirty = true;
                }
                else
                {
                    if (g_pSysApp != nullptr)
                        g_pSysApp->Print("<error>Could not write the baked texture [%s].\n", strPath.c_str());
                    bWritten = false;
                }
            }
            glUseProgram(0);
        }
    }
    glPopAttrib();
    return bWritten;
}

bool CTreeGeometry::FinishAtlasSaves()
{
    return m_pHeldAtlasImages == nullptr || m_pHeldAtlasImages->FinishSaves();
}

std::map<int32_t, std::string> CTreeGeometry::AtlasOfLaidOutMaterials() const
{
    std::map<int32_t, std::string> mapAtlasOfMaterial;
    for (const auto& [key, entry] : UnwrapEntries)
        if (UnwrapPlacements.count(key) != 0)
            mapAtlasOfMaterial.emplace(key.MaterialID, entry.AtlasName);
    return mapAtlasOfMaterial;
}

void CTreeGeometry::UseAtlasImagesInMaterials()
{
    if (!ExportUnwraps() || !GetUnwrapSettings().IsAtlas())
        return;
    const std::map<int32_t, std::string> mapAtlasOfMaterial = AtlasOfLaidOutMaterials();
    for (auto& [nId, material] : Materials)
    {
        const auto itAtlas = mapAtlasOfMaterial.find(nId);
        if (itAtlas == mapAtlasOfMaterial.end())
            continue;
        const std::string strImage =
            AtlasImageName(AtlasBaseFile(AtlasImageFile, ExportSettings.TextureSaveFormat), itAtlas->second, 0);
        // Only an atlas that was written (or is held while it is written) stands in: without it the material keeps
        // its own textures.
        const auto isThere = [this](const std::string& strPath) {
            return (m_pHeldAtlasImages != nullptr && m_pHeldAtlasImages->IsHeld(strPath)) ||
                   std::filesystem::exists(std::filesystem::u8path(strPath));
        };
        if (!isThere(strImage))
            continue;
        std::array<bool, c_nMaterialChannelCount> abFromAtlas = {};
        for (const SAtlasMap& sMap : c_asAtlasMaps)
        {
            const std::string strPath = WithSuffix(strImage, sMap.Suffix);
            if (!isThere(strPath))
                continue;
            material.Maps[size_t(sMap.Channel)].ResetToFile(size_t(sMap.Channel), strPath);
            abFromAtlas[size_t(sMap.Channel)] = true;
        }
        if (abFromAtlas[eChannelColor])
        {
            SMaterialMap& sOpacity = material.Maps[eChannelOpacity];
            sOpacity.ResetToFile(eChannelOpacity, strImage);
            sOpacity.TexSource = 4;
            abFromAtlas[eChannelOpacity] = true;
        }
        // The atlas's maps are read; a picture the atlas does not hold would be read at coordinates that now
        // point into the atlas.
        for (SMaterialMap& sMap : material.Maps)
            sMap.TexEnabled = abFromAtlas[size_t(&sMap - material.Maps)];
    }
}

void CTreeGeometry::ApplyAtlasTextureNames(const std::string& strExportFile)
{
    if (!ExportUnwraps() || UnwrapPlacements.empty())
        return;
    const std::map<int32_t, std::string> mapAtlasOfMaterial = AtlasOfLaidOutMaterials();
    for (auto& [nId, material] : Materials)
    {
        const auto itAtlas = mapAtlasOfMaterial.find(nId);
        if (itAtlas == mapAtlasOfMaterial.end())
            continue;
        const std::string strImage = GetExportBaseName(AtlasImageName(
            AtlasBaseFile(AtlasImageFile.empty() ? strExportFile : AtlasImageFile, ExportSettings.TextureSaveFormat),
            itAtlas->second, 0));
        for (const size_t nChannel : {size_t(eChannelColor), size_t(eChannelOpacity)})
        {
            material.Maps[nChannel].File = strImage;
            material.Maps[nChannel].TexEnabled = true;
        }
        SMaterialMap& sNormal = material.Maps[eChannelNormal];
        if (sNormal.TexEnabled && !sNormal.File.empty())
            sNormal.File = WithSuffix(strImage, "_Normal");
    }
}
