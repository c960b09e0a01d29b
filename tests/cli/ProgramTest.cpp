// The built program run as a user runs it, with no display at all (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM) and a home and settings folder of its own: help, command-line errors, missing and broken
// tree files, and the batch jobs (export, test data, training data) on sample models written for the run, each
// with its exit code, its output, the files it leaves and the settings it stores.
#include "AssimpRunner.h"
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>
#include <map>

namespace
{
struct SRun
{
        int nExitCode = -1; // -2: crashed; -1: did not end within the limit
        QString strOutput;
        QString strErrors;
};

// The program's folder tree for one test: "home" (HOME and XDG_CONFIG_HOME below it), "models" with the two
// sample models, "out" for the jobs' files.
class ProgramTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            for (const char* szFolder : {"home/config", "models", "out"})
                ASSERT_TRUE(QDir(m_folder.Path()).mkpath(szFolder));
        }

        // Writes a sample model under "models" and answers its path.
        QString WriteModel(const SSampleTreeRecipe& sRecipe)
        {
            const QString strPath = m_folder.FilePath("models/" + QString::fromStdString(sRecipe.m_strName) + ".gvm");
            CGeneratorGroupSysApp sysApp;
            CSysAppScope scope(sysApp);
            std::string strError;
            EXPECT_TRUE(WriteSampleTreeModelFile(sRecipe, strPath.toStdString(), strError)) << strError;
            return strPath;
        }

        // Runs the program in the test's folder; extra variables go into its environment.
        SRun Run(const QStringList& listArguments, const std::map<QString, QString>& mapEnvironment = {}) const
        {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char* szName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                environment.remove(szName);
            environment.insert("HOME", m_folder.FilePath("home"));
            environment.insert("XDG_CONFIG_HOME", m_folder.FilePath("home/config"));
            // Leak reports of the libraries the program loads are not what this test is about.
            environment.insert("ASAN_OPTIONS", "detect_leaks=0:detect_odr_violation=0");
            for (const auto& [strName, strValue] : mapEnvironment)
                environment.insert(strName, strValue);
            QProcess process;
            process.setProcessEnvironment(environment);
            process.setWorkingDirectory(m_folder.Path());
            process.start(GROVANITH_MODELER_PROGRAM, listArguments);
            SRun run;
            if (!process.waitForFinished(60000))
            {
                process.kill();
                process.waitForFinished();
                return run;
            }
            run.nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
            run.strOutput = QString::fromUtf8(process.readAllStandardOutput());
            run.strErrors = QString::fromUtf8(process.readAllStandardError());
            return run;
        }

        // Every file below the folder with a hash of its bytes: what a failed job must leave as it found.
        std::map<QString, QByteArray> Listing(const QString& strFolder) const
        {
            std::map<QString, QByteArray> mapFiles;
            QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
            {
                const QString strPath = it.next();
                mapFiles[QDir(strFolder).relativeFilePath(strPath)] =
                    QCryptographicHash::hash(CTempFolder::ReadFile(strPath), QCryptographicHash::Sha1);
            }
            return mapFiles;
        }

        // The keys the program stored in its settings.
        QStringList StoredKeys() const
        {
            QStringList listKeys;
            QDirIterator it(m_folder.FilePath("home"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                listKeys += QSettings(it.next(), QSettings::IniFormat).allKeys();
            return listKeys;
        }

        QString Out(const QString& strName) const { return m_folder.FilePath("out/" + strName); }

        CTempFolder m_folder;
};

// The lines of the output, for checks of their order; the console's flush tag (raw in batch output) dropped.
QStringList Lines(const QString& strText)
{
    QStringList listLines = strText.split('\n', Qt::SkipEmptyParts);
    for (QString& strLine : listLines)
        if (strLine.startsWith("<flush>"))
            strLine.remove(0, 7);
    return listLines;
}

// The index of the first line starting with the text, from nFrom on; -1 when none does.
qsizetype FindLine(const QStringList& listLines, const QString& strStart, qsizetype nFrom = 0)
{
    for (qsizetype i = nFrom; i < listLines.size(); ++i)
        if (listLines[i].startsWith(strStart))
            return i;
    return -1;
}
} // namespace

TEST_F(ProgramTest, HelpAndCommandLineErrors)
{
    const SRun help = Run({"-h"});
    EXPECT_EQ(help.nExitCode, 0) << help.strErrors.toStdString();
    EXPECT_TRUE(help.strOutput.startsWith(QString("usage: ") + GROVANITH_MODELER_PROGRAM + " [options]\n\n"))
        << help.strOutput.toStdString();

    const QString strAbsent = m_folder.FilePath("models/absent.gvm");
    struct SErrorCase
    {
            QStringList listArguments;
            QString strOutput;
    };
    const SErrorCase aCases[] = {
        {{"-export"}, "<grovanith error> Option '-export' must be followed by a filename.\n"},
        {{"-exprot", "out/tree.obj", "models/absent.gvm"}, "<grovanith error> Unknown option '-exprot'.\n"},
        {{"-export", "out/tree.obj", "models/absent.gvm"},
         "<grovanith error> Tree file [models/absent.gvm] not found.\n"},
        {{"-export", "out/tree.obj", strAbsent}, "<grovanith error> Tree file [" + strAbsent + "] not found.\n"},
    };
    for (const SErrorCase& c : aCases)
    {
        SCOPED_TRACE(c.listArguments.join(' ').toStdString());
        const SRun run = Run(c.listArguments);
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_EQ(run.strOutput, c.strOutput);
    }
    EXPECT_TRUE(Listing(Out("")).empty());
    EXPECT_TRUE(StoredKeys().isEmpty()) << StoredKeys().join(' ').toStdString();
}

TEST_F(ProgramTest, ExportTable)
{
    const QString strTrunk = WriteModel(SSampleTreeRecipe::BarkTrunk());
    // A gzip model cut in half.
    const QByteArray aTrunk = CTempFolder::ReadFile(strTrunk);
    ASSERT_GT(aTrunk.size(), 64);
    const QString strCut = m_folder.WriteFile("models/cut.gvm", aTrunk.left(aTrunk.size() / 2));
    ASSERT_TRUE(QFile(Out("f.txt")).open(QIODevice::WriteOnly));

    // The good export: the files, what an outside reader makes of them, and the progress lines in order.
    const SRun good = Run({"-export", "out/tree.obj", strTrunk});
    ASSERT_EQ(good.nExitCode, 0) << good.strOutput.toStdString() << good.strErrors.toStdString();
    EXPECT_EQ(good.strErrors, "");
    for (const char* szFile : {"tree.obj", "tree.mtl", "tree.gvmat"})
        EXPECT_TRUE(QFileInfo(Out(szFile)).isFile()) << szFile;
    const QByteArray aObj = CTempFolder::ReadFile(Out("tree.obj"));
    EXPECT_TRUE(aObj.contains("\nusemtl Bark\n")) << aObj.left(400).toStdString();
    const QStringList listLines = Lines(good.strOutput);
    const QString strTarget = Out("tree.obj");
    const qsizetype nComputing = FindLine(listLines, "Computing [" + strTrunk + "] on ");
    const qsizetype nComputed = FindLine(listLines, "Computed in ", nComputing + 1);
    const qsizetype nExporting = FindLine(listLines, "Exporting [" + strTarget + "]", nComputed + 1);
    const qsizetype nExported = FindLine(listLines, "Exported [" + strTarget + "] in ", nExporting + 1);
    EXPECT_TRUE(nComputing >= 0 && nComputed > nComputing && nExporting > nComputed && nExported > nExporting)
        << good.strOutput.toStdString();
    // Each stage between them once.
    QStringList listStages;
    for (qsizetype i = nExporting + 1; i < nExported && nExporting >= 0; ++i)
        if (listLines[i].startsWith("  "))
            listStages += listLines[i];
    EXPECT_TRUE(listStages.contains("  Exporting geometry")) << good.strOutput.toStdString();
    EXPECT_EQ(listStages.removeDuplicates(), 0) << good.strOutput.toStdString();
    // A display-less run has its OpenGL context all the same.
    EXPECT_FALSE(good.strOutput.contains("No OpenGL context")) << good.strOutput.toStdString();
    const QString strAssimp = FindAssimp();
    if (!strAssimp.isEmpty())
    {
        const SAssimpReport sReport = ReadWithAssimp(strAssimp, Out("tree.obj"));
        EXPECT_TRUE(sReport.bRan) << sReport.strText;
        EXPECT_EQ(sReport.nMeshes, 1);
        EXPECT_EQ(sReport.nVertices, 180);
        EXPECT_EQ(sReport.nFaces, 60);
    }
    else
        std::printf("assimp (package assimp-utils) is not installed: the outside reader's check is skipped\n");

    // A runtime-SDK file without an options file takes the packers the application ships.
    const SRun sdk = Run({"-export_game", "out/tree.gvsdk", strTrunk});
    EXPECT_EQ(sdk.nExitCode, 0) << sdk.strOutput.toStdString() << sdk.strErrors.toStdString();
    EXPECT_GT(QFileInfo(Out("tree.gvsdk")).size(), 0);

    // The failing rows leave the folder as they found it, without a temporary.
    const std::map<QString, QByteArray> mapBefore = Listing(Out(""));
    struct SFailureCase
    {
            QStringList listArguments;
            QString strOutputPart; // in the output
            QString strErrors;     // the whole standard error
            bool bComputes;
    };
    const SFailureCase aCases[] = {
        {{"-export", "out/tree.obj", strCut},
         "<alert>File [" + strCut + "] is invalid or corrupt.\n<grovanith error> Tree not loaded\n", "", false},
        {{"-export", "out/f.txt/tree.obj", strTrunk}, "",
         "<grovanith error> Something went wrong when exporting '" + Out("f.txt/tree.obj") + "'\n", true},
        {{"-export", "out/tree.xyz", strTrunk}, "<grovanith error> No exporter found for file [" + Out("tree.xyz") + "].\n",
         "", false},
        {{"-export_game", "out/tree.xyz", strTrunk},
         "<grovanith error> No game exporter found for file [" + Out("tree.xyz") + "].\n", "", false},
    };
    for (const SFailureCase& c : aCases)
    {
        SCOPED_TRACE(c.listArguments.join(' ').toStdString());
        const SRun run = Run(c.listArguments);
        EXPECT_EQ(run.nExitCode, 1) << run.strOutput.toStdString();
        EXPECT_TRUE(run.strOutput.contains(c.strOutputPart)) << run.strOutput.toStdString();
        EXPECT_EQ(run.strErrors, c.strErrors);
        EXPECT_EQ(run.strOutput.contains("Computing ["), c.bComputes) << run.strOutput.toStdString();
        EXPECT_FALSE(run.strOutput.contains("Exported [")) << run.strOutput.toStdString();
        EXPECT_EQ(Listing(Out("")), mapBefore);
    }
    // At most the folder of the last opened model.
    const QStringList listKeys = StoredKeys();
    EXPECT_TRUE(listKeys.isEmpty() || listKeys == QStringList{"FilterDirectories/Grovanith Model Files (*.gvm)"})
        << listKeys.join(' ').toStdString();
}

TEST_F(ProgramTest, ExportWithoutAnOpenGLDriverOrOptionsFile)
{
    const QString strTrunk = WriteModel(SSampleTreeRecipe::BarkTrunk());
    ASSERT_TRUE(QDir().mkpath(Out("gl")));
    // A missing options file is warned about; the export goes on with the mode's first preset.
    const SRun gl = Run({"-export", "out/gl/tree.obj", "-export_options", "missing.ini", strTrunk});
    ASSERT_EQ(gl.nExitCode, 0) << gl.strOutput.toStdString();
    EXPECT_TRUE(gl.strOutput.contains("<warning>Options file [" + m_folder.FilePath("missing.ini") + "] not found.\n"))
        << gl.strOutput.toStdString();
    // No driver to be found: the note once, the rest exported alike.
    ASSERT_TRUE(QDir().mkpath(m_folder.FilePath("no-drivers")));
    ASSERT_TRUE(QDir().mkpath(Out("none")));
    const SRun none = Run({"-export", "out/none/tree.obj", "-export_options", "missing.ini", strTrunk},
                          {{"__EGL_VENDOR_LIBRARY_DIRS", m_folder.FilePath("no-drivers")}});
    ASSERT_EQ(none.nExitCode, 0) << none.strOutput.toStdString() << none.strErrors.toStdString();
    EXPECT_EQ(none.strOutput.count("<note>No OpenGL context: shaders, ambient occlusion and renders are skipped.\n"), 1)
        << none.strOutput.toStdString();
    EXPECT_FALSE(gl.strOutput.contains("<note>No OpenGL")) << gl.strOutput.toStdString();
    EXPECT_EQ(CTempFolder::ReadFile(Out("none/tree.obj")), CTempFolder::ReadFile(Out("gl/tree.obj")));
    EXPECT_FALSE(CTempFolder::ReadFile(Out("gl/tree.obj")).isEmpty());
}

TEST_F(ProgramTest, TestAndTrainingData)
{
    const QString strLeaves = WriteModel(SSampleTreeRecipe::BarkTrunkLeaves());
    const QString strTrunk = WriteModel(SSampleTreeRecipe::BarkTrunk());
    for (const char* szFolder : {"single", "multi", "trunk"})
        ASSERT_TRUE(QDir().mkpath(Out(szFolder)));

    // One thread and all threads give the same bytes.
    const SRun single = Run({"-test", "out/single", strLeaves});
    const SRun multi = Run({"-testMT", "out/multi", strLeaves});
    ASSERT_EQ(single.nExitCode, 0) << single.strOutput.toStdString();
    ASSERT_EQ(multi.nExitCode, 0) << multi.strOutput.toStdString();
    EXPECT_TRUE(single.strOutput.contains("] on 1 threads\n")) << single.strOutput.toStdString();
    if (QThread::idealThreadCount() > 1)
        EXPECT_FALSE(multi.strOutput.contains("] on 1 threads\n")) << multi.strOutput.toStdString();
    const QByteArray aSingle = CTempFolder::ReadFile(Out("single/bark-trunk-leaves.testdata.txt"));
    EXPECT_TRUE(aSingle.startsWith("tree bark-trunk-leaves\n")) << aSingle.toStdString();
    EXPECT_EQ(aSingle.count("\ngenerator \""), 4) << aSingle.toStdString(); // root, trunk, branches, leaves
    EXPECT_EQ(aSingle, CTempFolder::ReadFile(Out("multi/bark-trunk-leaves.testdata.txt")));

    // The trunk: seven rings of six vertices, 60 triangles.
    ASSERT_EQ(Run({"-test", "out/trunk", strTrunk}).nExitCode, 0);
    const QStringList listTrunk = Lines(QString::fromUtf8(CTempFolder::ReadFile(Out("trunk/bark-trunk.testdata.txt"))));
    ASSERT_EQ(listTrunk.size(), 4) << listTrunk.join('\n').toStdString();
    EXPECT_TRUE(listTrunk[2].contains(" nodes 1 vertices 42 triangles 60 min ")) << listTrunk[2].toStdString();
    EXPECT_TRUE(listTrunk[3].startsWith("total nodes 2 vertices 42 triangles 60 min ")) << listTrunk[3].toStdString();

    // A folder that is not there: nothing written.
    const std::map<QString, QByteArray> mapBefore = Listing(Out(""));
    const SRun missing = Run({"-test", "out/nowhere", strTrunk});
    EXPECT_EQ(missing.nExitCode, 1);
    EXPECT_TRUE(missing.strOutput.contains("<grovanith error> Directory [" + Out("nowhere") + "] not found.\n"))
        << missing.strOutput.toStdString();
    EXPECT_EQ(Listing(Out("")), mapBefore);

    // A training configuration with too few steps, and one without rules to step.
    const QString strBad = m_folder.WriteFile("bad.ini", "[Training]\nOutput=out/training\nSteps=1\n");
    const SRun bad = Run({"-training", "bad.ini", strTrunk});
    EXPECT_EQ(bad.nExitCode, 1);
    EXPECT_TRUE(bad.strOutput.contains("<grovanith error> Training configuration [" + strBad +
                                       "] is invalid: \"Steps\" must be a whole number of at least 2.\n"))
        << bad.strOutput.toStdString();
    m_folder.WriteFile("good.ini", "[Training]\nOutput=out/training\nSteps=3\n");
    const SRun good = Run({"-training", "good.ini", strTrunk});
    EXPECT_EQ(good.nExitCode, 0) << good.strOutput.toStdString();
    EXPECT_TRUE(good.strOutput.endsWith("Training data finished.\n")) << good.strOutput.toStdString();
    EXPECT_TRUE(QFileInfo(Out("training")).isDir());
}
