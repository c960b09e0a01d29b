// The render-mode image dialog's widgets: the render-mode list, the rows' suffixes and numbers, the proposed sizes
// and the kept aspect, the sequence's frame arithmetic over the timeline, OK without rows, and the presets kept in
// the settings store.
#include "RecordingSysApp.h"
#include "forces/SceneCamera.h"
#include "TempFolder.h"
#include "property_pane/SmallInputWidgets.h"
#include "tool_dialogs/RenderModeImage.h"
#include "tool_dialogs/RenderModeImageDialog.h"
#include "tool_dialogs/RenderModeImageSizing.h"
#include "tool_dialogs/TimelineDockWidget.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InterfaceCaches.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
// Its render-modes folder is the test's.
class CRenderModesHost : public CRecordingSysApp
{
    public:
        std::string GetRenderModesDir() override { return m_strFolder; }
        std::string m_strFolder;
};

class RenderModeImageDialogTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
            QSettings().clear();
            for (const char* szFile : {"modes/_Material/____Opacity.fx", "modes/Foliage/Leaf_Color.FX",
                                       "modes/notes.txt", "modes/AO.fx", "modes/_Material/_Color.fx"})
                m_folder.WriteFile(szFile, "");
            m_sysApp.m_strFolder = m_folder.FilePathUtf8("modes");
            CRenderModeImageDialog::BuildRenderModeList(m_folder.FilePath("modes"));
        }
        void TearDown() override
        {
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
            g_astrRenderModePaths.clear();
            g_astrRenderModeNames.clear();
        }
        // The dialog's first set-up over a view of the size, answered with Cancel once it runs.
        void SetUpOver(CRenderModeImageDialog& dialog, int nMode, int nViewWidth, int nViewHeight)
        {
            m_window.m_nWidth = nViewWidth;
            m_window.m_nHeight = nViewHeight;
            QTimer::singleShot(0, &dialog, [&dialog]() { dialog.reject(); });
            dialog.Setup(&m_window, nMode);
        }
        static QStringList Suffixes(const CRenderModeImageDialog& dialog)
        {
            QStringList astr;
            for (const CRenderModeImage* pImage : dialog.GetImages())
                astr.append(pImage->m_pForm->m_pSuffix->text());
            return astr;
        }
        static QStringList Titles(const CRenderModeImageDialog& dialog)
        {
            QStringList astr;
            for (const CRenderModeImage* pImage : dialog.GetImages())
                astr.append(pImage->m_pForm->m_pName->title());
            return astr;
        }

        CRenderModesHost m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
        CTreeWindow m_window;
};

TEST_F(RenderModeImageDialogTest, TheListHoldsTheRenderModeFilesWithTheirNames)
{
    QStringList astrNames = g_astrRenderModeNames;
    astrNames.sort();
    EXPECT_EQ(astrNames, (QStringList{"AO", "Foliage / LeafColor", "Material / Color", "Material / Opacity"}));
    const int nOpacity = g_astrRenderModeNames.indexOf("Material / Opacity");
    ASSERT_GE(nOpacity, 0);
    EXPECT_EQ(g_astrRenderModePaths[nOpacity], "_Material/____Opacity.fx");
    EXPECT_EQ(g_astrRenderModePaths[g_astrRenderModeNames.indexOf("Foliage / LeafColor")], "Foliage/Leaf_Color.FX");

    CRenderModeImageDialog dialog;
    dialog.AddImage();
    const SRenderModeImageForm& row = *dialog.GetImages()[0]->m_pForm;
    EXPECT_EQ(row.m_pRGB->count(), 4);
    EXPECT_EQ(row.m_pRGB->currentIndex(), 0);
    EXPECT_EQ(row.m_pAlpha->itemText(0), "None");
    EXPECT_EQ(row.m_pAlpha->count(), 5);
    EXPECT_EQ(row.m_pBackgroundAlpha->GetColor(), QColor(Qt::black));
}

TEST_F(RenderModeImageDialogTest, RowsTakeTheSmallestFreeSuffixAndAreRenumbered)
{
    CRenderModeImageDialog dialog;
    for (int i = 0; i < 3; ++i)
        dialog.AddImage();
    EXPECT_EQ(Suffixes(dialog), (QStringList{"", "2", "3"}));
    dialog.GetImages()[1]->m_pForm->m_pDelete->click();
    EXPECT_EQ(Suffixes(dialog), (QStringList{"", "3"}));
    EXPECT_EQ(Titles(dialog), (QStringList{"1", "2"}));
    dialog.AddImage();
    EXPECT_EQ(Suffixes(dialog), (QStringList{"", "3", "2"}));
    EXPECT_EQ(Titles(dialog), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(NextFreeSuffix({"", "2", "3", "4"}), "5");
}

TEST_F(RenderModeImageDialogTest, TheFirstSetUpProposesTheViewSizeWithinTheLimits)
{
    struct SCase
    {
            int m_nMode;
            int m_nViewWidth, m_nViewHeight;
            int m_nWidth, m_nHeight;
            const char* m_szTitle;
    };
    for (const SCase& c : {SCase{0, 5000, 2500, 4096, 2048, "Export Tree Image"},
                           SCase{1, 1000, 600, 1024, 1024, "Export Material"},
                           SCase{2, 640, 480, 640, 480, "Export Image Sequence"},
                           SCase{0, 2000, 9000, 910, 4096, "Export Tree Image"}})
    {
        CRenderModeImageDialog dialog;
        SetUpOver(dialog, c.m_nMode, c.m_nViewWidth, c.m_nViewHeight);
        EXPECT_EQ(int(dialog.m_pForm->m_pWidth->value()), c.m_nWidth) << c.m_nViewWidth;
        EXPECT_EQ(int(dialog.m_pForm->m_pHeight->value()), c.m_nHeight) << c.m_nViewWidth;
        EXPECT_EQ(dialog.windowTitle(), c.m_szTitle);
    }
}

TEST_F(RenderModeImageDialogTest, TheMaterialModeResetsToTheSevenMaps)
{
    CRenderModeImageDialog dialog;
    SetUpOver(dialog, 1, 512, 512);
    EXPECT_EQ(Suffixes(dialog),
              (QStringList{"", "Opacity", "Normal", "Gloss", "AO", "Subsurface", "SubsurfaceAmount"}));
    const auto& vecImages = dialog.GetImages();
    EXPECT_EQ(vecImages[1]->m_pForm->m_pRGB->currentText(), "Material / Opacity");
    EXPECT_EQ(vecImages[4]->m_pForm->m_pRGB->currentText(), "AO");
    // Not in this folder's list: no current item.
    EXPECT_EQ(vecImages[2]->m_pForm->m_pRGB->currentIndex(), -1);
    EXPECT_EQ(vecImages[2]->m_pForm->m_pBackgroundRGB->GetColor(), QColor(128, 128, 255));
    EXPECT_TRUE(dialog.m_pForm->m_pOverrideBackground->isChecked());
    EXPECT_TRUE(dialog.m_pForm->m_pStreak->isChecked());
    EXPECT_FALSE(dialog.m_pForm->m_pShadows->isChecked());
    EXPECT_FALSE(dialog.m_pForm->m_pAspectRatio->isChecked());
}

TEST_F(RenderModeImageDialogTest, KeepAspectRatioFollowsTheView)
{
    CRenderModeImageDialog dialog;
    SetUpOver(dialog, 0, 1600, 900);
    ASSERT_TRUE(dialog.m_pForm->m_pAspectRatio->isChecked());
    dialog.m_pForm->m_pWidth->setValue(800);
    EXPECT_EQ(int(dialog.m_pForm->m_pHeight->value()), 450);
    dialog.m_pForm->m_pHeight->setValue(3000);
    EXPECT_EQ(int(dialog.m_pForm->m_pWidth->value()), 4096);
    EXPECT_EQ(int(dialog.m_pForm->m_pHeight->value()), 2304);
    dialog.m_pForm->m_pAspectRatio->setChecked(false);
    dialog.m_pForm->m_pWidth->setValue(100);
    EXPECT_EQ(int(dialog.m_pForm->m_pHeight->value()), 2304);
}

TEST_F(RenderModeImageDialogTest, TheTimelineFixesTheFramesOfASequence)
{
    CTimelineDockWidget timeline(nullptr);
    timeline.m_uiEndFrame = 120;
    CRenderModeImageDialog dialog;
    dialog.m_pTimeline = &timeline;
    dialog.m_pForm->m_pLength->setValue(2);
    EXPECT_EQ(int(dialog.m_pForm->m_pFrames->value()), 60);
    dialog.m_pForm->m_pUseTimeline->setChecked(true);
    EXPECT_EQ(int(dialog.m_pForm->m_pFrames->value()), 120);
    dialog.m_pForm->m_pLength->setValue(8);
    EXPECT_DOUBLE_EQ(dialog.m_pForm->m_pFps->value(), 15.0);
    dialog.m_pForm->m_pFps->setValue(24);
    EXPECT_DOUBLE_EQ(dialog.m_pForm->m_pLength->value(), 5.0);
    EXPECT_EQ(int(dialog.m_pForm->m_pFrames->value()), 120);
}

TEST_F(RenderModeImageDialogTest, ASceneCameraFixesTheSizeUntilAnOpeningWithoutOne)
{
    CSceneCamera camera(nullptr);
    int nWidth = 0;
    int nHeight = 0;
    camera.GetOutputResolution(nWidth, nHeight);
    CRenderModeImageDialog dialog;
    dialog.m_pSceneCamera = &camera;
    SetUpOver(dialog, 1, 300, 200);
    SRenderModeImageDialogForm& f = *dialog.m_pForm;
    EXPECT_FALSE(f.m_pWidth->isEnabled());
    EXPECT_FALSE(f.m_pHeight->isEnabled());
    EXPECT_FALSE(f.m_pAspectRatio->isEnabled());
    EXPECT_FALSE(f.m_pAspectRatio->isChecked());
    EXPECT_EQ(int(f.m_pWidth->value()), std::clamp(nWidth, 8, int(f.m_pWidth->maximum())));
    EXPECT_EQ(int(f.m_pHeight->value()), std::clamp(nHeight, 8, int(f.m_pHeight->maximum())));

    dialog.m_pSceneCamera = nullptr;
    QTimer::singleShot(0, &dialog, [&dialog]() { dialog.reject(); });
    dialog.Setup(&m_window, 1);
    EXPECT_TRUE(f.m_pWidth->isEnabled());
    EXPECT_TRUE(f.m_pHeight->isEnabled());
    EXPECT_TRUE(f.m_pAspectRatio->isEnabled());
}

TEST_F(RenderModeImageDialogTest, OkWithoutRowsStaysOpenAndStoresNothing)
{
    CRenderModeImageDialog dialog;
    dialog.show();
    dialog.m_pForm->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(QSettings().childGroups().isEmpty());
}

TEST_F(RenderModeImageDialogTest, ThePresetsRoundTripThroughTheSettings)
{
    for (int nMode = 0; nMode < 3; ++nMode)
    {
        const QString strName = CRenderModeImageDialog::PresetName(nMode);
        {
            CRenderModeImageDialog dialog;
            dialog.m_nMode = nMode;
            dialog.Reset();
            dialog.m_pForm->m_pShadows->setChecked(nMode != 0);
            dialog.m_pForm->m_pClipGround->setChecked(true);
            dialog.m_pForm->m_pLength->setValue(2.5 + nMode);
            dialog.m_pForm->m_pRotations->setValue(0.25);
            dialog.AddImage();
            SRenderModeImageForm& row = *dialog.GetImages().back()->m_pForm;
            row.m_pSuffix->setText("Mine");
            row.m_pRGB->setCurrentIndex(row.m_pRGB->findText("AO"));
            row.m_pAlpha->setCurrentIndex(row.m_pAlpha->findText("Material / Opacity"));
            row.m_pBackgroundRGB->SetColor(QColor(10, 20, 30));
            dialog.SavePreset(strName);
        }
        CRenderModeImageDialog dialog;
        dialog.m_nMode = nMode;
        dialog.Reset();
        dialog.LoadPreset(strName);
        EXPECT_EQ(dialog.m_pForm->m_pShadows->isChecked(), nMode != 0) << nMode;
        EXPECT_TRUE(dialog.m_pForm->m_pClipGround->isChecked());
        EXPECT_DOUBLE_EQ(dialog.m_pForm->m_pLength->value(), 2.5 + nMode);
        EXPECT_DOUBLE_EQ(dialog.m_pForm->m_pRotations->value(), 0.25);
        const size_t nRows = nMode == 1 ? 8 : 2;
        ASSERT_EQ(dialog.GetImages().size(), nRows) << nMode;
        const SRenderModeImageForm& row = *dialog.GetImages().back()->m_pForm;
        EXPECT_EQ(row.m_pSuffix->text(), "Mine");
        EXPECT_EQ(row.m_pRGB->currentText(), "AO");
        EXPECT_EQ(row.m_pAlpha->currentText(), "Material / Opacity");
        EXPECT_EQ(row.m_pBackgroundRGB->GetColor(), QColor(10, 20, 30));
    }
    // A preset saved without rows keeps the rows stored before.
    CRenderModeImageDialog dialog;
    dialog.SavePreset("TreeImage");
    dialog.LoadPreset("TreeImage");
    EXPECT_EQ(dialog.GetImages().size(), 2u);
}
} // namespace
