// The language of the shader files, without OpenGL: comment lines and ignored blocks, includes relative to the
// including file, trimming, and the failures of unreadable, self-including and too deeply nested includes.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "render/ShaderProgram.h"

namespace
{
// Records what the shader error dialog would show and answers Retry.
class CPreprocessSysApp : public CRecordingSysApp
{
    public:
        int ShowShaderErrorDialog(const std::string& strMessage, const std::string& strSource) override
        {
            m_vecMessages.push_back(strMessage);
            return eRenderModeRetry;
        }
        std::vector<std::string> m_vecMessages;
};

struct SPreprocessFile
{
        const char* m_szName;
        const char* m_szText;
};

struct SPreprocessCase
{
        const char* m_szCase;
        std::vector<SPreprocessFile> m_vecFiles; // the first is read
        int m_nResult;
        std::string m_strText;    // the output on success
        std::string m_strFailure; // the file named by the read failure, relative to the folder
};
} // namespace

TEST(ShaderPreprocess, TheShaderFileLanguage)
{
    const SPreprocessCase aCases[] = {
        {"indentation goes, empty lines stay, comments vanish",
         {{"a.fx", "  int a;\t\n\n// a comment\n   // an indented comment\nb;  \n"}},
         0,
         "int a;\n\nb;\n",
         ""},
        {"an ignored block, its indented markers and an include inside it",
         {{"a.fx", "x;\n    // <IGNORE_GPU> from here\ny;\n#include \"missing.h\"\n  //<END_IGNORE>\nz;\n"}},
         0,
         "x;\nz;\n",
         ""},
        {"a comment holding both markers opens a block; markers outside comments count for nothing",
         {{"a.fx", "// <IGNORE_GPU> <END_IGNORE>\ny;\n<END_IGNORE>\n// <END_IGNORE>\nz;\n<IGNORE_GPU>\n"}},
         0,
         "z;\n<IGNORE_GPU>\n",
         ""},
        {"markers are case-sensitive",
         {{"a.fx", "// <ignore_gpu>\ny;\n"}},
         0,
         "y;\n",
         ""},
        {"includes are read relative to the including file, and the ignore state is the file's own",
         {{"a.fx", "a;\n// <IGNORE_GPU>\n// <END_IGNORE>\n#include \"sub/b.h\"\nc;\n"},
          {"sub/b.h", "  // <IGNORE_GPU>\nhidden;\n// <END_IGNORE>\n#include \"c.h\"\n// <IGNORE_GPU>\n"},
          {"sub/c.h", "b;\n"}},
         0,
         "a;\nb;\nc;\n",
         ""},
        {"an include without two quotes is dropped",
         {{"a.fx", "#include \"b.h\nx;\n#include <b.h>\n#include b.h\n"}, {"b.h", "never;\n"}},
         0,
         "x;\n",
         ""},
        {"a missing include fails the whole file with its path",
         {{"a.fx", "a;\n#include \"sub/missing.h\"\nb;\n"}},
         1,
         "",
         "sub/missing.h"},
        {"a file that includes itself",
         {{"a.fx", "a;\n#include \"a.fx\"\n"}},
         1,
         "",
         "a.fx"},
        {"a file that includes itself through another",
         {{"a.fx", "a;\n#include \"b.h\"\n"}, {"b.h", "#include \"./a.fx\"\n"}},
         1,
         "",
         "./a.fx"},
    };
    for (const SPreprocessCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szCase);
        CPreprocessSysApp sysApp;
        CSysAppScope scope(sysApp);
        CTempFolder folder;
        for (const SPreprocessFile& file : c.m_vecFiles)
            folder.WriteFile(file.m_szName, file.m_szText);
        std::string strOut = "kept\n";
        const std::string strPath = folder.FilePathUtf8(c.m_vecFiles.front().m_szName);
        EXPECT_EQ(PreprocessShaderFile(strPath, strOut, true), c.m_nResult);
        if (c.m_nResult == 0)
        {
            EXPECT_EQ(strOut, "kept\n" + c.m_strText);
            EXPECT_TRUE(sysApp.m_vecMessages.empty());
            std::string strLoaded = "replaced";
            EXPECT_EQ(LoadShaderSource(strPath, strLoaded, true), 0);
            EXPECT_EQ(strLoaded, c.m_strText);
        }
        else
        {
            const std::string strExpected = "Failed to read [" + folder.Path().toStdString() + "/" + c.m_strFailure + "]\n";
            ASSERT_EQ(sysApp.m_vecMessages.size(), 1u);
            EXPECT_EQ(sysApp.m_vecMessages.front(), strExpected);
        }
    }
}

TEST(ShaderPreprocess, IncludesNestSixteenDeepAndNoDeeper)
{
    CPreprocessSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTempFolder folder;
    // f0 includes f1, ..., each file adds its own line after its include.
    auto writeChain = [&](int nFiles) {
        for (int i = 0; i < nFiles; ++i)
        {
            const std::string strText = (i + 1 < nFiles ? "#include \"f" + std::to_string(i + 1) + ".h\"\n" : "") +
                                        "line" + std::to_string(i) + ";\n";
            folder.WriteFile(QString::fromStdString("f" + std::to_string(i) + ".h"), QByteArray::fromStdString(strText));
        }
    };
    writeChain(17); // the first file and 16 nested includes
    std::string strOut;
    EXPECT_EQ(PreprocessShaderFile(folder.FilePathUtf8("f0.h"), strOut, true), 0);
    EXPECT_EQ(strOut.rfind("line16;\n", 0), 0u);
    EXPECT_NE(strOut.find("line0;\n"), std::string::npos);

    writeChain(18);
    strOut.clear();
    EXPECT_EQ(PreprocessShaderFile(folder.FilePathUtf8("f0.h"), strOut, false), 1);
    EXPECT_TRUE(sysApp.m_vecMessages.empty()); // asked not to show errors
    EXPECT_EQ(PreprocessShaderFile(folder.FilePathUtf8("f0.h"), strOut, true), 1);
    ASSERT_EQ(sysApp.m_vecMessages.size(), 1u);
    EXPECT_EQ(sysApp.m_vecMessages.front(), "Failed to read [" + folder.FilePathUtf8("f17.h") + "]\n");
}
