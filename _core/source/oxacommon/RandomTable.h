#pragma once
// RandomTable: the fixed, read-only table of 10,000 floats in [0, 1) from which every random choice of the
// computation is drawn. Readers keep their own cursor (0..9999) and advance it with the rules below, so the
// same seeds give the same values in every run and every thread; the table holds no position and takes no lock.

constexpr unsigned RandomTableSize = 10000;
extern const float RandomTable[RandomTableSize];

// The cursor after one step: i + 1 while i < 9999, otherwise 0 (so any out-of-range cursor also goes to 0).
constexpr unsigned RandomTableNext(unsigned uiCursor)
{
    return uiCursor < RandomTableSize - 1 ? uiCursor + 1 : 0;
}

// The cursor a stream starts at for an integer key: key mod 9999, so its first draw reads one of 1..9999.
constexpr unsigned RandomTableStart(unsigned uiKey)
{
    return uiKey % (RandomTableSize - 1);
}

// Advances the cursor, then reads the entry there (a draw never rereads the entry it started on).
inline float RandomTableDraw(unsigned& uiCursor)
{
    uiCursor = RandomTableNext(uiCursor);
    return RandomTable[uiCursor];
}
