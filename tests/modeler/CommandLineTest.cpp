// The command line as the program reads it: usage, operands made absolute, batch and interactive runs, and every
// kind of error with its exit code; the Qt message handler's text and the display-scale formula.
#include "shell/CommandLine.h"
#include "TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace
{
// One run of the parser: the arguments and the result expected from them. The exit code is
// compared only if the program is not to continue, so the 0 in the other rows is a placeholder.
struct SParseCase
{
        std::vector<std::string> vecArguments; // after the program name
        bool bContinue;
        int nExitCode;
        bool bInteractive;
        std::string strOutput; // exact, or "" for none
        std::string strExportTarget;
        bool bGame;
};

// Puts the program's path in front, as in argv. The parser repeats this path in its usage text, so
// it must match the one in the expected strings.
std::vector<std::string> WithProgram(const std::vector<std::string>& vecArguments)
{
    std::vector<std::string> vecAll{"/opt/gm/bin/GrovanithModeler"};
    vecAll.insert(vecAll.end(), vecArguments.begin(), vecArguments.end());
    return vecAll;
}

// Compared character by character, spacing included. The two format lists differ, since mesh and
// game exports have registries of their own; a writer added to either one changes this text.
const std::string c_strUsage =
    "usage: /opt/gm/bin/GrovanithModeler [options]\n\n"
    "options:\n"
    "   yourfilehere.gvm     - filename of .gvm tree file to open.\n"
    // The formats whose writers exist, from the exporters' registries.
    "  -export file          - export the loaded gvm file to the specified mesh file (abc, fbx, gve, obj, usd, or xml)\n"
    "  -export_game file     - export the loaded gvm file to the specified game format (cgf, fbx, gv, gv9, gvsdk, obj, usd, or xml)\n"
    "  -export_options file  - set options for exporting using the indicated ini file\n"
    "  -h                    - this help message.\n\n";
} // namespace

TEST(CommandLine, TableOfRuns)
{
    const std::string E = "<grovanith error> ";
    // A batch job needs a tree file that exists: "/abs/tree.gvm" stands for one.
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string strTree = folder.WriteFile("tree.gvm", "x").toStdString();
    // Options are read from left to right. "-h" ends the run at once with exit code 0, so the
    // export after it leaves no target. With two exports the last target wins, but the game flag
    // set by the first stays on. Relative operands are joined to the start folder without being
    // tidied, so "../x.obj" gives "/w/../x.obj". An operand that is empty or "-h" counts as not
    // given. Errors about an option leave the run interactive, while errors about the tree file
    // come after the export has made it a batch run.
    const std::vector<SParseCase> vecCases = {
        {{"-h", "-export", "x.obj"}, false, 0, true, c_strUsage, "", false},
        {{"-export"}, false, 2, true, E + "Option '-export' must be followed by a filename.\n", "", false},
        {{"-testMT"}, false, 2, true, E + "Option '-test' must be followed by a directory path.\n", "", false},
        {{"-export_options"}, false, 2, true, E + "Option '-export_options' must be followed by a filename.\n", "",
         false},
        {{"-training"}, false, 2, true, E + "Option '-training' must be followed by a filename.\n", "", false},
        {{"-test_version"}, false, 2, true, E + "Option '-test_version' must be followed by a version number.\n",
         "", false},
        {{"-test_version", "7", "/abs/tree.gvm"}, true, 0, true, "", "", false},
        {{"-export_game", "out.gv", "-export", "out.fbx", "/abs/tree.gvm"}, true, 0, false, "", "/w/out.fbx", true},
        {{"-export_options", "opts.ini", "/abs/tree.gvm"}, true, 0, true, "", "", false},
        {{"-export", "../x.obj", "/abs/tree.gvm"}, true, 0, false, "", "/w/../x.obj", false},
        {{"-export", "/abs/x.obj", "/abs/tree.gvm"}, true, 0, false, "", "/abs/x.obj", false},
        {{"-exprot", "x.obj", "/abs/tree.gvm"}, false, 2, true, E + "Unknown option '-exprot'.\n", "", false},
        {{"-export", "", "/abs/tree.gvm"}, false, 2, true, E + "Option '-export' must be followed by a filename.\n",
         "", false},
        {{"-export", "-h", "/abs/tree.gvm"}, false, 2, true,
         E + "Option '-export' must be followed by a filename.\n", "", false},
        {{"-export", "x.obj"}, false, 2, false, E + "No tree file given for the batch job.\n", "/w/x.obj", false},
        {{"-export", "x.obj", "missing.gvm"}, false, 2, false, E + "Tree file [missing.gvm] not found.\n",
         "/w/x.obj", false},
        {{"-export", "x.obj", "/abs/missing.gvm"}, false, 2, false, E + "Tree file [/abs/missing.gvm] not found.\n",
         "/w/x.obj", false},
        {{"-export", "x.obj", "/abs"}, false, 2, false, E + "Tree file [/abs] is a folder, not a model file.\n",
         "/w/x.obj", false},
        {{"-export", "x.obj", "/abs/tree.gvm", "/abs/tree.gvm"}, false, 2, false,
         E + "Only one tree file can be given: [/abs/tree.gvm] and [/abs/tree.gvm].\n" +
             "usage: /opt/gm/bin/GrovanithModeler [options] tree.gvm\n",
         "/w/x.obj", false},
        {{}, true, 0, true, "", "", false},
    };
    for (const SParseCase& c : vecCases)
    {
        std::string strName;
        std::vector<std::string> vecArguments;
        for (const std::string& s : c.vecArguments)
        {
            strName += "[" + s + "]";
            vecArguments.push_back(s == "/abs/tree.gvm" ? strTree : s == "/abs" ? folder.Path().toStdString() : s);
        }
        SCOPED_TRACE(strName);
        const SCommandLine result = ParseCommandLine(WithProgram(vecArguments), "/w");
        EXPECT_EQ(result.m_bContinue, c.bContinue);
        if (!c.bContinue)
        {
            EXPECT_EQ(result.m_nExitCode, c.nExitCode);
        }
        EXPECT_EQ(result.m_bInteractive, c.bInteractive);
        std::string strExpected = c.strOutput;
        for (const auto& [strStandIn, strReal] :
             {std::pair<std::string, std::string>{"[/abs/tree.gvm]", "[" + strTree + "]"},
              {"[/abs]", "[" + folder.Path().toStdString() + "]"}})
            for (size_t nAt; (nAt = strExpected.find(strStandIn)) != std::string::npos;)
                strExpected.replace(nAt, strStandIn.size(), strReal);
        EXPECT_EQ(result.m_strOutput, strExpected);
        EXPECT_EQ(result.m_strExportTarget, c.strExportTarget);
        EXPECT_EQ(result.m_bGameExport, c.bGame);
    }
}

TEST(CommandLine, OperandsAndTreeFiles)
{
    const SCommandLine test = ParseCommandLine(WithProgram({"-testMT", "d", "-training", "t.cfg", "/a.gvm"}), "/w");
    EXPECT_EQ(test.m_strTestDirectory, "/w/d");
    EXPECT_TRUE(test.m_bMultithreadedTest);
    EXPECT_EQ(test.m_strTrainingConfig, "/w/t.cfg");
    EXPECT_FALSE(test.m_bNothingGiven);
    // The later option decides: "-test" after "-testMT" switches the multithreaded run off again.
    EXPECT_EQ(ParseCommandLine(WithProgram({"-testMT", "d", "-test", "e", "/a.gvm"}), "/w").m_bMultithreadedTest,
              false);

    // A relative tree file becomes its canonical path; a missing one is empty in an interactive run, where it
    // opens nothing.
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_TRUE(QDir(folder.Path()).mkpath("my trees"));
    const QString strTree = folder.WriteFile("my trees/oak tree.gvm", "x");
    const std::string strStart = folder.Path().toStdString();
    // The start folder is passed in, so the result does not depend on the folder the tests run
    // from. The path with spaces and a step up through ".." must come out in its shortest form.
    const SCommandLine found = ParseCommandLine(WithProgram({"my trees/../my trees/oak tree.gvm"}),
                                                strStart);
    EXPECT_TRUE(found.m_bContinue);
    // The expected path is made canonical too, since the temporary folder may itself be reached
    // through a symbolic link.
    EXPECT_EQ(found.m_strTreeFile, QFileInfo(strTree).canonicalFilePath().toStdString());
    EXPECT_FALSE(found.m_bNothingGiven);
    EXPECT_TRUE(found.m_bInteractive);
    // The same kind of mistake ends a batch job with exit code 2. Here the program continues with
    // an empty tree file, and m_bNothingGiven stays false because an argument was given.
    const SCommandLine missing = ParseCommandLine(WithProgram({"nothing.gvm"}), strStart);
    EXPECT_TRUE(missing.m_bContinue);
    EXPECT_EQ(missing.m_strTreeFile, "");
    EXPECT_FALSE(missing.m_bNothingGiven);
}

TEST(CommandLine, QtMessageText)
{
    // The location follows the message directly, with no space before "in Function". When file and
    // function are null, as in the next check, that part is dropped and the line ends after the
    // message.
    EXPECT_EQ(FormatQtMessage(QtCriticalMsg, "default", "boom", "a.cpp", 7, "f"), "default: boomin Function:f() in a.cpp:7\n");
    EXPECT_EQ(FormatQtMessage(QtFatalMsg, "qt.gui", "gone", nullptr, 0, nullptr), "qt.gui: gone\n");
    // Debug, warning and info messages give an empty text, even with a full location.
    for (int nType : {int(QtDebugMsg), int(QtWarningMsg), int(QtInfoMsg)})
        EXPECT_EQ(FormatQtMessage(nType, "default", "boom", "a.cpp", 7, "f"), "");
}

// The results fit the larger of the first argument and 1 divided by the second. For 0.25 and 2
// that is 1 / 2 = 0.5; for 1.5 and 1 the first argument is above 1 / 1 and is kept.
TEST(CommandLine, DisplayScaleFactor)
{
    EXPECT_FLOAT_EQ(DisplayScaleFactor(0.5f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(DisplayScaleFactor(0.25f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(DisplayScaleFactor(1.5f, 1.0f), 1.5f);
    EXPECT_FLOAT_EQ(DisplayScaleFactor(0.5f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(DisplayScaleFactor(2.0f, 2.0f), 2.0f);
}
