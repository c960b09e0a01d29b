// A force in the view: its attenuation circles by band type and indicator mode, the align band's orange circles,
// the selection point, an out-of-range indicator mode and the renders that show no force; the kinds' display and
// indicator models with their scale, colours and screen size in perspective; a Geometry force's mesh in its two
// passes, its outline, its solid form in the shadow, beauty and image renders and under the cursor depth probe.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "RecordingSysApp.h"
#include "forces/ForceObject.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
class CForceDrawingSysApp : public CRecordingSysApp
{
    public:
        bool IsOverlayHidden() override { return m_bRenderingImage; }
        bool IsBeautyRender() override { return m_bBeautyRender; }
        // The display models under the source tree's app_data.
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        int GetSelectionStyle() override { return m_nSelectionStyle; }
        bool m_bRenderingImage = false;
        bool m_bBeautyRender = false;
        std::string m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
        int m_nSelectionStyle = 0;
};

constexpr int c_nSize = 128;

// What row 64 of the picture shows right of the centre: the columns of grey (white at half alpha) and orange
// pixels, and whether the centre is yellow.
struct SRow
{
        std::vector<int> m_vecGrey;
        std::vector<int> m_vecOrange;
        bool m_bYellowCentre = false;
};

class ForceObjectDrawing : public CGlSizedFramebufferFixture
{
    protected:
        ForceObjectDrawing() : CGlSizedFramebufferFixture(c_nSize, c_nSize, false)
        {
            m_sView.m_vecCameraRight = OxaVec3(1.0f, 0.0f, 0.0f);
            m_sView.m_vecCameraUp = OxaVec3(0.0f, 1.0f, 0.0f);
            m_pForce = new CForceObject(&m_model);
            m_model.m_vecForces.push_back(m_pForce);
            // Far circle at 0.75 of the half picture, near circle at 0.375.
            m_pForce->m_pAttenuationDistance->SetAsFloat(0.75);
            m_pForce->m_pAttenuationFalloff->SetAsFloat(0.375);
            m_pForce->m_pAttenuationType->SetClampedInt(1);
            m_pForce->m_pAttenuationIndicator->SetClampedInt(1);
            m_pForce->SetSelected(false);
        }

        SRow Draw(const char* szStep)
        {
            // An earlier case may have left a larger viewport or its own pixel packing.
            glViewport(0, 0, c_nSize, c_nSize);
            if (glBindBuffer != nullptr)
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glPixelStorei(GL_PACK_SKIP_ROWS, 0);
            glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            m_pForce->Draw(0, 0, &m_sView, false);
            m_pForce->Draw(0, 1, &m_sView, false);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_BLEND)) << szStep;
            SaveFrame(szStep);
            std::vector<unsigned char> vecPixels(static_cast<size_t>(c_nSize) * c_nSize * 4);
            glReadPixels(0, 0, c_nSize, c_nSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            SRow sRow;
            const auto at = [&](int x, int y) { return &vecPixels[(static_cast<size_t>(y) * c_nSize + x) * 4]; };
            for (int x = c_nSize / 2 + 2; x < c_nSize; ++x)
            {
                const unsigned char* p = at(x, c_nSize / 2);
                if (p[0] > 90 && p[1] > 90 && p[2] > 90)
                    sRow.m_vecGrey.push_back(x);
                if (p[0] > 90 && p[1] > 30 && p[1] < 100 && p[2] < 30)
                    sRow.m_vecOrange.push_back(x);
            }
            for (int y = c_nSize / 2 - 1; y <= c_nSize / 2; ++y)
                for (int x = c_nSize / 2 - 1; x <= c_nSize / 2; ++x)
                {
                    const unsigned char* p = at(x, y);
                    sRow.m_bYellowCentre = sRow.m_bYellowCentre || (p[0] > 200 && p[1] > 200 && p[2] < 60);
                }
            return sRow;
        }

        // Whether a column within one pixel of x was found.
        static bool Near(const std::vector<int>& vecColumns, int x)
        {
            for (int n : vecColumns)
                if (n >= x - 1 && n <= x + 1)
                    return true;
            return false;
        }

        CForceDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CForceObject* m_pForce = nullptr;
        SViewportCamera m_sView;
};
} // namespace

TEST(ForceCircleSegments, TwentyPerUnitBetweenTheirBounds)
{
    EXPECT_EQ(CForceObject::GetCircleSegments(0.5f), 24);
    EXPECT_EQ(CForceObject::GetCircleSegments(1.2f), 24);
    EXPECT_EQ(CForceObject::GetCircleSegments(1.25f), 25);
    EXPECT_EQ(CForceObject::GetCircleSegments(10.0f), 200);
    EXPECT_EQ(CForceObject::GetCircleSegments(50.0f), 400);
    EXPECT_EQ(CForceObject::GetCircleSegments(0.0f), 24);
    EXPECT_EQ(CForceObject::GetCircleSegments(-3.0f), 24);
}

TEST_F(ForceObjectDrawing, CirclesFollowBandTypesAndIndicatorModes)
{
    const int xFar = c_nSize / 2 + 48, xNear = c_nSize / 2 + 24;
    SRow s = Draw("linear-always");
    EXPECT_TRUE(Near(s.m_vecGrey, xFar));
    EXPECT_TRUE(Near(s.m_vecGrey, xNear));
    EXPECT_TRUE(s.m_vecOrange.empty());
    EXPECT_FALSE(s.m_bYellowCentre);

    // Hard: only the far circle.
    m_pForce->m_pAttenuationType->SetClampedInt(3);
    s = Draw("hard");
    EXPECT_TRUE(Near(s.m_vecGrey, xFar));
    EXPECT_FALSE(Near(s.m_vecGrey, xNear));

    // An align band adds its orange circles (near 0.25, far 0.5 of the half picture).
    m_pForce->m_pAlignDistance->SetAsFloat(0.5);
    m_pForce->m_pAlignFalloff->SetAsFloat(0.25);
    m_pForce->m_pAlignType->SetClampedInt(1);
    s = Draw("align");
    EXPECT_TRUE(Near(s.m_vecOrange, c_nSize / 2 + 32));
    EXPECT_TRUE(Near(s.m_vecOrange, c_nSize / 2 + 16));

    // "Selected" draws them only for a selected force, which gets its yellow point too; "Never" keeps the point.
    m_pForce->m_pAttenuationIndicator->SetClampedInt(0);
    s = Draw("selected-mode");
    EXPECT_TRUE(s.m_vecGrey.empty());
    m_pForce->SetSelected(true);
    s = Draw("selected-mode selected");
    EXPECT_TRUE(Near(s.m_vecGrey, xFar));
    EXPECT_TRUE(s.m_bYellowCentre);
    m_pForce->m_pAttenuationIndicator->SetClampedInt(2);
    s = Draw("never");
    EXPECT_TRUE(s.m_vecGrey.empty());
    EXPECT_TRUE(s.m_vecOrange.empty());
    EXPECT_TRUE(s.m_bYellowCentre);
}

TEST_F(ForceObjectDrawing, OutOfRangeIndicatorDrawsNoCircleAndFinalPicturesShowNoForce)
{
    // A value no item has (from a file) draws no circle and says so at every draw, and nothing else fails; once
    // the row is read it holds its last item, "Never", and the draws are silent.
    m_pForce->m_pAttenuationIndicator->SetInt(3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Draw("out of range").m_vecGrey.empty());
    EXPECT_EQ(m_sysApp.GetPrintedText(),
              "<error>Unknown force indicator type [3].\n<error>Unknown force indicator type [3].\n");
    EXPECT_EQ(m_pForce->m_pAttenuationIndicator->GetClampedInt(), 2);
    m_sysApp.Clear();
    EXPECT_TRUE(Draw("snapped").m_vecGrey.empty());
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");

    m_pForce->m_pAttenuationIndicator->SetClampedInt(1);
    m_pForce->SetSelected(true);
    ASSERT_FALSE(Draw("shown").m_vecGrey.empty());
    m_sysApp.m_bBeautyRender = true;
    SRow s = Draw("beauty");
    EXPECT_TRUE(s.m_vecGrey.empty());
    EXPECT_FALSE(s.m_bYellowCentre);
    m_sysApp.m_bBeautyRender = false;
    m_sView.m_bImageRender = true;
    EXPECT_TRUE(Draw("image").m_vecGrey.empty());
    m_sView.m_bImageRender = false;
    // The model's lightmap layout and an offscreen picture show no scene object either.
    for (bool* pFlag : {&m_sView.m_bLightmapLayout, &m_sView.m_bSuppressIcons})
    {
        *pFlag = true;
        SRow sSuppressed = Draw("suppressed");
        EXPECT_TRUE(sSuppressed.m_vecGrey.empty());
        EXPECT_FALSE(sSuppressed.m_bYellowCentre);
        *pFlag = false;
    }
    m_sView.m_bShadowRender = true;
    EXPECT_TRUE(Draw("shadow").m_vecGrey.empty());
    m_sView.m_bShadowRender = false;
    m_pForce->SetHidden(true);
    EXPECT_TRUE(Draw("hidden").m_vecGrey.empty());
}

TEST(ForceDisplayModels, EachKindHasItsModelAndIndicator)
{
    struct SCase
    {
            int m_nKind;
            const char* m_szModel;
            const char* m_szIndicator;
    };
    const std::string strFolder = "/../app_data/Force Models/";
    for (const SCase& sCase : {SCase{CForceObject::eForceDirection, "DirectionForce.gvh", "DirectionForceIndicator.gvh"},
                               SCase{CForceObject::eForceMagnet, "MagnetForce.gvh", "MagnetForceIndicator.gvh"},
                               SCase{CForceObject::eForceGnarl, "GnarlForce.gvh", "GnarlForceIndicator.gvh"},
                               SCase{CForceObject::eForceTwist, "TwistForce.gvh", "TwistForceIndicator.gvh"},
                               SCase{CForceObject::eForceCurl, "CurlForce.gvh", "CurlForceIndicator.gvh"},
                               SCase{CForceObject::eForcePlanar, "PlanarForce.gvh", "PlanarForceIndicator.gvh"},
                               SCase{CForceObject::eForceGeometry, "", "MagnetForceIndicator.gvh"},
                               SCase{CForceObject::eForceReturn, "ReturnForce.gvh", "MagnetForceIndicator.gvh"},
                               SCase{8, "SeasonLightForce.gvh", "MagnetForceIndicator.gvh"},
                               SCase{9, "DirectionForce.gvh", "DirectionForceIndicator.gvh"},
                               SCase{CForceObject::eForceKnockout, "knockout_force.gvh", "MagnetForceIndicator.gvh"}})
    {
        std::string strModel;
        std::string strIndicator;
        CForceObject::GetDisplayModelFiles(sCase.m_nKind, strModel, strIndicator);
        EXPECT_EQ(strModel, *sCase.m_szModel != '\0' ? strFolder + sCase.m_szModel : std::string()) << sCase.m_nKind;
        EXPECT_EQ(strIndicator, strFolder + sCase.m_szIndicator) << sCase.m_nKind;
        // The bundled files exist and lie inside the model box.
        for (const std::string& strFile : {strModel, strIndicator})
        {
            if (strFile.empty())
                continue;
            FILE* pFile = std::fopen((std::string(GROVANITH_TEST_DATA_DIR) + "/.." + strFile).c_str(), "r");
            ASSERT_NE(pFile, nullptr) << strFile;
            int nTriangles = 0;
            ASSERT_EQ(std::fscanf(pFile, "%d", &nTriangles), 1);
            EXPECT_GT(nTriangles, 0) << strFile;
            float afRow[8];
            float fLargest = 0.0f;
            for (int i = 0; i < 3 * nTriangles; ++i)
            {
                ASSERT_EQ(std::fscanf(pFile, "%f %f %f %f %f %f %f %f", &afRow[0], &afRow[1], &afRow[2], &afRow[3],
                                      &afRow[4], &afRow[5], &afRow[6], &afRow[7]),
                          8)
                    << strFile;
                for (int k = 0; k < 3; ++k)
                    fLargest = std::max(fLargest, std::abs(afRow[k]));
            }
            EXPECT_LE(fLargest, 18.0f) << strFile;
            std::fclose(pFile);
        }
    }
    std::string strModel = "x";
    std::string strIndicator = "x";
    CForceObject::GetDisplayModelFiles(11, strModel, strIndicator);
    EXPECT_TRUE(strModel.empty() && strIndicator.empty());
}

namespace
{
// The picture's centre pixel and how many pixels are lit, after one frame of a force in a 128-pixel viewport
// with identity matrices.
struct SModelPicture
{
        unsigned char m_aCentre[4] = {};
        unsigned char m_aInside[4] = {}; // at (0.25, -0.25), off the diagonals of a box's faces
        int m_nLit = 0;
        int m_nYellow = 0;
        int m_nTinted = 0; // lit pixels that are not grey: the translucent mesh's colour
};

class ForceModelDrawing : public CGlSizedFramebufferFixture
{
    protected:
        ForceModelDrawing() : CGlSizedFramebufferFixture(c_nSize, c_nSize, true)
        {
            m_sView.m_vecCameraRight = OxaVec3(1.0f, 0.0f, 0.0f);
            m_sView.m_vecCameraUp = OxaVec3(0.0f, 1.0f, 0.0f);
            m_sView.m_nViewportWidth = m_sView.m_nViewportHeight = c_nSize;
        }

        CForceObject* AddForce(int nKind)
        {
            auto* pForce = new CForceObject(&m_model);
            m_model.m_vecForces.push_back(pForce);
            pForce->m_pType->SetClampedInt(nKind);
            pForce->GetKind();
            pForce->SetSelected(false);
            return pForce;
        }

        // A library box mesh from -0.5 to 0.5, its faces wound outward; answers its id.
        int AddBoxMesh()
        {
            std::string strName = "box";
            CAssets& assets = m_model.GetAssets();
            const int nIndex = assets.AddMesh(strName, -1);
            const int nMeshId = assets.m_asMeshes[static_cast<size_t>(nIndex)].ID;
            for (SMeshLod& sLevel : assets.GetMeshInfo(nMeshId)->Lods)
            {
                sLevel.Vertices.clear();
                for (int i = 0; i < 8; ++i)
                {
                    sLevel.Vertices.emplace_back();
                    sLevel.Vertices.back().Position =
                        OxaVec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
                    sLevel.Vertices.back().Normal = sLevel.Vertices.back().Position.Normalized();
                }
                sLevel.Indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
                for (size_t t = 0; t + 2 < sLevel.Indices.size(); t += 3)
                {
                    const OxaVec3& a = sLevel.Vertices[static_cast<size_t>(sLevel.Indices[t])].Position;
                    const OxaVec3& b = sLevel.Vertices[static_cast<size_t>(sLevel.Indices[t + 1])].Position;
                    const OxaVec3& c = sLevel.Vertices[static_cast<size_t>(sLevel.Indices[t + 2])].Position;
                    if (Dot(Cross(b - a, c - a), a + b + c) < 0.0f)
                        std::swap(sLevel.Indices[t + 1], sLevel.Indices[t + 2]);
                }
            }
            return nMeshId;
        }

        SModelPicture Draw(CForceObject& force, const char* szStep, bool bFirst = true, bool bSecond = true)
        {
            glViewport(0, 0, c_nSize, c_nSize);
            if (glBindBuffer != nullptr)
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            // The view's matrices, as the view loads them before its objects.
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixd(m_sView.m_adProjection);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(m_sView.m_adModelView);
            if (bFirst)
                force.Draw(0, 0, &m_sView, false);
            if (bSecond)
                force.Draw(0, 1, &m_sView, false);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << szStep;
            SaveFrame(szStep);
            std::vector<unsigned char> vecPixels(static_cast<size_t>(c_nSize) * c_nSize * 4);
            glReadPixels(0, 0, c_nSize, c_nSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            SModelPicture sPicture;
            std::copy_n(&vecPixels[(static_cast<size_t>(c_nSize / 2) * c_nSize + c_nSize / 2) * 4], 4, sPicture.m_aCentre);
            std::copy_n(&vecPixels[(static_cast<size_t>(c_nSize * 3 / 8) * c_nSize + c_nSize * 5 / 8) * 4], 4,
                        sPicture.m_aInside);
            for (size_t i = 0; i < vecPixels.size(); i += 4)
            {
                const int r = vecPixels[i], g = vecPixels[i + 1], b = vecPixels[i + 2];
                sPicture.m_nLit += r + g + b > 30 ? 1 : 0;
                sPicture.m_nYellow += r > 180 && g > 180 && b < 80 ? 1 : 0;
                sPicture.m_nTinted += r + g + b > 30 && std::max({r, g, b}) - std::min({r, g, b}) > 6 ? 1 : 0;
            }
            return sPicture;
        }

        CForceDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SViewportCamera m_sView;
};
} // namespace

TEST_F(ForceModelDrawing, ModelsKeepTheirScreenSizeAndShowTheForcesState)
{
    // One pixel is 2/128 of a unit: the view's handle size in pixels becomes 10 units at the force.
    CForceObject& force = *AddForce(CForceObject::eForceMagnet);
    m_sView.m_fHandleSize = 10.0f / (2.0f / c_nSize);
    force.m_pIndicatorScale->SetAsFloat(2.0f);
    Draw(force, ".handle-10");
    EXPECT_NEAR(force.GetHandleSize(m_sView), 10.0f, 1e-4f);
    EXPECT_NEAR(force.m_fDrawScale, 20.0f, 1e-4f);
    // The model scale 10 x 0.015 x 2 = 0.3 makes the model box (+-18) the local box +-5.4.
    EXPECT_NEAR(force.GetBoundingBox().m_vecMax.x, 5.4f, 1e-4f);
    EXPECT_NEAR(force.GetBoundingBox().m_vecMin.z, -5.4f, 1e-4f);

    // A ball of radius 9 x 0.03 = 0.27 units, about 17 pixels, with its ring of 13 around it.
    force.m_pIndicatorScale->SetAsFloat(1.0f);
    m_sView.m_fHandleSize = 2.0f / (2.0f / c_nSize);
    const SModelPicture sNormal = Draw(force, ".normal");
    EXPECT_GT(sNormal.m_nLit, 500);
    EXPECT_GT(sNormal.m_aCentre[2], sNormal.m_aCentre[0] + 20); // the blue-grey of the force model
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");

    force.m_pEnabled->SetClampedInt(0);
    const SModelPicture sDisabled = Draw(force, ".disabled");
    EXPECT_LT(std::abs(sDisabled.m_aCentre[0] - sDisabled.m_aCentre[2]), 6);
    EXPECT_NEAR(sDisabled.m_aCentre[0], 0.6 * 1.2 * 255.0, 12.0);
    force.m_pEnabled->SetClampedInt(1);

    force.SetSelected(true);
    const SModelPicture sSelected = Draw(force, ".selected");
    EXPECT_GT(sSelected.m_aCentre[0], 200);
    EXPECT_GT(sSelected.m_aCentre[1], 200);
    EXPECT_LT(sSelected.m_aCentre[2], 40);
    force.SetSelected(false);

    force.m_bHighlighted = true;
    const SModelPicture sHighlighted = Draw(force, ".highlighted");
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(sHighlighted.m_aCentre[i], 250) << i;
    force.m_bHighlighted = false;

    // The same model on screen at twice the distance: the handle follows the pixel size, so the picture keeps its
    // lit area.
    m_sView.m_adProjection[15] = 2.0; // w = 2: everything at half size on screen
    const SModelPicture sFar = Draw(force, ".far");
    EXPECT_NEAR(sFar.m_nLit, sNormal.m_nLit, sNormal.m_nLit * 0.05);
    m_sView.m_adProjection[15] = 1.0;

    // A missing model file draws nothing for it and says so once per load.
    m_sysApp.m_strApplicationDir = "/nonexistent/bin";
    CForceObject& lost = *AddForce(CForceObject::eForceTwist);
    force.SetHidden(true);
    EXPECT_EQ(Draw(lost, ".missing").m_nLit, 0);
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>Failed to load model '/nonexistent/bin/../app_data/Force "
                                             "Models/TwistForce.gvh'.\n"),
              std::string::npos);
    // Nothing of a non-Geometry force in the beauty render or a shadow.
    m_sysApp.m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
    force.SetHidden(false);
    m_sysApp.m_bBeautyRender = true;
    EXPECT_EQ(Draw(force, ".beauty").m_nLit, 0);
    m_sysApp.m_bBeautyRender = false;
    m_sView.m_bShadowRender = true;
    EXPECT_EQ(Draw(force, ".shadow").m_nLit, 0);
    m_sView.m_bShadowRender = false;
}

TEST_F(ForceModelDrawing, AGeometryMeshIsTranslucentUnlessSolidInTheModel)
{
    const int nMeshId = AddBoxMesh();
    CAssets& assets = m_model.GetAssets();
    CForceObject& force = *AddForce(CForceObject::eForceGeometry);
    force.m_pMesh->SetClampedInt(nMeshId);
    force.m_pMeshColor->SetColor(0.2f, 0.4f, 1.0f, 1.0f);
    force.m_pIncludeInModel->SetClampedInt(1);
    force.m_pMeshMaterial->SetClampedInt(0);
    force.GetKind();

    // Included with material 0: only the second pass draws it, translucent in its colour.
    const SModelPicture sFirst = Draw(force, ".material0-first", true, false);
    const SModelPicture sSecond = Draw(force, ".material0-second", false, true);
    EXPECT_GT(sSecond.m_nTinted, 1000);
    // A quarter of its blue over black, once per face layer the box shows there: far from the opaque blue.
    EXPECT_LT(sSecond.m_aInside[2], 140);
    EXPECT_GT(sSecond.m_aInside[2], sSecond.m_aInside[0] + 20);
    // The first pass draws its edges only (brighter than its colour), no fill at the centre.
    EXPECT_LT(sFirst.m_nLit, sSecond.m_nLit);

    // Selected with the outline style: yellow edges outside the box's pixels, none inside.
    force.SetSelected(true);
    const SModelPicture sOutline = Draw(force, ".outline", true, false);
    EXPECT_GT(sOutline.m_nYellow, 50);
    EXPECT_LT(sOutline.m_aInside[0] + sOutline.m_aInside[1], 60);
    // Selection style 1: a yellow wireframe of every edge, the faces' diagonals through the centre too.
    m_sysApp.m_nSelectionStyle = 1;
    const SModelPicture sWireframe = Draw(force, ".wireframe", true, false);
    EXPECT_TRUE(sWireframe.m_aCentre[0] > 180 && sWireframe.m_aCentre[1] > 180 && sWireframe.m_aCentre[2] < 80);
    m_sysApp.m_nSelectionStyle = 0;
    force.SetSelected(false);
    // Hovered: the outline in white.
    m_model.m_pHoverObject = &force;
    const SModelPicture sHovered = Draw(force, ".hovered", true, false);
    EXPECT_EQ(sHovered.m_nYellow, 0);
    EXPECT_GT(sHovered.m_nLit, sFirst.m_nLit + 50);
    m_model.m_pHoverObject = nullptr;

    // The attenuation indicator of a Geometry force: lines along its faces' normals, kept until they are dirty.
    const int nWithoutLines = Draw(force, ".no-lines", true, false).m_nLit;
    force.m_pAttenuationDistance->SetAsFloat(0.4);
    force.m_pAttenuationFalloff->SetAsFloat(0.2);
    force.m_pAttenuationType->SetClampedInt(1);
    force.m_pAttenuationIndicator->SetClampedInt(1);
    const int nWithLines = Draw(force, ".normal-lines", true, false).m_nLit;
    EXPECT_FALSE(force.m_bIndicatorDirty);
    EXPECT_GT(nWithLines, nWithoutLines + 40);
    for (SMeshLod& sLevel : assets.GetMeshInfo(nMeshId)->Lods)
        for (SMeshVertex& sVertex : sLevel.Vertices)
            sVertex.Position = sVertex.Position * 0.5f;
    EXPECT_EQ(Draw(force, ".cached-lines", true, false).m_nLit, nWithLines);
    force.m_bIndicatorDirty = true;
    EXPECT_NE(Draw(force, ".rebuilt-lines", true, false).m_nLit, nWithLines);
    force.m_pAttenuationType->SetClampedInt(0);

    // A shadow render draws the Geometry force and no other kind; the beauty render keeps the included mesh.
    m_sysApp.m_bBeautyRender = true;
    EXPECT_GT(Draw(force, ".beauty", false, true).m_nTinted, 1000);
    m_sysApp.m_bBeautyRender = false;
    // Not included: the mesh never goes into the final picture.
    force.m_pIncludeInModel->SetClampedInt(0);
    m_sView.m_bImageRender = true;
    EXPECT_EQ(Draw(force, ".image-not-included").m_nLit, 0);
    m_sView.m_bImageRender = false;
}

TEST_F(ForceModelDrawing, ASolidGeometryMeshIsShadedFirstAndFoundUnderTheCursor)
{
    const int nMeshId = AddBoxMesh();
    std::string strMaterial = "solid";
    CAssets& assets = m_model.GetAssets();
    const int nMaterialId = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strMaterial, -1))].ID;
    ASSERT_GT(nMaterialId, 0);
    CForceObject& force = *AddForce(CForceObject::eForceGeometry);
    force.m_pMesh->SetClampedInt(nMeshId);
    force.m_pMeshColor->SetColor(0.2f, 0.4f, 1.0f, 1.0f);
    force.m_pIncludeInModel->SetClampedInt(1);
    force.m_pMeshMaterial->SetClampedInt(nMaterialId);
    force.GetKind();

    // With a material it is shaded in the first pass and left out of the second.
    const SModelPicture sFirst = Draw(force, ".solid-first", true, false);
    EXPECT_GT(sFirst.m_aInside[0] + sFirst.m_aInside[1] + sFirst.m_aInside[2], 60);
    EXPECT_EQ(Draw(force, ".solid-second", false, true).m_nLit, 0);
    // It casts its shadow, and stays in the beauty render as a part of the tree.
    m_sView.m_bShadowRender = true;
    EXPECT_GT(Draw(force, ".solid-shadow", true, false).m_nLit, 1000);
    m_sView.m_bShadowRender = false;
    m_sysApp.m_bBeautyRender = true;
    EXPECT_GT(Draw(force, ".solid-beauty", true, false).m_nLit, 1000);
    m_sysApp.m_bBeautyRender = false;

    // While an image renders it is flat grey with black edges.
    m_sView.m_bImageRender = true;
    const SModelPicture sImage = Draw(force, ".solid-image", true, false);
    EXPECT_NEAR(sImage.m_aInside[0], 0.65 * 255.0, 6.0);
    EXPECT_NEAR(sImage.m_aInside[2], 0.65 * 255.0, 6.0);
    // The face's diagonal runs through the centre in black.
    EXPECT_LT(sImage.m_aCentre[0] + sImage.m_aCentre[1] + sImage.m_aCentre[2], 60);
    m_sView.m_bImageRender = false;

    // The cursor depth probe: on the mesh it becomes the object under the cursor with its material; off the mesh,
    // or with the depth already recorded, it does not.
    // The view draws its objects with the depth test on.
    glEnable(GL_DEPTH_TEST);
    m_sView.m_bCursorDepthProbe = true;
    m_sView.m_nCursorX = m_sView.m_nCursorY = c_nSize / 2;
    Draw(force, ".probe-on", true, false);
    EXPECT_EQ(m_sView.m_pCursorObject, &force);
    EXPECT_LT(m_sView.m_fCursorDepth, 1.0f);
    EXPECT_EQ(m_model.m_nMaterialUnderCursor, nMaterialId);
    m_sView.m_pCursorObject = nullptr;
    Draw(force, ".probe-recorded", true, false);
    EXPECT_EQ(m_sView.m_pCursorObject, nullptr);
    m_sView.m_fCursorDepth = 1.0f;
    m_sView.m_nCursorX = m_sView.m_nCursorY = 2;
    Draw(force, ".probe-off", true, false);
    EXPECT_EQ(m_sView.m_pCursorObject, nullptr);
    EXPECT_EQ(m_sView.m_fCursorDepth, 1.0f);
    m_sView.m_bCursorDepthProbe = false;
    glDisable(GL_DEPTH_TEST);
}

TEST_F(ForceModelDrawing, InPerspectiveAModelKeepsItsPixelSizeAndSeasonWindLooksLikeDirection)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 1000.0);
    glGetDoublev(GL_PROJECTION_MATRIX, m_sView.m_adProjection);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    const auto lookFrom = [this](double dDistance) {
        for (int i = 0; i < 16; ++i)
            m_sView.m_adModelView[i] = i % 5 == 0 ? 1.0 : 0.0;
        m_sView.m_adModelView[14] = -dDistance;
    };
    CForceObject& direction = *AddForce(CForceObject::eForceDirection);
    lookFrom(10.0);
    const SModelPicture sNear = Draw(direction, ".perspective-near");
    ASSERT_GT(sNear.m_nLit, 200);
    lookFrom(20.0);
    const SModelPicture sFar = Draw(direction, ".perspective-far");
    EXPECT_NEAR(std::sqrt(static_cast<double>(sFar.m_nLit)), std::sqrt(static_cast<double>(sNear.m_nLit)),
                0.05 * std::sqrt(static_cast<double>(sNear.m_nLit)));

    direction.SetHidden(true);
    CForceObject& wind = *AddForce(CForceObject::eForceSeasonWind);
    wind.m_pColor->SetInt(direction.m_pColor->GetInt());
    const SModelPicture sWind = Draw(wind, ".season-wind");
    EXPECT_EQ(sWind.m_nLit, sFar.m_nLit);
    EXPECT_TRUE(std::equal(sWind.m_aCentre, sWind.m_aCentre + 4, sFar.m_aCentre));
}
