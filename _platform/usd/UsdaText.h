#pragma once
// USD's text form: the writer behind UsdStage::Save and its literals. Texts (strings, tokens, dictionary keys and
// values) are written between double quotes with quote, backslash, line breaks, tab and the other control characters
// escaped, so no text from a model file can leave its literal. Asset paths are written between "@", or between "@@@"
// when they hold an "@" or a line break. Floats and doubles are written as the shortest text that reads back to the
// same value; NaN and the infinities as "nan", "inf" and "-inf".
#include "usd/SdfValueTypes.h"

#include <functional>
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
// (children likewise), each with its metadata and its properties in the order they were first authored; spilled
// samples are read back in their place. False when a spilled sample could not be read (or the sink refused).
bool UsdaWriteStage(const UsdStage& stage, std::string& strText);
// The same text handed to fnSink a chunk of about a megabyte at a time, so that the whole text is never held.
bool UsdaWriteStage(const UsdStage& stage, const std::function<bool(const std::string&)>& fnSink);
// One value as a sample or default writes it.
std::string UsdaValueText(const UsdValue& value);
