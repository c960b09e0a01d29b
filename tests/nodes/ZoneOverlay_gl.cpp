// The zone node's overlay drawn into a framebuffer: the vertex frames of the shown level of its mesh skin, only
// for a selected zone and with the model's vertex-frame switch on.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "PlacementNodeRig.h"
#include "TestArtifacts.h"
#include "nodes/ZoneNode/ZoneNode.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

namespace
{
class ZoneOverlay : public TPlacementNodeFixture<CZoneNode, CGlContextFixture>
{
    protected:
        ZoneOverlay() : TPlacementNodeFixture<CZoneNode, CGlContextFixture>("Zone")
        {
            m_pZone = AddNode();
            const int nMesh = AddGridMeshAsset(m_model, {2, 2, 2});
            m_pZone->m_pPropertyValues[CZoneNode::eRecordMeshesEnable].nValue = 1;
            m_pZone->SetAuxPrimary(0, nMesh);
            m_pZone->m_pPropertyValues[CZoneNode::eRecordMeshes].nValue = nMesh;
        }
        // The lit pixels of the zone's overlay at the LOD, seen from above over the zone's box.
        int DrawAndCount(int nLod, const char* szArtifact)
        {
            QOpenGLFramebufferObject fbo(64, 64);
            EXPECT_TRUE(BeginFramebufferDrawing(fbo));
            const OxaBox box = m_pZone->GetBoundingBox();
            const OxaVec3 vecMargin = (box.m_vecMax - box.m_vecMin) * 0.25f + OxaVec3(0.5f, 0.5f, 0.5f);
            glMatrixMode(GL_PROJECTION);
            glOrtho(box.m_vecMin.x - vecMargin.x, box.m_vecMax.x + vecMargin.x, box.m_vecMin.y - vecMargin.y,
                    box.m_vecMax.y + vecMargin.y, -1000.0, 1000.0);
            glMatrixMode(GL_MODELVIEW);
            m_pZone->DrawOverlay(false, nLod, 0, nullptr);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
            fbo.release();
            SaveTestArtifact(image, szArtifact);
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixelColor(x, y) != QColor(0, 0, 0) ? 1 : 0;
            return n;
        }

        CZoneNode* m_pZone = nullptr;
};
} // namespace

TEST_F(ZoneOverlay, VertexFramesOfTheSelectedZonesLevel)
{
    ASSERT_TRUE(HasContext());
    ASSERT_TRUE(m_pZone->ComputePlacement());
    m_pZone->ComputeGeometry();
    // The placement makes the skin of the level it picked; the model's levels of detail add the others.
    ASSERT_EQ(m_pZone->m_vecLodSkins.size(), 1u);
    ASSERT_TRUE(m_pZone->GetBoundingBox().IsValid());
    m_model.m_uiDrawFlags = 0x100u;

    EXPECT_EQ(DrawAndCount(0, "zone_overlay_unselected"), 0);
    m_pZone->SetSelected(true);
    EXPECT_GT(DrawAndCount(0, "zone_overlay_lod0"), 0);
    // No skin of that level, or the switch off: nothing.
    EXPECT_EQ(DrawAndCount(1, "zone_overlay_lod1"), 0);
    m_model.m_uiDrawFlags = 0x200u;
    EXPECT_EQ(DrawAndCount(0, "zone_overlay_switch_off"), 0);
    m_pZone->SetSelected(false);
    // Selected through the generator.
    m_model.m_uiDrawFlags = 0x100u;
    m_pGenerator->SetSelected(true);
    EXPECT_GT(DrawAndCount(0, "zone_overlay_generator_selected"), 0);
    m_pZone->SetHidden(true);
    EXPECT_EQ(DrawAndCount(0, "zone_overlay_hidden"), 0);
    m_pGenerator->SetSelected(false);
}
