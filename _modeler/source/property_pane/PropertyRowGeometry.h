#pragma once
// Where the simple, colour and multi-group rows of a CScrollableToolbox place their controls, as plain functions of
// the row's rectangle and the toolbox's column widths. Rectangles are inclusive, in viewport coordinates. Of the
// lengths below only the room of a number row's randomize button (20) and the check box (23) follow the display
// scale; the toolbox's widths are scaled already.
#include <QRect>

class CScrollableToolbox;

struct SRowWidths
{
        int m_nLabelWidth = 0;  // the label column
        int m_nRightMargin = 0; // the toolbox's right margin
        int m_nValueMargin = 0; // CScrollableToolbox::s_nValueMargin
        float m_fScale = 1.0f;  // the display scale
};

// The widths of a toolbox as its rows see them now.
SRowWidths GetRowWidths(const CScrollableToolbox& toolbox);

// The value area right of the label; bNarrow leaves free the column where number rows put their randomize button.
QRect GetRowValueArea(const QRect& rcRow, const SRowWidths& widths, bool bNarrow);
// A check box alone (its label is painted beside it): one pixel left of where the other rows' controls start.
QRect GetCheckBoxArea(const QRect& rcRow, const SRowWidths& widths);
// A text field with a browse button in the narrow value area: the button takes its last 20 pixels, and the field
// ends 22 pixels before the area does.
void SplitBrowseArea(const QRect& rcNarrow, QRect& rcField, QRect& rcButton);
// The UV patch button: its left edge at the label column measured from the view's left edge, so it lines up
// however deep the row is indented.
QRect GetUvPatchButtonArea(const QRect& rcRow, const SRowWidths& widths);
// The add and remove buttons at the right end of a multi-group's header: squares of 16 scaled pixels between
// their inclusive corners, the remove button one and a half squares left of the add button.
void GetMultiGroupButtonAreas(const QRect& rcRow, float fScale, QRect& rcAdd, QRect& rcRemove);
