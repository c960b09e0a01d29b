// The plain rules of the property pane: which display names a filter lets through, how the favourites filter
// grows and shrinks, the freehand pane's page and button per tool, and integer steps within a property's limits.
#include "RecordingSysApp.h"
#include "TestPropertyContainer.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBarFilters.h"
#include "property_pane/StiNumber.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Passing(const std::string& strFilter, const std::vector<std::string>& vecNames)
{
    const CPropertyFilter filter(strFilter);
    std::vector<std::string> vecPassing;
    for (const std::string& strName : vecNames)
        if (filter.Passes(strName))
            vecPassing.push_back(strName);
    return vecPassing;
}

// The float clamp of an Integer property warns through the services.
class IntegerSteps : public CRecordingSysAppTest
{
};
} // namespace

TEST(PropertyFilter, SearchTextsOverDisplayNames)
{
    const std::vector<std::string> vecNames = {"Generation:Length", "Lengthy", "Size"};
    struct SCase
    {
            const char* m_szFilter;
            std::vector<std::string> m_vecPassing;
    };
    const SCase aCases[] = {
        {"", vecNames},
        {"length", {"Generation:Length", "Lengthy"}}, // any case, anywhere
        {"^Gen", {"Generation:Length"}},
        {"(", {}}, // no valid expression and no name inside it
        {"Size(", {"Size"}}, // invalid, but it contains a whole name
        {"Generation:|Size", {"Generation:Length", "Size"}}, // a tab's alternatives
        {"Lengthy|Generation:Length", {"Generation:Length", "Lengthy"}}, // a favourites list
        {"gth$", {"Generation:Length"}},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Passing(c.m_szFilter, vecNames), c.m_vecPassing) << "filter \"" << c.m_szFilter << "\"";
    EXPECT_TRUE(CPropertyFilter("(").Passes("")) << "a row without display name always shows";
}

TEST(PropertyFavoritesFilter, AddAndRemoveNames)
{
    struct SCase
    {
            const char* m_szFilter;
            const char* m_szName;
            const char* m_szResult;
    };
    const SCase aAdds[] = {
        {"a", "b", "a|b"},
        {"a|b", "c", "a|b|c"},
        {"Spine:Length|Skin", "Spine:Length", "Spine:Length|Skin"}, // listed
        {"Spine:Length", "Length", "Spine:Length"},                 // contained in a listed name
        {"a", "", "a"},
        {"", "a", "a"},   // no empty alternative in front
        {"a", "b|", "a|b"}, // trailing bars go
    };
    for (const SCase& c : aAdds)
        EXPECT_EQ(AddFavoriteToFilter(c.m_szFilter, c.m_szName), c.m_szResult) << c.m_szFilter << " + " << c.m_szName;

    const SCase aRemoves[] = {
        {"a|b|c", "b", "a|c"},
        {"a|c", "a", "c"},
        {"c", "c", ""},
        {"a|b|a", "a", "b|a"}, // the first one only
        {"a|b", "x", "a|b"},
        {"Spine:Length", "Length", "Spine:Length"}, // whole entries only
    };
    for (const SCase& c : aRemoves)
        EXPECT_EQ(RemoveFavoriteFromFilter(c.m_szFilter, c.m_szName), c.m_szResult)
            << c.m_szFilter << " - " << c.m_szName;
}

TEST(FreehandPage, PageAndButtonPerToolAndPaintTarget)
{
    struct SCase
    {
            int m_nTool;
            int m_nTarget;
            int m_nPage;
            int m_nButton;
    };
    const SCase aCases[] = {
        {0, 0, 3, eFreehandBend},
        {1, 0, 0, eFreehandPaintDisplacement},
        {1, 1, 1, eFreehandPaintVertices},
        {1, 2, 2, eFreehandPaintVertexColors},
        {1, 3, -1, -1},
        {2, 1, 5, eFreehandVertexEdit},
        {3, 0, 4, eFreehandHandDraw},
        {4, 2, 6, eFreehandClickPlacement},
        {5, 0, 7, eFreehandTrim},
        {6, 0, -1, -1}, // no tool
        {-1, 0, -1, -1},
    };
    for (const SCase& c : aCases)
    {
        const SFreehandPage page = FreehandPageForTool(c.m_nTool, c.m_nTarget);
        EXPECT_EQ(page.m_nPage, c.m_nPage) << "tool " << c.m_nTool << ", target " << c.m_nTarget;
        EXPECT_EQ(page.m_nButton, c.m_nButton) << "tool " << c.m_nTool << ", target " << c.m_nTarget;
    }
}

TEST_F(IntegerSteps, AddedWideThenLimited)
{
    CTestPropertyContainer container;
    OxaProperty* pProperty = container.AddProperty("Count", OxaProperty::eTypeInteger, false);
    struct SCase
    {
            const char* m_szName;
            float m_fMinimum;
            float m_fMaximum;
            int m_nValue;
            int m_nSteps;
            int m_nResult;
    };
    const SCase aCases[] = {
        {"unbounded, one step past the top", -FLT_MAX, FLT_MAX, 2147483647, 1, 2147483647},
        {"unbounded, one step past the bottom", -FLT_MAX, FLT_MAX, -2147483647, -1, -2147483647},
        {"unbounded, inside", -FLT_MAX, FLT_MAX, 5, -7, -2},
        {"limits 0 to 100", 0.0f, 100.0f, 99, 2, 100},
        {"below the lower limit", 0.0f, 100.0f, 1, -5, 0},
        {"1073741823 means no upper limit", 0.0f, 1073741823.0f, 2000000000, 5, 2000000005},
        {"-1073741823 means no lower limit", -1073741823.0f, 10.0f, -2000000000, -5, -2000000005},
        {"crossed limits: the lower wins", 10.0f, 5.0f, 7, 0, 10},
    };
    for (const SCase& c : aCases)
    {
        pProperty->SetClamp(c.m_fMinimum, c.m_fMaximum);
        EXPECT_EQ(AddIntegerSteps(*pProperty, c.m_nValue, c.m_nSteps), c.m_nResult) << c.m_szName;
    }
}
