// The rule-script snippets of the property pane's row menu: exact texts, names escaped as Lua strings and
// numbers written with a decimal point under a decimal-comma locale.
#include "property_pane/PropertyScriptTexts.h"
#include "DecimalCommaLocale.h"

#include <gtest/gtest.h>

TEST(PropertyScriptTexts, EditLineAndName)
{
    EXPECT_EQ(ScriptEditLineText("Branches", "Length"), "set_property_value(\"=Branches\", \"Length\", VALUE)");
    EXPECT_EQ(ScriptNameText("Length"), "\"Length\"");
    // Quotes, backslashes and control characters cannot end or break the Lua string.
    EXPECT_EQ(ScriptNameText("Say \"hi\"\\now\n"), "\"Say \\\"hi\\\"\\\\now\\n\"");
    EXPECT_EQ(LuaQuoted(std::string("a\x01" "1")), "\"a\\0011\"");
    EXPECT_EQ(LuaQuoted("Größe"), "\"Größe\"") << "UTF-8 passes unchanged";
}

TEST(PropertyScriptTexts, SimpleBlockUsesADecimalPointUnderACommaLocale)
{
    CDecimalCommaLocale locale;
    if (!locale.IsActive())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    char szProbe[16];
    std::snprintf(szProbe, sizeof(szProbe), "%.1f", 0.5);
    ASSERT_STREQ(szProbe, "0,5") << "the locale is in force";
    EXPECT_EQ(ScriptSimpleBlockText("My \"tree\"", "Length", 1.0),
              "RuleName = rule(\"Rule name\", 0.5, 0.0, 1.0)\n"
              "do\n"
              "\tlocal Range = 0.5\n"
              "\tlocal FinalValue = math.lerp(1.00 - Range, 1.00 + Range, RuleName)\n"
              "\tset_property_value(\"=My \\\"tree\\\"\", \"Length\", FinalValue)\n"
              "end\n");
    // "%g" keeps six significant digits; "%4.2f" pads to four characters.
    const std::string strBlock = ScriptSimpleBlockText("T", "N", 0.123456789);
    EXPECT_NE(strBlock.find("\tlocal Range = 0.0617284\n"), std::string::npos) << strBlock;
    EXPECT_NE(strBlock.find("math.lerp(0.12 - Range, 0.12 + Range"), std::string::npos) << strBlock;
    EXPECT_NE(ScriptSimpleBlockText("T", "N", 250.0).find("\tlocal Range = 125\n"), std::string::npos);
}
