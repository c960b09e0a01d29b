#pragma once
// CSplineButton: a small push button that draws a miniature of one curve of the first of its curve properties:
// the first parent-level curve that differs from the flat default (with its level number), or the profile
// curve. A left click is an ordinary click, on which the owner opens the curve editor; a right click offers to
// copy the curves or paste them onto every property of the button, each paste one "curve edit" undo step.
#include <QPushButton>
#include <vector>

class CSplineProperty;
class OxaBezierSpline;
class OxaProperty;

class CSplineButton : public QPushButton
{
        Q_OBJECT

    public:
        explicit CSplineButton(QWidget* pParent = nullptr);
        ~CSplineButton() override;

        // Keeps the curve properties of the list, shows the profile curve (kind 1) or the parent-level curves
        // (kind 0), fainter when the properties' curves differ, and repaints.
        void SetProperties(const std::vector<OxaProperty*>& vecProperties, int nKind, bool bMixed);

        // The curve the button shows for the property and, for the parent-level curves, its level (0 for the
        // profile curve or when no level is custom); the profile curve is made when missing.
        static const OxaBezierSpline* ShownCurve(CSplineProperty& property, bool bProfile, int& nLevel);
        // The miniature's row (0 at the top) of each of w columns for a widget h pixels high.
        static std::vector<int> CurveRows(const OxaBezierSpline& curve, bool bClamped, int w, int h);

        std::vector<CSplineProperty*> m_vecProperties; // not owned; the first is drawn
        bool m_bProfile = true;
        bool m_bMixed = false;

    protected:
        bool event(QEvent* pEvent) override;
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
        void mousePressEvent(QMouseEvent* pEvent) override;
        void paintEvent(QPaintEvent* pEvent) override;

    private:
        // The copy and paste menu at the point (the button's coordinates).
        void RunCurveMenu(const QPoint& ptAt);
};
