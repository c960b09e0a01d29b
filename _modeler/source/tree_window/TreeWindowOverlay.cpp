// The tree window's 2-D overlay: the text queue with its backing boxes, the status lines, the polygon statistics
// panel, the LOD slider with its menu button, the screenshot safe frame and the frame's notices.
#include <GL/glew.h>

#include "shell/TextureStreamer.h"
#include "widgets/ErrorDialog.h"

#include "generators/Generator.h"
#include "model/CollisionThread.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/NodeType.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "tables/MessageReaders.h"
#include "tree_window/OverlayLayout.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <QTimer>
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cmath>
#include <cstdio>
#include <omp.h>

namespace
{
// Colours are red, green, blue and alpha from 0 to 1. Those with alpha below 1 need the blending
// that DrawOverlay switches on; without it they would come out opaque.
const float c_afPanelBlack[4] = {0.0f, 0.0f, 0.0f, 0.65f};
const float c_afStatisticsGrey[4] = {0.75f, 0.75f, 0.75f, 1.0f};
const float c_afSafeFrameRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float c_afNoticeRed[4] = {0.75f, 0.0f, 0.0f, 1.0f};
const float c_afSliderLines[4] = {0.0f, 0.0f, 0.0f, 0.5f};
const float c_afLodFill[4] = {0.439216f, 0.541176f, 0.647059f, 0.75f};
const float c_afHoverYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const float c_afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float c_afWindFill[4] = {0.239216f, 0.403922f, 0.576471f, 0.75f};
const float c_afWarningAmber[4] = {1.0f, 0.75f, 0.0f, 1.0f};
const float c_afStatusGrey[4] = {0.85f, 0.85f, 0.85f, 1.0f};
const float c_afLayoutOrange[4] = {1.0f, 0.6f, 0.2f, 1.0f};
const float c_afSelectedCyan[4] = {0.0f, 1.0f, 1.0f, 1.0f};
// The wind type without gusts, whose panel is hidden.
constexpr int c_nWindTypeWithoutPanel = 8;
// Window properties the overlay reads.
constexpr int c_nShowOverlayId = 42;
constexpr int c_nConserveMemoryId = 63;
constexpr int c_nSafeFrameShowId = 80;
constexpr int c_nSafeFrameWidthId = 81;
constexpr int c_nSafeFrameHeightId = 82;
// The segments of each rounded corner of a group's box.
constexpr int c_nCornerSegments = 7;

// Widens the box to take in the given extents: 10 to 20 grown by 5 to 15 becomes 5 to 20. The
// first call gives exact extents only if the box starts inverted, with its minimum above its
// maximum; a box starting at zero would keep the origin inside it.
void GrowBox(SOverlayBox& box, float fMinX, float fMinY, float fMaxX, float fMaxY)
{
    box.m_fMinX = std::min(box.m_fMinX, fMinX);
    box.m_fMinY = std::min(box.m_fMinY, fMinY);
    box.m_fMaxX = std::max(box.m_fMaxX, fMaxX);
    box.m_fMaxY = std::max(box.m_fMaxY, fMaxY);
}

// The tests are negated so that a NaN extent also counts as empty, since a comparison with NaN is
// false. A box whose minimum equals its maximum is not empty.
bool IsEmptyBox(const SOverlayBox& box)
{
    return !(box.m_fMinX <= box.m_fMaxX) || !(box.m_fMinY <= box.m_fMaxY);
}

// Draws a fan round the centre and leaves the given colour current. Texturing must already be off,
// or the disc would be textured.
void FillDisc(float fX, float fY, float fRadius, const float* pafColor)
{
    glColor4fv(pafColor);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(fX, fY);
    for (int i = 0; i < 24; ++i)
    {
        // Dividing by 23 while i runs to 23 puts the last of the 24 rim points at a full turn,
        // back on the first, which closes the fan. Dividing by 24 would leave one slice open.
        const float fAngle = 2.0f * 3.14159265f * static_cast<float>(i) / 23.0f;
        glVertex2f(fX + fRadius * std::cos(fAngle), fY + fRadius * std::sin(fAngle));
    }
    glEnd();
}

// A window property that does not exist reads as false, so whatever depends on it stays hidden.
bool WindowBool(const CTreeWindow& window, int nId)
{
    OxaProperty* pProperty = window.GetWindowProperty(nId);
    return pProperty != nullptr && pProperty->GetClampedBool();
}

// A slider label: the slider text colour, the status size, turned to run along the slider.
SOverlayText SliderLabel(const char* szText, float fX, float fY, int nAnchor, float fSize)
{
    SOverlayText text;
    text.m_fX = fX;
    text.m_fY = fY;
    text.m_nAnchor = nAnchor;
    // DrawOverlayString turns the text counter-clockwise about its own point, so the label reads
    // upwards. The measuring code in FlushOverlayText ignores rotation, which is why these labels
    // are drawn directly and not queued.
    text.m_fRotation = 90.0f;
    std::copy(c_afSliderLines, c_afSliderLines + 4, text.m_afColor);
    text.m_fSize = fSize;
    text.m_strText = szText;
    return text;
}

// A lightmap triangle is highlighted when its owner is selected or is a node of a selected generator.
bool IsSelectedOrOfSelectedGenerator(OxaDisplayObject* pOwner)
{
    // A lightmap triangle may have no owner; it then counts as not selected.
    if (pOwner == nullptr)
        return false;
    if (pOwner->IsSelected())
        return true;
    // The cast to CNode is valid only after IsNode has said yes, so the test must stay in front of
    // it. Owners that are not nodes have no generator to ask and count through their own selection
    // alone.
    const CGenerator* pGenerator = pOwner->IsNode() ? static_cast<CNode*>(pOwner)->GetGenerator() : nullptr;
    return pGenerator != nullptr && pGenerator->IsSelected();
}

// A missing property reads as 0. For the safe frame's sizes DrawOverlay tests the computed frame
// for a positive width and height before it draws.
int WindowInt(const CTreeWindow& window, int nId)
{
    OxaProperty* pProperty = window.GetWindowProperty(nId);
    return pProperty != nullptr ? pProperty->GetClampedInt() : 0;
}
} // namespace

// Only queues the text; nothing appears until FlushOverlayText draws the group over one shared
// box. The colour pointer must lead to four floats, which are copied here, so a caller may pass a
// local array. Queuing one text twice at the same place leaves the box unchanged and draws the
// glyphs over each other.
void CTreeWindow::AddOverlayText(int nAnchor, const float* pafColor, const std::string& strText, float fX, float fY,
                                 float fSize)
{
    SOverlayText text;
    text.m_fX = fX;
    text.m_fY = fY;
    text.m_nAnchor = nAnchor;
    std::copy(pafColor, pafColor + 4, text.m_afColor);
    text.m_fSize = fSize;
    text.m_strText = strText;
    m_vecOverlayText.push_back(std::move(text));
}

// Draws one text at once, without a box. Only the matrix is restored: the current colour and the
// font's alignment and height stay as this text set them, so callers that rely on other values set
// them again afterwards. Texturing has to be on.
void CTreeWindow::DrawOverlayString(const SOverlayText& text)
{
    glPushMatrix();
    // The translation comes before the rotation, so the text turns about its own point. The other
    // way round it would swing about the view's lower left corner.
    glTranslatef(text.m_fX, text.m_fY, 0.0f);
    if (text.m_fRotation != 0.0f)
        glRotatef(text.m_fRotation, 0.0f, 0.0f, 1.0f);
    glColor4fv(text.m_afColor);
    m_TextFont.SetAlignment(text.m_nAnchor);
    m_TextFont.SetHeight(text.m_fSize);
    m_TextFont.Draw(text.m_strText, 0.0f);
    glPopMatrix();
}

// Draws the queued texts over one rounded box, then the separately boxed texts. Returns the top of
// the shared box with its margin, 0 when both queues are empty, and -FLT_MAX when only boxed texts
// were queued. The text queue is not emptied here, so a new group starts with ClearOverlayText;
// the queue of boxed texts is emptied. With both queues empty m_boxOverlay also stays as it was.
float CTreeWindow::FlushOverlayText(const float* pafBoxColor, bool bTrackBounds, float fMargin)
{
    if (m_vecOverlayText.empty() && m_vecOverlayBoxes.empty())
        return 0.0f;
    // The margin is given in unscaled pixels and doubles as the corner radius: a margin of 8 at a
    // device ratio of 2 gives 16.
    const float p = g_pSysApp->GetDevicePixelRatio(true) * fMargin;
    OxaTextureText::Begin();
    if (bTrackBounds)
        m_boxOverlay = SOverlayBox();

    // Height and alignment must be set on the font before measuring, because the metrics are taken
    // for its current settings. The offsets are relative to the text's point: a text at x = 100
    // with an offset of -40 and a width of 40 covers 60 to 100.
    auto measure = [this](const SOverlayText& text) {
        m_TextFont.SetHeight(text.m_fSize);
        m_TextFont.SetAlignment(text.m_nAnchor);
        const STextMetrics metrics = m_TextFont.MeasureText(text.m_strText);
        SOverlayBox box;
        box.m_fMinX = text.m_fX + metrics.m_fDx;
        box.m_fMinY = text.m_fY + metrics.m_fDy;
        box.m_fMaxX = box.m_fMinX + metrics.m_fWidth;
        box.m_fMaxY = box.m_fMinY + metrics.m_fHeight;
        return box;
    };

    float fTop = -FLT_MAX;
    if (!m_vecOverlayText.empty())
    {
        SOverlayBox box;
        for (const SOverlayText& text : m_vecOverlayText)
        {
            const SOverlayBox textBox = measure(text);
            // Texts without an extent are left out, so they cannot stretch the shared box.
            if (!IsEmptyBox(textBox))
                GrowBox(box, textBox.m_fMinX, textBox.m_fMinY, textBox.m_fMaxX, textBox.m_fMaxY);
        }
        const bool bEmpty = IsEmptyBox(box);
        // The centre is taken before the margin is added, which moves both sides equally and so
        // does not shift it.
        const float fCenterX = bEmpty ? 0.0f : (box.m_fMinX + box.m_fMaxX) * 0.5f;
        const float fCenterY = bEmpty ? 0.0f : (box.m_fMinY + box.m_fMaxY) * 0.5f;
        box.m_fMinX -= p;
        box.m_fMinY -= p;
        box.m_fMaxX += p;
        box.m_fMaxY += p;

        // The rounded box: a fan from the centre round the four corner arcs, counter-clockwise from the right
        // edge just below the top right corner.
        glDisable(GL_TEXTURE_2D);
        glColor4fv(pafBoxColor);
        glBegin(GL_TRIANGLE_FAN);
        glVertex2f(fCenterX, fCenterY);
        // The centres of the corner arcs, in the order top right, top left, bottom left, bottom
        // right. Each lies one margin inside the widened box, so an arc of radius p just touches
        // the box's edges.
        const float afCornerX[4] = {box.m_fMaxX - p, box.m_fMinX + p, box.m_fMinX + p, box.m_fMaxX - p};
        const float afCornerY[4] = {box.m_fMaxY - p, box.m_fMaxY - p, box.m_fMinY + p, box.m_fMinY + p};
        for (int nCorner = 0; nCorner < 4; ++nCorner)
            for (int i = 0; i <= c_nCornerSegments; ++i)
            {
                // Each corner covers a quarter turn, starting where the one before ended. Corner 1
                // runs from 90 degrees at i = 0 to 180 degrees at i = 7, which is also where
                // corner 2 starts. The straight edges come from the fan joining the end of one arc
                // to the start of the next.
                const float fAngle = (static_cast<float>(nCorner) + static_cast<float>(i) / c_nCornerSegments) *
                                     0.5f * 3.14159265f;
                glVertex2f(afCornerX[nCorner] + p * std::cos(fAngle), afCornerY[nCorner] + p * std::sin(fAngle));
            }
        // Repeats the first rim point, at angle 0 of the top right corner, to close the fan.
        glVertex2f(afCornerX[0] + p, afCornerY[0]);
        glEnd();
        // The tracked bounds include the margin and cover the shared box alone; the separately
        // boxed texts below do not add to them.
        if (bTrackBounds)
            GrowBox(m_boxOverlay, box.m_fMinX, box.m_fMinY, box.m_fMaxX, box.m_fMaxY);

        // The box was drawn untextured, while the glyphs need texturing. All texts follow the one
        // box, so it cannot cover any of them.
        glEnable(GL_TEXTURE_2D);
        for (const SOverlayText& text : m_vecOverlayText)
            DrawOverlayString(text);
        fTop = box.m_fMaxY;
    }
    if (!m_vecOverlayBoxes.empty())
    {
        glEnable(GL_TEXTURE_2D);
        // Here each text gets its own square-cornered box just before it is drawn, so a later box
        // may cover an earlier text. Texturing has to be switched off and on again for every pair.
        for (const SOverlayText& text : m_vecOverlayBoxes)
        {
            const SOverlayBox box = measure(text);
            glDisable(GL_TEXTURE_2D);
            glColor4fv(pafBoxColor);
            glRectf(box.m_fMinX - p, box.m_fMinY - p, box.m_fMaxX + p, box.m_fMaxY + p);
            glEnable(GL_TEXTURE_2D);
            DrawOverlayString(text);
        }
        m_vecOverlayBoxes.clear();
    }
    return fTop;
}

// Fills the shared text queue with a title and two columns and flushes it as one panel in the
// upper left corner. It clears the queue first, so whatever a caller has queued must be flushed
// before this is called.
void CTreeWindow::DrawPolygonStatistics()
{
    CTreeModel& model = GetModel();
    ClearOverlayText();
    // This setting stays off after the method returns; DrawOverlay turns it on again right after
    // the call.
    m_TextFont.SetKeepMatrix(false);

    CGenerator* pRootGenerator = model.m_pRootNode != nullptr ? model.m_pRootNode->GetGenerator() : nullptr;
    // Forces and collision objects go in as one sum. The result picks both the title and the
    // statistics entry, 1 for the selection and 0 for the whole model, so the two cannot disagree.
    const bool bSelection = UsesSelectionStatistics(
        model.m_nSelectedGenerators, pRootGenerator != nullptr && pRootGenerator->IsSelected(),
        model.m_nSelectedForces + model.m_nSelectedCollisionObjects);
    // The two reductions are dropped under different conditions. The frond figure goes as soon as
    // a level other than 0 is shown; the leaf mesh figure goes once the levels have been computed,
    // whichever level is shown.
    const bool bLodAbove0 = model.m_bLodEnabled && model.m_nLodCount >= 2 && model.m_nCurrentLod > 0;
    const bool bLodsComputed = model.m_bLodEnabled && model.m_nLodCount >= 2 && model.m_bLodComputedOnce;
    const int nFrondPost = bLodAbove0 ? 0 : model.m_nFrondPostReduction;
    const int nLeafMeshPost = bLodsComputed ? 0 : model.m_nLeafMeshPostReduction;

    const float d = g_pSysApp->GetDevicePixelRatio(true);
    // At a device ratio of 1 the text is 12 high, f is 1.2 and a row steps down by 13.2. The title
    // then sits 24 below the top of the view.
    const float s = 12.0f * d;
    const float f = 0.1f * s;
    const float r = s + f;
    const float h = static_cast<float>(m_nHeight);
    const char* szTitle = bSelection ? "POLYGONS - SELECTED" : "POLYGONS - MODEL";
    // The title is queued three times at the same point, so its glyphs are drawn over each other
    // and look heavier than a single copy.
    for (int i = 0; i < 3; ++i)
        AddOverlayText(0, c_afStatisticsGrey, szTitle, 12.0f * d, h - 2.0f * s, s);

    // At a device ratio of 1 the first row lies 24 + 1.2 + 8 + 13.2 = 46.4 below the top. The
    // fixed 8 is not scaled with the ratio.
    float fY = h - 2.0f * s - f - 8.0f - r;
    for (const SStatisticsRow& row :
         BuildStatisticsRows(model.m_sStatistics[bSelection ? 1 : 0], bSelection, nFrondPost, nLeafMeshPost))
    {
        // A gap is one empty row: the position moves down one extra step before the row is placed.
        if (row.m_bGapBefore)
            fY -= r;
        for (int i = 0; i < row.m_nLabelCopies; ++i)
            AddOverlayText(2, c_afStatisticsGrey, row.m_strLabel, 85.0f * d + 8.0f, fY, s);
        // The value is queued once alone and once with its suffix, both from the same starting
        // point. The digits are therefore drawn twice and the suffix once, which makes the number
        // stand out.
        AddOverlayText(0, c_afStatisticsGrey, row.m_strValue, 85.0f * d + 16.0f, fY, s);
        AddOverlayText(0, c_afStatisticsGrey, row.m_strValue + row.m_strSuffix, 85.0f * d + 16.0f, fY, s);
        fY -= r;
    }
    // Bounds are not tracked, so m_boxOverlay keeps the box of the status lines flushed before.
    FlushOverlayText(c_afPanelBlack, false, 8.0f);
}

// Draws the slider from the model's manual LOD and stores the rectangles of the slider, the knob
// and the menu button as it goes, so they match what is on screen. With fewer than two levels
// there is nothing to slide between; that test also keeps the division by n - 1 below from
// dividing by zero.
void CTreeWindow::DrawLodSlider()
{
    CTreeModel& model = GetModel();
    if (model.m_bLightmapMode || model.m_nLodCount < 2)
        return;
    const float d = g_pSysApp->GetDevicePixelRatio(true);
    glLineWidth(d);
    const SSliderSpan span = ComputeLodSliderSpan(
        d, GetSliderBaseHeight(m_DisplaySystem.m_eLayout, m_DisplaySystem.m_fSplitY, m_nHeight));
    const float yb = span.m_fBottom;
    const float yt = span.m_fTop;
    m_fLodSliderStart = yb;
    m_fLodSliderEnd = yt;
    m_boxLodSlider = SOverlayBox();
    // A slider of 40 pixels or less is not drawn. This limit is not scaled with the device ratio.
    const bool bTall = yt - yb > 40.0f;
    if (bTall && model.m_bLodEnabled)
    {
        // The rectangle starts at the view's lower left corner, not at the slider's foot, and goes
        // a little above its top, so the end labels and the knob lie within its width.
        m_boxLodSlider = {0.0f, 0.0f, 35.0f * d, yt + 8.0f * d};
        // The scale runs downwards: a manual LOD of 0 puts the knob at the top, by "High", and 1
        // puts it at the bottom, by "Low". With the slider from 100 to 300, a value of 0.25 gives
        // 100 + 200 * 0.75 = 250.
        m_fLodKnobPosition = yb + (yt - yb) * (1.0f - model.m_fManualLod);
        // The overlay property hides just the two labels; the slider itself is drawn either way.
        if (WindowBool(*this, c_nShowOverlayId))
        {
            OxaTextureText::Begin();
            DrawOverlayString(SliderLabel("Low", 23.0f * d, yb, 0, 12.0f * d));
            DrawOverlayString(SliderLabel("High", 23.0f * d, yt, 2, 12.0f * d));
        }
        glDisable(GL_TEXTURE_2D);
        const int n = model.m_nLodCount;
        // Spaces the levels evenly from the bottom up. Four levels on a slider from 100 to 400
        // give marks at 100, 200, 300 and 400.
        auto mark = [&](int i) { return yb + (yt - yb) * static_cast<float>(i) / static_cast<float>(n - 1); };
        // One wedge for each gap between neighbouring marks, so n levels give n - 1 wedges. Each
        // starts as a point at its lower mark and is 11.25 scaled pixels wide at its upper one;
        // the line follows the slanted side and the faint dot sits on the wide corner.
        for (int i = 0; i + 1 < n; ++i)
        {
            glColor4fv(c_afLodFill);
            glBegin(GL_TRIANGLES);
            glVertex2f(19.25f * d, mark(i + 1));
            glVertex2f(8.0f * d, mark(i + 1));
            glVertex2f(8.0f * d, mark(i));
            glEnd();
            glColor4fv(c_afSliderLines);
            glBegin(GL_LINES);
            glVertex2f(19.25f * d, mark(i + 1));
            glVertex2f(8.0f * d, mark(i));
            glEnd();
            glPointSize(3.0f);
            glColor4f(0.0f, 0.0f, 0.0f, 0.2f);
            glBegin(GL_POINTS);
            glVertex2f(19.25f * d, mark(i + 1));
            glEnd();
        }
        glColor4fv(c_afSliderLines);
        // Every two vertices make one line, so this batch holds a tick per level, then the
        // slider's axis, then the knob's position. The last line runs 2 pixels into the knob's
        // box, which leaves no gap between them.
        glBegin(GL_LINES);
        for (int i = 0; i < n; ++i)
        {
            glVertex2f(8.0f * d, mark(i));
            glVertex2f(23.0f * d, mark(i));
        }
        glVertex2f(8.0f * d, yb);
        glVertex2f(8.0f * d, yt);
        glVertex2f(8.0f * d, m_fLodKnobPosition);
        glVertex2f(23.0f * d + 2.0f, m_fLodKnobPosition);
        glEnd();
    }
    // With the LOD switched off the button is drawn at any height, although the slider is gone.
    // With it switched on the button disappears together with a slider that is too short.
    if (bTall || !model.m_bLodEnabled)
    {
        // The menu button: a dark disc with three dots.
        const float c = 17.75f * d;
        const float r = 9.75f * d;
        glDisable(GL_TEXTURE_2D);
        const float afDisc[4] = {0.0f, 0.0f, 0.0f, m_bLodMenuHovered ? 0.8f : 0.6f};
        FillDisc(c, c, r, afDisc);
        // The outer dots sit 0.55 of the radius from the centre. At a device ratio of 1 the radius
        // is 9.75, so they are about 5.4 off centre and 1.5 in radius, well inside the disc.
        for (const float fOffset : {-(0.4f * r + 0.15f * r), 0.0f, 0.4f * r + 0.15f * r})
            FillDisc(c + fOffset, c, 0.15f * r, m_bLodMenuHovered ? c_afHoverYellow : c_afWhite);
        // The stored rectangle is the square round the disc, so its corners reach past the visible
        // button.
        m_boxLodMenu = {c - r, c - r, c + r, c + r};
    }
    // Emptied first, so that a frame without a knob leaves no old rectangle behind.
    m_boxLodKnob = SOverlayBox();
    if (bTall && model.m_bLodEnabled)
    {
        m_boxLodKnob = {23.0f * d, m_fLodKnobPosition - 6.0f * d, 35.0f * d, m_fLodKnobPosition + 6.0f * d};
        // The knob points left at the slider: the indicator texture mirrored.
        const float afIndicator[4] = {1.0f, 1.0f, 1.0f, 0.5f};
        // An active preview mode wins over hovering: the outline is then white even under the
        // pointer.
        const float* pafOutline = model.m_eLodPreviewMode != 0 ? c_afWhite
                                  : m_bLodKnobHovered          ? c_afHoverYellow
                                                               : c_afSliderLines;
        DrawKnobQuads(m_boxLodKnob, afIndicator, pafOutline, true);
    }

    // While the first drag waits for the visibility lookup of the LOD build.
    if (bTall && m_bLodKnobHovered && !model.m_bLodComputedOnce && model.m_bLodEnabled && g_pSysApp->MouseAction(0))
    {
        const float fSize = 12.0f * d;
        ClearOverlayText();
        // Placed above the slider's rectangle, which was set earlier in this call; bTall and the
        // enabled LOD in the condition make sure that it was.
        AddOverlayText(9, c_afWhite, "Computing LOD data...", 8.0f, m_boxLodSlider.m_fMaxY + 8.0f, fSize);
        const float afBox[4] = {0.0f, 0.0f, 0.0f, 0.65f};
        FlushOverlayText(afBox, false, 4.0f);
    }
}

// Draws the same rectangle twice, first the filled picture and then its outline on top, each
// tinted with its own colour. Mirroring swaps the texture's left and right edges while the
// rectangle stays put. On return texturing is off and no texture is bound, so text drawn next
// needs texturing switched on again.
void CTreeWindow::DrawKnobQuads(const SOverlayBox& box, const float* pafFill, const float* pafOutline, bool bMirrored)
{
    glEnable(GL_TEXTURE_2D);
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        glBindTexture(GL_TEXTURE_2D, nPass == 0 ? m_texStrengthIndicator.GetTextureId()
                                                : m_texStrengthIndicatorOutline.GetTextureId());
        glColor4fv(nPass == 0 ? pafFill : pafOutline);
        const float u0 = bMirrored ? 1.0f : 0.0f;
        const float u1 = bMirrored ? 0.0f : 1.0f;
        glBegin(GL_QUADS);
        glTexCoord2f(u1, 1.0f);
        glVertex2f(box.m_fMaxX, box.m_fMaxY);
        glTexCoord2f(u1, 0.0f);
        glVertex2f(box.m_fMaxX, box.m_fMinY);
        glTexCoord2f(u0, 0.0f);
        glVertex2f(box.m_fMinX, box.m_fMinY);
        glTexCoord2f(u0, 1.0f);
        glVertex2f(box.m_fMinX, box.m_fMaxY);
        glEnd();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// Draws a bar for the first message at the right edge, just above the status lines whose top is
// passed in. The bar's rectangle depends on the measured text, so the text is measured before
// anything is painted.
void CTreeWindow::DrawMessageBar(float fStatusTop)
{
    // A frame without a bar leaves no rectangle behind for the mouse to find.
    m_boxMessageBar = SOverlayBox();
    // The cast gives null both when there is no dialog and when the pointer leads to some other
    // type; either way there is no bar.
    const auto* pDialog = dynamic_cast<const CErrorDialog*>(m_pMessagesDialog);
    if (pDialog == nullptr || pDialog->GetMessageCount() == 0)
        return;
    const int nId = pDialog->GetFirstMessage();
    const SMessageDefinition* pDefinition = GetMessageDefinition(nId);
    // No bar for the id -2, for an id without a definition, or for a kind that the current message
    // style leaves out.
    if (nId == -2 || pDefinition == nullptr || !IsMessageKindShown(pDefinition->m_eKind, g_eWindowMessageStyle))
        return;
    // Without the full setting the bar carries no words, and the space kept for the icon at its
    // left end remains.
    const std::string strText =
        g_bWindowMessageFull ? FormatMessageBarText(nId, g_eWindowMessageStyle, pDialog->GetFirstMessageReporterCount(),
                                                    pDialog->GetTotalCount())
                             : std::string();
    const float d = g_pSysApp->GetDevicePixelRatio(true);
    const float w = static_cast<float>(m_nWidth);
    SOverlayText text;
    text.m_fX = w - 8.0f;
    // With the overlay switched off the status top arrives as 0, and the bar then sits near the
    // bottom of the view.
    text.m_fY = fStatusTop + 16.0f;
    text.m_nAnchor = 11;
    text.m_fSize = 12.0f * d;
    text.m_strText = strText;
    OxaTextureText::Begin();
    m_TextFont.SetHeight(text.m_fSize);
    m_TextFont.SetAlignment(text.m_nAnchor);
    const STextMetrics metrics = m_TextFont.MeasureText(strText);
    const float fLeft = text.m_fX + metrics.m_fDx;
    const float fBottom = text.m_fY + metrics.m_fDy;
    // The left side gets 25 scaled pixels for the icon, and top and bottom get 5 each. The stored
    // rectangle ends with the text, while the painted bar below runs on to the edge of the view.
    m_boxMessageBar = {fLeft - 25.0f * d, fBottom - 5.0f, fLeft + metrics.m_fWidth, fBottom + metrics.m_fHeight + 5.0f};

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    if (m_bMessageBarHovered)
        glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
    else
        glColor4f(0.270588f, 0.278431f, 0.286275f, 1.0f);
    glRectf(m_boxMessageBar.m_fMinX, m_boxMessageBar.m_fMinY, w, m_boxMessageBar.m_fMaxY);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    // The outline has three sides and stays open at the right, where the bar meets the edge of the
    // view.
    glBegin(GL_LINE_STRIP);
    glVertex2f(w, m_boxMessageBar.m_fMaxY);
    glVertex2f(m_boxMessageBar.m_fMinX, m_boxMessageBar.m_fMaxY);
    glVertex2f(m_boxMessageBar.m_fMinX, m_boxMessageBar.m_fMinY);
    glVertex2f(w, m_boxMessageBar.m_fMinY);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    const float afHovered[4] = {1.0f, 1.0f, 0.4f, 1.0f};
    const float afPlain[4] = {0.933333f, 0.933333f, 0.933333f, 1.0f};
    // Both conditions must stay the same: the start and the end of the copied range have to come
    // from one array.
    std::copy(m_bMessageBarHovered ? afHovered : afPlain, (m_bMessageBarHovered ? afHovered : afPlain) + 4,
              text.m_afColor);
    // Drawn twice in the same place, as with the status and statistics texts, to make the letters
    // heavier.
    DrawOverlayString(text);
    DrawOverlayString(text);

    // The kind's icon of the generation editor at the bar's left end; a picture that did not load shows none
    // rather than a blank square.
    const unsigned int uiIcon = pDefinition->m_eKind >= 0 && pDefinition->m_eKind < c_nMessageKinds
                                    ? m_atexMessageIcons[pDefinition->m_eKind].GetTextureId()
                                    : 0;
    if (uiIcon != 0 && HasGenerationEditor())
    {
        // The icon is a fifth taller than the bar and starts at its lower left corner, so it
        // sticks out at the top: a bar 30 high gets an icon of 36.
        const float fSide = 1.2f * (m_boxMessageBar.m_fMaxY - m_boxMessageBar.m_fMinY);
        const float x0 = m_boxMessageBar.m_fMinX;
        const float y0 = m_boxMessageBar.m_fMinY;
        glBindTexture(GL_TEXTURE_2D, uiIcon);
        glColor4fv(c_afWhite);
        glBegin(GL_QUADS);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(x0 + fSide, y0 + fSide);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(x0, y0 + fSide);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(x0, y0);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(x0 + fSide, y0);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Shows what to pick next while an object is being placed. A mode of 0 or no object means that
// nothing is being placed.
void CTreeWindow::DrawPickBanner()
{
    CGrovanithBaseObject* pObject = m_DisplaySystem.m_pPlacingObject;
    const int nKind = m_DisplaySystem.m_nPlacingMode;
    if (nKind == 0 || pObject == nullptr)
        return;
    const float d = g_pSysApp->GetDevicePixelRatio(true);
    const float w = static_cast<float>(m_nWidth);
    const float h = static_cast<float>(m_nHeight);
    ClearOverlayText();
    AddOverlayText(4, c_afWarningAmber, pObject->GetPickPrompt(nKind), w * 0.5f, h - 20.0f, 15.0f * d);
    // Bounds are tracked here because the frame's gap is computed from m_boxOverlay. The gap must
    // be read straight after this flush, since the status lines later overwrite the same box.
    FlushOverlayText(c_afPanelBlack, true, 8.0f);
    // A frame round the view, open at the top where the prompt sits.
    const float fGap = IsEmptyBox(m_boxOverlay) ? 0.0f : 0.5f * (m_boxOverlay.m_fMaxX - m_boxOverlay.m_fMinX);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(3.0f);
    glColor4fv(c_afWarningAmber);
    // One open line that starts left of the prompt, runs round the view 20 pixels inside its edges
    // and ends right of the prompt. With a view 1000 wide and a prompt box of 300, the gap is 150
    // and the ends lie at 330 and 670, 20 clear of the box. Texturing is off when the method
    // returns.
    glBegin(GL_LINE_STRIP);
    glVertex2f(w * 0.5f - (fGap + 20.0f), h - 20.0f);
    glVertex2f(20.0f, h - 20.0f);
    glVertex2f(20.0f, 20.0f);
    glVertex2f(w - 20.0f, 20.0f);
    glVertex2f(w - 20.0f, h - 20.0f);
    glVertex2f(w * 0.5f + (fGap + 20.0f), h - 20.0f);
    glEnd();
}

// Draws the lightmap layout as a wireframe in a square, with its sizes as captions. It also writes
// the display size into the model, so that value is refreshed as a side effect of drawing.
void CTreeWindow::DrawLightmapView()
{
    CTreeModel& model = GetModel();
    const float d = g_pSysApp->GetDevicePixelRatio(true);
    const float s = 12.0f * d;
    const float w = static_cast<float>(m_nWidth);
    const float h = static_cast<float>(m_nHeight);
    OxaProperty* pPercent = GetWindowProperty(WP_LIGHTMAP_VIEW_PERCENT);
    const float v = pPercent != nullptr ? static_cast<float>(pPercent->GetFloat()) : 0.0f;
    const SLightmapViewRect rect = ComputeLightmapViewRect(w, h, v);
    // The same two bounds serve both axes, so the area is square.
    const float m = rect.m_fMin;
    const float e = rect.m_fMax;

    int nMultiplier = 0;
    if (auto* pRoot = dynamic_cast<CStartNode*>(model.m_pRootNode); pRoot != nullptr)
        nMultiplier = std::clamp(GetNodeEffectiveInt(*pRoot, CStartNode::eRecordLightmapDisplayMultiplier), 0, 3);
    const int nLayout = model.m_nLightmapPackedSize;
    model.m_nLightmapDisplaySize = nLayout << nMultiplier;

    // The line mode and the disabled texturing used below must not reach the rest of the overlay;
    // the matching pop at the end restores both.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    OxaTextureText::Begin();
    SOverlayText caption;
    caption.m_fX = m;
    caption.m_fY = m - 8.0f;
    caption.m_nAnchor = 0;
    caption.m_fSize = s;
    std::copy(c_afStatusGrey, c_afStatusGrey + 4, caption.m_afColor);
    caption.m_strText = FormatString("Layout: %d ", nLayout);
    DrawOverlayString(caption);
    // The test for a positive target size protects the division below. The division is whole: a
    // layout of 2048 for a target of 1024 reads "x2".
    if (nLayout != model.m_nLightmapTargetSize && model.m_nLightmapTargetSize > 0)
    {
        // The measurement needs the caption's own height and alignment, because its width decides
        // where the orange text begins.
        m_TextFont.SetHeight(s);
        m_TextFont.SetAlignment(0);
        SOverlayText ratio = caption;
        ratio.m_fX += m_TextFont.MeasureText(caption.m_strText).m_fWidth;
        std::copy(c_afLayoutOrange, c_afLayoutOrange + 4, ratio.m_afColor);
        ratio.m_strText = FormatString("(x%d requested)", nLayout / model.m_nLightmapTargetSize);
        DrawOverlayString(ratio);
    }
    if (nLayout != model.m_nLightmapDisplaySize)
    {
        SOverlayText display = caption;
        display.m_fX = e;
        display.m_nAnchor = 2;
        display.m_strText = FormatString("Display: %d", model.m_nLightmapDisplaySize);
        DrawOverlayString(display);
    }

    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, 0.35f);
    // The dark backing has to be drawn before the switch to line mode, or just its outline would
    // appear.
    glRectf(m, m, e, e);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4fv(c_afWhite);
    const std::vector<OxaVec2>& vecCorners = model.m_vecLightmapCorners;
    // Three corners make a triangle, so an unfinished one at the end is dropped: 10 corners give
    // 9.
    const size_t nCorners = vecCorners.size() - vecCorners.size() % 3;
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < nCorners; ++i)
    {
        // Owners are stored one per triangle, so corners 3, 4 and 5 all look up owner 1. The size
        // test keeps the index within the list when there are fewer owners than triangles.
        const size_t nTriangle = i / 3;
        if (nTriangle < model.m_vecLightmapOwners.size())
            glColor4fv(IsSelectedOrOfSelectedGenerator(model.m_vecLightmapOwners[nTriangle]) ? c_afSelectedCyan
                                                                                              : c_afWhite);
        // Corners are fractions of the lightmap. With the square from 50 to 450, a corner at 0.5
        // lands on 250.
        glVertex2f(m + vecCorners[i].x * (e - m), m + vecCorners[i].y * (e - m));
    }
    glEnd();
    glPopAttrib();
    // The pushed attributes do not include the current colour, so it is set back by hand.
    glColor4fv(c_afStatusGrey);
}

// Works over several frames: while the shown flag is clear a frame just starts the timer and
// leaves; SlotHoverTimer then sets the flag and asks for a redraw, and that frame draws the tip.
// No object, text entry, a held space key or an empty text clears the flag, and the wait begins
// again.
void CTreeWindow::DrawHoverTip()
{
    OxaDisplayObject* pHover = m_DisplaySystem.m_pHoverObject;
    if (pHover == nullptr || m_DisplaySystem.m_bTextEntry || g_pSysApp->IsSpaceDown())
    {
        m_bHoverTipShown = false;
        return;
    }
    const std::string& strTip = m_DisplaySystem.m_strHoverText;
    if (strTip.empty())
    {
        m_bHoverTipShown = false;
        return;
    }
    if (!m_bHoverTipShown)
    {
        // Every frame under the same object starts the count again, so the tip waits for the view to settle.
        if (m_pHoverTimer == nullptr)
        {
            // Created on first use and kept. The window is its Qt parent and deletes it, so it
            // must not be deleted elsewhere.
            m_pHoverTimer = new QTimer(this);
            m_pHoverTimer->setSingleShot(true);
            m_pHoverTimer->setInterval(500);
            connect(m_pHoverTimer, &QTimer::timeout, this, &CTreeWindow::SlotHoverTimer);
        }
        m_pHoverTimer->start();
        return;
    }
    const float s = 12.0f * g_pSysApp->GetDevicePixelRatio(true);
    SOverlayText text;
    text.m_nAnchor = 0;
    text.m_fSize = 1.25f * s;
    text.m_strText = strTip;
    m_TextFont.SetHeight(text.m_fSize);
    m_TextFont.SetAlignment(text.m_nAnchor);
    const STextMetrics metrics = m_TextFont.MeasureText(strTip);
    // Written as negated comparisons so that a NaN size counts as empty too; the bubble then
    // shrinks to its padding.
    const bool bEmpty = !(metrics.m_fWidth > 0.0f) || !(metrics.m_fHeight > 0.0f);
    const float tw = bEmpty ? 0.0f : metrics.m_fWidth;
    const float th = bEmpty ? 0.0f : metrics.m_fHeight;
    const OxaVec2& vecMouse = m_DisplaySystem.m_mouseState.GetRecord().vecPosition;
    glPushMatrix();
    // The pointer's position is cut to whole pixels, and the tip is drawn relative to that point,
    // to its right and below.
    glTranslatef(std::trunc(vecMouse.x) + 10.0f, std::trunc(vecMouse.y) - 10.0f, 0.0f);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(c_afPanelBlack);
    // Three quads share this batch: the body, 4 pixels larger than the text on each side, and a
    // tapered strip at either end that adds another 4. The whole bubble is thus 16 wider than the
    // text.
    glBegin(GL_QUADS);
    glVertex2f(-4.0f, 4.0f);
    glVertex2f(-4.0f, -th - 4.0f);
    glVertex2f(tw + 4.0f, -th - 4.0f);
    glVertex2f(tw + 4.0f, 4.0f);
    // The bevels that round the bubble's ends.
    glVertex2f(-4.0f, 4.0f);
    glVertex2f(-8.0f, 0.0f);
    glVertex2f(-8.0f, -th);
    glVertex2f(-4.0f, -th - 4.0f);
    glVertex2f(tw + 4.0f, -th - 4.0f);
    glVertex2f(tw + 8.0f, -th);
    glVertex2f(tw + 8.0f, 0.0f);
    glVertex2f(tw + 4.0f, 4.0f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    DrawOverlayString(text);
    DrawOverlayString(text);
    glPopMatrix();
    // Colour and font height were changed for the tip and go back to the status values for what
    // follows.
    glColor4fv(c_afStatusGrey);
    m_TextFont.SetHeight(s);
}

// Draws the fan's wind column with up to four controls and stores their rectangles. While the
// timeline drives the wind the controls are not shown; a selected fan can then show a short note
// in their place.
void CTreeWindow::DrawWindPanel()
{
    CTreeModel& model = GetModel();
    CFan* pFan = model.m_pFan;
    if (pFan == nullptr || !WindowBool(*this, c_nShowOverlayId))
        return;
    const SViewportRect rectCurrent = m_DisplaySystem.GetViewportRect(m_DisplaySystem.m_nCurrentViewport);
    const float fViewportTop = static_cast<float>(rectCurrent.m_nY + rectCurrent.m_nHeight);
    const bool bTimeline = model.m_sTimelineData.m_bWind;
    const int nVisibility = g_pSysApp->GetFanVisibility();
    if (pFan->IsSelected() && bTimeline)
    {
        // The note needs a visibility of 0, while the panel below is hidden by 2 alone. A value of
        // 1 therefore shows the panel but not the note.
        if (m_nHeight >= 100 && nVisibility == 0)
        {
            const float d = g_pSysApp->GetDevicePixelRatio(true);
            const float T = std::trunc(65.0f * d);
            SOverlayText text;
            text.m_fX = static_cast<float>(m_nWidth) - 8.0f;
            text.m_fY = fViewportTop - T - 0.9f * T - 5.0f;
            text.m_nAnchor = 2;
            std::copy(c_afSliderLines, c_afSliderLines + 4, text.m_afColor);
            text.m_fSize = 12.0f;
            text.m_strText = "Using timeline";
            OxaTextureText::Begin();
            DrawOverlayString(text);
        }
        return;
    }
    // A fan without the property counts as disabled.
    const bool bEnabled = pFan->m_pEnabled != nullptr && pFan->m_pEnabled->GetClampedBool();
    if (model.m_bWindOff || !bEnabled || bTimeline || model.m_sWindConfig.Type == c_nWindTypeWithoutPanel ||
        m_nHeight < 100 || nVisibility == 2)
        return;

    const float d = g_pSysApp->GetDevicePixelRatio(true);
    const bool bGusting = pFan->IsGustingEnabled();
    const float g = bGusting ? 0.8f : 0.2f;
    const float b = bGusting ? 0.6f : 0.2f;
    const float fStrength = pFan->m_pStrength != nullptr ? static_cast<float>(pFan->m_pStrength->GetFloat()) : 0.0f;
    const float fGustValue = pFan->m_pGustStrength != nullptr ? pFan->m_pGustStrength->m_fValue : 0.0f;
    const float fGustVariance = pFan->m_pGustStrength != nullptr ? pFan->m_pGustStrength->m_fVariance : 0.0f;
    const SWindPanelSpan span = ComputeWindPanelSpan(
        d, GetSliderBaseHeight(m_DisplaySystem.m_eLayout, m_DisplaySystem.m_fSplitY, m_nHeight),
        fViewportTop, static_cast<float>(m_nWidth), fStrength, fGustValue);
    const float X1 = span.m_fColumnX;
    const float yb = span.m_fBottom;
    const float yt = span.m_fTop;
    const float R = yt - yb;
    m_boxWindPanel = {X1 - 30.0f * d, yb, static_cast<float>(m_nWidth), yt};
    // The gust range is the gust knob plus and minus the variance, cut to lie between the strength
    // knob and the top. With a column from 100 to 300, the gust knob at 250, the strength knob at
    // 180 and a variance of 0.4, 170 to 330 becomes 180 to 300. std::clamp requires its lower
    // limit not to exceed the upper, so the strength knob may not lie above the top.
    const float fLow = std::clamp(span.m_fGustKnob - R * fGustVariance, span.m_fStrengthKnob, yt);
    const float fHigh = std::clamp(span.m_fGustKnob + R * fGustVariance, span.m_fStrengthKnob, yt);
    if (R < 40.0f)
        return;

    OxaTextureText::Begin();
    const float fLabelSize = 12.0f * d;
    DrawOverlayString(SliderLabel("Min", X1 - 15.0f, yb, 9, fLabelSize));
    DrawOverlayString(SliderLabel("Max", X1 - 15.0f, yt, 11, fLabelSize));
    // The order matches the indices of the hover flags and the bar rectangles: 0 strength, 1 gust
    // strength, 2 gust frequency, 3 gust variance. A change in one needs the same change in the
    // others.
    const char* const aszCaptions[4] = {"Wind strength", "Gust strength", "Gust frequency",
                                        "Gust variance (double click = gust)"};
    // Without gusting bar 0 is the only one drawn, so a hover flag still set on another must not
    // bring up its caption.
    for (int nBar = 0; nBar < 4; ++nBar)
        if (m_abWindBarHovered[nBar] && (nBar == 0 || bGusting))
            DrawOverlayString(SliderLabel(aszCaptions[nBar], X1 + 1.0f, yb, 0, fLabelSize));

    // The labels above need texturing, while the plain shapes that follow must be drawn without
    // it.
    glDisable(GL_TEXTURE_2D);
    if (bGusting)
    {
        if (m_abWindBarHovered[3])
            glColor4f(1.0f, 1.0f, 0.0f, 0.1125f);
        else
            glColor4f(0.2f, g, b, 0.1125f);
        glRectf(X1 - 15.0f * d, fLow, X1, fHigh);
        glColor4fv(c_afSliderLines);
        glBegin(GL_LINE_STRIP);
        glVertex2f(X1, fLow);
        glVertex2f(X1 - 15.0f * d, fLow);
        glVertex2f(X1 - 15.0f * d, fHigh);
        glVertex2f(X1, fHigh);
        glEnd();
        m_aboxWindBars[3] = {X1 - 15.0f * d, fLow, X1, fHigh};
    }
    // The filled column shows the strength in effect at this moment, whereas the knob shows the
    // strength set on the fan, so the two may differ. The clamp keeps the fill inside the column.
    const float fCurrent = std::clamp(model.m_sWindConfig.State.EffectiveStrength, 0.0f, 1.0f);
    glColor4fv(c_afWindFill);
    glRectf(X1 - 7.5f * d, yb, X1, yb + R * fCurrent);
    glColor4fv(c_afSliderLines);
    glBegin(GL_LINES);
    for (const float fTick : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        glVertex2f(X1, yb + R * fTick);
        glVertex2f(X1 - 11.25f * d, yb + R * fTick);
    }
    glVertex2f(X1, yb);
    glVertex2f(X1, yt);
    glVertex2f(X1, span.m_fStrengthKnob);
    glVertex2f(X1 - 15.0f * d - 2.0f, span.m_fStrengthKnob);
    glEnd();

    if (bGusting)
    {
        // The gust knob is drawn before the strength knob in the same column, so the strength knob
        // stays on top where they overlap.
        const float yg = span.m_fGustKnob;
        m_aboxWindBars[1] = {X1 - 27.0f * d, yg - 6.0f * d, X1 - 15.0f * d, yg + 6.0f * d};
        const float afAtTop[4] = {0.25f, 1.25f * g, 1.25f * b, 1.0f};
        const float afGust[4] = {0.2f, g, b, 0.75f};
        // Hovering comes first; otherwise a gust knob at the very top gets the brighter, opaque
        // colour, with green 1.25 * 0.8 = 1.0 and blue 1.25 * 0.6 = 0.75.
        DrawKnobQuads(m_aboxWindBars[1], m_abWindBarHovered[1] ? c_afHoverYellow : yg >= yt ? afAtTop : afGust,
                 m_abWindBarHovered[1] ? c_afHoverYellow : c_afSliderLines, false);
    }
    m_aboxWindBars[0] = {X1 - 27.0f * d, span.m_fStrengthKnob - 6.0f * d, X1 - 15.0f * d,
                         span.m_fStrengthKnob + 6.0f * d};
    DrawKnobQuads(m_aboxWindBars[0], m_abWindBarHovered[0] ? c_afHoverYellow : c_afWindFill,
             m_abWindBarHovered[0] ? c_afHoverYellow : c_afSliderLines, false);
    if (bGusting)
    {
        const float fFrequency =
            pFan->m_pGustFrequency != nullptr ? static_cast<float>(pFan->m_pGustFrequency->GetFloat()) : 0.0f;
        // The frequency uses the column as a scale, so 0.5 lies halfway up. Its knob sits on the
        // right of the column and is mirrored to point back at it.
        const float yf = yb + R * fFrequency;
        m_aboxWindBars[2] = {X1, yf - 6.0f * d, X1 + 12.0f * d, yf + 6.0f * d};
        const float afFrequency[4] = {0.2f, g, b, 0.75f};
        DrawKnobQuads(m_aboxWindBars[2], m_abWindBarHovered[2] ? c_afHoverYellow : afFrequency,
                 m_abWindBarHovered[2] ? c_afHoverYellow : c_afSliderLines, true);
    }
}

// Only records that the wait is over. The redraw request is needed because DrawHoverTip does the
// drawing, and a view at rest might not be painted again by itself.
void CTreeWindow::SlotHoverTimer()
{
    m_bHoverTipShown = true;
    g_pSysApp->RequestRedrawAll();
}

// Shows the value under the pointer while a handle is dragged. Handles with a nonzero m_nFixedBit
// get no readout; the null test must come before that look into the handle.
void CTreeWindow::DrawHandleReadout()
{
    const CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    if (!manipulator.m_bDragging || !manipulator.m_bShowReadout || manipulator.m_pCurrentHandle == nullptr ||
        manipulator.m_pCurrentHandle->m_nFixedBit != 0)
        return;
    char szText[256];
    // The size limit cuts an overlong label and still ends the text with a zero. Values get two
    // decimals, so 3.14159 reads "3.14".
    std::snprintf(szText, sizeof(szText), "%s: %4.2f", manipulator.m_strReadoutLabel.c_str(),
                  static_cast<double>(manipulator.m_fReadoutValue));
    const float s = 12.0f * g_pSysApp->GetDevicePixelRatio(true);
    const OxaVec2& vecMouse = m_DisplaySystem.m_mouseState.GetRecord().vecPosition;
    SOverlayText text;
    text.m_fX = std::trunc(vecMouse.x) + 16.0f;
    text.m_fY = std::trunc(vecMouse.y) - 16.0f; // below and right of the pointer, as the hover tip
    text.m_nAnchor = 0;
    std::copy(c_afStatusGrey, c_afStatusGrey + 4, text.m_afColor);
    text.m_fSize = 1.25f * s;
    text.m_strText = szText;
    m_strLastReadout = szText;
    m_TextFont.SetHeight(text.m_fSize);
    m_TextFont.SetAlignment(text.m_nAnchor);
    // Texturing may be off here, since DrawPickBanner leaves it off after drawing its frame.
    glEnable(GL_TEXTURE_2D);
    DrawOverlayString(text);
    m_TextFont.SetHeight(s);
}

// Runs the whole 2-D pass over the finished view: saves and flattens the GL state, draws the parts
// from back to front and restores what it saved. With depth testing off the order of the calls
// alone decides what covers what. The status lines come before the message bar, which needs their
// top edge.
void CTreeWindow::DrawOverlay()
{
    CTreeModel& model = GetModel();
    const float d = g_pSysApp->GetDevicePixelRatio(true);
    const float s = 12.0f * d;
    const bool bOverlay = WindowBool(*this, c_nShowOverlayId);
    const float w = static_cast<float>(m_nWidth);
    const float h = static_cast<float>(m_nHeight);

    // Set-up: the view's pixels, flat.
    glViewport(0, 0, m_nWidth, m_nHeight);
    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel of the view, with the origin at the lower left and y upwards; all
    // positions in this pass count on that.
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Covers the enables, polygon mode, line width, point size, colour and blending changed from
    // here on. The viewport, the scissor test and the shader program are not brought back by the
    // pop at the end, so a later pass has to set its own.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // This enable belongs to OpenGL 1.3 and would raise an error on an older context. Left on, it
    // would turn the alpha of the translucent boxes into sample coverage.
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The pass draws with the fixed pipeline, so no shader program may be active.
    glUseProgram(0);
    glEnable(GL_BLEND);
    OxaTextureText::Begin();

    DrawPickBanner();

    // Status lines in the lower right corner, then the statistics.
    float fStatusTop = 0.0f;
    if (bOverlay)
    {
        ClearOverlayText();
        SStatusState state;
        state.m_bComputingSuspended = IsComputingSuspended();
        state.m_bComputeProgress = model.m_bRecomputePending && !model.m_strProgress.empty();
        state.m_strProgress = model.m_strProgress;
        state.m_nThreads = omp_get_max_threads();
        // The current viewport index must name an existing camera, as the pointer is used without
        // a test.
        const SViewportCamera& view = *m_DisplaySystem.m_apCameras[m_DisplaySystem.m_nCurrentViewport];
        state.m_bOrthographic = view.m_bOrthographic;
        state.m_fComputeMs = model.m_fComputeTimeMs;
        state.m_fDrawMs = m_fFrameDrawMs;
        state.m_fDistance = DistanceToBoxCenter(view.m_vecCameraPosition, model.GetBoundingBox());
        state.m_bGrowthNotice = model.m_bGrowthActive && model.m_bGeneratorGeometryForces;
        // Without a streamer both streaming fields keep their defaults.
        if (m_pTextureStreamer != nullptr)
            state.m_bStreaming = m_pTextureStreamer->GetProgress(&state.m_fStreamingProgress);
        state.m_bConserveMemory = WindowBool(*this, c_nConserveMemoryId);
        state.m_bStitchPreviewNotice = model.m_bStitchPreviewNotice;
        const CCollisionThread& collision = model.GetCollisionThread();
        state.m_bCollisionRunning = collision.isRunning() && !collision.isFinished();
        state.m_bCollisionOffForGrowth = model.m_bCollisionOffForGrowth;
        state.m_bAllGeometryVisible = model.m_bAllGeometryVisible;
        // The lines stack upwards: at a device ratio of 1 the first lies at 8, the second at 28,
        // the third at 48.
        float fY = 8.0f;
        for (const SOverlayLine& line : BuildStatusLines(state))
        {
            const float afColor[4] = {line.m_colText.x, line.m_colText.y, line.m_colText.z, line.m_colText.w};
            for (int i = 0; i < line.m_nCopies; ++i)
                AddOverlayText(11, afColor, line.m_strText, w - 8.0f, fY, s);
            fY += s + 8.0f;
        }
        // The flush must come before DrawPolygonStatistics, which clears the same queue. The
        // returned top is kept for the message bar.
        fStatusTop = FlushOverlayText(c_afPanelBlack, true, 4.0f);
        DrawPolygonStatistics();
        m_TextFont.SetKeepMatrix(true);
        glColor4fv(c_afStatusGrey);
        m_TextFont.SetAlignment(2);
        if (model.m_bLightmapMode)
            DrawLightmapView();
    }

    // These four run even with the overlay property off and decide for themselves what to show:
    // the wind panel then disappears, while the LOD slider merely loses its labels.
    DrawHoverTip();
    DrawHandleReadout();
    DrawLodSlider();
    DrawWindPanel();

    // The screenshot safe frame.
    if (WindowBool(*this, c_nSafeFrameShowId))
    {
        const SSafeFrame frame = ComputeSafeFrame(WindowInt(*this, c_nSafeFrameWidthId),
                                                  WindowInt(*this, c_nSafeFrameHeightId), w, h);
        // An unset or unusable size gives no positive frame, and nothing is drawn.
        if (frame.m_fWidth > 0.0f && frame.m_fHeight > 0.0f)
        {
            glDisable(GL_TEXTURE_2D);
            glColor4fv(c_afSafeFrameRed);
            glLineWidth(2.0f);
            glBegin(GL_LINE_LOOP);
            glVertex2f(frame.m_fX, frame.m_fY);
            glVertex2f(frame.m_fX + frame.m_fWidth, frame.m_fY);
            glVertex2f(frame.m_fX + frame.m_fWidth, frame.m_fY + frame.m_fHeight);
            glVertex2f(frame.m_fX, frame.m_fY + frame.m_fHeight);
            glEnd();
            // A short mark up from the middle of the lower edge, a twentieth of the frame's
            // height: 40 for a frame of 800.
            glBegin(GL_LINES);
            glVertex2f(frame.m_fX + frame.m_fWidth * 0.5f, frame.m_fY);
            glVertex2f(frame.m_fX + frame.m_fWidth * 0.5f, frame.m_fY + 0.05f * frame.m_fHeight);
            glEnd();
        }
    }

    // The frame's notices, the latest lowest, in the status size.
    if (!model.m_vecNotices.empty())
    {
        OxaTextureText::Begin();
        // The loop runs over a copy, so a change to the model's list while drawing cannot
        // invalidate its iterators.
        const std::vector<std::string> vecNotices = model.m_vecNotices;
        float fY = 2.0f * s;
        // Running backwards puts the newest notice at the bottom: at a device ratio of 1 it sits
        // at 24, the one before it at 44.
        for (auto it = vecNotices.rbegin(); it != vecNotices.rend(); ++it)
        {
            SOverlayText text;
            text.m_fX = w * 0.5f;
            text.m_fY = fY;
            text.m_nAnchor = 10;
            std::copy(c_afNoticeRed, c_afNoticeRed + 4, text.m_afColor);
            text.m_fSize = s;
            text.m_strText = *it;
            DrawOverlayString(text);
            fY += s + 8.0f;
        }
    }

    // Drawn last, so the bar lies over everything else in the pass.
    DrawMessageBar(fStatusTop);
    // Texts queued for this pass but not flushed by it never pile up over frames.
    m_vecOverlayBoxes.clear();

    // The pops mirror the pushes at the start: one attribute set and one matrix on each stack. A
    // return added in between would leave the stacks unbalanced and let them overflow after some
    // frames. The matrix mode ends as modelview.
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
