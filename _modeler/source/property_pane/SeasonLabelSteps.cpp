#include "property_pane/SeasonLabelSteps.h"

#include <algorithm>

namespace
{
// A season closer than this to a label counts as standing on it.
constexpr float c_fSeasonLabelTolerance = 0.001f;
} // namespace

int FindSeasonLabelStep(const std::vector<SSeasonLabel>& vecLabels, float fSeason, bool bNext)
{
    const int nCount = static_cast<int>(vecLabels.size());
    if (nCount == 0)
        return -1;
    if (bNext)
    {
        for (int i = 0; i < nCount; ++i)
            if (vecLabels[i].m_fPosition >= fSeason + c_fSeasonLabelTolerance)
                return i;
        return 0;
    }
    for (int i = nCount - 1; i >= 0; --i)
        if (vecLabels[i].m_fPosition <= fSeason - c_fSeasonLabelTolerance)
            return i;
    return nCount - 1;
}

int SeasonSliderValue(float fPosition, int nMaximum)
{
    return static_cast<int>(static_cast<float>(nMaximum) * fPosition + 0.5f);
}

QRect SeasonLabelButtonRect(float fPosition, int nTextWidth, int nTextHeight, int nSliderLeft, int nSliderTop,
                            int nSliderRight)
{
    const int nLeft = static_cast<int>(fPosition * static_cast<float>(nSliderRight - nSliderLeft + 1) -
                                       static_cast<float>(nTextWidth) / 2.0f + static_cast<float>(nSliderLeft));
    const int nTop = static_cast<int>(static_cast<float>(nSliderTop) - 2.0f * static_cast<float>(nTextHeight));
    return QRect(nLeft, nTop, nTextWidth, nTextHeight);
}

QRectF SeasonLabelHitRect(float fPosition, int nTextWidth, int nSliderLeft, int nSliderTop, int nSliderRight)
{
    const double dLeft =
        static_cast<double>(fPosition) * (nSliderRight - nSliderLeft - 18) - nTextWidth / 2.0 + (nSliderLeft + 10);
    return QRectF(dLeft, nSliderTop - 16.0, nTextWidth, 16.0);
}

void SortSeasonLabels(std::vector<SSeasonLabel>& vecLabels)
{
    std::sort(vecLabels.begin(), vecLabels.end(),
              [](const SSeasonLabel& a, const SSeasonLabel& b) { return a.m_fPosition < b.m_fPosition; });
}
