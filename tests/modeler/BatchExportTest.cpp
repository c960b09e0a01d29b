// A command-line export end to end without a display: a computed trunk, a hidden export dialog that reads an
// options file, its record, and the export driver writing the file that an outside reader then opens.
#include "AssimpRunner.h"
#include "ExportDialogTestKit.h"
#include "SampleTreeKit.h"
#include "export_dialog/ExportManager.h"
#include "geometry/TreeGeometry.h"
#include "nodes/core/Skin.h"

#include <GL/glew.h> // before QOpenGLContext: another test of its unity batch includes glew after it
#include <QApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QSettings>
#include <QTextStream>
#include <cfloat>
#include <gtest/gtest.h>

namespace
{
// Batch work has no display to reach.
class BatchExportTest : public CombinedExportDialogTestBase
{
    protected:
        void SetUp() override
        {
            CombinedExportDialogTestBase::SetUp();
            m_aDisplay = qgetenv("DISPLAY");
            qunsetenv("DISPLAY");
        }
        void TearDown() override
        {
            if (!m_aDisplay.isEmpty())
                qputenv("DISPLAY", m_aDisplay);
            CombinedExportDialogTestBase::TearDown();
        }
        QByteArray m_aDisplay;
};

TEST_F(BatchExportTest, OptionsFileDialogRecordAndDriverWriteTheTrunk)
{
    m_sysApp.m_bBatch = true;
    // The trunk of the exported-branch model: 7 rings of 6 vertices, 60 triangles.
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk());
    for (const auto& [szName, fValue] :
         {std::pair{"Segments:Length:Absolute", 6.0f}, std::pair{"Segments:Length: + Relative", 0.0f},
          std::pair{"Segments:Radial:Absolute", 5.0f}, std::pair{"Segments:Radial: + Relative", 0.0f},
          std::pair{"Spine:Length:+ % of parent", 0.0f}, std::pair{"Skin:Radius:Absolute", 1.0f},
          std::pair{"Skin:Radius:+ % of parent", 0.0f}})
        ASSERT_TRUE(kit.SetTrunk(szName, fValue)) << szName;
    kit.ComputeSynchronously();
    ASSERT_EQ(kit.GetOutputTriangleCount(), 60u);

    const QString strOptions = m_folder.FilePath("options.ini");
    {
        QSettings ini(strOptions, QSettings::IniFormat);
        ini.setValue("Options/TransformSwapYZ", "true");
        ini.setValue("Options/TransformScale", "2");
        ini.setValue("Options/Bogus", "1");
    }
    const QString strTarget = m_folder.FilePath("tree.obj");
    SExportSettings sSettings;
    {
        CCombinedExportDialog dialog(nullptr, {&kit.Model()});
        dialog.LoadOptionsFile(false, strTarget, strOptions);
        dialog.GetExportSettings(sSettings);
    }
    EXPECT_TRUE(sSettings.TransformSwapYZ);
    EXPECT_EQ(sSettings.TransformScale, 2.0f);
    CExportManager manager;
    ::testing::internal::CaptureStderr();
    const bool bExported = manager.Export(&kit.Model(), sSettings, strTarget, {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(bExported) << m_sysApp.GetPrintedText();
    // One warning, for the key that names no option; nothing shown, no context made.
    const std::string strPrinted = m_sysApp.GetPrintedText();
    EXPECT_EQ(strPrinted.find("<warning>"), strPrinted.rfind("<warning>")) << strPrinted;
    EXPECT_NE(strPrinted.find("\"Bogus\""), std::string::npos) << strPrinted;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        EXPECT_FALSE(pWidget->isVisible()) << pWidget->objectName().toStdString();
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    for (const char* szFile : {"tree.obj", "tree.mtl", "tree.gvmat"})
        EXPECT_TRUE(QFile::exists(m_folder.FilePath(szFile))) << szFile;

    // The points' height became the exported y, doubled.
    QFile obj(strTarget);
    ASSERT_TRUE(obj.open(QIODevice::ReadOnly | QIODevice::Text));
    float fLargestY = -FLT_MAX;
    QTextStream stream(&obj);
    while (!stream.atEnd())
    {
        const QStringList lstParts = stream.readLine().split(' ', Qt::SkipEmptyParts);
        if (lstParts.size() >= 4 && lstParts[0] == "v")
            fLargestY = std::max(fLargestY, lstParts[2].toFloat());
    }
    float fLargestZ = -FLT_MAX;
    for (const CSkin* pSkin : kit.GetOutputSkins())
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            fLargestZ = std::max(fLargestZ, pSkin->m_pVertices[i].in_vPosition.z);
    ASSERT_EQ(kit.GetOutputSkins().size(), 1u);
    EXPECT_NEAR(fLargestY, 2.0f * fLargestZ, 1e-4f);

    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";
    const SAssimpReport sReport = ReadWithAssimp(strAssimp, strTarget);
    ASSERT_TRUE(sReport.bRan) << sReport.strText;
    EXPECT_EQ(sReport.nMeshes, 1);
    // 60 triangles less the five that close the trunk's tip onto one point: an export leaves those out.
    EXPECT_EQ(sReport.nVertices, 165);
    EXPECT_EQ(sReport.nFaces, 55);
}
} // namespace
