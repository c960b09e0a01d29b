#pragma once
// Readers of mesh files and the number scanning they share.

// Reads the next number of a text: skips spaces, tabs, carriage returns and line feeds, then reads an
// optional sign, digits, an optional fraction and an optional exponent ("e" or "E", blanks allowed before
// its signed digits). On success stores the number, moves the position just past it and answers true.
// Answers false, leaving the position at the first character it did not use, when only white space
// remains or the next character does not start a number. Independent of the process locale.
bool ParseNextFloat(const char*& pPosition, const char* pEnd, float& fValue);
