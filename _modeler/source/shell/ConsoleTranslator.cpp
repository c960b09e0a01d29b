#include "shell/ConsoleTranslator.h"

#include "widgets/ConsoleView.h"

#include <cstdio>
#include <cstring>

namespace
{
bool IsConsoleColourPrefix(const std::string& strTag)
{
    return strTag.size() >= 2 && (strTag[0] == 'f' || strTag[0] == 'b') && strTag[1] == 'c';
}

// Whether the tag read so far can still become a tag; longer than 8 characters it never can.
bool IsValidConsoleTagPrefix(const std::string& strTag)
{
    static const char* const c_aszTags[] = {"t+", "t-", "ul", "b", "i", "u", "warning", "error", "fatal", "flush",
                                            "alert", "note"};
    const size_t nLength = strTag.size();
    if (nLength == 0 || nLength > 8)
        return false;
    if (nLength >= 2 && IsConsoleColourPrefix(strTag))
        return true;
    if (nLength == 1 && (strTag[0] == 'f' || strTag[0] == 'b'))
        return true; // the first letter of a colour tag
    for (const char* szTag : c_aszTags)
        if (std::strlen(szTag) >= nLength && strTag.compare(0, nLength, szTag, nLength) == 0)
            return true;
    return false;
}

void WriteConsoleLineBreak(SConsolePrintState& state)
{
    if (!state.m_bPendingLineBreak)
        return;
    state.m_strHtml += "<br/>";
    for (int i = 0; i < state.m_nIndent; ++i)
        state.m_strHtml += "&nbsp;&nbsp;&nbsp;";
    state.m_bPendingLineBreak = false;
}

void AppendConsoleLabel(SConsolePrintState& state, const char* szFormat, const char* szColour)
{
    char szLabel[128];
    std::snprintf(szLabel, sizeof(szLabel), szFormat, szColour);
    state.m_strHtml += szLabel;
}

void ToggleConsoleStyle(SConsolePrintState& state, bool& bOpen, const char* szOpen, const char* szClose)
{
    state.m_strHtml += bOpen ? szClose : szOpen;
    bOpen = !bOpen;
}

void FinishConsoleTag(SConsolePrintState& state, SConsoleEffects& effects)
{
    const std::string& strTag = state.m_strTag;
    if (strTag == "t+")
    {
        ++state.m_nIndent;
        return;
    }
    if (strTag == "t-")
    {
        if (state.m_nIndent > 0)
            --state.m_nIndent;
        return;
    }
    WriteConsoleLineBreak(state);
    if (strTag == "b")
        ToggleConsoleStyle(state, state.m_bBold, "<b>", "</b>");
    else if (strTag == "i")
        ToggleConsoleStyle(state, state.m_bItalic, "<i>", "</i>");
    else if (strTag == "ul")
        ToggleConsoleStyle(state, state.m_bUnderline, "<u>", "</u>");
    else if (strTag == "note")
    {
        AppendConsoleLabel(state, "<font color=\"%s\">[NOTE]</font>&nbsp;", "#1252C8");
        effects.m_bRaiseDock = true;
    }
    else if (strTag == "warning")
    {
        ++state.m_nWarningCount;
        AppendConsoleLabel(state, "<font color=\"%s\">[WARNING]</font>&nbsp;", "#E0990A");
        effects.m_bRaiseDock = true;
    }
    else if (strTag == "error")
    {
        ++state.m_nErrorCount;
        AppendConsoleLabel(state, "<font color=\"%s\">[ERROR]</font>&nbsp;", "#C80A0A");
        effects.m_bRaiseDock = true;
    }
    else if (strTag == "alert")
    {
        ++state.m_nErrorCount;
        state.m_bInAlert = true;
        AppendConsoleLabel(state, "<font color=\"%s\"><b>[ALERT]</b></font>&nbsp;", "#C80A0A");
        effects.m_bRaiseDock = true;
    }
    else if (strTag == "fatal")
    {
        ++state.m_nErrorCount;
        AppendConsoleLabel(state, "<font color=\"%s\"><b>[FATAL ERROR]</b></font>&nbsp;", "#C80A0A");
        state.m_bFatal = true;
    }
    else if (strTag == "flush")
        effects.m_bFlush = true;
    else if (strTag.size() >= 2 && strTag[1] == 'c')
    {
        // colour tags are accepted and dropped
    }
    else
        state.m_strHtml += "&lt;" + strTag + "&gt;";
}
} // namespace

void TranslateConsoleText(SConsolePrintState& state, const std::string& strText, SConsoleEffects& effects)
{
    for (const char c : strText)
    {
        if (state.m_bInTag)
        {
            if (c == '>')
            {
                FinishConsoleTag(state, effects);
                state.m_bInTag = false;
                continue;
            }
            state.m_strTag += c;
            if (IsValidConsoleTagPrefix(state.m_strTag))
                continue;
            WriteConsoleLineBreak(state);
            state.m_strHtml += "&lt;" + state.m_strTag;
            state.m_bInTag = false;
            continue;
        }
        if (c == '<')
        {
            state.m_strTag.clear();
            state.m_bInTag = true;
            continue;
        }
        WriteConsoleLineBreak(state);
        if (c == '\n')
        {
            state.m_bPendingLineBreak = true;
            if (state.m_bInAlert)
            {
                state.m_bInAlert = false;
                effects.m_vecAlerts.push_back(state.m_strAlertLine);
                state.m_strAlertLine.clear();
            }
            continue;
        }
        if (state.m_bInAlert)
            state.m_strAlertLine += c;
        state.m_strHtml += c;
    }
}
