// The render-mode image render over a tree window whose view pass clears to a colour of its render mode and frame
// and records what it was asked: the files of rows and frames, the frame numbers, the timeline, the turntable and
// the switches put back, the wind switch, the alpha mix, the safe frame, EXR layers, and the failures (a refused
// framebuffer, an unwritable folder, an empty sequence, a stop).
#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "imaging/HalfFloat.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/SmallInputWidgets.h"
#include "render/Light.h"
#include "tables/CoreTables.h"
#include "tool_dialogs/RenderModeImage.h"
#include "tool_dialogs/RenderModeImageDialog.h"
#include "tool_dialogs/RenderModeImageSizing.h"
#include "tool_dialogs/TimelineDockWidget.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InterfaceCaches.h"
#include "wind/Fan.h"

#include <GL/glew.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// Snapshot of one RenderImage call, taken while the pass runs. CRenderModeImageDialog::Render puts
// the model and the shader switches back before it returns, so the tests read these copies to
// learn what a pass saw.
struct SPass
{
        int m_nWidth, m_nHeight;
        std::string m_strMode;
        bool m_bOverride;
        float m_afClear[4];
        // Shader block floats 80 to 88 at the moment of the pass, the same nine that
        // SwitchesAtRest expects to be the identity once the render is over.
        float m_afTurntable[9];
        uint32_t m_uiModelFrame;
        bool m_bWindOn;
        float m_fWindStrength;
        float m_fGust;
        bool m_bGusting;
        OxaVec4 m_vecLight;
        // True when all three sequence flags of the model were set together, so a single missing
        // one makes it false.
        bool m_bSequenceFlags;
        bool m_bGrowthAsked;
};

// Clears the target to the colour of its render mode: "Color" red-ish, "Opacity" a grey, "Alpha" a colour whose
// weighted luminance the test knows; the blue channel carries the model's frame.
class CColourWindow : public CTreeWindow
{
    public:
        // Records the call and the model's state first, then paints the target with clears alone,
        // so no tree or shader is needed. The result is true whatever was asked; failures are
        // provoked elsewhere, through the dialog, the paths or the progress steps.
        bool RenderImage(int nWidth, int nHeight, bool, bool, const std::string& strRenderMode, bool bOverride,
                         const float (&afClear)[4], unsigned int uiFramebuffer) override
        {
            CTreeModel& model = GetModel();
            const SWindState& sWind = model.m_sWindConfig.State;
            // The values follow the field order of SPass, so a field added or moved there must be
            // added or moved here too. The two arrays start as zeros and are filled just below,
            // because an array cannot be initialised from another array in this list.
            SPass sPass{nWidth,
                        nHeight,
                        strRenderMode,
                        bOverride,
                        {},
                        {},
                        model.m_sTimelineData.m_uiCurrentFrame,
                        model.IsWindOn(),
                        sWind.Strength,
                        sWind.Gust,
                        model.m_pFan->m_pGustEnabled->GetClampedBool(),
                        model.m_pLight->GetRotation(),
                        model.m_bRenderingSequence && model.m_bWindTimeFixed && model.m_bSynchronous,
                        model.m_bRecomputePending};
            std::copy(std::begin(afClear), std::end(afClear), sPass.m_afClear);
            for (int i = 0; i < 9; ++i)
                sPass.m_afTurntable[i] = ShaderBlockFloat(80 + i);
            m_vecPasses.push_back(sPass);
            const QColor col = ColourOf(strRenderMode);
            // The target is the framebuffer the dialog hands over, not the window's own; the
            // binding goes back to 0 at the end.
            glBindFramebuffer(GL_FRAMEBUFFER, uiFramebuffer);
            glViewport(0, 0, nWidth, nHeight);
            glClearColor(float(col.redF()), float(col.greenF()), float(col.blueF()), 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The upper half of a tall render is white, so that the output's rows show which part was kept.
            // The left half: transparent in the opacity pass, another colour in the others.
            if (m_bLeftTransparent)
            {
                // The dialog passes a path such as "_Material/____Opacity.fx", so the mode is
                // recognised by a part of the name and not by equality.
                const bool bOpacity = strRenderMode.find("Opacity") != std::string::npos;
                // The opacity pass's opaque half is white (fully opaque).
                if (bOpacity)
                {
                    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
                    glClear(GL_COLOR_BUFFER_BIT);
                }
                // glClear ignores the viewport but respects the scissor box, which is what
                // confines this clear to part of the target. The test must be switched off again,
                // or the next pass's full clear would touch the box alone.
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, 0, nWidth / 2, nHeight);
                // In the opacity pass the left half becomes black with alpha 0; in other passes it
                // becomes opaque blue, a colour that ColourOf never returns, so an unfilled pixel
                // is easy to tell. At a width of 16 this covers columns 0 to 7.
                glClearColor(0.0f, 0.0f, bOpacity ? 0.0f : 1.0f, bOpacity ? 0.0f : 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
            if (m_bMarkTop)
            {
                glEnable(GL_SCISSOR_TEST);
                // GL counts rows from the bottom, so this is the top quarter. A height of 100
                // gives rows 75 to 99 and a height of 8 gives rows 6 and 7. Taking the band's
                // height by subtraction makes it reach the top edge when the height is not a
                // multiple of 4.
                glScissor(0, nHeight * 3 / 4, nWidth, nHeight - nHeight * 3 / 4);
                glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return true;
        }
        // Static, so that the tests take their expected colours from the same place as the window.
        // A name with neither "Opacity" nor "Alpha" in it gets the last colour, and the three
        // channels differ there so that swapped channels show.
        static QColor ColourOf(const std::string& strMode)
        {
            if (strMode.find("Opacity") != std::string::npos)
                return QColor(100, 100, 100);
            if (strMode.find("Alpha") != std::string::npos)
                return QColor(200, 100, 50);
            return QColor(180, 40, 20);
        }
        std::vector<SPass> m_vecPasses;
        bool m_bMarkTop = false;
        bool m_bLeftTransparent = false;
};

class CStoppingSysApp : public CRecordingSysApp
{
    public:
        // Counts down before it compares, so a start value of 3 lets two steps pass and refuses
        // the third. Later steps are refused as well, since the counter goes on falling.
        bool StepProgress(int, const std::string&) override { return --m_nStepsLeft > 0; }
        // Large enough that tests which leave it alone are not stopped.
        int m_nStepsLeft = 1000000;
};

class RenderModeImageRenderTest : public CGlContextFixture
{
    protected:
        // The base class goes first because the context has to exist before anything is rendered.
        // A failed ASSERT here ends the set-up, and gtest then skips the test body.
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            ASSERT_TRUE(HasContext());
            ASSERT_TRUE(m_folder.IsValid());
            for (const char* szFile : {"modes/Color.fx", "modes/_Material/____Opacity.fx", "modes/Alpha.fx"})
                m_folder.WriteFile(szFile, "");
            // The three empty files stand in for render modes: the list is built from the folder's
            // files. It has to be filled before AddRow, which looks its modes up by their
            // displayed names, "Material / Opacity" for the nested file.
            CRenderModeImageDialog::BuildRenderModeList(m_folder.FilePath("modes"));
            m_window.m_nWidth = 800;
            m_window.m_nHeight = 600;
            m_dialog.m_pWindow = &m_window;
            m_dialog.m_pTimeline = &m_timeline;
            // With the aspect lock off, width and height stay independent, so SetSize gives
            // exactly the two numbers it is called with.
            m_dialog.m_pForm->m_pAspectRatio->setChecked(false);
            m_dialog.m_pForm->m_pMultisampling->setChecked(false);
            SetSize(16, 8);
        }
        void TearDown() override
        {
            // The mode lists are globals, so they would carry this test's temporary folder over
            // into the next test.
            g_astrRenderModePaths.clear();
            g_astrRenderModeNames.clear();
            CGlContextFixture::TearDown();
        }
        void SetSize(int w, int h)
        {
            m_dialog.m_pForm->m_pWidth->setValue(w);
            m_dialog.m_pForm->m_pHeight->setValue(h);
        }
        // Adds a row through the dialog and returns its form, which belongs to the dialog. The
        // names must match list entries exactly: findText gives -1 for an unknown one, and the box
        // is then left without a selection.
        SRenderModeImageForm& AddRow(const char* szSuffix, const char* szRgb = "Color", const char* szAlpha = "None")
        {
            m_dialog.AddImage();
            SRenderModeImageForm& row = *m_dialog.GetImages().back()->m_pForm;
            row.m_pSuffix->setText(szSuffix);
            row.m_pRGB->setCurrentIndex(row.m_pRGB->findText(szRgb));
            row.m_pAlpha->setCurrentIndex(row.m_pAlpha->findText(szAlpha));
            return row;
        }
        // At one frame per second the length in seconds equals the number of frames, so
        // Sequence(4) means four frames. It also switches the wind off; a test that wants wind
        // must check that box after this call.
        void Sequence(double dFrames)
        {
            m_dialog.m_pForm->m_pSequence->setChecked(true);
            m_dialog.m_pForm->m_pWind->setChecked(false);
            m_dialog.m_pForm->m_pLength->setValue(dFrames);
            m_dialog.m_pForm->m_pFps->setValue(1);
        }
        // Names alone, sorted. A folder that does not exist also gives an empty list, so a check
        // that nothing was written needs "out" to be created first.
        QStringList Files() const
        {
            return QDir(m_folder.FilePath("out")).entryList(QDir::Files, QDir::Name);
        }
        // Builds the path without creating the folder; the tests that expect files call mkpath
        // themselves.
        QString Out(const char* szName) { return m_folder.FilePath(QString("out/") + szName); }
        // At rest means two 3x3 identities, at floats 80 to 88 and 89 to 97, and zeros at 394 and
        // 415. The comparison is exact, so a matrix that was turned back with rounding errors
        // would not pass for one that was put back.
        static bool SwitchesAtRest()
        {
            const float afIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            for (int i = 0; i < 9; ++i)
                if (ShaderBlockFloat(80 + i) != afIdentity[i] || ShaderBlockFloat(89 + i) != afIdentity[i])
                    return false;
            return ShaderBlockFloat(394) == 0.0f && ShaderBlockFloat(415) == 0.0f;
        }
        // Counts over the whole life of the test, as the prints are not cleared between renders.
        // This is why later expectations are sums such as 1 + 6 + 2.
        int ErrorPrints() const
        {
            int n = 0;
            for (const std::string& str : m_sysApp.GetPrints())
                n += str.find("<error>") != std::string::npos ? 1 : 0;
            return n;
        }

        CStoppingSysApp m_sysApp;
        // Declared after the application it refers to, so it is destroyed before it. In the same
        // way the dialog comes after the window and the timeline it points to, and goes first.
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
        CColourWindow m_window;
        CTimelineDockWidget m_timeline{nullptr};
        CRenderModeImageDialog m_dialog;
};

TEST(RenderModeImageNames, FileNamesDigitsAndSizes)
{
    // The extension is lowered, an empty suffix adds nothing, and a frame of -1 leaves the number
    // out.
    EXPECT_EQ(ImageFileName("/out/Tree.PNG", "", -1, 4), "/out/Tree.png");
    EXPECT_EQ(ImageFileName("/out/Tree.PNG", "Opacity", -1, 4), "/out/Tree_Opacity.png");
    // A suffix that already starts with an underscore does not get a second one.
    EXPECT_EQ(ImageFileName("/out/Tree.PNG", "_AO", 2, 4), "/out/Tree_AO_0002.png");
    // The dot in the folder's name must not be taken for the start of an extension; with none in
    // the file name, the result ends in a bare dot.
    EXPECT_EQ(ImageFileName("/out.d/Tree", "", 7, 5), "/out.d/Tree_00007.");
    // Four digits are the minimum, also for an empty sequence, and 12000 frames need a fifth.
    EXPECT_EQ(SequenceDigits(300), 4);
    EXPECT_EQ(SequenceDigits(12000), 5);
    EXPECT_EQ(SequenceDigits(0), 4);
    // Sizes past the largest power of two an int holds stop there.
    EXPECT_EQ(NextPowerOfTwo(1000), 1024);
    EXPECT_EQ(NextPowerOfTwo(std::numeric_limits<int>::max()), 1 << 30);
    // With the safe frame on, the height follows its aspect: 1000 x 800 / 800 = 1000 in place of
    // the typed 500.
    EXPECT_EQ(RenderHeight(1000, 500, {800, 600}, {800, 800}, true, false), 1000);
    EXPECT_EQ(RenderHeight(1000, 500, {800, 600}, {800, 800}, false, false), 500);
    // A safe frame equal to the view leaves the typed height alone; its aspect would have given
    // 1000 x 600 / 800 = 750.
    EXPECT_EQ(RenderHeight(1000, 500, {800, 600}, {800, 600}, true, false), 500);
    EXPECT_EQ(RenderHeight(1000, 0, {800, 600}, {800, 800}, true, false), 0);
    EXPECT_EQ(RenderHeight(1003, 500, {800, 600}, {800, 700}, true, false), 878); // 877.625 rounded
    // A safe frame one pixel wide still has an aspect; one without a width has none.
    EXPECT_EQ(RenderHeight(1000, 500, {800, 600}, {1, 2}, true, false), 2000);
    EXPECT_EQ(RenderHeight(1000, 500, {800, 600}, {0, 2}, true, false), 500);
    EXPECT_EQ(AlphaFromPass(uint8_t(255), uint8_t(255), uint8_t(255)), 255);
    // The weighted sum is 10.5 + 72 + 14 = 96.5, and the conversion to a byte cuts it to 96. The
    // weights add up to 1, so white above stays 255.
    EXPECT_EQ(AlphaFromPass(uint8_t(50), uint8_t(100), uint8_t(200)), uint8_t(0.21f * 50 + 0.72f * 100 + 0.07f * 200));
    EXPECT_FLOAT_EQ(AlphaFromPass(0.5f, 0.25f, 0.75f), 0.21f * 0.5f + 0.72f * 0.25f + 0.07f * 0.75f);
    // A view without a height (or width) keeps the typed size rather than dividing by it.
    EXPECT_EQ(KeepAspect({800, 600}, {1600, 0}, true), (SImageSize{800, 600}));
    EXPECT_EQ(KeepAspect({800, 600}, {0, 900}, false), (SImageSize{800, 600}));
}

TEST(RenderModeImageNames, HalfConversionRoundsHalfwayAwayAndOverflowsToInfinity)
{
    struct SCase
    {
            float m_fValue;
            uint16_t m_uiHalf;
    };
    // 65504 is the largest finite half. 65520 lies midway between it and 65536 and must become
    // infinity. 1 + 1/2048 lies midway between two neighbouring halves; rounding ties to even
    // would give 0x3c00, so 0x3c01 shows that ties go away from zero.
    for (const SCase& c : {SCase{1.0f, 0x3c00}, SCase{-2.0f, 0xc000}, SCase{65504.0f, 0x7bff},
                           SCase{65520.0f, 0x7c00}, SCase{1.0f + 1.0f / 2048.0f, 0x3c01}, SCase{0.0f, 0}})
        EXPECT_EQ(FloatToHalf(c.m_fValue), c.m_uiHalf) << c.m_fValue;
    EXPECT_FLOAT_EQ(HalfToFloat(0x3c00), 1.0f);
}

TEST(RenderModeImageNames, TheSequenceLightTurnsAboutTheWorldAxesAfterItsOwnRotation)
{
    // Applies an axis and an angle in degrees to a vector. Comparing where vectors end up avoids
    // depending on how the rotation is written, as the same turn can be expressed with the
    // opposite axis and angle.
    auto image = [](const OxaVec4& vecAxisAngle, const OxaVec3& vec) {
        OxaMatrix3 mat;
        mat.RotateAxisAngle(vecAxisAngle);
        return TransformByMatrix3x3(vec, mat);
    };
    auto expectNear = [](const OxaVec3& a, const OxaVec3& b, const char* szCase) {
        EXPECT_NEAR(a.x, b.x, 1e-5f) << szCase;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << szCase;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << szCase;
    };
    // Its own 90 degrees about Z (an axis of length 2) first, then the pitch about X: X goes to Y, then to Z.
    const OxaVec4 vecPitched = TurnSequenceLight(OxaVec4(0.0f, 0.0f, 2.0f, 90.0f), 90.0f, 0.0f);
    expectNear(image(vecPitched, OxaVec3(1, 0, 0)), OxaVec3(0, 0, 1), "pitch");
    // Z is untouched by the light's own turn about Z, so it shows the pitch alone, which takes it
    // to -Y.
    expectNear(image(vecPitched, OxaVec3(0, 0, 1)), OxaVec3(0, -1, 0), "pitch");
    // The azimuth comes last: a pitch of 90 then an azimuth of 90 send Y to Z and Z to -Y, then to X.
    const OxaVec4 vecBoth = TurnSequenceLight(OxaVec4(0.0f, 0.0f, 0.0f, 0.0f), 90.0f, 90.0f);
    expectNear(image(vecBoth, OxaVec3(0, 1, 0)), OxaVec3(0, 0, 1), "both");
    expectNear(image(vecBoth, OxaVec3(0, 0, 1)), OxaVec3(1, 0, 0), "both");
    // Steps of 0 keep the rotation.
    const OxaVec4 vecKept = TurnSequenceLight(OxaVec4(1.0f, 0.0f, 0.0f, 30.0f), 0.0f, 0.0f);
    EXPECT_NEAR(vecKept.x, 1.0f, 1e-5f);
    EXPECT_NEAR(vecKept.w, 30.0f, 1e-3f);
    // No axis and no steps must give an angle of exactly 0. The axis is not checked, since it has
    // no meaning without an angle.
    const OxaVec4 vecNone = TurnSequenceLight(OxaVec4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    EXPECT_EQ(vecNone.w, 0.0f);
}

TEST_F(RenderModeImageRenderTest, EachRowWritesItsFile)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    AddRow("");
    AddRow("Opacity", "Material / Opacity");
    // The arguments are the target path, an optional image that receives the picture in place of a
    // file, and the safe frame switch.
    m_dialog.Render(Out("Tree.PNG"), nullptr, false);
    EXPECT_EQ(Files(), (QStringList{"Tree.png", "Tree_Opacity.png"}));
    const QImage image(Out("Tree.png"));
    ASSERT_EQ(image.size(), QSize(16, 8));
    EXPECT_EQ(image.pixelColor(3, 3), CColourWindow::ColourOf("Color"));
    EXPECT_EQ(QImage(Out("Tree_Opacity.png")).pixelColor(0, 0), QColor(100, 100, 100));
    // Neither row asks for an alpha mode, so the file must have three channels and not an alpha
    // filled with 255.
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_TRUE(SwitchesAtRest());
    EXPECT_EQ(ErrorPrints(), 0);
}

TEST_F(RenderModeImageRenderTest, ASequenceNumbersItsFramesAndTurnsTheTable)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    AddRow("");
    Sequence(4);
    m_dialog.m_pForm->m_pTurntable->setChecked(true);
    // One rotation over four frames gives steps of 90 degrees: 0, 90, 180 and 270. The full 360 is
    // not rendered, as it would repeat the first frame.
    m_dialog.m_pForm->m_pRotations->setValue(1);
    m_dialog.Render(Out("Tree.png"), nullptr, false);
    EXPECT_EQ(Files(), (QStringList{"Tree_0000.png", "Tree_0001.png", "Tree_0002.png", "Tree_0003.png"}));
    ASSERT_EQ(m_window.m_vecPasses.size(), 4u);
    EXPECT_TRUE(m_window.m_vecPasses.back().m_bSequenceFlags);
    // The flags were set during the last pass and must be gone now, or the model would go on
    // behaving as if a sequence were being rendered.
    EXPECT_FALSE(m_window.GetModel().m_bRenderingSequence || m_window.GetModel().m_bSynchronous);
    for (size_t i = 0; i < 4; ++i)
    {
        const float fRadians = float(i) * 3.14159265f / 2.0f;
        const float* af = m_window.m_vecPasses[i].m_afTurntable;
        EXPECT_NEAR(af[0], std::cos(fRadians), 1e-5f) << i;
        EXPECT_NEAR(af[1], std::sin(fRadians), 1e-5f) << i;
        EXPECT_NEAR(af[3], -std::sin(fRadians), 1e-5f) << i;
        EXPECT_NEAR(af[8], 1.0f, 1e-6f);
    }
    EXPECT_TRUE(SwitchesAtRest());
}

TEST_F(RenderModeImageRenderTest, ATimelineSequenceRendersItsFramesNumberedFromZero)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    AddRow("");
    // The length of one frame is there to be overruled: with the timeline in use, its range
    // decides the count.
    Sequence(1);
    m_dialog.m_pForm->m_pUseTimeline->setChecked(true);
    m_timeline.m_uiStartFrame = 10;
    // The end frame is exclusive: 10 to 40 gives 30 frames, 10 to 39. The files are still numbered
    // from 0000, so file 0029 shows model frame 39.
    m_timeline.m_uiEndFrame = 40;
    m_dialog.Render(Out("Tree.png"), nullptr, false);
    const QStringList astrFiles = Files();
    ASSERT_EQ(astrFiles.size(), 30);
    EXPECT_EQ(astrFiles.front(), "Tree_0000.png");
    EXPECT_EQ(astrFiles.back(), "Tree_0029.png");
    ASSERT_EQ(m_window.m_vecPasses.size(), 30u);
    EXPECT_EQ(m_window.m_vecPasses.front().m_uiModelFrame, 10u);
    EXPECT_EQ(m_window.m_vecPasses.back().m_uiModelFrame, 39u);
    // Unlike the switches, the timeline is not put back; it stays on the last frame rendered.
    EXPECT_EQ(m_timeline.m_uiCurrentFrame, 39u);
}

TEST_F(RenderModeImageRenderTest, EachTimelineFrameOfAGrowingTreeAsksForItsGrowthUnlessGrowthIsBlocked)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    AddRow("");
    Sequence(1);
    m_dialog.m_pForm->m_pUseTimeline->setChecked(true);
    m_timeline.m_uiStartFrame = 0;
    m_timeline.m_uiEndFrame = 2;
    CTreeModel& model = m_window.GetModel();
    for (bool bBlocked : {false, true})
    {
        SCOPED_TRACE(bBlocked ? "blocked" : "growing");
        model.m_sTimelineData.m_bGrowth = true;
        model.m_bGrowthDisabled = bBlocked;
        // CColourWindow never clears this flag, so it is reset by hand. Left set by the growing
        // round, it could make the blocked round look as if it had asked for growth.
        model.m_bRecomputePending = false;
        m_window.m_vecPasses.clear();
        m_dialog.Render(Out("Tree.png"), nullptr, false);
        ASSERT_EQ(m_window.m_vecPasses.size(), 2u);
        for (const SPass& pass : m_window.m_vecPasses)
            EXPECT_EQ(pass.m_bGrowthAsked, !bBlocked);
    }
}

TEST_F(RenderModeImageRenderTest, IncludeWindSwitchesAWindThatIsOffForTheRenderOnly)
{
    OxaProperty* pEnabled = m_window.GetModel().m_pFan->m_pEnabled;
    ASSERT_NE(pEnabled, nullptr);
    AddRow("");
    Sequence(2);
    // After Sequence, which unchecks this box.
    m_dialog.m_pForm->m_pWind->setChecked(true);
    for (bool bOnBefore : {false, true})
    {
        // Toggles when the state differs from the wanted one, because ToggleWind flips the switch
        // and does not set it.
        if (m_window.GetModel().IsWindOn() != bOnBefore)
            CFan::ToggleWind(pEnabled);
        m_window.m_vecPasses.clear();
        m_dialog.Render(QString(), nullptr, false);
        ASSERT_FALSE(m_window.m_vecPasses.empty());
        EXPECT_TRUE(m_window.m_vecPasses.front().m_bWindOn) << bOnBefore;
        // Both starting states matter: a render that simply switched the wind off at the end would
        // pass the first round and fail the second.
        EXPECT_EQ(m_window.GetModel().IsWindOn(), bOnBefore);
    }
}

TEST_F(RenderModeImageRenderTest, AnAlphaRowSavesTheAlphaPassLuminance)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    AddRow("", "Color", "Alpha");
    m_dialog.Render(Out("Tree.png"), nullptr, false);
    const QImage image(Out("Tree.png"));
    ASSERT_TRUE(image.hasAlphaChannel());
    const QColor col = image.pixelColor(2, 2);
    const QColor colColour = CColourWindow::ColourOf("Color");
    // The mask removes the alpha, which differs between the two colours, so that red, green and
    // blue are compared alone.
    EXPECT_EQ(col.rgb() & 0xffffff, colColour.rgb() & 0xffffff);
    // The alpha pass's blue weighted 0.21, its red 0.07.
    EXPECT_EQ(col.alpha(), int(0.21f * 50 + 0.72f * 100 + 0.07f * 200));
    // The colour pass comes first and the alpha pass second, the latter with its clear colour
    // overridden.
    ASSERT_EQ(m_window.m_vecPasses.size(), 2u);
    EXPECT_TRUE(m_window.m_vecPasses[1].m_bOverride);
}

TEST_F(RenderModeImageRenderTest, EveryListedModeServesAsAnAlphaPass)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    SRenderModeImageForm& row = AddRow("");
    // Without an entry beyond "None" the loop below would not run and the test would pass without
    // checking anything.
    ASSERT_GT(row.m_pAlpha->count(), 1);
    // Entry 0 is "None"; each render mode after it gives the file its alpha.
    for (int nIndex = 1; nIndex < row.m_pAlpha->count(); ++nIndex)
    {
        SCOPED_TRACE(row.m_pAlpha->itemText(nIndex).toStdString());
        row.m_pAlpha->setCurrentIndex(nIndex);
        // Each round writes the same file again, so the image read next belongs to the mode just
        // chosen.
        m_dialog.Render(Out("Tree.png"), nullptr, false);
        const QImage image(Out("Tree.png"));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

TEST_F(RenderModeImageRenderTest, ASafeFrameRendersTallerAndKeepsTheMiddleRows)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    for (int nId : {80})
        m_window.GetWindowProperty(nId)->SetInt(1);
    m_window.GetWindowProperty(81)->SetInt(1000);
    m_window.GetWindowProperty(82)->SetInt(1000);
    // A square safe frame asks for 100 x 100 passes to fill a 100 x 50 file. The middle half is
    // rows 25 to 74 counted from the bottom, while the white band starts at row 75, so keeping
    // rows a single step too high would show white in the file's first row.
    SetSize(100, 50);
    m_window.m_bMarkTop = true;
    AddRow("");
    m_dialog.Render(Out("Tree.png"), nullptr, true);
    ASSERT_EQ(m_window.m_vecPasses.size(), 1u);
    EXPECT_EQ(m_window.m_vecPasses[0].m_nWidth, 100);
    EXPECT_EQ(m_window.m_vecPasses[0].m_nHeight, 100);
    const QImage image(Out("Tree.png"));
    ASSERT_EQ(image.size(), QSize(100, 50));
    // The white top quarter of the render lies outside the middle half.
    EXPECT_EQ(image.pixelColor(50, 0), CColourWindow::ColourOf("Color"));
    EXPECT_EQ(image.pixelColor(50, 49), CColourWindow::ColourOf("Color"));
}

TEST_F(RenderModeImageRenderTest, AnExrFileHoldsOneHalfLayerPerRow)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    AddRow("");
    AddRow("Opacity", "Material / Opacity");
    m_dialog.Render(Out("tree.EXR"), nullptr, false);
    // Both rows share one file, so no "tree_Opacity" file appears, and the extension is lowered as
    // it is for PNG.
    EXPECT_EQ(Files(), (QStringList{"tree.exr"}));
    Imf::InputFile file(Out("tree.exr").toUtf8().constData());
    QStringList astrChannels;
    for (auto it = file.header().channels().begin(); it != file.header().channels().end(); ++it)
    {
        astrChannels.append(it.name());
        EXPECT_EQ(it.channel().type, Imf::HALF);
    }
    astrChannels.sort();
    // A row without a suffix gives the bare channel names; a suffix becomes the layer's prefix. No
    // "A" appears, since neither row has an alpha mode.
    EXPECT_EQ(astrChannels, (QStringList{"B", "G", "Opacity.B", "Opacity.G", "Opacity.R", "R"}));
    EXPECT_EQ(file.header().compression(), Imf::ZIP_COMPRESSION);
    std::vector<uint16_t> vecRed(16 * 8);
    std::vector<uint16_t> vecOpacity(16 * 8);
    Imf::FrameBuffer frameBuffer;
    // The strides are in bytes: 2 from one half to the next and 32 from row to row, which is 16
    // pixels of 2 bytes. They must change along with the size set in SetUp.
    frameBuffer.insert("R", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(vecRed.data()), 2, 32));
    frameBuffer.insert("Opacity.G", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(vecOpacity.data()), 2, 32));
    file.setFrameBuffer(frameBuffer);
    file.readPixels(0, 7);
    // Index 5 is the sixth pixel of the first row. Halves between 0.5 and 1 lie about 0.0005
    // apart, so the tolerance leaves room for the rounding.
    EXPECT_NEAR(HalfToFloat(vecRed[5]), 180.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(HalfToFloat(vecOpacity[5]), 100.0f / 255.0f, 1e-3f);
    EXPECT_TRUE(SwitchesAtRest());
}

TEST_F(RenderModeImageRenderTest, AnExrAlphaRowHoldsTheColourAndTheAlphaPassLuminance)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    AddRow("", "Color", "Alpha");
    m_dialog.Render(Out("tree.exr"), nullptr, false);
    Imf::InputFile file(Out("tree.exr").toUtf8().constData());
    // Checked before reading, as a channel absent from the file would otherwise be filled in by
    // the library without an error.
    ASSERT_NE(file.header().channels().findChannel("A"), nullptr);
    std::vector<uint16_t> vecBlue(16 * 8);
    std::vector<uint16_t> vecAlpha(16 * 8);
    Imf::FrameBuffer frameBuffer;
    frameBuffer.insert("B", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(vecBlue.data()), 2, 32));
    frameBuffer.insert("A", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(vecAlpha.data()), 2, 32));
    file.setFrameBuffer(frameBuffer);
    file.readPixels(0, 7);
    for (int x : {0, 1, 5})
    {
        EXPECT_NEAR(HalfToFloat(vecBlue[size_t(x)]), 20.0f / 255.0f, 1e-3f) << x;
        // The full 96.5 / 255 is expected here, not the byte 96 of the PNG case: cutting it first
        // would be off by about 0.002, twice the tolerance.
        EXPECT_NEAR(HalfToFloat(vecAlpha[size_t(x)]), (0.21f * 50 + 0.72f * 100 + 0.07f * 200) / 255.0f, 1e-3f) << x;
    }
}

TEST_F(RenderModeImageRenderTest, FailuresAreReportedAndEverythingIsPutBack)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    AddRow("");
    AddRow("Opacity", "Material / Opacity");
    // Two rows over three frames make six files, the count behind the error totals below.
    Sequence(3);
    m_dialog.m_pForm->m_pTurntable->setChecked(true);
    m_dialog.m_pForm->m_pClipGround->setChecked(true);

    // A framebuffer the driver refuses: one error, nothing drawn or written.
    m_dialog.m_bFailFramebuffers = true;
    m_dialog.Render(Out("Tree.png"), nullptr, false);
    m_dialog.m_bFailFramebuffers = false;
    // One error for the whole render, not one per row or frame.
    EXPECT_EQ(ErrorPrints(), 1);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(m_window.m_vecPasses.empty());
    EXPECT_TRUE(SwitchesAtRest());
    EXPECT_FALSE(m_window.GetModel().m_bRenderingSequence);

    // A folder that does not exist: one error per file, the other frames go on.
    m_dialog.Render(m_folder.FilePath("missing/Tree.png"), nullptr, false);
    EXPECT_EQ(ErrorPrints(), 1 + 6);
    // The passes are still drawn although no file can be written, so all six are there.
    EXPECT_EQ(m_window.m_vecPasses.size(), 6u);
    const std::string strUnknown = ": the file type is not known";
    EXPECT_EQ(m_sysApp.GetPrints().back().find(strUnknown), std::string::npos);
    // A type no writer knows says so.
    m_dialog.m_pForm->m_pSequence->setChecked(false);
    // With the sequence off each of the two rows gives one picture, which adds two errors.
    m_dialog.Render(Out("Tree.xyz"), nullptr, false);
    EXPECT_EQ(ErrorPrints(), 1 + 6 + 2);
    EXPECT_NE(m_sysApp.GetPrints().back().find(strUnknown), std::string::npos);
    EXPECT_TRUE(Files().isEmpty());
    m_dialog.m_pForm->m_pSequence->setChecked(true);

    // No frames: nothing.
    m_window.m_vecPasses.clear();
    m_dialog.m_pForm->m_pUseTimeline->setChecked(true);
    m_timeline.m_uiEndFrame = 0;
    m_dialog.Render(Out("Tree.png"), nullptr, false);
    EXPECT_TRUE(m_window.m_vecPasses.empty());
    EXPECT_TRUE(Files().isEmpty());

    // A stop after the first frame's first pass: the switches are back all the same.
    m_dialog.m_pForm->m_pUseTimeline->setChecked(false);
    // The counter allows two progress steps and refuses the third, which ends the render part-way
    // through the sequence.
    m_sysApp.m_nStepsLeft = 3;
    m_dialog.Render(Out("Tree.png"), nullptr, false);
    EXPECT_TRUE(SwitchesAtRest());
    EXPECT_FALSE(m_window.GetModel().m_bWindTimeFixed);
}

TEST_F(RenderModeImageRenderTest, StreakedColoursFillTheTransparentPixelsFromTheNearestOpaqueOnes)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    m_window.m_bLeftTransparent = true;
    AddRow("");
    m_dialog.m_pForm->m_pStreak->setChecked(true);
    m_dialog.Render(Out("Tree.png"), nullptr, false);
    ASSERT_EQ(m_window.m_vecPasses.size(), 2u);
    // The opacity pass has to come first, because it tells which pixels of the colour pass need
    // filling.
    EXPECT_EQ(m_window.m_vecPasses[0].m_strMode, "_Material/____Opacity.fx");
    EXPECT_TRUE(m_window.m_vecPasses[1].m_bOverride);
    const QImage image(Out("Tree.png"));
    ASSERT_EQ(image.size(), QSize(16, 8));
    // The blue left half was transparent in the opacity pass: it takes the red of the opaque right half.
    for (int x : {0, 7, 8, 15})
        EXPECT_EQ(image.pixelColor(x, 4), CColourWindow::ColourOf("Color")) << x;
}

TEST_F(RenderModeImageRenderTest, AnOutputImageTakesTheLastRowBottomOfTheViewFirstAndNoFile)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    m_window.m_bMarkTop = true;
    // The first row is grey and the last one red, so the colour of the output tells which row it
    // was taken from.
    AddRow("", "Material / Opacity");
    AddRow("Second");
    QImage output;
    m_dialog.Render(Out("Tree.png"), &output, false);
    EXPECT_TRUE(Files().isEmpty());
    ASSERT_EQ(output.size(), QSize(16, 8));
    // Row 0 is the view's bottom, in the last row's colour; the white top quarter ends the image.
    EXPECT_EQ(output.pixelColor(3, 0), CColourWindow::ColourOf("Color"));
    EXPECT_EQ(output.pixelColor(3, 3), CColourWindow::ColourOf("Color"));
    // The render is 8 rows high, so the white band is rows 6 and 7. A file would have it at the
    // top; here it sits at the end because the rows are not flipped.
    EXPECT_EQ(output.pixelColor(3, 7), QColor(255, 255, 255));
    EXPECT_TRUE(SwitchesAtRest());
}

TEST_F(RenderModeImageRenderTest, ATimelineWindFollowsItsCurveWithoutGustsAndGivesTheGustsBack)
{
    CTreeModel& model = m_window.GetModel();
    OxaProperty* pGusting = model.m_pFan->m_pGustEnabled;
    ASSERT_NE(pGusting, nullptr);
    // Gusts are switched on, and the gust value below is not zero, so that the zeros seen by the
    // passes must come from the render itself.
    pGusting->SetInt(1);
    OxaBezierSpline* pProfile = model.m_pWindStrengthCurve->GetProfileSpline();
    pProfile->Reset();
    pProfile->AddControlPoint(OxaVec2(0.0f, 0.2f), OxaVec2(1.0f, 0.0f), 0.0f);
    pProfile->AddControlPoint(OxaVec2(1.0f, 0.9f), OxaVec2(1.0f, 0.0f), 0.0f);
    // The points were put straight into the spline, so the property has to be told before its
    // curve is evaluated.
    model.m_pWindStrengthCurve->NotifyValuesChanged();
    model.m_sTimelineData.m_bWind = true;
    model.m_sWindConfig.State.Gust = 0.5f;
    AddRow("");
    Sequence(1);
    m_dialog.m_pForm->m_pUseTimeline->setChecked(true);
    m_timeline.m_uiStartFrame = 0;
    m_timeline.m_uiEndFrame = 4;
    m_dialog.Render(QString(), nullptr, false);
    ASSERT_EQ(m_window.m_vecPasses.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // Frame i of 4 reads the curve at i / 4, that is at 0, 0.25, 0.5 and 0.75; the end point 1
        // is not reached.
        const SPass& sPass = m_window.m_vecPasses[i];
        // The render reads its copy of the timeline record, whose curve evaluates within its sampling.
        EXPECT_NEAR(sPass.m_fWindStrength, model.m_pWindStrengthCurve->EvaluateProfile(float(i) / 4.0f), 1e-3f) << i;
        EXPECT_EQ(sPass.m_fGust, 0.0f) << i;
        EXPECT_FALSE(sPass.m_bGusting) << i;
    }
    // The curve rises from 0.2 to 0.9, so the strength must rise too. This rules out a match
    // between two constant values.
    EXPECT_LT(m_window.m_vecPasses[0].m_fWindStrength, m_window.m_vecPasses[3].m_fWindStrength);
    // Every pass saw the gusts off, so finding them on here shows that the render switched them
    // back.
    EXPECT_TRUE(pGusting->GetClampedBool());
    EXPECT_FALSE(model.m_bSynchronous);

    // The model's own wind keeps its gusts and steps with the frames' clock.
    model.m_sTimelineData.m_bWind = false;
    m_window.m_vecPasses.clear();
    m_dialog.Render(QString(), nullptr, false);
    ASSERT_EQ(m_window.m_vecPasses.size(), 4u);
    EXPECT_TRUE(m_window.m_vecPasses[0].m_bGusting);
    EXPECT_TRUE(pGusting->GetClampedBool());
}

TEST_F(RenderModeImageRenderTest, ASequenceCaptureCameraTurnsTheLightFromItsSecondFrame)
{
    CTreeModel& model = m_window.GetModel();
    model.m_pLight->SetRotation(OxaVec4(0.0f, 0.0f, 1.0f, 40.0f));
    // At 3 frames per second 0.9 x 10 / 3 gives 3 degrees of pitch, and -0.45 x 10 / 3 gives -1.5
    // degrees of azimuth.
    m_window.Property("Capture Camera:Light pitch").SetAsFloat(0.9);
    m_window.Property("Capture Camera:Light azimuth").SetAsFloat(-0.45);
    AddRow("");
    Sequence(3);
    m_dialog.m_pForm->m_pFps->setValue(3.0);
    m_dialog.m_pForm->m_pLength->setValue(1.0);
    // One second at 3 frames per second. The check stops the test early if the fields no longer
    // work out the count that way.
    ASSERT_EQ(m_dialog.m_pForm->m_pFrames->value(), 3.0);

    // Any other style leaves the light alone.
    m_dialog.Render(QString(), nullptr, false);
    ASSERT_EQ(m_window.m_vecPasses.size(), 3u);
    for (const SPass& sPass : m_window.m_vecPasses)
        EXPECT_NEAR(sPass.m_vecLight.w, 40.0f, 1e-3f);

    m_window.Property("Capture Camera:Style").SetInt(2);
    // A negative start marks a capture that has not begun, so a value of 0 or more afterwards
    // shows that the render started it.
    m_window.m_fCaptureStart = -1.0f;
    m_window.m_vecPasses.clear();
    m_dialog.Render(QString(), nullptr, false);
    ASSERT_EQ(m_window.m_vecPasses.size(), 3u);
    EXPECT_GE(m_window.m_fCaptureStart, 0.0f);
    // Steps of rate x 10 / fps degrees: 3 of pitch and -1.5 of azimuth per frame at 3 fps.
    OxaVec4 vecExpected = m_window.m_vecPasses[0].m_vecLight;
    // The first frame shows the light as it was set, still at 40 degrees; turning begins with the
    // second.
    EXPECT_NEAR(vecExpected.w, 40.0f, 1e-3f);
    for (size_t i = 1; i < 3; ++i)
    {
        // The turn builds on the previous frame's rotation, so the expected value is carried along
        // the loop and not worked out from the start each time.
        vecExpected = TurnSequenceLight(vecExpected, 3.0f, -1.5f);
        const OxaVec4& vecLight = m_window.m_vecPasses[i].m_vecLight;
        EXPECT_NEAR(vecLight.x, vecExpected.x, 1e-4f) << i;
        EXPECT_NEAR(vecLight.y, vecExpected.y, 1e-4f) << i;
        EXPECT_NEAR(vecLight.z, vecExpected.z, 1e-4f) << i;
        EXPECT_NEAR(vecLight.w, vecExpected.w, 1e-3f) << i;
    }
    // The light began on the Z axis, so an x part shows that the pitch has tilted it and that the
    // loop did not compare unchanged rotations.
    EXPECT_GT(std::fabs(m_window.m_vecPasses[2].m_vecLight.x), 0.01f);
}
} // namespace
