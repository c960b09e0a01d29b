// Choosing the cut-out editor's material renders its Opacity map at 512 rows into the editor's opacity image and
// keeps the image's size with it: the mask the points are placed on is built from all of those rows.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "assets/Assets.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"
#include "property_pane/SmallInputWidgets.h"
#include "render/ShaderProgram.h"

#include <QComboBox>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// The shader folders are appended straight to this root, so it has to end with a slash.
const std::string c_strOpacityRoot = std::string(GROVANITH_TEST_DATA_DIR) + "/../../";

// Gives the dialog a host with GPU work switched on: shader folders on disk, one fixed model, and
// a request for a current context passed on to the preview widget.
class COpacityDialogSysApp : public CRecordingSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        std::string GetStandardShadersDir() override { return c_strOpacityRoot + "standard_shaders/"; }
        std::string GetRenderModesDir() override { return c_strOpacityRoot + "render_modes/"; }
        void MakeOpenGLCurrent() override
        {
            // The view is only known once the dialog has been built; until then the request does
            // nothing.
            if (m_pView != nullptr)
                m_pView->makeCurrent();
        }

        // Both pointers are borrowed: the test owns the model and the dialog.
        CTreeModel* m_pModel = nullptr;
        COptimalMeshWidget* m_pView = nullptr;
};
} // namespace

TEST(OptimalMeshDialogOpacity, ChosenMaterialGivesTheOpacityImageItsRenderedSize)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // Set before the dialog is built, so that a default QSettings made from here on uses the
    // temporary folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.FilePath("settings"));
    COpacityDialogSysApp sysApp;
    CSysAppScope scope{sysApp};
    CTreeModel model;
    sysApp.m_pModel = &model;
    CAssets& assets = model.GetAssets();
    assets.m_asMeshes.clear();
    assets.m_asMaterials.clear();
    std::string strMesh = "Leaf";
    CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strMesh, -1))];
    sMesh.Embedded = true;
    sMesh.InitDefaultCutouts();
    std::string strMaterial = "Leaf";
    // A reference into the vector: adding another material could move the elements and leave it
    // dangling.
    CAssets::SMaterial& sLeaf = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strMaterial, -1))];
    assets.RebuildIdMaps();

    COptimalMeshDialog dialog(nullptr);
    dialog.SetMesh(&assets, &sMesh);
    sysApp.m_pView = dialog.m_pwPreview;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    // An OpenGL widget is valid only once its context has been initialised, which the GL calls
    // below depend on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_pwPreview->isValid(); }, 10000));
    dialog.m_pwPreview->grabFramebuffer();

    dialog.m_pwPreview->makeCurrent();
    DeleteShaderPrograms();
    ASSERT_TRUE(model.LoadShaders()) << sysApp.GetPrintedText();
    // A 4 x 4 map, opaque in its bottom row, as the material's packed colour-and-opacity texture.
    std::vector<uint8_t> vecRgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            vecRgba.insert(vecRgba.end(), {40, 200, 40, uint8_t(y == 0 ? 255 : 0)});
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, vecRgba.data());
    // The default minifying filter reads mipmaps; with level 0 alone the texture would be
    // incomplete and not sample its texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (SMaterialMap& map : sLeaf.Maps)
        map.TextureDirty = false;
    SMaterialMap& opacity = sLeaf.Maps[eChannelOpacity];
    opacity.TexEnabled = true;
    opacity.LoadFailed = false;
    // Just a name: the test writes no such file, and the texels come from the texture made above.
    opacity.TexFilename = "leaf.png";
    sLeaf.PackedTextures[0] = uiTexture;

    // Qt selects the first item added to an empty combo box by itself, in which case
    // setCurrentIndex(0) changes nothing.
    dialog.m_pMaterial->addItem("Leaf", 0);
    dialog.m_pMaterial->setCurrentIndex(0);
    const SCutoutEditorState& state = dialog.m_pwPreview->m_sState;
    EXPECT_EQ(state.m_pMaterial, &sLeaf);
    EXPECT_EQ(state.m_nOpacityHeight, 512);
    EXPECT_GT(state.m_nOpacityWidth, 0);
    // One entry per pixel: a width of 512, for example, needs 512 * 512 = 262144 entries.
    EXPECT_EQ(state.m_vecOpacity.size(), size_t(state.m_nOpacityWidth) * size_t(state.m_nOpacityHeight));

    // Texture names belong to a context, so the view's must be current for the deletions.
    dialog.m_pwPreview->makeCurrent();
    glDeleteTextures(1, &uiTexture);
    sLeaf.PackedTextures[0] = 0;
    DeleteShaderPrograms();
    dialog.m_pwPreview->doneCurrent();
    // Cleared while the INI format is still the default; after the switch back, the same call
    // would empty the user's native settings.
    QSettings().clear();
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}
