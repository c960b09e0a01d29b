#include "property_pane/BezierSplineEditor.h"

#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/SplineEditorDialog.h"
#include "widgets/InterfaceCaches.h"
#include "widgets/InterfaceColors.h"
#include "wind/Fan.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace
{
// Inner points keep this much x from their neighbours, so that the curve stays a function of x.
constexpr float c_fNeighbourGap = 0.001f;
// The flat curve at 1 that a curve of fewer than two points becomes.
constexpr unsigned c_nPresetFlat = 1;

QColor ToColor(const OxaVec4& v)
{
    return QColor::fromRgbF(v.x, v.y, v.z, v.w);
}
} // namespace

CBezierSplineEditor::CBezierSplineEditor(QWidget* pParent) : QOpenGLWidget(pParent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

CBezierSplineEditor::~CBezierSplineEditor() = default;

OxaBezierSpline* CBezierSplineEditor::GetEditedCurve()
{
    if (m_pProperty == nullptr)
        return nullptr;
    if (m_bProfile)
    {
        m_pProperty->AllocateProfileSpline();
        return m_pProperty->GetProfileSpline();
    }
    m_nLevel = std::max(m_nLevel, 0);
    m_pProperty->ResizeParentSplines(m_nLevel + 1);
    return &m_pProperty->m_vecParentSplines[static_cast<size_t>(m_nLevel)];
}

void CBezierSplineEditor::LoadSpline()
{
    const int nSelected = GetSelectedRecord();
    const int nSelectPoint = nSelected >= 0 ? m_vecRecords[static_cast<size_t>(nSelected)].m_nPoint : -1;
    const int nSelectSide = nSelected >= 0 ? m_vecRecords[static_cast<size_t>(nSelected)].m_nSide : 0;
    m_vecRecords.clear();
    m_nHoverRecord = -1;
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (pCurve != nullptr && !pCurve->IsDrawnMode())
    {
        if (pCurve->GetControlPoints().size() < 2)
            pCurve->SetPreset(c_nPresetFlat);
        const std::vector<OxaBezierControlPoint>& vecPoints = pCurve->GetControlPoints();
        const int n = static_cast<int>(vecPoints.size());
        for (int i = 0; i < n; ++i)
        {
            const OxaBezierControlPoint& point = vecPoints[static_cast<size_t>(i)];
            if (i > 0)
                m_vecRecords.push_back({point.position - point.tangent * point.length, i, -1, false, false});
            if (i + 1 < n)
                m_vecRecords.push_back({point.position + point.tangent * point.length, i, 1, false, false});
            m_vecRecords.push_back({point.position, i, 0, true, false});
        }
        for (SPointRecord& record : m_vecRecords)
            record.m_bSelected = record.m_nPoint == nSelectPoint && record.m_nSide == nSelectSide;
    }
    ShowSelection();
}

int CBezierSplineEditor::GetSelectedRecord() const
{
    for (size_t i = 0; i < m_vecRecords.size(); ++i)
        if (m_vecRecords[i].m_bSelected)
            return static_cast<int>(i);
    return -1;
}

void CBezierSplineEditor::DeselectAll()
{
    for (SPointRecord& record : m_vecRecords)
        record.m_bSelected = false;
}

OxaVec2 CBezierSplineEditor::ToCurve(const QPointF& ptWidget) const
{
    const float w = std::max(1, width());
    const float h = std::max(1, height());
    return {m_fViewLeft + static_cast<float>(ptWidget.x()) / w * (m_fViewRight - m_fViewLeft),
            m_fViewTop - static_cast<float>(ptWidget.y()) / h * (m_fViewTop - m_fViewBottom)};
}

QPointF CBezierSplineEditor::ToWidget(const OxaVec2& vecCurve) const
{
    const float fWidth = m_fViewRight - m_fViewLeft;
    const float fHeight = m_fViewTop - m_fViewBottom;
    return {fWidth != 0.0f ? (vecCurve.x - m_fViewLeft) / fWidth * width() : 0.0,
            fHeight != 0.0f ? (m_fViewTop - vecCurve.y) / fHeight * height() : 0.0};
}

int CBezierSplineEditor::FindRecordAt(const QPointF& ptWidget) const
{
    const float fPick = c_fPickPixels * g_pSysApp->GetDevicePixelRatio(false);
    int nBest = -1;
    double dBest = fPick * fPick;
    // Later records lie on top when drawn (points after their handles): on a tie the later one is picked.
    for (size_t i = 0; i < m_vecRecords.size(); ++i)
    {
        const QPointF d = ToWidget(m_vecRecords[i].m_vecPosition) - ptWidget;
        const double dDistance = d.x() * d.x() + d.y() * d.y();
        if (dDistance <= dBest)
        {
            dBest = dDistance;
            nBest = static_cast<int>(i);
        }
    }
    return nBest;
}

bool CBezierSplineEditor::IsOnCurve(const QPointF& ptWidget)
{
    OxaBezierSpline* pCurve = GetEditedCurve();
    const OxaVec2 vecAt = ToCurve(ptWidget);
    if (pCurve == nullptr || vecAt.x < 0.0f || vecAt.x > 1.0f)
        return false;
    const QPointF ptCurve = ToWidget(OxaVec2(vecAt.x, pCurve->Evaluate(nullptr, vecAt.x)));
    return std::fabs(ptCurve.y() - ptWidget.y()) <= c_fPickPixels * g_pSysApp->GetDevicePixelRatio(false);
}

void CBezierSplineEditor::RecordUndo()
{
    if (m_pDialog != nullptr)
        m_pDialog->RecordCurveEditUndo();
}

void CBezierSplineEditor::ApplyChange()
{
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (m_pDialog != nullptr && pCurve != nullptr)
        m_pDialog->ApplyEditedCurve(m_bProfile || !CSplineProperty::IsFlatDefaultCurve(*pCurve));
}

void CBezierSplineEditor::ShowSelection()
{
    if (m_pDialog == nullptr)
        return;
    const int nSelected = GetSelectedRecord();
    if (nSelected < 0)
        m_pDialog->ShowSelectedPoint(false, 0.0f, 0.0f);
    else
    {
        const OxaVec2& v = m_vecRecords[static_cast<size_t>(nSelected)].m_vecPosition;
        m_pDialog->ShowSelectedPoint(true, v.x, v.y);
    }
}

void CBezierSplineEditor::WritePoints(const std::vector<OxaBezierControlPoint>& vecPoints, int nSelectPoint,
                                      int nSelectSide)
{
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (pCurve == nullptr)
        return;
    pCurve->Reset();
    for (const OxaBezierControlPoint& point : vecPoints)
    {
        // A handle pulled onto its point has no direction: the tangent stays flat with no length.
        const bool bFlat = point.length <= 0.0f || point.tangent.Length() < 1e-6f;
        pCurve->AddControlPoint(point.position, bFlat ? OxaVec2(1.0f, 0.0f) : point.tangent,
                                bFlat ? 0.0f : point.length);
    }
    m_vecRecords.clear();
    LoadSpline();
    for (SPointRecord& record : m_vecRecords)
        record.m_bSelected = record.m_nPoint == nSelectPoint && record.m_nSide == nSelectSide;
    ShowSelection();
}

void CBezierSplineEditor::MoveRecord(int nRecord, OxaVec2 vecTo)
{
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (pCurve == nullptr || nRecord < 0 || nRecord >= static_cast<int>(m_vecRecords.size()) ||
        !std::isfinite(vecTo.x) || !std::isfinite(vecTo.y))
        return;
    const SPointRecord record = m_vecRecords[static_cast<size_t>(nRecord)];
    std::vector<OxaBezierControlPoint> vecPoints = pCurve->GetControlPoints();
    const int n = static_cast<int>(vecPoints.size());
    if (record.m_nPoint >= n)
        return;
    OxaBezierControlPoint& point = vecPoints[static_cast<size_t>(record.m_nPoint)];
    if (record.m_nSide == 0)
    {
        if (record.m_nPoint == 0)
            vecTo.x = 0.0f;
        else if (record.m_nPoint == n - 1)
            vecTo.x = 1.0f;
        else
        {
            const float fLow = vecPoints[static_cast<size_t>(record.m_nPoint) - 1].position.x + c_fNeighbourGap;
            const float fHigh = vecPoints[static_cast<size_t>(record.m_nPoint) + 1].position.x - c_fNeighbourGap;
            vecTo.x = fLow <= fHigh ? std::clamp(vecTo.x, fLow, fHigh) : point.position.x;
        }
        point.position = vecTo;
    }
    else
    {
        // Both handles of a point lie on one line through it at one distance: moving one moves the other.
        OxaVec2 vecOffset = (vecTo - point.position) * static_cast<float>(record.m_nSide);
        // A handle never turns back past the vertical, so the curve stays a function of x.
        vecOffset.x = std::max(vecOffset.x, 0.0f);
        point.length = vecOffset.Length();
        point.tangent = point.length > 0.0f ? vecOffset * (1.0f / point.length) : OxaVec2(1.0f, 0.0f);
    }
    WritePoints(vecPoints, record.m_nPoint, record.m_nSide);
}

void CBezierSplineEditor::SetSelectedPoint(float t, float y)
{
    const int nSelected = GetSelectedRecord();
    if (nSelected < 0 || m_bReadOnly)
        return;
    RecordUndo();
    MoveRecord(nSelected, OxaVec2(t, y));
    ApplyChange();
    update();
}

void CBezierSplineEditor::InsertPointAt(float x)
{
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (pCurve == nullptr)
        return;
    std::vector<OxaBezierControlPoint> vecPoints = pCurve->GetControlPoints();
    size_t nAt = 1;
    while (nAt < vecPoints.size() && vecPoints[nAt].position.x < x)
        ++nAt;
    if (nAt >= vecPoints.size() || x - vecPoints[nAt - 1].position.x < c_fNeighbourGap ||
        vecPoints[nAt].position.x - x < c_fNeighbourGap)
        return;
    // The new point follows the curve's slope there, its handles a third of the way to the nearer neighbour.
    const float d = 0.001f;
    const float fSlope = (pCurve->Evaluate(nullptr, x + d) - pCurve->Evaluate(nullptr, x - d)) / (2.0f * d);
    OxaVec2 vecTangent(1.0f, fSlope);
    vecTangent.Normalize();
    const float fGap = std::min(x - vecPoints[nAt - 1].position.x, vecPoints[nAt].position.x - x);
    RecordUndo();
    vecPoints.insert(vecPoints.begin() + static_cast<std::ptrdiff_t>(nAt),
                     OxaBezierControlPoint{OxaVec2(x, pCurve->Evaluate(nullptr, x)), vecTangent, fGap / 3.0f});
    WritePoints(vecPoints, static_cast<int>(nAt), 0);
    ApplyChange();
}

void CBezierSplineEditor::RemovePoint(int nPoint)
{
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (pCurve == nullptr)
        return;
    std::vector<OxaBezierControlPoint> vecPoints = pCurve->GetControlPoints();
    // End points stay: a curve keeps its two ends.
    if (nPoint <= 0 || nPoint + 1 >= static_cast<int>(vecPoints.size()))
        return;
    RecordUndo();
    vecPoints.erase(vecPoints.begin() + nPoint);
    WritePoints(vecPoints, -1, 0);
    ApplyChange();
}

void CBezierSplineEditor::DrawStroke(OxaVec2 vecFrom, OxaVec2 vecTo)
{
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (pCurve == nullptr || !pCurve->IsDrawnMode())
        return;
    std::vector<OxaVec2>& vecTable = pCurve->GetTable();
    if (vecTable.size() != static_cast<size_t>(OxaBezierSpline::TableSize))
        return;
    if (vecFrom.x > vecTo.x)
        std::swap(vecFrom, vecTo);
    const int nLast = OxaBezierSpline::TableSize - 1;
    const int nFrom = std::clamp(static_cast<int>(std::ceil(vecFrom.x * nLast)), 0, nLast);
    const int nTo = std::clamp(static_cast<int>(std::floor(vecTo.x * nLast)), 0, nLast);
    for (int i = nFrom; i <= nTo; ++i)
    {
        const float x = static_cast<float>(i) / static_cast<float>(nLast);
        const float fSpan = vecTo.x - vecFrom.x;
        const float f = fSpan > 0.0f ? (x - vecFrom.x) / fSpan : 1.0f;
        vecTable[static_cast<size_t>(i)].y = vecFrom.y + (vecTo.y - vecFrom.y) * f;
    }
    // A stroke narrower than one entry still marks the entry under it.
    if (nFrom > nTo)
        vecTable[static_cast<size_t>(std::clamp(static_cast<int>(vecTo.x * nLast + 0.5f), 0, nLast))].y = vecTo.y;
    pCurve->MarkTableWritten();
}

void CBezierSplineEditor::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_bReadOnly || m_pProperty == nullptr || pEvent->button() != Qt::LeftButton)
    {
        QOpenGLWidget::mousePressEvent(pEvent);
        return;
    }
    setFocus();
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (pCurve != nullptr && pCurve->IsDrawnMode())
    {
        RecordUndo();
        m_bDrawing = true;
        m_vecLastDraw = ToCurve(pEvent->position());
        DrawStroke(m_vecLastDraw, m_vecLastDraw);
        ApplyChange();
        update();
        return;
    }
    const int nRecord = FindRecordAt(pEvent->position());
    DeselectAll();
    if (nRecord >= 0)
    {
        m_vecRecords[static_cast<size_t>(nRecord)].m_bSelected = true;
        RecordUndo();
        m_bDragging = true;
    }
    ShowSelection();
    update();
}

void CBezierSplineEditor::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bDrawing)
    {
        const OxaVec2 vecTo = ToCurve(pEvent->position());
        DrawStroke(m_vecLastDraw, vecTo);
        m_vecLastDraw = vecTo;
        ApplyChange();
        update();
        return;
    }
    if (m_bDragging)
    {
        MoveRecord(GetSelectedRecord(), ToCurve(pEvent->position()));
        ApplyChange();
        update();
        return;
    }
    const int nHover = m_bReadOnly ? -1 : FindRecordAt(pEvent->position());
    if (nHover != m_nHoverRecord)
    {
        m_nHoverRecord = nHover;
        update();
    }
}

void CBezierSplineEditor::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton && (m_bDragging || m_bDrawing))
    {
        m_bDragging = false;
        m_bDrawing = false;
        // The change waited while the button was held on a model that defers its updates: this applies it.
        ApplyChange();
        update();
        return;
    }
    QOpenGLWidget::mouseReleaseEvent(pEvent);
}

void CBezierSplineEditor::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (m_bReadOnly || pCurve == nullptr || pCurve->IsDrawnMode() || pEvent->button() != Qt::LeftButton)
        return;
    m_bDragging = false;
    const int nRecord = FindRecordAt(pEvent->position());
    if (nRecord >= 0)
    {
        const SPointRecord& record = m_vecRecords[static_cast<size_t>(nRecord)];
        if (record.m_nSide == 0)
            RemovePoint(record.m_nPoint);
    }
    else if (IsOnCurve(pEvent->position()))
        InsertPointAt(ToCurve(pEvent->position()).x);
    update();
}

void CBezierSplineEditor::keyPressEvent(QKeyEvent* pEvent)
{
    if ((pEvent->key() == Qt::Key_Delete || pEvent->key() == Qt::Key_Backspace) && !m_bReadOnly)
    {
        const int nSelected = GetSelectedRecord();
        if (nSelected >= 0 && m_vecRecords[static_cast<size_t>(nSelected)].m_nSide == 0)
            RemovePoint(m_vecRecords[static_cast<size_t>(nSelected)].m_nPoint);
        update();
        return;
    }
    QOpenGLWidget::keyPressEvent(pEvent);
}

void CBezierSplineEditor::contextMenuEvent(QContextMenuEvent* pEvent)
{
    if (m_pProperty == nullptr)
        return;
    QMenu menu(this);
    QAction* pCopy = menu.addAction(QStringLiteral("Copy curve"));
    QAction* pPaste = menu.addAction(QStringLiteral("Paste curve"));
    pPaste->setEnabled(!m_bReadOnly && CanPasteCurves(true));
    QAction* pChosen = menu.exec(pEvent->globalPos());
    // The dialog may have forgotten its properties while the menu was up.
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (pChosen == nullptr || pCurve == nullptr)
        return;
    if (pChosen == pCopy)
        g_splineCurveClipboard = *pCurve;
    else if (pChosen == pPaste && CanPasteCurves(true) && !m_bReadOnly)
    {
        RecordUndo();
        *pCurve = g_splineCurveClipboard;
        DeselectAll();
        LoadSpline();
        ApplyChange();
        update();
    }
}

void CBezierSplineEditor::leaveEvent(QEvent* pEvent)
{
    if (m_nHoverRecord >= 0)
    {
        m_nHoverRecord = -1;
        update();
    }
    QOpenGLWidget::leaveEvent(pEvent);
}

void CBezierSplineEditor::paintGL()
{
    const float s = g_pSysApp->GetDevicePixelRatio(false);
    ApplyCurveEditorTheme(g_sCurveEditorPalette, palette().color(QPalette::Window));
    QPainter painter(this);
    painter.fillRect(rect(), ToColor(g_sCurveEditorPalette.m_vecWindow));
    PaintCurveArea(painter, s);
}

void CBezierSplineEditor::PaintCurveArea(QPainter& painter, float s)
{
    const SCurveEditorPalette& pal = g_sCurveEditorPalette;
    const QPointF ptLow = ToWidget(OxaVec2(0.0f, 0.0f));
    const QPointF ptHigh = ToWidget(OxaVec2(1.0f, 1.0f));
    painter.fillRect(QRectF(ptLow, ptHigh).normalized(), ToColor(pal.m_vecBackground));
    painter.setPen(QPen(ToColor(pal.m_vecGrid), 1.0));
    for (int i = 0; i <= 10; ++i)
    {
        const float f = static_cast<float>(i) / 10.0f;
        painter.drawLine(ToWidget(OxaVec2(f, m_fViewBottom)), ToWidget(OxaVec2(f, m_fViewTop)));
        painter.drawLine(ToWidget(OxaVec2(m_fViewLeft, f)), ToWidget(OxaVec2(m_fViewRight, f)));
    }
    OxaBezierSpline* pCurve = GetEditedCurve();
    if (pCurve == nullptr)
        return;
    const SWindStrengthAxis sAxis = GetWindStrengthAxis(m_pProperty);
    if (sAxis.m_bStrengthAxis)
    {
        painter.setPen(ToColor(pal.m_vecTangentLine));
        const QPointF ptBase = ToWidget(OxaVec2(0.0f, 0.0f));
        const QPointF ptEnd = ToWidget(OxaVec2(1.0f, 0.0f));
        painter.drawText(QRectF(ptBase.x() + 4 * s, ptBase.y() - 20 * s, 100 * s, 18 * s),
                         Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Calm"));
        painter.drawText(QRectF(ptEnd.x() - 104 * s, ptEnd.y() - 20 * s, 100 * s, 18 * s),
                         Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Stormy"));
    }

    // The curve, sampled once per pixel column across the unit range, over its wide shadow.
    QPainterPath path;
    const int nColumns = std::max(2, static_cast<int>(ptHigh.x() - ptLow.x()));
    for (int j = 0; j <= nColumns; ++j)
    {
        const float x = static_cast<float>(j) / static_cast<float>(nColumns);
        const QPointF pt = ToWidget(OxaVec2(x, pCurve->Evaluate(nullptr, x)));
        if (j == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, QPen(ToColor(pal.m_vecCurveShadow), 6.0 * s));
    const OxaVec4 vecCurveColor = CurveEditorCurveColor(pal, m_pProperty->m_uiOptions, m_bProfile, m_bParentLevelShift);
    QPen curvePen(ToColor(vecCurveColor), 2.0 * s);
    if (m_bProfile && m_bParentLevelShift)
        curvePen.setStyle(Qt::DashLine);
    painter.strokePath(path, curvePen);

    if (sAxis.m_bMarker)
    {
        // The wind's current strength: a black line 3 pixels wide across the whole height.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const int x = static_cast<int>(ToWidget(OxaVec2(sAxis.m_fMarker, 0.0f)).x() + 0.5);
        painter.fillRect(QRect(x - 1, 0, 3, height()), Qt::black);
        painter.setRenderHint(QPainter::Antialiasing);
    }

    // Tangent lines, then handles, then points, each with its ring and, when selected, its halo.
    painter.setPen(QPen(ToColor(pal.m_vecTangentLine), 1.0 * s));
    for (const SPointRecord& record : m_vecRecords)
        if (record.m_nSide != 0)
        {
            const OxaBezierControlPoint& point = pCurve->GetControlPoints()[static_cast<size_t>(record.m_nPoint)];
            painter.drawLine(ToWidget(point.position), ToWidget(record.m_vecPosition));
        }
    painter.setPen(Qt::NoPen);
    auto disc = [&painter](const QPointF& pt, float fSize, const OxaVec4& color) {
        painter.setBrush(ToColor(color));
        painter.drawEllipse(pt, fSize / 2.0, fSize / 2.0);
    };
    for (int nPass = 0; nPass < 2; ++nPass)
        for (size_t i = 0; i < m_vecRecords.size(); ++i)
        {
            const SPointRecord& record = m_vecRecords[i];
            const bool bPoint = record.m_nSide == 0;
            if (bPoint != (nPass == 1))
                continue;
            const QPointF pt = ToWidget(record.m_vecPosition);
            const bool bHover = static_cast<int>(i) == m_nHoverRecord;
            if (record.m_bSelected)
                disc(pt, (bPoint ? c_fCurvePointHaloSize : c_fCurveHandleHaloSize) * s, pal.m_vecSelectionHalo);
            disc(pt, (bPoint ? c_fCurvePointRingSize : c_fCurveHandleRingSize) * s, pal.m_vecPointRing);
            if (bPoint)
                disc(pt, c_fCurvePointSize * s, bHover ? pal.m_vecControlPointHover : pal.m_vecControlPoint);
            else
                disc(pt, c_fCurveHandleSize * s, bHover ? pal.m_vecHandleHover : pal.m_vecHandle);
        }
}
