// A user picks a UV area for the sample tree's trunk: the trunk's material has two areas and its texture is laid
// out in 0-1 patches; with the trunk
// selected in the "Generation" dock, the "Properties" dock's UV-patch button of "Materials:Branch" opens
// "Patch Options" at the cursor, listing "Whole map", "Any" and both names; the second name is stored in the
// property and the trunk is computed again with its texture taken from that area.
#include "JourneyFixture.h"
#include "assets/Assets.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "mesh_tools/UvPatchDialog.h"
#include "model/TreeModel.h"
#include "oxacommon/UvPatchProperty.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiSimpleRows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QPushButton>
#include <QTest>

namespace
{
class UvPatchOptionsJourney : public CJourneyTest
{
    protected:
        // The pane's UV-patch row of the property; null when the pane shows none.
        static CStiUvPatchButton* PatchRow(CPropertyBar& pane, const OxaProperty* pPatch)
        {
            for (const auto& [strPath, pRow] : pane.m_mapRows)
                if (auto* pButton = qobject_cast<CStiUvPatchButton*>(pRow))
                    if (pButton->m_vecProperties.size() == 1 && pButton->m_vecProperties.front() == pPatch)
                        return pButton;
            return nullptr;
        }
        // Opens the combo's list and clicks the entry, as the user does.
        static void ClickComboEntry(QComboBox& combo, const QString& strEntry)
        {
            combo.showPopup();
            QAbstractItemView* pList = combo.view();
            const QModelIndex index = pList->model()->index(combo.findText(strEntry), 0);
            pList->scrollTo(index);
            QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualRect(index).center());
        }
};

TEST_F(UvPatchOptionsJourney, TheSecondAreaOfTheTrunkMaterialIsChosenAndTheTrunkRecomputes)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CGenerator* pTrunk = FindTrunkGenerator(model);
    ASSERT_NE(pTrunk, nullptr);
    auto* pPatch = dynamic_cast<CUvPatchProperty*>(pTrunk->FindProperty("Materials:Branch:0:UV patch"));
    ASSERT_NE(pPatch, nullptr);
    CAssets::SMaterial* pMaterial = model.GetAssets().FindMaterial(pPatch->m_nMaterialId);
    ASSERT_NE(pMaterial, nullptr) << "the trunk has no material";
    // Two areas: the left half of the map and its top right quarter.
    pMaterial->UVAreas.clear();
    pMaterial->UVAreas.push_back(SUVArea{"Left half", 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f});
    pMaterial->UVAreas.push_back(SUVArea{"Top right", 0.5f, 0.5f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f, 1.0f});
    // The patch applies to 0-1 patches only: the trunk's tiling style is the first of them.
    OxaProperty* pTiling = pTrunk->FindProperty("UV Mapping:Tiling:Style");
    ASSERT_NE(pTiling, nullptr);
    pTiling->SetInt(1);
    const int nStored = pPatch->m_nAreaIndex;
    ASSERT_TRUE(nStored == CUvPatchProperty::c_nWholeMap || nStored == CUvPatchProperty::c_nAnyArea) << nStored;
    ASSERT_TRUE(WaitUntilSettled());

    ASSERT_TRUE(SelectGeneratorInEditor(pTrunk));
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    // The material rows are on the pane's "Material" tab.
    QAbstractButton* pTab = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QAbstractButton* pCandidate : pPane->m_pTabGroup->buttons())
                if (pCandidate->isVisible() && pCandidate->text().trimmed() == "Material")
                    pTab = pCandidate;
            return pTab != nullptr;
        },
        5000))
        << "the pane shows no \"Material\" tab";
    Click(pTab, pTab->rect().center());
    QWidget* pButton = nullptr;
    ASSERT_TRUE(ScrollToControl(*pPane, pButton, [&]() -> QWidget* {
        CStiUvPatchButton* pRow = PatchRow(*pPane, pPatch);
        return pRow != nullptr ? pRow->m_pWidget : nullptr;
    })) << "the pane shows no UV-patch button for the trunk's material";
    ASSERT_TRUE(WaitUntilSettled());
    const QImage viewBefore = GrabView();
    SaveStep("1-trunk-selected", GrabWindow());

    Click(pButton, pButton->rect().center());
    CStiUvPatchButton* pRow = PatchRow(*pPane, pPatch);
    ASSERT_NE(pRow, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pRow->m_pDialog != nullptr && pRow->m_pDialog->isVisible(); }, 10000))
        << "no \"Patch Options\" pop-up";
    CUvPatchDialog* pDialog = pRow->m_pDialog;
    EXPECT_EQ(pDialog->windowTitle(), "Patch Options");
    EXPECT_EQ(pDialog->pos(), QCursor::pos()) << "opens at the cursor";
    QStringList lstItems;
    for (int i = 0; i < pDialog->m_pwMapArea->count(); ++i)
        lstItems << pDialog->m_pwMapArea->itemText(i);
    EXPECT_EQ(lstItems, (QStringList{"Whole map", "Any", "Left half", "Top right"}));
    EXPECT_EQ(pDialog->m_pwMapArea->currentText(), nStored == CUvPatchProperty::c_nAnyArea ? "Any" : "Whole map");
    SaveStep("2-patch-options", GrabWindow());
    SaveStep("2-patch-options-pop-up", pDialog->grab().toImage());

    ClickComboEntry(*pDialog->m_pwMapArea, "Top right");
    EXPECT_EQ(pPatch->m_nAreaIndex, 1);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage viewAfter = GrabView();
    SaveStep("3-top-right-chosen", viewAfter);
    EXPECT_GT(CountChangedPixels(viewBefore, viewAfter, 12), 100) << "the trunk's texture did not change";
    if (pRow->m_pDialog != nullptr)
        pRow->m_pDialog->close();
}
} // namespace
