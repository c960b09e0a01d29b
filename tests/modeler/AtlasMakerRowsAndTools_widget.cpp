// The atlas maker over the sample tree: a row per plain material with its stored settings and its stored hand
// edit, the layout's settings and its quads (each texture whole, twice as tall for a full-height row), the weight
// handed to the unwrap, the tool buttons and the view's tool kept in step, the manual fields written from the
// selected entry, and the rows' settings and hand edits stored back into the tree.
#include "SampleTreeShellFixture.h"
#include "export_dialog/AtlasEntryMath.h"
#include "export_dialog/AtlasMakerDialog.h"
#include "export_dialog/AtlasPreview.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapSettings.h"
#include "property_pane/Sliders.h"
#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QScrollArea>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>

namespace
{
class AtlasMakerRowsTest : public CSampleTreeShellTest
{
    protected:
        void SetUp() override
        {
            CSampleTreeShellTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_GE(TreeAssets().m_asMaterials.size(), 2u);
        }
        CAtlasMakerDialog& Shown() { return ShowAtlasMaker(); }
        std::pair<SUnwrapKey, SUnwrapEntry*> EntryOf(CAtlasMakerDialog& dialog, int nMaterialId)
        {
            for (auto& [key, entry] : dialog.m_pAtlasPreview->m_mapEntries)
                if (key.MaterialID == nMaterialId)
                    return {key, &entry};
            return {SUnwrapKey(), nullptr};
        }
        void SelectOnly(CAtlasMakerDialog& dialog, int nMaterialId)
        {
            for (auto& [key, entry] : dialog.m_pAtlasPreview->m_mapEntries)
                entry.Selected = key.MaterialID == nMaterialId;
        }

};
} // namespace

// A row per plain material (a group gets none) with the material's weight and switches; a material moved, scaled
// or turned by hand brings its edit along under its atlas key, an untouched one none.
TEST_F(AtlasMakerRowsTest, RowsTakeThePlainMaterialsWithTheirSettingsAndHandEdits)
{
    std::string strGroup = "group";
    const int nGroup = TreeAssets().AddMaterial(strGroup, -1);
    TreeAssets().m_asMaterials[size_t(nGroup)].IsGroup = true;
    TreeAssets().RebuildIdMaps();
    CAssets::SMaterial& first = TreeAssets().m_asMaterials[0];
    first.Weight = 0.25f;
    first.FullHeight = true;
    first.UpdateMeshes = false;
    first.MakeUvArea = true;

    const struct
    {
            const char* szField;
            float CAssets::SMaterial::*pField;
            float fValue;
    } asEdits[] = {
        {"none", nullptr, 0.0f},
        {"TranslationX", &CAssets::SMaterial::TranslationX, 0.125f},
        {"TranslationY", &CAssets::SMaterial::TranslationY, -0.25f},
        {"ScaleX", &CAssets::SMaterial::ScaleX, 0.5f},
        {"ScaleY", &CAssets::SMaterial::ScaleY, 2.0f},
        {"Rotation", &CAssets::SMaterial::Rotation, 0.75f},
    };
    for (const auto& sEdit : asEdits)
    {
        SCOPED_TRACE(sEdit.szField);
        for (CAssets::SMaterial& material : TreeAssets().m_asMaterials)
        {
            material.TranslationX = material.TranslationY = material.Rotation = 0.0f;
            material.ScaleX = material.ScaleY = 1.0f;
        }
        if (sEdit.pField != nullptr)
            first.*sEdit.pField = sEdit.fValue;
        CAtlasMakerDialog dialog;
        ASSERT_EQ(dialog.m_vecRows.size(), TreeAssets().m_asMaterials.size() - 1);
        ASSERT_EQ(dialog.m_vecMaterials.size(), dialog.m_vecRows.size());
        for (const CAssets::SMaterial& material : dialog.m_vecMaterials)
            EXPECT_FALSE(material.IsGroup);
        const CAtlasMaterialChildWidget& row = *dialog.m_vecRows[0];
        EXPECT_EQ(row.m_pBox->title().toStdString(), first.Name);
        EXPECT_TRUE(row.m_pBox->isCheckable());
        EXPECT_TRUE(row.m_pBox->isChecked());
        EXPECT_EQ(row.m_pWeight->value(), 250);
        EXPECT_EQ(row.m_pWeight->minimum(), 0);
        EXPECT_EQ(row.m_pWeight->maximum(), 1000);
        EXPECT_TRUE(row.m_pFullHeight->isChecked());
        EXPECT_FALSE(row.m_pUpdateCutouts->isChecked());
        EXPECT_TRUE(row.m_pUVArea->isChecked());
        EXPECT_TRUE(dialog.m_vecRows[1]->m_pUpdateCutouts->isChecked() == TreeAssets().m_asMaterials[1].UpdateMeshes);

        const std::string strKey = std::to_string(first.ID) + "_0_0_0_0";
        if (sEdit.pField == nullptr)
        {
            EXPECT_TRUE(dialog.m_mapAdjustments.empty());
            continue;
        }
        ASSERT_EQ(dialog.m_mapAdjustments.size(), 1u);
        ASSERT_EQ(dialog.m_mapAdjustments.count(strKey), 1u);
        const SAtlasAdjustment& adjustment = dialog.m_mapAdjustments[strKey];
        EXPECT_EQ(adjustment.m_fX, first.TranslationX);
        EXPECT_EQ(adjustment.m_fY, first.TranslationY);
        EXPECT_EQ(adjustment.m_fScaleX, first.ScaleX);
        EXPECT_EQ(adjustment.m_fScaleY, first.ScaleY);
        EXPECT_EQ(adjustment.m_fRotation, first.Rotation);
        EXPECT_FALSE(adjustment.m_bFlag);
    }
    // The form: the panes cannot be collapsed away, the rows follow the area's width, a fresh row cuts out.
    CAtlasMakerDialog dialog;
    EXPECT_FALSE(dialog.m_pSplitter->childrenCollapsible());
    EXPECT_TRUE(dialog.scrollArea->widgetResizable());
    CAtlasMaterialChildWidget fresh(nullptr);
    EXPECT_TRUE(fresh.m_pUpdateCutouts->isChecked());
}

// The layout's settings, the quads that stand for the materials (the whole texture; a full-height row's twice as
// tall), a row switched off left out, and the row's weight handed to the unwrap.
TEST_F(AtlasMakerRowsTest, TheLayoutTakesEachCheckedRowsWholeTexture)
{
    CAtlasMakerDialog& dialog = Shown();
    ASSERT_GE(dialog.m_vecRows.size(), 2u);
    const int nFirst = dialog.m_vecMaterials[0].ID;
    const int nSecond = dialog.m_vecMaterials[1].ID;
    dialog.m_vecRows[0]->m_pFullHeight->setChecked(false);
    dialog.m_vecRows[1]->m_pFullHeight->setChecked(true);
    dialog.m_vecRows[0]->m_pWeight->setValue(750);
    // The first material's quad takes the size of its widest map's image.
    CAssets::SMaterial* pFirst = TreeAssets().FindMaterial(nFirst);
    ASSERT_NE(pFirst, nullptr);
    for (SMaterialMap& map : pFirst->Maps)
        map.TexSizeX = map.TexSizeY = 0.0f;
    pFirst->Maps[0].TexSizeX = 256.0f;
    pFirst->Maps[0].TexSizeY = 128.0f;
    pFirst->Maps[2].TexSizeX = 512.0f;
    pFirst->Maps[2].TexSizeY = 64.0f;
    dialog.RecomputeAtlas();
    EXPECT_FALSE(dialog.m_bUpdating);
    ASSERT_TRUE(dialog.m_pGeometry);
    const SExportSettings& settings = dialog.m_pGeometry->ExportSettings;
    EXPECT_EQ(settings.TextureSaveFormat, "PNG");
    EXPECT_EQ(settings.TextureAtlasResolution, 8192);
    EXPECT_EQ(settings.TextureMaxResolution, -1);
    EXPECT_FALSE(settings.TextureUnwrapUVs);
    EXPECT_FALSE(settings.TextureVariations);
    EXPECT_EQ(settings.AtlasInclude, 2);
    EXPECT_FALSE(settings.AtlasAllowSeparate);
    EXPECT_TRUE(settings.AtlasAllowVWrapping);
    EXPECT_FALSE(settings.AtlasMaterialSeparate);
    EXPECT_FALSE(settings.AtlasMaterialIgnoreSmoothLOD);
    EXPECT_TRUE(dialog.m_pGeometry->AtlasMaker);
    EXPECT_EQ(dialog.m_pAtlasPreview->m_pGeometry, dialog.m_pGeometry.get());
    EXPECT_EQ(dialog.m_pAtlasPreview->m_pModel, &m_pWindow->GetTreeModel());
    EXPECT_EQ(dialog.m_vecQuads.size(), dialog.m_vecRows.size());

    // The unwrap is set up for an atlas controlled per material, favouring the textures fully.
    const SUnwrapSettings& unwrap = GetUnwrapSettings();
    EXPECT_EQ(unwrap.m_nFavorSlider, 100);
    EXPECT_TRUE(unwrap.m_bAtlas);
    EXPECT_EQ(unwrap.m_eControlMode, SUnwrapSettings::eControlMaterial);
    const auto nRow = static_cast<size_t>(TreeAssets().m_mapMaterialIds.at(nFirst));
    ASSERT_LT(nRow, GetUnwrapSettings().m_vecRows.size());
    EXPECT_EQ(GetUnwrapSettings().m_vecRows[nRow].m_nScale, 750);

    const struct
    {
            int nMaterial;
            float fTop;
    } asRows[] = {{nFirst, 1.0f}, {nSecond, 2.0f}};
    for (const auto& sRow : asRows)
    {
        SCOPED_TRACE(sRow.nMaterial);
        const SUnwrapEntry* pEntry = EntryOf(dialog, sRow.nMaterial).second;
        ASSERT_NE(pEntry, nullptr);
        ASSERT_EQ(pEntry->Items.size(), 1u);
        const STreeGeometryItem& item = *pEntry->Items[0];
        const float T = sRow.fTop;
        const std::vector<OxaVec2> vecExpected = {OxaVec2(0, 0), OxaVec2(1, 0), OxaVec2(1, T),
                                                  OxaVec2(0, 0), OxaVec2(1, T), OxaVec2(0, T)};
        ASSERT_EQ(item.PreviewCoords.size(), vecExpected.size());
        for (size_t j = 0; j < vecExpected.size(); ++j)
        {
            EXPECT_EQ(item.PreviewCoords[j].x, vecExpected[j].x) << j;
            EXPECT_EQ(item.PreviewCoords[j].y, vecExpected[j].y) << j;
        }
        EXPECT_EQ(item.RawCoords.size(), vecExpected.size());
        ASSERT_NE(item.Skin, nullptr);
        EXPECT_EQ(item.Skin->m_pVertices[0].in_vPosition.x, 0.0f);
        EXPECT_EQ(item.Skin->m_pVertices[2].in_vPosition.x, item.Skin->m_pVertices[1].in_vPosition.x);
        EXPECT_EQ(item.Skin->m_pVertices[2].in_vPosition.y, item.Skin->m_pVertices[3].in_vPosition.y);
        EXPECT_EQ(item.Skin->m_pVertices[1].in_vPosition.y, 0.0f);
        if (sRow.nMaterial == nFirst)
        {
            EXPECT_EQ(item.Skin->m_pVertices[2].in_vPosition.x, 512.0f);
            EXPECT_EQ(item.Skin->m_pVertices[2].in_vPosition.y, 64.0f);
        }
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_EQ(item.Skin->m_pVertices[v].in_vPosition.z, 0.0f) << v;
            EXPECT_EQ(item.Skin->m_pVertices[v].in_vPosition.w, 1.0f) << v; // points, not directions
        }
    }

    dialog.m_vecRows[1]->m_pBox->setChecked(false);
    dialog.RecomputeAtlas();
    EXPECT_EQ(EntryOf(dialog, nSecond).second, nullptr);
    EXPECT_NE(EntryOf(dialog, nFirst).second, nullptr);
}

// The dialog opens on the translate tool; picking a tool button sets the view's tool, and a tool the view
// switched to (by its keys) checks its button alone.
TEST_F(AtlasMakerRowsTest, ToolButtonsAndTheViewsToolStayInStep)
{
    CAtlasMakerDialog& dialog = Shown();
    EXPECT_TRUE(dialog.m_pTranslate->isChecked());
    EXPECT_EQ(dialog.m_pAtlasPreview->GetTool(), 0);
    const std::vector<std::pair<QToolButton*, int>> vecTools = {{dialog.m_pRotate, 1},       {dialog.m_pScale, 3},
                                                                {dialog.m_pScaleUniform, 2}, {dialog.m_pTranslate, 0},
                                                                {dialog.m_pScaleUniform, 2}, {dialog.m_pRotate, 1}};
    for (const auto& [pButton, nTool] : vecTools)
    {
        pButton->setChecked(true);
        EXPECT_EQ(dialog.m_pAtlasPreview->GetTool(), nTool) << pButton->objectName().toStdString();
    }
    for (const auto& [pButton, nTool] : vecTools)
    {
        dialog.m_pAtlasPreview->SetTool(nTool);
        dialog.AtlasToolChanged();
        for (QToolButton* pOther : {dialog.m_pTranslate, dialog.m_pRotate, dialog.m_pScaleUniform, dialog.m_pScale})
            EXPECT_EQ(pOther->isChecked(), pOther == pButton) << nTool << " " << pOther->objectName().toStdString();
    }
}

// The manual fields show the selected entry: a full-height one its move and width at full height, unturned; any
// other its transformed corners and turn; none selected gives zeros.
TEST_F(AtlasMakerRowsTest, TheManualFieldsShowTheSelectedEntry)
{
    CAtlasMakerDialog& dialog = Shown();
    dialog.m_vecRows[1]->m_pFullHeight->setChecked(true);
    dialog.RecomputeAtlas();
    const int nFirst = dialog.m_vecMaterials[0].ID;
    const int nTall = dialog.m_vecMaterials[1].ID;
    SUnwrapEntry* pTall = EntryOf(dialog, nTall).second;
    SUnwrapEntry* pFirst = EntryOf(dialog, nFirst).second;
    ASSERT_NE(pTall, nullptr);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(pTall->FullHeight);
    pTall->Translation[0] = 0.125f;
    pTall->Scale[0] = 0.5f;
    pTall->Rotation = 0.3f;
    pFirst->Translation[0] = 0.0625f;
    pFirst->Translation[1] = 0.125f;
    pFirst->Scale[0] = 0.75f;
    pFirst->Rotation = 0.25f;

    auto fields = [&]() {
        return std::vector<double>{dialog.m_pManualX->value(), dialog.m_pManualY->value(), dialog.m_pManualW->value(),
                                   dialog.m_pManualH->value(), dialog.m_pManualRot->value()};
    };
    SelectOnly(dialog, nTall);
    dialog.ItemTransformed();
    EXPECT_FALSE(dialog.m_bUpdating);
    std::vector<double> vecExpected = {pTall->Position[0] + 0.125, 0.0, pTall->Size[0] * 0.5, 1.0, 0.0};
    std::vector<double> vecSeen = fields();
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(vecSeen[k], vecExpected[k], 1e-3) << "full height, field " << k;

    SelectOnly(dialog, nFirst);
    dialog.ItemTransformed();
    OxaVec2 a, b, c;
    AtlasEntryCorners(*pFirst, a, b, c);
    ASSERT_GT(a.x, 0.01f);
    ASSERT_GT(a.y, 0.01f);
    vecExpected = {a.x, a.y, std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - a.x, c.y - a.y), 0.25};
    vecSeen = fields();
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(vecSeen[k], vecExpected[k], 1e-3) << "turned, field " << k;

    SelectOnly(dialog, -12345);
    dialog.ItemTransformed();
    for (const double fValue : fields())
        EXPECT_EQ(fValue, 0.0);
}

// The rows' weight and switches and the hand edits go into the tree's materials that the layout holds, every
// such row's; a row switched off leaves its material as it was.
TEST_F(AtlasMakerRowsTest, StoredSettingsReachTheTreesLaidOutMaterials)
{
    CAtlasMakerDialog& dialog = Shown();
    ASSERT_GE(dialog.m_vecRows.size(), 2u);
    const int nFirst = dialog.m_vecMaterials[0].ID;
    const int nSecond = dialog.m_vecMaterials[1].ID;
    dialog.m_vecRows[1]->m_pBox->setChecked(false);
    dialog.RecomputeAtlas();
    const float fSecondWeight = TreeAssets().FindMaterial(nSecond)->Weight;
    CAtlasMaterialChildWidget& row = *dialog.m_vecRows[0];
    row.m_pWeight->setValue(375);
    row.m_pFullHeight->setChecked(true);
    row.m_pUpdateCutouts->setChecked(false);
    row.m_pUVArea->setChecked(true);
    dialog.m_vecRows[1]->m_pWeight->setValue(125);
    const auto [key, pEntry] = EntryOf(dialog, nFirst);
    ASSERT_NE(pEntry, nullptr);
    SAtlasAdjustment& adjustment = dialog.m_mapAdjustments[key.AdjustmentKey()];
    adjustment.m_fX = 0.125f;
    adjustment.m_fY = -0.0625f;
    adjustment.m_fScaleX = 0.5f;
    adjustment.m_fScaleY = 1.5f;
    adjustment.m_fRotation = 0.25f;

    dialog.StoreSettingsInTree();
    const CAssets::SMaterial& material = *TreeAssets().FindMaterial(nFirst);
    EXPECT_FLOAT_EQ(material.Weight, 0.375f);
    EXPECT_TRUE(material.FullHeight);
    EXPECT_FALSE(material.UpdateMeshes);
    EXPECT_TRUE(material.MakeUvArea);
    EXPECT_EQ(material.TranslationX, 0.125f);
    EXPECT_EQ(material.TranslationY, -0.0625f);
    EXPECT_EQ(material.ScaleX, 0.5f);
    EXPECT_EQ(material.ScaleY, 1.5f);
    EXPECT_EQ(material.Rotation, 0.25f);
    EXPECT_EQ(TreeAssets().FindMaterial(nSecond)->Weight, fSecondWeight);

    // Without an edit under its key the material takes the neutral one.
    dialog.m_mapAdjustments.clear();
    dialog.StoreSettingsInTree();
    EXPECT_EQ(material.TranslationX, 0.0f);
    EXPECT_EQ(material.ScaleY, 1.0f);
    EXPECT_EQ(material.Rotation, 0.0f);

    // Every laid-out row is stored, not only the first.
    dialog.m_vecRows[1]->m_pBox->setChecked(true);
    dialog.RecomputeAtlas();
    ASSERT_NE(EntryOf(dialog, nSecond).second, nullptr);
    dialog.StoreSettingsInTree();
    EXPECT_FLOAT_EQ(TreeAssets().FindMaterial(nSecond)->Weight, 0.125f);
}

// A chosen atlas file names the format its images are written in by its extension (only the extension, even
// with dots in the folder's name).
TEST_F(AtlasMakerRowsTest, TheChosenFilesExtensionIsTheSaveFormat)
{
    CAtlasMakerDialog& dialog = Shown();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("my.atlases")));
    dialog.RecomputeAtlas(folder.filePath(QStringLiteral("my.atlases/leaves.tga")));
    ASSERT_TRUE(dialog.m_pGeometry);
    EXPECT_EQ(QString::fromStdString(dialog.m_pGeometry->ExportSettings.TextureSaveFormat).toLower(), "tga");
}
