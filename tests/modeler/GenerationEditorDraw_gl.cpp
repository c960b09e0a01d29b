// The generation editor drawn in a real GL view: the bitmap font it loads (and refuses), and the frames of a
// computed tree in portrait and landscape, the selection, force dots with their hot spots, the empty view and
// the first-generator hint, each kept with SaveTestArtifact and checked on its pixels.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "generation_editor/GenerationEditor.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaTextureText.h"

#include <QCoreApplication>
#include <QImage>
#include <QSurfaceFormat>
#include <QTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A recording host whose application folder is chosen by the test (the test binary's own by default, so that
// "<folder>/../app_data" is the shipped data).
class CEditorSysApp : public CRecordingSysApp
{
    public:
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        std::string m_strApplicationDir = QCoreApplication::applicationDirPath().toStdString();
};

QSurfaceFormat GetEditorFormat()
{
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    return format;
}

void PutU32(QByteArray& aData, int nOffset, uint32_t uiValue)
{
    for (int i = 0; i < 4; ++i)
        aData[nOffset + i] = static_cast<char>(uiValue >> (8 * i));
}

// A font file of W x H with cell height G whose glyph 'A' fills the atlas; nPixels coverage bytes.
QByteArray MakeFontFile(uint32_t uiWidth, uint32_t uiHeight, uint32_t uiCell, int nPixels)
{
    QByteArray aData(6160 + nPixels, '\0');
    PutU32(aData, 0, 6666);
    PutU32(aData, 4, uiWidth);
    PutU32(aData, 8, uiHeight);
    PutU32(aData, 12, uiCell);
    const int nRecord = 16 + 24 * 'A';
    PutU32(aData, nRecord + 8, uiHeight);
    PutU32(aData, nRecord + 12, uiWidth);
    PutU32(aData, nRecord + 16, 1);
    const float fAdvance = 1.0f;
    uint32_t uiBits = 0;
    std::memcpy(&uiBits, &fAdvance, sizeof(uiBits));
    PutU32(aData, nRecord + 20, uiBits);
    for (int i = 0; i < nPixels; ++i)
        aData[6160 + i] = static_cast<char>(255);
    return aData;
}

// The next names OpenGL would hand out for a texture and a display list, taken and given back at once (the
// driver hands out fresh names, so a second peek with nothing in between answers one more of each).
std::pair<GLuint, GLuint> PeekNextGlNames()
{
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glDeleteTextures(1, &uiTexture);
    const GLuint uiList = glGenLists(1);
    glDeleteLists(uiList, 1);
    return {uiTexture, uiList};
}

// Deletes the shared font's texture and lists (in the current context) and marks it unloaded.
void UnloadFont()
{
    if (g_sTextureTextFont.m_bInitialized)
    {
        glDeleteTextures(1, &g_sTextureTextFont.m_uiTexture);
        glDeleteLists(g_sTextureTextFont.m_uiListBase, 256);
    }
    g_sTextureTextFont = STextureTextFont();
}

bool IsNear(const QColor& a, const QColor& b, int nTolerance)
{
    return std::abs(a.red() - b.red()) <= nTolerance && std::abs(a.green() - b.green()) <= nTolerance &&
           std::abs(a.blue() - b.blue()) <= nTolerance;
}

bool IsBackground(const QColor& color, int nGrey = 110)
{
    return std::abs(color.red() - nGrey) <= 3 && std::abs(color.green() - nGrey) <= 3 &&
           std::abs(color.blue() - nGrey) <= 3;
}

// One view for the whole suite: the node icons and the texture cache are shared by file name, as in the program,
// where every GL context shares its objects; here separate contexts would not.
class GenerationEditorDrawGl : public ::testing::Test
{
    protected:
        static void SetUpTestSuite() { MakeSharedGlContextCurrent(); }
        static void TearDownTestSuite()
        {
            ms_pGroup.reset();
            ms_pEditor = nullptr;
            KeepGlDriverLoaded();
        }

        void SetUp() override
        {
            // Whatever font an earlier case left may belong to another context: the editor loads its own.
            m_sSavedFont = g_sTextureTextFont;
            g_sTextureTextFont = STextureTextFont();
            CGenerationEditor::s_bLandscape = false;
            CGenerationEditor::s_bAutoOrient = true;
            CGenerationEditor::s_bShowAllNames = true;
            CGenerationEditor::s_bCompact = false;
        }
        void TearDown() override
        {
            if (ms_pGroup != nullptr)
            {
                ms_pEditor->SetModel(nullptr);
                ms_pEditor->m_pHoverGenerator = nullptr;
                ms_pGroup->GetView()->makeCurrent();
            }
            else
                MakeSharedGlContextCurrent();
            UnloadFont();
            g_sTextureTextFont = m_sSavedFont;
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
        }

        // The editor in its view of the size, showing the model (arranged, its animation run to the end).
        CGenerationEditor& Show(int nWidth, int nHeight, CTreeModel* pModel)
        {
            if (ms_pGroup == nullptr)
            {
                ms_pEditor = new CGenerationEditor;
                ms_pGroup = std::make_unique<CDisplaySystemGroupWidget>(ms_pEditor, nullptr, GetEditorFormat(), nullptr);
                ms_pGroup->GetView()->m_bGenerationEditorMode = true;
                ms_pEditor->m_pwGL = ms_pGroup->GetView();
            }
            m_pEditor = ms_pEditor;
            CDisplaySystemWidget* pView = ms_pGroup->GetView();
            pView->setFixedSize(nWidth, nHeight);
            ms_pGroup->adjustSize();
            ms_pGroup->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(ms_pGroup.get(), 30000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return pView->size() == QSize(nWidth, nHeight); }));
            Attach(pModel);
            return *m_pEditor;
        }
        void Attach(CTreeModel* pModel)
        {
            m_pEditor->SetModel(pModel);
            if (pModel != nullptr)
                m_pEditor->SlotArrangeGenerators();
            m_sysApp.SetElapsedSeconds(m_sysApp.GetElapsedSeconds() + 1.0f);
            m_pEditor->IsAnimating();
            m_pEditor->m_bFitPending = true;
        }
        QImage Frame(const char* szCase)
        {
            const QImage image = ms_pGroup->GetView()->grabFramebuffer();
            EXPECT_FALSE(SaveTestArtifact(image, QString::fromUtf8(::testing::UnitTest::GetInstance()
                                                                        ->current_test_info()
                                                                        ->name()) +
                                                      "_" + szCase)
                             .isEmpty());
            return image;
        }

        // The pixel (x from the left, y from the top of the image) of a view point.
        QPointF ToPixel(const QImage& image, const OxaVec2& vecView) const
        {
            const SGridRect& view = m_pEditor->m_cGrid.GetDef()->m_cView;
            return QPointF((vecView.x - view.x0) / (view.x1 - view.x0) * image.width(),
                           image.height() - (vecView.y - view.y0) / (view.y1 - view.y0) * image.height());
        }
        OxaVec2 ToView(const OxaVec2& p) const
        {
            return CGenerationEditor::s_bLandscape ? OxaVec2(p.y, -p.x) : p;
        }
        QColor PixelAt(const QImage& image, const OxaVec2& vecView, float fDx = 0.0f, float fDy = 0.0f) const
        {
            const QPointF pt = ToPixel(image, vecView);
            return image.pixelColor(static_cast<int>(pt.x() + fDx), static_cast<int>(pt.y() + fDy));
        }
        // Pixels of the rectangle (view units) that differ from the colour by more than 40 in some channel.
        int CountPixelsOff(const QImage& image, const OxaVec2& vecMin, const OxaVec2& vecMax, const QColor& color) const
        {
            const QPointF a = ToPixel(image, vecMin);
            const QPointF b = ToPixel(image, vecMax);
            int nCount = 0;
            for (int y = std::max(0, static_cast<int>(std::min(a.y(), b.y())));
                 y < std::min(image.height(), static_cast<int>(std::max(a.y(), b.y()))); ++y)
                for (int x = std::max(0, static_cast<int>(std::min(a.x(), b.x())));
                     x < std::min(image.width(), static_cast<int>(std::max(a.x(), b.x()))); ++x)
                {
                    const QColor c = image.pixelColor(x, y);
                    nCount += std::abs(c.red() - color.red()) > 40 || std::abs(c.green() - color.green()) > 40 ||
                              std::abs(c.blue() - color.blue()) > 40;
                }
            return nCount;
        }

        // The pixel of a layout point and the background beside it (across the level direction, where nothing is
        // drawn in a one-column graph); the glow makes the background vary slowly over the view.
        QColor LayoutPixel(const QImage& image, const OxaVec2& p) const { return PixelAt(image, ToView(p)); }

        // Every box inside the view, no two overlapping, each centre painted over the background; each link's
        // curve on its side and its midpoint dot painted too.
        void ExpectBoxesAndLinksDrawn(const QImage& image, CTreeModel& model)
        {
            const SGridRect& view = m_pEditor->m_cGrid.GetDef()->m_cView;
            std::vector<OxaVec2> vecCentres;
            for (CGenerator* pGenerator : model.m_vecGenerators)
            {
                SCOPED_TRACE(pGenerator->GetName());
                const OxaVec2 c = ToView(pGenerator->m_vecBoxPosition);
                EXPECT_GE(c.x - 1.0f, view.x0);
                EXPECT_LE(c.x + 1.0f, view.x1);
                EXPECT_GE(c.y - 1.0f, view.y0);
                EXPECT_LE(c.y + 1.0f, view.y1);
                for (const OxaVec2& other : vecCentres)
                    EXPECT_FALSE(std::fabs(other.x - c.x) < 2.0f && std::fabs(other.y - c.y) < 2.0f);
                vecCentres.push_back(c);
                const OxaVec2 p = pGenerator->m_vecBoxPosition;
                EXPECT_FALSE(IsNear(LayoutPixel(image, p), LayoutPixel(image, p + OxaVec2(-1.8f, 0.0f)), 20))
                    << LayoutPixel(image, p).name().toStdString();
            }
            ASSERT_FALSE(model.m_vecLinks.empty());
            for (CLink* pLink : model.m_vecLinks)
            {
                const OxaVec2 s = ToView(pLink->GetSource()->m_vecBoxPosition);
                const OxaVec2 t = ToView(pLink->GetTarget()->m_vecBoxPosition);
                const OxaVec2 m = (s + t) * 0.5f;
                // A link between boxes of one column leaves its parent half a unit to the right and reaches the
                // middle along a logistic step: at 0.42 of the way up (above the parent's name) it is 0.22 units
                // right of the column.
                const OxaVec2 f = pLink->GetSource()->m_vecBoxPosition;
                // (In landscape the ground strip lies beside the root's link.)
                if (f.x == pLink->GetTarget()->m_vecBoxPosition.x &&
                    !(CGenerationEditor::s_bLandscape && pLink->GetSource()->IsRootGenerator()))
                {
                    const float fUp = (pLink->GetTarget()->m_vecBoxPosition.y - f.y) * 0.42f;
                    const float fAcross = 0.5f - 1.0f / (std::exp(-(12.0f * 0.42f - 6.0f)) + 1.0f);
                    const QColor background = LayoutPixel(image, f + OxaVec2(-0.9f, fUp));
                    EXPECT_FALSE(IsNear(LayoutPixel(image, f + OxaVec2(fAcross, fUp)), background, 20));
                    EXPECT_TRUE(IsNear(LayoutPixel(image, f + OxaVec2(-fAcross, fUp)), background, 6))
                        << pLink->GetTarget()->GetName() << " "
                        << LayoutPixel(image, f + OxaVec2(-fAcross, fUp)).name().toStdString() << " "
                        << background.name().toStdString();
                }
                // Around the middle, wider than the line: the dot.
                const QColor background = LayoutPixel(
                    image, (pLink->GetSource()->m_vecBoxPosition + pLink->GetTarget()->m_vecBoxPosition) * 0.5f +
                               OxaVec2(-1.8f, 0.0f));
                static constexpr float s_afOffsets[4][2] = {{-2.0f, -2.0f}, {2.0f, -2.0f}, {-2.0f, 2.0f}, {2.0f, 2.0f}};
                for (const auto& afOffset : s_afOffsets)
                    EXPECT_FALSE(IsNear(PixelAt(image, m, afOffset[0], afOffset[1]), background, 20))
                        << pLink->GetTarget()->GetName() << " " << afOffset[0] << " " << afOffset[1];
            }
        }

        CEditorSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        STextureTextFont m_sSavedFont;
        CGenerationEditor* m_pEditor = nullptr; // the suite's editor once shown

        static std::unique_ptr<CDisplaySystemGroupWidget> ms_pGroup;
        static CGenerationEditor* ms_pEditor; // owned by the view
};

std::unique_ptr<CDisplaySystemGroupWidget> GenerationEditorDrawGl::ms_pGroup;
CGenerationEditor* GenerationEditorDrawGl::ms_pEditor = nullptr;

// A small computed tree with its generators named as in the bundled samples.
struct SNamedSample
{
        SNamedSample() : m_kit(SSampleTreeRecipe::Small())
        {
            m_kit.Model().m_pRootNode->GetGenerator()->SetName("Tree");
            m_kit.Trunk()->SetName("Trunk");
            m_kit.Branches()->SetName("Branches");
            m_kit.Twigs()->SetName("Twigs");
            m_kit.Leaves()->SetName("Leaves");
            m_kit.ComputeSynchronously();
        }
        CSampleTreeKit m_kit;
};
} // namespace

TEST_F(GenerationEditorDrawGl, TheShippedFontLoadsOnceAndBadFilesLoadNothing)
{
    ASSERT_TRUE(MakeSharedGlContextCurrent());
    CGenerationEditor editor;
    editor.LoadFont();
    ASSERT_TRUE(g_sTextureTextFont.m_bInitialized) << m_sysApp.GetPrintedText();
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
    EXPECT_EQ(editor.m_strGpuInfo.rfind("GPU: ", 0), 0u);
    EXPECT_NE(editor.m_strGpuInfo.find(",  OpenGL: "), std::string::npos);
    EXPECT_GT(g_sTextureTextFont.m_fLineHeight, 0.0f);
    EXPECT_GT(g_sTextureTextFont.m_afAdvance[static_cast<unsigned char>('W')],
              g_sTextureTextFont.m_afAdvance[static_cast<unsigned char>('i')]);
    EXPECT_EQ(g_sTextureTextFont.m_afAdvance[200], 0.0f);
    EXPECT_TRUE(glIsTexture(g_sTextureTextFont.m_uiTexture));
    EXPECT_TRUE(glIsList(g_sTextureTextFont.m_uiListBase + 'A'));
    // Loaded: a later call does nothing at all.
    const unsigned int uiTexture = g_sTextureTextFont.m_uiTexture;
    editor.m_strGpuInfo = "kept";
    editor.LoadFont();
    EXPECT_EQ(editor.m_strGpuInfo, "kept");
    EXPECT_EQ(g_sTextureTextFont.m_uiTexture, uiTexture);
    UnloadFont();

    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    folder.WriteFile("bin/test_modeler_gl", QByteArray());
    m_sysApp.m_strApplicationDir = folder.FilePathUtf8("bin");
    const std::string strFont = folder.FilePathUtf8("bin/../app_data/verdana_large.fnt");

    // Missing: the message, every call again.
    for (int i = 0; i < 2; ++i)
        editor.LoadFont();
    const std::string strMissing =
        "<error>Font load failure - failed to load file '" + strFont + "' [No such file or directory]\n";
    EXPECT_EQ(m_sysApp.GetPrints(), (std::vector<std::string>{strMissing, strMissing}));
    EXPECT_FALSE(g_sTextureTextFont.m_bInitialized);
    EXPECT_EQ(editor.m_strGpuInfo.rfind("GPU: ", 0), 0u);

    QByteArray aWrongMagic = MakeFontFile(4, 4, 4, 16);
    PutU32(aWrongMagic, 0, 6667);
    QByteArray aCut = MakeFontFile(4, 4, 4, 16);
    aCut.truncate(3000);
    const std::pair<const char*, QByteArray> aCases[] = {
        {"wrong magic", aWrongMagic},
        {"cut inside the glyph table", aCut},
        {"cut inside the pixels", MakeFontFile(4, 4, 4, 15)},
        {"65536 x 65536", MakeFontFile(65536, 65536, 4, 16)},
    };
    for (const auto& [szCase, aFile] : aCases)
    {
        SCOPED_TRACE(szCase);
        folder.WriteFile("app_data/verdana_large.fnt", aFile);
        m_sysApp.Clear();
        const std::pair<GLuint, GLuint> before = PeekNextGlNames();
        editor.LoadFont();
        EXPECT_FALSE(g_sTextureTextFont.m_bInitialized);
        EXPECT_EQ(g_sTextureTextFont.m_uiTexture, 0u);
        EXPECT_EQ(g_sTextureTextFont.m_uiListBase, 0u);
        const std::pair<GLuint, GLuint> after = PeekNextGlNames();
        EXPECT_EQ(after.first, before.first + 1);
        EXPECT_EQ(after.second, before.second + 1);
        EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
    }
    // The same small file, whole, loads.
    folder.WriteFile("app_data/verdana_large.fnt", MakeFontFile(4, 4, 4, 16));
    editor.LoadFont();
    EXPECT_TRUE(g_sTextureTextFont.m_bInitialized);
    EXPECT_EQ(g_sTextureTextFont.m_fLineHeight, 4.0f);
    EXPECT_EQ(g_sTextureTextFont.m_afAdvance[static_cast<unsigned char>('A')], 4.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GenerationEditorDrawGl, AComputedTreeInPortraitWithItsSelectionAndLinks)
{
    SNamedSample sample;
    CTreeModel& model = sample.m_kit.Model();
    CGenerationEditor& editor = Show(320, 600, &model);
    const QImage image = Frame("portrait");
    EXPECT_TRUE(g_sTextureTextFont.m_bInitialized);
    EXPECT_FALSE(CGenerationEditor::s_bLandscape);
    ExpectBoxesAndLinksDrawn(image, model);
    // Levels run upwards from the root.
    for (CGenerator* pGenerator : model.m_vecGenerators)
        EXPECT_FLOAT_EQ(pGenerator->m_vecBoxPosition.y, 4.0f * static_cast<float>(pGenerator->GetLevel()));
    // Unselected borders are dark; the names are drawn above the boxes.
    CGenerator* pBranches = sample.m_kit.Branches();
    const OxaVec2 vecBranches = ToView(pBranches->m_vecBoxPosition);
    const QColor border = PixelAt(image, vecBranches + OxaVec2(0.87f, 0.0f));
    EXPECT_LT(border.red(), 80);
    // (left of the link that leaves the box's top half a unit right of its centre)
    EXPECT_GT(CountPixelsOff(image, vecBranches + OxaVec2(-1.5f, 1.02f), vecBranches + OxaVec2(0.2f, 1.28f),
                             QColor(110, 110, 110)),
              10);

    pBranches->SetSelected(true);
    const QImage selected = Frame("branches_selected");
    // (below the message badge at the upper left)
    for (const OxaVec2& vecSide : {OxaVec2(0.87f, 0.0f), OxaVec2(-0.87f, -0.5f)})
    {
        const QColor yellow = PixelAt(selected, vecBranches + vecSide);
        EXPECT_GT(yellow.red(), 200) << yellow.name().toStdString();
        EXPECT_GT(yellow.green(), 200) << yellow.name().toStdString();
        EXPECT_LT(yellow.blue(), 80) << yellow.name().toStdString();
    }
    const QColor trunkBorder = PixelAt(selected, ToView(sample.m_kit.Trunk()->m_vecBoxPosition) + OxaVec2(0.87f, 0.0f));
    EXPECT_LT(trunkBorder.red(), 80);
    EXPECT_TRUE(editor.m_vecHotSpots.empty());
}

TEST_F(GenerationEditorDrawGl, AWideWindowTurnsTheGraphOnItsSideAndRefits)
{
    SNamedSample sample;
    CTreeModel& model = sample.m_kit.Model();
    Show(900, 300, &model);
    const QImage image = Frame("landscape");
    EXPECT_TRUE(CGenerationEditor::s_bLandscape);
    ExpectBoxesAndLinksDrawn(image, model);
    // Levels run left to right.
    for (CLink* pLink : model.m_vecLinks)
        EXPECT_LT(ToView(pLink->GetSource()->m_vecBoxPosition).x, ToView(pLink->GetTarget()->m_vecBoxPosition).x);
    // The fit uses the width: the graph's depth spans most of the window.
    const SGridRect& view = m_pEditor->m_cGrid.GetDef()->m_cView;
    EXPECT_GT((m_pEditor->m_boxGraph[3] - m_pEditor->m_boxGraph[1]) / (view.x1 - view.x0), 0.8f);

    // Without automatic orientation the portrait stays.
    CGenerationEditor::s_bAutoOrient = false;
    CGenerationEditor::s_bLandscape = false;
    m_pEditor->m_bFitPending = true;
    const QImage portrait = Frame("portrait_kept");
    EXPECT_FALSE(CGenerationEditor::s_bLandscape);
    for (CLink* pLink : model.m_vecLinks)
        EXPECT_LT(pLink->GetSource()->m_vecBoxPosition.y, pLink->GetTarget()->m_vecBoxPosition.y);
}

TEST_F(GenerationEditorDrawGl, ForceDotsAreDrawnAndRecordedAsHotSpots)
{
    SNamedSample sample;
    CTreeModel& model = sample.m_kit.Model();
    CForceObject* pForce = CreateForceObject(&model, CForceObject::eForceGeometry);
    ASSERT_NE(pForce, nullptr);
    OxaProperty* pColor = pForce->FindProperty("Force:Color");
    ASSERT_NE(pColor, nullptr);
    pColor->SetValueWord(0xFF0000FFu); // opaque red
    pForce->SetSelected(false);
    pForce->m_setSourceGenerators = {sample.m_kit.Trunk(), sample.m_kit.Twigs()};
    CGenerationEditor& editor = Show(320, 600, &model);
    const QImage image = Frame("force");
    ASSERT_EQ(editor.m_vecHotSpots.size(), 2u);
    for (const SHotSpot& sSpot : editor.m_vecHotSpots)
    {
        EXPECT_EQ(sSpot.m_pObject, pForce);
        EXPECT_NEAR(sSpot.x1 - sSpot.x0, 0.65f, 1e-4f);
        // At 200 degrees, 0.75 units from the centre of one of the two boxes.
        const OxaVec2 vecCentre((sSpot.x0 + sSpot.x1) * 0.5f, (sSpot.y0 + sSpot.y1) * 0.5f);
        int nNear = 0;
        for (CGenerator* pGenerator : pForce->m_setSourceGenerators)
        {
            const OxaVec2 d = vecCentre - pGenerator->m_vecBoxPosition;
            const float fAngle = 200.0f * 3.14159265f / 180.0f;
            nNear += std::fabs(d.x - 0.75f * std::cos(fAngle)) < 1e-4f && std::fabs(d.y - 0.75f * std::sin(fAngle)) < 1e-4f;
        }
        EXPECT_EQ(nNear, 1);
        const QColor dot = PixelAt(image, vecCentre);
        EXPECT_GT(dot.red(), 200) << dot.name().toStdString();
        EXPECT_LT(dot.green(), 80) << dot.name().toStdString();
        EXPECT_LT(dot.blue(), 80) << dot.name().toStdString();
    }
    // The statistics beside the root box.
    EXPECT_GT(CountPixelsOff(image, OxaVec2(-4.0f, -0.63f), OxaVec2(-1.2f, -1.05f), QColor(110, 110, 110)), 10);

    // A selected force's dots are drawn again in yellow, each a hot spot again.
    pForce->SetSelected(true);
    const QImage selected = Frame("force_selected");
    ASSERT_EQ(editor.m_vecHotSpots.size(), 4u);
    const QColor dot = PixelAt(selected, OxaVec2((editor.m_vecHotSpots[0].x0 + editor.m_vecHotSpots[0].x1) * 0.5f,
                                                 (editor.m_vecHotSpots[0].y0 + editor.m_vecHotSpots[0].y1) * 0.5f));
    EXPECT_GT(dot.green(), 200) << dot.name().toStdString();
    EXPECT_LT(dot.blue(), 80) << dot.name().toStdString();
}

TEST_F(GenerationEditorDrawGl, TheEmptyViewAndTheFirstGeneratorHint)
{
    CGenerationEditor& editor = Show(320, 600, nullptr);
    const QImage empty = Frame("no_model");
    const QColor window = ms_pGroup->GetView()->palette().color(QPalette::Window);
    const QColor corner = empty.pixelColor(2, 2);
    EXPECT_LE(std::abs(corner.red() - window.red()), 2);
    EXPECT_LE(std::abs(corner.green() - window.green()), 2);
    EXPECT_LE(std::abs(corner.blue() - window.blue()), 2);
    // "Please load or create a tree" at 25 above the middle, "to view its generators." at the middle.
    EXPECT_GT(CountPixelsOff(empty, OxaVec2(-150.0f, 26.0f), OxaVec2(150.0f, 44.0f), window), 100);
    EXPECT_GT(CountPixelsOff(empty, OxaVec2(-150.0f, 1.0f), OxaVec2(150.0f, 19.0f), window), 100);
    EXPECT_EQ(CountPixelsOff(empty, OxaVec2(-150.0f, 60.0f), OxaVec2(150.0f, 120.0f), window), 0);

    // The root alone: the hint and its arrow.
    CTreeModel single;
    ASSERT_EQ(single.m_vecGenerators.size(), 1u);
    Attach(&single);
    const QImage hint = Frame("one_generator");
    const bool bLandscape = CGenerationEditor::s_bLandscape;
    // Beside the hint line, inside the arrow head.
    const OxaVec2 vecArrow = bLandscape ? OxaVec2(1.5f, 0.08f) : OxaVec2(0.08f, 2.5f);
    const QColor arrow = PixelAt(hint, vecArrow);
    EXPECT_GT(arrow.red(), 190) << arrow.name().toStdString();
    const OxaVec2 vecText = bLandscape ? OxaVec2(3.0f, -0.6f) : OxaVec2(-2.0f, 3.2f);
    const OxaVec2 vecTextEnd = bLandscape ? OxaVec2(6.0f, 0.6f) : OxaVec2(2.0f, 4.3f);
    EXPECT_GT(CountPixelsOff(hint, vecText, vecTextEnd, QColor(110, 110, 110)), 40);

    // A second generator: no hint, no arrow.
    SNamedSample sample;
    Attach(&sample.m_kit.Model());
    const QImage two = Frame("several_generators");
    (void)editor;
    const bool bLandscapeNow = CGenerationEditor::s_bLandscape;
    EXPECT_TRUE(IsBackground(PixelAt(two, bLandscapeNow ? OxaVec2(1.5f, 0.08f) : OxaVec2(0.08f, 2.5f))));
    EXPECT_EQ(CountPixelsOff(two, OxaVec2(0.3f, 2.3f), OxaVec2(2.0f, 2.7f), QColor(110, 110, 110)), 0);
}

TEST_F(GenerationEditorDrawGl, WithoutAFontLabelsReportAndBoxesStillDraw)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    m_sysApp.m_strApplicationDir = folder.FilePathUtf8("bin");
    SNamedSample sample;
    CTreeModel& model = sample.m_kit.Model();
    Show(320, 600, &model);
    m_sysApp.Clear();
    const QImage image = Frame("no_font");
    EXPECT_FALSE(g_sTextureTextFont.m_bInitialized);
    const std::string strPrinted = m_sysApp.GetPrintedText();
    EXPECT_NE(strPrinted.find("<error>Font load failure - failed to load file"), std::string::npos);
    EXPECT_NE(strPrinted.find("<error> OxaTextureText is not initialized.\n"), std::string::npos);
    // The boxes are drawn as usual.
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        const OxaVec2 p = pGenerator->m_vecBoxPosition;
        EXPECT_FALSE(IsNear(LayoutPixel(image, p), LayoutPixel(image, p + OxaVec2(-1.8f, 0.0f)), 20));
    }
}
