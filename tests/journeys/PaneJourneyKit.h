#pragma once
// Helpers of the journeys that work in the property pane and read the overlay: a row of the pane by its label,
// scrolling the pane until a row's control shows, and the overlay statistics panel's title and counts.
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "tree_window/OverlayLayout.h"
#include "tree_window/TreeWindow.h"

#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

// The statistics panel's count beside a label ("branches:"), thousands separators dropped; -1 without it.
inline long StatisticsCount(const CTreeWindow& window, const std::string& strLabel)
{
    const std::vector<SOverlayText>& vecTexts = window.m_vecOverlayText;
    for (size_t i = 0; i + 1 < vecTexts.size(); ++i)
        if (vecTexts[i].m_strText == strLabel)
        {
            std::string strDigits;
            for (char c : vecTexts[i + 1].m_strText)
                if (c >= '0' && c <= '9')
                    strDigits += c;
                else if (c != ',' && c != '.')
                    break;
            return strDigits.empty() ? -1 : std::atol(strDigits.c_str());
        }
    return -1;
}

// Whether the overlay's last frame showed the text.
inline bool OverlayShows(const CTreeWindow& window, const std::string& strText)
{
    return std::any_of(window.m_vecOverlayText.begin(), window.m_vecOverlayText.end(),
                       [&](const SOverlayText& text) { return text.m_strText == strText; });
}

// The pane's row of a display name ending in ":<label>" (the first in name order, preferring one under szGroup).
inline CScrollableToolboxItem* FindRow(CPropertyBar& pane, const std::string& strLabel, const char* szGroup = nullptr)
{
    CScrollableToolboxItem* pFound = nullptr;
    for (const auto& [strPath, pRow] : pane.m_mapRows)
    {
        const std::string strEnd = ":" + strLabel;
        if (strPath.size() < strEnd.size() || strPath.compare(strPath.size() - strEnd.size(), strEnd.size(), strEnd) != 0)
            continue;
        if (szGroup == nullptr || strPath.find(szGroup) != std::string::npos)
            return pRow;
        if (pFound == nullptr)
            pFound = pRow;
    }
    return pFound;
}

// Scrolls the pane until the row's control is shown; false when it never is.
inline bool ScrollToControl(CPropertyBar& pane, QWidget*& pControl, const std::function<QWidget*()>& fnControl)
{
    QScrollBar* pBar = pane.m_pToolbox->verticalScrollBar();
    for (int nValue = pBar->minimum(); nValue <= pBar->maximum(); nValue += std::max(1, pBar->singleStep()))
    {
        pBar->setValue(nValue);
        QTest::qWait(20);
        pControl = fnControl();
        if (pControl != nullptr && pControl->isVisible())
            return true;
    }
    return false;
}
