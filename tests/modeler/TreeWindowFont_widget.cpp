// The tree window's frame loads the process's bitmap font through the main window's generation editor, so that
// a tree window can draw text before the editor's own view has drawn.
#include <GL/glew.h>

#include "MainWindowTestKit.h"
#include "generation_editor/GenerationEditor.h"

#include "oxacommon/OxaTextureText.h"

#include <QOpenGLWidget>

TEST_F(MainWindowShellTest, TheTreeWindowLoadsTheFontThroughTheGenerationEditor)
{
    // The views draw only with the GL entry points loaded, as the program loads them at its start.
    ASSERT_TRUE(MakeSharedGlContextCurrent());
    MainWindow& window = Build();
    CGenerationEditor* pEditor = window.GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    // The editor's own view stays hidden, so only the tree window can ask for the font; whatever font was loaded
    // so far went with its window's context.
    if (pEditor->m_pwGL != nullptr)
        pEditor->m_pwGL->hide();
    g_sTextureTextFont = STextureTextFont();
    pEditor->m_strGpuInfo.clear();
    ASSERT_NE(Open(SaveModel("oak.gvm", "Oak trunk")), nullptr);
    ASSERT_EQ(SubWindows().size(), 1);
    auto* pGroup = qobject_cast<CDisplaySystemGroupWidget*>(SubWindows()[0]->widget());
    ASSERT_NE(pGroup, nullptr);
    pGroup->GetView()->grabFramebuffer();
    EXPECT_TRUE(g_sTextureTextFont.m_bInitialized);
    // Only the editor's loader writes the graphics line.
    EXPECT_EQ(pEditor->m_strGpuInfo.rfind("GPU: ", 0), 0u);
    EXPECT_EQ(ConsoleText().indexOf("Font load failure"), -1);
    g_sTextureTextFont = STextureTextFont();
}
