#pragma once
// The size a file's text will likely have once read, to reserve room for it before the read.
#include <cstddef>
#include <string>

// Model files inflate some twenty to thirty times; a guess goes no further than this many times the file's
// length, so that a gzip trailer that lies reserves no more than that.
constexpr size_t c_nLikelyTextInflation = 40;

// A gzip file (its first bytes 0x1f 0x8b, at least 18 bytes long) answers the size its last four bytes give for
// its text (of its last member only, modulo 4 GiB), at most c_nLikelyTextInflation times its length; any other
// regular file its own size; a path that is no regular file, or cannot be read, 0. Never trusted: a reader still
// grows its buffer as the text arrives and keeps to its limit.
size_t ExpectedFileTextBytes(const std::string& strPath);
