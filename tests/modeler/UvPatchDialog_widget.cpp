// The "Patch Options" pop-up over a real generator's UV patch property: which entries the material's areas give,
// which one is selected for the stored choice, what a choice stores and when the generator hears of it.
#include "PropertyPaneTestKit.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "mesh_tools/UvPatchDialog.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/UvPatchProperty.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
constexpr int c_nWhole = CUvPatchProperty::c_nWholeMap;
constexpr int c_nAny = CUvPatchProperty::c_nAnyArea;

class UvPatchDialogWidget : public ::testing::Test
{
    protected:
        // A material with areas of these names; its ID.
        int AddMaterial(const std::string& strName, const std::vector<std::string>& vecAreas)
        {
            std::string strAsset = strName;
            const int nIndex = m_model.GetAssets().AddMaterial(strAsset, -1);
            CAssets::SMaterial& material = m_model.GetAssets().m_asMaterials[static_cast<size_t>(nIndex)];
            for (const std::string& strArea : vecAreas)
                material.UVAreas.push_back(SUVArea{strArea});
            return material.ID;
        }
        // A material group of the two materials; its ID.
        int AddGroup(int nFirst, int nSecond)
        {
            std::string strAsset = "Group";
            const int nIndex = m_model.GetAssets().AddMaterial(strAsset, -1);
            CAssets::SMaterial& group = m_model.GetAssets().m_asMaterials[static_cast<size_t>(nIndex)];
            group.IsGroup = true;
            group.Members = {SMaterialMember{nFirst, 1.0f}, SMaterialMember{nSecond, 1.0f}};
            return group.ID;
        }
        // A UV patch of a new branch generator for the material, as the generator's material entries hold one.
        CUvPatchProperty* BranchPatch(int nMaterialId)
        {
            CGenerator* pBranch = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
            auto* pPatch = new CUvPatchProperty;
            pPatch->SetOwner(pBranch);
            pPatch->OxaBase::SetName("Test:0:UV patch");
            if (!pBranch->InsertProperty(pPatch))
            {
                delete pPatch;
                ADD_FAILURE() << "the generator refused the patch";
                return nullptr;
            }
            pPatch->m_nMaterialId = nMaterialId;
            pPatch->GetFloat(); // nothing pending before the dialog
            return pPatch;
        }
        static QStringList Items(const QComboBox& combo)
        {
            QStringList lst;
            for (int i = 0; i < combo.count(); ++i)
                lst << combo.itemText(i);
            return lst;
        }

        CPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
};

TEST_F(UvPatchDialogWidget, AreasStoredChoiceAndSelection)
{
    struct SCase
    {
            const char* m_szName;
            std::vector<std::string> m_vecAreas;
            int m_nStored;
            QStringList m_lstItems;
            int m_nSelected;
            int m_nStoredAfter;
            bool m_bNotified;
    };
    const QStringList lstThree = {"Whole map", "Any", "Bark", "Moss", "Knot"};
    const SCase aCases[] = {
        {"one area, whole map", {"Bark"}, c_nWhole, {"Whole map", "Bark"}, 0, c_nWhole, false},
        {"one area chosen", {"Bark"}, 0, {"Whole map", "Bark"}, 1, 0, false},
        {"any kept with one area", {"Bark"}, c_nAny, {"Whole map", "Bark"}, 0, c_nAny, false},
        {"three areas, any", {"Bark", "Moss", "Knot"}, c_nAny, lstThree, 1, c_nAny, false},
        {"three areas, the third", {"Bark", "Moss", "Knot"}, 2, lstThree, 4, 2, false},
        {"an area that went", {"Bark", "Moss"}, 4, {"Whole map", "Any", "Bark", "Moss"}, 0, c_nWhole, true},
        {"no areas left", {}, 0, {"Whole map"}, 0, c_nWhole, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CUvPatchProperty* pPatch = BranchPatch(AddMaterial("Bark", c.m_vecAreas));
        ASSERT_NE(pPatch, nullptr);
        pPatch->m_nAreaIndex = c.m_nStored;
        const float fBefore = pPatch->GetFloat();
        CUvPatchDialog dialog(nullptr, pPatch);
        dialog.UpdateGUI();
        EXPECT_EQ(Items(*dialog.m_pwMapArea), c.m_lstItems);
        EXPECT_EQ(dialog.m_pwMapArea->currentIndex(), c.m_nSelected);
        EXPECT_EQ(pPatch->m_nAreaIndex, c.m_nStoredAfter);
        EXPECT_EQ(pPatch->GetFloat() != fBefore, c.m_bNotified);
    }
}

TEST_F(UvPatchDialogWidget, ChoicesStoreTheirValueAndNotify)
{
    struct SCase
    {
            const char* m_szName;
            std::vector<std::string> m_vecAreas;
            QString m_strChoice;
            int m_nStored;
    };
    const SCase aCases[] = {
        {"the one area", {"Bark"}, "Bark", 0},
        {"the second of three", {"Bark", "Moss", "Knot"}, "Moss", 1},
        {"any of three", {"Bark", "Moss", "Knot"}, "Any", c_nAny},
        {"back to the whole map", {"Bark", "Moss", "Knot"}, "Whole map", c_nWhole},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CUvPatchProperty* pPatch = BranchPatch(AddMaterial("Bark", c.m_vecAreas));
        ASSERT_NE(pPatch, nullptr);
        pPatch->m_nAreaIndex = c.m_vecAreas.size() > 2 ? 2 : c_nWhole;
        CUvPatchDialog dialog(nullptr, pPatch);
        dialog.UpdateGUI();
        const float fBefore = pPatch->GetFloat();
        dialog.m_pwMapArea->setCurrentIndex(dialog.m_pwMapArea->findText(c.m_strChoice));
        EXPECT_EQ(pPatch->m_nAreaIndex, c.m_nStored);
        EXPECT_NE(pPatch->GetFloat(), fBefore) << "the generator hears of the choice";
        EXPECT_EQ(dialog.m_pwMapArea->currentText(), c.m_strChoice) << "refilled with the choice selected";
    }

    // "First" with the area unchanged: stored and notified all the same.
    CUvPatchProperty* pPatch = BranchPatch(AddMaterial("Bark", {"Bark", "Moss"}));
    ASSERT_NE(pPatch, nullptr);
    pPatch->m_nAreaIndex = 1;
    CUvPatchDialog dialog(nullptr, pPatch);
    dialog.UpdateGUI();
    const float fBefore = pPatch->GetFloat();
    dialog.m_pwVSettingsCombo->setCurrentIndex(1);
    EXPECT_EQ(pPatch->m_eVSetting, 1);
    EXPECT_EQ(pPatch->m_nAreaIndex, 1);
    EXPECT_NE(pPatch->GetFloat(), fBefore);
    EXPECT_EQ(dialog.m_pwMapArea->currentText(), "Moss");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    // The fields take the width the labels leave: the label column is as wide as its widest label.
    int nWidest = 0;
    for (QLabel* pLabel : dialog.findChildren<QLabel*>())
        nWidest = std::max(nWidest, pLabel->sizeHint().width());
    for (QLabel* pLabel : dialog.findChildren<QLabel*>())
        EXPECT_LE(pLabel->width(), nWidest) << pLabel->text().toStdString();
    EXPECT_GT(dialog.m_pwMapArea->width(), dialog.m_pwMapArea->sizeHint().width());
    SaveTestArtifact(dialog.grab().toImage());
}

TEST_F(UvPatchDialogWidget, AGroupOrAPropertyWithoutGeneratorOffersTheWholeMapOnly)
{
    const int nFirst = AddMaterial("Bark", {"Bark", "Moss"});
    const int nSecond = AddMaterial("Moss", {"Moss"});
    CUvPatchProperty* pGroupPatch = BranchPatch(AddGroup(nFirst, nSecond));
    ASSERT_NE(pGroupPatch, nullptr);
    pGroupPatch->m_nAreaIndex = 1;
    CUvPatchDialog groupDialog(nullptr, pGroupPatch);
    groupDialog.UpdateGUI();
    EXPECT_EQ(Items(*groupDialog.m_pwMapArea), QStringList{"Whole map"});
    EXPECT_EQ(pGroupPatch->m_nAreaIndex, 1) << "a group's choice is left as it is";

    CUvPatchProperty loose;
    loose.m_nMaterialId = nFirst;
    loose.m_nAreaIndex = 1;
    CUvPatchDialog looseDialog(nullptr, &loose);
    looseDialog.UpdateGUI();
    EXPECT_EQ(Items(*looseDialog.m_pwMapArea), QStringList{"Whole map"});
    EXPECT_EQ(loose.m_nAreaIndex, 1);
}
} // namespace
