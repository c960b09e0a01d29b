#pragma once
// Text formatting helpers shared by the framework and the interface.
#include <string>

// The value in decimal with a comma between groups of three digits counted from the right
// (1234567 -> "1,234,567"); a negative value carries one minus sign before its first digit.
std::string FormatThousands(int nValue);
