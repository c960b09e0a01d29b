/*
 * Sets up the generation editor's view, times its box animation and moves the view over the graph;
 * layout, drawing and input are only called or declared here. Settings come in with the
 * constructor, the grid is prepared once graphics are ready, and Resize keeps the view at the
 * window's proportions. Restarting the animation sets a time window that IsAnimating turns into
 * one shared fraction, and RevealSelectedBoxes uses that fraction to place the selected boxes. The
 * orientation flag decides whether layout positions are turned before they reach the grid.
 */
#include "generation_editor/GenerationEditor.h"

#include "property_pane/MiniColorDialog.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/OxaSysApp.h"

#include <QDir>
#include <QSettings>

#include <cmath>
#include <limits>

bool CGenerationEditor::s_bLandscape = false;
bool CGenerationEditor::s_bAutoOrient = true;
bool CGenerationEditor::s_bShowAllNames = true;
bool CGenerationEditor::s_bCompact = false;

namespace
{
    constexpr double c_dAnimationSeconds = 0.2;

    // The limits are inverted, so the first finite point merged in with min and max replaces all
    // of them.
    void SetEmptyBox(float* box)
    {
        constexpr float fMax = std::numeric_limits<float>::max();
        box[0] = fMax;
        box[1] = fMax;
        box[2] = -fMax;
        box[3] = -fMax;
    }

    // The rectangle takes the window's aspect (a = height / width), keeping its centre and its height; a result
    // that is not a valid rectangle leaves it as it was.
    void FitToAspect(SGridRect& rect, float fAspect)
    {
        SGridRect fitted = rect;
        // Half of the missing width goes to each side, which keeps the centre. With x and y both
        // from -10 to 10 and an aspect of 0.5, the width must be 40, the delta is 10 and x becomes
        // -20 to 20.
        const float fDelta = ((fitted.y1 - fitted.y0) / fAspect - (fitted.x1 - fitted.x0)) * 0.5f;
        fitted.x0 -= fDelta;
        fitted.x1 += fDelta;
        // NaN needs its own test because every ordered comparison with it is false, so the order
        // checks alone would let it through.
        if (std::isnan(fitted.x0) || std::isnan(fitted.x1) || std::isnan(fitted.y0) || std::isnan(fitted.y1) ||
            fitted.y0 >= fitted.y1 || fitted.x0 >= fitted.x1)
            return;
        rect = fitted;
    }
}

CGenerationEditor::CGenerationEditor()
{
    SetEmptyBox(m_boxGraph);
    SetEmptyBox(m_boxLastIcon);
    SetName("Generation Editor");

    // The older key first, so that the newer one decides where both are present.
    const QSettings settings;
    // A missing key leaves the value alone, so a static setting keeps its default or what an
    // earlier editor read.
    const auto readBool = [&](const char* szKey, bool& bValue)
    {
        if (settings.contains(szKey))
            bValue = settings.value(szKey).toBool();
    };
    readBool("preferences/generation_editor_landscape", s_bLandscape);
    readBool("preferences/gen_ed_landscape", s_bLandscape);
    readBool("preferences/generation_editor_auto_landscape", s_bAutoOrient);
    readBool("preferences/gen_ed_auto_orient", s_bAutoOrient);
    readBool("preferences/gen_ed_show_all_names", s_bShowAllNames);
    readBool("preferences/gen_ed_compact", s_bCompact);
    if (settings.contains("preferences/gen_ed_times"))
        m_nTimes = settings.value("preferences/gen_ed_times").toInt();

    m_fPixelRatio = g_pSysApp != nullptr ? g_pSysApp->GetDevicePixelRatio(true) : 1.0f;
    m_pColorDialog = new CMiniColorDialog(nullptr);
}

CGenerationEditor::~CGenerationEditor()
{
    delete m_pColorDialog;
}

SGuid CGenerationEditor::GetClassGuid() const
{
    return SGuid::FromWords(0x4290E5F9934FCCF0ull, 0x7193D30D542CA086ull);
}

void CGenerationEditor::SetModel(CTreeModel* pModel)
{
    m_pModel = pModel;
    // The hovered generator belongs to the model being left, so it is dropped before the new graph
    // is laid out.
    m_pHoverGenerator = nullptr;
    LayoutGraph();
}

void CGenerationEditor::Resize(int nWidth, int nHeight)
{
    const float fRatio = g_pSysApp->ScalePixelsF(1.0f);
    // The grid works in logical pixels and the fraction is cut off: at a ratio of 2, a width of
    // 1601 gives 800.
    const int nLogicalWidth = static_cast<int>(static_cast<float>(nWidth) / fRatio);
    const int nLogicalHeight = static_cast<int>(static_cast<float>(nHeight) / fRatio);
    OxaDisplaySystem::Resize(nLogicalWidth, nLogicalHeight);
    OxaGridDef& grid = *m_cGrid.GetDef();
    grid.m_nMapWidth = nLogicalWidth;
    grid.m_nMapHeight = nLogicalHeight;
    // A window without width or height has no aspect to take: the views stay as they are.
    if (nLogicalWidth <= 0 || nLogicalHeight <= 0)
        return;
    const float fAspect = static_cast<float>(nLogicalHeight) / static_cast<float>(nLogicalWidth);
    // The stored views are fitted too, so that going back to one does not bring in the proportions
    // of an earlier window size.
    for (SGridRect& rect : grid.m_vecHistory)
        FitToAspect(rect, fAspect);
    FitToAspect(grid.m_cView, fAspect);
}

void CGenerationEditor::OnGraphicsReady()
{
    OxaGridDef& grid = *m_cGrid.GetDef();
    grid.m_cView = SGridRect{-10.0f, -10.0f, 10.0f, 10.0f};
    grid.m_fNearClip = -1.0f;
    grid.m_fFarClip = 1.0f;
    // Without a known window size the view stays square here, and the next Resize with a real size
    // fits it.
    if (grid.m_nMapWidth > 0 && grid.m_nMapHeight > 0)
        FitToAspect(grid.m_cView, static_cast<float>(grid.m_nMapHeight) / static_cast<float>(grid.m_nMapWidth));
    grid.m_bTransSnap = false;
    grid.m_bRotSnap = false;
    grid.m_bScaleSnap = false;
    grid.m_fRotUnits = 15.0f;
    grid.m_fScaleUnits = 0.1f;
    grid.m_fDensity = 1.0f;
    grid.m_nSpacing = 4;
    grid.m_fGridDensity = grid.m_fUnits * 4.0f;
    grid.m_fUnitsScale = 1.0f;
    // Fully transparent: the editor's boxes stand on a plain background, without the view's own grid lines.
    grid.m_vecGridColor = OxaVec4(1.0f, 1.0f, 1.0f, 0.0f);
    grid.m_fZoomThreshhold = 2.0f;
    grid.ZoomToRect(SGridRect{-10.0f, -3.0f, 10.0f, 30.0f});

    const QString strApplicationFolder = QString::fromStdString(g_pSysApp->GetApplicationDir());
    // The Combined subfolder is preferred; its parent is the fallback and is taken without
    // checking that it exists.
    QString strFolder = strApplicationFolder + "/../templates/Combined";
    if (!QDir(strFolder).exists())
        strFolder = strApplicationFolder + "/../templates";
    m_strTemplateFolder = strFolder.toStdString();
    LoadIconTextures();
}

void CGenerationEditor::ZoomAll()
{
    OxaGridDef& grid = *m_cGrid.GetDef();
    // Turning the graph swaps the axes and negates x, so the old maximum x supplies the new
    // minimum y. Bounds of x -2 to 6 and y 0 to 8 become x 0 to 8 and y -6 to 2.
    if (s_bLandscape)
        grid.FitRect(OxaVec2(m_boxGraph[1], -m_boxGraph[2]), OxaVec2(m_boxGraph[3], -m_boxGraph[0]));
    else
        grid.FitRect(OxaVec2(m_boxGraph[0], m_boxGraph[1]), OxaVec2(m_boxGraph[2], m_boxGraph[3]));
    g_pSysApp->InvalidateGeneration(false, false);
}

void CGenerationEditor::RequestRedraw()
{
    g_pSysApp->InvalidateGeneration(false, false);
}

void CGenerationEditor::RestartAnimation()
{
    m_dAnimStart = g_pSysApp->GetElapsedSeconds();
    m_dAnimEnd = m_dAnimStart + c_dAnimationSeconds;
    m_fAnimFraction = 0.0f;
}

bool CGenerationEditor::IsAnimating()
{
    const double dNow = g_pSysApp->GetElapsedSeconds();
    if (dNow < m_dAnimEnd)
    {
        const double dSpan = m_dAnimEnd - m_dAnimStart;
        const double t = dSpan > 0.0 ? std::clamp((dNow - m_dAnimStart) / dSpan, 0.0, 1.0) : 1.0;
        // Quadratic ease-out: the boxes start fast and slow down towards their targets. Halfway
        // through the time, t = 0.5 gives a fraction of 0.75.
        m_fAnimFraction = static_cast<float>(1.0 - (1.0 - t) * (1.0 - t));
        return true;
    }
    // The last running frame usually stops short of 1, so one more redraw is requested to show the
    // boxes on their targets. Later calls find the fraction at 1 and request nothing.
    if (m_fAnimFraction != 1.0f)
        g_pSysApp->InvalidateGeneration(false, false);
    m_fAnimFraction = 1.0f;
    return false;
}

void CGenerationEditor::RevealSelectedBoxes()
{
    if (m_pModel == nullptr)
        return;
    OxaGridDef& grid = *m_cGrid.GetDef();
    // Starting from the current view means the union can only grow, so nothing visible now is
    // lost.
    SGridRect reveal = grid.m_cView;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr || !pGenerator->IsSelected())
            continue;
        // The stored position may date from an earlier frame, so it is worked out again from the
        // current fraction before it is measured.
        pGenerator->m_vecBoxPosition = pGenerator->m_vecAnimationStart +
                                       (pGenerator->m_vecCollapseTarget - pGenerator->m_vecAnimationStart) * m_fAnimFraction;
        OxaVec2 vecPosition = pGenerator->m_vecBoxPosition;
        if (s_bLandscape)
            vecPosition = OxaVec2(vecPosition.y, -vecPosition.x);
        // The extent is applied after the turn, so it has the same shape in both orientations. A
        // box at (4, 8) covers x 2 to 6 and y 7 to 9.725.
        const SGridRect extent{vecPosition.x - 2.0f, vecPosition.y - 1.0f, vecPosition.x + 2.0f,
                               vecPosition.y + 1.725f};
        // An infinite edge would stretch the view without limit. The order tests also drop
        // coordinates so large that adding the box size is lost in float rounding.
        if (!std::isfinite(extent.x0) || !std::isfinite(extent.y0) || !std::isfinite(extent.x1) ||
            !std::isfinite(extent.y1) || extent.x0 >= extent.x1 || extent.y0 >= extent.y1)
            continue;
        reveal.x0 = std::min(reveal.x0, extent.x0);
        reveal.y0 = std::min(reveal.y0, extent.y0);
        reveal.x1 = std::max(reveal.x1, extent.x1);
        reveal.y1 = std::max(reveal.y1, extent.y1);
    }
    // The fit adds its own ten-pixel margin back.
    const float fMargin = grid.m_nMapWidth > 0
                              ? (grid.m_cView.x1 - grid.m_cView.x0) / static_cast<float>(grid.m_nMapWidth) * 10.0f
                              : 0.0f;
    grid.FitRect(OxaVec2(reveal.x0 + fMargin, reveal.y0 + fMargin), OxaVec2(reveal.x1 - fMargin, reveal.y1 - fMargin));
}


bool HasLegacyGenerators(const CTreeModel* pModel, bool& bSelectedSpineOrSubDiv, bool& bSelectedLeaf)
{
    // Both results are cleared before the null check, so the caller can read them even when there
    // is no model.
    bSelectedSpineOrSubDiv = false;
    bSelectedLeaf = false;
    if (pModel == nullptr)
        return false;
    bool bAny = false;
    for (const CGenerator* pGenerator : pModel->m_vecGenerators)
    {
        const CNode* pTemplate = pGenerator != nullptr ? pGenerator->m_pTemplateNode : nullptr;
        if (pTemplate == nullptr)
            continue;
        const bool bSpineOrSubDiv = dynamic_cast<const CSpineNode*>(pTemplate) != nullptr ||
                                    dynamic_cast<const CSubDivNode*>(pTemplate) != nullptr;
        const bool bLeaf = dynamic_cast<const CLeafNode*>(pTemplate) != nullptr;
        if (!bSpineOrSubDiv && !bLeaf)
            continue;
        bAny = true;
        // Selection affects only the two flags, and the loop runs to the end to complete them. An
        // unselected leaf beside a selected spine returns true with only the spine flag set.
        if (pGenerator->IsSelected())
        {
            bSelectedSpineOrSubDiv = bSelectedSpineOrSubDiv || bSpineOrSubDiv;
            bSelectedLeaf = bSelectedLeaf || bLeaf;
        }
    }
    return bAny;
}
