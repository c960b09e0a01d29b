// The older leaf in the 3D view, each frame kept with SaveTestArtifact: its cards drawn through the model's
// programs stand toward the camera whatever the view's direction while their skins stay flat, and a selected
// leaf's overlay draws its vertex frames on the corners the view shows and the anchor markers, with the depth
// range as it was afterwards.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "LeafGeometryRig.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/SplineProperty.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace
{
constexpr int c_nLeafFrameSize = 160;
const std::string c_strLeafDrawingRoot = std::string(GROVANITH_TEST_DATA_DIR) + "/../../";

using Pixel = std::array<unsigned char, 4>;

class CLeafDrawingSysApp : public CRecordingSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        std::string GetStandardShadersDir() override { return c_strLeafDrawingRoot + "standard_shaders/"; }
        std::string GetRenderModesDir() override { return c_strLeafDrawingRoot + "render_modes/"; }
        float GetModelDisplayScale() override { return 0.5f; }
};

// An orthographic view of a square of side fSize round the centre, looking along the direction with z up, as
// the GL matrices and as the model's view state.
struct SLeafView
{
        SLeafView(const OxaVec3& vecCentre, const OxaVec3& vecDirection, float fSize) : m_fSize(fSize)
        {
            m_vecCentre = vecCentre;
            m_vecDirection = vecDirection / vecDirection.Length();
            m_vecRight = Cross(m_vecDirection, OxaVec3(0.0f, 0.0f, 1.0f));
            m_vecRight = m_vecRight / m_vecRight.Length();
            m_vecUp = Cross(m_vecRight, m_vecDirection);
            const float afCentre[3] = {vecCentre.x, vecCentre.y, vecCentre.z};
            const float afDirection[3] = {m_vecDirection.x, m_vecDirection.y, m_vecDirection.z};
            const float afUp[3] = {m_vecUp.x, m_vecUp.y, m_vecUp.z};
            LoadOrthographicView(afCentre, afDirection, afUp, fSize, 4.0f * fSize);
            glGetDoublev(GL_MODELVIEW_MATRIX, m_sCamera.m_adModelView);
            glGetDoublev(GL_PROJECTION_MATRIX, m_sCamera.m_adProjection);
            m_sCamera.m_vecViewDirection = m_vecDirection;
            m_sCamera.m_vecCameraUp = m_vecUp;
            m_sCamera.m_vecCameraRight = m_vecRight;
            m_sCamera.m_vecCameraPosition = vecCentre - m_vecDirection * (4.0f * fSize);
        }
        // The pixel of a world point.
        std::array<int, 2> ToPixel(const OxaVec3& p) const
        {
            const OxaVec3 d = p - m_vecCentre;
            const float fScale = static_cast<float>(c_nLeafFrameSize) / m_fSize;
            return {static_cast<int>(Dot(d, m_vecRight) * fScale + 0.5f * c_nLeafFrameSize),
                    static_cast<int>(Dot(d, m_vecUp) * fScale + 0.5f * c_nLeafFrameSize)};
        }

        OxaVec3 m_vecCentre;
        OxaVec3 m_vecDirection;
        OxaVec3 m_vecRight;
        OxaVec3 m_vecUp;
        float m_fSize;
        SViewportCamera m_sCamera;
};

std::vector<Pixel> ReadLeafFrame()
{
    std::vector<Pixel> vecPixels(size_t(c_nLeafFrameSize) * c_nLeafFrameSize);
    glReadPixels(0, 0, c_nLeafFrameSize, c_nLeafFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
    return vecPixels;
}

const Pixel& PixelAt(const std::vector<Pixel>& vecPixels, const std::array<int, 2>& pt)
{
    static const Pixel s_outside = {0, 0, 0, 0};
    if (pt[0] < 0 || pt[1] < 0 || pt[0] >= c_nLeafFrameSize || pt[1] >= c_nLeafFrameSize)
        return s_outside;
    return vecPixels[size_t(pt[1]) * c_nLeafFrameSize + size_t(pt[0])];
}

// Whether some pixel within one of the point passes the test.
template <class Test> bool NearPixel(const std::vector<Pixel>& vecPixels, const std::array<int, 2>& pt, Test test)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (test(PixelAt(vecPixels, {pt[0] + dx, pt[1] + dy})))
                return true;
    return false;
}

bool IsDrawn(const Pixel& a)
{
    return a[0] > 0 || a[1] > 0 || a[2] > 0;
}

// Twenty card leaves on a standing trunk, drawn through the model's programs in the pick pass (each buffer in
// its identifier's colour, no lighting involved).
class LeafCardsGl : public CGlSizedFramebufferFixture
{
    protected:
        LeafCardsGl() : CGlSizedFramebufferFixture(c_nLeafFrameSize, c_nLeafFrameSize) {}

        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            m_sysApp.SetUseVertexBuffers(true);
            m_kit.emplace(SSampleTreeRecipe::Trunk());
            m_pLeaves = m_kit->AddChildGenerator("Leaf", m_kit->Trunk(), 2, 20);
            for (int nRecord : {eLeafRecordPlacementMaxDistance, eLeafRecordPlacementMinDistance})
                static_cast<CSplineProperty*>(m_pLeaves->GetDerivedProperties()[nRecord])
                    ->GetProfileSpline()
                    ->SetPreset(1);
            m_kit->Set(m_pLeaves, "Placement:Weld", 0.0f);
            auto* pList = dynamic_cast<OxaMultiProperty*>(m_pLeaves->FindProperty("Leaves:Type"));
            ASSERT_NE(pList, nullptr);
            // Without a row the leaves are cards as well.
            if (pList->GetEntryCount() > 0)
                pList->GetChildProperty(0, 0)->SetInt(CLeafNode::c_nGeometryCard);
            ASSERT_TRUE(m_kit->GetErrors().empty());
            Model().ComputeSynchronously(0);
            Model().CreateVertexBuffers(0, false);
            ASSERT_TRUE(Model().LoadShaders());
            for (SGeometryKindShaders& sKind : Model().m_aGeometryKinds)
                sKind.m_uiCategoryMask = 1;
            Model().m_uiDrawMask = 1;
            for (CNode* pNode : m_pLeaves->m_vecNodes)
                if (auto* pLeaf = dynamic_cast<CLeafNode*>(pNode))
                    if (!pLeaf->m_vecLods.empty() && pLeaf->m_vecLods[0].m_pSkin != nullptr)
                    {
                        ASSERT_NE(pLeaf->m_uiLeafFlags & CLeafNode::c_uiLeafFacing, 0);
                        m_vecLeaves.push_back(pLeaf);
                        m_box.ExpandToInclude(pLeaf->m_vecPosition);
                    }
            ASSERT_GE(m_vecLeaves.size(), 10u);
        }

        void TearDown() override
        {
            m_kit.reset();
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlSizedFramebufferFixture::TearDown();
        }

        CTreeModel& Model() { return m_kit->Model(); }

        // The leaves drawn as the view's pick pass draws them, seen along the direction.
        std::vector<Pixel> DrawLeaves(const SLeafView& view)
        {
            Model().ComputeFacingMatrix(view.m_sCamera);
            Model().SetShaderTransform(view.m_sCamera);
            uint32_t uiCounter = 200;
            m_pLeaves->DrawVertexBuffers(3, 0, 0, &uiCounter, false);
            glUseProgram(0);
            return ReadLeafFrame();
        }

        CLeafDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::optional<CSampleTreeKit> m_kit;
        CGenerator* m_pLeaves = nullptr;
        std::vector<CLeafNode*> m_vecLeaves;
        OxaBox m_box;
};
} // namespace

TEST_F(LeafCardsGl, CardsStandTowardTheCameraFromEverySideWhileTheirSkinsStayFlat)
{
    const OxaVec3 vecCentre = (m_box.m_vecMin + m_box.m_vecMax) * 0.5f;
    const OxaVec3 vecExtent = m_box.m_vecMax - m_box.m_vecMin;
    float fCard = 0.0f;
    for (const CLeafNode* pLeaf : m_vecLeaves)
        fCard = std::max({fCard, pLeaf->m_fWidth, pLeaf->m_fHeight});
    const float fSize = std::max({vecExtent.x, vecExtent.y, vecExtent.z}) + 2.0f * fCard;

    struct SCase
    {
            const char* szName;
            OxaVec3 vecDirection;
    };
    const SCase aCases[] = {
        {"Front", OxaVec3(0.0f, 1.0f, 0.0f)},
        {"Side", OxaVec3(-1.0f, 0.0f, 0.0f)},
        {"Diagonal", OxaVec3(1.0f, 1.0f, 0.0f)},
        {"FromAbove", OxaVec3(0.3f, -0.5f, -0.8f)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        ASSERT_TRUE(BeginFramebufferDrawing(*m_pFbo));
        const SLeafView view(vecCentre, c.vecDirection, fSize);
        const std::vector<Pixel> vecPixels = DrawLeaves(view);
        SaveFrame((std::string(".") + c.szName).c_str());
        m_pFbo->release();

        // Each card's centre and the points inside its four corners, laid out in the view's right and up
        // directions around its point, are drawn.
        int nStanding = 0;
        for (const CLeafNode* pLeaf : m_vecLeaves)
        {
            const float w = pLeaf->m_fWidth;
            const float h = pLeaf->m_fHeight;
            const OxaVec3 vecMiddle = pLeaf->m_vecPosition + view.m_vecRight * (-pLeaf->m_fPivotX * w) +
                                      view.m_vecUp * (-pLeaf->m_fPivotY * h);
            bool bAll = true;
            for (const float sx : {-0.3f, 0.0f, 0.3f})
                for (const float sy : {-0.3f, 0.3f})
                    bAll = bAll && IsDrawn(PixelAt(vecPixels, view.ToPixel(vecMiddle + view.m_vecRight * (sx * w) +
                                                                           view.m_vecUp * (sy * h))));
            nStanding += bAll ? 1 : 0;
        }
        EXPECT_GE(nStanding, static_cast<int>(m_vecLeaves.size()) * 9 / 10)
            << nStanding << " of " << m_vecLeaves.size() << " cards face the camera";
    }

    // The turn is the view's: the skins keep their corners laid out in the card's own plane around the leaf's
    // point.
    for (const CLeafNode* pLeaf : m_vecLeaves)
    {
        const CSkin& skin = *pLeaf->m_vecLods[0].m_pSkin;
        ASSERT_EQ(skin.m_uiNumVertices, 4u);
        EXPECT_EQ(skin.m_vecAnchor, pLeaf->m_vecPosition);
        const float afSigns[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
        for (uint32_t i = 0; i < 4; ++i)
        {
            const OxaVec3 vecOffset = skin.m_pVertices[i].in_vPosition.GetXYZ() - pLeaf->m_vecPosition;
            EXPECT_NEAR(vecOffset.x, (0.5f * afSigns[i][0] - pLeaf->m_fPivotX) * pLeaf->m_fWidth, 1e-4f) << i;
            EXPECT_NEAR(vecOffset.y, (0.5f * afSigns[i][1] - pLeaf->m_fPivotY) * pLeaf->m_fHeight, 1e-4f) << i;
        }
    }
}

namespace
{
// One leaf on a scripted parent that runs from (-2, 0, 0) to (2, 0, 0), drawn with the fixed-function pipeline
// over a square of side 8 round the leaf.
class LeafOverlayGl : public CGlSizedFramebufferFixture
{
    protected:
        LeafOverlayGl() : CGlSizedFramebufferFixture(c_nLeafFrameSize, c_nLeafFrameSize) {}

        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            g_matFacing = OxaMatrix4();
            m_rig.SetFloat(eLeafRecordLeavesSize, 2.0f);
        }
        void TearDown() override
        {
            g_matFacing = OxaMatrix4();
            CGlSizedFramebufferFixture::TearDown();
        }
        void Compute()
        {
            m_rig.Compute();
            m_rig.m_pParent->m_fnEvaluateFrame = [](CScriptedNode&, int, float t, float, OxaVec3& vecPos,
                                                    OxaMatrix3& matFrame) {
                vecPos = OxaVec3(4.0f * t - 2.0f, 0.0f, 0.0f);
                matFrame = OxaMatrix3();
                return true;
            };
        }
        std::vector<Pixel> DrawOverlay(uint32_t uiFlags, std::array<float, 2>* pDepthRange)
        {
            m_model.m_uiDrawFlags = uiFlags;
            glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
            m_leaf.DrawOverlay(false, 0, 0, nullptr);
            GLfloat afRange[2] = {-1.0f, -1.0f};
            glGetFloatv(GL_DEPTH_RANGE, afRange);
            if (pDepthRange != nullptr)
                *pDepthRange = {afRange[0], afRange[1]};
            return ReadLeafFrame();
        }

        CLeafDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SLeafGeometryRig m_rig{m_model};
        CLeafNode& m_leaf = *m_rig.m_pLeaf;
};

bool IsOrange(const Pixel& a)
{
    return a[0] > 200 && a[1] > 100 && a[1] < 160 && a[2] < 40;
}

bool IsMagenta(const Pixel& a)
{
    return a[0] > 200 && a[1] > 40 && a[1] < 90 && a[2] > 200;
}

bool IsFrameColour(const Pixel& a)
{
    return (a[0] == 255) + (a[1] == 255) + (a[2] == 255) == 1 && a[0] + a[1] + a[2] == 255;
}
} // namespace

TEST_F(LeafOverlayGl, ASelectedCardDrawsItsFramesOnTheCornersTheViewShows)
{
    Compute();
    const CSkin* pSkin = m_leaf.m_vecLods.at(0).m_pSkin;
    ASSERT_NE(pSkin, nullptr);
    ASSERT_EQ(pSkin->m_uiNumVertices, 4u);
    ASSERT_NE(m_leaf.m_uiLeafFlags & CLeafNode::c_uiLeafFacing, 0);
    // Seen from the front the flat card is edge on; the view's facing rotation stands its corners up.
    ASSERT_TRUE(BeginFramebufferDrawing(*m_pFbo));
    const SLeafView view(m_leaf.m_vecPosition, OxaVec3(0.0f, 1.0f, 0.0f), 8.0f);
    m_model.ComputeFacingMatrix(view.m_sCamera);

    // Not selected: nothing.
    const std::vector<Pixel> vecUnselected = DrawOverlay(0x180u, nullptr);
    EXPECT_EQ(std::count_if(vecUnselected.begin(), vecUnselected.end(), &IsDrawn), 0);

    m_rig.m_pGenerator->SetSelected(true);
    std::array<float, 2> afRange{};
    const std::vector<Pixel> vecPixels = DrawOverlay(0x100u, &afRange);
    SaveFrame(".Frames");
    m_pFbo->release();
    m_rig.m_pGenerator->SetSelected(false);
    EXPECT_EQ(afRange[0], 0.0f);
    EXPECT_EQ(afRange[1], 1.0f);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // The corner as the card shows it: its offset in the card's plane along the view's right and up.
        const OxaVec3 vecOffset = pSkin->m_pVertices[i].in_vPosition.GetXYZ() - pSkin->m_vecAnchor;
        const OxaVec3 vecShown = pSkin->m_vecAnchor + view.m_vecRight * vecOffset.x + view.m_vecUp * vecOffset.y;
        EXPECT_TRUE(NearPixel(vecPixels, view.ToPixel(vecShown), &IsFrameColour)) << "corner " << i;
    }
}

TEST_F(LeafOverlayGl, ASelectedMeshLeafDrawsItsFramesOnItsOwnVertices)
{
    // A mesh leaf does not face the camera: its frames stay where its vertices are, however the view's facing
    // rotation would have stood a card up.
    m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, CLeafNode::c_nGeometryBuiltIn);
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationDefault);
    Compute();
    const CSkin* pSkin = m_leaf.m_vecLods.at(0).m_pSkin;
    ASSERT_NE(pSkin, nullptr);
    ASSERT_GT(pSkin->m_uiNumVertices, 2u);
    ASSERT_EQ(m_leaf.m_uiLeafFlags & CLeafNode::c_uiLeafFacing, 0);
    ASSERT_TRUE(BeginFramebufferDrawing(*m_pFbo));
    const SLeafView view(m_leaf.m_vecPosition, OxaVec3(0.3f, 1.0f, -0.6f), 8.0f);
    m_model.ComputeFacingMatrix(view.m_sCamera);
    m_rig.m_pGenerator->SetSelected(true);
    const std::vector<Pixel> vecPixels = DrawOverlay(0x100u, nullptr);
    SaveFrame(".MeshFrames");
    m_pFbo->release();
    m_rig.m_pGenerator->SetSelected(false);
    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
        EXPECT_TRUE(NearPixel(vecPixels, view.ToPixel(pSkin->m_pVertices[i].in_vPosition.GetXYZ()), &IsFrameColour))
            << "vertex " << i;
}

TEST_F(LeafOverlayGl, ASelectedSkySensitiveMeshLeafMarksBothAnchorsOverEverything)
{
    m_leaf.SetAuxPrimary(CLeafNode::c_nLeafGeometrySlot, CLeafNode::c_nGeometryBuiltIn);
    m_rig.SetInt(eLeafRecordMeshesOrientation, eLeafOrientationSkySensitive);
    // The lighting anchor at the parent's end (2, 0, 0); the hierarchy anchor half way back along the leaf's path
    // of 10, at the parent's middle (0, 0, 0).
    m_rig.SetFloat(eLeafRecordLightingGlobalReference, 1.0f);
    m_rig.SetFloat(eLeafRecordMeshesSensitivityParent, 0.5f);
    Compute();
    m_leaf.m_fDistanceFromParentBase = 10.0f;
    m_rig.m_pParent->m_fDistanceFromParentBase = 0.0f;
    ASSERT_EQ(m_leaf.m_uiLeafFlags & CLeafNode::c_uiLeafFacing, 0);
    OxaVec3 vecLighting;
    ASSERT_TRUE(m_leaf.FindGlobalLightingAnchor(vecLighting));
    ASSERT_LT((vecLighting - OxaVec3(2.0f, 0.0f, 0.0f)).Length(), 1e-5f);
    const OxaVec3 vecHierarchy = m_leaf.FindHierarchyAnchor(0.5f);
    ASSERT_LT(vecHierarchy.Length(), 1e-5f);

    m_rig.m_pGenerator->SetSelected(true);
    ASSERT_TRUE(BeginFramebufferDrawing(*m_pFbo));
    const SLeafView view(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.3f, -1.0f), 8.0f);
    // Depth testing on against a cleared depth buffer of 0: only what is drawn over everything shows.
    glEnable(GL_DEPTH_TEST);
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    std::array<float, 2> afRange{};
    const std::vector<Pixel> vecMarkers = DrawOverlay(0x80u, &afRange);
    SaveFrame(".Markers");
    glDisable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    ASSERT_TRUE(BeginFramebufferDrawing(*m_pFbo));
    const std::vector<Pixel> vecNone = DrawOverlay(0u, nullptr);
    m_pFbo->release();
    m_rig.m_pGenerator->SetSelected(false);

    EXPECT_EQ(afRange[0], 0.0f);
    EXPECT_EQ(afRange[1], 1.0f);
    EXPECT_TRUE(NearPixel(vecMarkers, view.ToPixel(vecLighting), &IsOrange));
    EXPECT_TRUE(NearPixel(vecMarkers, view.ToPixel(vecHierarchy), &IsMagenta));
    EXPECT_EQ(std::count_if(vecNone.begin(), vecNone.end(), &IsDrawn), 0) << "no flag, no marker";
}
