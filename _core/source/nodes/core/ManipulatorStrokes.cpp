// What the manipulator does with the positions of a press in the freehand tools: paint strokes with their dabs (in
// the node's own paint coordinates or on its unwrapped geometry), brush vertex selection, trim stroke points, and
// the group a click placement gets.
#include "nodes/core/NodeManipulator.h"

#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/Skin.h"
#include "nodes/core/UnwrappedPainting.h"
#include "nodes/core/VertexEditor.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fStrokeTurn = 6.2831853f;
using EStrokeMap = SNodeEditData::EPaintMap;
// The order is part of the contract: PaintInParameterSpace uses entries 0 to 2 as the adjustable
// channels, entry 3 as the weight, and entries 4 to 6 as the painted colour layer.
constexpr EStrokeMap c_aeStrokeColorMaps[7] = {EStrokeMap::ePaintRed,      EStrokeMap::ePaintGreen,      EStrokeMap::ePaintBlue,     EStrokeMap::ePaintWeight,
                                   EStrokeMap::ePaintRedPaint, EStrokeMap::ePaintGreenPaint, EStrokeMap::ePaintBluePaint};

// Falloff weight of a normalised distance d for the falloff f.
float StrokeFalloffWeight(float d, float f)
{
    return d <= 1.0f - f ? 1.0f : 1.0f - (d - (1.0f - f)) / f;
}
} // namespace

const char* CNodeManipulator::GetPaintUndoText(int nMode)
{
    switch (nMode)
    {
    case 0:
        return "Paint displacement";
    case 1:
        return "Paint feature vertices";
    case 2:
        return "Paint vertex colors";
    default:
        return "";
    }
}

// Starts a stroke but paints nothing; the dabs come from PaintDab. If the node, tool or mode does
// not fit, m_bPainting is left untouched. The undo state is saved once here, before the first dab,
// so that a whole stroke is undone in one step.
void CNodeManipulator::BeginPaintStroke()
{
    CNode* pNode = EditNode();
    if (pNode == nullptr || m_eFreehandTool != c_nPaintTool || !AcceptsPaintMode(*pNode, m_ePaintMode))
        return;
    // Each paint mode has its own operation, copied here so that the dabs of the stroke read a
    // single member.
    m_ePaintOperation = m_aePaintOperation[m_ePaintMode];
    pNode->PreparePaintBuffers(m_ePaintMode);
    m_bPainting = true;
    g_pSysApp->SaveUndoState(pNode, GetPaintUndoText(m_ePaintMode), false);
    m_bFirstDab = true;
}

// Routes a drag to the first activity that claims it: painting, brush selection with space held, a
// running stroke, and last a handle drag. The order matters because a drag goes to just one of
// them. A null view keeps the one stored by an earlier call.
bool CNodeManipulator::OnMouseDrag(const SViewState* pView, int nX, int nY, int nDeltaX, int nDeltaY)
{
    if (pView != nullptr)
        m_view = *pView;
    if (m_bPainting)
        return PaintDab(m_view, nX, nY);
    if (m_eEditMode == c_nFreehandEdit && m_eFreehandTool == c_nVertexEditTool && g_pSysApp->IsSpaceDown())
        return BrushSelect(&m_view, nX, nY);
    if (m_bStrokeActive)
    {
        const OxaVec2 vecPoint(static_cast<float>(nX), static_cast<float>(nY));
        if (!m_vecStrokePoints.empty())
        {
            const OxaVec2 d = vecPoint - m_vecStrokePoints.back();
            // Compares squared lengths, so points within 4 pixels of the last one are dropped
            // without a square root. A move of (3, 2) gives 13 and is dropped, while (4, 1) gives
            // 17 and is kept. The drag still counts as handled.
            if (d.x * d.x + d.y * d.y <= 16.0f)
                return true;
        }
        m_vecStrokePoints.push_back(vecPoint);
        // The box grows with each stored point as minimum x, minimum y, maximum x, maximum y.
        m_boxStroke[0] = std::min(m_boxStroke[0], vecPoint.x);
        m_boxStroke[1] = std::min(m_boxStroke[1], vecPoint.y);
        m_boxStroke[2] = std::max(m_boxStroke[2], vecPoint.x);
        m_boxStroke[3] = std::max(m_boxStroke[3], vecPoint.y);
        return true;
    }
    return DragHandle(nX, nY, nDeltaX, nDeltaY);
}

// Moves the brush under the mouse and, during a stroke, applies one dab where the mouse ray hits
// the model. Outside a stroke it stops after placing the brush and returns false.
bool CNodeManipulator::PaintDab(const SViewState& view, int nX, int nY)
{
    CNode* pNode = EditNode();
    if (pNode == nullptr || (m_eFreehandTool == c_nPaintTool && !AcceptsPaintMode(*pNode, m_ePaintMode)))
        return false;
    // OnMouseDrag passes m_view itself by reference. The copy keeps the ray below on the view this
    // call began with, even if m_view is changed in between.
    const SViewState viewCopy = view;
    PlaceBrushAtMouse(nX, nY, &viewCopy);
    if (!m_bPainting)
        return false;
    OxaVec3 vecOrigin;
    OxaVec3 vecDirection;
    if (!GetWindowRay(viewCopy, nX, nY, vecOrigin, vecDirection) || !m_pModel->m_cEditRayCast.IsReady())
        return false;
    SRayCastHit sHit;
    SSkinVertex sVertex;
    if (!m_pModel->m_cEditRayCast.CastRay(vecOrigin, vecDirection, sHit, sVertex, nullptr))
        return false;
    const OxaVec3 vecHit = sHit.m_vecPoint;
    // The sign carries the direction and the size carries the amount: mouse action 2 turns adding
    // into subtracting.
    float s = m_fBrushStrength;
    if (g_pSysApp->MouseAction(2))
        s = -s;
    const float R = m_fBrushScale * m_fBrushSize * c_fStrokeTurn * 0.25f;
    // The first dab of a stroke skips the distance test, because m_vecLastDab still holds a point
    // from an earlier stroke.
    if (!m_bFirstDab && (m_vecLastDab - vecHit).Length() >= R)
        return m_bPainting;

    if (pNode->GetPaintSkin(0) != nullptr)
    {
        // The edit data has to exist before either way of painting; PaintInParameterSpace
        // dereferences it without a check.
        if (pNode->m_pEditData == nullptr)
            pNode->m_pEditData = new SNodeEditData;
        bool bPainted = false;
        if (pNode->PaintsInParameterSpace())
        {
            OxaVec2 vecUv;
            float fVScale = 1.0f;
            OxaVec3 vecNormal;
            // The outputs are looked at after the call has succeeded, thanks to the short circuit.
            // The scale must be finite and above zero because it becomes a divisor, and a NaN
            // coordinate must not be converted to a texel index.
            bPainted = pNode->GetPaintCoordinates(static_cast<int>(sHit.m_uiFirstIndex), vecUv, fVScale, vecNormal,
                                                  sHit.m_fU, sHit.m_fV) &&
                       std::isfinite(vecUv.x) && std::isfinite(vecUv.y) && std::isfinite(fVScale) && fVScale > 0.0f;
            if (bPainted)
                PaintInParameterSpace(*pNode, vecUv, fVScale, s);
        }
        else
        {
            // Here the dab works with the world hit point and the world radius R, not with texels,
            // and the signed strength is handed on as it is.
            SPaintDab sDab;
            sDab.m_nMode = m_ePaintMode;
            sDab.m_nOperation = m_ePaintOperation;
            sDab.m_vecHit = vecHit;
            sDab.m_fRadius = R;
            sDab.m_fStrength = s;
            sDab.m_fFalloff = m_fBrushFalloff;
            sDab.m_fSetValue = m_fPaintSetValue;
            std::copy(m_colPaintSet, m_colPaintSet + 3, sDab.m_afSetColor);
            sDab.m_nChannels = m_nPaintChannels;
            bPainted = pNode->PaintOnUnwrappedGeometry(sDab);
        }
        // A failed paint coordinate or an unstarted caster paints nothing and asks for no recomputation.
        if (bPainted)
            pNode->InvalidateGeometry();
    }
    m_vecLastDab = vecHit;
    m_bFirstDab = false;
    return m_bPainting;
}

// Paints an ellipse of texels straight into the node's maps. Smoothing takes two passes over the
// same texels, first to average and then to blend; the other operations take one.
void CNodeManipulator::PaintInParameterSpace(CNode& node, const OxaVec2& vecUv, float fVScale, float s)
{
    bool bWrapU = false;
    bool bWrapV = false;
    node.GetPaintWrap(bWrapU, bWrapV);
    const int ru = static_cast<int>(m_fBrushSize * 0.25f * static_cast<float>(c_nPaintMapSize));
    // The V radius is divided by the scale so that the dab keeps its proportions on the surface.
    // With a map size of 1024, a brush size of 0.1 gives ru = 25, and a scale of 2 gives rv = 13.
    // A brush too small to cover a texel paints nothing.
    const int rv = static_cast<int>(static_cast<float>(ru) / fVScale + 0.5f);
    if (ru <= 0 || rv <= 0)
        return;
    // Coordinates 0 and 1 land on the first and last texel, 0 and 1023, so both edges of a
    // wrapping map stand for the same place. The distance correction at the seam below follows
    // from this.
    const int cu = static_cast<int>(vecUv.x * 1023.0f + 0.5f);
    const int cv = static_cast<int>(vecUv.y * 1023.0f + 0.5f);
    const float f = m_fBrushFalloff;
    SNodeEditData& sData = *node.m_pEditData;
    // Comes before the pointers are collected, because the passes below index the map data without
    // a bounds check.
    sData.AllocatePaintBuffers(m_ePaintMode);

    std::vector<SPaintBuffer*> vecMaps;
    if (m_ePaintMode == 0)
        vecMaps.push_back(&sData.m_aPaintMaps[EStrokeMap::ePaintDisplacement]);
    else if (m_ePaintMode == 1)
        vecMaps.push_back(&sData.m_aPaintMaps[EStrokeMap::ePaintVertices]);
    else if (m_ePaintMode == 2)
        for (const EStrokeMap eMap : c_aeStrokeColorMaps)
            vecMaps.push_back(&sData.m_aPaintMaps[eMap]);
    else
        return;

    // Visits every texel of the dab's ellipse with its normalised distance.
    const auto forEachTexel = [&](const auto& fnVisit) {
        for (int i = cu - ru; i <= cu + ru; ++i)
        {
            if ((i < 0 || i > 1023) && !bWrapU)
                continue;
            const int wi = i < 0 ? i + 1024 : (i > 1023 ? i - 1024 : i);
            // One wrap is the limit. With a very large brush an index such as -1100 becomes -76
            // and is dropped here instead of reaching outside the map.
            if (wi < 0 || wi > 1023)
                continue;
            // Crossing the seam costs no distance, since texels 0 and 1023 are the same place.
            // With cu = 0 and i = -1 the texel is 1023 and du is 0 + 1 - 1 = 0; with cu = 1023 and
            // i = 1024 the texel is 0 and du is again 0.
            const float du = static_cast<float>(cu - i - (i < 0 ? 1 : 0) + (i > 1023 ? 1 : 0));
            for (int j = cv - rv; j <= cv + rv; ++j)
            {
                if ((j < 0 || j > 1023) && !bWrapV)
                    continue;
                const int wj = j < 0 ? j + 1024 : (j > 1023 ? j - 1024 : j);
                if (wj < 0 || wj > 1023)
                    continue;
                const float dv = static_cast<float>(cv - j - (j < 0 ? 1 : 0) + (j > 1023 ? 1 : 0));
                // Dividing by the radius plus one keeps the outermost texel inside the dab: for ru
                // = 25 the edge lies at 25 / 26, about 0.96. The corners of the rectangle exceed 1
                // and are skipped.
                const float a = du / static_cast<float>(ru + 1);
                const float b = dv / static_cast<float>(rv + 1);
                const float d = std::sqrt(a * a + b * b);
                if (d > 1.0f)
                    continue;
                fnVisit(static_cast<size_t>(wj) * c_nPaintMapSize + static_cast<size_t>(wi), d);
            }
        }
    };

    std::vector<float> vecAverage(vecMaps.size(), 0.0f);
    // The average has to be finished before the second pass writes anything, or texels already
    // smoothed would feed into it.
    if (m_ePaintOperation == 1)
    {
        std::vector<double> vecSum(vecMaps.size(), 0.0);
        double dWeight = 0.0;
        forEachTexel([&](size_t n, float d) {
            // The squared distance makes the averaging weight broader than the painting weight. At
            // d = 0.7 and f = 0.5 it is still 1, since 0.49 is within the plateau, while the
            // painting pass uses 0.6 there.
            const float w = StrokeFalloffWeight(d * d, f);
            for (size_t k = 0; k < vecMaps.size(); ++k)
                vecSum[k] += w * vecMaps[k]->m_vecData[n];
            dWeight += w;
        });
        if (dWeight > 0.0)
            for (size_t k = 0; k < vecMaps.size(); ++k)
                vecAverage[k] = static_cast<float>(vecSum[k] / dWeight);
    }

    const float fAbs = std::fabs(s);
    forEachTexel([&](size_t n, float d) {
        const float w = StrokeFalloffWeight(d, f);
        if (m_ePaintMode != 2)
        {
            float& fValue = vecMaps[0]->m_vecData[n];
            // One dab moves a value by at most 0.005, or blends it by at most that fraction, so
            // the effect builds up over many dabs. The sign of s counts only when adding; the
            // blends towards the average, the set value and zero use the amount alone.
            const float X = std::clamp(w * fAbs, 0.0f, 1.0f) * 0.005f;
            switch (m_ePaintOperation)
            {
            case 0:
                fValue += s > 0.0f ? X : -X;
                break;
            case 1:
                fValue += (vecAverage[0] - fValue) * X;
                break;
            case 2:
                fValue += (m_fPaintSetValue - fValue) * X;
                break;
            case 3:
                fValue -= fValue * X;
                break;
            default:
                break;
            }
            return;
        }
        // Colour follows the cube of the strength, which gives finer control at the low end: 0.5
        // gives 0.125 at full weight.
        const float X = std::clamp(w * s * s * fAbs, 0.0f, 1.0f);
        float& A = vecMaps[3]->m_vecData[n];
        switch (m_ePaintOperation)
        {
        case 0:
            for (int c = 0; c < 3; ++c)
                if ((m_nPaintChannels & (1 << c)) != 0)
                    vecMaps[static_cast<size_t>(c)]->m_vecData[n] += s > 0.0f ? X : -X;
            // Adjusting the channels also fades the painted layer's weight by the same fraction.
            A = std::clamp(A - A * X, 0.0f, 1.0f);
            break;
        case 1:
            for (size_t k = 0; k < 7; ++k)
            {
                float& fValue = vecMaps[k]->m_vecData[n];
                fValue += (vecAverage[k] - fValue) * X;
            }
            break;
        case 2:
        {
            // Lays the set colour over the existing layer like a translucent coat. With A = 0.5, X
            // = 0.5, a layer value of 0 and a set value of 1, the new weight is 0.75 and the layer
            // becomes 0.5 / 0.75, about 0.67. Weight and blend both zero would divide by zero,
            // hence the test.
            const float fNew = A * (1.0f - X) + X;
            if (fNew > 0.0f)
            {
                for (int c = 0; c < 3; ++c)
                {
                    float& fLayer = vecMaps[static_cast<size_t>(4 + c)]->m_vecData[n];
                    fLayer = (m_colPaintSet[c] * X + A * fLayer * (1.0f - X)) / fNew;
                }
                // Stored last, because the three layer values above need the old weight.
                A = fNew;
            }
            break;
        }
        case 3:
            for (size_t k = 0; k < 7; ++k)
            {
                float& fValue = vecMaps[k]->m_vecData[n];
                fValue -= fValue * X;
            }
            break;
        default:
            break;
        }
    });
}

// Starts a brush selection. The undo state is saved before the old selection is cleared, so undo
// can bring it back. A plain press starts afresh, while Ctrl, Shift, Alt or mouse action 2 keeps
// what is selected.
void CNodeManipulator::BeginBrushSelect(const SViewState* pView, int nX, int nY)
{
    CNode* pNode = EditNode();
    if (pNode == nullptr)
        return;
    g_pSysApp->SaveUndoState(pNode, "Brush select", false);
    if (!g_pSysApp->IsControlDown() && !g_pSysApp->IsShiftDown() && !g_pSysApp->IsAltDown() &&
        !g_pSysApp->MouseAction(2))
    {
        pNode->EnsureEditData();
        if (CVertexEditor* pEditor = pNode->GetVertexEditor(m_nVertexEditSkin, m_nVertexEditLod, true))
        {
            for (SVertexState& sState : pEditor->m_vecStates)
            {
                sState.bSelected = false;
                sState.fStrength = 0.0f;
            }
            pEditor->m_nSelectedCount = 0;
            pEditor->UpdateInfoText();
        }
    }
    // A negative depth means that no dab has been applied yet. It lifts the spacing rule for the
    // first dab and keeps a first miss from selecting at an old depth.
    m_fLastSelectDepth = -1.0f;
    BrushSelect(pView, nX, nY);
}

void CNodeManipulator::SelectAt(CVertexEditor& editor, const OxaVec3& vecCentre, float fDepth, float fRadius)
{
    // Ctrl or Shift overrides Alt and mouse action 2, so holding Alt and Shift together selects.
    const bool bDeselect =
        (g_pSysApp->IsAltDown() || g_pSysApp->MouseAction(2)) && !g_pSysApp->IsControlDown() && !g_pSysApp->IsShiftDown();
    editor.SelectWithinRadius(vecCentre, m_view.m_vecViewDirection, bDeselect, fRadius);
    // Recorded for the next BrushSelect call, which measures the spacing from this centre and
    // falls back on this depth when its ray misses.
    m_vecLastSelectCentre = vecCentre;
    m_fLastSelectDepth = fDepth;
}

// Applies the selection brush at the mouse: at the surface when the ray hits, otherwise at the
// depth of the last dab. Once an editor is found it returns true even if nothing was selected, so
// the drag counts as handled.
bool CNodeManipulator::BrushSelect(const SViewState* pView, int nX, int nY)
{
    CNode* pNode = EditNode();
    if (pNode == nullptr)
        return false;
    if (pView != nullptr)
        m_view = *pView;
    pNode->EnsureEditData();
    CVertexEditor* pEditor = pNode->GetVertexEditor(m_nVertexEditSkin, m_nVertexEditLod, true);
    if (pEditor == nullptr)
        return false;
    m_bSelecting = true;
    // A brush size of 0 to 1 maps to 10 to 200 pixels on screen; 0.5 gives 105.
    const float fPixels = m_fSelectionBrushSize * 190.0f + 10.0f;
    OxaVec3 vecOrigin;
    OxaVec3 vecDirection;
    if (!GetWindowRay(m_view, nX, nY, vecOrigin, vecDirection))
        return true;
    OxaVec3 vecEdgeOrigin;
    OxaVec3 vecEdgeDirection;
    const double dEdgeX = std::trunc(static_cast<double>(nX) + fPixels);
    // The world radius at depth D: where the ray through the brush's edge lies at that distance.
    const auto radiusAt = [&](const OxaVec3& vecCentre, float fDepth, float& fRadius) {
        if (!GetWindowRay(m_view, dEdgeX, nY, vecEdgeOrigin, vecEdgeDirection))
            return false;
        fRadius = (vecEdgeOrigin + vecEdgeDirection * fDepth - vecCentre).Length();
        return true;
    };
    SRayCastHit sHit;
    SSkinVertex sVertex;
    if (m_pModel->m_cEditRayCast.IsReady() &&
        m_pModel->m_cEditRayCast.CastRay(vecOrigin, vecDirection, sHit, sVertex, nullptr))
    {
        const OxaVec3 H = sHit.m_vecPoint;
        const float D = (H - m_view.m_vecCameraPosition).Length();
        float r = 0.0f;
        if (!radiusAt(H, D, r))
            return true;
        // The spacing rule as the editor's option has it: a brush at twice its radius or more from the last one
        // applies nothing.
        if (!(m_fLastSelectDepth >= 0.0f && pEditor->m_bSpacing && 2.0f * r <= (H - m_vecLastSelectCentre).Length()))
            SelectAt(*pEditor, H, D, r);
        g_pSysApp->RequestRedrawAll();
        return true;
    }
    // Off the model the brush goes on at the last dab's distance along the ray, so a stroke can
    // pass over gaps and silhouettes. The spacing rule is not applied on this path.
    if (m_fLastSelectDepth > 0.0f)
    {
        const OxaVec3 H = vecOrigin + vecDirection * m_fLastSelectDepth;
        float r = 0.0f;
        if (!radiusAt(H, m_fLastSelectDepth, r))
            return true;
        SelectAt(*pEditor, H, m_fLastSelectDepth, r);
        g_pSysApp->RequestRedrawAll();
    }
    return true;
}

// Chooses the group number for a click placement, with 0 meaning that there is none. The tests run
// from the most specific to the most general, and an explicitly set next group wins over all of
// them.
int CNodeManipulator::GetClickPlaceGroup(CNode* pClicked)
{
    if (m_nNextClickGroup != 0)
        return m_nNextClickGroup;
    if (pClicked == nullptr)
        return 0;
    CGenerator* pClickedGenerator = pClicked->GetGenerator();
    CNode* pSelected = EditNode();
    if (pSelected == nullptr)
        return pClickedGenerator != nullptr ? pClickedGenerator->m_nLastClickGroup : 0;
    CGenerator* pOwn = pSelected->GetGenerator();
    CGenerator* pParent = nullptr;
    // The first link that ends in the selected node's generator decides its parent; later links to
    // it are not looked at.
    for (CLink* pLink : m_pModel->m_vecLinks)
        if (pLink != nullptr && pLink->GetTarget() == pOwn)
        {
            pParent = pLink->GetSource();
            break;
        }
    // A generator counts as a user of a group just when its template supports click placement and
    // it has the property, so a number left in another kind of generator does not block that
    // group.
    const auto usesGroup = [](const CGenerator* pGenerator, int n) {
        return pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
               pGenerator->m_pTemplateNode->SupportsClickPlacement() && pGenerator->m_pClickPlace != nullptr &&
               pGenerator->m_pClickPlace->GetClampedInt() == n;
    };
    // The selected node is a child of the clicked one, so it keeps its own group if it has one and
    // otherwise receives the lowest number from 1 to 9 that no sibling uses. With 1, 2 and 4 taken
    // it gets 3; with all nine taken the result is 0.
    if (pParent != nullptr && pParent == pClickedGenerator && pOwn != nullptr)
    {
        if (pOwn->m_pTemplateNode != nullptr && pOwn->m_pTemplateNode->SupportsClickPlacement() &&
            pOwn->m_pClickPlace != nullptr && pOwn->m_pClickPlace->GetClampedInt() > 0)
            return pOwn->m_pClickPlace->GetClampedInt();
        std::vector<CGenerator*> vecSiblings;
        m_pModel->GetChildGenerators(pClickedGenerator, vecSiblings);
        int n = 0;
        for (int k = 1; k <= 9 && n == 0; ++k)
            if (std::none_of(vecSiblings.begin(), vecSiblings.end(),
                             [&](const CGenerator* pSibling) { return usesGroup(pSibling, k); }))
                n = k;
        if (n == 0)
            return 0;
        // The chosen number is written back, so the next click finds it as the node's own group.
        // This makes the query change the model when the child had no group.
        if (pOwn->m_pClickPlace != nullptr && pOwn->m_pClickPlace->GetClampedInt() != n)
            pOwn->m_pClickPlace->SetClampedInt(n);
        return n;
    }
    if (pSelected == pClicked)
        return pClickedGenerator != nullptr ? pClickedGenerator->m_nLastClickGroup : 0;
    // Two different nodes of the same generator, neither a child of the other's generator, use
    // group 1.
    if (pOwn != nullptr && pOwn == pClickedGenerator)
        return 1;
    g_pSysApp->Print("<warning>The selected node is not a child of the clicked node.  No new nodes added.\n");
    return 0;
}
