#pragma once
// The arithmetic of the season selector, kept apart from its widgets: which label Previous and Next jump to, the
// slider value of a season position, where a label's button stands over the slider and where a press on the
// selector's own surface hits a label.
#include "model/TimelineData.h"

#include <QRect>
#include <QRectF>
#include <vector>

// The label Previous (bNext false) or Next jumps to from the season: the nearest label at least 0.001 before or
// after it, wrapping to the last or first label when none is; -1 without labels. The tolerance makes a season
// standing on a label move on to its neighbour.
int FindSeasonLabelStep(const std::vector<SSeasonLabel>& vecLabels, float fSeason, bool bNext);

// The slider value that shows a season position: maximum x position, rounded to the nearest step.
int SeasonSliderValue(float fPosition, int nMaximum);

// A label button centred over its position on a slider spanning x1 to x2 with its top at y1, one text line (of
// height nTextHeight) above the slider's top.
QRect SeasonLabelButtonRect(float fPosition, int nTextWidth, int nTextHeight, int nSliderLeft, int nSliderTop,
                            int nSliderRight);

// The 16-pixel-high hit area of a label on the selector's surface, over the slider's usable track (inset by the
// handle's half width at each end).
QRectF SeasonLabelHitRect(float fPosition, int nTextWidth, int nSliderLeft, int nSliderTop, int nSliderRight);

// The labels in position order; equal positions keep no particular order.
void SortSeasonLabels(std::vector<SSeasonLabel>& vecLabels);
