#pragma once
// The console markup ("<error>", "<warning>", "<note>", "<alert>", "<fatal>", "<flush>", "<b>", "<i>", "<ul>",
// "<t+>", "<t->" and colour tags) translated byte by byte into the console's HTML. The state lives in the console
// view and survives between texts, so a tag may be split across two printed texts. What the translation asks of
// the GUI (raise the console, show alert boxes, refresh at once) is only collected here: the caller does it on the
// GUI thread.
#include <string>
#include <vector>

struct SConsolePrintState;

struct SConsoleEffects
{
        bool m_bRaiseDock = false;            // a note, warning, error or alert was printed
        bool m_bFlush = false;                // "<flush>": refresh the view now
        std::vector<std::string> m_vecAlerts; // finished alert lines, for warning boxes, in order
};

void TranslateConsoleText(SConsolePrintState& state, const std::string& strText, SConsoleEffects& effects);
