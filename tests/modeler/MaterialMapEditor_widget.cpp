// The material pane's map editor: opened from a map's texture button, filled from the map and enabled by the
// map's kind, its size title, its gathered edits (one emission per burst, one undo step per drag) and the pane
// writing them back into the map; the file dialog at once for a file map without a file.
#include "RecordingSysApp.h"
#include "asset_panes/AssetMaterialPane.h"
#include "mesh_tools/MapDialog.h"
#include "mesh_tools/OpenGLPushButton.h"
#include "model/TreeModel.h"
#include "property_pane/Sliders.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Drives a real material pane over a library that holds one material and compares three things:
// the material's map fields, the dialog's controls and the recorded undo steps. A test writes into
// a map, clicks that map's texture button to have the dialog filled, changes controls and then
// looks for the result in the same map. Map fields have to be set before the click, because the
// controls are filled on opening. The pane hands out the same dialog for whichever map is opened,
// so a reference taken from one opening shows the next map after another. Gathered edits need a
// running event loop before they arrive, while menu actions and Reload take effect within the
// call.
class MaterialMapEditorWidget : public ::testing::Test
{
    protected:
        // Builds the library first and hands it to the pane last, so that UpdateGUI already finds
        // the material and its file names.
        void SetUp() override
        {
            // The id maps are rebuilt right after the list is emptied, so they hold nothing of the
            // removed materials when the new one is added.
            Assets().m_asMaterials.clear();
            Assets().RebuildIdMaps();
            // Points at the element inside the library's own list. No test adds or removes a
            // material afterwards, which keeps the pointer good for the whole test.
            m_pBark = &Assets().m_asMaterials[static_cast<size_t>(AddBark())];
            // Each map gets a file name, because a file map without one asks for a file as soon as
            // its editor opens. A test that wants this clears the name itself.
            for (SMaterialMap& sMap : m_pBark->Maps)
                sMap.TexFilename = "bark.png";
            m_pane.SetAssets(&Assets());
            m_pane.UpdateGUI();
        }
        // The hook is static and outlives the test, while the lambda set in it refers to locals of
        // the test body. It is taken out here so that no later test calls into variables that are
        // gone.
        void TearDown() override { CMapDialog::SetBrowseHook(nullptr); }

        CAssets& Assets() { return m_model.GetAssets(); }
        // Returns the new material's index in the library's list, which SetUp uses to find the
        // entry.
        int AddBark()
        {
            std::string strName = "Bark";
            return Assets().AddMaterial(strName, -1);
        }
        // Goes through the button's click, as a user would, so the pane does the filling and
        // enabling itself. The index follows the pane's map order: 0 Color, 1 Opacity, 2 Normal, 3
        // Gloss, 4 Specular, 5 Metallic, 8 AO, 9 Height.
        CMapDialog& Open(int nMap)
        {
            m_pane.m_apMapTextures[static_cast<size_t>(nMap)]->click();
            CMapDialog* pDialog = m_pane.GetMapDialog();
            EXPECT_NE(pDialog, nullptr);
            return *pDialog;
        }
        // Copies the descriptions in the order in which the steps were recorded, so a test can
        // compare both their number and their text.
        std::vector<std::string> UndoLabels() const
        {
            std::vector<std::string> vecLabels;
            for (const auto& step : m_sysApp.GetUndoSteps())
                vecLabels.push_back(step.m_strDescription);
            return vecLabels;
        }

        // The order of these members matters: they are built from top to bottom and destroyed in
        // reverse. The pane therefore goes before the model whose assets it points to, and the
        // recording application outlives both.
        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CAssetMaterialPane m_pane{nullptr};
        // Not owned: it refers to an entry of the model's library and is null until SetUp has run.
        CAssets::SMaterial* m_pBark = nullptr;
};

TEST_F(MaterialMapEditorWidget, OpeningFillsTheControlsAndEnablesThemByMapKind)
{
    // The values below differ from one another where they can, so that a control filled from the
    // wrong field shows up.
    SMaterialMap& sNormal = m_pBark->Maps[2];
    sNormal.TexBrightness = 0.25f;
    sNormal.TexContrast = -0.04f;
    sNormal.TexMin = 0.5f;
    sNormal.TexInvertGreen = true;
    sNormal.TexSource = 3;
    sNormal.Generate.Noise.Seed = 77;
    CMapDialog& dialog = Open(2);
    EXPECT_EQ(dialog.windowTitle(), "Edit Map - Normal");
    EXPECT_EQ(dialog.m_nMapIndex, 2);
    EXPECT_EQ(dialog.m_pFilename->text(), "bark.png");
    // Centred sliders hold the signed square root times 10000: 0.25 gives 0.5 and so 5000, and
    // -0.04 gives -0.2 and so -2000.
    EXPECT_EQ(dialog.m_pBrightness->value(), 5000);
    EXPECT_EQ(dialog.m_pContrast->value(), -2000);
    // The range sliders are linear, unlike brightness and contrast: 0.5 stands at 5000, and the
    // untouched maximum of 1 at 10000.
    EXPECT_EQ(dialog.m_pMinimum->value(), 5000);
    EXPECT_EQ(dialog.m_pMaximum->value(), 10000);
    // The stored channel counts from one and the combo box from zero, so source 3 is entry 2.
    EXPECT_EQ(dialog.m_pChannel->currentIndex(), 2);
    EXPECT_TRUE(dialog.m_pInvertGreen->isChecked());
    EXPECT_EQ(dialog.m_pNoiseSeed->value(), 77.0);
    // The flag must be down again when filling is over.
    EXPECT_FALSE(dialog.m_bUpdatingControls);

    // The Normal map: no recolour row; no saturation, tints, linearisation, brightness or range.
    for (QWidget* pHidden :
         {static_cast<QWidget*>(dialog.m_pRemap), static_cast<QWidget*>(dialog.m_pFileLabel),
          static_cast<QWidget*>(dialog.m_apRemapLow[0]), static_cast<QWidget*>(dialog.m_apRemapHigh[0])})
        EXPECT_TRUE(pHidden->isHidden());
    // These controls are disabled but still filled: brightness stands at 5000 and the channel at
    // entry 2 above. Reading the dialog back can therefore return the map's own values for
    // settings the user cannot change here.
    for (QWidget* pOff : {static_cast<QWidget*>(dialog.m_pSaturation), static_cast<QWidget*>(dialog.m_pRed),
                          static_cast<QWidget*>(dialog.m_pGreen), static_cast<QWidget*>(dialog.m_pBlue),
                          static_cast<QWidget*>(dialog.m_pToLinear), static_cast<QWidget*>(dialog.m_pBrightness),
                          static_cast<QWidget*>(dialog.m_pMinimum), static_cast<QWidget*>(dialog.m_pMaximum),
                          static_cast<QWidget*>(dialog.m_pChannel), static_cast<QWidget*>(dialog.m_pNormalize)})
        EXPECT_FALSE(pOff->isEnabled());
    // Contrast and the inversions are what a normal map leaves open, which is also what a reset
    // may touch there.
    EXPECT_TRUE(dialog.m_pContrast->isEnabled());
    EXPECT_TRUE(dialog.m_pInvertRed->isEnabled());

    // A single-channel map (Opacity) offers its channel and normalisation, but no RGB inversion.
    Open(1);
    // The reference from the first opening shows the new title, since the same dialog was filled
    // again for another map.
    EXPECT_EQ(dialog.windowTitle(), "Edit Map - Opacity");
    EXPECT_TRUE(dialog.m_pChannel->isEnabled());
    EXPECT_TRUE(dialog.m_pNormalize->isEnabled());
    EXPECT_FALSE(dialog.m_pInvertRed->isEnabled());
    EXPECT_FALSE(dialog.m_pSaturation->isEnabled());
    EXPECT_TRUE(dialog.m_pBrightness->isEnabled());
    // The row hidden for the Normal map has to come back, because the dialog is reused. isHidden
    // looks at the widget's own state, so an ancestor that is not on screen does not disturb the
    // check.
    EXPECT_FALSE(dialog.m_pRemap->isHidden());
    // Opening records nothing and emits nothing.
    EXPECT_TRUE(UndoLabels().empty());
}

TEST_F(MaterialMapEditorWidget, SizeTitleFollowsTheLoadedAndTheFileSize)
{
    struct SCase
    {
            float fFileWidth, fFileHeight;
            float fLoadedWidth, fLoadedHeight;
            const char* szTitle;
    };
    // The cases cover a texture loaded smaller than its file, which names both sizes; one loaded
    // at full size, which names it once; and 16 x 16 for both, which leaves the bare word.
    const SCase asCases[] = {{4096, 2048, 1024, 512, "Map  ( 1024 x 512 ) (Orig: 4096 x 2048 )"},
                             {4096, 2048, 4096, 2048, "Map  ( 4096 x 2048 )"},
                             {16, 16, 16, 16, "Map"}};
    for (const SCase& sCase : asCases)
    {
        // The Color map lives in packed texture 0.
        m_pBark->Maps[0].TexSizeX = sCase.fFileWidth;
        m_pBark->Maps[0].TexSizeY = sCase.fFileHeight;
        // The loaded size comes from the packed texture and not from the map, so both have to be
        // set before the editor opens.
        m_pBark->PackedTextureSizes[0] = OxaVec2(sCase.fLoadedWidth, sCase.fLoadedHeight);
        // The dialog stays open between the cases, so this also shows that a further click on the
        // button computes the title anew.
        EXPECT_EQ(Open(0).m_pMapLabel->title(), sCase.szTitle);
    }
}

TEST_F(MaterialMapEditorWidget, EditsAreGatheredAndWrittenBackWithOneUndoStepPerDrag)
{
    CMapDialog& dialog = Open(0);
    // Cleared after opening, so that a raised flag further down can only come from an edit.
    m_pBark->Maps[0].TextureDirty = false;
    // The first argument says whether the edit takes an undo step, the second whether the map must
    // be loaded again. The signal is looked up by this text at run time, so it has to match the
    // declaration's parameter types.
    QSignalSpy spy(&dialog, SIGNAL(MapEdited(bool, bool)));
    // A drag: pressed once, three moves within the gathering time give one emission with the undo step.
    dialog.SliderPressed();
    // The preceding call stands in for the mouse press, since setValue alone moves the slider
    // without one. That press is what ties the following moves to a single undo step.
    dialog.m_pBrightness->setValue(2000);
    dialog.m_pBrightness->setValue(4000);
    dialog.m_pBrightness->setValue(5000);
    // No event loop has run since the first move, so the gathered edit cannot have been sent yet.
    EXPECT_EQ(spy.count(), 0);
    // Waiting runs the event loop until the emission arrives. The check has to stop the test on
    // failure, because the next lines read the first recorded emission.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 2000));
    EXPECT_EQ(spy.at(0).at(0).toBool(), true);
    EXPECT_EQ(spy.at(0).at(1).toBool(), false);
    // The last position wins: 5000 is 0.5, squared 0.25. The positions 2000 and 4000 never reach
    // the map.
    EXPECT_FLOAT_EQ(m_pBark->Maps[0].TexBrightness, 0.25f);
    // The packed texture holds the adjustments: it is built again.
    EXPECT_TRUE(m_pBark->Maps[0].TextureDirty);
    // Lowered again so that the next part of the drag has to raise it by itself.
    m_pBark->Maps[0].TextureDirty = false;
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"map change"});
    // The drag goes on: no second undo step.
    dialog.m_pBrightness->setValue(-2500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 2000));
    // The sign is kept when squaring: -2500 is -0.25, which gives -0.0625.
    EXPECT_FLOAT_EQ(m_pBark->Maps[0].TexBrightness, -0.0625f);
    // There was no second press, so the step recorded with the first emission covers this move
    // too.
    EXPECT_EQ(UndoLabels().size(), 1u);

    EXPECT_TRUE(m_pBark->Maps[0].TextureDirty);
    // A value typed into a generation field is a step of its own and regenerates the map.
    m_pBark->Maps[0].TextureDirty = false;
    // No slider press comes before this change, and it still asks for its own undo step.
    dialog.m_pRadialCenterX->setValue(0.75);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 3; }, 2000));
    EXPECT_EQ(spy.at(2).at(0).toBool(), true);
    EXPECT_EQ(m_pBark->Maps[0].Generate.Radial.CenterX, 0.75f);
    EXPECT_TRUE(m_pBark->Maps[0].TextureDirty);
    EXPECT_EQ(UndoLabels().size(), 2u);

    // A new source type regenerates the map; Reload asks for it at once without an undo step.
    m_pBark->Maps[0].TextureDirty = false;
    dialog.m_pMapType->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 4; }, 2000));
    // A change of type raises the reload argument, which the slider moves left down, and the map
    // is then marked for loading at once as well.
    EXPECT_EQ(spy.at(3).at(1).toBool(), true);
    EXPECT_EQ(m_pBark->Maps[0].Generate.Type, 2);
    EXPECT_TRUE(m_pBark->Maps[0].TextureDirty);
    EXPECT_TRUE(m_pBark->Maps[0].LoadAtOnce);
    EXPECT_EQ(UndoLabels().size(), 3u);
    m_pBark->Maps[0].TextureDirty = false;
    dialog.m_pReload->click();
    // Counted without waiting: Reload emits inside the click and does not pass through the
    // gathering time.
    EXPECT_EQ(spy.count(), 5);
    EXPECT_EQ(spy.at(4).at(0).toBool(), false);
    EXPECT_TRUE(m_pBark->Maps[0].TextureDirty);
    EXPECT_EQ(UndoLabels().size(), 3u);
}

TEST_F(MaterialMapEditorWidget, AFileMapWithoutAFileAsksForOneAtOnce)
{
    // Index 4 is the Specular map. Its generation type is left at the default, which is the file
    // type, and the name is the one thing it lacks.
    m_pBark->Maps[4].TexFilename.clear();
    std::vector<std::string> vecStarts;
    std::string strAnswer;
    // The hook takes the place of the file dialog and must be set before the editor opens, because
    // opening already calls it. It refers to the answer variable, so assigning that later changes
    // what the next call returns.
    CMapDialog::SetBrowseHook([&](const std::string& strStart) {
        vecStarts.push_back(strStart);
        return strAnswer;
    });
    // Cancelled: nothing changes; the start is the material's first file.
    CMapDialog& dialog = Open(4);
    ASSERT_EQ(vecStarts.size(), 1u);
    EXPECT_EQ(vecStarts[0], "bark.png");
    // That nothing happens can only be shown by waiting longer than the gathering time; an edit
    // sent by mistake would have arrived by then.
    QTest::qWait(250);
    EXPECT_TRUE(m_pBark->Maps[4].TexFilename.empty());
    EXPECT_TRUE(UndoLabels().empty());

    strAnswer = "/textures/bark_Specular.png";
    dialog.Browse();
    // The chosen name reaches the map by the gathered path, so it is not there yet when Browse
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_pBark->Maps[4].TexFilename.empty(); }, 2000));
    EXPECT_EQ(m_pBark->Maps[4].TexFilename, strAnswer);
    EXPECT_TRUE(m_pBark->Maps[4].TextureDirty);
    EXPECT_TRUE(m_pBark->Maps[4].LoadAtOnce);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"map change"});
    // A map with its file asks nothing.
    Open(0);
    // The two calls are the first opening and the explicit Browse; opening the Color map adds
    // none.
    EXPECT_EQ(vecStarts.size(), 2u);
}
TEST_F(MaterialMapEditorWidget, ReadingTheFilledControlsGivesTheMapBack)
{
    // A free-standing map, not one of the material's, so the result cannot come from values the
    // pane wrote into the library.
    SMaterialMap sMap;
    sMap.TexFilename = "leaf.png";
    sMap.TexSource = 4;
    // The centred values are squares of slider positions, so little is lost on the way: 0.25 is
    // 5000, -0.0625 is -2500 and 0.5625 is 7500.
    sMap.TexBrightness = 0.25f;
    sMap.TexContrast = -0.0625f;
    sMap.TexSaturation = 0.5625f;
    sMap.TexRed = 0.09f;
    sMap.TexGreen = -0.36f;
    sMap.TexBlue = 1.0f;
    sMap.TexMin = 0.125f;
    sMap.TexMax = 0.875f;
    sMap.TexInvert = true;
    sMap.TexInvertBlue = true;
    sMap.TexToLinear = true;
    sMap.Normalize = true;
    // A reference into the map, so the assignments below fill the map itself.
    SMapGeneration& gen = sMap.Generate;
    gen.Type = 3;
    gen.File.Remap = 0.375f;
    gen.File.ColorLow = 0xff102030;
    gen.File.ColorHigh = 0xffa0b0c0;
    gen.Linear.CenterX = 0.25f;
    gen.Linear.CenterY = -0.5f;
    gen.Linear.Distance = 2.5f;
    gen.Linear.Angle = 45.0f;
    gen.Linear.ColorLow = 0xff203040;
    gen.Radial.CenterX = 0.75f;
    gen.Radial.CenterY = 0.25f;
    gen.Radial.Distance = 1.5f;
    gen.Radial.ColorHigh = 0xff405060;
    gen.Noise.CenterX = -1.25f;
    gen.Noise.CenterY = 3.5f;
    gen.Noise.Scale = 12.5f;
    gen.Noise.Seed = 4242;
    gen.Noise.ColorLow = 0xff506070;
    gen.Noise.ColorHigh = 0xff607080;
    CMapDialog& dialog = Open(0);
    QSignalSpy spy(&dialog, SIGNAL(MapEdited(bool, bool)));
    // Filling is no edit, also when the pane's caller fills a dialog that is not being opened.
    CAssetMaterialPane::FillMapDialog(dialog, sMap, 1, 0, 0);
    EXPECT_FALSE(dialog.m_bUpdatingControls);
    // The page shown for the source settings follows the generation type, with equal numbers.
    EXPECT_EQ(dialog.m_pTypeStack->currentIndex(), 3);
    // Long enough for a gathered edit to be sent, had filling the controls started one.
    QTest::qWait(250);
    EXPECT_EQ(spy.count(), 0);
    // The pending flags are checked as well, because a flag left over from filling would be added
    // to the user's next edit.
    EXPECT_FALSE(dialog.m_bSaveForUndo);
    EXPECT_FALSE(dialog.m_bForceReload);

    // Starts from the defaults, so a value that ReadMapDialog fails to carry over shows as a
    // difference.
    SMaterialMap sRead;
    CAssetMaterialPane::ReadMapDialog(dialog, sRead);
    EXPECT_EQ(sRead.TexFilename, sMap.TexFilename);
    EXPECT_EQ(sRead.TexSource, 4);
    EXPECT_FLOAT_EQ(sRead.TexBrightness, 0.25f);
    EXPECT_FLOAT_EQ(sRead.TexContrast, -0.0625f);
    EXPECT_FLOAT_EQ(sRead.TexSaturation, 0.5625f);
    // 0.09 stands at 3000 and comes back as 0.3 squared, which need not be the same float, hence
    // the tolerance.
    EXPECT_NEAR(sRead.TexRed, 0.09f, 1e-4f);
    EXPECT_NEAR(sRead.TexGreen, -0.36f, 1e-4f);
    EXPECT_FLOAT_EQ(sRead.TexBlue, 1.0f);
    EXPECT_FLOAT_EQ(sRead.TexMin, 0.125f);
    EXPECT_FLOAT_EQ(sRead.TexMax, 0.875f);
    EXPECT_TRUE(sRead.TexInvert);
    // One colour inversion is on and two are off, so mixed-up check boxes would be noticed.
    EXPECT_FALSE(sRead.TexInvertRed);
    EXPECT_FALSE(sRead.TexInvertGreen);
    EXPECT_TRUE(sRead.TexInvertBlue);
    EXPECT_TRUE(sRead.TexToLinear);
    EXPECT_TRUE(sRead.Normalize);
    const SMapGeneration& read = sRead.Generate;
    EXPECT_EQ(read.Type, 3);
    EXPECT_FLOAT_EQ(read.File.Remap, 0.375f);
    EXPECT_EQ(read.File.ColorLow, gen.File.ColorLow);
    EXPECT_EQ(read.File.ColorHigh, gen.File.ColorHigh);
    EXPECT_FLOAT_EQ(read.Linear.CenterX, 0.25f);
    EXPECT_FLOAT_EQ(read.Linear.CenterY, -0.5f);
    EXPECT_FLOAT_EQ(read.Linear.Distance, 2.5f);
    EXPECT_FLOAT_EQ(read.Linear.Angle, 45.0f);
    EXPECT_EQ(read.Linear.ColorLow, gen.Linear.ColorLow);
    EXPECT_FLOAT_EQ(read.Radial.CenterX, 0.75f);
    EXPECT_FLOAT_EQ(read.Radial.CenterY, 0.25f);
    EXPECT_FLOAT_EQ(read.Radial.Distance, 1.5f);
    EXPECT_EQ(read.Radial.ColorHigh, gen.Radial.ColorHigh);
    EXPECT_FLOAT_EQ(read.Noise.CenterX, -1.25f);
    EXPECT_FLOAT_EQ(read.Noise.CenterY, 3.5f);
    EXPECT_FLOAT_EQ(read.Noise.Scale, 12.5f);
    EXPECT_EQ(read.Noise.Seed, 4242);
    EXPECT_EQ(read.Noise.ColorLow, gen.Noise.ColorLow);
    EXPECT_EQ(read.Noise.ColorHigh, gen.Noise.ColorHigh);
}

TEST_F(MaterialMapEditorWidget, AdjustmentsAreCopiedPastedAndResetOnlyWhereTheMapKindAllows)
{
    // The source of the copy is the Gloss map, a single-channel map where channel and
    // normalisation can be edited and are therefore worth copying.
    SMaterialMap& sGloss = m_pBark->Maps[3];
    sGloss.TexSource = 2;
    sGloss.TexBrightness = 0.25f;
    sGloss.TexContrast = -0.0625f;
    sGloss.TexMin = 0.125f;
    sGloss.TexMax = 0.875f;
    sGloss.TexInvert = true;
    sGloss.Normalize = true;
    sGloss.TexFilename = "gloss.png";
    CMapDialog& dialog = Open(3);
    QSignalSpy spy(&dialog, SIGNAL(MapEdited(bool, bool)));
    // Nothing copied yet: the menu offers no paste, and a paste does nothing.
    ASSERT_NE(dialog.m_pCopyPaste, nullptr);
    dialog.CopyPaste();
    EXPECT_FALSE(dialog.m_pPasteAction->isEnabled());
    dialog.m_pAdjustmentsMenu->hide();
    dialog.PasteAdjustments();
    EXPECT_EQ(spy.count(), 0);
    dialog.m_pCopyAction->trigger();
    // Copying fills the clipboard and is no edit, so it emits nothing.
    EXPECT_EQ(spy.count(), 0);
    dialog.CopyPaste();
    EXPECT_TRUE(dialog.m_pPasteAction->isEnabled());
    dialog.m_pAdjustmentsMenu->hide();

    // Onto the Color map: its channel and normalisation are not editable and keep their values.
    SMaterialMap& sColor = m_pBark->Maps[0];
    // The channel differs from the copied 2, so a paste that ignored the map's kind would be seen.
    // The colour value is no adjustment and has to stay as well.
    sColor.TexSource = 1;
    sColor.ColorX = 0.3f;
    Open(0);
    // Steps are compared with this count, so the check does not depend on what was recorded
    // before.
    const size_t nSteps = UndoLabels().size();
    dialog.m_pPasteAction->trigger();
    // Pasting emits within the trigger call, which is why there is no waiting here.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    // The channel stays as it was, so the picture need not be loaded again; new adjustments alone
    // do not ask for that.
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_EQ(UndoLabels().size(), nSteps + 1);
    EXPECT_FLOAT_EQ(sColor.TexBrightness, 0.25f);
    EXPECT_FLOAT_EQ(sColor.TexContrast, -0.0625f);
    EXPECT_NEAR(sColor.TexMin, 0.125f, 1e-4f);
    EXPECT_NEAR(sColor.TexMax, 0.875f, 1e-4f);
    EXPECT_TRUE(sColor.TexInvert);
    EXPECT_EQ(sColor.TexSource, 1);
    EXPECT_FALSE(sColor.Normalize);
    EXPECT_EQ(sColor.TexFilename, "bark.png");
    EXPECT_FLOAT_EQ(sColor.ColorX, 0.3f);

    // Onto the AO map (single channel, reading red): the channel follows and the map is read again.
    Open(8);
    dialog.m_pPasteAction->trigger();
    ASSERT_EQ(spy.count(), 2);
    // The channel goes from 1 to 2, and another channel has to be read from the file, so this
    // paste does ask for a reload.
    EXPECT_TRUE(spy.at(1).at(1).toBool());
    EXPECT_EQ(m_pBark->Maps[8].TexSource, 2);
    EXPECT_TRUE(m_pBark->Maps[8].Normalize);
    // A clipboard without a channel keeps the map's own.
    dialog.m_cClipboard.TexSource = 0;
    Open(5);
    dialog.m_pPasteAction->trigger();
    ASSERT_EQ(spy.count(), 3);
    EXPECT_FALSE(spy.at(2).at(1).toBool());
    EXPECT_EQ(m_pBark->Maps[5].TexSource, 1);

    // Reset on the Normal map: only contrast and the inversions are editable there.
    SMaterialMap& sNormal = m_pBark->Maps[2];
    // Each adjustment starts away from the value a reset would give it, so those that must be left
    // alone can be told from those reset.
    sNormal.TexSource = 3;
    sNormal.TexBrightness = 0.25f;
    sNormal.TexContrast = 0.5f;
    sNormal.TexSaturation = 0.36f;
    sNormal.TexRed = 0.09f;
    sNormal.TexMin = 0.25f;
    sNormal.TexMax = 0.5f;
    sNormal.TexInvert = true;
    sNormal.TexInvertGreen = true;
    sNormal.TexToLinear = false;
    sNormal.Normalize = true;
    Open(2);
    dialog.m_pResetAction->trigger();
    ASSERT_EQ(spy.count(), 4);
    EXPECT_TRUE(spy.at(3).at(0).toBool());
    EXPECT_FALSE(spy.at(3).at(1).toBool());
    EXPECT_FLOAT_EQ(sNormal.TexContrast, 0.0f);
    EXPECT_FALSE(sNormal.TexInvert);
    EXPECT_FALSE(sNormal.TexInvertGreen);
    EXPECT_EQ(sNormal.TexSource, 3);
    // Brightness is disabled on this map, so the reset passes over it and the value comes back
    // through its slider unchanged.
    EXPECT_FLOAT_EQ(sNormal.TexBrightness, 0.25f);
    EXPECT_NEAR(sNormal.TexSaturation, 0.36f, 1e-4f);
    EXPECT_NEAR(sNormal.TexRed, 0.09f, 1e-4f);
    EXPECT_NEAR(sNormal.TexMin, 0.25f, 1e-4f);
    EXPECT_NEAR(sNormal.TexMax, 0.5f, 1e-4f);
    EXPECT_FALSE(sNormal.TexToLinear);
    EXPECT_TRUE(sNormal.Normalize);

    // Reset on the Color map: every editable adjustment to its default, sRGB to linear on.
    sColor.TexToLinear = false;
    sColor.TexInvertRed = true;
    sColor.TexSaturation = 0.25f;
    Open(0);
    dialog.m_pResetAction->trigger();
    ASSERT_EQ(spy.count(), 5);
    EXPECT_FLOAT_EQ(sColor.TexBrightness, 0.0f);
    EXPECT_FLOAT_EQ(sColor.TexSaturation, 0.0f);
    EXPECT_FLOAT_EQ(sColor.TexMin, 0.0f);
    EXPECT_FLOAT_EQ(sColor.TexMax, 1.0f);
    EXPECT_FALSE(sColor.TexInvert);
    EXPECT_FALSE(sColor.TexInvertRed);
    // The reset value is on, unlike the other check boxes, which a reset clears.
    EXPECT_TRUE(sColor.TexToLinear);
    EXPECT_EQ(sColor.TexFilename, "bark.png");
    // Nothing is left pending: no later emission follows the immediate one.
    QTest::qWait(250);
    EXPECT_EQ(spy.count(), 5);
}

TEST_F(MaterialMapEditorWidget, CentredSlidersUseTheSignedSquareAndTheSeedStaysAnInt32)
{
    // Stored value -> slider position on opening, and back.
    struct SCase
    {
            float fStored;
            int nSlider;
    };
    // The first case needs rounding: the root of 0.5 is 0.70711, which gives 7071. The last three
    // cover a negative value, the lower end and zero.
    const SCase asCases[] = {{0.5f, 7071}, {0.25f, 5000}, {-0.0625f, -2500}, {-1.0f, -10000}, {0.0f, 0}};
    for (const SCase& sCase : asCases)
    {
        m_pBark->Maps[0].TexContrast = sCase.fStored;
        CMapDialog& dialog = Open(0);
        EXPECT_EQ(dialog.m_pContrast->value(), sCase.nSlider) << sCase.fStored;
        // Closed after each case, so that the next one starts from a closed dialog.
        dialog.hide();
    }
    EXPECT_FLOAT_EQ(CAssetMaterialPane::SliderToAdjustment(5000), 0.25f);
    EXPECT_FLOAT_EQ(CAssetMaterialPane::SliderToAdjustment(-2500), -0.0625f);

    // The seed field takes twelve digits; "Seed" keeps the largest int32 beyond that.
    CMapDialog& dialog = Open(0);
    // The second value lies one above the largest int32 and the third is exactly that number, so
    // both sides of the limit are covered.
    const std::pair<double, int32_t> aSeeds[] = {
        {999999999999.0, 2147483647}, {2147483648.0, 2147483647}, {2147483647.0, 2147483647}, {4242.0, 4242}};
    for (const auto& [dSeed, nStored] : aSeeds)
    {
        dialog.m_pNoiseSeed->setValue(dSeed);
        // The field itself keeps the number as typed; the limit is applied when the dialog is read
        // into a map.
        EXPECT_DOUBLE_EQ(dialog.m_pNoiseSeed->value(), dSeed);
        SMaterialMap sRead;
        CAssetMaterialPane::ReadMapDialog(dialog, sRead);
        EXPECT_EQ(sRead.Generate.Noise.Seed, nStored) << dSeed;
    }
}

TEST_F(MaterialMapEditorWidget, EveryAdjustmentControlRebuildsTheMapsTexture)
{
    CMapDialog& dialog = Open(0);
    QSignalSpy spy(&dialog, SIGNAL(MapEdited(bool, bool)));
    // Each edit moves its control away from the value it opened with; the maximum starts at 10000
    // and so goes down to 9000. Channel and normalisation are left out because the Color map does
    // not let them be edited.
    const std::vector<std::function<void()>> vecEdits = {[&] { dialog.m_pBrightness->setValue(1000); },
                                                         [&] { dialog.m_pContrast->setValue(1000); },
                                                         [&] { dialog.m_pSaturation->setValue(1000); },
                                                         [&] { dialog.m_pRed->setValue(1000); },
                                                         [&] { dialog.m_pGreen->setValue(1000); },
                                                         [&] { dialog.m_pBlue->setValue(1000); },
                                                         [&] { dialog.m_pMinimum->setValue(1000); },
                                                         [&] { dialog.m_pMaximum->setValue(9000); },
                                                         [&] { dialog.m_pInvert->click(); },
                                                         [&] { dialog.m_pInvertRed->click(); },
                                                         [&] { dialog.m_pInvertGreen->click(); },
                                                         [&] { dialog.m_pInvertBlue->click(); },
                                                         [&] { dialog.m_pToLinear->click(); }};
    for (size_t i = 0; i < vecEdits.size(); ++i)
    {
        // Lowered before each edit, or the flag raised by the previous control would hide one that
        // does nothing.
        m_pBark->Maps[0].TextureDirty = false;
        vecEdits[i]();
        // Each emission is awaited before the next edit; otherwise edits made within the gathering
        // time would merge into one and the count would fall behind.
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == static_cast<int>(i) + 1; }, 2000)) << i;
        EXPECT_TRUE(m_pBark->Maps[0].TextureDirty) << i;
    }
}

TEST_F(MaterialMapEditorWidget, TheEditorOpensWithItsTopRightPixelOnTheButtons)
{
    // Placed well to the right, because the editor extends to the left from the button's right
    // edge.
    m_pane.setGeometry(700, 40, 420, 700);
    m_pane.show();
    // Global positions mean something only once the window is on screen, and the button's width
    // once it has been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_pane, 30000));
    COpenGLPushButton* pButton = m_pane.m_apMapTextures[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return pButton->isVisible() && pButton->width() > 0; }, 5000));
    CMapDialog& dialog = Open(0);
    // The last pixel lies at the width minus one. With a button covering 800 to 879, an editor 500
    // wide has to stand at 380, since 380 + 500 - 1 is 879.
    const QPoint ptButton = pButton->mapToGlobal(QPoint(pButton->width() - 1, 0));
    EXPECT_EQ(dialog.pos().x() + dialog.width() - 1, ptButton.x());
    // Moved up only when the screen's bottom asks for it.
    EXPECT_LE(dialog.pos().y(), ptButton.y());
}

TEST_F(MaterialMapEditorWidget, EachSourcesCurveGoesThroughTheEditorAndBack)
{
    SMaterialMap sMap;
    // Both pointer lists name the sources in the same order, so equal indices compare the same
    // source.
    OxaBezierSpline* apCurves[] = {&sMap.Generate.File.Spline, &sMap.Generate.Linear.Spline,
                                   &sMap.Generate.Radial.Spline, &sMap.Generate.Noise.Spline};
    for (unsigned i = 0; i < 4; ++i)
        apCurves[i]->SetPreset(3 + 4 * i);
    CMapDialog& dialog = Open(0);
    // Fills the open dialog from the local map in place of the material's, so the curves set above
    // are the ones shown.
    CAssetMaterialPane::FillMapDialog(dialog, sMap, 0, 0, 0);
    SMaterialMap sRead;
    CAssetMaterialPane::ReadMapDialog(dialog, sRead);
    const OxaBezierSpline* apRead[] = {&sRead.Generate.File.Spline, &sRead.Generate.Linear.Spline,
                                       &sRead.Generate.Radial.Spline, &sRead.Generate.Noise.Spline};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(apRead[i]->ToString(), apCurves[i]->ToString()) << i;
        // Guards the comparison above: if a preset equalled the default curve, a curve that was
        // never carried over would pass unnoticed.
        EXPECT_NE(apRead[i]->ToString(), SMaterialMap().Generate.File.Spline.ToString()) << i;
    }
}

TEST_F(MaterialMapEditorWidget, AHeightMapEditRefreshesTheModelsHeightReferences)
{
    CMapDialog& dialog = Open(9);
    QSignalSpy spy(&dialog, SIGNAL(MapEdited(bool, bool)));
    // Taken after opening, so the difference at the end counts what the edit caused and nothing
    // earlier.
    const int nRoughness = m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount;
    m_pBark->HeightChanged = false;
    dialog.m_pContrast->setValue(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 2000));
    EXPECT_TRUE(m_pBark->HeightChanged);
    // Exactly one more: a single edit must not refresh the references twice.
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount, nRoughness + 1);
}
} // namespace
