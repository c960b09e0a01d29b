// The sandbox's string.find, string.match, string.gmatch and string.gsub: Lua's pattern language, matched by a
// backtracking matcher whose every step counts against the sandbox's instruction budget and asks its poll.
// Lua's own matcher runs inside one C call, where no count hook fires, and a pattern such as forty "a*" before a
// "b" backtracks for longer than anyone waits; here such a call ends with the budget's error like any loop.
#include "scripts/LuaSandbox.h"

#include <cctype>
#include <cstring>
#include <lua.hpp>

namespace
{
// Size of the fixed capture array in SMatchState; StartCapture checks the level against it before
// it writes a slot.
constexpr int c_nMaxCaptures = 32;
constexpr int c_nMaxMatchDepth = 200; // nested items (captures, optional items) the matcher recurses into
// This mark and the next share nLength with real lengths, which are zero or more, so both must
// stay negative and distinct.
constexpr ptrdiff_t c_nCaptureUnfinished = -1;
constexpr ptrdiff_t c_nCapturePosition = -2;
constexpr uint32_t c_nStepsPerCharge = 1000;
const char* const c_szSpecials = "^$*+?.([%-";

// One matching job. The pointers borrow the bytes of Lua strings, so whoever makes the state must
// keep both strings reachable (on the stack or as upvalues) while it is in use.
struct SMatchState
{
        const char* pSourceStart = nullptr;
        const char* pSourceEnd = nullptr;
        const char* pPatternEnd = nullptr;
        lua_State* pState = nullptr;
        int nLevel = 0; // captures open or closed so far
        int nDepth = 0;
        // Restart leaves this count alone, so many short attempts at successive start positions
        // still add up to a charge.
        uint32_t nSteps = 0;
        struct
        {
                const char* pStart;
                // Either the capture's length in bytes or one of the two negative marks above.
                ptrdiff_t nLength;
        } aCaptures[c_nMaxCaptures];
};

// One step of matching: every thousand count as a thousand instructions of the sandbox.
void Step(SMatchState& ms)
{
    if (++ms.nSteps < c_nStepsPerCharge)
        return;
    // Reset before charging, because ChargeInstructions may leave by raising the stop's error
    // instead of returning.
    ms.nSteps = 0;
    if (CLuaSandbox* pSandbox = CLuaSandbox::FromState(ms.pState))
        pSandbox->ChargeInstructions(ms.pState, c_nStepsPerCharge);
}

// Must run before each new start position: captures and depth left by the previous attempt would
// otherwise count towards this one.
void Restart(SMatchState& ms)
{
    ms.nLevel = 0;
    ms.nDepth = 0;
}

// The pattern pointer is where matching begins, so callers that honour a leading '^' step over it
// and shorten the length first. Only the pattern's end is stored; its current position travels as
// an argument of Match.
SMatchState MakeState(lua_State* pState, const char* pSource, size_t nSource, const char* pPattern, size_t nPattern)
{
    SMatchState ms;
    ms.pState = pState;
    ms.pSourceStart = pSource;
    ms.pSourceEnd = pSource + nSource;
    ms.pPatternEnd = pPattern + nPattern;
    return ms;
}

// The end of the single-character class at p.
const char* ClassEnd(SMatchState& ms, const char* p)
{
    const char c = *p++;
    if (c == '%')
    {
        // luaL_error raises and does not return, here and throughout the matcher, so the code
        // after such a check may rely on the condition being false.
        if (p == ms.pPatternEnd)
            luaL_error(ms.pState, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c == '[')
    {
        // Reading *p at the pattern's end is defined: Lua ends its strings with a zero byte, which
        // matches neither '^' nor ']', and the loop below then reports the missing bracket.
        if (*p == '^')
            ++p;
        // The first character of a set is taken as it is, a ']' too.
        do
        {
            if (p == ms.pPatternEnd)
                luaL_error(ms.pState, "malformed pattern (missing ']')");
            // An escaped character is skipped whole, so the ']' in "[%]x]" does not close the set.
            if (*(p++) == '%' && p < ms.pPatternEnd)
                ++p;
        } while (*p != ']');
        return p + 1;
    }
    return p;
}

// Tests c against the letter after a '%'. Both values must lie in the unsigned char range, as the
// ctype functions require; callers cast before calling.
bool MatchesClass(int c, int nClass)
{
    bool bMatch = false;
    switch (std::tolower(nClass))
    {
    case 'a': bMatch = std::isalpha(c) != 0; break;
    case 'c': bMatch = std::iscntrl(c) != 0; break;
    case 'd': bMatch = std::isdigit(c) != 0; break;
    case 'g': bMatch = std::isgraph(c) != 0; break;
    case 'l': bMatch = std::islower(c) != 0; break;
    case 'p': bMatch = std::ispunct(c) != 0; break;
    case 's': bMatch = std::isspace(c) != 0; break;
    case 'u': bMatch = std::isupper(c) != 0; break;
    case 'w': bMatch = std::isalnum(c) != 0; break;
    case 'x': bMatch = std::isxdigit(c) != 0; break;
    // Anything that is not a class letter stands for itself, so "%." matches a plain dot.
    default: return nClass == c;
    }
    // An upper-case letter is the complement: for "%D" the digit test runs first, then its answer
    // is inverted.
    return std::isupper(nClass) != 0 ? !bMatch : bMatch;
}

// c against the set from p (its '[') to pClose (its ']').
bool MatchesSet(int c, const char* p, const char* pClose)
{
    bool bWanted = true;
    if (p[1] == '^')
    {
        bWanted = false;
        ++p;
    }
    // The order of the tests decides what '-' means. In "[%a-z]" the escape takes "%a", leaving
    // '-' and 'z' as plain characters; in "[a-]" nothing lies between '-' and the closing bracket,
    // so '-' is plain as well.
    while (++p < pClose)
    {
        if (*p == '%')
        {
            ++p;
            if (MatchesClass(c, static_cast<unsigned char>(*p)))
                return bWanted;
        }
        else if (p[1] == '-' && p + 2 < pClose)
        {
            // Moves to the upper end of the range, so p[-2] is the lower one; in "[a-f]" they are
            // 'a' and 'f'.
            p += 2;
            if (static_cast<unsigned char>(p[-2]) <= c && c <= static_cast<unsigned char>(*p))
                return bWanted;
        }
        else if (static_cast<unsigned char>(*p) == c)
            return bWanted;
    }
    return !bWanted;
}

// Whether the one character at s fits the item from p to pEnd, with pEnd as ClassEnd gave it. At
// the end of the subject nothing fits, which is what ends the repeat loops.
bool MatchesSingle(const SMatchState& ms, const char* s, const char* p, const char* pEnd)
{
    if (s >= ms.pSourceEnd)
        return false;
    const int c = static_cast<unsigned char>(*s);
    switch (*p)
    {
    case '.': return true;
    case '%': return MatchesClass(c, static_cast<unsigned char>(p[1]));
    case '[': return MatchesSet(c, p, pEnd - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

// Declared ahead because the helpers below and Match call each other: each helper handles its own
// item, then has Match try the rest of the pattern, and undoes its change when that fails.
const char* Match(SMatchState& ms, const char* s, const char* p);

// Matches "%bxy", with p at the x. For "%b()" on "(a(b))c" the count goes 1, 2, 1, 0 and the
// result points at the 'c'.
const char* MatchBalance(SMatchState& ms, const char* s, const char* p)
{
    if (p >= ms.pPatternEnd - 1)
        luaL_error(ms.pState, "malformed pattern (missing arguments to '%%b')");
    if (s >= ms.pSourceEnd || *s != *p)
        return nullptr;
    const char cOpen = p[0];
    const char cClose = p[1];
    int nOpen = 1;
    while (++s < ms.pSourceEnd)
    {
        Step(ms);
        // The closing character is tested first, so when both are the same, as in "%b||", the next
        // one ends the match instead of nesting deeper.
        if (*s == cClose)
        {
            if (--nOpen == 0)
                return s + 1;
        }
        else if (*s == cOpen)
            ++nOpen;
    }
    return nullptr;
}

// Greedy repeat: takes as many characters as fit, then gives them back one at a time until the
// rest matches. For "a*ab" on "aaab" it takes three, fails on the rest "ab", gives one back and
// succeeds with two.
const char* MaxExpand(SMatchState& ms, const char* s, const char* p, const char* pEnd)
{
    ptrdiff_t i = 0;
    while (MatchesSingle(ms, s + i, p, pEnd))
    {
        Step(ms);
        ++i;
    }
    // Runs down to zero inclusive, since no repetition is valid too; pEnd is the suffix character,
    // so the rest of the pattern starts one past it.
    for (; i >= 0; --i)
        if (const char* pResult = Match(ms, s + i, pEnd + 1))
            return pResult;
    return nullptr;
}

// Lazy repeat: tries the rest first and takes another character only when that fails, so "<(.-)>"
// on "<a><b>" captures "a". The steps are counted inside Match, which every round calls.
const char* MinExpand(SMatchState& ms, const char* s, const char* p, const char* pEnd)
{
    for (;;)
    {
        if (const char* pResult = Match(ms, s, pEnd + 1))
            return pResult;
        if (!MatchesSingle(ms, s, p, pEnd))
            return nullptr;
        ++s;
    }
}

// Opens a capture at s and matches the rest inside this call, so that a failure can take the slot
// back before another alternative uses it. nWhat is one of the two marks: a position capture is
// complete at once, the other waits for EndCapture.
const char* StartCapture(SMatchState& ms, const char* s, const char* p, ptrdiff_t nWhat)
{
    if (ms.nLevel >= c_nMaxCaptures)
        luaL_error(ms.pState, "too many captures");
    ms.aCaptures[ms.nLevel].pStart = s;
    ms.aCaptures[ms.nLevel].nLength = nWhat;
    ++ms.nLevel;
    const char* pResult = Match(ms, s, p);
    if (pResult == nullptr)
        --ms.nLevel;
    return pResult;
}

// Closes the innermost open capture. The search runs from the newest slot down and passes closed
// and position captures, so in "((a)b)" the first ')' closes capture 2 and the second closes
// capture 1.
const char* EndCapture(SMatchState& ms, const char* s, const char* p)
{
    int nOpen = ms.nLevel - 1;
    while (nOpen >= 0 && ms.aCaptures[nOpen].nLength != c_nCaptureUnfinished)
        --nOpen;
    if (nOpen < 0)
        luaL_error(ms.pState, "invalid pattern capture");
    ms.aCaptures[nOpen].nLength = s - ms.aCaptures[nOpen].pStart;
    const char* pResult = Match(ms, s, p);
    // Opened again, because the caller may backtrack and reach the same ')' at another subject
    // position.
    if (pResult == nullptr)
        ms.aCaptures[nOpen].nLength = c_nCaptureUnfinished;
    return pResult;
}

// Matches the text of an earlier, finished capture again. With a quote captured first, "%1"
// accepts the same kind of quote only. A position capture has no text (its length is negative), so
// a reference to it fails to match.
const char* MatchBackReference(SMatchState& ms, const char* s, int nDigit)
{
    const int n = nDigit - '1';
    if (n < 0 || n >= ms.nLevel || ms.aCaptures[n].nLength == c_nCaptureUnfinished)
        luaL_error(ms.pState, "invalid capture index %%%d", n + 1);
    const ptrdiff_t nLength = ms.aCaptures[n].nLength;
    if (nLength >= 0 && ms.pSourceEnd - s >= nLength && std::memcmp(ms.aCaptures[n].pStart, s, size_t(nLength)) == 0)
        return s + nLength;
    return nullptr;
}

// Where the pattern from p matches the subject from s: the end of the match, or null.
const char* Match(SMatchState& ms, const char* s, const char* p)
{
    // Bounds the recursion on the C stack. Every way out of the loop except an error passes the
    // decrement at the bottom, so the depth returns to its earlier value when an attempt fails and
    // another is tried.
    if (++ms.nDepth > c_nMaxMatchDepth)
        luaL_error(ms.pState, "pattern too complex");
    const char* pResult = nullptr;
    // Plain single items advance s and p within this loop, so a long literal pattern uses no
    // depth; captures and suffixed items recurse through their helpers. A break with pResult still
    // null means no match.
    for (;;)
    {
        Step(ms);
        if (p == ms.pPatternEnd)
        {
            pResult = s;
            break;
        }
        if (*p == '(')
        {
            pResult = p + 1 < ms.pPatternEnd && p[1] == ')' ? StartCapture(ms, s, p + 2, c_nCapturePosition)
                                                             : StartCapture(ms, s, p + 1, c_nCaptureUnfinished);
            break;
        }
        if (*p == ')')
        {
            pResult = EndCapture(ms, s, p + 1);
            break;
        }
        // '$' is an anchor only as the pattern's last character; elsewhere it falls through and is
        // matched as itself.
        if (*p == '$' && p + 1 == ms.pPatternEnd)
        {
            pResult = s == ms.pSourceEnd ? s : nullptr;
            break;
        }
        if (*p == '%' && p + 1 < ms.pPatternEnd)
        {
            if (p[1] == 'b')
            {
                s = MatchBalance(ms, s, p + 2);
                if (s == nullptr)
                    break;
                // Past '%', 'b' and the two delimiters.
                p += 4;
                continue;
            }
            if (p[1] == 'f')
            {
                p += 2;
                if (p >= ms.pPatternEnd || *p != '[')
                    luaL_error(ms.pState, "missing '[' after '%%f' in pattern");
                const char* pSetEnd = ClassEnd(ms, p);
                // A frontier consumes nothing: the character before s must be outside the set and
                // the one at s inside it, with a zero byte standing in at either edge of the
                // subject. "%f[%w]" thus matches at the start of "cat" and, in "(cat)", before the
                // 'c'.
                const int cBefore = s == ms.pSourceStart ? 0 : static_cast<unsigned char>(s[-1]);
                const int cAt = s < ms.pSourceEnd ? static_cast<unsigned char>(*s) : 0;
                if (MatchesSet(cBefore, p, pSetEnd - 1) || !MatchesSet(cAt, p, pSetEnd - 1))
                    break;
                p = pSetEnd;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(p[1])) != 0)
            {
                s = MatchBackReference(ms, s, p[1]);
                if (s == nullptr)
                    break;
                p += 2;
                continue;
            }
        }
        // What is left is a single-character item with an optional suffix. A lone '%' at the
        // pattern's end arrives here too, and ClassEnd reports it.
        const char* pEnd = ClassEnd(ms, p);
        const char cSuffix = pEnd < ms.pPatternEnd ? *pEnd : '\0';
        if (cSuffix == '?')
        {
            // Tries with the character first, then goes on without it. Only the first try
            // recurses; the second continues in this loop.
            if (MatchesSingle(ms, s, p, pEnd))
                if (const char* pLonger = Match(ms, s + 1, pEnd + 1))
                {
                    pResult = pLonger;
                    break;
                }
            p = pEnd + 1;
            continue;
        }
        if (cSuffix == '+')
        {
            // One character is required and already checked, so the greedy repeat starts behind
            // it.
            pResult = MatchesSingle(ms, s, p, pEnd) ? MaxExpand(ms, s + 1, p, pEnd) : nullptr;
            break;
        }
        if (cSuffix == '*')
        {
            pResult = MaxExpand(ms, s, p, pEnd);
            break;
        }
        if (cSuffix == '-')
        {
            pResult = MinExpand(ms, s, p, pEnd);
            break;
        }
        if (!MatchesSingle(ms, s, p, pEnd))
            break;
        ++s;
        p = pEnd;
    }
    --ms.nDepth;
    return pResult;
}

// Capture i (the whole match s to e when there are no captures and i is 0).
void PushCapture(SMatchState& ms, int i, const char* s, const char* e)
{
    if (i >= ms.nLevel)
    {
        if (i != 0)
            luaL_error(ms.pState, "invalid capture index %%%d", i + 1);
        lua_pushlstring(ms.pState, s, size_t(e - s));
        return;
    }
    const ptrdiff_t nLength = ms.aCaptures[i].nLength;
    // A pattern such as "(a" can match to its end with the capture still open; it is reported
    // here, when the value is asked for.
    if (nLength == c_nCaptureUnfinished)
        luaL_error(ms.pState, "unfinished capture");
    if (nLength == c_nCapturePosition)
        lua_pushinteger(ms.pState, ms.aCaptures[i].pStart - ms.pSourceStart + 1);
    else
        lua_pushlstring(ms.pState, ms.aCaptures[i].pStart, size_t(nLength));
}

// Every capture, or the whole match when s is given and there are none; answers how many were pushed.
int PushCaptures(SMatchState& ms, const char* s, const char* e)
{
    // A null s suppresses the whole match: string.find has pushed the two positions already and
    // wants only real captures after them.
    const int nCount = ms.nLevel == 0 && s != nullptr ? 1 : ms.nLevel;
    luaL_checkstack(ms.pState, nCount, "too many captures");
    for (int i = 0; i < nCount; ++i)
        PushCapture(ms, i, s, e);
    return nCount;
}

// Turns Lua's position argument into a 1-based start. With length 5, -1 gives 5, while 0 and -9
// give 1. A position past the end is returned unchanged, so each caller compares it with the
// length.
size_t StartIndex(lua_Integer nPosition, size_t nLength)
{
    if (nPosition > 0)
        return size_t(nPosition);
    if (nPosition == 0 || nPosition < -static_cast<lua_Integer>(nLength))
        return 1;
    return size_t(static_cast<lua_Integer>(nLength) + nPosition + 1);
}

// Whether the pattern needs the matcher at all. The zero byte is left out because strchr would
// find it as the terminator of the list.
bool HasSpecials(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] != '\0' && std::strchr(c_szSpecials, p[i]) != nullptr)
            return true;
    return false;
}

const char* FindPlain(const char* s, size_t nSource, const char* p, size_t nPattern)
{
    if (nPattern == 0)
        return s;
    // The length test comes first because the unsigned subtraction would wrap for a pattern longer
    // than the subject.
    for (size_t i = 0; nPattern <= nSource && i <= nSource - nPattern; ++i)
        if (s[i] == p[0] && std::memcmp(s + i, p, nPattern) == 0)
            return s + i;
    return nullptr;
}

// Shared body of string.find and string.match; they differ in the plain search and in what is
// pushed.
int FindOrMatch(lua_State* L, bool bFind)
{
    size_t nSource = 0, nPattern = 0;
    const char* s = luaL_checklstring(L, 1, &nSource);
    const char* p = luaL_checklstring(L, 2, &nPattern);
    const size_t nStart = StartIndex(luaL_optinteger(L, 3, 1), nSource) - 1;
    // A start exactly at the end is allowed, since an empty match can succeed there.
    if (nStart > nSource)
    {
        lua_pushnil(L);
        return 1;
    }
    if (bFind && (lua_toboolean(L, 4) || !HasSpecials(p, nPattern)))
    {
        if (const char* pFound = FindPlain(s + nStart, nSource - nStart, p, nPattern))
        {
            // 1-based first and inclusive last position: "ll" in "hello" is found at offset 2 and
            // gives 3 and 4.
            lua_pushinteger(L, pFound - s + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(pFound - s + nPattern));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    const bool bAnchor = *p == '^';
    if (bAnchor)
    {
        ++p;
        --nPattern;
    }
    SMatchState ms = MakeState(L, s, nSource, p, nPattern);
    const char* s1 = s + nStart;
    // The end of the subject is tried as well, so "$" on "abc" gives 4 and 3, an empty match
    // behind the last character. An anchored pattern gets one attempt.
    do
    {
        Restart(ms);
        if (const char* e = Match(ms, s1, p))
        {
            if (!bFind)
                return PushCaptures(ms, s1, e);
            lua_pushinteger(L, s1 - s + 1);
            lua_pushinteger(L, e - s);
            return PushCaptures(ms, nullptr, nullptr) + 2;
        }
    } while (s1++ < ms.pSourceEnd && !bAnchor);
    lua_pushnil(L);
    return 1;
}

int BoundedFind(lua_State* L)
{
    return FindOrMatch(L, true);
}

int BoundedMatch(lua_State* L)
{
    return FindOrMatch(L, false);
}

// What the iterator keeps between calls, stored in a userdata. pLastMatch is the end of the
// previous match, null before the first.
struct SGmatchState
{
        const char* pNext;
        const char* pPattern;
        const char* pLastMatch;
        SMatchState ms;
};

int GmatchStep(lua_State* L)
{
    auto* pState = static_cast<SGmatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    // The iterator may be called on another Lua thread than the one that made it; errors and
    // results must go to the calling one.
    pState->ms.pState = L;
    for (const char* s = pState->pNext; s <= pState->ms.pSourceEnd; ++s)
    {
        Restart(pState->ms);
        const char* e = Match(pState->ms, s, pState->pPattern);
        // A match ending where the last one ended is skipped. With "%a*" on "abc" the first call
        // gives "abc"; the empty match at the end is then rejected and the iteration finishes
        // instead of yielding it.
        if (e != nullptr && e != pState->pLastMatch)
        {
            pState->pNext = pState->pLastMatch = e;
            return PushCaptures(pState->ms, s, e);
        }
    }
    return 0;
}

// A leading '^' is not stripped here, unlike in find, match and gsub, so Match treats it as an
// ordinary character.
int BoundedGmatch(lua_State* L)
{
    size_t nSource = 0, nPattern = 0;
    const char* s = luaL_checklstring(L, 1, &nSource);
    const char* p = luaL_checklstring(L, 2, &nPattern);
    size_t nStart = StartIndex(luaL_optinteger(L, 3, 1), nSource) - 1;
    // One past the end makes the first loop condition in GmatchStep false, so the iterator yields
    // nothing.
    if (nStart > nSource)
        nStart = nSource + 1;
    lua_settop(L, 2); // the subject and the pattern stay alive as the iterator's upvalues
    auto* pState = static_cast<SGmatchState*>(lua_newuserdatauv(L, sizeof(SGmatchState), 0));
    pState->ms = MakeState(L, s, nSource, p, nPattern);
    pState->pNext = s + nStart;
    pState->pPattern = p;
    pState->pLastMatch = nullptr;
    // Takes subject, pattern and userdata as upvalues 1 to 3, the order GmatchStep relies on; the
    // settop above made sure nothing lies between them.
    lua_pushcclosure(L, &GmatchStep, 3);
    return 1;
}

// Copies the replacement string, expanding "%0" to the whole match, "%1" to "%9" to captures and
// "%%" to a percent sign. A '%' at the end or before any other character is an error.
void AppendReplacementText(SMatchState& ms, luaL_Buffer& buffer, const char* s, const char* e)
{
    lua_State* L = ms.pState;
    size_t nLength = 0;
    const char* pText = lua_tolstring(L, 3, &nLength);
    for (size_t i = 0; i < nLength; ++i)
    {
        Step(ms);
        if (pText[i] != '%')
        {
            luaL_addchar(&buffer, pText[i]);
            continue;
        }
        ++i;
        const char c = i < nLength ? pText[i] : '\0';
        if (c == '%')
            luaL_addchar(&buffer, '%');
        else if (std::isdigit(static_cast<unsigned char>(c)) != 0)
        {
            if (c == '0')
                luaL_addlstring(&buffer, s, size_t(e - s));
            else
            {
                // Without captures "%1" also means the whole match, through PushCapture's rule for
                // index 0. The value is made a string because a position capture is an integer.
                PushCapture(ms, c - '1', s, e);
                luaL_tolstring(L, -1, nullptr);
                lua_remove(L, -2);
                luaL_addvalue(&buffer);
            }
        }
        else
            luaL_error(L, "invalid use of '%%' in replacement string");
    }
}

// Appends the replacement of the match s to e; false when the match stays as it was.
bool AppendReplacement(SMatchState& ms, luaL_Buffer& buffer, const char* s, const char* e, int nType)
{
    lua_State* L = ms.pState;
    if (nType == LUA_TFUNCTION)
    {
        // The call consumes the function, so a copy is pushed and slot 3 keeps it for the next
        // match.
        lua_pushvalue(L, 3);
        const int nArgs = PushCaptures(ms, s, e);
        lua_call(L, nArgs, 1);
    }
    else if (nType == LUA_TTABLE)
    {
        PushCapture(ms, 0, s, e);
        lua_gettable(L, 3);
    }
    else
    {
        AppendReplacementText(ms, buffer, s, e);
        return true;
    }
    // nil or false from the function or table keeps the matched text, and the answer false lets
    // BoundedGsub return the original string when nothing else was replaced.
    if (!lua_toboolean(L, -1))
    {
        lua_pop(L, 1);
        luaL_addlstring(&buffer, s, size_t(e - s));
        return false;
    }
    if (!lua_isstring(L, -1))
        return luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1)) != 0;
    // Takes the value from the top of the stack, so nothing may be left above it; the buffer may
    // keep a slot of its own below.
    luaL_addvalue(&buffer);
    return true;
}

int BoundedGsub(lua_State* L)
{
    size_t nSource = 0, nPattern = 0;
    const char* s = luaL_checklstring(L, 1, &nSource);
    const char* p = luaL_checklstring(L, 2, &nPattern);
    const int nType = lua_type(L, 3);
    // By default one more than the length, the most matches possible: one at each character and
    // one at the end. Zero or less skips the loop and returns the subject with a count of 0.
    const lua_Integer nMax = luaL_optinteger(L, 4, static_cast<lua_Integer>(nSource) + 1);
    luaL_argexpected(L, nType == LUA_TNUMBER || nType == LUA_TSTRING || nType == LUA_TFUNCTION || nType == LUA_TTABLE,
                     3, "string/function/table");
    const bool bAnchor = *p == '^';
    if (bAnchor)
    {
        ++p;
        --nPattern;
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    SMatchState ms = MakeState(L, s, nSource, p, nPattern);
    const char* pLastMatch = nullptr;
    lua_Integer nCount = 0;
    bool bChanged = false;
    while (nCount < nMax)
    {
        Restart(ms);
        const char* e = Match(ms, s, p);
        // As in gmatch, an empty match directly behind the last one is refused: "%w*" on "abc"
        // with "x" gives "x" and 1, not "xx" and 2.
        if (e != nullptr && e != pLastMatch)
        {
            ++nCount;
            // The call must stand left of the ||: the other way round, the first change would
            // short-circuit it and later matches would not be appended.
            bChanged = AppendReplacement(ms, buffer, s, e, nType) || bChanged;
            s = pLastMatch = e;
        }
        else if (s < ms.pSourceEnd)
            luaL_addchar(&buffer, *s++);
        else
            break;
        if (bAnchor)
            break;
    }
    if (!bChanged)
        lua_pushvalue(L, 1);
    else
    {
        luaL_addlstring(&buffer, s, size_t(ms.pSourceEnd - s));
        luaL_pushresult(&buffer);
    }
    lua_pushinteger(L, nCount);
    return 2;
}
} // namespace

// Runs after the string library is opened. The fields are replaced in the library's own table,
// which is also the __index of the string metatable, so method calls such as s:find(p) reach these
// functions too.
void CLuaSandbox::ReplacePatternFunctions(lua_State* pState)
{
    if (lua_getglobal(pState, LUA_STRLIBNAME) != LUA_TTABLE)
    {
        lua_pop(pState, 1);
        return;
    }
    const luaL_Reg aFunctions[] = {{"find", &BoundedFind},
                                   {"match", &BoundedMatch},
                                   {"gmatch", &BoundedGmatch},
                                   {"gsub", &BoundedGsub},
                                   {nullptr, nullptr}};
    luaL_setfuncs(pState, aFunctions, 0);
    lua_pop(pState, 1);
}
