#include "property_pane/SplineButton.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "widgets/InterfaceCaches.h"
#include "widgets/InterfaceColors.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace
{
OxaPropertyContainer* LiveOwner(const CSplineProperty& property)
{
    OxaPropertyContainer* pOwner = property.GetOwner();
    return pOwner != nullptr && !pOwner->IsBeingDestroyed() ? pOwner : nullptr;
}

// How many generators lie above the curve's generator; 1 when its owner is no generator.
int GeneratorsAbove(const CSplineProperty& property)
{
    auto* pGenerator = dynamic_cast<CGenerator*>(LiveOwner(property));
    if (pGenerator == nullptr || pGenerator->GetTreeModel() == nullptr)
        return 1;
    std::vector<CGenerator*> vecAbove;
    pGenerator->GetTreeModel()->GetAncestorGenerators(pGenerator, vecAbove);
    return static_cast<int>(vecAbove.size());
}
} // namespace

CSplineButton::CSplineButton(QWidget* pParent) : QPushButton(pParent) {}
CSplineButton::~CSplineButton() = default;

void CSplineButton::SetProperties(const std::vector<OxaProperty*>& vecProperties, int nKind, bool bMixed)
{
    m_vecProperties.clear();
    for (OxaProperty* pProperty : vecProperties)
        if (pProperty != nullptr && pProperty->IsSplineProperty())
            m_vecProperties.push_back(static_cast<CSplineProperty*>(pProperty));
    m_bProfile = nKind == 1;
    m_bMixed = bMixed;
    update();
}

const OxaBezierSpline* CSplineButton::ShownCurve(CSplineProperty& property, bool bProfile, int& nLevel)
{
    nLevel = 0;
    if (bProfile)
    {
        property.AllocateProfileSpline();
        return property.GetProfileSpline();
    }
    return property.FindFirstCustomParentSpline(nLevel, GeneratorsAbove(property));
}

std::vector<int> CSplineButton::CurveRows(const OxaBezierSpline& curve, bool bClamped, int w, int h)
{
    std::vector<float> vecY(static_cast<size_t>(std::max(w, 0)));
    float fLow = 0.0f;
    float fHigh = 1.0f;
    for (int j = 0; j < w; ++j)
    {
        const float x = w > 1 ? std::min(static_cast<float>(j) / static_cast<float>(w - 1), 1.0f) : 0.0f;
        float y = 1.0f - curve.Evaluate(nullptr, x);
        if (bClamped)
            y = std::clamp(y, 0.0f, 1.0f);
        vecY[static_cast<size_t>(j)] = y;
        fLow = std::min(fLow, y);
        fHigh = std::max(fHigh, y);
    }
    const float d = fHigh - fLow != 0.0f ? fHigh - fLow : 1.0f;
    std::vector<int> vecRows(vecY.size());
    for (size_t j = 0; j < vecY.size(); ++j)
        vecRows[j] = static_cast<int>((vecY[j] - fLow) * static_cast<float>(h - 2) / d + 0.5f);
    return vecRows;
}

bool CSplineButton::event(QEvent* pEvent)
{
    // A disabled button leaves the wheel to the pane under it.
    if (pEvent->type() == QEvent::Wheel && !isEnabled())
        return false;
    return QPushButton::event(pEvent);
}

bool CSplineButton::eventFilter(QObject*, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonPress || pEvent->type() == QEvent::MouseButtonRelease)
        return static_cast<QMouseEvent*>(pEvent)->button() == Qt::RightButton;
    return false;
}

void CSplineButton::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::RightButton && !m_vecProperties.empty())
    {
        RunCurveMenu(pEvent->position().toPoint());
        return;
    }
    QPushButton::mousePressEvent(pEvent);
}

void CSplineButton::RunCurveMenu(const QPoint& ptAt)
{
    QMenu menu(this);
    QAction* pCopy = menu.addAction(QStringLiteral("Copy"));
    QAction* pPaste = menu.addAction(QStringLiteral("Paste"));
    pPaste->setEnabled(CanPasteCurves(m_bProfile));
    QAction* pChosen = menu.exec(mapToGlobal(ptAt));
    // The pane may have been rebuilt while the menu was up: the button then went back to its pool without
    // properties, and the choice is about curves that are no longer shown.
    if (pChosen == nullptr || m_vecProperties.empty())
        return;
    if (pChosen == pCopy)
    {
        CSplineProperty& first = *m_vecProperties.front();
        if (m_bProfile)
        {
            first.AllocateProfileSpline();
            g_splineCurveClipboard = *first.GetProfileSpline();
        }
        else
            g_vecCurveListClipboard = first.m_vecParentSplines;
    }
    else if (pChosen == pPaste)
    {
        for (CSplineProperty* pProperty : m_vecProperties)
        {
            g_pSysApp->SaveUndoState(LiveOwner(*pProperty), "curve edit", false);
            if (m_bProfile)
            {
                pProperty->AllocateProfileSpline();
                *pProperty->GetProfileSpline() = g_splineCurveClipboard;
            }
            else
                pProperty->m_vecParentSplines = g_vecCurveListClipboard;
            pProperty->NotifyValuesChanged();
            pProperty->GetFloat(); // runs the owner's pending update
        }
        g_pSysApp->RefreshPropertyBar(false, false);
    }
}

void CSplineButton::paintEvent(QPaintEvent*)
{
    const float s = g_pSysApp->GetDevicePixelRatio(false);
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 3.0 * s, 3.0 * s);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor(0, 0, 0, !isEnabled() || m_bMixed ? 30 : 60));
    if (g_pSysApp->IsPropertyBarRebuildPending() || m_vecProperties.empty())
        return;

    CSplineProperty& first = *m_vecProperties.front();
    int nLevel = 0;
    const OxaBezierSpline* pCurve = ShownCurve(first, m_bProfile, nLevel);
    if (pCurve == nullptr)
        return;
    const bool bClamped = first.HasOption(m_bProfile ? CSplineProperty::eOptionClampProfile
                                                     : CSplineProperty::eOptionClampInput);
    const QColor color = SplineButtonCurveColor(first.m_uiOptions, m_bProfile, isEnabled());
    const std::vector<int> vecRows = CurveRows(*pCurve, bClamped, w, h);
    QPen pen(color, static_cast<double>(s) + 0.5);
    painter.setPen(pen);
    for (int j = 0; j + 1 < w; ++j)
        painter.drawLine(j, vecRows[static_cast<size_t>(j)], j + 1, vecRows[static_cast<size_t>(j) + 1]);
    if (m_bProfile && first.HasOption(CSplineProperty::eOptionParentLevelShift))
    {
        // Dashes of k pixels in the darker colour over the line.
        const int k = std::max(1, static_cast<int>(3.0f * s));
        pen.setColor(color.darker(200));
        painter.setPen(pen);
        for (int j = 0; j + 1 < w; ++j)
            if ((j / k) % 2 == 0)
                painter.drawLine(j, vecRows[static_cast<size_t>(j)], j + 1, vecRows[static_cast<size_t>(j) + 1]);
    }
    painter.setClipping(false);
    if (!m_bProfile && nLevel > 0)
    {
        painter.setPen(QColor(255, 255, 255, 210));
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignBottom, QString::number(nLevel + 1));
    }
}
