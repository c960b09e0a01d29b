// The background picture of the 3D view: loading into a half-float texture, the fallback to the light presets'
// folder, and whole frames with a stretched picture behind the scene (each kept with SaveTestArtifact).
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "TempFolder.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGrid.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "widgets/DisplaySystemWidget.h"

#include <QDir>
#include <QImage>
#include <array>

namespace
{
// The probes below assume this size: columns 20 and 108 lie on either side of the middle at 64,
// and rows 10 and 118 lie near the edges. A change here has to move them as well.
constexpr int c_nBackgroundFrame = 128;

// Stands in for an application installed in "bin" under a temporary root. A path of the form
// "<application folder>/../app_data/" then ends in that root, and "bin" has to exist for the ".."
// to resolve on every platform.
class CBackgroundSysApp : public CShadedViewSysApp
{
    public:
        CBackgroundSysApp() { QDir(m_root.Path()).mkpath("bin"); }
        std::string GetApplicationDir() override { return m_root.FilePathUtf8("bin"); }
        CTempFolder m_root;
};

class DisplaySystemBackgroundGl : public CGlSizedFramebufferFixture
{
    protected:
        DisplaySystemBackgroundGl() : CGlSizedFramebufferFixture(c_nBackgroundFrame, c_nBackgroundFrame) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            // A skip or fatal failure in the base only leaves the base's own function, so it is
            // asked for here before any GL call is made.
            if (IsSkipped() || HasFatalFailure())
                return;
            // Programs and the constant block are process-wide. They are reset here and again in
            // TearDown, so that no test inherits another's values.
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CDisplaySystemWidget::ms_nDrawableWidth = c_nBackgroundFrame;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nBackgroundFrame;
            m_view.Resize(c_nBackgroundFrame, c_nBackgroundFrame);
            // One viewport fills the whole frame, and with labels off (2) and the grids disabled
            // nothing is drawn over the probed pixels.
            m_view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
            m_view.m_eShowLabels = 2;
            for (OxaGrid* pGrid : m_view.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            // Drops what building the members printed, so that the text shown by a failed
            // assertion comes from the test itself.
            m_sysApp.Clear();
        }
        void TearDown() override
        {
            // These sizes are static and would otherwise reach the next test. The graphics are
            // released before the base's TearDown, while the context is still there.
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
            m_view.ReleaseGraphics();
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlSizedFramebufferFixture::TearDown();
        }
        // A picture whose left half is red and right half blue.
        std::string WriteRedBluePicture(const QString& strName, int nWidth, int nHeight)
        {
            QImage image(nWidth, nHeight, QImage::Format_RGB32);
            for (int y = 0; y < nHeight; ++y)
                for (int x = 0; x < nWidth; ++x)
                    image.setPixel(x, y, x < nWidth / 2 ? qRgb(230, 20, 10) : qRgb(10, 20, 230));
            const QString strPath = m_folder.FilePath(strName);
            // The suffix of the name selects the file format. EXPECT is used because ASSERT cannot
            // appear in a function that returns a value.
            EXPECT_TRUE(image.save(strPath)) << strPath.toStdString();
            return strPath.toStdString();
        }
        // Returns width, height and internal format of level 0. The array starts at zero, so a
        // failed query shows up as a mismatch, and texture 0 is left bound.
        static std::array<GLint, 3> BoundTextureSize(unsigned int uiTexture)
        {
            std::array<GLint, 3> an{};
            glBindTexture(GL_TEXTURE_2D, uiTexture);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &an[0]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &an[1]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &an[2]);
            glBindTexture(GL_TEXTURE_2D, 0);
            return an;
        }
        CProjection* SingleProjection() { return m_view.m_apProjections[m_view.m_nSingleViewport]; }

        // The order of these members matters: the view holds the addresses of the owner and its
        // model and so is destroyed before them, and the application outlives all three.
        CBackgroundSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTempFolder m_folder;
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
};
} // namespace

TEST_F(DisplaySystemBackgroundGl, PicturesLoadAsPowerOfTwoHalfFloatTextures)
{
    // What an earlier test of the shard left in the context's error flag is not this test's.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    m_view.m_strBackgroundImage = WriteRedBluePicture("photo.jpg", 300, 200);
    // With the background switched off the call still has to load the picture.
    SingleProjection()->m_bShowBackground = false;
    m_view.HandleBackgroundImage(SingleProjection());
    EXPECT_TRUE(m_view.m_strBackgroundImage.empty());
    ASSERT_NE(m_view.m_uiBackgroundTexture, 0u);
    // The picture's own size is kept, not the texture's. Each side of the texture is rounded up to
    // a power of two, 300 to 512 and 200 to 256, which turns a ratio of 1.5 into 2.
    EXPECT_EQ(m_view.m_nBackgroundWidth, 300);
    EXPECT_EQ(m_view.m_nBackgroundHeight, 200);
    EXPECT_EQ(BoundTextureSize(m_view.m_uiBackgroundTexture), (std::array<GLint, 3>{512, 256, GL_RGB16F}));

    // A bare name that the working folder does not hold is looked for beside the light presets.
    QDir(m_sysApp.m_root.Path()).mkpath("app_data/light_presets");
    const QString strPreset = m_sysApp.m_root.FilePath("app_data/light_presets/sky.png");
    // The helper writes to m_folder, and the picture is read back from there and saved among the
    // presets. 64 and 16 are powers of two already, so the texture keeps them.
    ASSERT_TRUE(QImage(QString::fromStdString(WriteRedBluePicture("sky.png", 64, 16))).save(strPreset));
    m_view.m_strBackgroundImage = "sky.png";
    m_view.HandleBackgroundImage(SingleProjection());
    EXPECT_TRUE(m_view.m_strBackgroundImage.empty());
    ASSERT_NE(m_view.m_uiBackgroundTexture, 0u);
    EXPECT_EQ(m_view.m_nBackgroundWidth, 64);
    EXPECT_EQ(BoundTextureSize(m_view.m_uiBackgroundTexture), (std::array<GLint, 3>{64, 16, GL_RGB16F}));

    // A file that reads nowhere leaves no picture.
    m_view.m_strBackgroundImage = "missing.png";
    // The failed load also drops the preset's texture and empties the name, so the request is not
    // repeated. Sizes of 1 instead of 0 keep their ratio defined.
    m_view.HandleBackgroundImage(SingleProjection());
    EXPECT_TRUE(m_view.m_strBackgroundImage.empty());
    EXPECT_EQ(m_view.m_uiBackgroundTexture, 0u);
    EXPECT_EQ(m_view.m_nBackgroundWidth, 1);
    EXPECT_EQ(m_view.m_nBackgroundHeight, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DisplaySystemBackgroundGl, AStretchedPictureShowsBehindTheSceneWithoutDepth)
{
    m_owner.GetModel().InitGraphics();
    ASSERT_TRUE(m_owner.GetModel().LoadShaders()) << m_sysApp.GetPrintedText();
    // Program 4 is checked by itself because its uniforms are read back further down.
    ASSERT_NE(m_owner.GetModel().m_aMeshPrograms[4].m_uiProgram, 0u) << m_sysApp.GetPrintedText();
    m_view.m_nBackgroundStyle = 4; // "Stretched image"
    m_view.m_strBackgroundImage = WriteRedBluePicture("halves.png", 64, 32);
    // The name is still pending here, so Draw both loads the picture and shows it.
    m_view.Draw();
    SaveFrame();
    // The outer rows tell stretching from letterboxing: a 2:1 picture fitted into the square frame
    // would cover only rows 32 to 95.
    for (int y : {10, 64, 118})
    {
        const std::array<unsigned char, 4> aucLeft = ReadPixel(20, y);
        const std::array<unsigned char, 4> aucRight = ReadPixel(108, y);
        // The file's red and blue differ by 220, so a margin of 100 leaves room for filtering and
        // colour conversion.
        EXPECT_GT(aucLeft[0], aucLeft[2] + 100) << y;
        EXPECT_GT(aucRight[2], aucRight[0] + 100) << y;
    }
    // The background writes no depth: what the scene draws later is never hidden by it.
    float fDepth = 0.0f;
    // 1.0 is the default clear depth. The variable starts at 0, so a read that fails cannot pass
    // the check.
    glReadPixels(64, 64, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fDepth);
    EXPECT_EQ(fDepth, 1.0f);
    // The constants the background changes are given back, but float 101.
    for (int i = 110; i < 122; ++i)
        ShaderBlockFloat(i) = 0.5f + 0.01f * static_cast<float>(i);
    // 0.25 is neither the 0 nor the 1 that the background writes to this switch, so only a true
    // restore brings it back. The slots above differ from one another (1.6 to 1.71), which exposes
    // a shifted copy.
    ShaderBlockFloat(416) = 0.25f;
    ShaderBlockFloat(101) = 0.0f;
    const std::vector<float> vecBefore(&ShaderBlockFloat(110), &ShaderBlockFloat(110) + 12);
    // Overwrites the matrix floats, so that the values found in the program must come from the
    // call below.
    for (int i = 32; i < 48; ++i)
        ShaderBlockFloat(i) = 1234.0f;
    m_view.HandleBackgroundImage(SingleProjection());
    // The program drew with the view's model-view matrix in floats 32-47.
    const unsigned int uiProgram = m_owner.GetModel().m_aMeshPrograms[4].m_uiProgram;
    const SViewportCamera& camera = *SingleProjection()->m_pViewportCamera;
    // A register holds four floats, so floats 32-47 are registers 8 to 11. Register 9 with i = 2
    // is float 38, element 6 of the matrix.
    for (int nRegister = 8; nRegister < 12; ++nRegister)
    {
        const std::string strName = "CB[" + std::to_string(nRegister) + "]";
        const GLint nLocation = glGetUniformLocation(uiProgram, strName.c_str());
        // A uniform that is not active has location -1, which must not reach the query below.
        ASSERT_GE(nLocation, 0) << strName;
        std::array<float, 4> afUploaded{};
        // Uniform values stay with the program after the draw, so they can be read without binding
        // it again.
        glGetUniformfv(uiProgram, nLocation, afUploaded.data());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(afUploaded[i], camera.m_matCamera.m[(nRegister - 8) * 4 + i]) << strName << " " << i;
    }
    EXPECT_EQ(std::vector<float>(&ShaderBlockFloat(110), &ShaderBlockFloat(110) + 12), vecBefore);
    EXPECT_EQ(ShaderBlockFloat(416), 0.25f);
    EXPECT_EQ(ShaderBlockFloat(101), 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
