// Node textures through the export manager: the file question and its format, the temporary geometry a node's
// skins go into, the list form's entries over the whole image, the resolutions written back into the library,
// and a failed render that writes nothing back and answers no file. The unwrap and render are followed (and
// made to fail) through the manager's overridable steps, so no OpenGL context is needed.
#include "RecordingSysApp.h"
#include "TexturedSquareNode.h"
#include "assets/Assets.h"
#include "export_dialog/ExportManager.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A host whose file question is recorded and answered by the test.
class CNodeTextureSysApp : public CRecordingSysApp
{
    public:
        std::string GetSaveFileName(const std::string& strCaption, const std::string& strFilter,
                                    const std::string& strProposed) override
        {
            m_vecQuestions.push_back({strCaption, strFilter, strProposed});
            return m_strAnswer;
        }
        struct SQuestion
        {
                std::string m_strCaption, m_strFilter, m_strProposed;
        };
        std::vector<SQuestion> m_vecQuestions;
        std::string m_strAnswer;
};

// What the manager's unwrap or render step saw of the geometry, answering as the test says.
struct SBakeSeen
{
        int m_nCalls = 0;
        int m_nFlag = -1;
        bool m_bFlags[2] = {};
        float m_fSize[2] = {};
        std::string m_strFormat;
        bool m_bUnwrapUVs = false;
        bool m_bCurrent = false; // the geometry was the manager's current one
        size_t m_nItems = 0;
        std::map<SUnwrapKey, SUnwrapEntry> m_mapEntries;
        std::map<SUnwrapKey, SUnwrapPlacement> m_mapPlacements;
        const STreeGeometryItem* m_pFirstItem = nullptr;
};

class CFollowedNodeTextureManager : public CExportManager
{
    public:
        bool m_bAnswer = true;
        std::map<int32_t, int32_t> m_mapResolutions; // what the layout "chose"
        SBakeSeen m_unwrap, m_render;

    protected:
        bool UnwrapNodeTextures(CTreeGeometry& geometry, const std::string&, int nFlag) override
        {
            See(m_unwrap, geometry);
            m_unwrap.m_nFlag = nFlag;
            geometry.MaterialResolutions = m_mapResolutions;
            return m_bAnswer;
        }
        bool RenderNodeListTextures(CTreeGeometry& geometry, const std::string&) override
        {
            See(m_render, geometry);
            geometry.MaterialResolutions = m_mapResolutions;
            return m_bAnswer;
        }

    private:
        void See(SBakeSeen& seen, const CTreeGeometry& geometry) const
        {
            ++seen.m_nCalls;
            seen.m_bFlags[0] = geometry.NodeTextures[0];
            seen.m_bFlags[1] = geometry.NodeTextures[1];
            seen.m_fSize[0] = geometry.RenderSize[0];
            seen.m_fSize[1] = geometry.RenderSize[1];
            seen.m_strFormat = geometry.ExportSettings.TextureSaveFormat;
            seen.m_bUnwrapUVs = geometry.ExportSettings.TextureUnwrapUVs;
            seen.m_bCurrent = GetGeometry() == &geometry && GetModel() == geometry.Model;
            seen.m_nItems = geometry.Items.size();
            seen.m_mapEntries = geometry.UnwrapEntries;
            seen.m_mapPlacements = geometry.UnwrapPlacements;
            seen.m_pFirstItem = geometry.Items.empty() ? nullptr : geometry.Items.front().get();
        }
};

class NodeTexturesTest : public ::testing::Test
{
    protected:
        NodeTexturesTest()
        {
            std::string strName = "bark";
            const int nIndex = m_model.GetAssets().AddMaterial(strName, -1);
            m_nMaterial = m_model.GetAssets().m_asMaterials[size_t(nIndex)].ID;
            m_model.GetAssets().RebuildIdMaps();
            m_pGenerator = m_model.FindRootNode()->GetGenerator();
            m_pNode = std::make_unique<CTexturedSquareNode>(m_pGenerator, m_nMaterial);
            m_manager.m_fnBusyChanged = [this](bool bBusy) { m_vecBusy.push_back(bBusy); };
        }
        CAssets::SMaterial& Material() { return *m_model.GetAssets().FindMaterial(m_nMaterial); }

        CNodeTextureSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        int m_nMaterial = 0;
        CGenerator* m_pGenerator = nullptr;
        std::unique_ptr<CTexturedSquareNode> m_pNode;
        CFollowedNodeTextureManager m_manager;
        std::vector<bool> m_vecBusy;
};
} // namespace

TEST(NodeTextureSettingsTest, FormatIsTheFileNamesExtensionInUpperCase)
{
    const struct
    {
            const char* szPath;
            const char* szFormat;
    } asCases[] = {
        {"/tmp/maps.tga", "TGA"},
        {"/tmp/band.Png", "PNG"},
        {"/tmp/maps", ""},
        {"/tmp/a.b/maps", ""}, // a dotted folder is no extension
        {"maps.tar.jpeg", "JPEG"},
    };
    for (const auto& sCase : asCases)
    {
        const SExportSettings sSettings = CExportManager::NodeTextureSettings(sCase.szPath);
        EXPECT_EQ(sSettings.TextureSaveFormat, sCase.szFormat) << sCase.szPath;
        EXPECT_TRUE(sSettings.TextureUnwrapUVs);
        EXPECT_FALSE(sSettings.GameExport);
    }
}

TEST_F(NodeTexturesTest, CancelledQuestionDoesNothing)
{
    m_sysApp.m_strAnswer.clear();
    EXPECT_EQ(m_manager.SaveNodeTextures(m_pNode.get(), 512.0f, 256.0f), "");
    EXPECT_EQ(m_manager.SaveNodeListTextures({m_pNode.get()}, 512.0f, 256.0f), "");
    EXPECT_EQ(m_manager.SaveNodeTexturesAs(m_pNode.get(), "", 512.0f, 256.0f), "");
    ASSERT_EQ(m_sysApp.m_vecQuestions.size(), 3u);
    for (const auto& sQuestion : m_sysApp.m_vecQuestions)
    {
        EXPECT_EQ(sQuestion.m_strCaption, "Save Image");
        EXPECT_EQ(sQuestion.m_strFilter, "Bitmap (*.bmp);;JPEG (*.jpg *.jpeg);;Portable Network Graphics (*.png);;"
                                         "Targa (*.tga);;TIFF (*.tif *.tiff);;");
        EXPECT_EQ(sQuestion.m_strProposed, m_pGenerator->GetName() + ".png");
    }
    EXPECT_EQ(m_manager.m_unwrap.m_nCalls + m_manager.m_render.m_nCalls, 0);
    EXPECT_TRUE(m_vecBusy.empty());

    // An empty list asks nothing.
    EXPECT_EQ(m_manager.SaveNodeListTextures({}, 512.0f, 256.0f), "");
    EXPECT_EQ(m_sysApp.m_vecQuestions.size(), 3u);
}

TEST_F(NodeTexturesTest, OneNodeBakesThroughATemporaryGeometryOfItsModel)
{
    m_sysApp.m_strAnswer = "/tmp/out/maps.tga";
    EXPECT_EQ(m_manager.SaveNodeTextures(m_pNode.get(), 512.0f, 256.0f), "/tmp/out/maps.tga");
    const SBakeSeen& seen = m_manager.m_unwrap;
    EXPECT_EQ(seen.m_nCalls, 1);
    EXPECT_EQ(m_manager.m_render.m_nCalls, 0);
    EXPECT_EQ(seen.m_nFlag, 0);
    EXPECT_TRUE(seen.m_bFlags[0]);
    EXPECT_FALSE(seen.m_bFlags[1]);
    EXPECT_EQ(seen.m_fSize[0], 512.0f);
    EXPECT_EQ(seen.m_fSize[1], 256.0f);
    EXPECT_EQ(seen.m_strFormat, "TGA");
    EXPECT_TRUE(seen.m_bUnwrapUVs);
    EXPECT_TRUE(seen.m_bCurrent);
    EXPECT_EQ(seen.m_nItems, 2u);
    EXPECT_EQ(m_manager.GetGeometry(), nullptr);
    EXPECT_EQ(m_manager.GetModel(), &m_model);
    EXPECT_EQ(m_vecBusy, (std::vector<bool>{true, false}));

    // With a path nothing is asked, and the unwrap takes its second variant.
    EXPECT_EQ(m_manager.SaveNodeTexturesAs(m_pNode.get(), "/tmp/out/given", 64.0f, 64.0f), "/tmp/out/given");
    EXPECT_EQ(m_sysApp.m_vecQuestions.size(), 1u);
    EXPECT_EQ(m_manager.m_unwrap.m_nFlag, 1);
    EXPECT_EQ(m_manager.m_unwrap.m_strFormat, "");
    EXPECT_EQ(m_manager.GetGeometry(), nullptr);
    EXPECT_EQ(m_vecBusy.size(), 4u);
    EXPECT_FALSE(m_vecBusy.back());
}

TEST_F(NodeTexturesTest, AOneNodeListGetsAnEntryPerItemOverTheWholeImage)
{
    m_sysApp.m_strAnswer = "/tmp/out/stitches.png";
    EXPECT_EQ(m_manager.SaveNodeListTextures({m_pNode.get()}, 1024.0f, 512.0f), "/tmp/out/stitches.png");
    EXPECT_EQ(m_manager.m_unwrap.m_nCalls, 0);
    const SBakeSeen& seen = m_manager.m_render;
    ASSERT_EQ(seen.m_nCalls, 1);
    EXPECT_TRUE(seen.m_bFlags[0]);
    EXPECT_TRUE(seen.m_bFlags[1]);
    EXPECT_EQ(seen.m_fSize[0], 1024.0f);
    EXPECT_EQ(seen.m_strFormat, "PNG");
    ASSERT_EQ(seen.m_mapEntries.size(), 2u);
    EXPECT_EQ(seen.m_mapPlacements.size(), 2u);
    for (const auto& [key, entry] : seen.m_mapEntries)
    {
        // The first item leads with pass 1, every later one with 2.
        ASSERT_EQ(entry.Items.size(), 1u);
        EXPECT_EQ(key.Pass, entry.Items.front() == seen.m_pFirstItem ? 1 : 2);
        EXPECT_EQ(key.MaterialID, m_nMaterial);
        // Drawn with the items' own coordinates over the whole image.
        const auto it = seen.m_mapPlacements.find(key);
        ASSERT_NE(it, seen.m_mapPlacements.end());
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(it->second.Min[k], 0.0f);
            EXPECT_EQ(it->second.Max[k], 1.0f);
            EXPECT_EQ(it->second.Scale[k], 1.0f);
            EXPECT_EQ(it->second.Offset[k], 0.0f);
        }
        EXPECT_EQ(entry.Position[0], 0.0f);
        EXPECT_EQ(entry.Position[1], 0.0f);
        EXPECT_EQ(entry.Size[0], 1.0f);
        EXPECT_EQ(entry.Size[1], 1.0f);
        EXPECT_FALSE(entry.FullHeight);
    }
    EXPECT_EQ(m_vecBusy, (std::vector<bool>{true, false}));
}

TEST_F(NodeTexturesTest, ChosenResolutionsReachOnlyLibraryMaterials)
{
    m_sysApp.m_strAnswer = "/tmp/out/maps.png";
    Material().Resolution = 0;
    Material().Maps[0].TextureDirty = false;
    const size_t nMaterials = m_model.GetAssets().m_asMaterials.size();
    m_manager.m_mapResolutions = {{-1, 2}, {0, 3}, {m_nMaterial, 4}, {m_nMaterial + 977, 5}};
    EXPECT_EQ(m_manager.SaveNodeTextures(m_pNode.get(), 256.0f, 256.0f), "/tmp/out/maps.png");
    EXPECT_EQ(Material().Resolution, 4);
    EXPECT_TRUE(Material().Maps[0].TextureDirty);
    EXPECT_EQ(m_model.GetAssets().m_asMaterials.size(), nMaterials);
    EXPECT_EQ(m_model.GetAssets().FindMaterial(m_nMaterial + 977), nullptr);
}

TEST_F(NodeTexturesTest, FailedRenderAnswersNoFileAndWritesNothingBack)
{
    m_sysApp.m_strAnswer = "/tmp/out/maps.png";
    m_manager.m_bAnswer = false;
    m_manager.m_mapResolutions = {{m_nMaterial, 4}};
    Material().Resolution = 0;
    Material().Maps[0].TextureDirty = false;
    EXPECT_EQ(m_manager.SaveNodeTextures(m_pNode.get(), 256.0f, 256.0f), "");
    EXPECT_EQ(m_manager.SaveNodeListTextures({m_pNode.get()}, 256.0f, 256.0f), "");
    EXPECT_EQ(Material().Resolution, 0);
    EXPECT_FALSE(Material().Maps[0].TextureDirty);
    EXPECT_EQ(m_manager.GetGeometry(), nullptr);
    EXPECT_EQ(m_vecBusy, (std::vector<bool>{true, false, true, false}));
    // The user is told, on the console and in a box.
    EXPECT_NE(m_sysApp.GetPrintedText().find("could not be rendered into [/tmp/out/maps.png]"), std::string::npos);
    ASSERT_EQ(m_sysApp.GetMessageBoxes().size(), 2u);
    EXPECT_EQ(m_sysApp.GetMessageBoxes()[0].m_strKind, "error");
    EXPECT_EQ(m_sysApp.GetMessageBoxes()[0].m_nButtons, 1); // OK
}
