#include "property_pane/PropertyRowGeometry.h"

#include "oxacommon/OxaSysApp.h"
#include "property_pane/ScrollableToolbox.h"

namespace
{
int ScaledBy(int nLength, float fScale)
{
    return static_cast<int>(nLength * fScale + 0.5f);
}
} // namespace

SRowWidths GetRowWidths(const CScrollableToolbox& toolbox)
{
    SRowWidths widths;
    widths.m_nLabelWidth = toolbox.m_nLabelWidth;
    widths.m_nRightMargin = toolbox.m_nRightMargin;
    widths.m_nValueMargin = CScrollableToolbox::s_nValueMargin;
    widths.m_fScale = g_pSysApp->GetDevicePixelRatio(false);
    return widths;
}

QRect GetRowValueArea(const QRect& rcRow, const SRowWidths& widths, bool bNarrow)
{
    int nRight = rcRow.right() - (widths.m_nRightMargin + widths.m_nValueMargin);
    if (bNarrow)
        nRight -= ScaledBy(20, widths.m_fScale) + 4;
    return QRect(QPoint(rcRow.left() + widths.m_nLabelWidth + 5, rcRow.top() + 1), QPoint(nRight, rcRow.bottom() - 1));
}

QRect GetCheckBoxArea(const QRect& rcRow, const SRowWidths& widths)
{
    const int nLeft = rcRow.left() + widths.m_nLabelWidth + 4;
    return QRect(QPoint(nLeft, rcRow.top() + 1), QPoint(nLeft + ScaledBy(23, widths.m_fScale), rcRow.bottom() - 1));
}

void SplitBrowseArea(const QRect& rcNarrow, QRect& rcField, QRect& rcButton)
{
    rcButton = QRect(QPoint(rcNarrow.right() - 19, rcNarrow.top()), rcNarrow.bottomRight());
    rcField = rcNarrow;
    rcField.setRight(rcNarrow.right() - 22);
}

QRect GetUvPatchButtonArea(const QRect& rcRow, const SRowWidths& widths)
{
    const QRect rcValue = GetRowValueArea(rcRow, widths, false);
    return QRect(QPoint(widths.m_nLabelWidth + 5, rcRow.top() + 1), QPoint(rcValue.right(), rcRow.bottom() - 1));
}

void GetMultiGroupButtonAreas(const QRect& rcRow, float fScale, QRect& rcAdd, QRect& rcRemove)
{
    const int e = static_cast<int>(16 * fScale);
    rcAdd = QRect(QPoint(rcRow.right() - 2 * e, rcRow.bottom() - e), QPoint(rcRow.right() - e, rcRow.bottom()));
    rcRemove = rcAdd.translated(-(3 * e / 2), 0);
}
