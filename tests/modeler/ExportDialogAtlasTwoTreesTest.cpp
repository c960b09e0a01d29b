// The export dialog's atlas preview over exactly two trees that are exported combined: both trees' geometries
// are laid out together, as the combined export lays them out, not the first tree alone.
#include "ExportDialogTestKit.h"
#include "SampleTreeKit.h"
#include "export_dialog/AtlasPreview.h"
#include "export_dialog/ExportOptionTable.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

namespace
{
class ExportDialogAtlasTwoTreesTest : public CombinedExportDialogTestBase
{
    protected:
        void TearDown() override
        {
            m_vecTwoTreeKits.clear();
            CombinedExportDialogTestBase::TearDown();
        }

        std::vector<std::unique_ptr<CSampleTreeKit>> m_vecTwoTreeKits;
};
} // namespace

TEST_F(ExportDialogAtlasTwoTreesTest, BothTreesAreLaidOutTogether)
{
    std::vector<CTreeModel*> vecTrees;
    for (int i = 0; i < 2; ++i)
    {
        m_vecTwoTreeKits.push_back(std::make_unique<CSampleTreeKit>(SSampleTreeRecipe::BarkTrunk()));
        CSampleTreeKit& kit = *m_vecTwoTreeKits.back();
        kit.ComputeSynchronously();
        // The trunk's items name material 0: Bark takes that ID.
        std::vector<SAssetEntry> vecNames;
        kit.Model().GetAssets().GetMaterialNames(vecNames);
        for (const SAssetEntry& sEntry : vecNames)
            if (sEntry.Name == "Bark")
                kit.Model().GetAssets().FindMaterial(sEntry.ID)->ID = 0;
        kit.Model().GetAssets().RebuildIdMaps();
        vecTrees.push_back(&kit.Model());
    }
    auto pDialog = std::make_unique<CCountingExportDialog>(nullptr, vecTrees);
    pDialog->m_pGame->click();
    ChooseFileType(*pDialog, "Lumberyard (*.cgf)");
    for (const auto& [nOption, nValue] : {std::pair<int, int>{eOptCombinedExport, 1}, {eOptAtlasInclude, 2}})
    {
        pDialog->GetOption(nOption)->SetInt(nValue);
        pDialog->GetOption(nOption)->PrepareForRead();
    }
    pDialog->CCombinedExportDialog::RecomputeAtlas();

    ASSERT_EQ(pDialog->GetTreeGeometries().size(), 2u);
    CTreeGeometry* pPreview = pDialog->GetPreviewGeometry();
    ASSERT_NE(pPreview, nullptr);
    std::set<const STreeGeometryItem*> setLaidOut;
    for (const auto& [key, entry] : pPreview->UnwrapEntries)
        for (const STreeGeometryItem* pItem : entry.Items)
            setLaidOut.insert(pItem);
    for (const auto& pGeometry : pDialog->GetTreeGeometries())
    {
        ASSERT_FALSE(pGeometry->Items.empty());
        EXPECT_EQ(setLaidOut.count(pGeometry->Items.front().get()), 1u);
    }
}
