// Custom exporters: definitions read from the custom exporters folder (a built-in format's extension refused), and
// an export that writes the raw XML document, runs the definition's program on it (small shell programs written by
// the tests), fails when the program does not end well or writes nothing, and removes the document again.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "geoexport/TreeGeometryExportCustom.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
class CCustomExportSysApp : public CRecordingSysApp
{
    public:
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        std::string m_strApplicationDir;
};

class CustomExporterTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_folder.WriteFile("bin/program", "");
            m_sysApp.m_strApplicationDir = m_folder.FilePathUtf8("bin");
        }
        void TearDown() override
        {
            for (CTreeGeometryCustomExporter* pExporter : m_vecExporters)
                delete pExporter;
        }

        // A program in the custom exporters folder: a shell script with the body.
        void WriteProgram(const QString& strName, const std::string& strBody)
        {
            const QString strPath =
                m_folder.WriteFile("custom_exporters/" + strName, QByteArray::fromStdString("#!/bin/sh\n" + strBody));
            QFile::setPermissions(strPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        void WriteDefinition(const QString& strFile, const std::string& strElements)
        {
            m_folder.WriteFile(
                "custom_exporters/" + strFile,
                QByteArray::fromStdString("<GrovanithMeshExporter>" + strElements + "</GrovanithMeshExporter>"));
        }
        // Loads the definitions and answers the one of the extension.
        CTreeGeometryCustomExporter* Load(const std::string& strExtension)
        {
            const std::vector<CTreeGeometryCustomExporter*> vecLoaded =
                CTreeGeometryCustomExporter::LoadDefinitions(m_sysApp.m_strApplicationDir);
            m_vecExporters.insert(m_vecExporters.end(), vecLoaded.begin(), vecLoaded.end());
            for (CTreeGeometryCustomExporter* pExporter : vecLoaded)
                if (pExporter->GetExtension() == strExtension)
                    return pExporter;
            return nullptr;
        }
        // The lines the echoing program wrote: one argument per line.
        QStringList Arguments() const
        {
            QString strText = QString::fromUtf8(CTempFolder::ReadFile(m_folder.FilePath("args.txt")));
            if (strText.endsWith('\n'))
                strText.chop(1);
            return strText.split('\n');
        }
        std::vector<std::string> Prints() const { return m_sysApp.GetPrints(); }

        CCustomExportSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTempFolder m_folder;
        std::vector<CTreeGeometryCustomExporter*> m_vecExporters;
};

// Writes each argument on a line of args.txt beside the program's folder, keeps a copy of the document and writes
// the target: the document's name (without a "_gvx<n>" the export added) with the extension.
std::string EchoBody(const QString& strFolder, const std::string& strExtension)
{
    const std::string strOut = strFolder.toStdString();
    return "out='" + strOut +
           "'\n: > \"$out/args.txt\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out/args.txt\"; "
           "last=\"$a\"; done\ncp \"$last\" \"$out/seen.xml\"\nt=\"${last%.xml}\"\nt=\"${t%_gvx*}\"\n"
           "printf made > \"$t." +
           strExtension + "\"\n";
}

TEST_F(CustomExporterTest, DefinitionRegistersAndItsProgramRunsOnTheDocument)
{
    WriteProgram("echo.sh", EchoBody(m_folder.Path(), "myf"));
    WriteDefinition("myf.gvx", "<Name>  My format</Name><Extension>myf</Extension><Executable>echo.sh</Executable>"
                               "<ExtraArguments>-a &quot;b c&quot;</ExtraArguments><GameExporter>TRUE</GameExporter>");
    WriteDefinition("none.gvx", "<Name>No extension</Name><Executable>echo.sh</Executable>");
    CTreeGeometryCustomExporter* pExporter = Load("myf");
    ASSERT_NE(pExporter, nullptr);
    EXPECT_EQ(m_vecExporters.size(), 1u);
    EXPECT_TRUE(pExporter->IsGameExporter());
    EXPECT_EQ(CTreeGeometryExporter::FindGameExporter("x.myf"), pExporter);
    const std::vector<std::string> vecTypes = CTreeGeometryExporter::GetFileTypeTexts(true);
    EXPECT_NE(std::find(vecTypes.begin(), vecTypes.end(), "My format (*.myf)"), vecTypes.end());

    CTreeGeometryKit kit;
    kit.FillTiny();
    const std::string strTarget = m_folder.FilePathUtf8("tree.myf");
    const std::string strDocument = m_folder.FilePathUtf8("tree.xml");
    ASSERT_TRUE(pExporter->Export(&kit.Geometry(), strTarget));
    EXPECT_EQ(Arguments(), (QStringList{"-a", "b c", QString::fromStdString(strDocument)}));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(strDocument)));
    EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strTarget)), "made");
    // The program saw the game document.
    EXPECT_TRUE(CTempFolder::ReadFile(m_folder.FilePath("seen.xml")).contains("<CollisionObjects"));
    EXPECT_TRUE(Prints().empty());
}

// Every way a program can end badly fails the export with one message naming the target, the program and how it
// ended; the document goes, and so does what the failed program left at a target that was not there before. A
// target that was there before and that the program did not write again is no export either.
TEST_F(CustomExporterTest, AProgramThatDoesNotEndWellFailsTheExport)
{
    struct SCase
    {
            const char* szName;
            std::string strBody; // empty: no program
            std::string strStatus;
            bool bTargetBefore = false;
    };
    const std::vector<SCase> vecCases = {
        {"missing", "", "could not be started"},
        {"crash", "printf half > \"${1%.xml}.e1\"\nkill -SEGV $$\n", "crashed"},
        {"exit 3", "printf half > \"${1%.xml}.e2\"\nexit 3\n", "ended with exit code 3"},
        {"writes nothing", "exit 0\n", "ended without writing the file"},
        {"old target kept", "exit 0\n", "ended without writing the file", true},
        {"never ends", "printf half > \"${1%.xml}.e5\"\nsleep 30 &\nwait\n",
         "did not end within 0.5 s and was stopped"},
    };
    for (size_t i = 0; i < vecCases.size(); ++i)
    {
        const SCase& c = vecCases[i];
        SCOPED_TRACE(c.szName);
        const QString strProgram = QString("prog%1.sh").arg(i);
        if (!c.strBody.empty())
            WriteProgram(strProgram, c.strBody);
        const std::string strExtension = "e" + std::to_string(i);
        WriteDefinition(QString::fromStdString(strExtension) + ".gvx", "<Extension>" + strExtension +
                                                                           "</Extension><Executable>" +
                                                                           strProgram.toStdString() + "</Executable>");
        CTreeGeometryCustomExporter* pExporter = Load(strExtension);
        ASSERT_NE(pExporter, nullptr);
        const QString strTarget = m_folder.FilePath("tree." + QString::fromStdString(strExtension));
        if (c.bTargetBefore)
            m_folder.WriteFile("tree." + QString::fromStdString(strExtension), "old");
        CTreeGeometryKit kit;
        kit.FillTiny();
        kit.Geometry().ExportSettings.CustomExporterTimeLimit = 0.5f;
        CCustomExportSysApp sysApp;
        sysApp.m_strApplicationDir = m_sysApp.m_strApplicationDir;
        CSysAppScope scope(sysApp);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(pExporter->Export(&kit.Geometry(), strTarget.toStdString()));
        EXPECT_LT(timer.elapsed(), 10000);
        const std::vector<std::string> vecPrints = sysApp.GetPrints();
        ASSERT_EQ(vecPrints.size(), 1u);
        const std::string strProgramPath = c.strBody.empty()
                                               ? strProgram.toStdString()
                                               : m_folder.FilePathUtf8("bin/../custom_exporters/" + strProgram);
        EXPECT_EQ(vecPrints[0].rfind("<error>Export [" + strTarget.toStdString() +
                                         "]: the custom exporter application [" + strProgramPath + "] " + c.strStatus,
                                     0),
                  0u)
            << vecPrints[0];
        EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("tree.xml")));
        EXPECT_EQ(QFileInfo::exists(strTarget), c.bTargetBefore);
        if (c.bTargetBefore)
        {
            EXPECT_EQ(CTempFolder::ReadFile(strTarget), "old");
        }
    }
}

// The export's cancel stops a program that is still running, without a message and long before its time limit.
TEST_F(CustomExporterTest, CancelStopsTheProgram)
{
    WriteProgram("sleeps.sh", "printf half > \"${1%.xml}.slp\"\nsleep 30\n");
    WriteDefinition("slp.gvx", "<Extension>slp</Extension><Executable>sleeps.sh</Executable>");
    CTreeGeometryCustomExporter* pExporter = Load("slp");
    ASSERT_NE(pExporter, nullptr);
    // The polls of the document alone, counted on an export whose program fails at once.
    int nDocumentPolls = 0;
    {
        WriteProgram("fails.sh", "exit 1\n");
        WriteDefinition("f.gvx", "<Extension>fff</Extension><Executable>fails.sh</Executable>");
        CTreeGeometryCustomExporter* pFails = Load("fff");
        ASSERT_NE(pFails, nullptr);
        CTreeGeometryKit kit;
        kit.FillTiny();
        CCustomExportSysApp sysApp;
        sysApp.m_strApplicationDir = m_sysApp.m_strApplicationDir;
        CSysAppScope scope(sysApp);
        EXPECT_FALSE(pFails->Export(&kit.Geometry(), m_folder.FilePathUtf8("count.fff")));
        nDocumentPolls = sysApp.GetExportCancelPolls();
    }
    CTreeGeometryKit kit;
    kit.FillTiny();
    CCustomExportSysApp sysApp;
    sysApp.m_strApplicationDir = m_sysApp.m_strApplicationDir;
    CSysAppScope scope(sysApp);
    sysApp.CancelExportFromPoll(nDocumentPolls + 3);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(pExporter->Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.slp")));
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_GE(sysApp.GetExportCancelPolls(), nDocumentPolls + 3);
    EXPECT_TRUE(sysApp.GetPrints().empty());
    EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("tree.slp")));
    EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("tree.xml")));
}

// A definition of a built-in format's extension, in any letter case and of either kind, leaves the built-in
// exporter in place and is named in a warning; another definition's extension is no built-in one.
TEST_F(CustomExporterTest, BuiltInFormatsKeepTheirExporters)
{
    CTreeGeometryExporter* pObj = CTreeGeometryExporter::FindExporter("t.obj");
    CTreeGeometryExporter* pRaw = CTreeGeometryExporter::FindExporter("t.xml");
    CTreeGeometryExporter* pGameRaw = CTreeGeometryExporter::FindGameExporter("t.xml");
    ASSERT_NE(pObj, nullptr);
    ASSERT_NE(pRaw, nullptr);
    ASSERT_NE(pGameRaw, nullptr);
    WriteDefinition("obj.gvx", "<Extension>Obj</Extension><Executable>x</Executable>");
    WriteDefinition("raw.gvx", "<Extension>xml</Extension><Executable>x</Executable><GameExporter>true</GameExporter>");
    WriteDefinition("rawplain.gvx", "<Extension>XML</Extension><Executable>x</Executable>");
    WriteDefinition("own.gvx", "<Extension>own</Extension><Executable>x</Executable>");
    CTreeGeometryCustomExporter* pOwn = Load("own");
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(m_vecExporters.size(), 1u);
    EXPECT_EQ(CTreeGeometryExporter::FindExporter("t.obj"), pObj);
    EXPECT_EQ(CTreeGeometryExporter::FindExporter("t.xml"), pRaw);
    EXPECT_EQ(CTreeGeometryExporter::FindGameExporter("t.xml"), pGameRaw);
    std::vector<std::string> vecPrints = Prints();
    std::sort(vecPrints.begin(), vecPrints.end());
    const auto warning = [this](const char* szFile, const char* szExtension) {
        return "<warning>Custom exporter definition [" + m_folder.FilePathUtf8(QString("custom_exporters/") + szFile) +
               "]: \"" + szExtension +
               "\" is the extension of a built-in format, which keeps its own exporter; the definition is not "
               "used.\n";
    };
    EXPECT_EQ(vecPrints, (std::vector<std::string>{warning("obj.gvx", "Obj"), warning("raw.gvx", "xml"),
                                                   warning("rawplain.gvx", "XML")}));
    // A second reading finds the first one's exporter in place: no built-in, no warning.
    m_sysApp.Clear();
    EXPECT_NE(Load("own"), nullptr);
    EXPECT_EQ(Prints().size(), 3u);
}
// The command line cannot be bent by file names: the program gets its arguments as a list; standard input ends at
// once; an existing document name is left alone; a cancelled document starts nothing.
TEST_F(CustomExporterTest, SoundProgramStartAndDocument)
{
    WriteProgram("echo.sh", EchoBody(m_folder.Path(), "aaa"));
    WriteProgram("reads.sh", "cat > /dev/null\n" + EchoBody(m_folder.Path(), "bbb"));
    WriteDefinition("a.gvx", "<Extension>aaa</Extension><Executable>echo.sh</Executable>");
    WriteDefinition("b.gvx", "<Extension>bbb</Extension><Executable>reads.sh</Executable>");
    CTreeGeometryCustomExporter* pEcho = Load("aaa");
    ASSERT_NE(pEcho, nullptr);
    CTreeGeometryCustomExporter* pReads = nullptr;
    for (CTreeGeometryCustomExporter* pExporter : m_vecExporters)
        pReads = pExporter->GetExtension() == "bbb" ? pExporter : pReads;
    ASSERT_NE(pReads, nullptr);

    {
        // A program that writes the target's earlier file again, with the same bytes, has written it.
        const QString strTarget = m_folder.WriteFile("again.aaa", "made");
        const std::filesystem::path path(strTarget.toStdString());
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
        CTreeGeometryKit kit;
        kit.FillTiny();
        EXPECT_TRUE(pEcho->Export(&kit.Geometry(), strTarget.toStdString())) << m_sysApp.GetPrintedText();
        EXPECT_EQ(CTempFolder::ReadFile(strTarget), "made");
    }
    for (const char* szTarget : {"my tree.aaa", "a\"b\" c.aaa"})
    {
        SCOPED_TRACE(szTarget);
        CTreeGeometryKit kit;
        kit.FillTiny();
        const std::string strTarget = m_folder.FilePathUtf8(szTarget);
        ASSERT_TRUE(pEcho->Export(&kit.Geometry(), strTarget));
        const QString strDocument = QString::fromStdString(strTarget.substr(0, strTarget.rfind('.')) + ".xml");
        EXPECT_EQ(Arguments(), QStringList{strDocument});
        EXPECT_FALSE(QFileInfo::exists(strDocument));
    }
    {
        // Reading standard input ends.
        CTreeGeometryKit kit;
        kit.FillTiny();
        ASSERT_TRUE(pReads->Export(&kit.Geometry(), m_folder.FilePathUtf8("input.bbb")));
        EXPECT_EQ(Arguments(), QStringList{m_folder.FilePath("input.xml")});
    }
    {
        // The tree's own raw export keeps its bytes; the program reads the first free name.
        const QString strOwn = m_folder.WriteFile("own.xml", "mine");
        m_folder.WriteFile("own_gvx1.xml", "also mine");
        CTreeGeometryKit kit;
        kit.FillTiny();
        ASSERT_TRUE(pEcho->Export(&kit.Geometry(), m_folder.FilePathUtf8("own.aaa")));
        EXPECT_EQ(Arguments(), QStringList{m_folder.FilePath("own_gvx2.xml")});
        EXPECT_EQ(CTempFolder::ReadFile(strOwn), "mine");
        EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("own_gvx1.xml")), "also mine");
        EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("own_gvx2.xml")));
        EXPECT_TRUE(CTempFolder::ReadFile(m_folder.FilePath("seen.xml")).contains("GrovanithRaw"));
    }
    for (const int nPoll : {1, 2, 3})
    {
        SCOPED_TRACE(nPoll);
        QFile::remove(m_folder.FilePath("args.txt"));
        CCustomExportSysApp sysApp;
        sysApp.m_strApplicationDir = m_sysApp.m_strApplicationDir;
        CSysAppScope scope(sysApp);
        sysApp.CancelExportFromPoll(nPoll);
        CTreeGeometryKit kit;
        kit.FillTiny();
        EXPECT_FALSE(pEcho->Export(&kit.Geometry(), m_folder.FilePathUtf8("cancel.aaa")));
        EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("cancel.xml")));
        EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("args.txt")));
    }
}
} // namespace
