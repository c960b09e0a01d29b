#include "property_pane/PropertyScriptTexts.h"

#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

std::string LuaQuoted(const std::string& strText)
{
    std::string strQuoted = "\"";
    for (const char c : strText)
    {
        const unsigned char uc = static_cast<unsigned char>(c);
        switch (c)
        {
            case '"': strQuoted += "\\\""; break;
            case '\\': strQuoted += "\\\\"; break;
            case '\n': strQuoted += "\\n"; break;
            case '\r': strQuoted += "\\r"; break;
            case '\t': strQuoted += "\\t"; break;
            default:
                if (uc < 0x20 || uc == 0x7f)
                {
                    // Three digits, so a digit after the escape cannot join it.
                    char szEscape[8];
                    std::snprintf(szEscape, sizeof(szEscape), "\\%03u", static_cast<unsigned>(uc));
                    strQuoted += szEscape;
                }
                else
                    strQuoted += c; // UTF-8 bytes pass as they are
        }
    }
    return strQuoted + "\"";
}

std::string ScriptNameText(const std::string& strPropertyName)
{
    return LuaQuoted(strPropertyName);
}

std::string ScriptEditLineText(const std::string& strObjectName, const std::string& strPropertyName)
{
    return "set_property_value(" + LuaQuoted("=" + strObjectName) + ", " + LuaQuoted(strPropertyName) + ", VALUE)";
}

std::string ScriptSimpleBlockText(const std::string& strObjectName, const std::string& strPropertyName,
                                  double dValue)
{
    // "%g" and "%4.2f" of the "C" locale, whatever the process locale says.
    std::ostringstream range;
    range.imbue(std::locale::classic());
    range << std::setprecision(6) << 0.5 * dValue;
    std::ostringstream value;
    value.imbue(std::locale::classic());
    value << std::fixed << std::setprecision(2) << std::setw(4) << dValue;
    return "RuleName = rule(\"Rule name\", 0.5, 0.0, 1.0)\n"
           "do\n"
           "\tlocal Range = " +
           range.str() +
           "\n"
           "\tlocal FinalValue = math.lerp(" +
           value.str() + " - Range, " + value.str() +
           " + Range, RuleName)\n"
           "\tset_property_value(" +
           LuaQuoted("=" + strObjectName) + ", " + LuaQuoted(strPropertyName) +
           ", FinalValue)\n"
           "end\n";
}
