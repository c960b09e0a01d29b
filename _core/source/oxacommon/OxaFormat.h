#pragma once
// Text formatting and comparison helpers shared by the framework and the interface.
#include <cstdarg>
#include <string>

// The value in decimal with a comma between groups of three digits counted from the right
// (1234567 -> "1,234,567"); a negative value carries one minus sign before its first digit.
std::string FormatThousands(int nValue);

// printf-style formatting into a string of any length, for messages built piece by piece.
// Answers an empty string for a null format or when formatting fails (no memory).
std::string FormatString(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* szFormat, va_list args) __attribute__((format(printf, 1, 0)));

// Whether two texts are equal when ASCII letters are compared without regard to case (keywords and element
// names in files); other bytes must match exactly.
bool EqualsIgnoringCase(const char* szA, const char* szB);
