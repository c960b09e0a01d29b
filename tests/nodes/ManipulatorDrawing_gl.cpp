// The node manipulator drawn on llvmpipe: a leaf's handles in node-edit orange with the outlines the hover test
// reads, the paint brush's circles, the trim stroke's dashes, the near halves of the bend rings, and the GL state after the draw equal to the state
// before it.
#include <GL/glew.h>

#include "BendingNode.h"
#include "GlContextFixture.h"
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/Oxa3dCamera.h"

#include <QImage>
#include <QOpenGLFramebufferObject>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Installed as the generator's wall clock for the whole fixture. With the time fixed at 0, code
// that measures elapsed time through that clock sees none pass, so the frames do not depend on the
// speed of the machine.
double PinnedDrawClockMs()
{
    return 0.0;
}

// The GL state that Draw must leave as it found it.
struct SGlState
{
        std::vector<GLboolean> vecEnables;
        GLfloat afModelView[16] = {};
        GLfloat afProjection[16] = {};
        GLfloat fLineWidth = 0.0f;
        GLfloat fPointSize = 0.0f;
        GLint anBlend[4] = {};
        GLint nMatrixMode = 0;
        bool operator==(const SGlState& o) const
        {
            // Floats are compared exactly on purpose. State that is saved and put back returns bit
            // for bit, while a matrix undone by an inverse transform could keep a rounding error
            // and would count as changed.
            return vecEnables == o.vecEnables && std::equal(afModelView, afModelView + 16, o.afModelView) &&
                   std::equal(afProjection, afProjection + 16, o.afProjection) && fLineWidth == o.fLineWidth &&
                   fPointSize == o.fPointSize && std::equal(anBlend, anBlend + 4, o.anBlend) &&
                   nMatrixMode == o.nMatrixMode;
        }
};

SGlState ReadGlState()
{
    SGlState s;
    // The flags are stored by position, so two snapshots are comparable only because this list and
    // its order are the same for both.
    for (GLenum e : {GL_BLEND, GL_DEPTH_TEST, GL_LINE_SMOOTH, GL_LINE_STIPPLE, GL_CULL_FACE, GL_LIGHTING,
                     GL_TEXTURE_2D, GL_ALPHA_TEST, GL_FOG, GL_CLIP_PLANE0})
        s.vecEnables.push_back(glIsEnabled(e));
    glGetFloatv(GL_MODELVIEW_MATRIX, s.afModelView);
    glGetFloatv(GL_PROJECTION_MATRIX, s.afProjection);
    glGetFloatv(GL_LINE_WIDTH, &s.fLineWidth);
    glGetFloatv(GL_POINT_SIZE, &s.fPointSize);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.anBlend[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.anBlend[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.anBlend[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.anBlend[3]);
    glGetIntegerv(GL_MATRIX_MODE, &s.nMatrixMode);
    return s;
}

// Orthographic from 50 units before c along the direction, Z up, 30 units over the framebuffer.
SViewportCamera ObliqueDrawView(const OxaVec3& c, int nSize, OxaVec3 d = OxaVec3(0.6f, 0.7f, -0.4f))
{
    SViewportCamera view;
    view.m_nViewportWidth = nSize;
    view.m_nViewportHeight = nSize;
    d = d / d.Length();
    OxaVec3 r = Cross(d, OxaVec3(0.0f, 0.0f, 1.0f));
    r = r / r.Length();
    const OxaVec3 u = Cross(r, d);
    const OxaVec3 e = c - d * 50.0f;
    // Column-major, as glLoadMatrixd expects: each group of four is a column and the last one is
    // the translation. Since e lies 50 units before c, the point c lands at (0, 0, -50) in eye
    // space, the middle of the picture.
    const double adModelView[16] = {r.x, u.x, -d.x, 0, r.y, u.y, -d.y, 0, r.z, u.z, -d.z, 0,
                                    -Dot(r, e), -Dot(u, e), Dot(d, e), 1};
    const double n = 1.0;
    const double f = 100.0;
    // The scale 2/30 maps 15 units either side of c to the edges of clip space. On the 300-pixel
    // framebuffer one world unit is therefore 10 pixels. c, at depth 50, sits well inside the
    // depth range 1 to 100.
    const double adProjection[16] = {2.0 / 30.0, 0, 0, 0, 0, 2.0 / 30.0, 0, 0, 0, 0, -2.0 / (f - n), 0,
                                     0,          0, -(f + n) / (f - n), 1};
    std::copy(adModelView, adModelView + 16, view.m_adModelView);
    std::copy(adProjection, adProjection + 16, view.m_adProjection);
    // The vectors repeat what the model-view matrix holds. Both come from the same r, u and d, so
    // code that reads the vectors agrees with code that projects through the matrices.
    view.m_vecCameraRight = r;
    view.m_vecCameraUp = u;
    view.m_vecViewDirection = d;
    view.m_bOrthographic = true;
    return view;
}

// Answers the shift-key query from a flag, so a test can hold the key down without any keyboard
// input.
class CShiftSysApp : public CRayTracingSysApp
{
    public:
        bool IsShiftDown() override { return m_bShift; }
        bool m_bShift = false;
};

// Owns the sample tree, the application object and the manipulator under test. The tree is
// computed in the constructor, so each test starts with nodes to pick from, and the model is
// handed to both the manipulator and the application.
class ManipulatorDrawing : public CGlSizedFramebufferFixture
{
    protected:
        ManipulatorDrawing()
            : CGlSizedFramebufferFixture(300, 300), m_pfnClock(CGenerator::SetWallClock(&PinnedDrawClockMs)),
              m_tree({"branches", 3, 0, 2})
        {
            m_tree.ComputeSynchronously();
            m_manipulator.m_pModel = &m_tree.Model();
            m_sysApp.SetSelectionModel(&m_tree.Model());
        }
        ~ManipulatorDrawing() override
        {
            // This body runs before any member is destroyed, so the model is still alive when its
            // edit node is cleared, and the previous clock is back before the tree goes.
            m_tree.Model().SetEditNode(nullptr);
            CGenerator::SetWallClock(m_pfnClock);
        }
        // The view's matrices loaded as the display system leaves them before the overlays.
        void LoadView(const SViewportCamera& view)
        {
            glViewport(0, 0, m_nWidth, m_nHeight);
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixd(view.m_adProjection);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(view.m_adModelView);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        // Reads the framebuffer back on every call and visits each pixel once. The test is a plain
        // function pointer, so only lambdas without captures can be passed.
        int CountPixels(bool (*fnTest)(QRgb))
        {
            const QImage image = m_pFbo->toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += fnTest(image.pixel(x, y)) ? 1 : 0;
            return n;
        }

        // Declaration order matters: m_scope refers to m_sysApp and must be destroyed first, and
        // m_pfnClock comes before m_tree so that the clock is already pinned while the tree is
        // built.
        CShiftSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CGenerator::WallClock m_pfnClock;
        CSampleTreeKit m_tree;
        CNodeManipulator m_manipulator;
};
} // namespace

TEST_F(ManipulatorDrawing, NodeHandlesAreDrawnInOrangeWithTheirOutlinesAndTheStateIsRestored)
{
    ASSERT_TRUE(HasContext());
    ASSERT_GE(m_tree.Leaves()->m_vecNodes.size(), 1u);
    CNode* pLeaf = m_tree.Leaves()->m_vecNodes.front();
    pLeaf->SetState(CNode::c_uiStateValidPosition, true);
    pLeaf->PrepareForNodeEdit(); // the node-edit rows the handles change, as the pane makes them
    m_tree.Model().SetEditNode(pLeaf);
    m_manipulator.SetNodeEditMode(true);
    ASSERT_FALSE(m_manipulator.m_vecHandles.empty());
    const SViewportCamera view = ObliqueDrawView(pLeaf->GetPosition(), m_nWidth);
    LoadView(view);
    // Width, point size and depth test get known values before the snapshot, so a width or size
    // that Draw leaves behind shows up as a difference from 1.
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glEnable(GL_DEPTH_TEST);
    const SGlState before = ReadGlState();

    m_manipulator.Draw(&view, true);
    EXPECT_EQ(ReadGlState(), before);
    // GL keeps an error flag until it is read, so this also catches an error raised by the setup
    // calls before Draw.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    SaveFrame("-handles");
    // The colour looked for is (255, 182, 31). The tolerances admit red from 247, green 172 to 192
    // and blue 19 to 43, which leaves out pixels blended far towards the black background.
    const int nOrange = CountPixels([](QRgb c) {
        return std::abs(qRed(c) - 255) <= 8 && std::abs(qGreen(c) - 182) <= 10 && std::abs(qBlue(c) - 31) <= 12;
    });
    EXPECT_GT(nOrange, 200);
    size_t nPlaced = 0;
    for (const SManipulatorHandle& handle : m_manipulator.m_vecHandles)
        nPlaced += handle.m_vecOutline.empty() ? 0 : 1;
    EXPECT_GT(nPlaced, 0u);

    // Not the active viewport: nothing drawn.
    LoadView(view);
    // The reload above wiped the orange of the first draw. Without it the old pixels would still
    // be counted here.
    m_manipulator.Draw(&view, false);
    EXPECT_EQ(CountPixels([](QRgb c) { return qRed(c) > 0 || qGreen(c) > 0; }), 0);
}

TEST_F(ManipulatorDrawing, TheBrushCirclesFollowFalloffAndTheKnobFollowsStrength)
{
    ASSERT_TRUE(HasContext());
    CNode* pTrunk = m_tree.Trunk()->m_vecNodes.front();
    m_tree.Model().SetEditNode(pTrunk);
    m_manipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_manipulator.m_eFreehandTool = CNodeManipulator::c_nPaintTool;
    m_manipulator.m_vecBrushPosition = pTrunk->GetPosition();
    m_manipulator.m_vecBrushNormal = OxaVec3(0.0f, -1.0f, 0.0f);
    m_manipulator.m_fBrushScale = 4.0f;
    // Looking along +Y gives X to the right and Z up. The brush normal is -Y, straight at the eye,
    // so the brush plane is seen face on.
    const SViewportCamera view = ObliqueDrawView(pTrunk->GetPosition(), m_nWidth, OxaVec3(0.0f, 1.0f, 0.0f));
    CNodeManipulator::SBrushShape shape;
    struct SCase
    {
            float fFalloff;
            float fStrength;
            float fInnerFraction;
            bool bKnobAtStart;
    };
    // Both ends of each range: full falloff shrinks the inner circle to nothing and zero falloff
    // leaves it at 0.95 of the outer radius, while strength 0 and 1 put the knob at the start and
    // the end of its track.
    for (const SCase& c : {SCase{1.0f, 0.0f, 0.0f, true}, SCase{0.0f, 1.0f, 0.95f, false}})
    {
        m_manipulator.m_fBrushFalloff = c.fFalloff;
        m_manipulator.m_fBrushStrength = c.fStrength;
        // The same shape is passed in both rounds, so the outlines must be replaced and not
        // appended to: otherwise the outer circle would hold 128 points in the second round
        // instead of 64.
        m_manipulator.PlaceBrushOutlines(view, shape);
        EXPECT_NEAR(shape.fInnerRadius, c.fInnerFraction * shape.fRadius, 1e-5);
        const OxaVec3 vecAt = c.bKnobAtStart ? shape.vecTrackStart : shape.vecTrackEnd;
        EXPECT_NEAR((shape.vecKnob - vecAt).Length(), 0.0f, 1e-4);
        EXPECT_EQ(shape.vecOuter.size(), 64u);
        EXPECT_EQ(m_manipulator.m_hBrushSize.m_vecOutline.size(), 128u);
        EXPECT_EQ(m_manipulator.m_hBrushStrength.m_vecOutline.size(), 4u);
    }
    LoadView(view);
    const SGlState before = ReadGlState();
    // Draws with the values of the last case, falloff 0 and strength 1, still set on the
    // manipulator.
    m_manipulator.Draw(&view, true);
    EXPECT_EQ(ReadGlState(), before);
    SaveFrame("-brush");
    // The white dashes of the outer circle.
    EXPECT_GT(CountPixels([](QRgb c) { return qRed(c) > 120 && qGreen(c) > 120 && qBlue(c) > 120; }), 30);
}

TEST_F(ManipulatorDrawing, TheTrimStrokeIsDashedInItsKindsColoursAndInUntrimsWithShift)
{
    ASSERT_TRUE(HasContext());
    const SViewportCamera view = ObliqueDrawView(OxaVec3(0.0f, 0.0f, 0.0f), m_nWidth);
    m_manipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_manipulator.m_eFreehandTool = CNodeManipulator::c_nTrimTool;
    m_manipulator.m_bStrokeActive = true;
    // 41 points from x = 50 to x = 250 make a horizontal stroke 200 pixels long at half height,
    // clear of the framebuffer's edges.
    for (int x = 50; x <= 250; x += 5)
        m_manipulator.m_vecStrokePoints.emplace_back(static_cast<float>(x), 150.0f);
    struct SCase
    {
            int nKind;
            bool bShift;
            int anColour[3]; // the first dash colour
            const char* szName;
    };
    // Kinds 3 and 0 with shift held expect the same grey, so shift must override the kind's own
    // colours.
    const std::vector<SCase> vecCases = {
        {3, false, {255, 0, 0}, "-trim-prune"},
        {4, false, {0, 128, 255}, "-trim-expand"},
        {3, true, {204, 204, 204}, "-trim-untrim"},
        {0, true, {204, 204, 204}, "-trim-cut-shift"},
    };
    for (const SCase& c : vecCases)
    {
        m_manipulator.m_eTrimKind = c.nKind;
        m_sysApp.m_bShift = c.bShift;
        // Clears the stroke of the previous case, whose colours would otherwise be counted as
        // foreign ones below.
        LoadView(view);
        const SGlState before = ReadGlState();
        m_manipulator.Draw(&view, true);
        EXPECT_EQ(ReadGlState(), before) << c.szName;
        SaveFrame(c.szName);
        const QImage image = m_pFbo->toImage();
        int nFirst = 0;
        int nDarkGrey = 0; // the second dash colour of "Untrim"
        int nOther = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QRgb p = image.pixel(x, y);
                // Six levels of tolerance per channel. Blended edge pixels mostly match no colour
                // and are left out of all three counts.
                const auto near = [p](int r, int g, int b) {
                    return std::abs(qRed(p) - r) <= 6 && std::abs(qGreen(p) - g) <= 6 && std::abs(qBlue(p) - b) <= 6;
                };
                // The case's own colour is tested first, so it can never reach the list of foreign
                // colours further down, although that list names it too. In the prune case red
                // counts as first, while blue, light grey or white counts as other.
                if (near(c.anColour[0], c.anColour[1], c.anColour[2]))
                    ++nFirst;
                else if (near(51, 51, 51))
                    ++nDarkGrey;
                else if (near(255, 0, 0) || near(0, 128, 255) || near(204, 204, 204) || near(255, 255, 255))
                    ++nOther;
            }
        // Half of a 200-pixel stroke, 4 pixels wide, in the first colour.
        EXPECT_GT(nFirst, 200) << c.szName;
        EXPECT_EQ(nOther, 0) << c.szName;
        if (c.bShift)
            EXPECT_GT(nDarkGrey, 200) << c.szName;
        else
            EXPECT_EQ(nDarkGrey, 0) << c.szName;
    }
}

TEST_F(ManipulatorDrawing, OnlyTheNearHalfOfABendRingIsDrawn)
{
    ASSERT_TRUE(HasContext());
    CBendingNode node;
    node.m_fLength = 14.0f; // the bend point's handles stay clear of the rings at the spine's start
    // Set directly on the model, which then points to a local variable. The pointer has to be
    // cleared before this body ends, because the fixture's destructor touches the edit node after
    // the local is gone.
    m_tree.Model().m_pEditNode = &node;
    // The switch is static and shared by every manipulator in the process, so its value is saved
    // here and put back at the end.
    const bool bSavedGizmo = CNodeManipulator::s_bBendGizmo;
    CNodeManipulator::s_bBendGizmo = true;
    m_manipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_manipulator.m_eFreehandTool = CNodeManipulator::c_nBendTool;
    m_manipulator.m_fRangeEnd = 0.9f;
    m_manipulator.m_fRangeWidth = 0.9f; // the rings sit at the range start, the origin
    // The same direction as the default of ObliqueDrawView, kept here in unit length because it
    // later separates the near ring points from the far ones.
    const OxaVec3 d = OxaVec3(0.6f, 0.7f, -0.4f) / OxaVec3(0.6f, 0.7f, -0.4f).Length();
    const SViewportCamera view = ObliqueDrawView(OxaVec3(0.0f, 0.0f, 0.0f), m_nWidth, d);
    m_manipulator.UpdateHandles(&view, false);
    ASSERT_TRUE(m_manipulator.m_hRingZ.m_bShown);
    LoadView(view);
    const SGlState before = ReadGlState();
    m_manipulator.Draw(&view, true);
    EXPECT_EQ(ReadGlState(), before);
    SaveFrame("-rings");
    const SManipulatorHandle& ring = m_manipulator.m_hRingZ;
    ASSERT_EQ(ring.m_vecWorldOutline.size(), 64u);
    const QImage image = m_pFbo->toImage();
    // A light-blue pixel within 2 pixels of the ring point's window place.
    const auto lit = [&](const OxaVec3& vecWorld) {
        OxaVec3 w;
        if (!ProjectWorldPoint(view, vecWorld, w))
            return false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int x = static_cast<int>(std::lround(w.x)) + dx;
                // Window y counts from the bottom and image rows from the top, so y is flipped: in
                // 300 rows, window y 150 is row 149.
                const int y = m_nHeight - 1 - static_cast<int>(std::lround(w.y)) + dy;
                if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                    continue;
                const QRgb p = image.pixel(x, y);
                // Handle orange fails on blue and white fails on red, so neither passes for a
                // ring.
                if (qBlue(p) > 200 && qGreen(p) > 120 && qRed(p) < 170)
                    return true;
            }
        return false;
    };
    int nNear = 0;
    int nNearLit = 0;
    int nFar = 0;
    int nFarLit = 0;
    // The outline is taken as a circle about the handle's position, so one point gives the radius.
    // The assertion after it guards the division in the loop.
    const float R = (ring.m_vecWorldOutline.front() - ring.m_vecPosition).Length();
    ASSERT_GT(R, 0.0f);
    for (const OxaVec3& p : ring.m_vecWorldOutline)
    {
        // The offset along the view direction as a fraction of the radius, from -1 to 1. The
        // direction points away from the eye, so negative is near. Points within 0.2 of the
        // dividing plane are skipped, as rounding could put them on either side.
        const float fSide = Dot(p - ring.m_vecPosition, d) / R;
        if (fSide < -0.2f)
        {
            ++nNear;
            nNearLit += lit(p) ? 1 : 0;
        }
        else if (fSide > 0.2f)
        {
            ++nFar;
            nFarLit += lit(p) ? 1 : 0;
        }
    }
    // Enough points on both sides keep the two ratios below from passing on empty counts.
    ASSERT_GT(nNear, 10);
    ASSERT_GT(nFar, 10);
    // Nine tenths in whole numbers: of 26 near points, 24 pass (240 against 234) and 23 do not.
    // The far limit is one fifth, so 5 lit points of 26 pass and 6 do not.
    EXPECT_GE(nNearLit * 10, nNear * 9) << nNearLit << " of " << nNear;
    // The far half stays dark but where another ring's near half crosses it.
    EXPECT_LE(nFarLit * 5, nFar) << nFarLit << " of " << nFar;
    m_tree.Model().m_pEditNode = nullptr;
    CNodeManipulator::s_bBendGizmo = bSavedGizmo;
}
