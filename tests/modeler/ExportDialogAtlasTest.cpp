// The export dialog's atlas computation against the combined export: the preview must lay out the materials,
// IDs and atlas meshes the export writes for the same trees, since the user adjusts the atlas in the preview and
// the export applies those adjustments by key.
#include "ExportDialogTestKit.h"
#include "RecordingExporter.h"
#include "SampleTreeKit.h"
#include "export_dialog/AtlasPreview.h"
#include "export_dialog/ExportManager.h"
#include "export_dialog/ExportOptionTable.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
// What one written tree referred to: per item its material and atlas mesh, and the material table by ID.
struct SWrittenTree
{
        std::vector<std::pair<int32_t, int32_t>> Items;
        std::map<int, std::string> Materials;
};

SWrittenTree Describe(const CTreeGeometry& geometry)
{
    SWrittenTree sTree;
    for (const auto& pItem : geometry.Items)
        sTree.Items.emplace_back(pItem->MaterialID, pItem->AtlasMeshID);
    for (const auto& [nId, sMaterial] : geometry.Materials)
        sTree.Materials[nId] = sMaterial.Name;
    return sTree;
}

class CDescribingExporter : public CRecordingExporter
{
    public:
        CDescribingExporter() : CRecordingExporter(true, "xyz") {}
        bool Export(CTreeGeometry* pGeometry, const std::string& strFile) override
        {
            m_vecTrees.push_back(Describe(*pGeometry));
            return CRecordingExporter::Export(pGeometry, strFile);
        }
        std::vector<SWrittenTree> m_vecTrees;
};

class ExportDialogAtlasTest : public CombinedExportDialogTestBase
{
    protected:
        // The trees go while the fixture's host is still in place.
        void TearDown() override
        {
            m_vecKits.clear();
            CombinedExportDialogTestBase::TearDown();
        }
        CSampleTreeKit& AddTree()
        {
            m_vecKits.push_back(std::make_unique<CSampleTreeKit>(SSampleTreeRecipe::BarkTrunk()));
            CSampleTreeKit& kit = *m_vecKits.back();
            kit.ComputeSynchronously();
            // The trunk's items name material 0: Bark takes that ID.
            Bark(kit).ID = 0;
            kit.Model().GetAssets().RebuildIdMaps();
            return kit;
        }
        static CAssets::SMaterial& Bark(CSampleTreeKit& kit)
        {
            std::vector<SAssetEntry> vecNames;
            kit.Model().GetAssets().GetMaterialNames(vecNames);
            for (const SAssetEntry& sEntry : vecNames)
                if (sEntry.Name == "Bark")
                    return *kit.Model().GetAssets().FindMaterial(sEntry.ID);
            throw std::runtime_error("no Bark material");
        }
        std::vector<CTreeModel*> Trees() const
        {
            std::vector<CTreeModel*> vecTrees;
            for (const auto& pKit : m_vecKits)
                vecTrees.push_back(&pKit->Model());
            return vecTrees;
        }
        // A Games dialog over the kits' trees, the whole atlas included, combining as asked.
        std::unique_ptr<CCountingExportDialog> MakeAtlasDialog(bool bCombine)
        {
            auto pDialog = std::make_unique<CCountingExportDialog>(nullptr, Trees());
            pDialog->m_pGame->click();
            ChooseFileType(*pDialog, "Lumberyard (*.cgf)");
            SetOption(*pDialog, eOptCombinedExport, bCombine ? 1 : 0);
            SetOption(*pDialog, eOptAtlasInclude, 2);
            return pDialog;
        }
        static void SetOption(CCombinedExportDialog& dialog, int nOption, int nValue)
        {
            dialog.GetOption(nOption)->SetInt(nValue);
            dialog.GetOption(nOption)->PrepareForRead();
        }
        // The real computation (the fixture's dialog only counts its runs).
        static void Recompute(CCombinedExportDialog& dialog) { dialog.CCombinedExportDialog::RecomputeAtlas(); }

        std::vector<std::unique_ptr<CSampleTreeKit>> m_vecKits;
};

TEST_F(ExportDialogAtlasTest, PreviewLaysOutWhatTheCombinedExportWrites)
{
    AddTree();
    AddTree();
    // The third tree's "Bark" draws two-sided: another material of the same name.
    Bark(AddTree()).TwoSided = true;
    auto pDialog = MakeAtlasDialog(true);
    SExportSettings sSettings;
    pDialog->GetExportSettings(sSettings);
    ASSERT_TRUE(sSettings.CombinedExport);
    ASSERT_EQ(sSettings.AtlasInclude, 2);

    Recompute(*pDialog);
    ASSERT_EQ(pDialog->GetTreeGeometries().size(), 3u);
    CTreeGeometry* pPreview = pDialog->GetPreviewGeometry();
    ASSERT_NE(pPreview, nullptr);
    const std::map<int, std::string> mapExpected{{1, "Bark"}, {2, "Bark 2"}};
    EXPECT_EQ(Describe(*pPreview).Materials, mapExpected);
    // The preview shows the layout of all three trees' items, borrowed from their own geometries.
    EXPECT_FALSE(pPreview->UnwrapEntries.empty());
    EXPECT_EQ(pDialog->m_pAtlasPreview->m_mapEntries.size(), pPreview->UnwrapEntries.size());
    EXPECT_EQ(pDialog->m_pAtlasPreview->m_pGeometry, pPreview);
    EXPECT_EQ(pDialog->m_pAtlasPreview->m_pModel, Trees().front());
    std::set<const STreeGeometryItem*> setLaidOut;
    for (const auto& [key, entry] : pPreview->UnwrapEntries)
        for (const STreeGeometryItem* pItem : entry.Items)
        {
            setLaidOut.insert(pItem);
            EXPECT_FALSE(pItem->PreviewCoords.empty());
            EXPECT_EQ(pItem->PreviewCoords.size(), pItem->RawCoords.size());
        }
    for (const auto& pGeometry : pDialog->GetTreeGeometries())
    {
        ASSERT_FALSE(pGeometry->Items.empty());
        EXPECT_EQ(setLaidOut.count(pGeometry->Items.front().get()), 1u);
    }

    CDescribingExporter exporter;
    CExportManager manager;
    m_sysApp.m_bBatch = true;
    EXPECT_TRUE(manager.ExportCombined(Trees(), {"a", "b", "c"}, sSettings, m_folder.Path(), ".xyz", "Atlas", {}));
    ASSERT_EQ(exporter.m_vecTrees.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SWrittenTree sPreviewed = Describe(*pDialog->GetTreeGeometries()[i]);
        EXPECT_EQ(sPreviewed.Items, exporter.m_vecTrees[i].Items);
        EXPECT_EQ(sPreviewed.Materials, exporter.m_vecTrees[i].Materials);
        // The trunk uses no mesh asset: its (library, mesh) pair is in no table and maps to 0.
        EXPECT_EQ(sPreviewed.Items.front(), std::make_pair(int32_t(i == 2 ? 2 : 1), int32_t(0)));
    }
}

TEST_F(ExportDialogAtlasTest, OneTreeOrNoCombiningTakesTheSingleCase)
{
    CSampleTreeKit& kit = AddTree();
    Bark(kit).AtlasName = "Trunks";
    for (const size_t nTrees : {1u, 2u})
    {
        SCOPED_TRACE(nTrees);
        if (nTrees == 2)
            AddTree();
        auto pDialog = MakeAtlasDialog(nTrees == 1);
        SetOption(*pDialog, eOptAtlasAllowSeparate, 1);
        pDialog->SetPendingAdjustments({{"key", SAtlasAdjustment()}});
        Recompute(*pDialog);
        EXPECT_TRUE(pDialog->GetTreeGeometries().empty());
        EXPECT_TRUE(pDialog->GetPendingAdjustments().empty());
        CTreeGeometry* pPreview = pDialog->GetPreviewGeometry();
        ASSERT_NE(pPreview, nullptr);
        // The first tree's own material table: Bark under its library ID.
        EXPECT_EQ(Describe(*pPreview).Materials.count(0), 1u);
        EXPECT_EQ(pPreview->Model, Trees().front());
        EXPECT_FALSE(pDialog->m_pAtlasPreview->m_mapEntries.empty());
        // Laid out for the preview: the items carry the coordinates the preview draws them with.
        size_t nWithCoords = 0;
        for (const auto& pItem : pPreview->Items)
            nWithCoords += pItem->PreviewCoords.empty() ? 0 : 1;
        EXPECT_GT(nWithCoords, 0u);
        // The combo offers the default atlas and the named one the material asks for.
        ASSERT_EQ(pDialog->m_pAtlasChoice->count(), 2);
        EXPECT_EQ(pDialog->m_pAtlasChoice->itemText(0), "Default");
        EXPECT_EQ(pDialog->m_pAtlasChoice->itemText(1).toStdString(), *pPreview->AtlasNames.rbegin());
        EXPECT_TRUE(pDialog->m_pAtlasPreview->m_strAtlasName.isEmpty());
    }
}

TEST_F(ExportDialogAtlasTest, BillboardOnlyOrNoAtlasLeavesThePreviewEmpty)
{
    AddTree();
    AddTree();
    for (const auto& [nOption, nValue] :
         {std::make_pair(int(eOptGroupingLod), 3), std::make_pair(int(eOptAtlasInclude), 0)})
    {
        SCOPED_TRACE(nOption);
        auto pDialog = MakeAtlasDialog(true);
        Recompute(*pDialog);
        ASSERT_FALSE(pDialog->m_pAtlasPreview->m_mapEntries.empty());
        pDialog->SetPendingAdjustments({{"key", SAtlasAdjustment()}});
        SetOption(*pDialog, nOption, nValue);
        Recompute(*pDialog);
        EXPECT_TRUE(pDialog->m_pAtlasPreview->m_mapEntries.empty());
        EXPECT_TRUE(pDialog->GetTreeGeometries().empty());
        EXPECT_TRUE(pDialog->GetPendingAdjustments().empty());
        EXPECT_EQ(pDialog->m_pAtlasPreview->m_pGeometry, pDialog->GetPreviewGeometry());
        ASSERT_EQ(pDialog->m_pAtlasChoice->count(), 1);
        EXPECT_EQ(pDialog->m_pAtlasChoice->itemText(0), "Default");
    }
}
} // namespace
