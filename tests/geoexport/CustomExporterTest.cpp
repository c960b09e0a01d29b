// Custom exporters: definitions read from the custom exporters folder, and an export that writes the raw XML
// document, runs the definition's program on it (small shell programs written by the tests), reports what went
// wrong with it and removes the document again.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "geoexport/TreeGeometryExportCustom.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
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
            m_folder.WriteFile("custom_exporters/" + strFile,
                               QByteArray::fromStdString("<GrovanithMeshExporter>" + strElements +
                                                         "</GrovanithMeshExporter>"));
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

// Writes each argument on a line of args.txt beside the program's folder, and keeps a copy of the document.
std::string EchoBody(const QString& strFolder)
{
    const std::string strOut = strFolder.toStdString();
    return "out='" + strOut + "'\n: > \"$out/args.txt\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out/args.txt\"; "
           "last=\"$a\"; done\ncp \"$last\" \"$out/seen.xml\"\n";
}

TEST_F(CustomExporterTest, DefinitionRegistersAndItsProgramRunsOnTheDocument)
{
    WriteProgram("echo.sh", EchoBody(m_folder.Path()));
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
    // The program saw the game document.
    EXPECT_TRUE(CTempFolder::ReadFile(m_folder.FilePath("seen.xml")).contains("<CollisionObjects"));
    EXPECT_TRUE(Prints().empty());
}

TEST_F(CustomExporterTest, WarningsFollowHowTheProgramEnded)
{
    struct SCase
    {
            const char* szName;
            std::string strBody; // empty: no program
            std::vector<std::string> vecPrints;
    };
    const std::vector<SCase> vecCases = {
        {"missing", "", {"<warning>The custom exporter application could not be started.\n"}},
        {"crash", "kill -SEGV $$\n", {"<warning>There may have been a problem with the custom exporter application.\n"}},
        {"exit 3", "exit 3\n", {}},
    };
    for (size_t i = 0; i < vecCases.size(); ++i)
    {
        const SCase& c = vecCases[i];
        SCOPED_TRACE(c.szName);
        const QString strProgram = QString("prog%1.sh").arg(i);
        if (!c.strBody.empty())
            WriteProgram(strProgram, c.strBody);
        const std::string strExtension = "e" + std::to_string(i);
        WriteDefinition(QString::fromStdString(strExtension) + ".gvx",
                        "<Extension>" + strExtension + "</Extension><Executable>" + strProgram.toStdString() +
                            "</Executable>");
        CTreeGeometryCustomExporter* pExporter = Load(strExtension);
        ASSERT_NE(pExporter, nullptr);
        CTreeGeometryKit kit;
        kit.FillTiny();
        CCustomExportSysApp sysApp;
        sysApp.m_strApplicationDir = m_sysApp.m_strApplicationDir;
        CSysAppScope scope(sysApp);
        EXPECT_TRUE(pExporter->Export(&kit.Geometry(), m_folder.FilePathUtf8("tree." + QString::fromStdString(strExtension))));
        EXPECT_EQ(sysApp.GetPrints(), c.vecPrints);
        EXPECT_FALSE(QFileInfo::exists(m_folder.FilePath("tree.xml")));
    }
}

// The command line cannot be bent by file names: the program gets its arguments as a list; standard input ends at
// once; an existing document name is left alone; a cancelled document starts nothing.
TEST_F(CustomExporterTest, SoundProgramStartAndDocument)
{
    WriteProgram("echo.sh", EchoBody(m_folder.Path()));
    WriteProgram("reads.sh", "cat > /dev/null\n" + EchoBody(m_folder.Path()));
    WriteDefinition("a.gvx", "<Extension>aaa</Extension><Executable>echo.sh</Executable>");
    WriteDefinition("b.gvx", "<Extension>bbb</Extension><Executable>reads.sh</Executable>");
    CTreeGeometryCustomExporter* pEcho = Load("aaa");
    ASSERT_NE(pEcho, nullptr);
    CTreeGeometryCustomExporter* pReads = nullptr;
    for (CTreeGeometryCustomExporter* pExporter : m_vecExporters)
        pReads = pExporter->GetExtension() == "bbb" ? pExporter : pReads;
    ASSERT_NE(pReads, nullptr);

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
