// The atlas view on screen: the pick image with one colour per entry, selection by click and drag with and
// without Control, the tools applied by dragging, the W, E and R keys, the halo of selected and mirrored entries,
// and degenerate entries that neither show nor pick.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "export_dialog/AtlasPreview.h"
#include "geometry/TreeGeometry.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace
{
// In the unzoomed view one pixel is 0.005 atlas units, so the 0.011 tolerances below allow about
// two pixels of rounding in a drag.
constexpr int c_nAtlasSide = 200;

// Stands in for the keyboard. The mouse events sent below carry no modifier, so this flag is what
// the view sees as Control being down.
class CAtlasControlSysApp : public CRecordingSysApp
{
    public:
        bool IsControlDown() override { return m_bControl; }
        bool m_bControl = false;
};

// The other key fields keep their defaults, so entries are ordered by material number, which also
// sets the order of their pick colours.
SUnwrapKey AtlasKey(int nMaterial)
{
    SUnwrapKey key;
    key.MaterialID = nMaterial;
    return key;
}

// A cell drawn as the quad of its unit box.
SUnwrapEntry AtlasBox(float x, float y, float w, float h)
{
    SUnwrapEntry entry;
    entry.Position[0] = x;
    entry.Position[1] = y;
    entry.Size[0] = w;
    entry.Size[1] = h;
    entry.BoxMax[0] = 1.0f;
    entry.BoxMax[1] = 1.0f;
    entry.DrawnAsBox = true;
    return entry;
}

// Counts pixels whose three channels each lie within the tolerance. Yellow and the mirrored orange
// differ by 127 in green, so a tolerance of 8 keeps them apart.
int CountAtlasColor(const QImage& image, int r, int g, int b, int nTolerance = 8)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - r) <= nTolerance && std::abs(c.green() - g) <= nTolerance &&
                 std::abs(c.blue() - b) <= nTolerance;
        }
    return n;
}

// Shows a real view with two separate cells, one at the lower left and one right of and above the
// centre, the rest being background. Tests change entries directly, call Paint where the view must
// catch up, and then send mouse or key events.
class AtlasPreviewGl : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_view.resize(c_nAtlasSide, c_nAtlasSide);
            m_view.m_mapEntries[AtlasKey(1)] = AtlasBox(0.0f, 0.0f, 0.25f, 0.25f);
            m_view.m_mapEntries[AtlasKey(2)] = AtlasBox(0.5f, 0.5f, 0.25f, 0.25f);
            m_view.show();
            // A fatal failure here makes gtest skip the test body, so no test runs against a
            // window that never appeared.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view, 30000));
            Paint("start");
        }

        // Grabbing the framebuffer renders the view, so this is also how a test brings the view up
        // to date after changing entries. The image is saved under the test's name and the step.
        QImage Paint(const QString& strStep)
        {
            const QImage image = m_view.grabFramebuffer();
            SaveTestArtifact(image, QString::fromStdString(
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                        "_" + strStep);
            return image;
        }

        // The widget position of an atlas point.
        static QPoint At(float u, float v)
        {
            // Atlas v runs upward and widget y downward: (0.125, 0.125) becomes pixel (25, 175).
            return QPoint(static_cast<int>(u * c_nAtlasSide), static_cast<int>((1.0f - v) * c_nAtlasSide));
        }

        void Send(QEvent::Type eType, const QPoint& pt, Qt::MouseButton eButton, Qt::MouseButtons buttons)
        {
            QMouseEvent event(eType, QPointF(pt), m_view.mapToGlobal(QPointF(pt)), eButton, buttons,
                              Qt::NoModifier);
            // sendEvent delivers synchronously, so the view has handled the event when this
            // returns.
            QApplication::sendEvent(&m_view, &event);
        }

        void Click(const QPoint& pt)
        {
            Send(QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
            // As in real Qt events, the released button is named as the cause but is no longer
            // among the buttons held.
            Send(QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
            Paint("click");
        }

        void Drag(const QPoint& from, const QPoint& to, Qt::MouseButtons buttons = Qt::LeftButton)
        {
            // With both buttons held, the left one counts as the button that started the drag.
            const Qt::MouseButton eFirst = buttons & Qt::LeftButton ? Qt::LeftButton : Qt::MiddleButton;
            Send(QEvent::MouseButtonPress, from, eFirst, buttons);
            // The first move picks where the drag starts; the moves after it carry the selection.
            Send(QEvent::MouseMove, from, Qt::NoButton, buttons);
            Send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, buttons);
            Send(QEvent::MouseMove, to, Qt::NoButton, buttons);
            Send(QEvent::MouseButtonRelease, to, eFirst, Qt::NoButton);
            Paint("drag");
        }

        // Looking up a missing key adds a default entry to the view, so use this only for entries
        // a test has already put in.
        SUnwrapEntry& Entry(int nMaterial) { return m_view.m_mapEntries[AtlasKey(nMaterial)]; }

        // The order of these three members matters: the scope needs the app object, and the view
        // is destroyed first, while both still exist.
        CAtlasControlSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CAtlasPreview m_view;
};
} // namespace

TEST_F(AtlasPreviewGl, PickImagePaintsEntryKInRedSixteenPlusK)
{
    const QImage& pick = m_view.GetPickImage();
    ASSERT_FALSE(pick.isNull());
    EXPECT_EQ(pick.width(), 64); // 200 pixels: half of 100 rounded down to a power of two
    // Samples by atlas position with v flipped, since image row 0 is the top: (0.125, 0.125) reads
    // pixel (8, 56) of 64.
    auto at = [&](float u, float v) { return pick.pixel(int(u * pick.width()), int((1.0f - v) * pick.height())); };
    EXPECT_EQ(qRed(at(0.125f, 0.125f)), 16);
    EXPECT_EQ(qRed(at(0.625f, 0.625f)), 17);
    EXPECT_EQ(qRed(at(0.9f, 0.1f)), 0);
    EXPECT_EQ(qAlpha(at(0.125f, 0.125f)), 255);
}

TEST_F(AtlasPreviewGl, ClicksSelectDeselectAndToggleWithControl)
{
    int nSelections = 0;
    QObject::connect(&m_view, &CAtlasPreview::SelectionChanged, [&]() { ++nSelections; });
    Click(At(0.125f, 0.125f));
    EXPECT_TRUE(Entry(1).Selected);
    EXPECT_FALSE(Entry(2).Selected);
    EXPECT_EQ(nSelections, 1);

    m_sysApp.m_bControl = true;
    Click(At(0.9f, 0.1f)); // the background keeps the selection under Control
    EXPECT_TRUE(Entry(1).Selected);
    Click(At(0.625f, 0.625f));
    EXPECT_TRUE(Entry(1).Selected && Entry(2).Selected);
    Click(At(0.125f, 0.125f)); // toggles off
    EXPECT_FALSE(Entry(1).Selected);
    EXPECT_TRUE(Entry(2).Selected);

    m_sysApp.m_bControl = false;
    Click(At(0.9f, 0.1f));
    EXPECT_FALSE(Entry(1).Selected || Entry(2).Selected);

    // A click is over at its release: a later middle-button pan picks nothing.
    Click(At(0.125f, 0.125f));
    Drag(At(0.9f, 0.1f), At(0.8f, 0.2f), Qt::MiddleButton);
    EXPECT_TRUE(Entry(1).Selected);
}

TEST_F(AtlasPreviewGl, DragsMoveTheSelectionOrOnlyTheEntryUnderTheCursor)
{
    Entry(2).Selected = true;
    m_sysApp.m_bControl = true;
    // From pixel (25, 175) to about (45, 165): 20 of 200 pixels is 0.1 sideways, 10 is 0.05
    // upward.
    Drag(At(0.125f, 0.125f), At(0.225f, 0.175f)); // adds entry 1 and moves both
    EXPECT_TRUE(Entry(1).Selected && Entry(2).Selected);
    EXPECT_NEAR(Entry(1).Translation[0], 0.1f, 0.011f);
    EXPECT_NEAR(Entry(1).Translation[1], 0.05f, 0.011f);
    EXPECT_NEAR(Entry(2).Translation[0], 0.1f, 0.011f);

    m_sysApp.m_bControl = false;
    const float fBefore = Entry(1).Translation[0];
    // The first drag took entry 2 to 0.6-0.85 by 0.55-0.8, so this starts at its new centre.
    Drag(At(0.725f, 0.675f), At(0.825f, 0.675f)); // on the moved entry 2, without Control
    EXPECT_FALSE(Entry(1).Selected);
    EXPECT_TRUE(Entry(2).Selected);
    EXPECT_FLOAT_EQ(Entry(1).Translation[0], fBefore);
    EXPECT_NEAR(Entry(2).Translation[0], 0.2f, 0.011f);
}

// The wheel zooms in; a middle drag then pans the view the way the mouse goes, at twice the drag over the zoom.
TEST_F(AtlasPreviewGl, AMiddleDragPansTheZoomedViewWithTheMouse)
{
    const QPointF ptCentre(100.0, 100.0);
    QWheelEvent wheel(ptCentre, m_view.mapToGlobal(ptCentre), QPoint(), QPoint(0, -2000), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&m_view, &wheel);
    // Zoom has to come first: at zoom 1 ClampAtlasPan holds the pan at zero. The expected pans
    // below divide by this 3.
    ASSERT_FLOAT_EQ(m_view.GetZoom(), 3.0f);
    Drag(QPoint(100, 100), QPoint(120, 90), Qt::MiddleButton); // right by a tenth, up by a twentieth
    EXPECT_NEAR(m_view.GetPan().x, 0.1f * 2.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(m_view.GetPan().y, 0.05f * 2.0f / 3.0f, 1e-4f);
    EXPECT_TRUE(Entry(1).Translation[0] == 0.0f && Entry(2).Translation[0] == 0.0f) << "a pan moves no entry";
}

TEST_F(AtlasPreviewGl, TranslateMovesAFullHeightEntryOnlySideways)
{
    SUnwrapEntry tall = AtlasBox(0.8f, 0.0f, 0.1f, 1.0f);
    tall.FullHeight = true;
    tall.DrawnAsBox = false;
    tall.Selected = true;
    m_view.m_mapEntries[AtlasKey(3)] = tall;
    Entry(1).Selected = true;
    Paint("tall");
    m_sysApp.m_bControl = true; // the drag keeps both selected
    Drag(At(0.1f, 0.1f), At(0.15f, 0.2f));
    EXPECT_NEAR(Entry(3).Translation[0], 0.05f, 0.011f);
    // Compared exactly: the upward 0.1 that entry 1 receives must not reach this entry at all.
    EXPECT_EQ(Entry(3).Translation[1], 0.0f);
    EXPECT_NEAR(Entry(1).Translation[1], 0.1f, 0.011f);
}

TEST_F(AtlasPreviewGl, KeysSwitchTheToolsWithRTogglingTheScaleTools)
{
    int nTools = 0;
    QObject::connect(&m_view, &CAtlasPreview::ToolChanged, [&]() { ++nTools; });
    QTest::keyRelease(&m_view, Qt::Key_R);
    EXPECT_EQ(m_view.GetTool(), 2);
    QTest::keyRelease(&m_view, Qt::Key_R);
    EXPECT_EQ(m_view.GetTool(), 3);
    QTest::keyRelease(&m_view, Qt::Key_E);
    EXPECT_EQ(m_view.GetTool(), 1);
    QTest::keyRelease(&m_view, Qt::Key_W);
    EXPECT_EQ(m_view.GetTool(), 0);
    QTest::keyRelease(&m_view, Qt::Key_Q);
    // Four switches give four signals; Q is bound to no tool and adds none.
    EXPECT_EQ(nTools, 4);
}

TEST_F(AtlasPreviewGl, SelectedEntriesShowAYellowHaloMirroredOnesOrange)
{
    // The baseline of no yellow pixels shows that the later counts come from the halo and not from
    // the entries' own drawing.
    EXPECT_EQ(CountAtlasColor(Paint("none"), 255, 255, 0), 0);
    Entry(1).Selected = true;
    EXPECT_GT(CountAtlasColor(Paint("yellow"), 255, 255, 0), 50);
    Entry(1).Scale[0] = -1.0f;
    const QImage mirrored = Paint("orange");
    EXPECT_GT(CountAtlasColor(mirrored, 255, 128, 0), 50);
    EXPECT_EQ(CountAtlasColor(mirrored, 255, 255, 0), 0);
}

TEST_F(AtlasPreviewGl, ZeroSizeEntryDrawsNothingAndCannotBePicked)
{
    m_view.m_mapEntries.clear();
    SUnwrapEntry empty = AtlasBox(0.5f, 0.5f, 0.0f, 0.0f);
    empty.BoxMax[0] = 0.0f;
    empty.BoxMax[1] = 0.0f;
    // Selected on purpose, so that a halo would show if the entry were drawn.
    empty.Selected = true;
    m_view.m_mapEntries[AtlasKey(1)] = empty;
    m_view.m_mapEntries[AtlasKey(2)] = AtlasBox(0.0f, 0.0f, 0.25f, 0.25f);
    const QImage image = Paint("zero");
    EXPECT_EQ(CountAtlasColor(image, 255, 255, 0), 0);
    // The valid entry is the first pickable one now.
    const QImage& pick = m_view.GetPickImage();
    // Pick colours number the pickable entries, not the map positions: entry 2 is second in the
    // map yet gets 16. The last click checks that this number leads back to entry 2.
    EXPECT_EQ(qRed(pick.pixel(pick.width() / 8, pick.height() * 7 / 8)), 16);
    Entry(1).Selected = false;
    Click(At(0.5f, 0.5f));
    EXPECT_FALSE(Entry(1).Selected);
    Click(At(0.125f, 0.125f));
    EXPECT_TRUE(Entry(2).Selected);
}

TEST_F(AtlasPreviewGl, ScaleUniformKeepsTheRatioOfTheScale)
{
    Entry(1).Selected = true;
    Entry(1).Scale[1] = 0.5f;
    m_view.SetTool(2);
    // A Control click would toggle entry 1 off, but a Control drag starting on it keeps it
    // selected and scales it.
    m_sysApp.m_bControl = true;
    Drag(At(0.1f, 0.1f), At(0.2f, 0.1f)); // 0.1 to the right
    // The factor is 1 plus a quarter of the drag, 1 + 0.1 / 4 = 1.025, applied to both axes: 0.5
    // becomes 0.5125.
    EXPECT_NEAR(Entry(1).Scale[0], 1.025f, 1e-4f);
    EXPECT_NEAR(Entry(1).Scale[1], 0.5125f, 1e-4f);
    EXPECT_EQ(Entry(2).Scale[0], 1.0f);
}

TEST_F(AtlasPreviewGl, AnEntryOfItemsIsDrawnAndPickedByItsTriangles)
{
    // One item's two triangles over the unit square, beside an entry without usable items.
    STreeGeometryItem item;
    item.PreviewCoords = {OxaVec2(0, 0), OxaVec2(1, 0), OxaVec2(1, 1), OxaVec2(0, 0), OxaVec2(1, 1), OxaVec2(0, 1)};
    item.RawCoords = item.PreviewCoords;
    m_view.m_mapEntries.clear();
    SUnwrapEntry entry = AtlasBox(0.5f, 0.0f, 0.25f, 0.25f);
    // AtlasBox turns the quad on; with it left on, the quad could colour the sampled pixel without
    // the triangles.
    entry.DrawnAsBox = false;
    // The null item must be skipped. The entry holds the address of the local item, which
    // therefore has to live through the painting.
    entry.Items = {nullptr, &item};
    m_view.m_mapEntries[AtlasKey(1)] = entry;
    Paint("items");
    const QImage& pick = m_view.GetPickImage();
    // Pixel (40, 56) of 64 is atlas (0.625, 0.125), the middle of the cell; the next check reads
    // empty background at (0.125, 0.125).
    EXPECT_EQ(qRed(pick.pixel(pick.width() * 5 / 8, pick.height() * 7 / 8)), 16);
    EXPECT_EQ(qRed(pick.pixel(pick.width() / 8, pick.height() * 7 / 8)), 0);
}
