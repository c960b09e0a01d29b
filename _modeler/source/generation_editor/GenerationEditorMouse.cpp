// The generation editor's mouse and keys: selecting boxes and links by click and rubber band, arming and running
// a box drag, hover and cursors, panning and zooming the view, collapsing boxes by double-click, and the key table.
// GLEW first: the tree window and the GL widget headers bring gl.h.
#include <GL/glew.h>

#include "generation_editor/GenerationEditor.h"

#include "tree_window/TreeViewStatics.h"
#include "widgets/ErrorDialog.h"

#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"
#include "tables/MessageTable.h"
#include "tree_window/TreeWindow.h"

#include <QCursor>
#include <QKeyEvent>
#include <QOpenGLWidget>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <unordered_set>

// Static, so one flag serves all editors. MouseDown sets it before it shows a menu and clears it
// once the menu call returns; a right press that arrives in between opens no second menu.
bool CGenerationEditor::s_bMenuOpen = false;

namespace
{
    // In layout units, and smaller than the selecting radius: a press 0.9 from a centre selects
    // the box on release but does not arm it, so moving from there draws a rubber band instead.
    constexpr float c_fBoxDragRadius = 0.75f;   // a press this close to a box centre arms the box for dragging
    constexpr float c_fBoxSelectRadius = 1.0f;  // a click this close to a box centre selects it
    // SelectAtMouse turns this into layout units with the current zoom before comparing.
    constexpr float c_fLinkPickPixels = 5.0f;    // a click this close to a link (in pixels) selects it
    constexpr float c_fLinkMidpointRadius = 0.2f;  // or this close to its midpoint
    constexpr float c_fMessageIconRadius = 0.5f; // a message icon is hit this close to its centre
    constexpr float c_fEditorButtonRadius = 0.66f;
    // A horizontal step longer than this in one move event is ignored by MouseMove.
    constexpr float c_fPointerJumpPixels = 300.0f;

    float BoxDistance(const OxaVec2& a, const OxaVec2& b)
    {
        return std::hypot(a.x - b.x, a.y - b.y);
    }

    float LinkDot(const OxaVec2& a, const OxaVec2& b)
    {
        return a.x * b.x + a.y * b.y;
    }

    // The distance from the point to the segment A-B.
    float DistanceToLinkSegment(const OxaVec2& m, const OxaVec2& a, const OxaVec2& b)
    {
        // The two dot products tell whether the point lies before A or beyond B, where the nearer
        // end counts. Between them the cross product divided by the length gives the perpendicular
        // distance: A (0,0), B (4,0), point (2,3) gives 12 / 4 = 3.
        const OxaVec2 ab = b - a;
        if (LinkDot(m - a, ab) < 0.0f)
            return BoxDistance(m, a);
        if (LinkDot(b - m, ab) < 0.0f)
            return BoxDistance(m, b);
        const float fLength = std::hypot(ab.x, ab.y);
        // When A and B coincide both dot products are 0, so neither end test catches it. Without
        // this branch the division would be 0 / 0, and the resulting NaN would fail every distance
        // comparison.
        if (fLength == 0.0f)
            return BoxDistance(m, a);
        return std::fabs(ab.x * (m.y - a.y) - ab.y * (m.x - a.x)) / fLength;
    }

    // A message the editor shows as the box's message icon: the first merged message, unless it stands for none.
    bool ShowsMessageIcon(CGenerator& generator)
    {
        // Only the front message decides: with a negative id there, no icon shows even if later
        // messages have ids of 0 or more. A null collector or an empty list also means no icon.
        const SMessageCollector* pCollector = generator.GetMessageCollector();
        return pCollector != nullptr && !pCollector->m_vecMergedMessages.empty() &&
               pCollector->m_vecMergedMessages.front().m_nId >= 0;
    }

    // What the message badge stands for, named as the messages list names it, so that pointing at the badge tells
    // why the generator reports; a click on it opens the list.
    QString MessageIconToolTip(CGenerator& generator)
    {
        QStringList listTitles;
        if (const SMessageCollector* pCollector = generator.GetMessageCollector())
            for (const SMergedMessage& sMessage : pCollector->m_vecMergedMessages)
                if (const SMessageDefinition* pDefinition = GetMessageDefinition(sMessage.m_nId))
                {
                    const QString strTitle = QString::fromStdString(pDefinition->m_strTitle);
                    // Several messages may share one title, which then appears once. Negative ids
                    // are left out here too, and messages without a definition never get this far.
                    if (sMessage.m_nId >= 0 && !listTitles.contains(strTitle))
                        listTitles << strTitle;
                }
        return listTitles.join('\n');
    }

    bool CanCarryChildGenerators(const CGenerator* pGenerator)
    {
        // Children hang on the template node, so a generator without one cannot take a drop.
        return pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
               pGenerator->m_pTemplateNode->CanHaveChildren();
    }

    void RedrawGenerationEditor()
    {
        g_pSysApp->InvalidateGeneration(false, false);
    }
}

// Moves the box linearly from its animation start to its target: start (0,0), target (4,8) and
// fraction 0.25 give (1,2). The method is const for the editor only; it stores the result in the
// generator. The hit tests call it for each box they check, so that they use the place the box has
// at this moment of the animation and not an older one.
OxaVec2 CGenerationEditor::UpdateBoxPosition(CGenerator& generator) const
{
    generator.m_vecBoxPosition =
        generator.m_vecAnimationStart + (generator.m_vecCollapseTarget - generator.m_vecAnimationStart) * m_fAnimFraction;
    return generator.m_vecBoxPosition;
}

// Box positions are kept in layout coordinates, which landscape shows turned by a quarter. This
// turns the mouse back: view (3,5) becomes layout (-5,3). Compare boxes with this value, not with
// the grid's own mouse position. It reads the position the grid last stored, so SetMousePosition
// has to come first.
OxaVec2 CGenerationEditor::GetMouseLayoutPosition() const
{
    const OxaVec2 vecView = m_cGrid.GetDef()->m_vecMouse;
    return s_bLandscape ? OxaVec2(-vecView.y, vecView.x) : vecView;
}

bool CGenerationEditor::IsBeyondClickDistance(const OxaVec2& vecA, const OxaVec2& vecB)
{
    return std::fabs(std::trunc(vecA.x) - std::trunc(vecB.x)) >= 4.0f ||
           std::fabs(std::trunc(vecA.y) - std::trunc(vecB.y)) >= 4.0f;
}

// Compares addresses and never reads through the pointer, so it also works for a generator that
// has already been deleted. The const_cast serves only the map lookup.
void CGenerationEditor::ForgetGenerator(const CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return;
    if (m_pHoverGenerator == pGenerator)
        m_pHoverGenerator = nullptr;
    if (m_pMessageGenerator == pGenerator)
        m_pMessageGenerator = nullptr;
    if (m_pDragCandidate == pGenerator)
    {
        m_pDragCandidate = nullptr;
        m_bDragCandidateFound = false;
    }
    // A drag whose generators go ends; the boxes left keep their places.
    if (m_mapDragged.count(const_cast<CGenerator*>(pGenerator)) != 0)
    {
        m_mapDragged.clear();
        m_mapDragOrigins.clear();
        m_vecDropZones.clear();
    }
}

// Checks the kept pointers by address against the model's list. Handlers that use those pointers
// call this before anything else touches them; a new handler that reads the hover, message or
// dragged generators needs the same call first.
void CGenerationEditor::ForgetDeletedGenerators()
{
    if (m_pModel == nullptr)
    {
        m_pHoverGenerator = nullptr;
        m_pMessageGenerator = nullptr;
        m_pDragCandidate = nullptr;
        m_bDragCandidateFound = false;
        m_mapDragged.clear();
        m_mapDragOrigins.clear();
        return;
    }
    const std::vector<CGenerator*>& vecList = m_pModel->m_vecGenerators;
    const auto listed = [&vecList](const CGenerator* pGenerator)
    { return std::find(vecList.begin(), vecList.end(), pGenerator) != vecList.end(); };
    // The braced list holds copies of the three pointers, so ForgetGenerator may null the members
    // while the loop runs.
    for (CGenerator* pGenerator : {m_pHoverGenerator, m_pMessageGenerator, m_pDragCandidate})
        if (pGenerator != nullptr && !listed(pGenerator))
            ForgetGenerator(pGenerator);
    for (const auto& dragged : m_mapDragged)
        if (!listed(dragged.first))
        {
            ForgetGenerator(dragged.first);
            // ForgetGenerator has just cleared the map being iterated, so the loop must not go on.
            // One missing generator is enough, because it ends the drag for all of them.
            break;
        }
}

// Arms a box without moving it; MouseMove starts the drag once the pointer has left the click
// distance. The loop does not stop at a hit, so where boxes overlap the last one in the model's
// list is taken. The root generator is never armed.
void CGenerationEditor::FindDragCandidate()
{
    m_pDragCandidate = nullptr;
    m_bDragCandidateFound = false;
    if (m_pModel == nullptr)
        return;
    const OxaVec2 vecMouse = GetMouseLayoutPosition();
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_bHiddenByCollapse)
            continue;
        if (BoxDistance(UpdateBoxPosition(*pGenerator), vecMouse) < c_fBoxDragRadius && !pGenerator->IsRootGenerator())
        {
            m_pDragCandidate = pGenerator;
            m_bDragCandidateFound = true;
        }
    }
}

// Looks for a box first and for a link only when no box is hit. The result is true only for a box
// that ends up selected while no drag runs; a link is selected too but returns false, as does a
// box that a modifier click has just deselected.
bool CGenerationEditor::SelectAtMouse(bool bClearFirst)
{
    if (m_pModel == nullptr)
        return false;
    const bool bModifier = g_pSysApp->IsControlDown() || g_pSysApp->IsShiftDown();
    // This happens before the hit test, so a plain click on empty space clears the selection
    // although the method then returns false.
    if (bClearFirst && !bModifier)
        g_pSysApp->SelectAll(false);
    const OxaVec2 vecMouse = GetMouseLayoutPosition();

    CGenerator* pHit = nullptr;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
        if (pGenerator != nullptr && !pGenerator->m_bHiddenByCollapse &&
            BoxDistance(UpdateBoxPosition(*pGenerator), vecMouse) < c_fBoxSelectRadius)
        {
            pHit = pGenerator;
            break;
        }
    if (pHit != nullptr)
    {
        g_pSysApp->EnterGeneratorEditMode();
        // With Control or Shift a click toggles the box. While action 2 is held, which MouseMove
        // treats as the right button, the box is selected instead, so that opening the menu on it
        // cannot deselect it.
        if (!bModifier || g_pSysApp->MouseAction(2))
            pHit->SetSelected(true);
        else
            pHit->SetSelected(!pHit->IsSelected());
        if (g_pSysApp->IsSpaceDown())
            m_pModel->MakeHandDrawnTarget(pHit);
    }
    else
    {
        const OxaGridDef& grid = *m_cGrid.GetDef();
        // View width per pixel times five: a view 40 units wide on 800 pixels gives 0.05 * 5 =
        // 0.25. A map without width gives 0, which no distance is below, so only the midpoint test
        // remains.
        const float fTolerance = grid.m_nMapWidth > 0 ? (grid.m_cView.x1 - grid.m_cView.x0) /
                                                            static_cast<float>(grid.m_nMapWidth) * c_fLinkPickPixels
                                                      : 0.0f;
        CLink* pLinkHit = nullptr;
        for (CLink* pLink : m_pModel->m_vecLinks)
        {
            if (pLink == nullptr || pLink->GetSource() == nullptr || pLink->GetTarget() == nullptr)
                continue;
            const OxaVec2 a = UpdateBoxPosition(*pLink->GetSource());
            const OxaVec2 b = UpdateBoxPosition(*pLink->GetTarget());
            // The midpoint radius is in layout units and does not shrink with the zoom. It matters
            // once the tolerance drops below 0.2: 16 units on 800 pixels leave only 0.1 along the
            // rest of the link.
            if (DistanceToLinkSegment(vecMouse, a, b) < fTolerance ||
                BoxDistance(vecMouse, (a + b) * 0.5f) < c_fLinkMidpointRadius)
            {
                pLinkHit = pLink;
                break;
            }
        }
        if (pLinkHit == nullptr)
            return false;
        pLinkHit->SetSelected(true);
    }
    g_pSysApp->ActivateTreeWindow(nullptr);
    return pHit != nullptr && pHit->IsSelected() && m_mapDragged.empty();
}

// Recomputes from the mouse position what lies under the pointer, sets the cursor and the tool tip
// to match, and returns true when one of the four values saved at the top has changed. MouseMove
// uses that to decide on a redraw.
bool CGenerationEditor::UpdateHover()
{
    if (m_pModel == nullptr)
        return false;
    CGenerator* pHoverBefore = m_pHoverGenerator;
    CGenerator* pMessageBefore = m_pMessageGenerator;
    const bool bAcceptBefore = m_bHoverAcceptsDrop;
    const bool bButtonBefore = m_bOverButton;
    const bool bDragging = !m_mapDragged.empty();
    const OxaVec2 vecMouse = GetMouseLayoutPosition();

    m_bHoverAcceptsDrop = false;
    // Radians, 160 degrees or 250 in landscape. The offsets come to about (-1.03, 0.38) and
    // (-0.38, -1.03) in layout units, and after landscape's quarter turn both are the same place
    // in the view, up and to the side of the box by the same amounts.
    const float fAngle = s_bLandscape ? 4.3633232f : 2.7925268f;
    const OxaVec2 vecIconOffset(1.1f * std::cos(fAngle), 1.1f * std::sin(fAngle));
    m_pMessageGenerator = nullptr;
    CGenerator* pHover = nullptr;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_bHiddenByCollapse)
            continue;
        const OxaVec2 vecPosition = UpdateBoxPosition(*pGenerator);
        // The badge circle reaches into the box's own circle, so one pointer position can set both
        // a message generator and a hover generator. MouseDown and MouseUp test the message first.
        if (ShowsMessageIcon(*pGenerator) && BoxDistance(vecPosition + vecIconOffset, vecMouse) < c_fMessageIconRadius)
            m_pMessageGenerator = pGenerator;
        if (BoxDistance(vecPosition, vecMouse) < c_fBoxSelectRadius)
        {
            pHover = pGenerator;
            if (!bDragging || CanCarryChildGenerators(pGenerator))
            {
                m_bHoverAcceptsDrop = true;
                SetViewCursor(Qt::PointingHandCursor);
            }
        }
    }
    // A dragged box is no target for its own drag, so it does not count as hovered.
    if (pHover != nullptr && m_mapDragged.count(pHover) != 0)
        pHover = nullptr;
    m_pHoverGenerator = pHover;

    if (bDragging)
    {
        CGenerator* pFirstParent = nullptr;
        if (m_pDragCandidate != nullptr)
        {
            std::vector<CGenerator*> vecParents;
            m_pModel->GetParentGenerators(m_pDragCandidate, vecParents);
            // Only the first parent is looked at. The box cannot be dropped on it, as it already
            // hangs there.
            pFirstParent = vecParents.empty() ? nullptr : vecParents.front();
        }
        if (pHover != nullptr)
        {
            // Overrides what the loop stored, since the loop knows nothing of the current parent.
            m_bHoverAcceptsDrop = CanCarryChildGenerators(pHover) && pHover != pFirstParent;
            SetViewCursor(m_bHoverAcceptsDrop ? Qt::ClosedHandCursor : Qt::ForbiddenCursor);
        }
        else
            SetViewCursor(m_vecDropZones.empty() ? Qt::ForbiddenCursor : Qt::ClosedHandCursor);
    }
    else if (pHover == nullptr)
        SetViewCursor(Qt::ArrowCursor);

    // Also when a click on the badge forgot its generator since the last move: the tip goes with the pointer.
    if (m_pwGL != nullptr && (m_pMessageGenerator != pMessageBefore ||
                              (m_pMessageGenerator == nullptr && !m_pwGL->toolTip().isEmpty())))
    {
        const QString strTip = m_pMessageGenerator != nullptr ? MessageIconToolTip(*m_pMessageGenerator) : QString();
        m_pwGL->setToolTip(strTip);
        // Setting the widget's tool tip does not touch a tip already on screen, so that one is
        // hidden or replaced directly.
        if (strTip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), strTip, m_pwGL);
    }

    m_bOverButton = BoxDistance(vecMouse, m_vecButtonPos[0]) < c_fEditorButtonRadius ||
                    BoxDistance(vecMouse, m_vecButtonPos[1]) < c_fEditorButtonRadius;
    return m_pHoverGenerator != pHoverBefore || m_bHoverAcceptsDrop != bAcceptBefore ||
           m_bOverButton != bButtonBefore || m_pMessageGenerator != pMessageBefore;
}

void CGenerationEditor::SetViewCursor(int nCursorShape)
{
    // Hover updates call this on every mouse move, so the cursor is set only when its shape
    // differs.
    if (m_pwGL != nullptr && m_pwGL->cursor().shape() != static_cast<Qt::CursorShape>(nCursorShape))
        m_pwGL->setCursor(static_cast<Qt::CursorShape>(nCursorShape));
}

// Takes the release point in window pixels, unlike the layout positions used elsewhere. EndDrag
// turns the pixel rectangle into the band that is compared with the boxes. Control or Shift adds
// to the selection, otherwise the band replaces it, even when it catches nothing.
void CGenerationEditor::SelectInRubberBand(const OxaVec2& vecRelease)
{
    if (m_pModel == nullptr)
        return;
    OxaGridDef& grid = *m_cGrid.GetDef();
    grid.m_cZoom.x1 = vecRelease.x;
    grid.m_cZoom.y1 = vecRelease.y;
    SGridRect band = SGridRect::Empty();
    grid.EndDrag(&band);
    if (!g_pSysApp->IsControlDown() && !g_pSysApp->IsShiftDown())
        g_pSysApp->SelectAll(false);
    // Widens the band so that touching a box is enough, though only centres are tested: a band
    // from 2 to 5 becomes 1.3 to 5.7 and takes a box centred at 5.5.
    band.x0 -= 0.7f;
    band.y0 -= 0.7f;
    band.x1 += 0.7f;
    band.y1 += 0.7f;
    if (s_bLandscape)
        band = SGridRect{-band.y1, band.x0, -band.y0, band.x1};
    const auto inside = [&band](const OxaVec2& p)
    { return p.x > band.x0 && p.x < band.x1 && p.y > band.y0 && p.y < band.y1; };

    bool bAny = false;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_bHiddenByCollapse || !inside(UpdateBoxPosition(*pGenerator)))
            continue;
        // Edit mode is entered once, before the first box is selected, and not at all when the
        // band catches no box.
        if (!bAny)
            g_pSysApp->EnterGeneratorEditMode();
        bAny = true;
        pGenerator->SetSelected(true);
    }
    // Links count only when no box was caught, and by their midpoint, so a band across one end of
    // a link does not select it.
    if (!bAny)
        for (CLink* pLink : m_pModel->m_vecLinks)
            if (pLink != nullptr && pLink->GetSource() != nullptr && pLink->GetTarget() != nullptr &&
                inside((UpdateBoxPosition(*pLink->GetSource()) + UpdateBoxPosition(*pLink->GetTarget())) * 0.5f))
                pLink->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void CGenerationEditor::MouseDown(OxaMouseState& mouseState)
{
    if (m_pModel == nullptr)
        return;
    ForgetDeletedGenerators();
    const SMouseState& state = mouseState.GetRecord();
    // Kept until the next press: MouseMove and MouseUp measure the click distance from here.
    m_cMouseDownState.GetRecord() = state;
    m_cMouseState.GetRecord() = state;
    OxaGridDef& grid = *m_cGrid.GetDef();
    const int x = static_cast<int>(state.vecPosition.x);
    const int y = static_cast<int>(state.vecPosition.y);

    if (state.nButton == SMouseState::eButtonRight)
    {
        if (!g_pSysApp->IsAltNavigation() && !s_bMenuOpen)
        {
            s_bMenuOpen = true;
            grid.SetMousePosition(x, y);
            // Clears the old selection only for a press on an unselected box. On a selected box,
            // or on empty space, the selection stays and the menu applies to all of it.
            SelectAtMouse(m_pHoverGenerator != nullptr && !m_pHoverGenerator->IsSelected());
            RedrawGenerationEditor();
            std::vector<CGenerator*> vecSelected;
            m_pModel->GetSelectedGenerators(vecSelected);
            m_pModel->m_nSelectedGenerators = static_cast<int32_t>(vecSelected.size());
            if (!vecSelected.empty())
                ShowSelectionMenu(false);
            else
                ShowBackgroundMenu(false);
            s_bMenuOpen = false;
        }
    }
    else if (state.nButton == SMouseState::eButtonMiddle)
    {
        grid.SetMousePosition(x, y);
        grid.m_nDragMode = 0;
    }
    else if (state.nButton == SMouseState::eButtonLeft && m_pMessageGenerator == nullptr && m_pHotSpot == nullptr)
    {
        // Reached only when no badge or hot spot is under the pointer; for those the press does
        // nothing here and MouseUp does the work. The grid position must be current before
        // FindDragCandidate reads it.
        grid.SetMousePosition(x, y);
        if (!g_pSysApp->MouseAction(1))
        {
            FindDragCandidate();
            // Box drag and grid drag exclude each other: the grid drag begins only when no box was
            // armed. MouseUp ends mode 2 as a rubber band and mode 1 through EndDrag alone.
            if (!m_bDragCandidateFound)
                grid.BeginDrag(x, y, g_pSysApp->IsAltDown() ? 1 : 2);
        }
    }
    RedrawGenerationEditor();
    // In view coordinates, not turned for landscape.
    m_vecPressPos = grid.m_vecMouse;
}

// Updates hover and hot spot first, then does one thing by the buttons held: stretches the zoom
// rectangle, starts or continues a box drag, stretches the rubber band, pans or zooms. Returns
// whether the view needs a redraw.
bool CGenerationEditor::MouseMove(OxaMouseState& mouseState, bool& bRebase, float fDeltaX, float fDeltaY)
{
    if (m_pModel == nullptr)
        return false;
    ForgetDeletedGenerators();
    const SMouseState& state = mouseState.GetRecord();
    m_cMouseState.GetRecord() = state;
    if (std::fabs(fDeltaX) > c_fPointerJumpPixels)
        return false;
    OxaGridDef& grid = *m_cGrid.GetDef();
    const int x = static_cast<int>(state.vecPosition.x);
    const int y = static_cast<int>(state.vecPosition.y);
    grid.SetMousePosition(x, y);

    // Taken before UpdateHover replaces it, because the band branch below needs the box the
    // pointer was on before this move.
    CGenerator* pHoverBefore = m_pHoverGenerator;
    bool bRedraw = UpdateHover();
    const SHotSpot* pHotSpotBefore = m_pHotSpot;
    m_pHotSpot = nullptr;
    const OxaVec2 vecView = grid.m_vecMouse;
    // Searched from the back, so the last hot spot added wins where they overlap. The bounds are
    // in view coordinates. The kept pointer leads into m_vecHotSpots and must not outlive a change
    // to that container.
    for (auto it = m_vecHotSpots.rbegin(); it != m_vecHotSpots.rend(); ++it)
        if (vecView.x > it->x0 && vecView.x < it->x1 && vecView.y > it->y0 && vecView.y < it->y1)
        {
            m_pHotSpot = &*it;
            break;
        }

    const bool bPrimary = g_pSysApp->MouseAction(0);
    const bool bPan = g_pSysApp->MouseAction(1);
    const bool bRight = g_pSysApp->MouseAction(2);
    if (bRight && !bPrimary && !bPan && !g_pSysApp->IsAltNavigation())
    {
        grid.m_cZoom.x1 = static_cast<float>(x);
        grid.m_cZoom.y1 = static_cast<float>(y);
        bRedraw = true;
    }
    else if (bPrimary && !bPan && !bRight)
    {
        // While a box is armed and the pointer is still within the click distance, nothing moves
        // and no band is drawn.
        if (m_bDragCandidateFound && m_mapDragged.empty())
        {
            if (IsBeyondClickDistance(m_cMouseDownState.GetRecord().vecPosition, state.vecPosition))
            {
                BeginGeneratorDrag(GetMouseLayoutPosition());
                bRedraw = true;
            }
        }
        else if (!m_mapDragged.empty())
            bRedraw = true;
        else
        {
            // The free corner stays in window pixels here.
            grid.m_cZoom.x1 = static_cast<float>(x);
            grid.m_cZoom.y1 = static_cast<float>(y);
            bRedraw = true;
            if (pHoverBefore != nullptr)
            {
                std::vector<CGenerator*> vecSelected;
                m_pModel->GetSelectedGenerators(vecSelected);
                // Dragging from a box that was not armed, such as the root or one pressed near its
                // rim, reduces a selection of several to that box. Control or Shift keeps the
                // selection and only drops the hover.
                if (vecSelected.size() >= 2)
                {
                    if (g_pSysApp->IsControlDown() || g_pSysApp->IsShiftDown())
                        m_pHoverGenerator = nullptr;
                    else
                    {
                        m_pModel->SelectAll(false);
                        pHoverBefore->SetSelected(true);
                    }
                }
            }
        }
    }
    else if (g_pSysApp->IsPanGesture(true))
    {
        float dx = std::trunc(fDeltaX);
        float dy = std::trunc(fDeltaY);
        if (g_bReversePanning)
        {
            dx = -dx;
            dy = -dy;
        }
        if (grid.m_nMapWidth > 0 && grid.m_nMapHeight > 0)
        {
            SGridRect view = grid.m_cView;
            // Turns pixels into view units, with the sign reversed so that the content follows the
            // pointer: 10 pixels right on a 400 pixel map showing 20 units shifts the view by
            // -0.5.
            const float fShiftX = (view.x1 - view.x0) * -dx / static_cast<float>(grid.m_nMapWidth);
            const float fShiftY = (view.y1 - view.y0) * -dy / static_cast<float>(grid.m_nMapHeight);
            view = SGridRect{view.x0 + fShiftX, view.y0 + fShiftY, view.x1 + fShiftX, view.y1 + fShiftY};
            if (view.IsValid())
            {
                const float e = grid.m_fZoomThreshhold;
                bool bWidened = false;
                if (view.x1 - view.x0 < e)
                {
                    // Grows both sides equally so that the centre stays. With a minimum of 2 and a
                    // width of 1 each side gains 0.502, giving 2.004; the small surplus keeps
                    // rounding from leaving the view below the minimum.
                    const float fGrow = (e - (view.x1 - view.x0)) / 2.0f + 0.001f * e;
                    view.x0 -= fGrow;
                    view.x1 += fGrow;
                    bWidened = true;
                }
                if (view.y1 - view.y0 < e)
                {
                    const float fGrow = (e - (view.y1 - view.y0)) / 2.0f + 0.001f * e;
                    view.y0 -= fGrow;
                    view.y1 += fGrow;
                    bWidened = true;
                }
                grid.m_cView = view;
                // Widening one axis alone changes the proportions, so the aspect is fitted again,
                // after the new view has been stored in the grid.
                if (bWidened)
                    grid.FitToWindowAspect();
            }
        }
        bRedraw = true;
    }
    else if (g_pSysApp->IsZoomGesture(true))
    {
        const int dx = static_cast<int>(std::trunc(fDeltaX));
        int dz = static_cast<int>(std::trunc(fDeltaY));
        // This flips only the vertical part, while the reverse setting below flips both, so with
        // both active the vertical part is back to its original sign.
        if (g_pSysApp->IsControlSchemeTwo())
            dz = -dz;
        if (g_bReverseZooming)
            grid.Zoom(-dx, -dz);
        else
            grid.Zoom(dx, dz);
        bRedraw = true;
    }

    const OxaVec2 vecLayout = GetMouseLayoutPosition();
    // Levels are four layout units high with borders at 2, 6, 10: y 1.9 is level 0 and y 2 is
    // level 1. Truncation goes toward zero, so level 0 also covers everything down to just above
    // -6.
    const int nLevel = static_cast<int>(std::trunc((vecLayout.y + 2.0f) * 0.25f));
    if (nLevel != m_nMouseLevel)
    {
        m_nMouseLevel = nLevel;
        bRedraw = true;
        // Drop zones depend on the level under the pointer, so during a drag they are rebuilt on a
        // level change and not on every move.
        if (!m_mapDragged.empty())
            UpdateDropZones();
    }
    return bRedraw || m_pHotSpot != pHotSpotBefore;
}

// A left release goes to the first that applies: message badge, hot spot, running box drag, then
// click or rubber band. Each release, whatever the button, ends with EndGeneratorDrag.
void CGenerationEditor::MouseUp(OxaMouseState& mouseState)
{
    if (m_pModel == nullptr)
        return;
    ForgetDeletedGenerators();
    const SMouseState& state = mouseState.GetRecord();
    m_cMouseState.GetRecord() = state;
    SetViewCursor(Qt::ArrowCursor);
    OxaGridDef& grid = *m_cGrid.GetDef();
    const int x = static_cast<int>(state.vecPosition.x);
    const int y = static_cast<int>(state.vecPosition.y);

    if (state.nButton == SMouseState::eButtonMiddle)
        grid.m_nDragMode = 0;
    else if (state.nButton == SMouseState::eButtonLeft)
    {
        if (m_pMessageGenerator != nullptr)
        {
            CTreeWindow* pWindow = GetActiveTreeWindow();
            if (pWindow != nullptr && !g_pSysApp->IsControlDown() && !g_pSysApp->IsShiftDown())
                g_pSysApp->SelectAll(false);
            m_pMessageGenerator->SetSelected(true);
            if (pWindow != nullptr)
                if (auto* pDialog = dynamic_cast<CErrorDialog*>(pWindow->m_pMessagesDialog))
                {
                    std::vector<CGenerator*> vecSelected;
                    m_pModel->GetSelectedGenerators(vecSelected);
                    // The dialog gets the whole selection, so with Control or Shift it lists the
                    // messages of the boxes selected before as well.
                    pDialog->SetObjects(std::vector<CGrovanithBaseObject*>(vecSelected.begin(), vecSelected.end()));
                    pDialog->UpdateMessages();
                    const QRect rect = pDialog->geometry();
                    const int nWidth = rect.right() - rect.left();
                    const int nHeight = rect.bottom() - rect.top();
                    // Centres the dialog on the pointer. QRect's right edge is left + width - 1,
                    // so a width of 400 gives 399, and adding 1 before halving yields 200.
                    pDialog->move(QCursor::pos() - QPoint((nWidth + 1) / 2, (nHeight + 1) / 2));
                    pDialog->show();
                }
            // Forgotten until the next mouse move finds the badge again; UpdateHover then also
            // takes care of the tip.
            m_pMessageGenerator = nullptr;
        }
        else if (m_pHotSpot != nullptr)
        {
            if (!g_pSysApp->IsControlDown())
                g_pSysApp->SelectAll(false);
            if (m_pHotSpot->m_pObject != nullptr)
                m_pHotSpot->m_pObject->SetSelected(true);
            g_pSysApp->ActivateTreeWindow(nullptr);
            RedrawGenerationEditor();
            g_pSysApp->RequestRedrawAll();
        }
        else if (!m_mapDragged.empty())
        {
            // The drop position is read back from the grid, so the grid must learn the release
            // point first.
            grid.SetMousePosition(x, y);
            DropDraggedGenerators(GetMouseLayoutPosition());
        }
        else
        {
            const bool bClick = !IsBeyondClickDistance(m_cMouseDownState.GetRecord().vecPosition, state.vecPosition);
            // SelectAtMouse runs only for a click without Alt, because of the order of the
            // conditions.
            const bool bClicked = bClick && !g_pSysApp->IsAltDown() && SelectAtMouse(true);
            if (grid.m_nDragMode == 1)
                grid.EndDrag();
            else if (grid.m_nDragMode == 2 && !bClicked && !bClick)
            {
                grid.SetMousePosition(x, y);
                // Needs the grid drag still open, as it ends the drag itself to obtain the band;
                // the mode is reset only afterwards.
                SelectInRubberBand(state.vecPosition);
                grid.m_nDragMode = 0;
            }
            else
                grid.m_nDragMode = 0;
            if (bClicked)
                g_pSysApp->RequestRedrawAll();
        }
    }

    RedrawGenerationEditor();
    EndGeneratorDrag();
}

// On empty space it shows the whole graph, with Control it selects all alike, and otherwise it
// collapses or expands the box. A box without children keeps its state, but the layout and
// animation still start anew.
void CGenerationEditor::MouseDoubleClick(OxaMouseState& mouseState)
{
    if (m_pModel == nullptr)
        return;
    ForgetDeletedGenerators();
    if (m_pHoverGenerator == nullptr)
    {
        ZoomAll();
        return;
    }
    if (g_pSysApp->IsControlDown())
    {
        SlotSelectAllLike();
        return;
    }
    std::vector<CGenerator*> vecChildren;
    m_pModel->GetChildGenerators(m_pHoverGenerator, vecChildren);
    if (!vecChildren.empty())
    {
        m_pHoverGenerator->m_bCollapsed = !m_pHoverGenerator->m_bCollapsed;
        // The children receive the parent's present place in the animation together with the new
        // collapsed state, so the flag has to be toggled before this loop.
        const OxaVec2 vecPosition = UpdateBoxPosition(*m_pHoverGenerator);
        for (CGenerator* pChild : vecChildren)
            if (pChild != nullptr)
                pChild->SetHiddenByCollapse(m_pHoverGenerator->m_bCollapsed, vecPosition);
    }
    LayoutGraph();
    RestartAnimation();
    RedrawGenerationEditor();
}

void CGenerationEditor::MouseWheel(OxaMouseState& mouseState, int nDelta)
{
    if (m_pModel == nullptr)
        return;
    // The sign is positive when the reverse setting and the alternate scheme are both on or both
    // off, so either one alone reverses the wheel. A delta of 120 zooms by 30 or -30, and deltas
    // below 4 in size come out as 0.
    const int nDivisor = g_bReverseZooming == g_pSysApp->IsAlternateControlScheme() ? 4 : -4;
    m_cGrid.GetDef()->Zoom(0, static_cast<int16_t>(nDelta) / nDivisor);
    RedrawGenerationEditor();
}

void CGenerationEditor::KeyPress(QKeyEvent* pEvent)
{
    if (m_pModel == nullptr || pEvent == nullptr)
        return;
    ForgetDeletedGenerators();
    const bool bControl = pEvent->modifiers().testFlag(Qt::ControlModifier);
    const bool bShift = pEvent->modifiers().testFlag(Qt::ShiftModifier);
    CTreeModel& model = *m_pModel;
    switch (pEvent->key())
    {
    case Qt::Key_A:
        ZoomAll();
        break;
    case Qt::Key_C:
        if (bControl)
            SlotCopy();
        else
            model.ConcealOuterLevel();
        break;
    case Qt::Key_D:
        if (bControl)
            SlotDuplicate();
        else if (bShift)
            SlotSelectAllDescendants();
        break;
    case Qt::Key_E:
    case Qt::Key_Q:
    case Qt::Key_R:
    case Qt::Key_W:
    case Qt::Key_Tab:
        // These keys belong to the tree window, which gets the event unchanged; with no active
        // tree window they do nothing.
        if (CTreeWindow* pWindow = GetActiveTreeWindow())
            static_cast<CQtGuiLayer*>(pWindow)->KeyPress(pEvent);
        break;
    case Qt::Key_H:
        SlotToggleVisibility();
        break;
    case Qt::Key_I:
        model.ApplyVisibilityAction(1);
        break;
    case Qt::Key_L:
        if (bShift)
            SlotSelectAllLike();
        else
            model.ToggleHandDrawnSource(model.m_vecGenerators.cbegin(), model.m_vecGenerators.cend());
        break;
    case Qt::Key_T:
        model.ToggleHandDrawnTarget();
        break;
    case Qt::Key_V:
        // Control with Shift must be tested before Control alone, which would match as well and
        // paste in the ordinary way.
        if (bControl && bShift)
            SlotPasteInto();
        else if (bControl)
            SlotPaste();
        break;
    case Qt::Key_X:
        if (bControl)
            SlotCut();
        else
            model.ExposeNextLevel();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        SlotDelete();
        break;
    case Qt::Key_Left:
        // The arrow codes are the same in both orientations; nothing here turns them for
        // landscape.
        model.SelectRelative(2);
        break;
    case Qt::Key_Up:
        model.SelectRelative(4);
        break;
    case Qt::Key_Right:
        model.SelectRelative(1);
        break;
    case Qt::Key_Down:
        model.SelectRelative(0);
        break;
    case Qt::Key_F2:
        g_pSysApp->RenameDialog();
        break;
    default:
        break;
    }
    // Runs for every key, also one the table does not know.
    RedrawGenerationEditor();
}
