// What the thumbnail browser decides without widgets: the names a filter lists, the items a search keeps and the
// six sort orders.
#include "widgets/DirectoryListing.h"
#include "oxacommon/SearchExpression.h"
#include "widgets/InterfaceTexts.h"

#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
TEST(DirectoryListing, FilterPatternsAreWholeNameWildcards)
{
    EXPECT_EQ(FileFilterPatterns("Models (*.gvm);;Images (*.png *.jpg);;Broken entry"),
              (QStringList{"*.gvm", "*.png", "*.jpg"}));
    const auto vecModelsAndImages = CompileNameFilter("Models (*.gvm);;Images (*.png *.jpg)");
    const auto vecAll = CompileNameFilter("All (*)");
    const auto vecNone = CompileNameFilter("");
    const struct
    {
            const char* szName;
            bool bModelsAndImages;
    } aCases[] = {
        {"White_oak.gvm", true}, {"bark.PNG", true},       {"leaf.jpg", true},     {"leaf.jpeg", false},
        {"notes.txt", false},    {"README", false},        {"x.gvm.bak", false},   {"archive.gvmx", false},
    };
    for (const auto& test : aCases)
    {
        EXPECT_EQ(NameFilterAccepts(vecModelsAndImages, test.szName), test.bModelsAndImages) << test.szName;
        EXPECT_TRUE(NameFilterAccepts(vecAll, test.szName)) << test.szName;
        EXPECT_TRUE(NameFilterAccepts(vecNone, test.szName)) << test.szName;
    }
    // "*.*" is a wildcard here: any name with a dot.
    EXPECT_TRUE(NameFilterAccepts(CompileNameFilter("All (*.*)"), "a.b"));
    EXPECT_FALSE(NameFilterAccepts(CompileNameFilter("All (*.*)"), "README"));
}

TEST(DirectoryListing, SearchMatchesAnyEnabledField)
{
    using TInfo = std::map<std::string, std::string>;
    const TInfo smith{{"Author", "J. Smith"}, {"Names", "Red maple"}};
    const TInfo empty;
    const bool abNameOnly[eSearchFieldCount] = {true};
    const bool abDefault[eSearchFieldCount] = {true, true, true};
    const bool abWithAuthor[eSearchFieldCount] = {true, true, true, false, false, false, false, false, true};
    const bool abNone[eSearchFieldCount] = {};
    const struct
    {
            const char* szSearch;
            const bool* pabFields;
            const char* szFile;
            const TInfo* pInfo;
            bool bMatch;
    } aCases[] = {
        {"white oak", abDefault, "White_oak.gvm", nullptr, true},      // "_" reads as a blank, any case
        {"oak.gvm", abDefault, "White_oak.gvm", nullptr, false},       // the extension is not searched
        {"=white oak", abDefault, "__White_oak__.gvm", nullptr, true}, // outer blanks of the name are trimmed
        {"Smith", abNameOnly, "maple.gvm", &smith, false},
        {"Smith", abWithAuthor, "maple.gvm", &smith, true},
        {"Smith", abDefault, "maple.gvm", &smith, false},              // Author is off by default
        {"red", abDefault, "maple.gvm", &smith, true},                 // Names is on by default
        {"Smith", abWithAuthor, "Smith_notes.txt", nullptr, true},     // without information: by name only
        {"Smith", abWithAuthor, "maple.gvm", &empty, false},
        {"maple", abNone, "maple.gvm", &smith, false},                 // every field off hides everything
        {"maple & !oak", abDefault, "maple.gvm", &smith, true},
    };
    for (const auto& test : aCases)
    {
        const CSearchExpression expression = CompileSearchExpression(test.szSearch, false);
        EXPECT_EQ(DirectoryItemMatchesSearch(expression, test.pabFields, test.szFile, test.pInfo), test.bMatch)
            << test.szSearch << " in " << test.szFile;
    }
    EXPECT_STREQ(DirectorySearchFieldKey(eSearchScientificNames), "ScientificNames");
    EXPECT_EQ(DirectorySearchFieldKey(eSearchFilename), nullptr);
}

TEST(DirectoryListing, SixSortOrdersKeepFoldersFirst)
{
    const QDateTime base(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    auto entry = [&](const char* szName, qint64 nSize, int nDay, bool bFolder = false) {
        SDirectoryEntry e;
        e.m_strName = szName;
        e.m_strPath = QString("/f/") + szName;
        e.m_nSize = nSize;
        e.m_dateModified = base.addDays(nDay);
        e.m_bFolder = bFolder;
        return e;
    };
    const std::vector<SDirectoryEntry> vecEntries = {entry("b.png", 30, 2), entry("A.gvm", 10, 3),
                                                     entry("c.jpg", 20, 1), entry("zone", 0, 0, true)};
    const struct
    {
            int nSort;
            QStringList astrOrder;
    } aCases[] = {
        {0, {"zone", "c.jpg", "b.png", "A.gvm"}}, {1, {"zone", "A.gvm", "b.png", "c.jpg"}},
        {2, {"zone", "b.png", "c.jpg", "A.gvm"}}, {3, {"zone", "A.gvm", "c.jpg", "b.png"}},
        {4, {"zone", "A.gvm", "b.png", "c.jpg"}}, {5, {"zone", "c.jpg", "b.png", "A.gvm"}},
    };
    for (const auto& test : aCases)
    {
        std::vector<SDirectoryEntry> vecSorted = vecEntries;
        std::sort(vecSorted.begin(), vecSorted.end(), [&](const SDirectoryEntry& a, const SDirectoryEntry& b) {
            return IsDirectoryEntryBefore(a, b, test.nSort);
        });
        QStringList astrOrder;
        for (const SDirectoryEntry& e : vecSorted)
            astrOrder << e.m_strName;
        EXPECT_EQ(astrOrder, test.astrOrder) << "sort " << test.nSort;
    }
    // Equal sizes fall back to the name, so the order is total.
    EXPECT_TRUE(IsDirectoryEntryBefore(entry("a", 5, 0), entry("b", 5, 0), 2));
    EXPECT_FALSE(IsDirectoryEntryBefore(entry("b", 5, 0), entry("a", 5, 0), 2));
}
} // namespace
