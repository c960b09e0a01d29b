#pragma once
// The rule-script snippets that the property pane's row menu puts on the clipboard. Names are written as Lua
// string literals (quotes, backslashes and control characters escaped) and numbers in the "C" locale, so the
// snippet is valid Lua whatever the property is called and whatever the user's decimal separator.
#include <string>

// A Lua string literal of the text, in double quotes.
std::string LuaQuoted(const std::string& strText);
// "Copy name for script": the property's display name as a Lua string.
std::string ScriptNameText(const std::string& strPropertyName);
// "Copy edit line for script": set_property_value("=<object>", "<property>", VALUE)
std::string ScriptEditLineText(const std::string& strObjectName, const std::string& strPropertyName);
// "Copy simple block for script": a rule that varies the property around its current value.
std::string ScriptSimpleBlockText(const std::string& strObjectName, const std::string& strPropertyName,
                                  double dValue);
