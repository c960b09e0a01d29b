// The material preview shares its context's texture units with whatever else draws there: it unbinds the packed
// maps it bound (and leaves unit 0 active), and a texture another drawing left on a later unit stays where it was.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "mesh_tools/OpenGLPreview.h"
#include "model/TreeModel.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// The active tree's model and the application folder the sample mesh is read from.
class CMaterialUnitsSysApp : public CNeutralSysApp
{
    public:
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        std::string GetApplicationDir() override { return std::string(GROVANITH_TEST_DATA_DIR) + "/.."; }

        CTreeModel* m_pModel = nullptr;
};

GLint BoundTexture(int nUnit)
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
    GLint nTexture = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nTexture);
    return nTexture;
}
} // namespace

TEST(OpenGLPreviewMaterialUnits, PackedUnitsAreUnboundAndLaterUnitsKept)
{
    CMaterialUnitsSysApp sysApp;
    CSysAppScope scope{sysApp};
    CTreeModel model;
    sysApp.m_pModel = &model;
    CAssets& assets = model.GetAssets();
    assets.m_asMaterials.clear();
    std::string strName = "Leaf";
    CAssets::SMaterial& sLeaf = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    sLeaf.Maps[0].TexEnabled = false;
    sLeaf.Maps[0].ColorY = 0.9f;

    COpenGLPreview preview;
    preview.m_eMode = COpenGLPreview::eMaterial;
    preview.m_pData = &sLeaf;
    COpenGLPreview::SetDefaultMaterialView(preview.m_afView);
    preview.resize(120, 120);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 30000));
    preview.grabFramebuffer();

    // Two textures left on the two units after the packed ones, and each packed unit holding one as well.
    preview.makeCurrent();
    GLuint auiTextures[c_nPackedTextureCount + 2] = {};
    glGenTextures(c_nPackedTextureCount + 2, auiTextures);
    for (int nUnit = 0; nUnit < c_nPackedTextureCount + 2; ++nUnit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
        glBindTexture(GL_TEXTURE_2D, auiTextures[nUnit]);
    }
    glActiveTexture(GL_TEXTURE0 + c_nPackedTextureCount + 1);
    preview.doneCurrent();

    preview.update();
    const QImage image = preview.grabFramebuffer();
    SaveTestArtifact(image, "preview_material_units");
    ASSERT_TRUE(COpenGLPreview::HasSampleMesh());

    preview.makeCurrent();
    GLint nActive = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    EXPECT_EQ(nActive, GL_TEXTURE0);
    for (int nUnit = 0; nUnit < c_nPackedTextureCount; ++nUnit)
        EXPECT_EQ(BoundTexture(nUnit), 0) << "unit " << nUnit;
    EXPECT_EQ(BoundTexture(c_nPackedTextureCount), GLint(auiTextures[c_nPackedTextureCount]));
    EXPECT_EQ(BoundTexture(c_nPackedTextureCount + 1), GLint(auiTextures[c_nPackedTextureCount + 1]));
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(c_nPackedTextureCount + 2, auiTextures);
    COpenGLPreview::ReleaseSharedGLObjects();
    preview.doneCurrent();
}
