// The material pane and the material-set pane with a tree model of their own: the refresh of rows and fields
// (sets never listed, dangling IDs shown as "None"), the map rows' edits and their undo steps, the import of image
// files with their sibling maps, copy and paste, the add/remove order with sets in between, "Make New Set...",
// the member rows of a set and the season curves' undo steps.
#include "RecordingSysApp.h"
#include "asset_panes/AssetMaterialPane.h"
#include "asset_panes/AssetMaterialSetPane.h"
#include "mesh_tools/OpenGLPushButton.h"
#include "model/TreeModel.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
class CDoubledPixelsSysApp : public CRecordingSysApp
{
    public:
        float GetDevicePixelRatio(bool) override { return 2.0f; }
};

class MaterialPanesWidget : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_dir.isValid());
            Assets().m_asMaterials.clear();
            Assets().m_asMeshes.clear();
            Assets().RebuildIdMaps();
        }
        void TearDown() override
        {
            CAssetPane::SetFileChooser(nullptr);
            CAssetMaterialPane::SetOtherMapsQuestion(nullptr);
            CAssetMaterialPane::SetLoadOtherMapsPreference(-1);
        }

        CAssets& Assets() { return m_model.GetAssets(); }
        CAssets::SMaterial& AddMaterial(const char* szName, bool bSet = false)
        {
            std::string strName = szName;
            CAssets::SMaterial& sMaterial =
                Assets().m_asMaterials[static_cast<size_t>(Assets().AddMaterial(strName, -1))];
            sMaterial.IsGroup = bSet;
            return sMaterial;
        }
        CAssets::SMaterial& Material(const char* szName)
        {
            for (CAssets::SMaterial& sMaterial : Assets().m_asMaterials)
                if (sMaterial.Name == szName)
                    return sMaterial;
            ADD_FAILURE() << "no material " << szName;
            return Assets().m_asMaterials.front();
        }
        std::vector<std::string> UndoLabels() const
        {
            std::vector<std::string> vecLabels;
            for (const auto& step : m_sysApp.GetUndoSteps())
                vecLabels.push_back(step.m_strDescription);
            return vecLabels;
        }
        size_t UndoCount() const { return m_sysApp.GetUndoSteps().size(); }
        std::vector<std::string> Names() const
        {
            std::vector<std::string> vecNames;
            for (const CAssets::SMaterial& sMaterial : const_cast<CTreeModel&>(m_model).GetAssets().m_asMaterials)
                vecNames.push_back(sMaterial.Name);
            return vecNames;
        }
        void Attach(CAssetPane& pane)
        {
            pane.SetAssets(&Assets());
            pane.UpdateGUI();
        }
        QString WriteFile(const char* szName)
        {
            const QString strPath = m_dir.filePath(szName);
            QFile file(strPath);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
            return strPath;
        }
        void AnswerFiles(const QStringList& listFiles)
        {
            CAssetPane::SetFileChooser(
                [this, listFiles](const QString& strCaption, const QString&, const QString&, bool bMany) {
                    m_vecChooser.emplace_back(strCaption, bMany);
                    return listFiles;
                });
        }
        std::vector<std::pair<QString, bool>> m_vecChooser;
        static void Trigger(CAssetPane& pane, int nCode)
        {
            for (QAction* pAction : pane.findChildren<QAction*>())
                if (pAction->data().isValid() && pAction->data().toInt() == nCode)
                {
                    pAction->trigger();
                    return;
                }
            ADD_FAILURE() << "no action " << nCode;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        QTemporaryDir m_dir;
        CTreeModel m_model;
};

TEST_F(MaterialPanesWidget, RefreshListsPlainMaterialsOnly)
{
    AddMaterial("Leaves", true);
    CAssets::SMaterial& sBark = AddMaterial("Bark");
    CAssets::SMaterial& sMoss = AddMaterial("Moss");
    sBark.BackMaterialID = 999; // names nothing
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    ASSERT_EQ(pane.m_pwNameCombo->count(), 2);
    EXPECT_EQ(pane.m_pwNameCombo->itemText(0), "Bark");
    EXPECT_EQ(pane.m_pwNameCombo->itemData(0).toInt(), 1);
    EXPECT_EQ(pane.GetCurrentMaterialIndex(), 1);
    // The back-material combo: "None" and every other plain material; a dangling ID shows "None" and stays.
    ASSERT_EQ(pane.m_pBackMaterial->count(), 2);
    EXPECT_EQ(pane.m_pBackMaterial->itemText(0), "None");
    EXPECT_EQ(pane.m_pBackMaterial->itemText(1), "Moss");
    EXPECT_EQ(pane.m_pBackMaterial->itemData(1).toInt(), sMoss.ID);
    EXPECT_EQ(pane.m_pBackMaterial->currentIndex(), 0);
    EXPECT_EQ(Material("Bark").BackMaterialID, 999);
    EXPECT_TRUE(UndoLabels().empty());

    // Choosing the current row again refreshes nothing and records nothing.
    pane.m_pwNameCombo->setCurrentIndex(0);
    EXPECT_TRUE(UndoLabels().empty());
    pane.m_pwNameCombo->setCurrentIndex(1);
    EXPECT_EQ(pane.GetCurrentMaterial()->Name, "Moss");
    ASSERT_EQ(pane.m_pBackMaterial->count(), 2);
    EXPECT_EQ(pane.m_pBackMaterial->itemText(1), "Bark");
}

TEST_F(MaterialPanesWidget, RefreshFillsFields)
{
    CAssets::SMaterial& sBark = AddMaterial("Bark");
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    for (const auto& [fAmount, nSlider] : {std::pair{0.5f, 2500}, {1.0f, 10000}, {0.1f, 100}, {0.0f, 0}})
    {
        Material("Bark").VariationAmount = fAmount;
        pane.UpdateGUI();
        EXPECT_EQ(pane.m_pVariationAmount->value(), nSlider) << fAmount;
    }
    // Three supplemental meshes: four rows, delete on rows 1 to 3 only; an unknown mesh shows "None".
    std::string strMesh = "Card";
    const int nMesh = Assets().m_asMeshes[static_cast<size_t>(Assets().AddMesh(strMesh, -1))].ID;
    Material("Bark").CutoutMeshID = nMesh;
    Material("Bark").SupplementalCutoutMeshIDs = {nMesh, 77, -1};
    pane.UpdateGUI();
    ASSERT_EQ(pane.m_vecMeshRows.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
    {
        auto* pDelete = pane.m_vecMeshRows[k]->findChild<QToolButton*>("m_pDeleteMesh");
        EXPECT_EQ(pDelete->isEnabled(), k != 0) << k;
        auto* pCombo = pane.m_vecMeshRows[k]->findChild<CNoAdjustComboBox*>();
        EXPECT_EQ(pCombo->currentText(), k <= 1 ? "Card" : "None") << k;
    }
    EXPECT_EQ(Material("Bark").SupplementalCutoutMeshIDs[1], 77);
    // Fewer meshes later: rows go from the front, the rest are reused.
    Material("Bark").SupplementalCutoutMeshIDs = {};
    pane.UpdateGUI();
    EXPECT_EQ(pane.m_vecMeshRows.size(), 1u);
    (void)sBark;
}

TEST_F(MaterialPanesWidget, SetsOnlyShowNoMaterials)
{
    AddMaterial("Leaves", true);
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    EXPECT_EQ(pane.m_pwNameCombo->count(), 1);
    EXPECT_EQ(pane.m_pwNameCombo->itemText(0), "No materials");
    EXPECT_EQ(pane.GetCurrentMaterialIndex(), -1);
    EXPECT_FALSE(pane.m_pwTwoSided->isEnabled());
    EXPECT_TRUE(pane.m_pwAddRemove->isEnabled());
    EXPECT_TRUE(pane.m_pwAddSpecial->isEnabled());
    // Without a library the whole pane is disabled.
    CAssetMaterialPane empty(nullptr);
    EXPECT_FALSE(empty.isEnabled());
    EXPECT_EQ(empty.m_pwNameCombo->itemText(0), "No materials");
}

TEST_F(MaterialPanesWidget, MapEditsRecordTheirMapsSteps)
{
    AddMaterial("Bark");
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    for (int i = 0; i < CAssetMaterialPane::c_nMaps; ++i)
    {
        const size_t nBefore = UndoCount();
        pane.m_apMapEnabled[static_cast<size_t>(i)]->click(); // off
        ASSERT_EQ(UndoCount(), nBefore + 1) << i;
        EXPECT_EQ(UndoLabels().back(), CAssetMaterialPane::MapUndoLabel(i));
        EXPECT_FALSE(Material("Bark").Maps[i].TexEnabled) << i;
        EXPECT_FALSE(pane.m_apMapTextures[static_cast<size_t>(i)]->isEnabled()) << i;
        // Switching a map on again loads its image directly, without the stream placeholder.
        Material("Bark").Maps[i].LoadAtOnce = false;
        Material("Bark").Maps[i].TextureDirty = false;
        pane.m_apMapEnabled[static_cast<size_t>(i)]->click(); // on again
        EXPECT_TRUE(Material("Bark").Maps[i].LoadAtOnce) << i;
        EXPECT_TRUE(Material("Bark").Maps[i].TextureDirty) << i;
        EXPECT_TRUE(pane.m_apMapTextures[static_cast<size_t>(i)]->isEnabled()) << i;
    }
    EXPECT_EQ(UndoLabels()[2 * 6], "subsurfacecolor change");

    // Ticking the Height map sets the height-reload flag without a displacement refresh.
    Material("Bark").HeightChanged = false;
    const int nRoughness = m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount;
    pane.m_apMapEnabled[9]->click();
    EXPECT_TRUE(Material("Bark").HeightChanged);
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount, nRoughness);
}

TEST_F(MaterialPanesWidget, ValueFieldRecordsOneStepPerCommitOrSpin)
{
    AddMaterial("Bark");
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    auto* pGloss = qobject_cast<CDoubleSpinBox*>(pane.m_apMapValues[3]);
    ASSERT_NE(pGloss, nullptr);
    pGloss->setFocus();
    pGloss->selectAll();
    m_sysApp.GetUndoSteps();
    const size_t nBefore = UndoCount();
    QTest::keyClicks(pGloss, "0.5");
    QTest::keyClick(pGloss, Qt::Key_Return);
    // The field applies the typed value as it takes it: one step for the value taken.
    EXPECT_FLOAT_EQ(Material("Bark").Maps[3].ColorX, 0.5f);
    const std::vector<std::string> vecLabels = UndoLabels();
    ASSERT_GT(vecLabels.size(), nBefore);
    for (size_t i = nBefore; i < vecLabels.size(); ++i)
        EXPECT_EQ(vecLabels[i], "gloss change");

    const size_t nBeforeSpin = UndoCount();
    QMetaObject::invokeMethod(pGloss, "StartSpin");
    for (int i = 0; i < 10; ++i)
        pGloss->stepBy(1);
    QMetaObject::invokeMethod(pGloss, "EndSpin");
    pane.MapValueDone();
    EXPECT_EQ(UndoCount(), nBeforeSpin + 1);
    EXPECT_EQ(UndoLabels().back(), "gloss change");
    EXPECT_NEAR(Material("Bark").Maps[3].ColorX, 0.51f, 1e-5f);

    // A value typed into the Height field reloads the height and refreshes the displacement references.
    auto* pHeight = qobject_cast<CDoubleSpinBox*>(pane.m_apMapValues[9]);
    ASSERT_NE(pHeight, nullptr);
    Material("Bark").HeightChanged = false;
    const int nRoughness = m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount;
    pHeight->setFocus();
    pHeight->selectAll();
    QTest::keyClicks(pHeight, "0.25");
    QTest::keyClick(pHeight, Qt::Key_Return);
    EXPECT_FLOAT_EQ(Material("Bark").Maps[9].ColorX, 0.25f);
    EXPECT_TRUE(Material("Bark").HeightChanged);
    EXPECT_GT(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount, nRoughness);
}

TEST_F(MaterialPanesWidget, ColorPasteAndResolution)
{
    AddMaterial("Bark");
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    auto* pColor = qobject_cast<CColorButton*>(pane.m_apMapValues[0]);
    ASSERT_NE(pColor, nullptr);
    // A paste onto the button without an open pop-up records no step.
    emit pColor->pasteColor(QColor(255, 0, 0));
    EXPECT_FLOAT_EQ(Material("Bark").Maps[0].ColorX, 1.0f);
    EXPECT_FLOAT_EQ(Material("Bark").Maps[0].ColorY, 0.0f);
    EXPECT_TRUE(UndoLabels().empty());

    for (SMaterialMap& sMap : Material("Bark").Maps)
    {
        sMap.TextureDirty = false;
        sMap.LoadAtOnce = true;
    }
    Material("Bark").HeightChanged = false;
    pane.m_pwResolutionCombo->setCurrentIndex(4); // "1024"
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"material change"});
    EXPECT_EQ(Material("Bark").Resolution, 4);
    EXPECT_TRUE(Material("Bark").HeightChanged);
    for (const SMaterialMap& sMap : Material("Bark").Maps)
    {
        EXPECT_TRUE(sMap.TextureDirty);
        EXPECT_FALSE(sMap.LoadAtOnce);
    }

    // A dropped image file is a change with its own step (the map's label); the image is read again at once.
    const QString strFile = WriteFile("bark_opacity.png");
    Material("Bark").Maps[1].TextureDirty = false;
    Material("Bark").Maps[1].LoadAtOnce = false;
    emit pane.m_apMapTextures[1]->FileDropped(strFile);
    EXPECT_EQ(UndoLabels().back(), "opacity change");
    EXPECT_EQ(Material("Bark").Maps[1].TexFilename, strFile.toStdString());
    EXPECT_TRUE(Material("Bark").Maps[1].TextureDirty);
    EXPECT_TRUE(Material("Bark").Maps[1].LoadAtOnce);
    // A new height image also owes the displacement its refresh.
    Material("Bark").HeightChanged = false;
    const int nRoughness = m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount;
    emit pane.m_apMapTextures[9]->FileDropped(WriteFile("bark_height.png"));
    EXPECT_EQ(UndoLabels().back(), CAssetMaterialPane::MapUndoLabel(9));
    EXPECT_TRUE(Material("Bark").HeightChanged);
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount, nRoughness + 1);

    // The pop-up: opening it arms one step for the whole drag through colours.
    const size_t nBefore = UndoCount();
    pane.m_apMapValues[4]->setFocus();
    QMetaObject::invokeMethod(pane.m_apMapValues[4], "clicked");
    pane.ColorChanged(QColor(0, 255, 0));
    pane.ColorChanged(QColor(51, 0, 255));
    EXPECT_EQ(UndoCount(), nBefore + 1);
    EXPECT_EQ(UndoLabels().back(), "specular change");
    // The map takes the pop-up's last colour, every channel of it.
    EXPECT_FLOAT_EQ(Material("Bark").Maps[4].ColorX, 0.2f);
    EXPECT_FLOAT_EQ(Material("Bark").Maps[4].ColorY, 0.0f);
    EXPECT_FLOAT_EQ(Material("Bark").Maps[4].ColorZ, 1.0f);

    // The unwrap scale: a typed value records one step; a spin one step at its start.
    const size_t nBeforeScale = UndoCount();
    m_model.m_bRecomputePending = false;
    pane.m_pwUnwrapScale->setValue(2.5);
    pane.UnwrapScaleDone();
    EXPECT_EQ(UndoCount(), nBeforeScale + 1);
    EXPECT_EQ(UndoLabels().back(), "unwrap scale change");
    EXPECT_FLOAT_EQ(Material("Bark").UnwrapScale, 2.5f);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    QMetaObject::invokeMethod(pane.m_pwUnwrapScale, "StartSpin");
    pane.m_pwUnwrapScale->stepBy(1);
    pane.m_pwUnwrapScale->stepBy(1);
    QMetaObject::invokeMethod(pane.m_pwUnwrapScale, "EndSpin");
    EXPECT_EQ(UndoCount(), nBeforeScale + 2);
    EXPECT_NEAR(Material("Bark").UnwrapScale, 2.502f, 1e-5f);
}

TEST_F(MaterialPanesWidget, SettingsEditsAndTheirRefreshes)
{
    AddMaterial("Bark");
    AddMaterial("Moss");
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    // Every step of the variation slider is its own step; the amount is the root of the slider's fraction.
    pane.m_pVariationAmount->setValue(2500);
    pane.m_pVariationAmount->setValue(10000);
    EXPECT_EQ(UndoLabels(), (std::vector<std::string>{"material change", "material change"}));
    EXPECT_FLOAT_EQ(Material("Bark").VariationAmount, 1.0f);
    pane.m_pVariationAmount->setValue(2500);
    EXPECT_FLOAT_EQ(Material("Bark").VariationAmount, 0.5f);

    // The back spacing and material pass the change on to the mesh references.
    const int nMeshRefreshes = m_model.m_asAssetRefreshes[CAssets::eAssetMesh].m_nCount;
    pane.m_pBackSpacing->setValue(0.25);
    pane.BackSpacingDone();
    EXPECT_FLOAT_EQ(Material("Bark").BackSpacing, 0.25f);
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetMesh].m_nCount, nMeshRefreshes + 1);
    pane.m_pBackMaterial->setCurrentIndex(1);
    EXPECT_EQ(Material("Bark").BackMaterialID, Material("Moss").ID);
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetMesh].m_nCount, nMeshRefreshes + 2);

    // "Reload Maps": every map read again, the generators and the nodes refreshed, no step.
    const size_t nSteps = UndoCount();
    for (SMaterialMap& sMap : Material("Bark").Maps)
        sMap.TextureDirty = false;
    pane.m_pReloadMaps->click();
    EXPECT_EQ(UndoCount(), nSteps);
    for (const SMaterialMap& sMap : Material("Bark").Maps)
        EXPECT_TRUE(sMap.TextureDirty);
    EXPECT_TRUE(m_model.m_asAssetRefreshes[CAssets::eAssetMaterial].m_bGenerators);
    EXPECT_TRUE(m_model.m_asAssetRefreshes[CAssets::eAssetMaterial].m_bRoot);

    // Selecting by ID reaches the first row too.
    pane.m_pwNameCombo->setCurrentIndex(1);
    pane.SelectMaterial(Material("Bark").ID);
    EXPECT_EQ(pane.GetCurrentMaterial()->Name, "Bark");

    // Variation colours: a paste on a button sets its own colour without a step; the pop-up of the second
    // button arms one step for its drag and changes only the second colour.
    const size_t nBeforeColors = UndoCount();
    emit pane.m_pVariation3->pasteColor(QColor(0, 0, 255));
    EXPECT_FLOAT_EQ(Material("Bark").B3, 1.0f);
    EXPECT_FLOAT_EQ(Material("Bark").R3, 0.0f);
    EXPECT_EQ(UndoCount(), nBeforeColors);
    const float fR1 = Material("Bark").R1;
    QMetaObject::invokeMethod(pane.m_pVariation2, "clicked");
    pane.VariationColorChanged(QColor(255, 0, 0));
    pane.VariationColorChanged(QColor(255, 255, 0));
    EXPECT_EQ(UndoCount(), nBeforeColors + 1);
    EXPECT_EQ(UndoLabels().back(), "variation change");
    EXPECT_FLOAT_EQ(Material("Bark").G2, 1.0f);
    EXPECT_FLOAT_EQ(Material("Bark").B2, 0.0f);
    EXPECT_FLOAT_EQ(Material("Bark").R1, fR1);
    EXPECT_FLOAT_EQ(Material("Bark").B3, 1.0f);

    // "Make New Set..." marks the library changed.
    EXPECT_FALSE(Assets().HasChanged());
    pane.MakeGroup();
    EXPECT_TRUE(Assets().HasChanged());
}

TEST_F(MaterialPanesWidget, ImportFindsSiblingMaps)
{
    AddMaterial("Bark");
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    const QString strColor = WriteFile("bark_Color.png");
    for (const char* szName : {"bark_Normal.png", "bark_NRM.png", "bark_Roughness.png", "bark_AO.png"})
        WriteFile(szName);
    int nQuestions = 0;
    CAssetMaterialPane::SetOtherMapsQuestion([&] {
        ++nQuestions;
        return true;
    });
    CAssetMaterialPane::SetLoadOtherMapsPreference(0);
    AnswerFiles({strColor});
    pane.AddSpecial();
    EXPECT_EQ(nQuestions, 1);
    const CAssets::SMaterial& sNew = Material("bark");
    EXPECT_EQ(sNew.Maps[0].TexFilename, strColor.toStdString());
    EXPECT_EQ(sNew.Maps[2].TexFilename, m_dir.filePath("bark_Normal.png").toStdString()); // Normal beats NRM
    EXPECT_EQ(sNew.Maps[3].TexFilename, m_dir.filePath("bark_Roughness.png").toStdString());
    EXPECT_TRUE(sNew.Maps[3].TexInvert);
    EXPECT_FLOAT_EQ(sNew.Maps[3].ColorX, 1.0f);
    EXPECT_EQ(sNew.Maps[8].TexFilename, m_dir.filePath("bark_AO.png").toStdString());
    for (int nMap : {2, 3, 8})
        EXPECT_TRUE(sNew.Maps[nMap].TextureDirty) << nMap; // each sibling's packed texture is built anew
    EXPECT_TRUE(sNew.Maps[4].TexFilename.empty());
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"add material"});
    EXPECT_EQ(pane.GetCurrentMaterial()->Name, "bark");
    ASSERT_EQ(m_vecChooser.size(), 1u);
    EXPECT_EQ(m_vecChooser[0].first, "Open Map");
    EXPECT_TRUE(m_vecChooser[0].second); // several files may be chosen

    // A gloss file wins over a roughness file and is not inverted.
    WriteFile("bark_Gloss.png");
    CAssetMaterialPane::SetLoadOtherMapsPreference(2);
    pane.AddSpecial();
    EXPECT_EQ(nQuestions, 1);
    EXPECT_EQ(Material("bark 2").Maps[3].TexFilename, m_dir.filePath("bark_Gloss.png").toStdString());
    EXPECT_FALSE(Material("bark 2").Maps[3].TexInvert);
}

TEST_F(MaterialPanesWidget, ImportAsksOnlyWhenItShould)
{
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    int nQuestions = 0;
    CAssetMaterialPane::SetOtherMapsQuestion([&] {
        ++nQuestions;
        return true;
    });
    const QString strLeaf = WriteFile("leaf_Albedo.exr");
    WriteFile("leaf_Opacity.exr");
    CAssetMaterialPane::SetLoadOtherMapsPreference(1); // always no
    AnswerFiles({strLeaf});
    pane.AddSpecial();
    EXPECT_EQ(nQuestions, 0);
    EXPECT_EQ(Material("leaf").Maps[0].TexFilename, strLeaf.toStdString());
    EXPECT_FALSE(Material("leaf").Maps[0].TexToLinear);
    EXPECT_TRUE(Material("leaf").Maps[1].TexFilename.empty());

    CAssetMaterialPane::SetLoadOtherMapsPreference(0); // ask, but there is nothing beside the file
    AnswerFiles({WriteFile("twig.png"), WriteFile("stone.png"), m_dir.filePath("vanished.png")});
    const size_t nBefore = UndoCount();
    pane.AddSpecial();
    EXPECT_EQ(nQuestions, 0);
    EXPECT_EQ(UndoCount(), nBefore + 3);
    // A vanished file still adds its material, without a colour map; the last one is selected.
    EXPECT_TRUE(Material("vanished").Maps[0].TexFilename.empty());
    EXPECT_EQ(pane.GetCurrentMaterial()->Name, "vanished");
}

TEST_F(MaterialPanesWidget, CopyPasteAndDuplicate)
{
    CAssets::SMaterial& sBark = AddMaterial("Bark");
    sBark.CutoutMeshID = 5; // a mesh of another tree
    sBark.Maps[2].TexInvert = true;
    sBark.Maps[2].TexFilename = "bark_n.png";
    AddMaterial("Bark 2");
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf 7");
    sLeaf.Maps[2].TexFilename = "leaf_n.png";
    sLeaf.Maps[2].ColorX = 0.3f;
    sLeaf.Maps[2].TexEnabled = false;
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    Trigger(pane, CAssetPane::eCopy);
    EXPECT_TRUE(UndoLabels().empty());
    Trigger(pane, CAssetPane::ePasteNew);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"paste material"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bark", "Bark 2", "Leaf 7", "Bark 3"}));
    EXPECT_EQ(Material("Bark 3").CutoutMeshID, -1);
    EXPECT_EQ(Material("Bark").CutoutMeshID, 5);
    EXPECT_NE(Material("Bark 3").ID, Material("Bark").ID);
    EXPECT_EQ(pane.GetCurrentMaterial()->Name, "Bark 3");

    pane.m_pwNameCombo->setCurrentIndex(2);
    for (auto& sCalls : m_model.m_asAssetRefreshes)
        sCalls = {};
    Trigger(pane, CAssetMaterialPane::c_nPasteAdjustments);
    EXPECT_EQ(UndoLabels().back(), "paste map adjustments");
    // The mesh and material references follow the change down to the generators and the nodes.
    for (const int nKind : {CAssets::eAssetMesh, CAssets::eAssetMaterial})
    {
        const auto& sCalls = m_model.m_asAssetRefreshes[nKind];
        EXPECT_EQ(sCalls.m_nCount, 1) << nKind;
        EXPECT_TRUE(sCalls.m_bGenerators) << nKind;
        EXPECT_TRUE(sCalls.m_bRoot) << nKind;
    }
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount, 1);
    EXPECT_TRUE(Material("Leaf 7").Maps[2].TexInvert);
    EXPECT_EQ(Material("Leaf 7").Maps[2].TexFilename, "leaf_n.png");
    EXPECT_FLOAT_EQ(Material("Leaf 7").Maps[2].ColorX, 0.3f);
    EXPECT_FALSE(Material("Leaf 7").Maps[2].TexEnabled);

    Trigger(pane, CAssetPane::eDuplicate);
    EXPECT_EQ(UndoLabels().back(), "duplicate material");
    EXPECT_EQ(Names().back(), "Leaf 8");
    EXPECT_EQ(Material("Leaf 8").Maps[2].TexFilename, "leaf_n.png");
}

TEST_F(MaterialPanesWidget, AddRemoveOrderKeepsSetsInPlace)
{
    CAssets::SMaterial& sA = AddMaterial("A");
    sA.Maps[0].TexFilename = "a.png";
    AddMaterial("Set 1", true);
    CAssets::SMaterial& sB = AddMaterial("B");
    sB.Maps[0].TexFilename = "b.png";
    AddMaterial("Set 2", true);
    const int nA = Material("A").ID;
    const int nB = Material("B").ID;
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    std::vector<SAssetEntry> vecEntries(2);
    vecEntries[0].Name = "B";
    vecEntries[0].ID = nB;
    vecEntries[1].Name = "A";
    vecEntries[1].ID = nA;
    pane.ApplyAddRemove(vecEntries);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"materials change"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "Set 1", "A", "Set 2"}));
    EXPECT_EQ(Material("A").ID, nA);
    EXPECT_EQ(Material("A").Maps[0].TexFilename, "a.png");
    EXPECT_EQ(Material("B").ID, nB);
    EXPECT_EQ(Material("B").Maps[0].TexFilename, "b.png");
}

TEST_F(MaterialPanesWidget, MakeNewSetAndMemberRows)
{
    CAssets::SMaterial& sBark = AddMaterial("Bark");
    const int nBark = sBark.ID;
    CAssetMaterialPane pane(nullptr);
    CAssetMaterialSetPane setPane(nullptr);
    Attach(pane);
    setPane.SetTreeModel(&m_model);
    EXPECT_EQ(setPane.m_pwNameCombo->itemText(0), "No material sets");
    const int nMeshRefreshes = m_model.m_asAssetRefreshes[CAssets::eAssetMesh].m_nCount;
    const int nMaterialRefreshes = m_model.m_asAssetRefreshes[CAssets::eAssetMaterial].m_nCount;
    pane.MakeGroup();
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"add material set"});
    // The generators' material lists get the new set.
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetMesh].m_nCount, nMeshRefreshes + 1);
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetMaterial].m_nCount, nMaterialRefreshes + 1);
    const CAssets::SMaterial& sSet = Material("Bark Set");
    EXPECT_TRUE(sSet.IsGroup);
    ASSERT_EQ(sSet.Members.size(), 1u);
    EXPECT_EQ(sSet.Members[0].ID, nBark);
    EXPECT_FLOAT_EQ(sSet.Members[0].Weight, 1.0f);
    EXPECT_EQ(pane.m_pwNameCombo->count(), 1); // the set is not a row here

    setPane.UpdateGUI();
    EXPECT_EQ(setPane.m_pwNameCombo->currentText(), "Bark Set");
    ASSERT_EQ(setPane.GetRows().size(), 1u);
    EXPECT_EQ(setPane.GetRows()[0]->m_pMaterial->currentText(), "Bark");

    setPane.m_pAddChild->click();
    EXPECT_EQ(UndoLabels().back(), "child material change");
    ASSERT_EQ(Material("Bark Set").Members.size(), 2u);
    EXPECT_EQ(Material("Bark Set").Members[1].ID, nBark);
    ASSERT_EQ(setPane.GetRows().size(), 2u);

    // "<INVALID>" stores -1 and stays shown after a refresh.
    Material("Bark Set").Members[1].ID = 4242;
    setPane.UpdateGUI();
    CNoWheelComboBox* pCombo = setPane.GetRows()[1]->m_pMaterial;
    EXPECT_EQ(pCombo->currentText(), "<INVALID>");
    EXPECT_EQ(pCombo->currentData().toInt(), -1); // what the row gives as its member: none
    EXPECT_EQ(Material("Bark Set").Members[1].ID, 4242);
    pCombo->setCurrentIndex(0);
    EXPECT_EQ(Material("Bark Set").Members[1].ID, nBark);
    setPane.GetRows()[1]->m_pMaterial->setCurrentIndex(setPane.GetRows()[1]->m_pMaterial->count() - 1);
    EXPECT_EQ(Material("Bark Set").Members[1].ID, nBark); // no "<INVALID>" entry for a valid member

    // Override: the set's curve button on, the members' off; one step of its own.
    const size_t nBefore = UndoCount();
    setPane.m_pOverrideSeason->setChecked(true);
    EXPECT_EQ(UndoCount(), nBefore + 1);
    EXPECT_EQ(UndoLabels().back(), "override season change");
    EXPECT_TRUE(Material("Bark Set").OverrideSeason);
    EXPECT_TRUE(setPane.m_pwSeason_2->isEnabled());
    for (CMaterialGroupChildWidget* pRow : setPane.GetRows())
        EXPECT_FALSE(pRow->m_pSeason->isEnabled());
}

TEST_F(MaterialPanesWidget, SetPaneDeletesMemberRowsAndFollowsThePick)
{
    const int nBark = AddMaterial("Bark").ID;
    const int nLeaf = AddMaterial("Leaf").ID;
    const int nMoss = AddMaterial("Moss").ID;
    AddMaterial("B", true).Members = {{nLeaf, 1.0f}, {nBark, 1.0f}, {nMoss, 0.5f}};
    AddMaterial("A", true).Members = {{nBark, 1.0f}};
    m_model.m_nMaterialUnderCursor = nMoss;
    CAssetMaterialSetPane setPane(nullptr);
    setPane.SetTreeModel(&m_model);
    EXPECT_EQ(setPane.m_pwNameCombo->currentText(), "B");
    ASSERT_EQ(setPane.GetRows().size(), 3u);
    CMaterialGroupChildWidget* pFirst = setPane.GetRows()[0];
    CMaterialGroupChildWidget* pThird = setPane.GetRows()[2];
    setPane.GetRows()[1]->m_pDelete->click();
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"child material change"});
    ASSERT_EQ(setPane.GetRows().size(), 2u);
    EXPECT_EQ(setPane.GetRows()[0], pFirst);
    EXPECT_EQ(setPane.GetRows()[1], pThird);
    EXPECT_EQ(pThird->m_pMaterial->currentText(), "Moss");
    ASSERT_EQ(Material("B").Members.size(), 2u);
    EXPECT_EQ(Material("B").Members[1].ID, nMoss);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // With Bark picked, the first set that holds it (in library order, B) is shown.
    m_model.m_nMaterialUnderCursor = nBark;
    Material("B").Members = {{nLeaf, 1.0f}};
    setPane.SetTreeModel(&m_model);
    EXPECT_EQ(setPane.m_pwNameCombo->currentText(), "A");
}

TEST_F(MaterialPanesWidget, SetPaneWeightsRecordOneStepPerTypedValueOrDrag)
{
    const int nBark = AddMaterial("Bark").ID;
    AddMaterial("Set", true).Members = {{nBark, 1.0f}};
    CAssetMaterialSetPane setPane(nullptr);
    setPane.SetTreeModel(&m_model);
    ASSERT_EQ(setPane.GetRows().size(), 1u);
    CDoubleSpinBox* pWeight = setPane.GetRows()[0]->m_pWeight;

    // Typing changes nothing until the field is left; then one step.
    m_model.m_bResetBuffers = false;
    pWeight->setValue(0.5);
    EXPECT_FLOAT_EQ(Material("Set").Members[0].Weight, 1.0f);
    EXPECT_TRUE(UndoLabels().empty());
    const int nRedraws = m_sysApp.GetRedrawAllCount();
    emit pWeight->editingFinished();
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"child material change"});
    EXPECT_FLOAT_EQ(Material("Set").Members[0].Weight, 0.5f);
    EXPECT_TRUE(m_model.m_bResetBuffers);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), nRedraws + 1);

    // A drag records its step at the press and carries every value; after the release values wait again.
    emit pWeight->StartSpin();
    EXPECT_EQ(UndoCount(), 2u);
    m_model.m_bResetBuffers = false;
    pWeight->setValue(1.5);
    EXPECT_FLOAT_EQ(Material("Set").Members[0].Weight, 1.5f);
    EXPECT_TRUE(m_model.m_bResetBuffers);
    pWeight->setValue(2.5);
    EXPECT_FLOAT_EQ(Material("Set").Members[0].Weight, 2.5f);
    emit pWeight->EndSpin();
    EXPECT_EQ(UndoCount(), 2u);
    pWeight->setValue(3.0);
    EXPECT_FLOAT_EQ(Material("Set").Members[0].Weight, 2.5f);

    // A call from outside the rows finds no member: nothing happens.
    setPane.ChildMaterialWeightStartScroll();
    setPane.ChildMaterialWeightDone();
    setPane.ChildMaterialSeasonCurve();
    setPane.ChildMaterialDelete();
    setPane.ChildMaterialChanged(0);
    EXPECT_EQ(UndoCount(), 2u);
    EXPECT_EQ(Material("Set").Members.size(), 1u);
    pWeight->setValue(4.0);
    EXPECT_FLOAT_EQ(Material("Set").Members[0].Weight, 2.5f);
}

TEST_F(MaterialPanesWidget, SetPaneCopyPasteNewAndDuplicateMakeSets)
{
    const int nBark = AddMaterial("Bark").ID;
    const int nLeaf = AddMaterial("Leaf").ID;
    CAssets::SMaterial& sA = AddMaterial("A", true);
    sA.Members = {{nBark, 2.0f}, {nLeaf, 0.5f}};
    sA.OverrideSeason = true;
    const int nIdA = sA.ID;
    CAssetMaterialSetPane setPane(nullptr);
    setPane.SetTreeModel(&m_model);
    Trigger(setPane, CAssetPane::eCopy);
    EXPECT_TRUE(UndoLabels().empty());

    // "Paste new": a set of its own name with the copied members, selected.
    Trigger(setPane, CAssetPane::ePasteNew);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"paste material set"});
    ASSERT_EQ(Assets().m_asMaterials.size(), 4u);
    const CAssets::SMaterial& sNew = Assets().m_asMaterials[3];
    EXPECT_TRUE(sNew.IsGroup);
    EXPECT_TRUE(sNew.OverrideSeason);
    EXPECT_NE(sNew.Name, "A");
    EXPECT_NE(sNew.ID, nIdA);
    ASSERT_EQ(sNew.Members.size(), 2u);
    EXPECT_EQ(sNew.Members[1].ID, nLeaf);
    EXPECT_FLOAT_EQ(sNew.Members[1].Weight, 0.5f);
    EXPECT_EQ(setPane.GetCurrentSetIndex(), 3);
    EXPECT_EQ(setPane.m_pwNameCombo->currentIndex(), 1);
    EXPECT_EQ(setPane.m_pwNameCombo->currentText().toStdString(), sNew.Name);
    ASSERT_EQ(setPane.GetRows().size(), 2u);

    // "Duplicate" of the shown set: a third set, selected.
    Trigger(setPane, CAssetPane::eDuplicate);
    EXPECT_EQ(UndoLabels().back(), "duplicate material set");
    ASSERT_EQ(Assets().m_asMaterials.size(), 5u);
    EXPECT_TRUE(Assets().m_asMaterials[4].IsGroup);
    EXPECT_EQ(Assets().m_asMaterials[4].Members.size(), 2u);
    EXPECT_EQ(setPane.GetCurrentSetIndex(), 4);
    // Asked to show a plain material or an index past the library, the pane keeps its set (and, with the list
    // exactly as long as its records, reads nothing beyond it).
    setPane.SelectSetIndex(0);
    Assets().m_asMaterials.shrink_to_fit();
    setPane.SelectSetIndex(static_cast<int>(Assets().m_asMaterials.size()));
    EXPECT_EQ(setPane.GetCurrentSetIndex(), 4);

    // "Paste" onto A after its members changed: the copied members come back, A keeps its name and ID.
    Material("A").Members = {{nLeaf, 1.0f}};
    Material("A").OverrideSeason = false;
    setPane.m_pwNameCombo->setCurrentIndex(0);
    ASSERT_EQ(setPane.GetCurrentSetIndex(), 2);
    const int nRefreshes = m_model.m_asAssetRefreshes[CAssets::eAssetMaterial].m_nCount;
    Trigger(setPane, CAssetPane::ePaste);
    // The generators and nodes that use A see its new members.
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetMaterial].m_nCount, nRefreshes + 1);
    EXPECT_EQ(UndoLabels().back(), "paste material set");
    EXPECT_EQ(Material("A").ID, nIdA);
    ASSERT_EQ(Material("A").Members.size(), 2u);
    EXPECT_EQ(Material("A").Members[0].ID, nBark);
    EXPECT_TRUE(Material("A").OverrideSeason);
}

TEST_F(MaterialPanesWidget, SeasonCurvesComeBackWithTheLibrarysStep)
{
    AddMaterial("Bark");
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    const std::string strOld = Material("Bark").SeasonCurve.ToString();
    m_model.m_bResetBuffers = false;
    pane.SlotSeasonCurve();
    ASSERT_EQ(UndoLabels(), std::vector<std::string>{"season change"});
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_pObject, static_cast<OxaSandboxIcon*>(&Assets()));
    // The editor's change reaches the material through the container's change pass.
    CSplineProperty* pProperty = pane.GetSeasonProperty();
    pProperty->GetProfileSpline()->SetPreset(5);
    pProperty->NotifyValuesChanged();
    pProperty->GetFloat();
    EXPECT_EQ(Material("Bark").SeasonCurve.ToString(), pProperty->GetProfileSpline()->ToString());
    EXPECT_NE(Material("Bark").SeasonCurve.ToString(), strOld);
    EXPECT_TRUE(m_model.m_bResetBuffers);

    // The set pane's curve: the same step on the library.
    AddMaterial("Bark Set", true).Members = {{Material("Bark").ID, 1.0f}};
    CAssetMaterialSetPane setPane(nullptr);
    setPane.SetTreeModel(&m_model);
    setPane.m_pOverrideSeason->setChecked(true);
    setPane.SlotSeasonCurve();
    EXPECT_EQ(UndoLabels().back(), "season change");
    EXPECT_EQ(m_sysApp.GetUndoSteps().back().m_pObject, static_cast<OxaSandboxIcon*>(&Assets()));
    CSplineProperty* pSetProperty = setPane.GetSeasonProperty();
    pSetProperty->GetProfileSpline()->SetPreset(7);
    pSetProperty->NotifyValuesChanged();
    pSetProperty->GetFloat();
    EXPECT_EQ(Material("Bark Set").SeasonCurve.ToString(), pSetProperty->GetProfileSpline()->ToString());
    EXPECT_NE(Material("Bark Set").SeasonCurve.ToString(), Material("Bark").SeasonCurve.ToString());
}
TEST_F(MaterialPanesWidget, MemberPreviewIconsComeFromThePreviewBytes)
{
    CAssets::SMaterial& sBark = AddMaterial("Bark");
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray aBytes;
    QBuffer buffer(&aBytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    sBark.Preview.assign(aBytes.begin(), aBytes.end());
    QPushButton button;
    CAssetMaterialSetPane::SetPreviewIcon(&button, &sBark, 25);
    EXPECT_EQ(button.icon().availableSizes(), QList<QSize>({QSize(25, 20)}));
    // No picture clears the icon; bytes that do not decode leave it as it was.
    sBark.Preview = {1, 2, 3};
    CAssetMaterialSetPane::SetPreviewIcon(&button, &sBark, 25);
    EXPECT_FALSE(button.icon().isNull());
    sBark.Preview.clear();
    CAssetMaterialSetPane::SetPreviewIcon(&button, &sBark, 25);
    EXPECT_TRUE(button.icon().isNull());
    CAssetMaterialSetPane::SetPreviewIcon(&button, nullptr, 25);
    EXPECT_TRUE(button.icon().isNull());

    // On a screen of twice the density the refresh draws the member pictures twice as wide; a row made by "Add"
    // keeps the plain width until the next refresh.
    sBark.Preview.assign(aBytes.begin(), aBytes.end());
    AddMaterial("Set", true).Members = {{sBark.ID, 1.0f}};
    CDoubledPixelsSysApp sysApp;
    CSysAppScope scope{sysApp};
    CAssetMaterialSetPane pane(nullptr);
    pane.SetTreeModel(&m_model);
    ASSERT_EQ(pane.GetRows().size(), 1u);
    EXPECT_EQ(pane.GetRows()[0]->m_pPreview->icon().availableSizes(), QList<QSize>({QSize(100, 80)}));
    pane.m_pAddChild->click();
    ASSERT_EQ(pane.GetRows().size(), 2u);
    EXPECT_EQ(pane.GetRows()[1]->m_pPreview->icon().availableSizes(), QList<QSize>({QSize(50, 40)}));
}

TEST_F(MaterialPanesWidget, SpinningTheBackSpacingRecordsOneStepAtItsStart)
{
    AddMaterial("Bark");
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    const size_t nBefore = UndoCount();
    emit pane.m_pBackSpacing->StartSpin();
    ASSERT_EQ(UndoCount(), nBefore + 1);
    EXPECT_EQ(UndoLabels().back(), "material change");
    emit pane.m_pBackSpacing->EndSpin();
}

TEST_F(MaterialPanesWidget, SettingsColumnsShareThePanesWidth)
{
    AddMaterial("Bark");
    CAssetMaterialPane pane(nullptr);
    Attach(pane);
    pane.resize(1400, 900);
    pane.m_pSettingsTabs->setCurrentIndex(0);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto* pMain = pane.findChild<QGroupBox*>("groupBox");
    auto* pAtlas = pane.findChild<QGroupBox*>("groupBox_5");
    ASSERT_NE(pMain, nullptr);
    ASSERT_NE(pAtlas, nullptr);
    EXPECT_GT(pAtlas->x(), pMain->x());
    EXPECT_NEAR(pMain->width(), pAtlas->width(), 2);
    EXPECT_GT(pMain->width() + pAtlas->width(), 1400 / 2);
}

TEST_F(MaterialPanesWidget, SetPaneStartsAtTheFirstSetAndShowsProfileCurves)
{
    const int nBark = AddMaterial("Bark").ID;
    const int nLeaf = AddMaterial("Leaf").ID;
    AddMaterial("A", true).Members = {{nBark, 1.0f}};
    AddMaterial("B", true).Members = {{nLeaf, 1.0f}, {nBark, 1.0f}};
    m_model.m_nMaterialUnderCursor = -1;
    CAssetMaterialSetPane setPane(nullptr);
    setPane.SetTreeModel(&m_model);
    EXPECT_EQ(setPane.m_pwNameCombo->currentText(), "A");

    // A row beyond the sets left after a removal falls back to the first set.
    setPane.m_pwNameCombo->setCurrentIndex(1);
    ASSERT_EQ(setPane.GetRows().size(), 2u);
    Assets().m_asMaterials.pop_back();
    Assets().RebuildIdMaps();
    setPane.UpdateGUI();
    EXPECT_EQ(setPane.m_pwNameCombo->currentText(), "A");
    ASSERT_EQ(setPane.GetRows().size(), 1u);

    // A member's curve edit goes to its material; every row keeps showing its profile curve, none faint.
    AddMaterial("B", true).Members = {{nLeaf, 1.0f}, {nBark, 1.0f}};
    setPane.UpdateGUI();
    setPane.m_pwNameCombo->setCurrentIndex(1);
    ASSERT_EQ(setPane.GetRows().size(), 2u);
    const std::string strBark = Material("Bark").SeasonCurve.ToString();
    CSplineProperty* pProperty = setPane.GetRows()[0]->m_pProperty;
    pProperty->GetProfileSpline()->SetPreset(5);
    pProperty->NotifyValuesChanged();
    pProperty->GetFloat();
    EXPECT_EQ(Material("Leaf").SeasonCurve.ToString(), pProperty->GetProfileSpline()->ToString());
    EXPECT_EQ(Material("Bark").SeasonCurve.ToString(), strBark);
    for (CMaterialGroupChildWidget* pRow : setPane.GetRows())
    {
        EXPECT_TRUE(pRow->m_pSeason->m_bProfile);
        EXPECT_FALSE(pRow->m_pSeason->m_bMixed);
    }
}
} // namespace
