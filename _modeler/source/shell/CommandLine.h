#pragma once
// The program's command line, read without Qt's own parsing (the application object never sees the real
// arguments), and the two small formulas of start-up: the text of Qt's message handler and the display scale.
// Everything here is pure, so that the whole grammar can be checked without starting the program.
#include <string>
#include <vector>

// What the command line asks of the run.
struct SCommandLine
{
        std::string m_strTreeFile;         // absolute; empty when none was given (or a relative one was not found)
        std::string m_strExportTarget;     // "-export" or "-export_game", absolute
        bool m_bGameExport = false;        // set by "-export_game", never cleared
        std::string m_strExportOptions;    // "-export_options", absolute
        std::string m_strTestDirectory;    // "-test" or "-testMT", absolute
        bool m_bMultithreadedTest = false; // "-testMT"
        std::string m_strTrainingConfig;   // "-training", absolute
        bool m_bContinue = true;           // false after "-h" or an error: the run ends before any window
        bool m_bInteractive = true;        // false for a batch job
        bool m_bNothingGiven = true;       // neither a tree file nor a batch job

        std::string m_strOutput; // the usage or the error text, for standard output
        int m_nExitCode = 0;     // the run's exit code when m_bContinue is false: 0 for "-h", 2 for an error
};

// Reads the arguments (the first is the program path) against the start folder, which relative paths are made
// absolute against. Stops at "-h" or at the first error.
SCommandLine ParseCommandLine(const std::vector<std::string>& vecArguments, const std::string& strStartDirectory);

// The line Qt's message handler writes to standard error: empty for debug, warning and info messages; for
// critical and fatal ones the category and the text, then where the message came from when that is known.
// The kind is QtMsgType's value.
std::string FormatQtMessage(int nType, const char* szCategory, const std::string& strMessage, const char* szFile,
                            int nLine, const char* szFunction);

// Qt's global scale factor for the preference's display scale on a screen of that device pixel ratio: the
// interface never becomes smaller than one screen pixel per device pixel.
float DisplayScaleFactor(float fScale, float fPixelRatio);
