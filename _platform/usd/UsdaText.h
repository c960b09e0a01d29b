#pragma once
// USD's text form: the writer behind UsdStage::Save and its literals. Texts (strings, tokens, dictionary keys and
// values) are written between double quotes with quote, backslash, line breaks, tab and the other control characters
// escaped, so no text from a model file can leave its literal. Asset paths are written between "@", or between "@@@"
// when they hold an "@" or a line break. Floats and doubles are written as the shortest text that reads back to the
// same value; NaN and the infinities as "nan", "inf" and "-inf".
#include <string>

class UsdStage;

// The body of a double-quoted literal holding strText (without the quotes).
std::string UsdaEscapeString(const std::string& strText);
// strText as a double-quoted literal.
std::string UsdaQuoteString(const std::string& strText);
// The asset-path literal of strPath.
std::string UsdaAssetPathText(const std::string& strPath);
void UsdaAppendFloat(std::string& strText, float fValue);
void UsdaAppendDouble(std::string& strText, double dValue);

// The "#usda 1.0" text of the whole stage: the layer metadata, then the prims in the order they were first defined
// (children likewise), each with its metadata and its properties in the order they were first authored.
std::string UsdaWriteStage(const UsdStage& stage);
