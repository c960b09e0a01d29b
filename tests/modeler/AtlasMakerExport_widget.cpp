// The atlas maker's actions on a real main window with a copy of the sample tree: the UV-areas file of
// "Separate meshes" byte for byte (under a decimal-comma locale too), the atlas model of "GVM file" with its one
// material, the questions before a file is replaced, the refusal to overwrite an open tree, and the slots that
// follow the view's selection.
#include "DecimalCommaLocale.h"
#include "SampleTreeShellFixture.h"
#include "document/TreeDocument.h"
#include "export_dialog/AtlasMakerDialog.h"
#include "export_dialog/AtlasPreview.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaXMLFileWriter.h"
#include "property_pane/Sliders.h"
#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <cmath>

namespace
{
class AtlasMakerExportTest : public CSampleTreeShellTest
{
    protected:
        CAtlasMakerDialog& Dialog() { return ShowAtlasMaker(); }
        // Only the rows whose materials are named keep their switch on; the layout is made again.
        void KeepRows(CAtlasMakerDialog& dialog, size_t nRows)
        {
            for (size_t i = 0; i < dialog.m_vecRows.size(); ++i)
            {
                dialog.m_vecRows[i]->m_pBox->setChecked(i < nRows);
                dialog.m_vecRows[i]->m_pUVArea->setChecked(i < nRows);
                dialog.m_vecRows[i]->m_pUpdateCutouts->setChecked(false);
            }
            dialog.RecomputeAtlas();
        }
        const SUnwrapEntry& EntryOf(CAtlasMakerDialog& dialog, int nMaterialId)
        {
            for (const auto& [key, entry] : dialog.m_pAtlasPreview->m_mapEntries)
                if (key.MaterialID == nMaterialId)
                    return entry;
            ADD_FAILURE() << "no entry of material " << nMaterialId;
            static const SUnwrapEntry none;
            return none;
        }
        static QByteArray Read(const QString& strPath)
        {
            QFile file(strPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        static QString G(float f) { return QString::number(static_cast<double>(f), 'g', 6); }
        // One UVArea line of the file from the name as written and eight corners.
        static QString Line(const QString& strName, const float (&af)[8])
        {
            return QStringLiteral("\t<UVArea Name=\"%1\" X0=\"%2\" Y0=\"%3\" X1=\"%4\" Y1=\"%5\" X2=\"%6\" Y2=\"%7\" "
                                  "X3=\"%8\" Y3=\"%9\" />\n")
                .arg(strName, G(af[0]), G(af[1]), G(af[2]), G(af[3]), G(af[4]), G(af[5]), G(af[6]), G(af[7]));
        }
        void Export(CAtlasMakerDialog& dialog, const QString& strFile)
        {
            m_listChosen.append(QStringList{strFile});
            dialog.Export();
        }

};

// "Separate meshes": the UV-areas file beside the atlas (the chosen name's blank kept), names escaped, an entry
// turned by hand with its turned corners; no model file, no question, the settings stored and the dialog closed.
TEST_F(AtlasMakerExportTest, SeparateMeshesWriteTheUvAreasFileByteForByte)
{
    for (const bool bComma : {false, true})
    {
        SCOPED_TRACE(bComma ? "decimal comma" : "C locale");
        std::unique_ptr<CDecimalCommaLocale> pComma;
        if (bComma)
        {
            pComma = std::make_unique<CDecimalCommaLocale>();
            if (!pComma->IsActive())
                GTEST_SKIP() << "no locale with a decimal comma on this machine";
        }
        ASSERT_GE(TreeAssets().m_asMaterials.size(), 2u);
        CAtlasMakerDialog& dialog = Dialog();
        ASSERT_GE(dialog.m_vecRows.size(), 2u);
        dialog.m_vecMaterials[0].Name = "Bark & \"moss\"";
        dialog.m_pMeshOutput->setCurrentIndex(1);
        KeepRows(dialog, 2);
        const int nFirst = dialog.m_vecMaterials[0].ID;
        const int nSecond = dialog.m_vecMaterials[1].ID;
        // The second entry turned a quarter by hand.
        for (auto& [key, entry] : dialog.m_pAtlasPreview->m_mapEntries)
            entry.Selected = key.MaterialID == nSecond;
        dialog.m_pAtlasPreview->SetSelectedRotate(static_cast<float>(M_PI / 2.0));
        m_vecBoxes.clear();
        const size_t nUndo = m_pWindow->GetUndoStack().size();

        const QString strImage = m_folder.FilePath(bComma ? "trees/my atlas2.tga" : "trees/my atlas.tga");
        Export(dialog, strImage);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(m_vecBoxes.empty()) << (m_vecBoxes.empty() ? "" : m_vecBoxes[0].m_strText.toStdString());
        EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath(bComma ? "trees/my atlas2.gvm" : "trees/my atlas.gvm")));
        EXPECT_TRUE(QFileInfo::exists(strImage));
        EXPECT_EQ(m_pWindow->GetUndoStack().size(), nUndo + 1);
        EXPECT_EQ(CTreeDocument::GetNewestLabel(m_pWindow->GetUndoStack()), "atlas settings");

        const SUnwrapEntry& a = EntryOf(dialog, nFirst);
        const SUnwrapEntry& b = EntryOf(dialog, nSecond);
        EXPECT_NEAR(b.Rotation, M_PI / 2.0, 1e-5);
        const float x = a.Position[0], y = a.Position[1], w = a.Size[0], h = a.Size[1];
        const float afFirst[8] = {x, y, x + w, y, x + w, y + h, x, y + h};
        // A quarter turn to the left: the texture's origin lands at the cell's lower right.
        const float bx = b.Position[0], by = b.Position[1], bw = b.Size[0], bh = b.Size[1];
        const float afSecond[8] = {bx + bw, by, bx + bw, by + bh, bx, by + bh, bx, by};
        const QString strName = QString::fromStdString(EscapeXmlText(dialog.m_vecMaterials[1].Name));
        QByteArray expected("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Grovanith UV Areas -->\n"
                            "<UVAreas>\n");
        expected += Line(QStringLiteral("Bark &amp; &quot;moss&quot;"), afFirst).toUtf8();
        QByteArray actual =
            Read(m_folder.FilePath(bComma ? "trees/my atlas2_UvAreas.xml" : "trees/my atlas_UvAreas.xml"));
        // The turned corners agree to the float rounding of the placement: compare the second line by value.
        const int nSecondLine = actual.indexOf("\t<UVArea", actual.indexOf("\t<UVArea") + 1);
        ASSERT_GT(nSecondLine, 0) << actual.toStdString();
        EXPECT_EQ(actual.left(nSecondLine), expected);
        const QByteArray second = actual.mid(nSecondLine);
        EXPECT_TRUE(second.startsWith(("\t<UVArea Name=\"" + strName + "\" X0=\"").toUtf8())) << second.toStdString();
        EXPECT_TRUE(second.endsWith(" />\n</UVAreas>\n")) << second.toStdString();
        EXPECT_EQ(second.count('\n'), 2);
        const char* const aszNames[8] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3"};
        for (int k = 0; k < 8; ++k)
        {
            const int nAt = second.indexOf(QByteArray(" ") + aszNames[k] + "=\"");
            ASSERT_GE(nAt, 0);
            const QByteArray value = second.mid(nAt + 5, second.indexOf('"', nAt + 5) - nAt - 5);
            EXPECT_FALSE(value.contains(',')) << value.toStdString();
            EXPECT_NEAR(value.toDouble(), afSecond[k], 1e-4) << aszNames[k];
        }
        m_pDialog.reset();
    }
}

// "GVM file": the chosen name gives the material "my_atlas" with the ID the library gave it, the UV areas in the
// material, and the open question; a file already there is asked about first and No writes nothing.
TEST_F(AtlasMakerExportTest, TheAtlasModelHoldsTheAtlasMaterialAndReplacingIsAskedFirst)
{
    CAtlasMakerDialog& dialog = Dialog();
    dialog.m_vecRows[0]->m_pFullHeight->setChecked(true);
    KeepRows(dialog, 1);
    const QString strImage = m_folder.FilePath("trees/my atlas.tga");
    const QString strModel = m_folder.FilePath("trees/my atlas.gvm");
    {
        QFile old(strModel);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    m_vecBoxes.clear();
    m_listAnswers = {MessageBoxFlags::c_nNo};
    Export(dialog, strImage);
    ASSERT_EQ(m_vecBoxes.size(), 1u);
    EXPECT_TRUE(m_vecBoxes[0].m_strText.contains(strModel)) << m_vecBoxes[0].m_strText.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(QFileInfo::exists(strImage));
    EXPECT_EQ(Read(strModel), QByteArray("old"));

    m_vecBoxes.clear();
    m_listAnswers = {MessageBoxFlags::c_nYes, MessageBoxFlags::c_nNo};
    Export(dialog, strImage);
    ASSERT_EQ(m_vecBoxes.size(), 2u);
    EXPECT_EQ(m_vecBoxes[1].m_strText, QStringLiteral("Do you wish to open the exported GVM now?"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QFileInfo::exists(strImage));
    // Lookups of the active tree window are the current tab's again.
    EXPECT_EQ(m_pMain->FindActiveTreeWindow(true), m_pWindow);
    EXPECT_EQ(SubWindows().size(), 1);
    // The row's settings went into the tree's material.
    for (const CAssets::SMaterial& material : TreeAssets().m_asMaterials)
        if (material.ID == dialog.m_vecMaterials[0].ID)
        {
            EXPECT_TRUE(material.FullHeight);
            EXPECT_TRUE(material.MakeUvArea);
        }

    CTreeWindow atlas;
    atlas.AddDisplayObject(&atlas.GetModel());
    ASSERT_TRUE(atlas.OpenModelFile(strModel.toStdString(), true));
    const CAssets::SMaterial* pAtlas = nullptr;
    for (const CAssets::SMaterial& material : atlas.GetTreeModel().GetAssets().m_asMaterials)
        if (material.Name == "my_atlas")
            pAtlas = &material;
    ASSERT_NE(pAtlas, nullptr);
    EXPECT_EQ(atlas.GetTreeModel().GetAssets().m_asMaterials.size(), 1u); // the default scene holds no other
    ASSERT_EQ(pAtlas->UVAreas.size(), 1u);
    EXPECT_EQ(pAtlas->UVAreas[0].Name, dialog.m_vecMaterials[0].Name);
    const SUnwrapEntry& e = EntryOf(dialog, dialog.m_vecMaterials[0].ID);
    EXPECT_FLOAT_EQ(pAtlas->UVAreas[0].Corner2X, e.Position[0] + e.Size[0]);
    EXPECT_FLOAT_EQ(pAtlas->UVAreas[0].Corner2Y, e.Position[1] + e.Size[1]);
}

// The cut-outs go into the atlas tree under the atlas material, named from the material cleaned to one file-name
// component: the first as its cut-out, the further ones (an unknown one giving nothing) as supplemental ones.
TEST_F(AtlasMakerExportTest, CutoutsJoinTheAtlasMaterialUnderCleanedNames)
{
    // A one-triangle mesh asset of the tree to be carried over.
    std::string strMesh = "card";
    CAssets::SMesh& card = TreeAssets().m_asMeshes[static_cast<size_t>(TreeAssets().AddMesh(strMesh, -1))];
    card.Embedded = true;
    SMeshLod& lod = card.Lods[0];
    lod.Vertices.resize(3);
    lod.Vertices[1].Position.x = lod.Vertices[1].TexCoord.x = 1.0f;
    lod.Vertices[2].Position.y = lod.Vertices[2].TexCoord.y = 1.0f;
    lod.Indices = {0, 1, 2};
    const int nMesh = card.ID;
    TreeAssets().RebuildIdMaps();
    CAtlasMakerDialog& dialog = Dialog();
    KeepRows(dialog, 1);
    dialog.m_vecRows[0]->m_pUpdateCutouts->setChecked(true);
    dialog.m_vecMaterials[0].Name = "a/b c";
    dialog.m_vecMaterials[0].CutoutMeshID = nMesh;
    dialog.m_vecMaterials[0].SupplementalCutoutMeshIDs = {987654, nMesh};
    m_listAnswers = {MessageBoxFlags::c_nNo}; // the atlas tree is not opened
    Export(dialog, m_folder.FilePath("trees/cut.png"));
    ASSERT_FALSE(dialog.isVisible());

    CTreeWindow atlas;
    atlas.AddDisplayObject(&atlas.GetModel());
    ASSERT_TRUE(atlas.OpenModelFile(m_folder.FilePathUtf8("trees/cut.gvm"), true));
    const CAssets& assets = atlas.GetTreeModel().GetAssets();
    ASSERT_EQ(assets.m_asMaterials.size(), 1u);
    const CAssets::SMaterial& material = assets.m_asMaterials.front();
    std::map<int, std::string> mapMeshes;
    for (const CAssets::SMesh& mesh : assets.m_asMeshes)
        mapMeshes[mesh.ID] = mesh.Name;
    ASSERT_EQ(mapMeshes.count(material.CutoutMeshID), 1u);
    EXPECT_EQ(mapMeshes[material.CutoutMeshID], "a_b_c_Cutout1");
    // The unknown mesh (the first supplemental, number 2) adds nothing; the second is number 3.
    ASSERT_EQ(material.SupplementalCutoutMeshIDs.size(), 1u);
    EXPECT_EQ(mapMeshes[material.SupplementalCutoutMeshIDs[0]], "a_b_c_Cutout3");
    EXPECT_EQ(mapMeshes.size(), 2u);

    // With separate meshes the cut-outs are OBJ files beside the atlas, every triangle of the level written.
    CAtlasMakerDialog& separate = Dialog();
    KeepRows(separate, 1);
    separate.m_pMeshOutput->setCurrentIndex(1);
    separate.m_vecRows[0]->m_pUpdateCutouts->setChecked(true);
    separate.m_vecMaterials[0].Name = "a/b c";
    separate.m_vecMaterials[0].CutoutMeshID = nMesh;
    separate.m_vecMaterials[0].SupplementalCutoutMeshIDs.clear();
    Export(separate, m_folder.FilePath("trees/cut2.png"));
    const QByteArray obj = Read(m_folder.FilePath("trees/a_b_c_Cutout1.obj"));
    EXPECT_EQ(obj.count("\nf "), 1) << obj.toStdString();
    EXPECT_EQ(obj.count("\nvt "), 3) << obj.toStdString();
}

// The model file of an open tree is never replaced: a warning, nothing written, the dialog stays.
TEST_F(AtlasMakerExportTest, TheFileOfAnOpenTreeIsRefused)
{
    CAtlasMakerDialog& dialog = Dialog();
    const QByteArray before = Read(m_strTree);
    m_vecBoxes.clear();
    Export(dialog, m_folder.FilePath("trees/tree.png"));
    ASSERT_EQ(m_vecBoxes.size(), 1u);
    EXPECT_EQ(m_vecBoxes[0].m_nKind, 2); // a warning
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("trees/tree.png")));
    EXPECT_EQ(Read(m_strTree), before);
}

TEST_F(AtlasMakerExportTest, CutoutNamesAreOneFileNameComponent)
{
    const std::pair<const char*, const char*> aCases[] = {
        {"leaf", "leaf"}, {"a/b\\c:d", "a_b_c_d"}, {".", "_"},    {"..", "_"},
        {"", "Atlas"},    {"x\ty\x7f", "x_y_"},    {"...", "..."}};
    for (const auto& [szIn, szOut] : aCases)
        EXPECT_EQ(CAtlasMakerDialog::CleanNameComponent(szIn), szOut) << szIn;
}

// The slots behind the selection: the manual fields only with exactly one entry, the reset of the selected entry
// alone (or all), a full-height entry that takes no rotation, "Reset weights", Cancel without changes.
TEST_F(AtlasMakerExportTest, TheSlotsFollowTheSelection)
{
    CAtlasMakerDialog& dialog = Dialog();
    ASSERT_GE(dialog.m_vecRows.size(), 2u);
    dialog.m_vecRows[1]->m_pFullHeight->setChecked(true);
    dialog.RecomputeAtlas();
    CAtlasPreview& view = *dialog.m_pAtlasPreview;
    ASSERT_GE(view.m_mapEntries.size(), 2u);
    const std::vector<CDoubleSpinBox*> vecFields = {dialog.m_pManualX, dialog.m_pManualY, dialog.m_pManualW,
                                                    dialog.m_pManualH, dialog.m_pManualRot};
    auto select = [&](const std::vector<int>& ids) {
        for (auto& [key, entry] : view.m_mapEntries)
            entry.Selected = std::find(ids.begin(), ids.end(), key.MaterialID) != ids.end();
        dialog.PreviewSelected();
    };
    const int nFirst = dialog.m_vecMaterials[0].ID;
    const int nTall = dialog.m_vecMaterials[1].ID;
    const std::vector<std::pair<std::vector<int>, bool>> vecCases = {
        {{}, false}, {{nFirst}, true}, {{nFirst, nTall}, false}};
    for (const auto& [ids, bEnabled] : vecCases)
    {
        select(ids);
        for (CDoubleSpinBox* pField : vecFields)
            EXPECT_EQ(pField->isEnabled(), bEnabled) << ids.size();
    }
    select({nFirst});
    EXPECT_FALSE(dialog.m_vecRows[0]->m_pBox->styleSheet().isEmpty());
    EXPECT_TRUE(dialog.m_vecRows[1]->m_pBox->styleSheet().isEmpty());

    // Both entries moved; the reset with one selected takes back only its move, with none selected all.
    for (auto& [key, entry] : view.m_mapEntries)
        entry.Translation[0] = 0.1f;
    view.ResetAtlasAdjustments();
    EXPECT_EQ(EntryOf(dialog, nFirst).Translation[0], 0.0f);
    EXPECT_EQ(EntryOf(dialog, nTall).Translation[0], 0.1f);
    select({});
    view.ResetAtlasAdjustments();
    EXPECT_EQ(EntryOf(dialog, nTall).Translation[0], 0.0f);

    // The full-height entry keeps no rotation, from the view's slot or from the field.
    select({nTall});
    ASSERT_TRUE(EntryOf(dialog, nTall).FullHeight);
    view.SetSelectedRotate(0.5f);
    EXPECT_EQ(EntryOf(dialog, nTall).Rotation, 0.0f);
    dialog.m_pManualRot->setValue(0.5);
    emit dialog.m_pManualRot->editingFinished();
    EXPECT_EQ(EntryOf(dialog, nTall).Rotation, 0.0f);
    select({nFirst});
    dialog.m_pManualRot->setValue(0.25);
    emit dialog.m_pManualRot->editingFinished();
    EXPECT_FLOAT_EQ(EntryOf(dialog, nFirst).Rotation, 0.25f);
    EXPECT_NEAR(dialog.m_pManualRot->value(), 0.25, 1e-6);
    // The width and the height fields each scale the selected entry along their own side.
    for (int k = 0; k < 2; ++k)
    {
        CDoubleSpinBox* pField = k == 0 ? dialog.m_pManualW : dialog.m_pManualH;
        const float fScale = EntryOf(dialog, nFirst).Scale[k];
        pField->setValue(pField->value() / 2.0);
        emit pField->editingFinished();
        EXPECT_NE(EntryOf(dialog, nFirst).Scale[k], fScale) << k;
    }

    // The view draws each item's two triangles.
    for (const auto& [key, entry] : view.m_mapEntries)
        for (const STreeGeometryItem* pItem : entry.Items)
            EXPECT_EQ(pItem->PreviewCoords.size(), 6u);

    // A weight moved through the interface counts as a change; a recompute asked for by the program does not.
    dialog.m_bChanged = false;
    dialog.AtlasNeedsRecompute();
    EXPECT_FALSE(dialog.m_bChanged);
    dialog.m_vecRows[0]->m_pWeight->setValue(100);
    EXPECT_TRUE(dialog.m_bChanged);
    dialog.ResetWeights();
    for (const CAtlasMaterialChildWidget* pRow : dialog.m_vecRows)
        EXPECT_EQ(pRow->m_pWeight->value(), 500);

    // Nothing changed through a signal: Cancel closes without a question.
    dialog.m_bChanged = false;
    m_vecBoxes.clear();
    dialog.Cancel();
    EXPECT_TRUE(m_vecBoxes.empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
} // namespace
