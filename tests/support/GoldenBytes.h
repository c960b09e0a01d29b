#pragma once
// Expected file bytes worked out by hand, kept as text under tests/data: whitespace-separated tokens u32:N,
// i32:N and f32:X (little-endian words), zero:N (N zero bytes), ascii:TEXT (the text's bytes, where \s is a
// blank, \t a tab, \n a line feed and \\ a backslash) and two hex digits (one byte); "#" starts a comment.
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> ReadGoldenBytes(const std::string& strTestDataName);
