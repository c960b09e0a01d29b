#include "widgets/InterfaceCaches.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSvgRenderer>
#include <gtest/gtest.h>

TEST(CurveClipboards, PasteOnlyAfterACopy)
{
    const OxaBezierSpline savedCurve = g_splineCurveClipboard;
    const std::vector<OxaBezierSpline> vecSavedList = g_vecCurveListClipboard;
    g_splineCurveClipboard.Reset();
    g_vecCurveListClipboard.clear();
    EXPECT_FALSE(CanPasteCurves(true));
    EXPECT_FALSE(CanPasteCurves(false));

    OxaBezierSpline curve;
    curve.SetPreset(4);
    g_splineCurveClipboard = curve;
    EXPECT_TRUE(CanPasteCurves(true));
    EXPECT_FALSE(CanPasteCurves(false)); // each display has its own clipboard
    g_vecCurveListClipboard = {curve, curve};
    EXPECT_TRUE(CanPasteCurves(false));

    // Assigning a curve without points would give the flat curve, so an empty clipboard is reset.
    if (savedCurve.GetControlPoints().empty())
        g_splineCurveClipboard.Reset();
    else
        g_splineCurveClipboard = savedCurve;
    g_vecCurveListClipboard = vecSavedList;
}

TEST(RenderModeLists, NamesOfNestedFilesAndRescan)
{
    EXPECT_EQ(RenderModeDisplayName("Material/Subsurface_Amount.FX"), QStringLiteral("Material / SubsurfaceAmount"));
    EXPECT_EQ(RenderModeDisplayName("AO.fx"), QStringLiteral("AO"));
    EXPECT_EQ(RenderModeDisplayName("a.fx.fx"), QStringLiteral("a.fx")); // only the extension goes

    CTempFolder folder;
    ASSERT_TRUE(QDir(folder.Path()).mkpath("Material/Deep"));
    folder.WriteFile("Material/Subsurface_Amount.FX", "");
    folder.WriteFile("Material/Deep/x_y.fx", "");
    folder.WriteFile("AO.fx", "");
    folder.WriteFile("readme.txt", "");
    g_astrRenderModePaths = QStringList{"stale.fx"};
    g_astrRenderModeNames = QStringList{"stale"};

    ScanRenderModes(folder.Path());
    EXPECT_EQ(g_astrRenderModePaths, (QStringList{"AO.fx", "Material/Deep/x_y.fx", "Material/Subsurface_Amount.FX"}));
    EXPECT_EQ(g_astrRenderModeNames, (QStringList{"AO", "Material / Deep / xy", "Material / SubsurfaceAmount"}));

    ScanRenderModes(folder.FilePath("missing"));
    EXPECT_TRUE(g_astrRenderModePaths.isEmpty());
    EXPECT_TRUE(g_astrRenderModeNames.isEmpty());
}

TEST(RenderModeLists, ShippedRenderModesCoverTheMaterialImages)
{
    // The render modes the material image export and its opacity pass ask for by name.
    ScanRenderModes(QCoreApplication::applicationDirPath() + "/../render_modes");
    for (const char* szName : {"Material / Color", "Material / Opacity", "Material / Normal", "Material / Gloss", "AO",
                               "Material / Subsurface", "Material / Subsurface Amount"})
        EXPECT_TRUE(g_astrRenderModeNames.contains(szName)) << szName;
    EXPECT_TRUE(g_astrRenderModePaths.contains("_Material/____Opacity.fx"));
    g_astrRenderModePaths.clear();
    g_astrRenderModeNames.clear();
}

TEST(TemplateGroups, ScannedOnceWithDescriptionsAndIcons)
{
    g_vecTemplateGroups.clear();
    CTempFolder root;
    QDir dir(root.Path());
    ASSERT_TRUE(dir.mkpath("bin") && dir.mkpath("templates/Broadleaf") && dir.mkpath("templates/Conifer"));
    root.WriteFile("templates/Blank.gvt", "");
    root.WriteFile("templates/Broadleaf/Oak.gvt", "");
    root.WriteFile("templates/Broadleaf/Oak.txt", "A young oak.");
    root.WriteFile("templates/Broadleaf/Oak.png", "");
    root.WriteFile("templates/Broadleaf/notes.txt", "");

    const QString strApp = root.FilePath("bin");
    const std::vector<STemplateGroup>& vecGroups = GetTemplateGroups(strApp);
    ASSERT_EQ(vecGroups.size(), 3u);
    EXPECT_TRUE(vecGroups[0].m_strName.isEmpty());
    ASSERT_EQ(vecGroups[0].m_vecTemplates.size(), 1u);
    EXPECT_EQ(vecGroups[0].m_vecTemplates[0].m_strName, QStringLiteral("Blank"));
    EXPECT_EQ(vecGroups[1].m_strName, QStringLiteral("Broadleaf"));
    ASSERT_EQ(vecGroups[1].m_vecTemplates.size(), 1u);
    EXPECT_EQ(vecGroups[1].m_vecTemplates[0].m_strDescription, QStringLiteral("A young oak."));
    EXPECT_TRUE(vecGroups[1].m_vecTemplates[0].m_strFilename.endsWith("/Broadleaf/Oak.gvt"));
    EXPECT_TRUE(vecGroups[2].m_vecTemplates.empty());

    // A second dialog uses the stored groups: a template added meanwhile is not listed.
    root.WriteFile("templates/Conifer/Pine.gvt", "");
    EXPECT_TRUE(GetTemplateGroups(strApp)[2].m_vecTemplates.empty());
    g_vecTemplateGroups.clear();
}

TEST(SvgIconRenderers, MadeOncePerIcon)
{
    CTempFolder root;
    ASSERT_TRUE(QDir(root.Path()).mkpath("bin") && QDir(root.Path()).mkpath("app_data/svg"));
    root.WriteFile("app_data/svg/dot.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
                                           "<circle cx=\"8\" cy=\"8\" r=\"4\"/></svg>");
    const QString strApp = root.FilePath("bin");
    const size_t nBefore = GetSvgIconRendererCount();
    QSvgRenderer* pFirst = GetSvgIconRenderer(strApp, "test-dot");
    ASSERT_NE(pFirst, nullptr);
    EXPECT_FALSE(pFirst->isValid()); // no such file: an invalid renderer, kept like any other
    QSvgRenderer* pDot = GetSvgIconRenderer(strApp, "dot");
    EXPECT_TRUE(pDot->isValid());
    EXPECT_EQ(GetSvgIconRenderer(strApp, "dot"), pDot);
    EXPECT_EQ(GetSvgIconRendererCount(), nBefore + 2);
}

TEST(SvgIconRenderers, ShippedIconsAreValid)
{
    // The icons named by the interface are part of the application data beside the executable.
    const QString strApp = QCoreApplication::applicationDirPath();
    for (const char* szIcon :
         {"x", "plus", "plus-minus", "warning-fill", "dots-three-vertical", "dice-five", "clock-counter-clockwise",
          "caret-right", "caret-down", "pencil", "magnifying-glass", "backspace", "generator", "nodes", "freehand",
          "wind", "sun", "tree", "app-window", "wind-wizard", "circle-half-tilt", "export", "file-plus", "folder-open",
          "file-search", "book-open-text", "youtube-logo", "chat", "shopping-cart"})
    {
        QSvgRenderer renderer(strApp + "/../app_data/svg/" + szIcon + ".svg");
        EXPECT_TRUE(renderer.isValid()) << szIcon;
    }
}

TEST(TreeInfoClipboard, KnownKeysFirstThenKeyOrder)
{
    const std::map<std::string, std::string> mapInfo = {
        {"Zeta", "z"}, {"Description", "A tall tree"}, {"Alpha", "a"}, {"Height", "12m"}, {"Names", "Oak"}};
    EXPECT_EQ(TreeInfoClipboardText(mapInfo),
              QStringLiteral("Names:Oak\nHeight:12m\nDescription:A tall tree\nAlpha:a\nZeta:z\n"));
    EXPECT_EQ(TreeInfoClipboardText({{"Custom", "1"}, {"Description", "d"}}),
              QStringLiteral("Description:d\nCustom:1\n"));
    EXPECT_TRUE(TreeInfoClipboardText({}).isEmpty());
}
