// The layouts of an export on computed trees: the lightmap (a rectangle per lit item, sized by its surface and
// weight, one texel apart, each vertex inside its item's rectangle, the lightmap view's triangles), the atlas
// (cells inside the atlas and apart, one cell for a repeated texture, V wrapping, "Atlas:Include", adjustments,
// separate atlases, UDIM tiles, the copied layout) and the one texture-coordinate placement; each the same on
// one and on four threads.
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "assets/MaterialRecords.h"
#include "geometry/RectanglePacker.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapSettings.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <omp.h>
#include <set>
#include <vector>

namespace ExportLayoutTest
{
// The batch vertices' texture and lightmap coordinates, in the tree's order.
std::vector<float> BatchCoordinates(const CTreeGeometry& geometry)
{
    std::vector<float> vecValues;
    ForEachTreeGeometryBatch(geometry.RootBatch, [&](const STreeGeometryBatch& batch) {
        for (const STreeGeometryVertex& v : batch.Vertices)
            vecValues.insert(vecValues.end(), {v.Texcoord[0], v.Texcoord[1], v.Lightmap[0], v.Lightmap[1]});
    });
    return vecValues;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A quad skin (two triangles) of the given size whose texture coordinates run from (0, 0) to (fU, fV).
std::unique_ptr<CSkin> MakeQuad(float fWidth, float fHeight, float fU, float fV)
{
    auto pSkin = std::make_unique<CSkin>();
    pSkin->SetVertexCount(4);
    pSkin->SetTriangleIndexCount(6);
    const float afCorners[4][4] = {{0, 0, 0, 0}, {fWidth, 0, fU, 0}, {fWidth, fHeight, fU, fV}, {0, fHeight, 0, fV}};
    for (int i = 0; i < 4; ++i)
    {
        pSkin->m_pVertices[i].in_vPosition = OxaVec4(afCorners[i][0], afCorners[i][1], 0.0f, 1.0f);
        pSkin->m_pVertices[i].in_vTexCoords = OxaVec4(afCorners[i][2], afCorners[i][3], 0.0f, 0.0f);
    }
    const uint32_t auiIndices[6] = {0, 1, 2, 0, 2, 3};
    std::copy(auiIndices, auiIndices + 6, pSkin->m_pIndices);
    return pSkin;
}

// A tree of a "Bark" trunk, three branches and four leaf meshes on each, on the material "Leaf"; every
// generator lit with weight 1. The unwrap settings are fresh (atlas, control by geometry type, all "Stacked").
class ExportLayout : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_pKit = std::make_unique<CSampleTreeKit>(SSampleTreeRecipe{"layout", 3, 0, 4, "Branch", "Leaf Mesh", "Bark"});
            m_nLeafMaterial = m_pKit->UseLeafMaterial(m_pKit->Leaves(), "Leaf", -1);
            for (CGenerator* pGenerator : {m_pKit->Trunk(), m_pKit->Branches(), m_pKit->Leaves()})
                m_pKit->Set(pGenerator, "Lightmap:Weight", 1.0f);
            ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
            m_pKit->ShapeAsTree();
            m_pKit->ComputeSynchronously();
            ASSERT_FALSE(m_pKit->Leaves()->m_vecNodes.empty());
            ResetUnwrapSettings();
            GetUnwrapSettings().SetTreeModel(&m_pKit->Model(), 0);
        }
        void TearDown() override { ResetUnwrapSettings(); }

        // The geometry of the tree with its material table.
        std::unique_ptr<CTreeGeometry> Collect(const SExportSettings& sSettings)
        {
            auto pGeometry = std::make_unique<CTreeGeometry>(&m_pKit->Model(), sSettings);
            m_pKit->Model().BuildGeometry(*pGeometry);
            pGeometry->BuildMaterialTable();
            return pGeometry;
        }
        static void Prepare(CTreeGeometry& geometry)
        {
            geometry.BuildBatches();
            geometry.PreProcessBatchGeometryRecursive(geometry.RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
        }
        static SExportSettings GameAtlas(int32_t nInclude)
        {
            SExportSettings sSettings;
            sSettings.GameExport = true;
            sSettings.AtlasInclude = nInclude;
            return sSettings;
        }

        CGeneratorGroupSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CSampleTreeKit> m_pKit;
        int32_t m_nLeafMaterial = 0;
};
} // namespace ExportLayoutTest

using ExportLayoutTest::ExportLayout;

TEST(UnwrapPlacement, MovesCoordinatesIntoTheCellOrTheTile)
{
    SUnwrapPlacement cell;
    cell.Min[0] = 0.0f;
    cell.Min[1] = 1.0f;
    cell.Max[0] = 2.0f;
    cell.Max[1] = 3.0f;
    cell.Scale[0] = 0.25f;
    cell.Scale[1] = 0.5f;
    cell.Offset[0] = 0.5f;
    cell.Offset[1] = 0.25f;
    struct SCase
    {
            const char* szName;
            int32_t nTile;
            bool bWrapsV;
            float fAngle;
            OxaVec2 vecIn;
            OxaVec2 vecOut;
    };
    const SCase aCases[] = {
        {"box corner to cell corner", 0, false, 0.0f, {0.0f, 1.0f}, {0.5f, 0.25f}},
        {"box middle to cell middle", 0, false, 0.0f, {1.0f, 2.0f}, {0.625f, 0.5f}},
        {"wrapping v is kept", 0, true, 0.0f, {2.0f, 7.5f}, {0.75f, 7.5f}},
        {"tile 1001 is the unit square", 1001, false, 0.0f, {2.0f, 3.0f}, {1.0f, 1.0f}},
        {"tile 1012 moves by (1, 1)", 1012, false, 0.0f, {1.0f, 2.0f}, {1.5f, 1.5f}},
        {"tile 1023 moves by (2, 2)", 1023, false, 0.0f, {0.0f, 1.0f}, {2.0f, 2.0f}},
        {"tile with wrapping v", 1005, true, 0.0f, {0.0f, 1.7f}, {4.0f, 1.7f}},
        // A quarter turn takes (2, -1) to (1, 2): the box's middle.
        {"turned before the box", 0, false, 1.57079633f, {2.0f, -1.0f}, {0.625f, 0.5f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SUnwrapPlacement p = cell;
        p.Tile = c.nTile;
        p.WrapsV = c.bWrapsV;
        p.Angle = c.fAngle;
        const OxaVec2 vecOut = ApplyUnwrapPlacement(&p, c.vecIn);
        EXPECT_NEAR(vecOut.x, c.vecOut.x, 1e-5f);
        EXPECT_NEAR(vecOut.y, c.vecOut.y, 1e-5f);
    }
    // Without a placement nothing moves, offset and all; a UV offset comes before the box.
    const float afOffset[2] = {1.0f, 1.0f};
    const OxaVec2 vecKept = ApplyUnwrapPlacement(nullptr, OxaVec2(3.0f, -2.0f), afOffset);
    EXPECT_EQ(vecKept.x, 3.0f);
    EXPECT_EQ(vecKept.y, -2.0f);
    const OxaVec2 vecOffset = ApplyUnwrapPlacement(&cell, OxaVec2(0.0f, 1.0f), afOffset);
    EXPECT_NEAR(vecOffset.x, 0.625f, 1e-6f);
    EXPECT_NEAR(vecOffset.y, 0.5f, 1e-6f);
    // An empty or broken box divides by nothing.
    SUnwrapPlacement flat;
    flat.Min[0] = flat.Max[0] = 0.5f;
    flat.Max[1] = std::nanf("");
    const OxaVec2 vecFlat = ApplyUnwrapPlacement(&flat, OxaVec2(0.5f, 0.25f));
    EXPECT_TRUE(std::isfinite(vecFlat.x));
    EXPECT_TRUE(std::isfinite(vecFlat.y));
}

TEST(RectanglePacker, FillsTheAreaApartAndInProportion)
{
    std::vector<SLayoutRectangle> vecRectangles(12);
    for (size_t i = 0; i < vecRectangles.size(); ++i)
    {
        vecRectangles[i].Weight = double(1 + i % 4);
        vecRectangles[i].Aspect = i % 3 == 0 ? 2.0 : 0.5;
    }
    ASSERT_TRUE(PackRectangles(vecRectangles, 256, 256, 1));
    double fUsed = 0.0;
    for (size_t i = 0; i < vecRectangles.size(); ++i)
    {
        const SLayoutRectangle& a = vecRectangles[i];
        ASSERT_TRUE(a.Placed);
        EXPECT_GE(a.X, 0);
        EXPECT_GE(a.Y, 0);
        EXPECT_LE(a.X + a.Width, 256);
        EXPECT_LE(a.Y + a.Height, 256);
        fUsed += double(a.Width) * a.Height;
        EXPECT_NEAR(double(a.Width) * a.Height / a.Weight,
                    double(vecRectangles[0].Width) * vecRectangles[0].Height / vecRectangles[0].Weight,
                    0.15 * double(vecRectangles[0].Width) * vecRectangles[0].Height);
        for (size_t j = i + 1; j < vecRectangles.size(); ++j)
        {
            const SLayoutRectangle& b = vecRectangles[j];
            const bool bApart = a.X + a.Width + 1 <= b.X || b.X + b.Width + 1 <= a.X || a.Y + a.Height + 1 <= b.Y ||
                                b.Y + b.Height + 1 <= a.Y;
            EXPECT_TRUE(bApart) << i << " and " << j;
        }
    }
    // The scale is as large as it goes: more than half of the area is used.
    EXPECT_GT(fUsed, 0.5 * 256 * 256);
    // Too many for even one texel each: what fits is placed, the answer says not all.
    std::vector<SLayoutRectangle> vecCrowd(100);
    for (SLayoutRectangle& rect : vecCrowd)
        rect.Weight = 1.0;
    EXPECT_FALSE(PackRectangles(vecCrowd, 8, 8, 1));
    EXPECT_EQ(std::count_if(vecCrowd.begin(), vecCrowd.end(), [](const SLayoutRectangle& r) { return r.Placed; }), 16);
}

TEST_F(ExportLayout, LightmapGivesEveryLitItemItsRectangle)
{
    SExportSettings sSettings;
    sSettings.IncludeLightmapUVs = true;
    auto pGeometry = Collect(sSettings);
    int nResolution = 128;
    pGeometry->PackRectanglesLightmap(nResolution);
    EXPECT_EQ(nResolution, 128);
    EXPECT_EQ(pGeometry->LightmapResolution, 128);

    const float fTexel = 1.0f / 128.0f;
    std::map<int32_t, std::vector<const STreeGeometryItem*>> mapLevels;
    for (const auto& pItem : pGeometry->Items)
        if (pItem->HasLightmap)
            mapLevels[pItem->Lod].push_back(pItem.get());
    ASSERT_FALSE(mapLevels[0].empty());
    for (const auto& [nLod, vecItems] : mapLevels)
    {
        SCOPED_TRACE(nLod);
        for (size_t i = 0; i < vecItems.size(); ++i)
        {
            const float* r = vecItems[i]->LightmapRect;
            EXPECT_GE(r[0], 0.0f);
            EXPECT_GE(r[1], 0.0f);
            EXPECT_LE(r[0] + r[2], 1.0f);
            EXPECT_LE(r[1] + r[3], 1.0f);
            EXPECT_GE(r[2], fTexel * 0.999f);
            // The item's texture-coordinate box is laid onto the whole rectangle, corner to corner.
            const float* b = vecItems[i]->LightmapBox;
            const OxaVec2 vecLow = vecItems[i]->LightmapCoord(OxaVec2(b[0], b[1]));
            const OxaVec2 vecHigh = vecItems[i]->LightmapCoord(OxaVec2(b[2], b[3]));
            if (b[2] > b[0] && b[3] > b[1])
            {
                EXPECT_FLOAT_EQ(vecLow.x, r[0]);
                EXPECT_FLOAT_EQ(vecLow.y, r[1]);
                EXPECT_FLOAT_EQ(vecHigh.x, r[0] + r[2]);
                EXPECT_FLOAT_EQ(vecHigh.y, r[1] + r[3]);
            }
            for (size_t j = i + 1; j < vecItems.size(); ++j)
            {
                const float* s = vecItems[j]->LightmapRect;
                const float e = fTexel * 0.999f;
                const bool bApart = r[0] + r[2] + e <= s[0] || s[0] + s[2] + e <= r[0] || r[1] + r[3] + e <= s[1] ||
                                    s[1] + s[3] + e <= r[1];
                EXPECT_TRUE(bApart) << i << " and " << j;
            }
        }
    }

    // Areas follow surface times weight; checked at 1024 texels, where rectangles are large enough for their
    // rounding to the texel not to matter.
    auto pFine = Collect(sSettings);
    int nFine = 1024;
    pFine->PackRectanglesLightmap(nFine);
    std::map<int32_t, std::vector<double>> mapRatios;
    for (const auto& pItem : pFine->Items)
    {
        const float* r = pItem->LightmapRect;
        if (!pItem->HasLightmap || r[2] * 1024.0f < 20.0f || r[3] * 1024.0f < 20.0f)
            continue;
        const CSkin& skin = *pItem->Skin;
        double fArea = 0.0;
        const uint32_t uiStart = pItem->IndexStart < 0 ? 0u : uint32_t(pItem->IndexStart);
        const uint32_t uiEnd = pItem->IndexEnd < 0 ? skin.m_uiNumIndices : uint32_t(pItem->IndexEnd);
        for (uint32_t t = uiStart; t + 3 <= uiEnd; t += 3)
        {
            const OxaVec4& a = skin.m_pVertices[skin.m_pIndices[t]].in_vPosition;
            const OxaVec4& b = skin.m_pVertices[skin.m_pIndices[t + 1]].in_vPosition;
            const OxaVec4& c = skin.m_pVertices[skin.m_pIndices[t + 2]].in_vPosition;
            fArea += 0.5 * double(Cross(OxaVec3(b.x - a.x, b.y - a.y, b.z - a.z), OxaVec3(c.x - a.x, c.y - a.y, c.z - a.z))
                                      .Length());
        }
        mapRatios[pItem->Lod].push_back(double(r[2]) * r[3] / (fArea * pItem->LightmapWeight));
    }
    ASSERT_GE(mapRatios[0].size(), 3u);
    for (const auto& [nLod, vecRatios] : mapRatios)
        for (double fRatio : vecRatios)
            EXPECT_NEAR(fRatio / vecRatios.front(), 1.0, 0.1) << "level " << nLod;

    // Every batch vertex of a lit item lies in a rectangle of its owner.
    Prepare(*pGeometry);
    std::multimap<const void*, const STreeGeometryItem*> mapOwners;
    for (const auto& pItem : pGeometry->Items)
        if (pItem->HasLightmap)
            mapOwners.emplace(pItem->Owner, pItem.get());
    size_t nChecked = 0;
    ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) {
        for (const STreeGeometryVertex& v : batch.Vertices)
        {
            auto [itBegin, itEnd] = mapOwners.equal_range(v.Owner);
            if (itBegin == itEnd)
                continue;
            bool bInside = false;
            for (auto it = itBegin; it != itEnd && !bInside; ++it)
            {
                const float* r = it->second->LightmapRect;
                bInside = v.Lightmap[0] >= r[0] && v.Lightmap[0] <= r[0] + r[2] && v.Lightmap[1] >= r[1] &&
                          v.Lightmap[1] <= r[1] + r[3];
            }
            EXPECT_TRUE(bInside) << v.Lightmap[0] << ", " << v.Lightmap[1];
            ++nChecked;
        }
    });
    EXPECT_GT(nChecked, 0u);
}

TEST_F(ExportLayout, LightmapWeightResolutionAndViewAndThreads)
{
    // Weight 0 on the trunk: its items get no rectangle, the others still do.
    m_pKit->Set(m_pKit->Trunk(), "Lightmap:Weight", 0.0f);
    m_pKit->ComputeSynchronously();
    SExportSettings sSettings;
    auto pGeometry = Collect(sSettings);
    int nResolution = 128;
    pGeometry->PackRectanglesLightmap(nResolution);
    size_t nTrunk = 0;
    size_t nLit = 0;
    for (const auto& pItem : pGeometry->Items)
    {
        if (pItem->Generator == m_pKit->Trunk())
        {
            ++nTrunk;
            EXPECT_FALSE(pItem->HasLightmap);
        }
        nLit += pItem->HasLightmap ? 1 : 0;
    }
    EXPECT_GT(nTrunk, 0u);
    EXPECT_GT(nLit, 0u);

    // Resolutions are bounded before anything is laid out; too small a square doubles until all fit.
    for (const auto& [nAsked, nBound] : std::vector<std::pair<int, int>>{{0, 128}, {-7, 128}, {1 << 30, 8192}})
    {
        int n = nAsked;
        pGeometry->PackRectanglesLightmap(n);
        EXPECT_EQ(n, nBound) << nAsked;
    }
    // 200 lit quads do not fit 16 x 16 texels even at one texel each (two with the gap): 32 holds them.
    CTreeGeometry crowd(nullptr, sSettings);
    const auto pQuad = ExportLayoutTest::MakeQuad(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        STreeGeometryItem sItem;
        sItem.Skin = pQuad.get();
        sItem.LightmapWeight = 1.0f;
        crowd.AddSkinItem(sItem);
    }
    int nTiny = 16;
    crowd.PackRectanglesLightmap(nTiny);
    EXPECT_EQ(nTiny, 32);
    EXPECT_EQ(crowd.LightmapResolution, 32);
    for (const auto& pItem : crowd.Items)
        EXPECT_TRUE(pItem->HasLightmap);

    // The lightmap view gets the level-0 triangles, three corners each, inside the square, with their owners.
    CTreeModel& model = m_pKit->Model();
    model.PackLightmapLayout();
    ASSERT_FALSE(model.m_vecLightmapCorners.empty());
    EXPECT_EQ(model.m_vecLightmapCorners.size(), 3 * model.m_vecLightmapOwners.size());
    for (const OxaVec2& corner : model.m_vecLightmapCorners)
    {
        EXPECT_GE(corner.x, 0.0f);
        EXPECT_LE(corner.y, 1.0f);
    }
    EXPECT_TRUE(std::find(model.m_vecLightmapOwners.begin(), model.m_vecLightmapOwners.end(), nullptr) ==
                model.m_vecLightmapOwners.end());

    // The same on one and on four threads.
    std::vector<float> avecCoordinates[2];
    const int nThreads = omp_get_max_threads();
    for (int n = 0; n < 2; ++n)
    {
        omp_set_num_threads(n == 0 ? 1 : 4);
        auto pRun = Collect(sSettings);
        int nSize = 128;
        pRun->PackRectanglesLightmap(nSize);
        Prepare(*pRun);
        avecCoordinates[n] = ExportLayoutTest::BatchCoordinates(*pRun);
    }
    omp_set_num_threads(nThreads);
    EXPECT_TRUE(ExportLayoutTest::SameBits(avecCoordinates[0], avecCoordinates[1]));
}

TEST_F(ExportLayout, AtlasCellsAreInsideApartAndOneForARepeatedTexture)
{
    auto pGeometry = Collect(GameAtlas(2));
    ASSERT_TRUE(pGeometry->UnwrapGeometry("", {}, 0, true, nullptr));
    ASSERT_GE(pGeometry->UnwrapEntries.size(), 2u);
    EXPECT_EQ(pGeometry->UnwrapPlacements.size(), pGeometry->UnwrapEntries.size());
    EXPECT_EQ(pGeometry->AtlasNames, std::set<std::string>{""});
    size_t nLeafEntries = 0;
    for (auto it = pGeometry->UnwrapEntries.begin(); it != pGeometry->UnwrapEntries.end(); ++it)
    {
        const SUnwrapEntry& a = it->second;
        EXPECT_GE(a.Position[0], 0.0f);
        EXPECT_GE(a.Position[1], 0.0f);
        EXPECT_LE(a.Position[0] + a.Size[0], 1.0f);
        EXPECT_LE(a.Position[1] + a.Size[1], 1.0f);
        EXPECT_GT(a.Size[0], 0.0f);
        EXPECT_GT(a.Size[1], 0.0f);
        for (auto itOther = std::next(it); itOther != pGeometry->UnwrapEntries.end(); ++itOther)
        {
            const SUnwrapEntry& b = itOther->second;
            const bool bApart = a.Position[0] + a.Size[0] <= b.Position[0] ||
                                b.Position[0] + b.Size[0] <= a.Position[0] ||
                                a.Position[1] + a.Size[1] <= b.Position[1] || b.Position[1] + b.Size[1] <= a.Position[1];
            EXPECT_TRUE(bApart);
        }
        nLeafEntries += it->first.MaterialID == m_nLeafMaterial ? 1 : 0;
        // A preview lists every index of the entry's items.
        for (const STreeGeometryItem* pItem : a.Items)
        {
            EXPECT_EQ(pItem->PreviewCoords.size(), size_t(pItem->GetIndexCount()));
            EXPECT_EQ(pItem->RawCoords.size(), pItem->PreviewCoords.size());
        }
        EXPECT_TRUE(pGeometry->MaterialResolutions.count(it->first.MaterialID));
    }
    // Every leaf shares the leaf texture's one cell.
    EXPECT_EQ(nLeafEntries, 1u);
    for (const auto& [nMaterial, nChoice] : pGeometry->MaterialResolutions)
    {
        EXPECT_GE(nChoice, 1);
        EXPECT_LE(nChoice, 6);
    }

    // The export moves every batch coordinate into the atlas, the bark's and the leaves' into cells apart.
    Prepare(*pGeometry);
    OxaBox aBoxes[2];
    ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) {
        for (const STreeGeometryVertex& v : batch.Vertices)
        {
            EXPECT_GE(v.Texcoord[0], 0.0f);
            EXPECT_LE(v.Texcoord[0], 1.0f);
            EXPECT_GE(v.Texcoord[1], 0.0f);
            EXPECT_LE(v.Texcoord[1], 1.0f);
            if (v.GeometryType == eTreeGeometryBranches || v.GeometryType == eTreeGeometryLeaves)
                aBoxes[v.GeometryType == eTreeGeometryLeaves].ExpandToInclude(OxaVec3(v.Texcoord[0], v.Texcoord[1], 0.0f));
        }
    });
    // The branches are on two materials (the trunk's "Bark" and the default), so only the leaves' box is one cell.
    const SUnwrapEntry* pLeafEntry = nullptr;
    for (const auto& [key, entry] : pGeometry->UnwrapEntries)
        if (key.MaterialID == m_nLeafMaterial)
            pLeafEntry = &entry;
    ASSERT_NE(pLeafEntry, nullptr);
    EXPECT_GE(aBoxes[1].m_vecMin.x, pLeafEntry->Position[0] - 1e-5f);
    EXPECT_LE(aBoxes[1].m_vecMax.x, pLeafEntry->Position[0] + pLeafEntry->Size[0] + 1e-5f);
    EXPECT_GE(aBoxes[1].m_vecMin.y, pLeafEntry->Position[1] - 1e-5f);
    EXPECT_LE(aBoxes[1].m_vecMax.y, pLeafEntry->Position[1] + pLeafEntry->Size[1] + 1e-5f);
}

TEST_F(ExportLayout, AtlasIncludeAdjustmentsCopiesAndThreads)
{
    // "Atlas:Include" 0 lays nothing out and changes no coordinate.
    auto pPlain = Collect(SExportSettings());
    Prepare(*pPlain);
    const std::vector<float> vecPlain = ExportLayoutTest::BatchCoordinates(*pPlain);
    auto pNothing = Collect(GameAtlas(0));
    ASSERT_TRUE(pNothing->UnwrapGeometry("tree.obj", {}, 0, false, nullptr));
    EXPECT_TRUE(pNothing->UnwrapEntries.empty());
    EXPECT_TRUE(pNothing->UnwrapPlacements.empty());
    Prepare(*pNothing);
    EXPECT_TRUE(ExportLayoutTest::SameBits(ExportLayoutTest::BatchCoordinates(*pNothing), vecPlain));
    // Include 1 leaves the wrapping bark out: its coordinates stay, the leaves' move.
    auto pNonWrapping = Collect(GameAtlas(1));
    pNonWrapping->UnwrapGeometry("tree.obj", {}, 0, false, nullptr);
    for (const auto& [key, entry] : pNonWrapping->UnwrapEntries)
        EXPECT_LE(entry.BoxMax[1] - entry.BoxMin[1], 1.05f) << key.MaterialID;
    EXPECT_FALSE(pNonWrapping->UnwrapEntries.empty());

    // An adjustment moves its entry's placement, and with it the coordinates, by its translation.
    auto pLaidOut = Collect(GameAtlas(2));
    pLaidOut->UnwrapGeometry("tree.obj", {}, 0, false, nullptr);
    ASSERT_FALSE(pLaidOut->UnwrapEntries.empty());
    const SUnwrapKey key = pLaidOut->UnwrapEntries.begin()->first;
    const SUnwrapPlacement before = pLaidOut->UnwrapPlacements.at(key);
    std::map<std::string, SAtlasAdjustment> mapAdjustments;
    mapAdjustments[key.AdjustmentKey()].m_fX = 0.125f;
    mapAdjustments[key.AdjustmentKey()].m_fY = -0.0625f;
    mapAdjustments[key.AdjustmentKey()].m_bFlag = true;
    auto pAdjusted = Collect(GameAtlas(2));
    pAdjusted->UnwrapGeometry("tree.obj", {}, 0, false, &mapAdjustments);
    const SUnwrapPlacement after = pAdjusted->UnwrapPlacements.at(key);
    EXPECT_FLOAT_EQ(after.Offset[0], before.Offset[0] + 0.125f);
    EXPECT_FLOAT_EQ(after.Offset[1], before.Offset[1] - 0.0625f);
    EXPECT_FLOAT_EQ(after.Scale[0], before.Scale[0]);
    EXPECT_TRUE(pAdjusted->UnwrapEntries.at(key).Selected);
    EXPECT_TRUE(pAdjusted->UnwrapEntries.at(key).IsAdjusted());
    for (const auto& [otherKey, placement] : pAdjusted->UnwrapPlacements)
        if (otherKey != key)
        {
            EXPECT_EQ(placement.Offset[0], pLaidOut->UnwrapPlacements.at(otherKey).Offset[0]);
        }
    const STreeGeometryItem* pMoved = pAdjusted->UnwrapEntries.at(key).Items.front();
    const OxaVec4& uv = pMoved->Skin->m_pVertices[pMoved->Skin->m_pIndices[std::max(pMoved->IndexStart, 0)]].in_vTexCoords;
    const OxaVec2 vecBefore = ApplyUnwrapPlacement(&before, OxaVec2(uv.x, uv.y));
    const OxaVec2 vecAfter = ApplyUnwrapPlacement(pAdjusted->FindUnwrapPlacement(*pMoved), OxaVec2(uv.x, uv.y));
    EXPECT_NEAR(vecAfter.x - vecBefore.x, 0.125f, 1e-5f);

    // The combined export's copy of a layout holds the same tables.
    CTreeGeometry copy(&m_pKit->Model(), GameAtlas(2));
    copy.CopyAtlasLayoutFrom(*pAdjusted);
    EXPECT_EQ(copy.AtlasNames, pAdjusted->AtlasNames);
    EXPECT_EQ(copy.MaterialResolutions, pAdjusted->MaterialResolutions);
    ASSERT_EQ(copy.UnwrapPlacements.size(), pAdjusted->UnwrapPlacements.size());
    for (const auto& [copiedKey, placement] : copy.UnwrapPlacements)
        EXPECT_EQ(std::memcmp(&placement, &pAdjusted->UnwrapPlacements.at(copiedKey), sizeof(SUnwrapPlacement)), 0);
    ASSERT_EQ(copy.UnwrapEntries.size(), pAdjusted->UnwrapEntries.size());
    for (const auto& [copiedKey, entry] : copy.UnwrapEntries)
    {
        const SUnwrapEntry& original = pAdjusted->UnwrapEntries.at(copiedKey);
        EXPECT_EQ(entry.Items, original.Items);
        EXPECT_EQ(std::memcmp(entry.Position, original.Position, sizeof(entry.Position)), 0);
        EXPECT_EQ(std::memcmp(entry.Size, original.Size, sizeof(entry.Size)), 0);
    }

    // The same layout and coordinates on one and on four threads.
    std::vector<float> avecCoordinates[2];
    const int nThreads = omp_get_max_threads();
    for (int n = 0; n < 2; ++n)
    {
        omp_set_num_threads(n == 0 ? 1 : 4);
        auto pRun = Collect(GameAtlas(2));
        pRun->UnwrapGeometry("tree.obj", {}, 0, false, &mapAdjustments);
        Prepare(*pRun);
        avecCoordinates[n] = ExportLayoutTest::BatchCoordinates(*pRun);
    }
    omp_set_num_threads(nThreads);
    EXPECT_TRUE(ExportLayoutTest::SameBits(avecCoordinates[0], avecCoordinates[1]));
    EXPECT_FALSE(ExportLayoutTest::SameBits(avecCoordinates[0], vecPlain));
}

TEST(ExportAtlas, VWrappingSeparateAtlasesAndUdimTiles)
{
    ResetUnwrapSettings();
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    // Three loose items: a material cell of V extent 1.2 (material 5), one of 1 (material 6), and a third on
    // material 7, which the table puts in the atlas "Crown Atlas".
    const auto pTall = ExportLayoutTest::MakeQuad(1.0f, 1.0f, 1.0f, 1.2f);
    const auto pSquare = ExportLayoutTest::MakeQuad(1.0f, 1.0f, 1.0f, 1.0f);
    const auto pNamed = ExportLayoutTest::MakeQuad(1.0f, 1.0f, 1.0f, 1.0f);
    auto layOut = [&](const SExportSettings& sSettings, int32_t nForcedOut = -1) {
        auto pGeometry = std::make_unique<CTreeGeometry>(nullptr, sSettings);
        const std::pair<CSkin*, int32_t> aItems[] = {{pTall.get(), 5}, {pSquare.get(), 6}, {pNamed.get(), 7}};
        for (const auto& [pSkin, nMaterial] : aItems)
        {
            STreeGeometryItem sItem;
            sItem.Skin = pSkin;
            sItem.MaterialID = nMaterial;
            pGeometry->AddSkinItem(sItem);
            pGeometry->Materials[nMaterial].ID = nMaterial;
        }
        pGeometry->Materials[7].AtlasName = "Crown Atlas";
        if (nForcedOut >= 0)
            pGeometry->Materials[nForcedOut].Atlas = 2;
        pGeometry->UnwrapGeometry("out/tree.fbx", {}, 0, false, nullptr);
        return pGeometry;
    };
    auto entryOf = [](const CTreeGeometry& geometry, int32_t nMaterial) -> const SUnwrapEntry* {
        for (const auto& [key, entry] : geometry.UnwrapEntries)
            if (key.MaterialID == nMaterial)
                return &entry;
        return nullptr;
    };

    SExportSettings sWrap;
    sWrap.GameExport = true;
    sWrap.AtlasInclude = 1;
    sWrap.AtlasAllowVWrapping = true;
    sWrap.AtlasAllowSeparate = true;
    auto pWrap = layOut(sWrap);
    const SUnwrapEntry* pTallEntry = entryOf(*pWrap, 5);
    ASSERT_NE(pTallEntry, nullptr);
    EXPECT_TRUE(pTallEntry->FullHeight);
    EXPECT_EQ(pTallEntry->Position[1], 0.0f);
    EXPECT_EQ(pTallEntry->Size[1], 1.0f);
    EXPECT_EQ(pTallEntry->BaseRotation, 0.0f);
    SUnwrapItemEntry sTallItem;
    pWrap->GetUnwrapEntry(sTallItem, *pWrap->Items[0], false, true, 0);
    const SUnwrapPlacement& tall = pWrap->UnwrapPlacements.at(sTallItem.Key);
    EXPECT_TRUE(tall.WrapsV);
    EXPECT_EQ(ApplyUnwrapPlacement(&tall, OxaVec2(0.5f, 1.2f)).y, 1.2f);
    // Separate atlases: material 7 alone in its atlas, whose name keeps to an export name's characters.
    EXPECT_EQ(pWrap->AtlasNames, (std::set<std::string>{"", "Crown_Atlas"}));
    ASSERT_NE(entryOf(*pWrap, 7), nullptr);
    EXPECT_EQ(entryOf(*pWrap, 7)->AtlasName, "Crown_Atlas");
    EXPECT_EQ(pWrap->AtlasImageName("out/tree.fbx", "Crown_Atlas", 0), "out/tree_Atlas_Crown_Atlas.fbx");
    EXPECT_EQ(pWrap->AtlasImageName("out/tree", "", 0), "out/tree_Atlas.tga");

    // Without V wrapping the tall cell is left out of a non-wrapping atlas, and fitted into one that takes
    // everything; without separate atlases every entry is in the default one.
    SExportSettings sNoWrap = sWrap;
    sNoWrap.AtlasAllowVWrapping = false;
    sNoWrap.AtlasAllowSeparate = false;
    EXPECT_EQ(entryOf(*layOut(sNoWrap), 5), nullptr);
    sNoWrap.AtlasInclude = 2;
    auto pEverything = layOut(sNoWrap);
    ASSERT_NE(entryOf(*pEverything, 5), nullptr);
    EXPECT_FALSE(entryOf(*pEverything, 5)->FullHeight);
    EXPECT_EQ(pEverything->AtlasNames, std::set<std::string>{""});
    // A material forced out never goes in.
    auto pForcedOut = layOut(sNoWrap, 6);
    EXPECT_EQ(entryOf(*pForcedOut, 6), nullptr);
    EXPECT_NE(entryOf(*pForcedOut, 5), nullptr);

    // UDIM: every entry a tile of its own, in key order, and the coordinates in that tile.
    GetUnwrapSettings().SetLayout(false);
    auto pUdim = layOut(sNoWrap);
    std::vector<int32_t> vecTiles;
    for (const auto& [key, entry] : pUdim->UnwrapEntries)
    {
        vecTiles.push_back(entry.Tile);
        EXPECT_FALSE(entry.FullHeight);
        EXPECT_EQ(pUdim->UnwrapPlacements.at(key).Tile, entry.Tile);
    }
    EXPECT_EQ(vecTiles, (std::vector<int32_t>{1001, 1002, 1003}));
    const OxaVec2 vecThird = ApplyUnwrapPlacement(&pUdim->UnwrapPlacements.rbegin()->second, OxaVec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(vecThird.x, 2.5f);
    EXPECT_FLOAT_EQ(vecThird.y, 0.5f);
    EXPECT_EQ(pUdim->AtlasImageName("out/tree.fbx", "", 1), "out/tree_Atlas.1002.tif");
    ResetUnwrapSettings();
}

// The process-wide unwrap settings outlive the models they were set up for: a model that goes takes itself and its
// generators' rows out of them, so that a later export's unwrap reads no freed model.
TEST(ExportAtlas, UnwrapSettingsForgetAModelThatGoes)
{
    ResetUnwrapSettings();
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    {
        CSampleTreeKit kit(SSampleTreeRecipe{"forget", 2, 0, 0});
        SUnwrapSettings& settings = GetUnwrapSettings();
        settings.SetTreeModel(&kit.Model(), 0);
        settings.SetControlMode(SUnwrapSettings::eControlGenerator);
        EXPECT_FALSE(settings.m_mapGeneratorRows.empty());
        // A model that is not the settings' own changes nothing when it goes.
        std::make_unique<CTreeModel>().reset();
        EXPECT_EQ(settings.m_pTreeModel, &kit.Model());
        EXPECT_FALSE(settings.m_mapGeneratorRows.empty());
    }
    EXPECT_EQ(GetUnwrapSettings().m_pTreeModel, nullptr);
    EXPECT_TRUE(GetUnwrapSettings().m_mapGeneratorRows.empty());
    ResetUnwrapSettings();
}

// An "Unwrapped" row gives every node of its group a cell of its own (all its levels of detail together); a row at
// scale 0 asks for no room and its group gets no cell.
TEST_F(ExportLayout, UnwrappedRowsGiveEachNodeItsOwnCell)
{
    SUnwrapSettings& settings = GetUnwrapSettings();
    ASSERT_GT(settings.m_vecRows.size(), size_t(eTreeGeometryLeaves));
    settings.m_vecRows[eTreeGeometryLeaves].m_bUnwrapped = true;
    auto pGeometry = Collect(GameAtlas(2));
    settings.m_nFavorSlider = 100; // a game export reads the rows only at 100
    pGeometry->UnwrapGeometry("tree.obj", {}, 0, false, nullptr);
    std::set<const void*> setLeafOwners;
    for (const auto& pItem : pGeometry->Items)
        if (pItem->Kind == eTreeGeometryLeaves)
            setLeafOwners.insert(pItem->Owner);
    size_t nLeafCells = 0;
    for (const auto& [key, entry] : pGeometry->UnwrapEntries)
        if (key.MaterialID == m_nLeafMaterial)
        {
            ++nLeafCells;
            EXPECT_EQ(key.Group, uint64_t(eTreeGeometryLeaves) + 1);
            std::set<const void*> setOwners;
            for (const STreeGeometryItem* pItem : entry.Items)
                setOwners.insert(pItem->Owner);
            EXPECT_EQ(setOwners.size(), 1u);
        }
    EXPECT_EQ(nLeafCells, setLeafOwners.size());
    EXPECT_GT(nLeafCells, 1u);

    settings.m_vecRows[eTreeGeometryLeaves].m_nScale = 0;
    auto pNone = Collect(GameAtlas(2));
    pNone->UnwrapGeometry("tree.obj", {}, 0, false, nullptr);
    for (const auto& [key, entry] : pNone->UnwrapEntries)
        EXPECT_NE(key.MaterialID, m_nLeafMaterial);
    EXPECT_FALSE(pNone->UnwrapEntries.empty());
}
