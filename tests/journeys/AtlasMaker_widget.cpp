// A user makes a texture atlas of the sample tree's materials with Tools > "Atlas creator...": the atlas is laid
// out and drawn, a cell is picked, moved and the tools switched, a weight change lays it out again, Cancel asks
// before it forgets, and Ok renders the atlas image and stores the hand edit in the materials with one undo step.
// A second journey follows the computation: texture sizes, full height, hand edits across recomputes, the
// output format and resolution, and what the materials' stored settings give.
#include "JourneyFixture.h"
#include "ModalAnswers.h"
#include "document/TreeDocument.h"
#include "export_dialog/AtlasEntryMath.h"
#include "export_dialog/AtlasMakerDialog.h"
#include "export_dialog/AtlasPreview.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapSettings.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "property_pane/Sliders.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace
{
class CAtlasMakerJourney : public CJourneyTest
{
    protected:
        // The widget point of an atlas coordinate in the view (the atlas square centred in it at zoom 1).
        static QPoint ViewPoint(const CAtlasPreview& view, float u, float v)
        {
            const int m = std::min(view.width(), view.height());
            const int ox = (view.width() - m) / 2;
            const int oy = (view.height() - m) / 2;
            return QPoint(ox + static_cast<int>(u * m), oy + static_cast<int>((1.0f - v) * m));
        }
        static QPoint CellCentre(const CAtlasPreview& view, const SUnwrapEntry& e)
        {
            return ViewPoint(view, e.Position[0] + e.Translation[0] + e.Size[0] / 2.0f,
                             e.Position[1] + e.Translation[1] + e.Size[1] / 2.0f);
        }
        // Pixels that are neither the grey surround nor the black atlas ground.
        static int CellPixels(const QImage& image)
        {
            return CountPixelsWhere(image, [](QRgb c) {
                const int r = qRed(c), g = qGreen(c), b = qBlue(c);
                return std::max({r, g, b}) > 24 && !(std::abs(r - 128) < 4 && std::abs(g - 128) < 4 && std::abs(b - 128) < 4);
            });
        }
        static size_t PlainMaterials(CTreeModel& model)
        {
            size_t n = 0;
            for (const CAssets::SMaterial& material : model.GetAssets().m_asMaterials)
                n += !material.IsGroup;
            return n;
        }
        // Runs the atlas maker from the Tools menu with the steps; false when it did not come up and close.
        bool RunMaker(const std::function<void(CAtlasMakerDialog&)>& fnSteps)
        {
            bool bRan = false;
            WhenModalOpens<CAtlasMakerDialog>([&](CAtlasMakerDialog* pDialog) {
                bRan = true;
                fnSteps(*pDialog);
                if (pDialog->isVisible())
                    pDialog->reject();
            });
            Main().actionAtlas_creator->trigger();
            return bRan;
        }
        CAssets::SMaterial* Material(int nId)
        {
            for (CAssets::SMaterial& material : ActiveModel().GetAssets().m_asMaterials)
                if (material.ID == nId)
                    return &material;
            return nullptr;
        }
};
} // namespace

TEST_F(CAtlasMakerJourney, TheAtlasIsDrawnEditedCancelledAndExported)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(Main().actionAtlas_creator->isVisible());
    EXPECT_TRUE(Main().actionAtlas_creator->isEnabled());
    const std::vector<CAssets::SMaterial> vecBefore = ActiveModel().GetAssets().m_asMaterials;
    int nAnswer = MessageBoxFlags::c_nNo;
    MainWindow::SetMessageBoxHook([&](int, const QString& strText, int, int) {
        m_vecBoxTexts.push_back(strText);
        return nAnswer;
    });

    ASSERT_TRUE(RunMaker([&](CAtlasMakerDialog& dialog) {
        CAtlasPreview& view = *dialog.m_pAtlasPreview;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Atlas Creator"));
        EXPECT_EQ(dialog.m_vecRows.size(), PlainMaterials(ActiveModel()));
        EXPECT_EQ(GetUnwrapSettings().GetSize(), 8192); // the view's layout, whatever the combo shows
        QImage picture;
        ASSERT_TRUE(QTest::qWaitFor([&]() {
            picture = view.grabFramebuffer();
            return CellPixels(picture) > 1000;
        }, 30000));
        SaveStep("1-opened", dialog.grab().toImage());
        SaveStep("1-opened-view", picture);
        ASSERT_FALSE(view.m_mapEntries.empty());

        // A click on the first cell: its halo and the fields with its position.
        const SUnwrapKey key = view.m_mapEntries.begin()->first;
        Click(&view, CellCentre(view, view.m_mapEntries.begin()->second));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return view.m_mapEntries.at(key).Selected; }, 5000));
        picture = view.grabFramebuffer();
        SaveStep("2-selected", picture);
        EXPECT_GT(CountPixels(picture, QColor(255, 255, 0), 8), 50);
        EXPECT_TRUE(dialog.m_pManualX->isEnabled());
        const OxaVec2 a = AtlasEntryTransform(view.m_mapEntries.at(key), OxaVec2(view.m_mapEntries.at(key).BoxMin[0],
                                                                                 view.m_mapEntries.at(key).BoxMin[1]));
        EXPECT_NEAR(dialog.m_pManualX->value(), a.x, 0.001);
        EXPECT_NEAR(dialog.m_pManualY->value(), a.y, 0.001);

        // Dragged with the translate tool: X follows.
        const double fX = dialog.m_pManualX->value();
        const QPoint ptFrom = CellCentre(view, view.m_mapEntries.at(key));
        Drag(&view, Qt::LeftButton, ptFrom, ptFrom + QPoint(30, 0));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.m_pManualX->value() > fX + 0.01; }, 5000));
        SaveStep("3-moved", view.grabFramebuffer());

        // E: the rotate tool, its button checked.
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_E);
        EXPECT_TRUE(dialog.m_pRotate->isChecked());
        EXPECT_EQ(view.GetTool(), 1);

        // Three weight moves within a moment: one new layout, and the dialog counts as changed.
        const int nComputes = dialog.m_nRecomputeCount;
        CClickSlider* pWeight = dialog.m_vecRows.front()->m_pWeight;
        for (int nValue : {100, 200, 300})
            pWeight->setValue(nValue);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.m_nRecomputeCount > nComputes; }, 5000));
        Pause(700);
        EXPECT_EQ(dialog.m_nRecomputeCount, nComputes + 1);
        EXPECT_TRUE(dialog.m_bChanged);
        SaveStep("4-reweighted", view.grabFramebuffer());

        // Cancel: the question, answered No; the dialog closes.
        dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
        ASSERT_EQ(m_vecBoxTexts.size(), 1u);
        EXPECT_TRUE(m_vecBoxTexts.back().startsWith(QStringLiteral("Changes were made to this atlas")));
        EXPECT_FALSE(dialog.isVisible());
    }));
    const std::vector<CAssets::SMaterial>& vecAfter = ActiveModel().GetAssets().m_asMaterials;
    ASSERT_EQ(vecAfter.size(), vecBefore.size());
    for (size_t i = 0; i < vecAfter.size(); ++i)
    {
        EXPECT_EQ(vecAfter[i].Weight, vecBefore[i].Weight);
        EXPECT_EQ(vecAfter[i].TranslationX, vecBefore[i].TranslationX);
    }

    // Again: a drag, then Ok with a file chosen.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strFile = folder.filePath("leaves_atlas.png");
    int nMovedId = 0;
    const size_t nUndoBefore = pWindow->GetUndoStack().size();
    ASSERT_TRUE(RunMaker([&](CAtlasMakerDialog& dialog) {
        CAtlasPreview& view = *dialog.m_pAtlasPreview;
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !view.m_mapEntries.empty() && !view.GetPickImage().isNull(); },
                                    30000));
        const auto it = view.m_mapEntries.begin();
        nMovedId = it->first.MaterialID;
        const QPoint ptFrom = CellCentre(view, it->second);
        Drag(&view, Qt::LeftButton, ptFrom, ptFrom + QPoint(20, 0));
        ASSERT_TRUE(QTest::qWaitFor([&]() { return view.m_mapEntries.begin()->second.Translation[0] > 0.01f; }, 5000));
        SaveStep("5-moved-again", view.grabFramebuffer());
        ChooseFiles({strFile});
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }));
    const QImage atlas(strFile);
    ASSERT_FALSE(atlas.isNull()) << strFile.toStdString();
    SaveStep("6-atlas-image", atlas);
    EXPECT_EQ(atlas.size(), QSize(512, 512));
    EXPECT_GT(CellPixels(atlas), 512 * 512 / 10);
    CAssets::SMaterial* pMoved = Material(nMovedId);
    ASSERT_NE(pMoved, nullptr);
    EXPECT_GT(pMoved->TranslationX, 0.01f);
    EXPECT_EQ(pWindow->GetUndoStack().size(), nUndoBefore + 1);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(pWindow->GetUndoStack()), "atlas settings");
}

TEST_F(CAtlasMakerJourney, TheLayoutFollowsTexturesRowsStoredAdjustmentsAndTheOutput)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    std::vector<CAssets::SMaterial>& vecMaterials = ActiveModel().GetAssets().m_asMaterials;
    ASSERT_GE(PlainMaterials(ActiveModel()), 2u);
    // Two plain materials with known widest maps; the first carries a stored hand edit.
    std::vector<CAssets::SMaterial*> vecPlain;
    for (CAssets::SMaterial& material : vecMaterials)
        if (!material.IsGroup)
            vecPlain.push_back(&material);
    for (SMaterialMap& map : vecPlain[0]->Maps)
        map.TexSizeX = map.TexSizeY = 0.0f;
    vecPlain[0]->Maps[0].TexSizeX = 2048.0f;
    vecPlain[0]->Maps[0].TexSizeY = 512.0f;
    vecPlain[0]->Maps[3].TexSizeX = 2048.0f; // as wide, not wider: the first stays
    vecPlain[0]->Maps[3].TexSizeY = 4096.0f;
    for (SMaterialMap& map : vecPlain[1]->Maps)
        map.TexSizeX = map.TexSizeY = 0.0f;
    vecPlain[1]->Maps[1].TexSizeX = vecPlain[1]->Maps[1].TexSizeY = 512.0f;
    vecPlain[0]->TranslationX = 0.25f;
    const int nFirst = vecPlain[0]->ID;
    const int nSecond = vecPlain[1]->ID;
    const float fSecondWeight = vecPlain[1]->Weight;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(RunMaker([&](CAtlasMakerDialog& dialog) {
        CAtlasPreview& view = *dialog.m_pAtlasPreview;
        char szKey[32];
        std::snprintf(szKey, sizeof(szKey), "%d_0_0_0_0", nFirst);
        SUnwrapKey firstKey;
        ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.m_nRecomputeCount > 0; }, 30000));
        // The stored edit reached the first layout; the neutral material has none.
        ASSERT_EQ(dialog.m_mapAdjustments.count(szKey), 1u);
        EXPECT_FLOAT_EQ(dialog.m_mapAdjustments.at(szKey).m_fX, 0.25f);
        std::snprintf(szKey, sizeof(szKey), "%d_0_0_0_0", nSecond);
        EXPECT_EQ(dialog.m_mapAdjustments.count(szKey), 0u);
        const CSkin& quad0 = *dialog.m_vecQuads[0];
        EXPECT_EQ(quad0.m_pVertices[2].in_vPosition.x, 2048.0f);
        EXPECT_EQ(quad0.m_pVertices[2].in_vPosition.y, 512.0f);
        EXPECT_EQ(dialog.m_vecQuads[1]->m_pVertices[2].in_vPosition.x, 512.0f);
        EXPECT_EQ(dialog.m_vecQuads[1]->m_pVertices[2].in_vPosition.y, 512.0f);

        // The fields show the first selected entry; none selected shows zeros.
        for (auto& [key, entry] : view.m_mapEntries)
            entry.Selected = key.MaterialID == nSecond;
        dialog.ItemTransformed();
        EXPECT_GT(dialog.m_pManualW->value(), 0.0);
        for (auto& [key, entry] : view.m_mapEntries)
            entry.Selected = false;
        dialog.ItemTransformed();
        EXPECT_EQ(dialog.m_pManualW->value(), 0.0);

        // A hand edit of the second survives a weight change...
        auto second = [&]() -> SUnwrapEntry* {
            for (auto& [key, entry] : view.m_mapEntries)
                if (key.MaterialID == nSecond)
                    return &entry;
            return nullptr;
        };
        ASSERT_NE(second(), nullptr);
        second()->Translation[1] = 0.125f;
        const int nComputes = dialog.m_nRecomputeCount;
        dialog.m_vecRows[1]->m_pWeight->setValue(dialog.m_vecRows[1]->m_pWeight->value() == 700 ? 600 : 700);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.m_nRecomputeCount > nComputes; }, 5000));
        ASSERT_NE(second(), nullptr);
        EXPECT_FLOAT_EQ(second()->Translation[1], 0.125f);

        // ... and "Full height" makes it a strip with V up to 2.
        dialog.m_vecRows[1]->m_pFullHeight->click();
        ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.m_nRecomputeCount > nComputes + 1; }, 5000));
        EXPECT_EQ(dialog.m_vecQuads[1]->m_pVertices[2].in_vTexCoords.y, 2.0f);
        ASSERT_NE(second(), nullptr);
        EXPECT_TRUE(second()->FullHeight);
        second()->Selected = true;
        dialog.ItemTransformed();
        EXPECT_NEAR(dialog.m_pManualX->value(), second()->Position[0] + second()->Translation[0], 1e-3);
        EXPECT_EQ(dialog.m_pManualY->value(), 0.0);
        EXPECT_EQ(dialog.m_pManualH->value(), 1.0);
        EXPECT_EQ(dialog.m_pManualRot->value(), 0.0);

        // Turning the row off loses its edit with its entry.
        QGroupBox* pBox = dialog.m_vecRows[1]->m_pBox;
        pBox->setChecked(false);
        emit pBox->clicked(false); // as the group's own tick box reports a click
        ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.m_nRecomputeCount > nComputes + 2; }, 5000));
        EXPECT_EQ(second(), nullptr);
        EXPECT_EQ(dialog.m_mapAdjustments.count(szKey), 0u);

        // The materials changing while the maker is active lay it out again without marking it changed.
        dialog.m_bChanged = false;
        const int nBeforeRefresh = dialog.m_nRecomputeCount;
        static_cast<OxaSysApp&>(Main()).RefreshMaterialPanes();
        ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.m_nRecomputeCount > nBeforeRefresh; }, 5000));
        EXPECT_FALSE(dialog.m_bChanged);

        // An output file decides the format and, with "1024" chosen, the resolution.
        dialog.m_pResolution->setCurrentText(QStringLiteral("1024"));
        dialog.RecomputeAtlas(folder.filePath("atlas.tga"));
        EXPECT_EQ(dialog.m_pGeometry->ExportSettings.TextureSaveFormat, "tga");
        EXPECT_EQ(dialog.m_pGeometry->ExportSettings.TextureAtlasResolution, 1024);
        EXPECT_TRUE(QFileInfo::exists(folder.filePath("atlas.tga")));
        if (const QImage rendered(folder.filePath("atlas.tga")); !rendered.isNull()) // when Qt reads TGA
        {
            EXPECT_EQ(rendered.size(), QSize(1024, 1024));
        }
        dialog.RecomputeAtlas(folder.filePath("atlas"));
        EXPECT_EQ(dialog.m_pGeometry->ExportSettings.TextureSaveFormat, "");

        // Storing: one undo step; the first row's values written, the row left out keeps its own.
        dialog.m_vecRows[0]->m_pWeight->setValue(250);
        const bool bUpdateCutouts = !dialog.m_vecRows[0]->m_pUpdateCutouts->isChecked();
        dialog.m_vecRows[0]->m_pUpdateCutouts->setChecked(bUpdateCutouts);
        dialog.StoreSettingsInTree();
        const CAssets::SMaterial* pFirst = Material(nFirst);
        const CAssets::SMaterial* pSecond = Material(nSecond);
        ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
        EXPECT_FLOAT_EQ(pFirst->Weight, 0.25f);
        EXPECT_FLOAT_EQ(pFirst->TranslationX, 0.25f);
        EXPECT_EQ(pFirst->UpdateMeshes, bUpdateCutouts);
        EXPECT_FALSE(pSecond->FullHeight);
        EXPECT_FLOAT_EQ(pSecond->Weight, fSecondWeight);
        EXPECT_EQ(CTreeDocument::GetNewestLabel(ActiveTreeWindow()->GetUndoStack()), "atlas settings");
    }));
}

// Ok with the model output: the atlas image, the atlas model beside it and the open question; Yes opens the model
// in a new tab whose one material is the atlas, named from the chosen file with its blank made "_".
TEST_F(CAtlasMakerJourney, OkWritesTheAtlasModelAndOpensItOnYes)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    MainWindow::SetMessageBoxHook([&](int, const QString& strText, int, int) {
        m_vecBoxTexts.push_back(strText);
        return MessageBoxFlags::c_nYes;
    });
    const int nTabs = static_cast<int>(Main().GetMdiArea()->subWindowList().size());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strFile = folder.filePath("my atlas.png");
    ASSERT_TRUE(RunMaker([&](CAtlasMakerDialog& dialog) {
        CAtlasPreview& view = *dialog.m_pAtlasPreview;
        ASSERT_TRUE(QTest::qWaitFor([&]() { return CellPixels(view.grabFramebuffer()) > 1000; }, 30000));
        EXPECT_EQ(dialog.m_pMeshOutput->currentText(), QStringLiteral("GVM file"));
        SaveStep("ok-1-opened", dialog.grab().toImage());
        ChooseFiles({strFile});
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }));
    const QImage atlas(strFile);
    ASSERT_FALSE(atlas.isNull());
    SaveStep("ok-2-atlas-image", atlas);
    EXPECT_EQ(atlas.size(), QSize(512, 512));
    EXPECT_GT(CountPixelsWhere(atlas, [](QRgb c) { return qGreen(c) > qRed(c) + 10 && qGreen(c) > qBlue(c) + 10; }),
              512 * 512 / 20);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("my atlas.gvm")));
    ASSERT_FALSE(m_vecBoxTexts.empty());
    EXPECT_EQ(m_vecBoxTexts.back(), QStringLiteral("Do you wish to open the exported GVM now?"));

    // The new tab holds the atlas tree.
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() { return static_cast<int>(Main().GetMdiArea()->subWindowList().size()) == nTabs + 1; }, 10000));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("ok-3-atlas-tree", Main().grab().toImage());
    CTreeWindow* pAtlas = ActiveTreeWindow();
    ASSERT_NE(pAtlas, nullptr);
    EXPECT_EQ(QFileInfo(QString::fromStdString(pAtlas->GetFilePath())).fileName(), QStringLiteral("my atlas.gvm"));
    std::vector<std::string> vecNames;
    for (const CAssets::SMaterial& material : pAtlas->GetTreeModel().GetAssets().m_asMaterials)
    {
        vecNames.push_back(material.Name);
        if (material.Name != "my_atlas")
            continue;
        // The atlas tree shows the atlas: its colour and opacity come from the image just written.
        for (const int nChannel : {int(eChannelColor), int(eChannelOpacity)})
            EXPECT_EQ(QFileInfo(QString::fromStdString(material.Maps[static_cast<size_t>(nChannel)].TexFilename))
                          .fileName(),
                      QStringLiteral("my atlas.png"))
                << nChannel;
        EXPECT_EQ(material.Maps[eChannelOpacity].TexSource, 4) << "the opacity is the image's alpha";
    }
    EXPECT_NE(std::find(vecNames.begin(), vecNames.end(), "my_atlas"), vecNames.end());
}
