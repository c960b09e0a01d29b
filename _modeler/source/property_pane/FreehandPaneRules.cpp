/*
 * Computes the freehand pane's messages, numbers and row texts from the values passed in; no state
 * is kept, so the functions can be called in any order. The page message is settled in stages:
 * growth, then a missing node, then the page's own condition.
 */
#include "property_pane/FreehandPaneRules.h"

#include "nodes/core/NodeEditData.h"

#include <algorithm>

SFreehandModeMessage FreehandModeMessage(const SFreehandModeFacts& facts)
{
    SFreehandModeMessage message;
    int nPage = facts.m_nPage;
    if (facts.m_bGrowth)
    {
        message.m_strText = QStringLiteral("Disable growth to use freehand editing");
        message.m_bRefreshPage = false;
        // No page has the number -1, so the switch leaves the growth text alone; without a node,
        // the test below replaces that text on whichever page is up.
        nPage = -1;
    }
    const bool bWorksWithoutNode =
        nPage == eFreehandPageHandDraw || nPage == eFreehandPageClickPlace || nPage == eFreehandPageTrim;
    if (!facts.m_bHasNode && !bWorksWithoutNode)
    {
        message.m_strText = QStringLiteral("Please select a node");
        message.m_bRefreshPage = false;
        return message;
    }
    // Texts set from here on leave m_bRefreshPage true, so such a page is still loaded although it
    // is blocked.
    switch (nPage)
    {
        case eFreehandPageDisplacement:
            if (!facts.m_bCanDisplace)
                message.m_strText = QStringLiteral("The current node cannot be displaced");
            break;
        case eFreehandPageFeatures:
            if (!facts.m_bCanHoldFeatures)
                message.m_strText = QStringLiteral("The current node cannot contain feature vertices");
            break;
        case eFreehandPageColors:
            if (!facts.m_bCanPaintColors)
                message.m_strText = QStringLiteral("The current node cannot be painted");
            else if (!facts.m_bComputesVertexColors)
                message.m_strText = QStringLiteral("Enable vertex colors on the 'Tree' generator");
            break;
        case eFreehandPageBend:
            if (!facts.m_bCanBend)
                message.m_strText = QStringLiteral("The selected node cannot be bent with this tool");
            break;
        case eFreehandPageVertexEdit:
            if (!facts.m_bHasEditableGeometry)
                message.m_strText = QStringLiteral("Vertex editing is not available for the selected node");
            break;
        default:
            break;
    }
    return message;
}

int SteppedBendIndex(int nIndex, int nCount, int nStep)
{
    // The count itself is a valid position: 3 of 3 stays 3 on +1, and 0 stays 0 on -1.
    return std::max(0, std::min(nIndex + nStep, nCount));
}

double ScaledCurveFitValue(double dEffective, double dValue, bool bMore)
{
    // With effective 0.8 and value 0.6 the offset is 0.2; "More" stores 1.2 - 0.2 = 1.0, which the
    // offset brings back to 1.2.
    return (bMore ? 1.5 : 0.5) * dEffective - (dEffective - dValue);
}

QString ClickRowText(const SClickPlacement& sClick)
{
    if (sClick.m_bOnSurface)
        return QString::asprintf("ID: %d\t(tri: %d)", sClick.m_nGroup, sClick.m_nFirstIndex);
    return QString::asprintf("ID: %d\t(p: %4.2f, r: %4.2f)", sClick.m_nGroup, static_cast<double>(sClick.m_fStart),
                             static_cast<double>(sClick.m_fAngle));
}

int SliderPositionOf(float fSetting, int nMaximum)
{
    // The cast truncates, so adding 0.5 rounds: 0.256 of 100 gives 26.1, hence 26.
    return static_cast<int>(static_cast<float>(nMaximum) * fSetting + 0.5f);
}

float SettingOfSlider(int nPosition, int nMaximum)
{
    // A slider without a range would divide by zero.
    if (nMaximum <= 0)
        return 0.0f;
    return std::clamp(static_cast<float>(nPosition) / static_cast<float>(nMaximum), 0.0f, 1.0f);
}
