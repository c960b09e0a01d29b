// The built program run as a user runs it, with no display at all (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM) and a home and settings folder of its own: help, command-line errors, missing and broken
// tree files, and the batch jobs (export, test data, training data) on sample models written for the run, each
// with its exit code, its output, the files it leaves and the settings it stores.
#include "AssimpRunner.h"
#include "BlenderRunner.h"
#include "BranchMeshTube.h"
#include "CappedTrunk.h"
#include "CgfFileView.h"
#include "DataBufferView.h"
#include "DecalTrunk.h"
#include "FbxFileView.h"
#include "FinnedTrunk.h"
#include "FreehandTrunk.h"
#include "GameRecordSchemas.h"
#include "GeneratorGroupSysApp.h"
#include "KnottedTrunk.h"
#include "MeshDetailTrunk.h"
#include "RayTracingSysApp.h"
#include "MeshOnMeshTree.h"
#include "ModelFileText.h"
#include "SampleTreeKit.h"
#include "StitchedTrunk.h"
#include "SubDivTree.h"
#include "TempFolder.h"
#include "UsdTestKit.h"
#include "assets/MeshFileReaders.h"
#include "assets/MeshRecords.h"
#include "document/TreeDocument.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/CapNode/CapNode.h"
#include "nodes/DecalNode/DecalNode.h"
#include "nodes/MeshDetailNode/MeshDetailNode.h"
#include "nodes/FinNode/FinNode.h"
#include "nodes/KnotNode/KnotNode.h"
#include "nodes/LeafNode/LeafNode.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/SplineProperty.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "MeshChecker.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/OxaGeometry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <unistd.h>

namespace ProgramTestObjGroups
{
// The faces of one group of an OBJ file ("g <name>" up to the next "g"), each corner a vertex of its own
// (position, normal and texture coordinate of its "p/t/n" triple) turned from the file's Y up to Z up, and the
// names of the materials the group uses.
struct SObjGroup
{
        std::vector<OxaVec3> vecPositions;
        std::vector<OxaVec3> vecNormals;
        std::vector<OxaVec2> vecTexCoords;
        std::vector<uint32_t> vecIndices;
        std::set<std::string> setMaterials;
};

SObjGroup ReadObjGroup(const QString& strText, const QString& strGroup)
{
    std::vector<OxaVec3> vecV, vecN;
    std::vector<OxaVec2> vecT;
    SObjGroup sGroup;
    std::map<std::array<int, 3>, uint32_t> mapCorners;
    bool bIn = false;
    const auto zUp = [](float x, float y, float z) { return OxaVec3(x, -z, y); };
    for (const QString& strLine : strText.split('\n'))
    {
        const QStringList words = strLine.split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString& strKey = words[0];
        if (strKey == "v" && words.size() >= 4)
            vecV.push_back(zUp(words[1].toFloat(), words[2].toFloat(), words[3].toFloat()));
        else if (strKey == "vn" && words.size() >= 4)
            vecN.push_back(zUp(words[1].toFloat(), words[2].toFloat(), words[3].toFloat()));
        else if (strKey == "vt" && words.size() >= 3)
            vecT.push_back(OxaVec2(words[1].toFloat(), words[2].toFloat()));
        else if (strKey == "g")
            bIn = words.size() >= 2 && words[1] == strGroup;
        else if (bIn && strKey == "usemtl")
            sGroup.setMaterials.insert(words.size() >= 2 ? words[1].toStdString() : std::string());
        else if (bIn && strKey == "f")
        {
            std::vector<uint32_t> vecFace;
            for (qsizetype w = 1; w < words.size(); ++w)
            {
                const QStringList parts = words[w].split('/');
                if (parts.size() != 3)
                    continue;
                const std::array<int, 3> a = {parts[0].toInt() - 1, parts[1].toInt() - 1, parts[2].toInt() - 1};
                if (a[0] < 0 || a[1] < 0 || a[2] < 0 || size_t(a[0]) >= vecV.size() || size_t(a[1]) >= vecT.size() ||
                    size_t(a[2]) >= vecN.size())
                    continue;
                const auto it = mapCorners.emplace(a, uint32_t(sGroup.vecPositions.size())).first;
                if (it->second == sGroup.vecPositions.size())
                {
                    sGroup.vecPositions.push_back(vecV[size_t(a[0])]);
                    sGroup.vecTexCoords.push_back(vecT[size_t(a[1])]);
                    sGroup.vecNormals.push_back(vecN[size_t(a[2])]);
                }
                vecFace.push_back(it->second);
            }
            for (size_t c = 2; c < vecFace.size(); ++c)
                sGroup.vecIndices.insert(sGroup.vecIndices.end(), {vecFace[0], vecFace[c - 1], vecFace[c]});
        }
    }
    return sGroup;
}
} // namespace ProgramTestObjGroups

namespace
{
// A host that casts rays (meshes placed, projected or sunk onto their parent) and makes the material lists' rows.
struct CSurfaceMeshSysApp : CRayTracingSysApp
{
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            return m_rows.CreateProperty(nType, pOwner, strName, bSaved);
        }
        CGeneratorGroupSysApp m_rows;
};

// The names of the meshes assimp read, for failure messages.
std::string MeshNames(const std::vector<SAssimpMesh>& vecMeshes)
{
    std::string strNames;
    for (const SAssimpMesh& sMesh : vecMeshes)
        strNames += sMesh.strName + " ";
    return strNames;
}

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
        QString WriteModel(const SSampleTreeRecipe& sRecipe, const std::function<void(CSampleTreeKit&)>& fnAdjust = {})
        {
            const QString strPath = m_folder.FilePath("models/" + QString::fromStdString(sRecipe.m_strName) + ".gvm");
            CGeneratorGroupSysApp sysApp;
            CSysAppScope scope(sysApp);
            std::string strError;
            EXPECT_TRUE(WriteSampleTreeModelFile(sRecipe, strPath.toStdString(), strError, fnAdjust)) << strError;
            return strPath;
        }

        // Runs the program in the test's folder; extra variables go into its environment.
        SRun Run(const QStringList& listArguments, const std::map<QString, QString>& mapEnvironment = {}) const
        {
            return RunProgram(GROVANITH_MODELER_PROGRAM, listArguments, mapEnvironment);
        }
        SRun RunProgram(const QString& strProgram, const QStringList& listArguments,
                        const std::map<QString, QString>& mapEnvironment = {}) const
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
            process.start(strProgram, listArguments);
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

// Standard error without the view-state reports: the models these tests write carry no view section, and the
// tree window names each view element it misses as an error.
QString ErrorsBesidesTheViewState(const QString& strErrors)
{
    QString strKept;
    for (QString strLine : strErrors.split('\n', Qt::SkipEmptyParts))
    {
        if (strLine.startsWith("<flush>"))
            strLine.remove(0, 7);
        if (!strLine.isEmpty() && !strLine.contains(" - Failed to locate node '"))
            strKept += strLine + '\n';
    }
    return strKept;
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
        {{"-export", "out/tree.obj", "models"}, "<grovanith error> Tree file [models] is a folder, not a model file.\n"},
        {{"-export", "out/tree.obj", strAbsent, "models/other.gvm"},
         "<grovanith error> Only one tree file can be given: [" + strAbsent + "] and [models/other.gvm].\n" +
             "usage: " + GROVANITH_MODELER_PROGRAM + " [options] tree.gvm\n"},
        // The window needs a display; without one the run says so instead of ending inside Qt.
        {{}, "<grovanith error> No display to open the window on: run the program on a desktop, or give a batch "
             "option such as -export (see -h).\n"},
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

// The program's entry loads the program from beside the executable it runs as, whatever name it was started by: a
// link to it elsewhere runs the program, a copy of the entry alone says what it misses and fails.
TEST_F(ProgramTest, TheEntryLoadsTheProgramFromBesideItsOwnExecutable)
{
    const QString strLink = Out("linked");
    ASSERT_TRUE(QFile::link(GROVANITH_MODELER_PROGRAM, strLink));
    const SRun linked = RunProgram(strLink, {"-h"});
    EXPECT_EQ(linked.nExitCode, 0) << linked.strErrors.toStdString();
    EXPECT_TRUE(linked.strOutput.startsWith("usage: " + strLink + " [options]\n")) << linked.strOutput.toStdString();

    const QString strCopy = Out("alone");
    ASSERT_TRUE(QFile::copy(GROVANITH_MODELER_PROGRAM, strCopy));
    const SRun alone = RunProgram(strCopy, {"-h"});
    EXPECT_EQ(alone.nExitCode, 1);
    EXPECT_TRUE(alone.strErrors.startsWith("GrovanithModeler: the program could not be loaded: "))
        << alone.strErrors.toStdString();
    EXPECT_TRUE(alone.strOutput.isEmpty()) << alone.strOutput.toStdString();

    // A library of that name that is not the program's.
    ASSERT_TRUE(QDir().mkpath(Out("other")));
    const QString strOther = Out("other/GrovanithModeler");
    ASSERT_TRUE(QFile::copy(GROVANITH_MODELER_PROGRAM, strOther));
    const QString strCore = QFileInfo(QString(GROVANITH_MODELER_PROGRAM)).dir().filePath("libgrovanith_core.so");
    ASSERT_TRUE(QFile::copy(strCore, Out("other/libgrovanith_program.so")));
    const SRun other = RunProgram(strOther, {"-h"});
    EXPECT_EQ(other.nExitCode, 1);
    EXPECT_EQ(other.strErrors, "GrovanithModeler: " + QFileInfo(Out("other/libgrovanith_program.so")).canonicalFilePath() +
                                   " holds no program\n");
    EXPECT_TRUE(other.strOutput.isEmpty()) << other.strOutput.toStdString();
}

// The usage names what the program writes: every format it lists exports the trunk, and the formats it leaves
// out are those whose writers say they are not built.
TEST_F(ProgramTest, UsageListsTheFormatsItWrites)
{
    const QString strTrunk = WriteModel(SSampleTreeRecipe::BarkTrunk());
    const SRun help = Run({"-h"});
    ASSERT_EQ(help.nExitCode, 0);
    for (const auto& [szOption, szLead] : {std::pair{"-export", "the specified mesh file ("},
                                           std::pair{"-export_game", "the specified game format ("}})
    {
        SCOPED_TRACE(szOption);
        const qsizetype nStart = help.strOutput.indexOf(szLead);
        ASSERT_GE(nStart, 0) << help.strOutput.toStdString();
        const qsizetype nFrom = nStart + qsizetype(std::strlen(szLead));
        QString strList = help.strOutput.mid(nFrom, help.strOutput.indexOf(')', nFrom) - nFrom);
        strList.replace("or ", "").replace(',', ' ');
        const QStringList listFormats = strList.split(' ', Qt::SkipEmptyParts);
        ASSERT_FALSE(listFormats.isEmpty()) << help.strOutput.toStdString();
        for (const QString& strFormat : listFormats)
        {
            const QString strTarget = QString("out/%1-%2/tree.%2").arg(szOption + 1, strFormat);
            ASSERT_TRUE(QDir().mkpath(m_folder.FilePath(QFileInfo(strTarget).path())));
            const SRun run = Run({szOption, strTarget, strTrunk});
            EXPECT_EQ(run.nExitCode, 0) << strFormat.toStdString() << run.strOutput.toStdString();
            EXPECT_GT(QFileInfo(m_folder.FilePath(strTarget)).size(), 0) << strFormat.toStdString();
        }
    }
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
    EXPECT_EQ(ErrorsBesidesTheViewState(good.strErrors), "") << ErrorsBesidesTheViewState(good.strErrors).toStdString();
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
    // A display-less run notes nothing about OpenGL: this export renders nothing and makes no context at all.
    EXPECT_FALSE(good.strOutput.contains("No OpenGL context")) << good.strOutput.toStdString();
    const QString strAssimp = FindAssimp();
    if (!strAssimp.isEmpty())
    {
        const SAssimpReport sReport = ReadWithAssimp(strAssimp, Out("tree.obj"));
        EXPECT_TRUE(sReport.bRan) << sReport.strText;
        EXPECT_EQ(sReport.nMeshes, 1);
        EXPECT_EQ(sReport.nVertices, 165); // the tip's five collapsed triangles left out
        EXPECT_EQ(sReport.nFaces, 55);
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
            QString strOutputPart; // in the output, and the whole standard error: a script sees why the run failed
            bool bComputes;
    };
    const SFailureCase aCases[] = {
        {{"-export", "out/tree.obj", strCut},
         "<alert>File [" + strCut + "] is invalid or corrupt.\n<grovanith error> Tree not loaded\n", false},
        // A target folder that cannot take the files: said before anything is computed.
        {{"-export", "out/f.txt/tree.obj", strTrunk},
         "<error>Could not write [" + Out("f.txt/tree.obj") + "]: [" + Out("f.txt") + "] is not a folder.\n", false},
        {{"-export", "out/none/tree.obj", strTrunk},
         "<error>Could not write [" + Out("none/tree.obj") + "]: the folder [" + Out("none") + "] does not exist.\n",
         false},
        {{"-export", "out/tree.xyz", strTrunk}, "<grovanith error> No exporter found for file [" + Out("tree.xyz") + "].\n",
         false},
        {{"-export_game", "out/tree.xyz", strTrunk},
         "<grovanith error> No game exporter found for file [" + Out("tree.xyz") + "].\n", false},
    };
    for (const SFailureCase& c : aCases)
    {
        SCOPED_TRACE(c.listArguments.join(' ').toStdString());
        const SRun run = Run(c.listArguments);
        EXPECT_EQ(run.nExitCode, 1) << run.strOutput.toStdString();
        EXPECT_TRUE(run.strOutput.contains(c.strOutputPart)) << run.strOutput.toStdString();
        EXPECT_EQ(ErrorsBesidesTheViewState(run.strErrors), c.strOutputPart) << run.strErrors.toStdString();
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

TEST_F(ProgramTest, ExportsPastTheTreesBudgetOrWhatAFileCanHoldFailBeforeWritingAnything)
{
    // Three branches on the trunk, or as many as a count of 1e30 asks for: refused at the trunk, before any of
    // its nodes is made.
    const auto branches = [this](const char* szName, float fCount) {
        return WriteModel(SSampleTreeRecipe{szName, 3, 0, 0, "Branch", "Leaf Mesh", "Bark"},
                          [fCount](CSampleTreeKit& kit) {
                              kit.Branches()->SetName("Crown");
                              kit.Set(kit.Branches(), "Generation:Frequency", fCount);
                          });
    };
    const QString strHuge = branches("huge-count", 1e30f);
    const QString strSane = branches("sane-count", 3.0f);
    const SRun huge = Run({"-export", "out/huge.obj", strHuge});
    EXPECT_EQ(huge.nExitCode, 1) << huge.strOutput.toStdString();
    EXPECT_TRUE(huge.strOutput.contains("Generator 'Crown' asks for more nodes than a tree may have (100000); the "
                                        "computation stopped and the nodes were not made."))
        << huge.strOutput.toStdString();
    EXPECT_FALSE(huge.strOutput.contains("Exporting ["));
    const SRun sane = Run({"-export", "out/sane.obj", strSane});
    EXPECT_EQ(sane.nExitCode, 0) << sane.strOutput.toStdString();
    EXPECT_FALSE(CTempFolder::ReadFile(Out("sane.obj")).isEmpty());

    // Options files of the fuzz rerun: frames past what the point caches may hold, a rate and length whose
    // product overflows, a scale that overflows every position.
    const auto options = [](const char* szFile) {
        return QStringLiteral(GROVANITH_TEST_DATA_DIR "/bad-input/") + QString::fromLatin1(szFile);
    };
    const std::map<QString, QByteArray> mapBefore = Listing(Out(""));
    const SRun frames = Run({"-export", "out/frames.fbx", "-export_options", options("options-huge-frames.ini"), strSane});
    EXPECT_EQ(frames.nExitCode, 1) << frames.strOutput.toStdString();
    EXPECT_TRUE(frames.strOutput.contains(QRegularExpression(
        "Export \\[.*frames\\.fbx\\]: 100000000 frames of \\d+ bytes each would take [0-9.]+ GB as point caches, "
        "more than an export may write or hold \\(4 GB\\); nothing was written.")))
        << frames.strOutput.toStdString();
    // The fuzz rerun's scale in an options file's own group (the rerun's file is a preset).
    const QString strScale = m_folder.WriteFile("scale.ini", CTempFolder::ReadFile(options("options-scale-1e38.ini"))
                                                                 .replace("Description=fuzz\n", "")
                                                                 .prepend("[Options]\n"));
    const SRun scale = Run({"-export", "out/scale.fbx", "-export_options", strScale, strSane});
    EXPECT_EQ(scale.nExitCode, 1) << scale.strOutput.toStdString();
    EXPECT_TRUE(scale.strOutput.contains("are not finite numbers once transformed (is the scale too large?); nothing "
                                         "was written."))
        << scale.strOutput.toStdString();
    // Neither wrote a file: no scene, no point cache, no material file.
    EXPECT_EQ(Listing(Out("")), mapBefore);
    // A rate and a length whose product is past any frame count: both keep their defaults, said so.
    const SRun overflow =
        Run({"-export", "out/overflow.fbx", "-export_options", options("options-frames-overflow.ini"), strSane});
    EXPECT_EQ(overflow.nExitCode, 0) << overflow.strOutput.toStdString();
    EXPECT_TRUE(overflow.strOutput.contains("ask for more than 2147483647 frames; the defaults of both are kept."))
        << overflow.strOutput.toStdString();
}

// A model file's values outside the ranges their properties declare (counts, scales, curve points, under the
// node types that read them): each read within its range, named once, and the export written with finite numbers
// and no sanitizer report.
TEST_F(ProgramTest, ModelValuesOutsideTheirRangesExportWithinThemAndAreNamed)
{
    using FWriter = bool (*)(const std::string&, std::string&);
    const std::map<QString, FWriter> mapModels = {
        {"branch-mesh", &WriteBranchMeshTreeModelFile},
        {"capped", &WriteCappedTrunkModelFile},
        {"knotted", [](const std::string& strPath,
                       std::string& strError) { return WriteKnottedTrunkModelFile(strPath, strError); }},
        {"finned", &WriteFinnedTrunkModelFile},
        {"spine-frond", &WriteSpineFrondModelFile},
    };
    std::map<QString, std::string> mapTexts;
    {
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        for (const auto& [strName, fnWrite] : mapModels)
        {
            const QString strPath = m_folder.FilePath("models/" + strName + ".gvm");
            std::string strError;
            ASSERT_TRUE(fnWrite(strPath.toStdString(), strError)) << strError;
            mapTexts[strName] = ReadModelFileText(strPath.toStdString());
        }
    }
    // The branch meshes weld, so that their segment count reaches the weld's compute.
    {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(mapTexts["branch-mesh"].c_str()));
        pugi::xml_node weld = document.document_element()
                                  .child("Generators")
                                  .find_child_by_attribute("Generator", "Type", "BranchMesh")
                                  .child("Properties")
                                  .find_child([](pugi::xml_node n) {
                                      return std::string(n.child("Name").text().get()) == "Weld:Enabled";
                                  });
        ASSERT_TRUE(weld.child("Value"));
        weld.child("Value").text().set("true");
        std::ostringstream text;
        document.save(text);
        mapTexts["branch-mesh"] = text.str();
    }
    // szPart: the property's child that takes the value; "Y" is the first curve point's.
    const struct
    {
            const char* szModel;
            const char* szType;
            const char* szProperty;
            const char* szPart;
            const char* szValue;
            const char* szWarned; // what the warning says after the property's name
    } aRows[] = {
        {"branch-mesh", "BranchMesh", "Weld:Geometry:Segments", "Value", "1e9",
         "\" 1e+09 is outside its range; 15 is used."},
        {"branch-mesh", "BranchMesh", "Weld:Geometry:Segments", "Value", "-5",
         "\" -5 is outside its range; 1 is used."},
        {"branch-mesh", "BranchMesh", "Weld:Geometry:Segments", "Value", "NaN", "\" NaN is no number; 1 is used."},
        {"branch-mesh", "BranchMesh", "Weld:Geometry:Segments", "Y", "1e39",
         " (curve point)\" inf is no finite number; 0 is used."},
        {"capped", "Cap", "Cap:Scale", "Value", "1e30", "\" 1.00000002e+30 is outside its range; 1 is used."},
        {"capped", "Cap", "Cap:Scale", "Y", "NaN", " (curve point)\" NaN is no number; 0 is used."},
        {"knotted", "Knot", "Inner:Scale", "Value", "-3", "\" -3 is outside its range; 0 is used."},
        {"knotted", "Knot", "Segments:Resolution", "Y", "NaN", " (curve point)\" NaN is no number; 0 is used."},
        {"finned", "Fin", "Wind:Ripple scale", "Value", "1e30", "\" 1.00000002e+30 is outside its range; 10 is used."},
        {"spine-frond", "Spine", "Segments:Multiplier", "Value", "1e30",
         "\" 1.00000002e+30 is outside its range; 2 is used."},
        {"spine-frond", "Spine", "Segments:Length", "Value", "-5", "\" -5 is outside its range; 1 is used."},
        {"branch-mesh", "Branch", "Segments:Radial:Absolute", "Value", "NaN", "\" NaN is no number; 3 is used."},
        {"branch-mesh", "Branch", "Segments:Radial:Absolute", "Value", "-5", "\" -5 is outside its range; 0 is used."},
    };
    int nRow = 0;
    for (const auto& r : aRows)
    {
        const std::string strRow = std::string(r.szType) + " " + r.szProperty + " " + r.szPart + " " + r.szValue;
        SCOPED_TRACE(strRow);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(mapTexts[r.szModel].c_str()));
        pugi::xml_node generator =
            document.document_element().child("Generators").find_child_by_attribute("Generator", "Type", r.szType);
        ASSERT_TRUE(generator);
        pugi::xml_node property;
        for (pugi::xml_node element : generator.child("Properties").children())
            if (std::string(element.child("Name").text().get()) == r.szProperty)
                property = element;
        ASSERT_TRUE(property);
        pugi::xml_node target = std::string(r.szPart) == "Y"
                                    ? property.find_node([](pugi::xml_node n) { return std::string(n.name()) == "Y"; })
                                    : property.child(r.szPart);
        ASSERT_TRUE(target) << [&] {
            std::ostringstream text;
            property.print(text);
            return text.str();
        }();
        target.text().set(r.szValue);
        const QString strModel = m_folder.FilePath(QStringLiteral("models/row-%1.gvm").arg(++nRow));
        ASSERT_TRUE(document.save_file(strModel.toUtf8().constData()));

        const QString strObj = QStringLiteral("out/row-%1.obj").arg(nRow);
        const SRun run = Run({"-export", strObj, strModel});
        EXPECT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
        const QString strWarning = QStringLiteral("<warning>File [%1]: \"%2%3\n")
                                       .arg(strModel, QString::fromUtf8(r.szProperty), QString::fromUtf8(r.szWarned));
        EXPECT_EQ(run.strOutput.count(strWarning), 1) << strWarning.toStdString() << run.strOutput.toStdString();
        EXPECT_TRUE(run.strOutput.contains("Exported [")) << run.strOutput.toStdString();
        for (const char* szReport : {"runtime error", "AddressSanitizer", "LeakSanitizer"})
            EXPECT_FALSE(run.strErrors.contains(szReport)) << run.strErrors.toStdString();
        const QString strText = QString::fromUtf8(CTempFolder::ReadFile(m_folder.FilePath(strObj)));
        EXPECT_TRUE(strText.contains("\nv ")) << "no vertices";
        EXPECT_FALSE(strText.contains(QRegularExpression("\\b(nan|inf)\\b", QRegularExpression::CaseInsensitiveOption)))
            << "numbers that are not finite";
    }
}

// An options file's number past the range its option declares (the wind strength is 0..1): kept within it, named.
TEST_F(ProgramTest, AnOptionPastItsRangeIsKeptWithinItAndNamed)
{
    const QString strOptions = m_folder.WriteFile("strength.ini", "[Options]\nAnimationWindStrength=5\n");
    const SRun run = Run({"-export", "out/strength.fbx", "-export_options", strOptions,
                          WriteModel(SSampleTreeRecipe::BarkTrunk())});
    EXPECT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    EXPECT_EQ(run.strOutput.count("<warning>Export options [" + strOptions +
                                  "]: \"AnimationWindStrength\" 5 is outside its range; 1 is used.\n"),
              1)
        << run.strOutput.toStdString();
}

// An options file of 100,000 wind frames (1,000 a second for 100 s): every format that samples frames refuses the
// bundled sample before writing anything, naming its bound. USD held every frame's samples and text in memory
// (std::bad_alloc after 73 s at 4.4 GB).
TEST_F(ProgramTest, AHundredThousandWindFramesAreRefusedBeforeWritingByEveryFormat)
{
    const QString strOptions = QStringLiteral(GROVANITH_TEST_DATA_DIR "/bad-input/options-wind-100k-frames.ini");
    const QString strModel = QStringLiteral(GROVANITH_SOURCE_DIR "/samples/sample_tree.gvm");
    const std::map<QString, QByteArray> mapBefore = Listing(m_folder.FilePath("out"));
    for (const char* szFormat : {"usd", "abc", "fbx"})
    {
        SCOPED_TRACE(szFormat);
        const QString strTarget = QStringLiteral("out/tree.%1").arg(QString::fromLatin1(szFormat));
        const SRun run = Run({"-export", strTarget, "-export_options", strOptions, strModel});
        EXPECT_EQ(run.nExitCode, 1) << run.strOutput.toStdString() << run.strErrors.toStdString();
        EXPECT_TRUE(run.strOutput.contains(QRegularExpression(
            "Export \\[.*tree\\." + QString::fromLatin1(szFormat) +
            "\\]: 100000 frames of \\d+ bytes each would take [0-9.]+ GB as [A-Za-z ]+, more than an export may "
            "write or hold \\(4 GB\\); nothing was written.")))
            << run.strOutput.toStdString();
        EXPECT_FALSE(run.strOutput.contains("Exported [")) << run.strOutput.toStdString();
    }
    EXPECT_EQ(Listing(m_folder.FilePath("out")), mapBefore);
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
    {
        EXPECT_FALSE(multi.strOutput.contains("] on 1 threads\n")) << multi.strOutput.toStdString();
    }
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

namespace
{
// The bundled files as the checkout holds them, relative to its root.
const char* const c_aszSampleModels[] = {"samples/sample_trunk.gvm", "samples/sample_tree.gvm",
                                         "samples/sample_tree_force.gvm"};
const char* const c_aszGeneratedFiles[] = {"samples/sample_trunk.gvm",        "samples/sample_tree.gvm",
                                           "samples/sample_tree_force.gvm",   "samples/textures/leaf.png",
                                           "app_data/new_trees/Games.gvm",    "app_data/new_trees/VFX.gvm",
                                           "samples/benchmark/small.gvm",     "samples/benchmark/medium.gvm",
                                           "samples/benchmark/large.gvm",     "samples/benchmark/x-large.gvm",
                                           "internal_templates/spine.gvt",    "internal_templates/convert_to_trunk.gvt",
                                           "internal_templates/convert_to_branch.gvt",
                                           "internal_templates/convert_in_place.gvt",
                                           "internal_templates/click_place.gvt",
                                           "internal_templates/hand_drawn_trunk.gvt",
                                           "internal_templates/hand_drawn_branch.gvt",
                                           "internal_templates/hand_drawn_subd_branch.gvt",
                                           "internal_templates/hand_drawn_target.gvt",
                                           "samples/broadleaf.gvm",           "samples/birch.gvm",
                                           "samples/conifer.gvm",             "samples/palm.gvm",
                                           "samples/shrub.gvm",               "samples/showcase.gvm",
                                           "app_data/sketch/trunk.gvt",       "app_data/sketch/branch.gvt"};

QString SourceFile(const QString& strName)
{
    return QString(GROVANITH_SOURCE_DIR) + "/" + strName;
}

// The lines of a run's output that report a problem.
QStringList ProblemLines(const QString& strOutput)
{
    QStringList listProblems;
    for (const QString& strLine : Lines(strOutput))
        if (strLine.contains("<warning>") || strLine.contains("<alert>") || strLine.contains("<error>"))
            listProblems += strLine;
    return listProblems;
}

// The mean height (z) of an OBJ file's vertices; NaN without vertices.
double MeanObjHeight(const QString& strPath)
{
    double fSum = 0.0;
    size_t nCount = 0;
    for (const QByteArray& aLine : CTempFolder::ReadFile(strPath).split('\n'))
        if (aLine.startsWith("v "))
        {
            const QList<QByteArray> listParts = aLine.simplified().split(' ');
            if (listParts.size() >= 4)
            {
                fSum += listParts[2].toDouble(); // OBJ files are written Y up
                ++nCount;
            }
        }
    return nCount == 0 ? std::nan("") : fSum / double(nCount);
}
} // namespace

// Each bundled sample through the built program: a clean export, and what an outside reader makes of it.
TEST_F(ProgramTest, BundledSamplesExport)
{
    const QString strAssimp = FindAssimp();
    std::map<QString, double> mapHeights;
    for (const char* szModel : c_aszSampleModels)
    {
        SCOPED_TRACE(szModel);
        const QString strName = QFileInfo(szModel).completeBaseName();
        ASSERT_TRUE(QDir().mkpath(Out(strName)));
        const QString strObj = Out(strName + "/" + strName + ".obj");
        // The program runs in the test's folder, away from the samples: the texture is found through the model's.
        const SRun run = Run({"-export", "out/" + strName + "/" + strName + ".obj", SourceFile(szModel)});
        ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
        EXPECT_TRUE(ProblemLines(run.strOutput).isEmpty()) << run.strOutput.toStdString();
        EXPECT_TRUE(run.strOutput.contains("Exported [" + strObj + "] in ")) << run.strOutput.toStdString();
        const QByteArray aObj = CTempFolder::ReadFile(strObj);
        mapHeights[strName] = MeanObjHeight(strObj);
        if (strName == "sample_trunk")
        {
            EXPECT_TRUE(aObj.contains("\nusemtl Bark\n"));
            EXPECT_FALSE(aObj.contains("usemtl Leaf"));
        }
        else
        {
            EXPECT_TRUE(aObj.contains("\ng BranchesSG\nusemtl Bark\n")) << strName.toStdString();
            EXPECT_TRUE(aObj.contains("\ng LeavesSG\nusemtl Leaf\n")) << strName.toStdString();
            const QByteArray aMtl = CTempFolder::ReadFile(Out(strName + "/" + strName + ".mtl"));
            EXPECT_TRUE(aMtl.contains("\nmap_Kd leaf_broad.png\n")) << aMtl.toStdString();
            EXPECT_TRUE(aMtl.contains("\nmap_d leaf_broad.png\n")) << aMtl.toStdString();
            const QByteArray aLeaf = CTempFolder::ReadFile(Out(strName + "/leaf_broad.png"));
            EXPECT_FALSE(aLeaf.isEmpty());
            EXPECT_EQ(aLeaf, CTempFolder::ReadFile(SourceFile("samples/textures/leaf_broad.png")));
        }
        // The bark picture and its normal map go with every sample.
        const QByteArray aMtl = CTempFolder::ReadFile(Out(strName + "/" + strName + ".mtl"));
        EXPECT_TRUE(aMtl.contains("\nmap_Kd bark_rough.png\n")) << aMtl.toStdString();
        EXPECT_TRUE(aMtl.contains("\nmap_bump bark_rough_normal.png\n")) << aMtl.toStdString();
        EXPECT_EQ(CTempFolder::ReadFile(Out(strName + "/bark_rough.png")),
                  CTempFolder::ReadFile(SourceFile("samples/textures/bark_rough.png")));
        if (strAssimp.isEmpty())
            continue;
        const SAssimpReport sReport = ReadWithAssimp(strAssimp, strObj);
        EXPECT_TRUE(sReport.bRan) << sReport.strText;
        if (strName == "sample_trunk")
        {
            // The trunk's 60 triangles (its tip keeps a radius) and the 15 of the cap on its tip.
            EXPECT_EQ(sReport.nMeshes, 2);
            EXPECT_EQ(sReport.nFaces, 60 + 15);
        }
        else // one per node, grouped by hierarchy: the trunk, its twelve branches and their sixteen leaves each,
             // and the caps on the trunk's and the branches' tips
            EXPECT_EQ(sReport.nMeshes, 1 + 12 + 12 * 16 + 1 + 12) << sReport.strText;
    }
    if (strAssimp.isEmpty())
        std::printf("assimp (package assimp-utils) is not installed: the outside reader's check is skipped\n");
    // The Direction force pulls the branches and their leaves down (along the model's -Z, the file's -Y).
    EXPECT_LT(mapHeights["sample_tree_force"], mapHeights["sample_tree"] - 0.5);
}

// Each bundled model (the samples, the new-tree templates and a benchmark tree) through the built program, as
// the engines and scene programs read it: every gv9 wind branch position names a cell of the 6 x 6 x 7 grid
// (0 to 251 once multiplied by 256), also where a lone trunk's wind words lie outside the tree; and the FBX
// file has no mesh model without points (the root and level nodes are plain ones).
TEST_F(ProgramTest, BundledModelsKeepTheWindGridInRangeAndWriteNoEmptyMesh)
{
    for (const char* szModel : {"samples/sample_trunk.gvm", "samples/sample_tree.gvm", "samples/sample_tree_force.gvm",
                                "app_data/new_trees/Games.gvm", "app_data/new_trees/VFX.gvm",
                                "samples/benchmark/small.gvm"})
    {
        SCOPED_TRACE(szModel);
        const QString strName = QFileInfo(szModel).completeBaseName();
        const QString strGv9 = Out(strName + ".gv9");
        const SRun run = Run({"-export_game", strGv9, SourceFile(szModel)});
        ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
        const QByteArray aFile = CTempFolder::ReadFile(strGv9);
        CDataBufferView cView;
        ASSERT_TRUE(cView.WalkFile(std::vector<uint8_t>(aFile.begin(), aFile.end()), "Grovanith9______",
                                   GameRecordSchemas::Engine9File()))
            << cView.ProblemText();
        size_t nVertices = 0, nOutside = 0;
        float fLargest = 0.0f;
        for (const SDataBufferNode& sLevel : cView.Root().Children.at(5).Children)
        {
            const std::vector<float> vecWords = sLevel.Children.at(0).Floats();
            for (size_t nAt = 0; nAt + 36 <= vecWords.size(); nAt += 36, ++nVertices)
                for (const size_t nWord : {27u, 30u}) // the two wind branch positions (bytes 108 and 120)
                {
                    const float fCell = vecWords[nAt + nWord] * 256.0f;
                    fLargest = std::max(fLargest, fCell);
                    if (!(fCell >= 0.0f && fCell <= 251.0f && fCell == std::floor(fCell)))
                        ++nOutside;
                }
        }
        EXPECT_GT(nVertices, 0u);
        EXPECT_EQ(nOutside, 0u) << "largest cell " << fLargest;

        const QString strFbx = Out(strName + ".fbx");
        const SRun fbx = Run({"-export", strFbx, SourceFile(szModel)});
        ASSERT_EQ(fbx.nExitCode, 0) << fbx.strOutput.toStdString() << fbx.strErrors.toStdString();
        CFbxFileView view;
        ASSERT_TRUE(view.Read(strFbx.toStdString())) << view.GetError();
        const std::vector<const SFbxRecord*> vecMeshModels = view.Objects("Model", "Mesh");
        EXPECT_FALSE(vecMeshModels.empty());
        for (const SFbxRecord* pModel : vecMeshModels)
        {
            const std::vector<const SFbxRecord*> vecGeometry = view.Sources(pModel, "Geometry");
            ASSERT_EQ(vecGeometry.size(), 1u) << CFbxFileView::Name(pModel);
            EXPECT_FALSE(CFbxFileView::Doubles(vecGeometry[0], "Vertices").empty()) << CFbxFileView::Name(pModel);
        }
        // The root node carries the file's name.
        for (const std::string& strPlain : {std::string("LOD0"), strName.toStdString()})
        {
            const SFbxRecord* pModel = view.Object(strPlain, "Model");
            ASSERT_NE(pModel, nullptr) << strPlain;
            EXPECT_EQ(CFbxFileView::Class(pModel), "Null") << strPlain;
        }
    }
}

// The medium benchmark tree's OBJ as assimp reads it when it looks for degenerate faces (-fd, which turns a
// triangle with two corners on one position into a line) and shares equal meshes (-fi): every face of the file
// is a triangle of a mesh that a node shows. assimp's own count of faces is of the shared meshes, so 19 leaves
// that equal others by its tolerance are counted once there, not lost.
TEST_F(ProgramTest, AssimpKeepsEveryFaceOfTheMediumBenchmarkObj)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strObj = Out("medium.obj");
    const SRun run = Run({"-export", strObj, SourceFile("samples/benchmark/medium.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    size_t nFaceLines = 0;
    for (const QByteArray& aLine : CTempFolder::ReadFile(strObj).split('\n'))
        nFaceLines += aLine.startsWith("f ") ? 1 : 0;
    SAssimpNode sRoot;
    std::vector<SAssimpMesh> vecMeshes;
    std::string strError;
    ASSERT_TRUE(ReadSceneWithAssimp(strAssimp, strObj, sRoot, vecMeshes, strError, {"-fd", "-fi"})) << strError;
    std::function<size_t(const SAssimpNode&)> fnShown = [&](const SAssimpNode& sNode) {
        size_t nTriangles = 0;
        for (const int nMesh : sNode.vecMeshes)
            nTriangles += vecMeshes.at(size_t(nMesh)).vecTriangles.size();
        for (const SAssimpNode& sChild : sNode.vecChildren)
            nTriangles += fnShown(sChild);
        return nTriangles;
    };
    EXPECT_GT(nFaceLines, 80000u);
    EXPECT_EQ(fnShown(sRoot), nFaceLines);
}

// The bundled tree exported to OBJ with its UVs unwrapped into one atlas ("Textures:Unwrap UVs", "Atlas:Include"
// "Everything"): an outside reader (assimp) reads it, every texture coordinate lies in the atlas, and the bark's
// and the leaves' coordinates lie in cells of their own, apart.
TEST_F(ProgramTest, UnwrappedObjExportOfTheBundledTreeKeepsBarkAndLeavesInCellsApart)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    ASSERT_TRUE(QDir().mkpath(Out("unwrap")));
    const QString strOptions = m_folder.WriteFile("unwrap.ini", "[Options]\nTextureUnwrapUVs=true\nAtlasInclude=2\n");
    const QString strObj = Out("unwrap/sample_tree.obj");
    const SRun run = Run({"-export", strObj, "-export_options", strOptions, SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    EXPECT_TRUE(ProblemLines(run.strOutput).isEmpty()) << run.strOutput.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    // The box of the coordinates of the bark (trunk and branches) and of the leaves.
    std::array<float, 4> aafBoxes[2] = {{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}};
    size_t nCoordinates = 0;
    for (const SAssimpMesh& sMesh : vecMeshes)
    {
        const bool bLeaf = sMesh.strName.rfind("Leaves", 0) == 0;
        ASSERT_EQ(sMesh.vecTexcoords.size(), sMesh.vecPositions.size()) << sMesh.strName;
        for (const std::array<float, 2>& uv : sMesh.vecTexcoords)
        {
            EXPECT_GE(uv[0], 0.0f) << sMesh.strName;
            EXPECT_LE(uv[0], 1.0f) << sMesh.strName;
            EXPECT_GE(uv[1], 0.0f) << sMesh.strName;
            EXPECT_LE(uv[1], 1.0f) << sMesh.strName;
            std::array<float, 4>& box = aafBoxes[bLeaf ? 1 : 0];
            box = {std::min(box[0], uv[0]), std::min(box[1], uv[1]), std::max(box[2], uv[0]), std::max(box[3], uv[1])};
            ++nCoordinates;
        }
    }
    ASSERT_GT(nCoordinates, 0u);
    // The file names no axes: the tree stands up along Y, as OBJ readers expect.
    float fTop = 0.0f;
    float fDepth = 0.0f;
    for (const SAssimpMesh& sMesh : vecMeshes)
        for (const auto& position : sMesh.vecPositions)
        {
            fTop = std::max(fTop, position[1]);
            fDepth = std::max(fDepth, std::abs(position[2]));
        }
    EXPECT_GT(fTop, 2.0f * fDepth) << "top " << fTop << ", depth " << fDepth;
    const std::array<float, 4>& bark = aafBoxes[0];
    const std::array<float, 4>& leaves = aafBoxes[1];
    ASSERT_LE(bark[0], bark[2]);
    ASSERT_LE(leaves[0], leaves[2]);
    const bool bApart = bark[2] <= leaves[0] || leaves[2] <= bark[0] || bark[3] <= leaves[1] || leaves[3] <= bark[1];
    EXPECT_TRUE(bApart) << "bark " << bark[0] << " " << bark[1] << " " << bark[2] << " " << bark[3] << ", leaves "
                        << leaves[0] << " " << leaves[1] << " " << leaves[2] << " " << leaves[3];

    // The materials' colour maps are the rendered atlas image, at "Textures:Atlas resolution" (2048 unless set).
    const QString strMtl = QString::fromUtf8(CTempFolder::ReadFile(Out("unwrap/sample_tree.mtl")));
    QStringList listMaps;
    for (const QString& strLine : strMtl.split('\n'))
        if (strLine.startsWith(QLatin1String("map_Kd ")))
            listMaps.push_back(strLine.mid(7).trimmed());
    ASSERT_FALSE(listMaps.isEmpty()) << strMtl.toStdString();
    for (const QString& strMap : listMaps)
        EXPECT_EQ(strMap, QStringLiteral("sample_tree_Atlas.png")) << strMtl.toStdString();
    const QImage atlas(Out("unwrap/sample_tree_Atlas.png"));
    ASSERT_FALSE(atlas.isNull());
    EXPECT_EQ(atlas.size(), QSize(2048, 2048));
}

// The bundled tree as the program exports it and an outside reader (assimp) reads it: standing on the ground,
// taller than it is wide, every leaf on a branch.
TEST_F(ProgramTest, BundledTreeStandsWithItsLeavesOnItsBranches)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    ASSERT_TRUE(QDir().mkpath(Out("tree")));
    const QString strObj = Out("tree/sample_tree.obj");
    const SRun run = Run({"-export", strObj, SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    // No face of the file repeats a corner: a collapsed triangle would be read as a line or dropped.
    {
        const QByteArray aObj = CTempFolder::ReadFile(strObj);
        size_t nFaces = 0;
        size_t nRepeating = 0;
        for (const QByteArray& aLine : aObj.split('\n'))
        {
            if (!aLine.startsWith("f "))
                continue;
            ++nFaces;
            std::set<QByteArray> setCorners;
            const QList<QByteArray> listWords = aLine.mid(2).split(' ');
            for (const QByteArray& aWord : listWords)
                if (!aWord.isEmpty())
                    setCorners.insert(aWord.split('/').front());
            nRepeating += setCorners.size() < size_t(std::count_if(listWords.begin(), listWords.end(),
                                                                   [](const QByteArray& a) { return !a.isEmpty(); }));
        }
        EXPECT_GT(nFaces, 0u);
        EXPECT_EQ(nRepeating, 0u) << "of " << nFaces << " faces";
    }
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    // One object per node, named after its generator ("Trunk", "Branches", "Branches_2" ... "Leaves" ...): the
    // branch-like ones and the leaves gathered into one mesh each.
    SAssimpMesh sBranches;
    SAssimpMesh sLeaves;
    for (const SAssimpMesh& sMesh : vecMeshes)
    {
        const bool bLeaf = sMesh.strName.rfind("Leaves", 0) == 0;
        if (!bLeaf && sMesh.strName.rfind("Trunk", 0) != 0 && sMesh.strName.rfind("Branches", 0) != 0)
            continue;
        SAssimpMesh& sInto = bLeaf ? sLeaves : sBranches;
        const int nBase = int(sInto.vecPositions.size());
        sInto.vecPositions.insert(sInto.vecPositions.end(), sMesh.vecPositions.begin(), sMesh.vecPositions.end());
        for (const std::array<int, 3>& t : sMesh.vecTriangles)
            sInto.vecTriangles.push_back({t[0] + nBase, t[1] + nBase, t[2] + nBase});
    }
    const SAssimpMesh* pBranches = &sBranches;
    const SAssimpMesh* pLeaves = &sLeaves;
    ASSERT_FALSE(pBranches->vecTriangles.empty());
    ASSERT_FALSE(pLeaves->vecTriangles.empty());
    const auto point = [](const std::array<float, 3>& a) { return OxaVec3(a[0], a[1], a[2]); };

    // Read as the file says, Y up: taller (y) than wide (x and z), the trunk's foot on the ground, within the trunk's
    // radius (1) of y = 0.
    std::array<float, 3> afMin = {FLT_MAX, FLT_MAX, FLT_MAX};
    std::array<float, 3> afMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const SAssimpMesh* pMesh : {pBranches, pLeaves})
        for (const std::array<float, 3>& a : pMesh->vecPositions)
            for (size_t n = 0; n < 3; ++n)
            {
                afMin[n] = std::min(afMin[n], a[n]);
                afMax[n] = std::max(afMax[n], a[n]);
            }
    const float fHeight = afMax[1] - afMin[1];
    EXPECT_GT(fHeight, afMax[0] - afMin[0]);
    EXPECT_GT(fHeight, afMax[2] - afMin[2]);
    EXPECT_LT(std::fabs(afMin[1]), 1.0f);

    // Every leaf corner lies within a leaf's size (the longest edge of a leaf triangle) of a branch's skin.
    float fLeafSize = 0.0f;
    for (const std::array<int, 3>& aTriangle : pLeaves->vecTriangles)
        for (size_t n = 0; n < 3; ++n)
            fLeafSize = std::max(fLeafSize, (point(pLeaves->vecPositions[size_t(aTriangle[n])]) -
                                             point(pLeaves->vecPositions[size_t(aTriangle[(n + 1) % 3])]))
                                                .Length());
    ASSERT_GT(fLeafSize, 0.0f);
    const std::set<std::array<float, 3>> setCorners(pLeaves->vecPositions.begin(), pLeaves->vecPositions.end());
    size_t nAway = 0;
    for (const std::array<float, 3>& aCorner : setCorners)
    {
        float fNearest = FLT_MAX;
        for (const std::array<int, 3>& t : pBranches->vecTriangles)
        {
            const OxaVec3 a = point(pBranches->vecPositions[size_t(t[0])]);
            const OxaVec3 b = point(pBranches->vecPositions[size_t(t[1])]);
            const OxaVec3 c = point(pBranches->vecPositions[size_t(t[2])]);
            fNearest = std::min(fNearest, (ClosestPointOnTriangle(a, b, c, point(aCorner)) - point(aCorner)).Length());
        }
        nAway += fNearest > fLeafSize ? 1 : 0;
    }
    EXPECT_EQ(nAway, 0u) << "of " << setCorners.size() << " leaf corners, leaf size " << fLeafSize;
}

namespace
{
// The first node of that name in the subtree, depth first; null when there is none.
const SAssimpNode* FindAssimpNode(const SAssimpNode& sNode, const std::string& strName)
{
    if (sNode.strName == strName)
        return &sNode;
    for (const SAssimpNode& sChild : sNode.vecChildren)
        if (const SAssimpNode* pFound = FindAssimpNode(sChild, strName))
            return pFound;
    return nullptr;
}
} // namespace

// The bundled sample's FBX with the default options holds the tree's hierarchy: LOD0 > the trunk > one node per
// branch, named after their generators (unique among siblings), each node's mesh around the node's own origin
// (the branch's base), no farther from it than the mesh is long; grouped by geometry kind, one node per kind.
TEST_F(ProgramTest, FbxOfTheBundledSampleNestsTheTreesNodes)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    ASSERT_TRUE(QDir().mkpath(Out("nested")));
    const QString strFbx = Out("nested/sample_tree.fbx");
    const SRun run = Run({"-export", strFbx, SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    SAssimpNode sRoot;
    std::vector<SAssimpMesh> vecMeshes;
    std::string strError;
    ASSERT_TRUE(ReadSceneWithAssimp(strAssimp, strFbx, sRoot, vecMeshes, strError)) << strError;
    const SAssimpNode* pLevel = FindAssimpNode(sRoot, "LOD0");
    ASSERT_NE(pLevel, nullptr);
    ASSERT_EQ(pLevel->vecChildren.size(), 1u);
    const SAssimpNode& sTrunk = pLevel->vecChildren.front();
    EXPECT_EQ(sTrunk.strName, "Trunk");
    ASSERT_FALSE(sTrunk.vecMeshes.empty());
    size_t nBranches = 0;
    std::set<std::string> setNames;
    const auto checkMesh = [&vecMeshes](const SAssimpNode& sNode) {
        for (const int nMesh : sNode.vecMeshes)
        {
            ASSERT_LT(size_t(nMesh), vecMeshes.size());
            const SAssimpMesh& sMesh = vecMeshes[size_t(nMesh)];
            ASSERT_FALSE(sMesh.vecPositions.empty()) << sNode.strName;
            std::array<float, 3> afMin = {FLT_MAX, FLT_MAX, FLT_MAX};
            std::array<float, 3> afMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            float fFarthest = 0.0f;
            for (const std::array<float, 3>& a : sMesh.vecPositions)
            {
                for (size_t n = 0; n < 3; ++n)
                {
                    afMin[n] = std::min(afMin[n], a[n]);
                    afMax[n] = std::max(afMax[n], a[n]);
                }
                fFarthest = std::max(fFarthest, OxaVec3(a[0], a[1], a[2]).Length());
            }
            const float fLength = OxaVec3(afMax[0] - afMin[0], afMax[1] - afMin[1], afMax[2] - afMin[2]).Length();
            EXPECT_LE(fFarthest, 1.01f * fLength) << sNode.strName;
        }
    };
    checkMesh(sTrunk);
    for (const SAssimpNode& sChild : sTrunk.vecChildren)
    {
        if (sChild.vecMeshes.empty() || sChild.strName.rfind("Branches", 0) != 0)
            continue;
        ++nBranches;
        EXPECT_TRUE(setNames.insert(sChild.strName).second) << sChild.strName;
        checkMesh(sChild);
        // The branch's node sits away from the trunk's base: it leaves the trunk above the ground.
        EXPECT_NE(sChild.adTransform[3] * sChild.adTransform[3] + sChild.adTransform[7] * sChild.adTransform[7] +
                      sChild.adTransform[11] * sChild.adTransform[11],
                  0.0)
            << sChild.strName;
    }
    EXPECT_GE(nBranches, 2u);
    EXPECT_TRUE(setNames.count("Branches") == 1 && setNames.count("Branches_2") == 1);

    const QString strKinds = Out("nested/kinds.fbx");
    const QString strOptions = m_folder.WriteFile("kinds-fbx.ini", "[Options]\nGrouping=2\n");
    const SRun kinds = Run({"-export", strKinds, "-export_options", strOptions, SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(kinds.nExitCode, 0) << kinds.strOutput.toStdString() << kinds.strErrors.toStdString();
    ASSERT_TRUE(ReadSceneWithAssimp(strAssimp, strKinds, sRoot, vecMeshes, strError)) << strError;
    pLevel = FindAssimpNode(sRoot, "LOD0");
    ASSERT_NE(pLevel, nullptr);
    std::vector<std::string> vecKinds;
    for (const SAssimpNode& sChild : pLevel->vecChildren)
        vecKinds.push_back(sChild.strName);
    // The caps that close the wood's tips are a kind of their own.
    EXPECT_EQ(vecKinds, (std::vector<std::string>{"Branches", "Caps", "Leaves"}));
}

// A rule script in the model file drives the exported tree: the bundled trunk with a script that doubles the
// trunk's length (its stored 20) grows twice as high as the same file with the script switched off; a script
// whose run fails leaves the tree as stored, and the export still succeeds.
TEST_F(ProgramTest, RuleScriptOfTheModelFileShapesTheExport)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strText = QString::fromStdString(ReadModelFileText(SourceFile("samples/sample_trunk.gvm").toStdString()));
    const QString strSection = "<RuleScript>\n\t\t<Script></Script>\n\t\t<Enabled>true</Enabled>";
    ASSERT_TRUE(strText.contains(strSection));
    const char* const szDouble = "set_property_value(\"Trunk\", \"Spine:Length:Absolute\", rule(\"Trunk length\", 40))";
    struct SCase
    {
            const char* szName;
            const char* szScript;
            const char* szEnabled;
    };
    std::map<std::string, std::pair<std::array<float, 3>, std::array<float, 3>>> mapBounds;
    for (const SCase& sCase : {SCase{"off", szDouble, "false"}, SCase{"on", szDouble, "TRUE"},
                               SCase{"failing", "error(\"broken\")\nset_property_value(\"Trunk\", "
                                                "\"Spine:Length:Absolute\", 40)",
                                     "true"}})
    {
        SCOPED_TRACE(sCase.szName);
        QString strModel = strText;
        strModel.replace(strSection, QString("<RuleScript>\n\t\t<Script>%1</Script>\n\t\t<Enabled>%2</Enabled>")
                                         .arg(QString(sCase.szScript).toHtmlEscaped(), sCase.szEnabled));
        const QString strPath = m_folder.WriteFile(QString("models/rules_%1.gvm").arg(sCase.szName), strModel.toUtf8());
        const QString strObj = Out(QString("rules_%1.obj").arg(sCase.szName));
        const SRun run = Run({"-export", strObj, strPath});
        ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
        // The script's error, with its line, where a batch run's user sees it.
        EXPECT_EQ(run.strErrors.contains("[rules] line 1:  broken\n"), sCase.szName == std::string("failing"))
            << run.strErrors.toStdString();
        std::string strError;
        const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
        ASSERT_FALSE(vecMeshes.empty()) << strError;
        std::array<float, 3> afMin = {FLT_MAX, FLT_MAX, FLT_MAX};
        std::array<float, 3> afMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        // The OBJ file is Y up: it holds the model's (x, z, -y), read back here into the model's axes.
        for (const SAssimpMesh& sMesh : vecMeshes)
            for (const std::array<float, 3>& a : sMesh.vecPositions)
            {
                const std::array<float, 3> aModel = {a[0], -a[2], a[1]};
                for (size_t n = 0; n < 3; ++n)
                {
                    afMin[n] = std::min(afMin[n], aModel[n]);
                    afMax[n] = std::max(afMax[n], aModel[n]);
                }
            }
        // Standing on the origin (within the trunk's radius) and growing up.
        EXPECT_LT(std::fabs(afMin[2]), 1.0f);
        for (size_t n = 0; n < 2; ++n)
            EXPECT_LT(std::max(std::fabs(afMin[n]), std::fabs(afMax[n])), 2.0f) << n;
        mapBounds[sCase.szName] = {afMin, afMax};
    }
    const float fStored = mapBounds["off"].second[2];
    EXPECT_NEAR(fStored, 20.0f, 0.4f);
    EXPECT_NEAR(mapBounds["on"].second[2], 2.0f * fStored, 0.02f * 2.0f * fStored);
    EXPECT_EQ(mapBounds["failing"].second[2], fStored);
}

// The training images of the built program: the bundled trunk with a rule for its length, stepped through its
// range; each step's image in each render mode at the configuration's size, showing the tree.
TEST_F(ProgramTest, TrainingWritesEachStepsImagesAtTheirSize)
{
    QString strModel = QString::fromStdString(ReadModelFileText(SourceFile("samples/sample_trunk.gvm").toStdString()));
    const QString strSection = "<RuleScript>\n\t\t<Script></Script>";
    ASSERT_TRUE(strModel.contains(strSection));
    strModel.replace(strSection, QString("<RuleScript>\n\t\t<Script>%1</Script>")
                                     .arg(QString("set_property_value(\"Trunk\", \"Spine:Length:Absolute\", "
                                                  "rule(\"Trunk length\", 20, 10, 40))")
                                              .toHtmlEscaped()));
    const QString strPath = m_folder.WriteFile("models/trunk_rule.gvm", strModel.toUtf8());
    m_folder.WriteFile("images.ini", "[Training]\nOutput=out/images\nSteps=2\nRenderModes=Lit.fx,AO.fx\n"
                                     "Width=120\nHeight=90\n");
    const SRun run = Run({"-training", "images.ini", strPath});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    EXPECT_TRUE(run.strOutput.endsWith("Training data finished.\n")) << run.strOutput.toStdString();
    EXPECT_EQ(QDir(Out("images")).entryList({"*.png"}, QDir::Files, QDir::Name),
              (QStringList{"image_0000_AO.png", "image_0000_Lit.png", "image_0001_AO.png", "image_0001_Lit.png"}));
    for (const char* szFile : {"image_0000_AO.png", "image_0000_Lit.png", "image_0001_AO.png", "image_0001_Lit.png"})
    {
        SCOPED_TRACE(szFile);
        const QImage image(Out(QString("images/") + szFile));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(120, 90));
        // The background's colour is the corner's; the trunk covers more than a few pixels of the picture.
        int nTree = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                nTree += image.pixel(x, y) != image.pixel(0, 0) ? 1 : 0;
        EXPECT_GT(nTree, 50);
    }
    // The longer trunk of the second step shows, and the render modes draw the bark differently.
    EXPECT_NE(QImage(Out("images/image_0000_Lit.png")), QImage(Out("images/image_0001_Lit.png")));
    EXPECT_NE(QImage(Out("images/image_0000_Lit.png")), QImage(Out("images/image_0000_AO.png")));

    // A configuration whose size is out of range writes nothing and fails.
    m_folder.WriteFile("huge.ini", "[Training]\nOutput=out/huge\nSteps=2\nRenderModes=Lit.fx\nWidth=5000\n");
    const SRun huge = Run({"-training", "huge.ini", strPath});
    EXPECT_EQ(huge.nExitCode, 1);
    EXPECT_TRUE(huge.strOutput.contains("\"Width\" must be a whole number from 1 to 4096.\n"))
        << huge.strOutput.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Out("huge")));
}

// Models whose rule script catches its own stop with pcall or sets a finalizer that loops: the export stops the
// script at its time limit (or refuses the finalizer), says so on standard error with the script's line, and
// writes the tree as the file stores it, vertex for vertex as without the script.
TEST_F(ProgramTest, AStoppedRuleScriptIsNamedOnStandardErrorAndTheTreeExportsAsStored)
{
    const std::pair<const char*, const char*> aCases[] = {
        {"rule-script-pcall-catches-stop", "[rules] line 1:  stopped: the rule script ran longer than 5 seconds\n"},
        {"rule-script-gc-finalizer-loop", "[rules] line 1:  a metatable with __gc is not allowed\n"},
    };
    const auto vertexLines = [](const QString& strObj) {
        QStringList listLines;
        for (const QString& strLine : QString::fromUtf8(CTempFolder::ReadFile(strObj)).split('\n'))
            if (strLine.startsWith("v "))
                listLines << strLine;
        return listLines;
    };
    for (const auto& [szName, szMessage] : aCases)
    {
        SCOPED_TRACE(szName);
        const QString strModel = QStringLiteral(GROVANITH_TEST_DATA_DIR "/bad-input/") + szName + ".gvm";
        QString strText = QString::fromStdString(ReadModelFileText(strModel.toStdString()));
        const QRegularExpression script("<Script>[^<]*</Script>");
        ASSERT_TRUE(strText.contains(script));
        const QString strPlain = m_folder.WriteFile(QString("models/%1-without-script.gvm").arg(szName),
                                                    strText.replace(script, "<Script />").toUtf8());

        const SRun run = Run({"-export", Out(QString(szName) + ".obj"), strModel});
        EXPECT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
        EXPECT_TRUE(run.strErrors.contains(szMessage)) << run.strErrors.toStdString();
        const SRun plain = Run({"-export", Out(QString(szName) + "-plain.obj"), strPlain});
        ASSERT_EQ(plain.nExitCode, 0) << plain.strOutput.toStdString() << plain.strErrors.toStdString();
        EXPECT_FALSE(plain.strErrors.contains("[rules]"));
        const QStringList listVertices = vertexLines(Out(QString(szName) + ".obj"));
        EXPECT_FALSE(listVertices.isEmpty());
        EXPECT_EQ(listVertices, vertexLines(Out(QString(szName) + "-plain.obj")));
    }
}

// A trunk edited by hand, as a user leaves it and saves it: trimmed at 60 % of its length, its upper half bent,
// one click placement carrying a short branch. The export shows all three.
TEST_F(ProgramTest, FreehandTrimBendAndClickShapeTheExport)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/freehand.gvm");
    SFreehandTrunk sFacts;
    {
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteFreehandTrunkModelFile(strModel.toStdString(), strError, &sFacts)) << strError;
    }
    const float L = sFacts.m_fSpineLength;
    ASSERT_GT(L, 10.0f);
    ASSERT_GT(sFacts.m_fRingSpacing, 0.0f);
    const QString strObj = Out("freehand.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;

    // The pieces of the surface (triangles joined by shared corners, corners at one place joined too), in the
    // model's axes (the file is Y up).
    std::vector<OxaVec3> vecPoints;
    std::vector<size_t> vecParent;
    const auto root = [&vecParent](size_t n) {
        while (vecParent[n] != n)
            n = vecParent[n] = vecParent[vecParent[n]];
        return n;
    };
    std::map<std::array<float, 3>, size_t> mapPlaces;
    for (const SAssimpMesh& sMesh : vecMeshes)
    {
        const size_t nFirst = vecPoints.size();
        for (const std::array<float, 3>& a : sMesh.vecPositions)
        {
            const size_t n = vecPoints.size();
            vecPoints.emplace_back(a[0], -a[2], a[1]);
            vecParent.push_back(n);
            const auto [it, bNew] = mapPlaces.emplace(a, n);
            if (!bNew)
                vecParent[root(n)] = root(it->second);
        }
        for (const std::array<int, 3>& t : sMesh.vecTriangles)
            for (size_t k = 1; k < 3; ++k)
                vecParent[root(nFirst + size_t(t[k]))] = root(nFirst + size_t(t[0]));
    }
    ASSERT_FALSE(vecPoints.empty());
    const size_t nLowest = size_t(std::min_element(vecPoints.begin(), vecPoints.end(),
                                                   [](const OxaVec3& a, const OxaVec3& b) { return a.z < b.z; }) -
                                  vecPoints.begin());
    const size_t nTrunk = root(nLowest);
    // Each place once (the seams repeat corners).
    std::vector<OxaVec3> vecTrunk, vecChild;
    for (const auto& [a, n] : mapPlaces)
        (root(n) == nTrunk ? vecTrunk : vecChild).push_back(vecPoints[n]);
    ASSERT_FALSE(vecChild.empty()) << "no piece apart from the trunk: the clicked branch is missing";

    // Trimmed: the trunk ends within a ring spacing of 60 % of its length (the bend is gentle that low).
    float fTop = -FLT_MAX;
    for (const OxaVec3& v : vecTrunk)
        fTop = std::max(fTop, v.z);
    EXPECT_NEAR(fTop, SFreehandTrunk::c_fTrimFraction * L, sFacts.m_fRingSpacing);

    // Bent: below the pivot the trunk stands on the vertical axis (its rings' centres within the bark's
    // roughness of it); at the cut it leans toward the bend's target, by about a fifth of the pull (the cut lies
    // a fifth of the way from the pivot to the grabbed tip).
    const auto centre = [&vecTrunk](float fFrom, float fTo) {
        OxaVec3 vecSum;
        int nCount = 0;
        for (const OxaVec3& v : vecTrunk)
            if (v.z >= fFrom && v.z <= fTo)
            {
                vecSum = vecSum + v;
                ++nCount;
            }
        return nCount > 0 ? vecSum * (1.0f / float(nCount)) : OxaVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    };
    const OxaVec3 vecLow = centre(0.0f, 0.4f * L);
    const OxaVec3 vecLean = centre(fTop - 0.5f * sFacts.m_fRingSpacing, fTop) - vecLow;
    const OxaVec3 vecTarget = sFacts.m_vecBendTarget;
    const float fToward = vecLean.x * vecTarget.x + vecLean.y * vecTarget.y;
    const float fAside = vecLean.x * vecTarget.y - vecLean.y * vecTarget.x;
    EXPECT_LT(std::hypot(vecLow.x, vecLow.y), 0.3f);
    EXPECT_NEAR(fToward, 0.2f * SFreehandTrunk::c_fBendReach, 0.1f * SFreehandTrunk::c_fBendReach)
        << vecLean.x << ", " << vecLean.y;
    EXPECT_LT(std::fabs(fAside), 0.25f * fToward);

    // Clicked: the branch's foot (its corners nearest the trunk's axis) sits on the trunk at the click.
    float fNearest = FLT_MAX;
    OxaVec3 vecFoot;
    for (const OxaVec3& v : vecChild)
        if (std::hypot(v.x, v.y) < fNearest)
        {
            fNearest = std::hypot(v.x, v.y);
            vecFoot = v;
        }
    EXPECT_NEAR(vecFoot.z, SFreehandTrunk::c_fClickStart * L, sFacts.m_fRingSpacing);
    float fFar = 0.0f;
    for (const OxaVec3& v : vecChild)
        fFar = std::max(fFar, (v - vecFoot).Length());
    EXPECT_NEAR(fFar, SFreehandTrunk::c_fChildLength, 0.5f * SFreehandTrunk::c_fChildLength);
}

// Test data of the bundled tree: one and all threads alike, a line per generator, the trunk's counts.
TEST_F(ProgramTest, BundledSampleTestData)
{
    for (const char* szFolder : {"single", "multi"})
        ASSERT_TRUE(QDir().mkpath(Out(szFolder)));
    const QString strModel = SourceFile("samples/sample_tree.gvm");
    const SRun single = Run({"-test", "out/single", strModel});
    const SRun multi = Run({"-testMT", "out/multi", strModel});
    ASSERT_EQ(single.nExitCode, 0) << single.strOutput.toStdString();
    ASSERT_EQ(multi.nExitCode, 0) << multi.strOutput.toStdString();
    const QByteArray aSingle = CTempFolder::ReadFile(Out("single/sample_tree.testdata.txt"));
    EXPECT_EQ(aSingle, CTempFolder::ReadFile(Out("multi/sample_tree.testdata.txt")));
    const QStringList listLines = Lines(QString::fromUtf8(aSingle));
    // The tree line, the root, trunk, branches, leaves and the caps on the trunk's and the branches' tips, and
    // the total.
    ASSERT_EQ(listLines.size(), 8) << aSingle.toStdString();
    EXPECT_EQ(aSingle.count("\ngenerator \""), 6) << aSingle.toStdString();
    const qsizetype nTrunk = FindLine(listLines, "generator \"Trunk\"");
    ASSERT_GE(nTrunk, 0) << aSingle.toStdString();
    EXPECT_TRUE(listLines[nTrunk].contains(" nodes 1 vertices 42 triangles 60 min ")) << listLines[nTrunk].toStdString();
}

namespace
{
// The model text with its thumbnail's picture left out (the element stays, empty).
std::string WithoutThumbnail(std::string strText)
{
    const std::string strOpen = "<Thumbnail>", strClose = "</Thumbnail>";
    const size_t nStart = strText.find(strOpen);
    if (nStart == std::string::npos)
        return strText;
    const size_t nEnd = strText.find(strClose, nStart);
    if (nEnd != std::string::npos)
        strText.erase(nStart + strOpen.size(), nEnd - nStart - strOpen.size());
    return strText;
}
} // namespace

// The committed samples and templates are exactly what make_samples writes, and it writes the same bytes twice.
TEST_F(ProgramTest, SamplesAreWrittenByMakeSamples)
{
    for (const char* szFolder : {"first", "second"})
    {
        const SRun run = RunProgram(GROVANITH_MAKE_SAMPLES_PROGRAM, {m_folder.FilePath(szFolder)});
        ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
        // The bark and other pictures are make_textures' work, not run here: the models name them all the same,
        // so their loads are told as failing in this folder. Nothing else may be.
        QStringList listProblems = ProblemLines(run.strOutput);
        const QString strPictures = "<warning> Texture [" + m_folder.FilePath(szFolder) + "/samples/textures/";
        listProblems.removeIf([&](const QString& strLine) {
            return strLine.startsWith(strPictures) && !strLine.contains("/leaf.png]");
        });
        EXPECT_TRUE(listProblems.isEmpty()) << run.strOutput.toStdString();
    }
    const std::map<QString, QByteArray> mapFirst = Listing(m_folder.FilePath("first"));
    EXPECT_EQ(mapFirst, Listing(m_folder.FilePath("second")));
    EXPECT_EQ(mapFirst.size(), std::size(c_aszGeneratedFiles));
    for (const char* szFile : c_aszGeneratedFiles)
    {
        SCOPED_TRACE(szFile);
        const QString strFresh = m_folder.FilePath(QString("first/") + szFile);
        ASSERT_TRUE(QFileInfo(strFresh).isFile());
        if (QString(szFile).endsWith(".png"))
        {
            EXPECT_EQ(CTempFolder::ReadFile(SourceFile(szFile)), CTempFolder::ReadFile(strFresh))
                << szFile << " differs from a fresh make_samples run: run ./dev samples";
            continue;
        }
        const std::string strText = ReadModelFileText(strFresh.toStdString());
        // A thumbnail is the picture the machine's OpenGL drew (two runs here give the same bytes, compared
        // above); another driver draws other pixels, so the committed file is compared without it.
        EXPECT_EQ(WithoutThumbnail(ReadModelFileText(SourceFile(szFile).toStdString())), WithoutThumbnail(strText))
            << szFile << " differs from a fresh make_samples run: run ./dev samples";
        // Nothing of the machine: no absolute path (a value starting with "/" other than an identifier's
        // base64 text, in an element named "...GUID"), neither the folder it was written to nor the home folder.
        for (size_t n = strText.find(">/"); n != std::string::npos; n = strText.find(">/", n + 1))
        {
            const std::string strElement = strText.substr(strText.rfind('<', n), n + 1 - strText.rfind('<', n));
            if (strElement == "<Thumbnail>") // the picture's base64 text
                continue;
            EXPECT_TRUE(strElement.size() > 5 && strElement.compare(strElement.size() - 5, 5, "GUID>") == 0)
                << strText.substr(strText.rfind('<', n), 80);
        }
        EXPECT_EQ(strText.find("\"/"), std::string::npos);
        EXPECT_EQ(strText.find(m_folder.Path().toStdString()), std::string::npos);
        EXPECT_EQ(strText.find(QDir::homePath().toStdString()), std::string::npos);
    }
    EXPECT_NE(ReadModelFileText(SourceFile("samples/sample_tree.gvm").toStdString())
                  .find("<TexFilename>textures/leaf_broad.png</TexFilename>"),
              std::string::npos);

    // The leaf picture: 64 x 64, transparent around the leaf, opaque in its middle.
    const QImage image(SourceFile("samples/textures/leaf.png"));
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_TRUE(image.hasAlphaChannel());
    for (const QPoint& corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_GT(qAlpha(image.pixel(32, 32)), 0);
}

// The command line ./dev run gives the program, on the test build: the files it writes, and a missing model.
TEST_F(ProgramTest, RunCommandLine)
{
    ASSERT_TRUE(QDir().mkpath(Out("run")));
    const QString strObj = Out("run/sample_tree.obj");
    const SRun run = Run({"-export", strObj, SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    EXPECT_TRUE(run.strOutput.contains("Exported [" + strObj + "] in ")) << run.strOutput.toStdString();
    std::vector<QString> vecWritten;
    for (const auto& [strName, aHash] : Listing(Out("run")))
        vecWritten.push_back(strName);
    EXPECT_EQ(vecWritten, (std::vector<QString>{"bark_rough.png", "bark_rough_normal.png", "leaf_broad.png",
                                                "sample_tree.gvmat", "sample_tree.mtl", "sample_tree.obj"}));

    const QString strMissing = m_folder.FilePath("missing.gvm");
    const SRun missing = Run({"-export", Out("run/missing.obj"), strMissing});
    EXPECT_EQ(missing.nExitCode, 2);
    EXPECT_EQ(missing.strOutput, "<grovanith error> Tree file [" + strMissing + "] not found.\n");
}

// A model of a standing spine with its cap and fronds through the built program, to OBJ and to FBX: an outside
// reader finds its branch, cap and frond meshes in both, the branch's vertices lie on the rings round the spine's
// sample points (its first ring at the spine's start), and the FBX holds the spine's bones.
TEST_F(ProgramTest, SpineModelExportsItsBranchCapFrondsAndBones)
{
    const QString strModel = m_folder.FilePath("models/spine.gvm");
    {
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteSpineFrondModelFile(strModel.toStdString(), strError)) << strError;
    }
    // The spine as the program computes it: its sample points (less the sink) and radii, and its bones.
    std::vector<OxaVec3> vecPoints;
    std::vector<float> vecRadii;
    size_t nBones = 0;
    float fDisplacement = 0.0f;
    {
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        CSampleTreeKit kit(SSampleTreeRecipe::Spine());
        ShapeSpineWithFronds(kit);
        kit.ComputeSynchronously();
        ASSERT_EQ(kit.Trunk()->m_vecNodes.size(), 1u);
        auto* pSpine = dynamic_cast<CSpineNode*>(kit.Trunk()->m_vecNodes.front());
        ASSERT_NE(pSpine, nullptr);
        ASSERT_FALSE(pSpine->m_vecLods.empty());
        const SSpinePart& sMain = *pSpine->m_vecLods.front().m_apParts[0];
        ASSERT_GE(sMain.m_vecPoints.size(), 2u);
        const OxaVec3 vecSink = sMain.m_vecPoints[1].m_vecAxisC * pSpine->GetScaledSink();
        for (const SFrameVertex& sPoint : sMain.m_vecPoints)
        {
            vecPoints.push_back(sPoint.m_vecPosition - vecSink);
            vecRadii.push_back(sPoint.m_fRadius);
        }
        // The radial displacement scales a ring by 1 + (sample - 0.5 + offset) x amount, the sample in [0, 1].
        fDisplacement = (0.5f + std::fabs(GetNodeEffectiveFloat(*pSpine, eSpineRecordDisplacementBranchOffset))) *
                        std::fabs(GetNodeEffectiveFloat(*pSpine, eSpineRecordDisplacementBranchAmount));
        nBones = static_cast<size_t>(pSpine->GetBoneCount(0));
        ASSERT_EQ(nBones, 3u);
    }
    const QString strAssimp = FindAssimp();
    // One object per geometry kind (the branch, the cap, the fronds); the OBJ Y up as without options, the FBX with
    // its skeleton.
    const QString strObjOptions =
        m_folder.WriteFile("kinds.ini", "[Options]\nGrouping=2\nTransformSwapYZ=true\nTransformFlipZ=true\n");
    const QString strOptions = m_folder.WriteFile("bones.ini", "[Options]\nGrouping=2\nIncludeBones=true\n");
    for (const char* szFile : {"spine.obj", "spine.fbx"})
    {
        SCOPED_TRACE(szFile);
        const bool bObj = QString(szFile).endsWith(".obj");
        const SRun run = Run({"-export", Out(szFile), "-export_options", bObj ? strObjOptions : strOptions, strModel});
        ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
        EXPECT_TRUE(run.strOutput.contains("Exported [" + Out(szFile) + "] in ")) << run.strOutput.toStdString();
        if (strAssimp.isEmpty())
        {
            std::printf("assimp (package assimp-utils) is not installed: the outside reader's check is skipped\n");
            continue;
        }
        std::string strError;
        const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, Out(szFile), strError);
        ASSERT_FALSE(vecMeshes.empty()) << strError;
        const auto find = [&vecMeshes](const char* szPart) {
            for (const SAssimpMesh& sMesh : vecMeshes)
                if (sMesh.strName.find(szPart) != std::string::npos && !sMesh.vecTriangles.empty())
                    return &sMesh;
            return static_cast<const SAssimpMesh*>(nullptr);
        };
        const std::string strNames = MeshNames(vecMeshes);
        const SAssimpMesh* pBranch = find("Branch");
        ASSERT_NE(pBranch, nullptr) << strNames;
        EXPECT_NE(find("Cap"), nullptr) << strNames;
        EXPECT_NE(find("Frond"), nullptr) << strNames;
        // Every branch vertex up to the tip within its ring's radius (and the displacement) of the spine between
        // two sample points; some on the first ring, round the spine's start. (The FBX is written in its own units
        // and axes.)
        if (!bObj)
            continue;
        const float fMaxRadius = *std::max_element(vecRadii.begin(), vecRadii.end()) * (1.0f + fDisplacement);
        const float r0 = vecRadii.front();
        const OxaVec3 vecAxis = (vecPoints[1] - vecPoints[0]).Normalized();
        size_t nAway = 0;
        size_t nFirstRing = 0;
        const OxaVec3 vecTipAxis = (vecPoints.back() - vecPoints[vecPoints.size() - 2]).Normalized();
        for (const std::array<float, 3>& a : pBranch->vecPositions)
        {
            // The OBJ file is Y up: it holds the model's (x, z, -y).
            const OxaVec3 p(a[0], -a[2], a[1]);
            // Beyond the tip: the ring the cap joins, which the cap shapes.
            if (Dot(p - vecPoints.back(), vecTipAxis) > 0.0f)
                continue;
            float fNearest = FLT_MAX;
            for (size_t i = 0; i + 1 < vecPoints.size(); ++i)
            {
                const OxaVec3 d = vecPoints[i + 1] - vecPoints[i];
                const float fSquared = Dot(d, d);
                const float f = fSquared > 0.0f ? std::clamp(Dot(p - vecPoints[i], d) / fSquared, 0.0f, 1.0f) : 0.0f;
                fNearest = std::min(fNearest, (vecPoints[i] + d * f - p).Length());
            }
            nAway += fNearest > fMaxRadius + 1e-3f ? 1 : 0;
            const OxaVec3 d = p - vecPoints.front();
            nFirstRing += std::fabs(Dot(d, vecAxis)) < 0.02f * r0 && d.Length() >= r0 * (1.0f - fDisplacement) - 1e-3f &&
                          d.Length() <= r0 * (1.0f + fDisplacement) + 1e-3f;
        }
        EXPECT_EQ(nAway, 0u) << "of " << pBranch->vecPositions.size() << " branch vertices";
        EXPECT_GE(nFirstRing, 3u) << "the first ring round the spine's start";
    }
    if (!strAssimp.isEmpty())
    {
        // Each mesh bound to the spine's bones: "(Branches): [vertices / bones / faces | ...]".
        const SAssimpReport sReport = ReadWithAssimp(strAssimp, Out("spine.fbx"));
        EXPECT_TRUE(sReport.bRan) << sReport.strText;
        int nMeshes = 0;
        bool bMeshList = false;
        for (const QString& strLine : QString::fromStdString(sReport.strText).split('\n'))
        {
            if (strLine.startsWith("Meshes:") || strLine.startsWith("Named Materials:"))
                bMeshList = strLine.startsWith("Meshes:  (name)");
            const qsizetype nOpen = strLine.indexOf("): [");
            if (!bMeshList || nOpen < 0)
                continue;
            const QStringList listCounts = strLine.mid(nOpen + 4).section('|', 0, 0).split('/');
            ASSERT_EQ(listCounts.size(), 3) << strLine.toStdString();
            // The branch's rings run along all of them; the cap and the fronds' upper part use some.
            if (strLine.contains("(Branches)"))
                EXPECT_EQ(listCounts[1].trimmed().toInt(), static_cast<int>(nBones)) << strLine.toStdString();
            else
                EXPECT_GE(listCounts[1].trimmed().toInt(), 1) << strLine.toStdString();
            ++nMeshes;
        }
        EXPECT_EQ(nMeshes, 3) << sReport.strText;
    }
}

// A trunk closed by a cap, exported to OBJ from the command line: the file holds the dome where the cap's values
// put it, read back by assimp.
TEST_F(ProgramTest, ExportsTheCapThatClosesATrunk)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/capped.gvm");
    SFrameVertex sTip;
    float fRingDistance = 0.0f;
    {
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteCappedTrunkModelFile(strModel.toStdString(), strError)) << strError;
        // The same tree computed here: where its tip ring is.
        CTreeDocument document;
        CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
        kit.SpreadForViewing();
        ASSERT_NE(AddTrunkCap(kit), nullptr);
        kit.ComputeSynchronously();
        const CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(kit.Trunk());
        ASSERT_NE(pTrunk, nullptr);
        sTip = pTrunk->m_sSkin.m_vecRings.back();
        const CSkin& skin = pTrunk->m_sSkin.m_cSkin;
        for (int j = 0; j < sTip.m_nVertexCount; ++j)
        {
            const OxaVec3 d = skin.m_pVertices[sTip.m_nFirstVertex + j].in_vPosition.GetXYZ() - sTip.m_vecPosition;
            fRingDistance = std::max(fRingDistance, (d - sTip.m_vecAxisC * Dot(d, sTip.m_vecAxisC)).Length());
        }
    }
    ASSERT_GT(sTip.m_fRadius, 0.0f);
    const QString strObj = Out("capped.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;

    // The file's points beyond the tip's plane are the dome's: the centre on the axis a quarter radius out, the
    // rest within the ring's reach of the axis and at most half a radius (the slope) beyond the end.
    const float r = sTip.m_fRadius;
    const OxaVec3 vecCentre = sTip.m_vecPosition + sTip.m_vecAxisC * (0.25f * r);
    size_t nBeyond = 0;
    float fNearestCentre = FLT_MAX;
    for (const SAssimpMesh& sMesh : vecMeshes)
        for (const std::array<float, 3>& a : sMesh.vecPositions)
        {
            const OxaVec3 p(a[0], -a[2], a[1]); // the OBJ file is Y up: it holds the model's (x, z, -y)
            fNearestCentre = std::min(fNearestCentre, (p - vecCentre).Length());
            const OxaVec3 d = p - sTip.m_vecPosition;
            const float fHeight = Dot(d, sTip.m_vecAxisC);
            if (fHeight <= 1e-4f * r)
                continue;
            ++nBeyond;
            EXPECT_LE((d - sTip.m_vecAxisC * fHeight).Length(), fRingDistance + 1e-4f * r);
            EXPECT_LE(fHeight, 0.5f * r + 1e-4f * r);
        }
    EXPECT_LT(fNearestCentre, 1e-4f * r) << "the dome's centre";
    EXPECT_GE(nBeyond, static_cast<size_t>(sTip.m_nVertexCount - 1)) << "the dome's ring and centre";
}

// A trunk with a Wrap stitch and a branch on it, exported to OBJ from the command line: the file holds the patch
// that closes the trunk around the branch's base (every patch vertex read back), no triangle collapsed onto the
// origin, the trunk less the triangles the patch took, and the same geometry on one thread and on four.
TEST_F(ProgramTest, ExportsTheStitchPatchThatClosesTheTrunk)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/stitched.gvm");
    std::vector<OxaVec3> vecPatch;
    size_t nExpectedTriangles = 0;
    size_t nPatchTriangles = 0;
    {
        CRayTracingSysApp sysApp; // the trunk's ray caster needs a device
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteStitchedTrunkModelFile(strModel.toStdString(), CStitchNode::eStyleWrap, strError))
            << strError;
        // The same tree computed here: the patch, and the triangles each skin exports.
        CTreeDocument document;
        CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
        const SStitchedTrunk sTrunk = AddTrunkStitch(kit, CStitchNode::eStyleWrap, 0.0f);
        kit.ComputeSynchronously();
        const auto* pStitch = CSampleTreeKit::OnlyNode<CStitchNode>(sTrunk.m_pStitches);
        ASSERT_NE(pStitch, nullptr);
        const CSkin& patch = pStitch->m_lod0.m_skinStolen;
        ASSERT_GT(patch.m_uiNumIndices, 0u) << "the Wrap patch";
        EXPECT_TRUE(CMeshChecker(patch).IsSound());
        // Every patch vertex within the clearance of the stitch axis.
        const float fClearance =
            GetNodeEffectiveFloat(*pStitch, StitchProperty::eClearance) * pStitch->m_fMaxRadius;
        const OxaVec3 vecAxis(pStitch->m_planeBlend.x, pStitch->m_planeBlend.y, pStitch->m_planeBlend.z);
        for (uint32_t k = 0; k < patch.m_uiNumIndices; ++k)
        {
            const uint32_t i = patch.m_pIndices[k];
            const OxaVec3 p = patch.m_pVertices[i].in_vPosition.GetXYZ();
            vecPatch.push_back(p);
            const OxaVec3 d = p - pStitch->m_vAxisStart;
            EXPECT_LE((d - vecAxis * Dot(d, vecAxis)).Length(), fClearance * 1.001f) << i;
            // Cut off at the clip plane, beyond which the child's own surface goes on.
            const OxaVec4& c = pStitch->m_planeClip;
            EXPECT_LE(c.x * p.x + c.y * p.y + c.z * p.z + c.w, 1e-4f * pStitch->m_fMaxRadius) << i;
        }
        for (const CGenerator* pGenerator : {kit.Trunk(), sTrunk.m_pChildren})
            for (const CNode* pNode : pGenerator->m_vecNodes)
                if (const auto* pBranch = dynamic_cast<const CBranchNode*>(pNode))
                    nExpectedTriangles += CountExportedTriangles(pBranch->m_sSkin.m_cSkin, 0,
                                                                 pBranch->m_sSkin.m_cSkin.m_uiNumIndices);
        nExpectedTriangles += CountExportedTriangles(patch, 0, patch.m_uiNumIndices);
        nPatchTriangles = CountExportedTriangles(patch, 0, patch.m_uiNumIndices);
        // The patch goes on in the trunk's surface: it carries the trunk's material.
        const auto* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(kit.Trunk());
        ASSERT_NE(pTrunk, nullptr);
        EXPECT_EQ(pStitch->m_nStolenMaterialId, pTrunk->m_nMaterialId);
        const CSkin& band = pStitch->m_lod0.m_skinBand;
        ASSERT_EQ(band.m_uiNumIndices, 0u) << "a Wrap stitch of this tree has no band: its group is the patch";
        nExpectedTriangles += CountExportedTriangles(band, 0, band.m_uiNumIndices);
    }

    const QString strObj = Out("stitched.obj");
    const SRun run = Run({"-export", strObj, strModel}, {{"OMP_NUM_THREADS", "1"}});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    const QString strObj4 = Out("stitched-4.obj");
    const SRun run4 = Run({"-export", strObj4, strModel}, {{"OMP_NUM_THREADS", "4"}});
    ASSERT_EQ(run4.nExitCode, 0) << run4.strOutput.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    // The same bytes on 1 and 4 threads, but for the name of the material library beside each file.
    EXPECT_EQ(CTempFolder::ReadFile(strObj),
              CTempFolder::ReadFile(strObj4).replace("stitched-4.mtl", "stitched.mtl"));
    const std::vector<SAssimpMesh> vecMeshes4 = ReadMeshesWithAssimp(strAssimp, strObj4, strError);
    ASSERT_EQ(vecMeshes4.size(), vecMeshes.size()) << strError;
    for (size_t m = 0; m < vecMeshes.size(); ++m)
    {
        EXPECT_EQ(vecMeshes4[m].vecPositions, vecMeshes[m].vecPositions) << "the same geometry on 1 and 4 threads";
        EXPECT_EQ(vecMeshes4[m].vecTriangles, vecMeshes[m].vecTriangles);
    }
    size_t nTriangles = 0;
    std::vector<OxaVec3> vecFile;
    for (const SAssimpMesh& sMesh : vecMeshes)
    {
        for (const std::array<float, 3>& a : sMesh.vecPositions)
            vecFile.push_back(OxaVec3(a[0], -a[2], a[1])); // the OBJ file is Y up
        for (const std::array<int, 3>& t : sMesh.vecTriangles)
        {
            ++nTriangles;
            bool bAtOrigin = true;
            for (int c : t)
            {
                const std::array<float, 3>& a = sMesh.vecPositions[static_cast<size_t>(c)];
                bAtOrigin = bAtOrigin && a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f;
            }
            EXPECT_FALSE(bAtOrigin) << "a triangle collapsed onto the origin in " << sMesh.strName;
        }
    }
    EXPECT_EQ(nTriangles, nExpectedTriangles) << "the trunk less what the patch took, the patch, its band, the branch";
    size_t nFound = 0;
    for (const OxaVec3& p : vecPatch)
        nFound += std::any_of(vecFile.begin(), vecFile.end(), [&](const OxaVec3& q) { return (p - q).Length() < 1e-4f; })
                      ? 1
                      : 0;
    EXPECT_EQ(nFound, vecPatch.size()) << "every patch vertex is in the file";

    // The file's stitch group: the patch, under the trunk's material, sound as the file gives it (positions,
    // normals and texture coordinates read back), each of its vertices one of the computed patch's.
    const QString strText = QString::fromUtf8(CTempFolder::ReadFile(strObj));
    const ProgramTestObjGroups::SObjGroup sStitch = ProgramTestObjGroups::ReadObjGroup(strText, "StitchSG");
    const ProgramTestObjGroups::SObjGroup sBranches = ProgramTestObjGroups::ReadObjGroup(strText, "BranchSG");
    EXPECT_EQ(sStitch.vecIndices.size(), 3 * nPatchTriangles);
    ASSERT_EQ(sStitch.setMaterials.size(), 1u);
    EXPECT_EQ(sStitch.setMaterials, sBranches.setMaterials) << "the patch under the trunk's material";
    EXPECT_FALSE(sStitch.setMaterials.begin()->empty()) << "a material without a record";
    const CMeshChecker fileChecker(sStitch.vecPositions, sStitch.vecNormals, sStitch.vecTexCoords,
                                   sStitch.vecIndices);
    EXPECT_TRUE(fileChecker.IsSound());
    for (const OxaVec3& p : sStitch.vecPositions)
        EXPECT_TRUE(std::any_of(vecPatch.begin(), vecPatch.end(),
                                [&](const OxaVec3& q) { return (p - q).Length() < 1e-4f; }))
            << p.x << " " << p.y << " " << p.z;
}

// A trunk carrying fins, exported to OBJ from the command line: assimp reads every fin vertex, and each stands
// on or outside the trunk's skin (its distance from the trunk's axis at least the skin's there), no farther out
// than the fin's height; the fins' top corners stand clear of the trunk.
TEST_F(ProgramTest, ExportsTheFinsStandingOnATrunk)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/finned.gvm");
    struct SFinPoint
    {
            OxaVec3 vecPosition; // as computed here
            OxaVec3 vecAxis;     // the trunk's frame point under it
            OxaVec3 vecOut;      // the unit direction from there out through the trunk's skin
            float fSkin = 0.0f;  // the distance of the skin from the axis point along it
            float fHeight = 0.0f;
            bool bTop = false;
    };
    std::vector<SFinPoint> vecPoints;
    {
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteFinnedTrunkModelFile(strModel.toStdString(), strError)) << strError;
        // The same tree computed here: where its fins stand and where the trunk's skin is under them.
        CTreeDocument document;
        CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
        kit.SpreadForViewing();
        CGenerator* pFins = AddTrunkFins(kit, 6, c_fFileFinSize, c_fFileFinStartAngle);
        ASSERT_NE(pFins, nullptr);
        kit.ComputeSynchronously();
        CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(kit.Trunk());
        ASSERT_NE(pTrunk, nullptr);
        for (CNode* pNode : pFins->m_vecNodes)
        {
            auto* pFin = dynamic_cast<CFinNode*>(pNode);
            ASSERT_NE(pFin, nullptr);
            const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
            const float r = pFin->m_fAttachRadius;
            for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
            {
                SFinPoint s;
                s.vecPosition = front.m_pVertices[i].in_vPosition.GetXYZ();
                s.vecAxis = front.m_pVertices[i].in_vAnchor.GetXYZ();
                const OxaVec3 d = s.vecPosition - s.vecAxis;
                ASSERT_GT(d.Length(), 0.0f);
                s.vecOut = d / d.Length();
                SSkinVertex sHit;
                SSkinVertexData sData;
                ASSERT_TRUE(pTrunk->RayCastAttach(s.vecAxis + s.vecOut * (3.0f * r), s.vecOut * -1.0f, sHit, sData,
                                                  pFin->m_uiSeedId, nullptr, 0.0f, -1.0f));
                s.fSkin = (sHit.in_vPosition.GetXYZ() - s.vecAxis).Length();
                s.fHeight = c_fFileFinSize * 3.14159265f * r;
                s.bTop = i >= 2; // the built-in mesh's corners at y = 1
                vecPoints.push_back(s);
            }
        }
    }
    ASSERT_EQ(vecPoints.size(), 24u);
    const QString strObj = Out("finned.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    std::vector<OxaVec3> vecFile;
    for (const SAssimpMesh& sMesh : vecMeshes)
        for (const std::array<float, 3>& a : sMesh.vecPositions)
            vecFile.emplace_back(a[0], -a[2], a[1]); // the OBJ file is Y up: it holds the model's (x, z, -y)

    for (const SFinPoint& s : vecPoints)
    {
        float fNearest = FLT_MAX;
        OxaVec3 p;
        for (const OxaVec3& c : vecFile)
            if ((c - s.vecPosition).Length() < fNearest)
            {
                fNearest = (c - s.vecPosition).Length();
                p = c;
            }
        ASSERT_LT(fNearest, 1e-3f) << "a fin vertex is missing from the file";
        const float fOut = Dot(p - s.vecAxis, s.vecOut);
        EXPECT_GE(fOut, s.fSkin - 1e-3f) << "inside the trunk";
        EXPECT_LE(fOut, s.fSkin + s.fHeight + 1e-3f) << "beyond the fin's height";
        if (s.bTop)
        {
            EXPECT_GT(fOut, s.fSkin + 0.5f * s.fHeight) << "a top corner stands out of the trunk";
        }
    }
}

// A trunk with a knot, exported to OBJ from the command line: assimp reads the knot's faces, and every point of
// the file that is not the trunk's lies near the knot's centre and outside the trunk's skin.
TEST_F(ProgramTest, ExportsTheKnotOnATrunk)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/knotted.gvm");
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    std::string strError;
    ASSERT_TRUE(WriteKnottedTrunkModelFile(strModel.toStdString(), strError)) << strError;
    // The same tree computed here: where its knot and its trunk's skin are.
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    kit.SpreadForViewing();
    const CGenerator* pKnots = AddTrunkKnot(kit);
    ASSERT_NE(pKnots, nullptr);
    kit.ComputeSynchronously();
    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(kit.Trunk());
    const CKnotNode* pKnot = CSampleTreeKit::OnlyNode<CKnotNode>(pKnots);
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pKnot, nullptr);
    ASSERT_GT(pKnot->GetLodRecord(0)->m_cOuter.m_uiNumIndices, 0u);
    const float pr = pKnot->m_fAttachRadius;
    const float fReach = 1.5f * 0.0625f * pr * 2.0f * 3.14159265f * 1.18f;
    const OxaVec3 vecCentre = pKnot->GetKnotCentre();
    const std::vector<SFrameVertex>& vecRings = pTrunk->m_sSkin.m_vecRings;
    const OxaVec3 a = vecRings.front().m_vecPosition;
    const OxaVec3 vecAxis = (vecRings.back().m_vecPosition - a).Normalized();
    const CSkin& trunk = pTrunk->m_sSkin.m_cSkin;

    const QString strObj = Out("knotted.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    size_t nKnotPoints = 0, nFaces = 0;
    for (const SAssimpMesh& sMesh : vecMeshes)
    {
        nFaces += sMesh.vecTriangles.size();
        for (const std::array<float, 3>& q : sMesh.vecPositions)
        {
            const OxaVec3 p(q[0], -q[2], q[1]); // the OBJ file is Y up: it holds the model's (x, z, -y)
            bool bTrunk = false;
            for (uint32_t i = 0; i < trunk.m_uiNumVertices && !bTrunk; ++i)
                bTrunk = (trunk.m_pVertices[i].in_vPosition.GetXYZ() - p).Length() < 1e-4f;
            if (bTrunk)
                continue;
            ++nKnotPoints;
            EXPECT_LE((p - vecCentre).Length(), fReach);
            // No nearer the axis than the skin in its direction.
            const OxaVec3 vecFoot = a + vecAxis * Dot(p - a, vecAxis);
            const OxaVec3 d = (p - vecFoot).Normalized();
            SSkinVertex sHit;
            SSkinVertexData sData;
            ASSERT_TRUE(pTrunk->RayCastAttach(vecFoot + d * (5.0f * pr), -d, sHit, sData, 0, nullptr, 0.0f, -1.0f));
            EXPECT_GE((p - vecFoot).Length(), (sHit.in_vPosition.GetXYZ() - vecFoot).Length() - 1e-3f);
        }
    }
    EXPECT_GE(nKnotPoints, 19u * 3u) << "the knot's rings";
    EXPECT_GT(nFaces, static_cast<size_t>(trunk.m_uiNumIndices / 3)) << "the knot's faces";
}

// A Cage generator with a SubDiv trunk stood up on it and a SubDiv child, exported from the command line: the OBJ
// holds the branch and cap faces of both nodes (the triangle count of their four skins), the trunk's vertices
// start at the cage and run along its spine within its radius band, the child leaves the trunk sideways, and the
// trunk's cap closes its tip (welded by position, the file leaves no open edge near the tip). The FBX of the same
// model carries a bone for each SubDiv bone, with the skins' vertices weighted to them.
TEST_F(ProgramTest, SubDivNodesExportTheirCageSurfacesAndBones)
{
    const QString strModel = m_folder.FilePath("models/subdiv.gvm");
    std::vector<OxaVec3> vecSpine;
    float fTrunkRadius = 0.0f;
    float fChildLength = 0.0f;
    size_t nTriangles = 0;
    size_t nBones = 0;
    {
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteSubDivTreeModelFile(strModel.toStdString(), strError)) << strError;
        // The same tree computed here: the trunk's spine, radius and triangle counts.
        CTreeDocument document;
        CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
        const SSubDivTree sTree = AddSubDivTree(kit);
        ASSERT_NE(sTree.m_pChildren, nullptr);
        kit.Model().Compute();
        kit.Model().BuildBoneHierarchy();
        const auto* pTrunk = CSampleTreeKit::OnlyNode<CSubDivNode>(sTree.m_pTrunks);
        const auto* pChild = CSampleTreeKit::OnlyNode<CSubDivNode>(sTree.m_pChildren);
        ASSERT_NE(pTrunk, nullptr);
        ASSERT_NE(pChild, nullptr);
        for (const SFrameVertex& sFrame : pTrunk->m_vecFrames)
            vecSpine.push_back(sFrame.m_vecPosition);
        ASSERT_GE(vecSpine.size(), 2u);
        fTrunkRadius = pTrunk->m_vecFrames.front().m_fRadius;
        fChildLength = pChild->m_fCageLength;
        for (const CSubDivNode* pNode : {pTrunk, pChild})
        {
            ASSERT_GT(pNode->m_skinBranch.m_uiNumIndices, 0u);
            ASSERT_GT(pNode->m_skinCap.m_uiNumIndices, 0u);
            nTriangles += (pNode->m_skinBranch.m_uiNumIndices + pNode->m_skinCap.m_uiNumIndices) / 3;
            nBones += pNode->m_vecBones.size();
        }
    }
    ASSERT_GT(fTrunkRadius, 0.0f);
    // Stood up: the trunk grows along +Z from the cage.
    EXPECT_GT((vecSpine.back() - vecSpine.front()).Normalized().z, 0.99f);

    const QString strObj = Out("subdiv.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    size_t nRead = 0;
    std::vector<OxaVec3> vecPositions;
    std::vector<std::array<size_t, 3>> vecTriangles;
    for (const SAssimpMesh& sMesh : vecMeshes)
    {
        const size_t nFirst = vecPositions.size();
        for (const std::array<float, 3>& a : sMesh.vecPositions)
            vecPositions.emplace_back(a[0], -a[2], a[1]); // the OBJ file is Y up: it holds the model's (x, z, -y)
        for (const std::array<int, 3>& t : sMesh.vecTriangles)
            vecTriangles.push_back({nFirst + static_cast<size_t>(t[0]), nFirst + static_cast<size_t>(t[1]),
                                    nFirst + static_cast<size_t>(t[2])});
        nRead += sMesh.vecTriangles.size();
    }
    EXPECT_EQ(nRead, nTriangles) << MeshNames(vecMeshes);

    // Along the trunk's spine within its radius band (the subdivided surface shrinks inside the cage a little),
    // or out on the child; the lowest vertices at the cage.
    const OxaVec3 vecUp = (vecSpine.back() - vecSpine.front()).Normalized();
    const float fHeight = Dot(vecSpine.back() - vecSpine.front(), vecUp);
    size_t nOnTrunk = 0;
    size_t nSideways = 0;
    float fLowest = FLT_MAX;
    float fFarthest = 0.0f;
    float fFarthestHeight = 0.0f;
    for (const OxaVec3& p : vecPositions)
    {
        const float h = Dot(p - vecSpine.front(), vecUp);
        const float fAway = (p - vecSpine.front() - vecUp * h).Length();
        fLowest = std::min(fLowest, h);
        if (fAway > fFarthest)
        {
            fFarthest = fAway;
            fFarthestHeight = h;
        }
        nOnTrunk += h >= -1e-3f && h <= fHeight + fTrunkRadius && fAway <= 1.05f * fTrunkRadius ? 1 : 0;
        nSideways += fAway >= fTrunkRadius + 0.6f * fChildLength && std::fabs(h - 0.5f * fHeight) < 0.3f * fHeight ? 1 : 0;
    }
    EXPECT_NEAR(fLowest, 0.0f, 0.05f * fTrunkRadius) << "the trunk starts at the cage";
    EXPECT_GT(nOnTrunk, vecPositions.size() / 2);
    EXPECT_GT(nSideways, 0u) << "the child does not leave the trunk sideways";
    // At its start angle of a right angle: the child's tip, the farthest point from the trunk, is a child's length
    // out and at the height where the child leaves, half way up.
    EXPECT_NEAR(fFarthest, fTrunkRadius + fChildLength, 0.25f * fChildLength);
    EXPECT_NEAR(fFarthestHeight, 0.5f * fHeight, fTrunkRadius + 0.15f * fChildLength);

    // Welded by position, the only open edges are those of the trunk's base ring.
    std::vector<size_t> vecWeld(vecPositions.size());
    for (size_t i = 0; i < vecPositions.size(); ++i)
    {
        vecWeld[i] = i;
        for (size_t j = 0; j < i; ++j)
            if ((vecPositions[i] - vecPositions[j]).Length() < 1e-4f * fTrunkRadius)
            {
                vecWeld[i] = vecWeld[j];
                break;
            }
    }
    std::map<std::pair<size_t, size_t>, int> mapEdges;
    for (const std::array<size_t, 3>& t : vecTriangles)
        for (int k = 0; k < 3; ++k)
        {
            const size_t a = vecWeld[t[static_cast<size_t>(k)]];
            const size_t b = vecWeld[t[static_cast<size_t>((k + 1) % 3)]];
            ++mapEdges[{std::min(a, b), std::max(a, b)}];
        }
    size_t nOpen = 0;
    for (const auto& [edge, nCount] : mapEdges)
        if (nCount == 1)
        {
            for (const size_t v : {edge.first, edge.second})
                EXPECT_LT(Dot(vecPositions[v] - vecSpine.front(), vecUp), 0.25f * fHeight)
                    << "an open edge away from the base";
            ++nOpen;
        }
    EXPECT_GT(nOpen, 0u) << "the base ring is open";

    // The FBX: a bone for every SubDiv bone, the skins weighted to them.
    const QString strOptions = m_folder.WriteFile("subdiv-bones.ini", "[Options]\nIncludeBones=true\n");
    const SRun fbx = Run({"-export", Out("subdiv.fbx"), "-export_options", strOptions, strModel});
    ASSERT_EQ(fbx.nExitCode, 0) << fbx.strOutput.toStdString() << fbx.strErrors.toStdString();
    const SAssimpReport sReport = ReadWithAssimp(strAssimp, Out("subdiv.fbx"));
    ASSERT_TRUE(sReport.bRan) << sReport.strText;
    ASSERT_EQ(nBones, 4u);
    EXPECT_GE(sReport.nBones, static_cast<int>(nBones)) << sReport.strText;
    // The weights as assimp reads them: every vertex of the surfaces is weighted (the clusters normalise, so a
    // vertex near a bone without parent keeps its one partial weight), and each SubDiv bone weighs some vertex.
    std::string strFbxError;
    const std::vector<SAssimpMesh> vecFbxMeshes = ReadMeshesWithAssimp(strAssimp, Out("subdiv.fbx"), strFbxError);
    ASSERT_FALSE(vecFbxMeshes.empty()) << strFbxError;
    std::set<std::string> setWeighingBones;
    for (const SAssimpMesh& sMesh : vecFbxMeshes)
    {
        std::vector<float> vecTotals(sMesh.vecPositions.size(), 0.0f);
        for (const SAssimpBone& sBone : sMesh.vecBones)
            for (const auto& [nVertex, fWeight] : sBone.vecWeights)
                if (nVertex >= 0 && static_cast<size_t>(nVertex) < vecTotals.size() && fWeight > 0.0f)
                {
                    vecTotals[static_cast<size_t>(nVertex)] += fWeight;
                    setWeighingBones.insert(sBone.strName);
                }
        for (size_t i = 0; i < vecTotals.size(); ++i)
            ASSERT_GT(vecTotals[i], 0.0f) << sMesh.strName << " vertex " << i;
    }
    EXPECT_GE(setWeighingBones.size(), nBones);
}

// A lone spine keeps the wind its skin vertices start with, which follows the open tree's wind type. In the
// game file (.gv, generation 8) of a model with the visual-effects wind (a new model's mode) every vertex's
// packed branch direction is then that of the packed up vector, up (+Z) in the file as in the model; a zero word,
// the wind of no wind type, would read as the direction (-1, -1, -1), levels 3, 3 and 3.
TEST_F(ProgramTest, AGameExportOfASpineCarriesTheDefaultWindOfItsWindType)
{
    const QString strModel = m_folder.FilePath("lone-spine.gvm");
    {
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteSampleTreeModelFile(SSampleTreeRecipe::Spine(), strModel.toStdString(), strError))
            << strError;
    }
    const SRun run = Run({"-export_game", Out("spine.gv"), strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    const QByteArray aFile = CTempFolder::ReadFile(Out("spine.gv"));
    const auto word = [&aFile](qsizetype nOffset) {
        uint32_t uiWord = 0;
        if (nOffset >= 0 && nOffset + 4 <= aFile.size())
            std::memcpy(&uiWord, aFile.constData() + nOffset, 4);
        return uiWord;
    };
    const auto real = [&word](qsizetype nOffset) {
        const uint32_t uiWord = word(nOffset);
        float f = 0.0f;
        std::memcpy(&f, &uiWord, 4);
        return f;
    };
    // The top-level table after the 12-byte magic; its entry 4 the levels, the first level's entry 1 the vertices
    // (140 bytes each, the packed branch direction the 27th word).
    constexpr qsizetype c_nTable = 12;
    ASSERT_GE(word(c_nTable), 4u);
    const qsizetype nLevels = c_nTable + word(c_nTable + 4 * 4);
    ASSERT_GE(word(nLevels), 1u);
    const qsizetype nLevel = nLevels + word(nLevels + 4);
    const qsizetype nVertices = nLevel + word(nLevel + 4);
    const uint32_t uiCount = word(nVertices);
    ASSERT_GT(uiCount, 100u);
    ASSERT_LE(nVertices + 4 + qsizetype(uiCount) * 140, aFile.size());
    size_t nOther = 0;
    std::string strFirstOther;
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        const float fPacked = real(nVertices + 4 + qsizetype(i) * 140 + 26 * 4);
        // Whole part, sixteenths and 256ths: the levels of the direction's x (of 16), y and z (of 15).
        const int nX = int(std::floor(fPacked));
        const int nY = int(std::floor((fPacked - float(nX)) * 16.0f));
        const int nZ = int(std::lround((fPacked - float(nX) - float(nY) / 16.0f) * 256.0f));
        if (nX != 8 || nY != 7 || nZ < 14)
        {
            if (nOther++ == 0)
                strFirstOther = std::to_string(nX) + " " + std::to_string(nY) + " " + std::to_string(nZ);
        }
    }
    EXPECT_EQ(nOther, 0u) << "of " << uiCount << " vertices; the first: levels " << strFirstOther;
}

// A projector's Base nodes through the command line: the model of a disk shooting at a standing trunk, written
// by the document writer and exported to OBJ, reads back with the branches on the side of the trunk that faces
// the disk, about its height, and nowhere else.
TEST_F(ProgramTest, ProjectedBranchesExportOnTheTrunksFacingSide)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/projected.gvm");
    {
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteProjectedTrunkModelFile(strModel.toStdString(), strError)) << strError;
    }
    const QString strObj = Out("projected.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    // Y up in the file: the model's (x, y, z) is read as (x, z, -y). The trunk narrows upwards, so its widest
    // ring below the branches bounds it; everything outside that belongs to the branches, which are 1 long and
    // start on the trunk between heights 2.5 and 3.5 on the side towards +X.
    float fTrunkRadius = 0.0f;
    for (const SAssimpMesh& sMesh : vecMeshes)
        for (const std::array<float, 3>& a : sMesh.vecPositions)
            if (a[1] < 1.0f)
                fTrunkRadius = std::max(fTrunkRadius, std::hypot(a[0], a[2]));
    ASSERT_GT(fTrunkRadius, 0.5f);
    size_t nOutside = 0;
    for (const SAssimpMesh& sMesh : vecMeshes)
        for (const std::array<float, 3>& a : sMesh.vecPositions)
        {
            if (std::hypot(a[0], a[2]) <= fTrunkRadius * 1.01f)
                continue;
            ++nOutside;
            EXPECT_GT(a[0], 0.5f) << sMesh.strName;
            EXPECT_TRUE(a[1] > 2.5f - 1.15f && a[1] < 3.5f + 1.15f) << sMesh.strName << " height " << a[1];
            EXPECT_LT(std::abs(a[2]), 0.5f + 1.15f) << sMesh.strName;
        }
    EXPECT_GT(nOutside, 10u);
}

// The raw XML document from the command line: the bundled sample's is well formed for an outside reader (xmllint,
// package libxml2-utils) and reads back as a mesh; a lone trunk read back stands on the origin and reaches its
// length (20) up the +Z axis, the document's default axes.
TEST_F(ProgramTest, RawXmlExportReadsBackWithTheTrunkUpZ)
{
    ASSERT_TRUE(QDir().mkpath(Out("raw")));
    const QString strSample = Out("raw/sample_tree.xml");
    const SRun run = Run({"-export", strSample, SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    const QString strXmllint = QStandardPaths::findExecutable("xmllint");
    if (!strXmllint.isEmpty())
    {
        const SRun lint = RunProgram(strXmllint, {"--noout", strSample});
        EXPECT_EQ(lint.nExitCode, 0) << lint.strErrors.toStdString();
    }
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    SMeshLod sample;
    sample.Filename = strSample.toStdString();
    ReadXmlMesh(sample);
    EXPECT_GT(sample.Vertices.size(), 100u);
    EXPECT_GT(sample.Indices.size(), 100u);

    const QString strTrunk = Out("raw/trunk.xml");
    const SRun trunkRun =
        Run({"-export", strTrunk, WriteModel(SSampleTreeRecipe::Trunk(), [](CSampleTreeKit& kit) { kit.ShapeAsTree(); })});
    ASSERT_EQ(trunkRun.nExitCode, 0) << trunkRun.strOutput.toStdString();
    SMeshLod trunk;
    // The trunk's object, named after its generator (grouped by hierarchy).
    trunk.Filename = strTrunk.toStdString() + "#Branch";
    ReadXmlMesh(trunk);
    ASSERT_FALSE(trunk.Vertices.empty());
    const auto byHeight = [](const SMeshVertex& a, const SMeshVertex& b) { return a.Position.z < b.Position.z; };
    const OxaVec3 vecFoot = std::min_element(trunk.Vertices.begin(), trunk.Vertices.end(), byHeight)->Position;
    const OxaVec3 vecTop = std::max_element(trunk.Vertices.begin(), trunk.Vertices.end(), byHeight)->Position;
    // The foot ring centred on the origin, the top within 1 % of the length, straight above it (a ring's centre:
    // the mean of its distinct corners, so that a seam vertex repeated does not move it).
    const auto ringCentre = [&trunk](float fHeight) {
        std::set<std::array<float, 3>> setCorners;
        for (const SMeshVertex& vertex : trunk.Vertices)
            if (std::fabs(vertex.Position.z - fHeight) < 0.3f)
                setCorners.insert({vertex.Position.x, vertex.Position.y, vertex.Position.z});
        OxaVec3 vecSum(0, 0, 0);
        for (const std::array<float, 3>& a : setCorners)
            vecSum = vecSum + OxaVec3(a[0], a[1], a[2]);
        return setCorners.empty() ? OxaVec3(1e9f, 1e9f, 1e9f) : vecSum * (1.0f / float(setCorners.size()));
    };
    EXPECT_NEAR(vecFoot.z, 0.0f, 0.01f);
    EXPECT_NEAR(vecTop.z, 20.0f, 0.2f);
    const OxaVec3 vecFootCentre = ringCentre(vecFoot.z);
    const OxaVec3 vecTopCentre = ringCentre(vecTop.z);
    EXPECT_LT(std::hypot(vecFootCentre.x, vecFootCentre.y), 0.05f) << vecFootCentre.x << " " << vecFootCentre.y;
    EXPECT_LT(std::hypot(vecTopCentre.x, vecTopCentre.y), 0.2f) << vecTopCentre.x << " " << vecTopCentre.y;
}

TEST_F(ProgramTest, ExportsOneClosedBoxPerBranchMeshWithoutAMesh)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/mesh.gvm");
    OxaBox boxHere;
    std::vector<OxaBox> vecBoxesHere;
    size_t nNodes = 0;
    {
        CSurfaceMeshSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteSampleTreeModelFile(MeshOnMeshRecipe(), strModel.toStdString(), strError,
                                             [](CSampleTreeKit& kit) { ShapeMeshOnMesh(kit); }))
            << strError;
        // The same tree computed here: where its boxes lie.
        CTreeDocument document;
        CSampleTreeKit kit(MeshOnMeshRecipe(), document.GetModel());
        const CGenerator* pMeshes = ShapeMeshOnMesh(kit);
        kit.ComputeSynchronously();
        for (const CGenerator* pGenerator : {static_cast<const CGenerator*>(kit.Trunk()), pMeshes})
            for (const CNode* pNode : pGenerator->m_vecNodes)
                if (const auto* p = dynamic_cast<const CBranchMeshNode*>(pNode))
                {
                    ++nNodes;
                    const CSkin& skin = p->m_sLod0.m_acSkins[0];
                    ASSERT_EQ(skin.m_uiNumIndices, 36u);
                    OxaBox& box = vecBoxesHere.emplace_back();
                    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                        box.ExpandToInclude(skin.m_pVertices[i].in_vPosition.GetXYZ());
                    boxHere.ExpandToInclude(box);
                }
    }
    ASSERT_EQ(nNodes, 4u);
    const QString strObj = Out("mesh.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    // Twelve triangles per box, and the boxes where they lie here.
    size_t nTriangles = 0;
    OxaBox boxFile;
    for (const SAssimpMesh& sMesh : vecMeshes)
    {
        nTriangles += sMesh.vecTriangles.size();
        for (const std::array<float, 3>& a : sMesh.vecPositions)
            boxFile.ExpandToInclude(OxaVec3(a[0], -a[2], a[1]));
    }
    EXPECT_EQ(nTriangles, 12u * nNodes);
    EXPECT_LT((boxFile.m_vecMin - boxHere.m_vecMin).Length() + (boxFile.m_vecMax - boxHere.m_vecMax).Length(), 1e-3f)
        << FormatVec3(boxFile.m_vecMin) << FormatVec3(boxFile.m_vecMax) << " here " << FormatVec3(boxHere.m_vecMin)
        << FormatVec3(boxHere.m_vecMax);
    // The pieces of the file (triangles joined where they share a corner): each a closed box of twelve triangles
    // where one of the boxes computed here stands.
    using Corner = std::array<long, 3>;
    const auto corner = [](const std::array<float, 3>& a) {
        return Corner{std::lround(a[0] * 1e4f), std::lround(-a[2] * 1e4f), std::lround(a[1] * 1e4f)};
    };
    std::vector<bool> vecMatched(vecBoxesHere.size(), false);
    size_t nPieces = 0;
    for (const SAssimpMesh& sMesh : vecMeshes)
    {
        std::vector<size_t> vecParent(sMesh.vecTriangles.size());
        for (size_t i = 0; i < vecParent.size(); ++i)
            vecParent[i] = i;
        const std::function<size_t(size_t)> root = [&](size_t i) {
            return vecParent[i] == i ? i : vecParent[i] = root(vecParent[i]);
        };
        std::map<Corner, size_t> mapFirstAt;
        for (size_t t = 0; t < sMesh.vecTriangles.size(); ++t)
            for (int k : sMesh.vecTriangles[t])
            {
                const auto [it, bNew] = mapFirstAt.emplace(corner(sMesh.vecPositions[static_cast<size_t>(k)]), t);
                if (!bNew)
                    vecParent[root(t)] = root(it->second);
            }
        std::map<size_t, std::vector<size_t>> mapPieces;
        for (size_t t = 0; t < sMesh.vecTriangles.size(); ++t)
            mapPieces[root(t)].push_back(t);
        for (const auto& [nRoot, vecTriangles] : mapPieces)
        {
            ++nPieces;
            EXPECT_EQ(vecTriangles.size(), 12u);
            std::map<std::pair<Corner, Corner>, int> mapEdges;
            OxaBox box;
            for (size_t t : vecTriangles)
                for (int e = 0; e < 3; ++e)
                {
                    const std::array<float, 3>& a = sMesh.vecPositions[static_cast<size_t>(sMesh.vecTriangles[t][e])];
                    const std::array<float, 3>& b =
                        sMesh.vecPositions[static_cast<size_t>(sMesh.vecTriangles[t][(e + 1) % 3])];
                    ++mapEdges[std::minmax(corner(a), corner(b))];
                    box.ExpandToInclude(OxaVec3(a[0], -a[2], a[1]));
                }
            for (const auto& [edge, nCount] : mapEdges)
                EXPECT_EQ(nCount, 2) << "an open edge";
            for (size_t i = 0; i < vecBoxesHere.size(); ++i)
                if ((box.m_vecMin - vecBoxesHere[i].m_vecMin).Length() + (box.m_vecMax - vecBoxesHere[i].m_vecMax).Length() < 1e-3f)
                    vecMatched[i] = true;
        }
    }
    EXPECT_EQ(nPieces, nNodes);
    for (size_t i = 0; i < vecMatched.size(); ++i)
        EXPECT_TRUE(vecMatched[i]) << "box " << i << " is not in the file";
}

TEST_F(ProgramTest, ExportsADecalOnTheTrunksSurface)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/decal.gvm");
    std::vector<OxaVec3> vecDecal;
    {
        CSurfaceMeshSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteDecalTrunkModelFile(strModel.toStdString(), strError)) << strError;
        // The same tree computed here: where its decal lies.
        CTreeDocument document;
        CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
        kit.SpreadForViewing();
        const CGenerator* pDecals = AddTrunkDecals(kit, 1, 0.3f);
        ASSERT_NE(pDecals, nullptr);
        kit.ComputeSynchronously();
        const auto* pDecal = CSampleTreeKit::OnlyNode<CDecalNode>(pDecals);
        ASSERT_NE(pDecal, nullptr);
        for (uint32_t i = 0; i < pDecal->MainSkin().m_uiNumVertices; ++i)
            vecDecal.push_back(pDecal->MainSkin().m_pVertices[i].in_vPosition.GetXYZ());
    }
    ASSERT_EQ(vecDecal.size(), 81u);
    const QString strObj = Out("decal.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    // The decal's faces are its node's object, named after its generator: the grid's 128 triangles.
    const auto itDecal = std::find_if(vecMeshes.begin(), vecMeshes.end(),
                                      [](const SAssimpMesh& s) { return s.strName == "DecalSG"; });
    ASSERT_NE(itDecal, vecMeshes.end()) << "no mesh of the decal's material: " << MeshNames(vecMeshes);
    EXPECT_EQ(itDecal->vecTriangles.size(), 128u);
    OxaBox boxFile, boxHere;
    for (const std::array<float, 3>& a : itDecal->vecPositions)
        boxFile.ExpandToInclude(OxaVec3(a[0], -a[2], a[1]));
    for (const OxaVec3& q : vecDecal)
        boxHere.ExpandToInclude(q);
    ASSERT_LT((boxFile.m_vecMin - boxHere.m_vecMin).Length() + (boxFile.m_vecMax - boxHere.m_vecMax).Length(), 1e-3f)
        << FormatVec3(boxFile.m_vecMin) << FormatVec3(boxFile.m_vecMax) << " here " << FormatVec3(boxHere.m_vecMin)
        << FormatVec3(boxHere.m_vecMax);
    // Every point of the file's grid is a vertex of the decal as computed here, projected onto the trunk.
    for (const std::array<float, 3>& a : itDecal->vecPositions)
    {
        const OxaVec3 p(a[0], -a[2], a[1]);
        float fNearest = FLT_MAX;
        for (const OxaVec3& q : vecDecal)
            fNearest = std::min(fNearest, (p - q).Length());
        EXPECT_LT(fNearest, 1e-4f);
    }
}

// The game OBJ and the CGF file from the command line: the bundled sample's files, with the same materials in
// both, and a lone trunk standing on the origin, up +Y in the OBJ file (the OBJ readers' up) and up +Z in the CGF
// file, in centimetres.
TEST_F(ProgramTest, GameObjAndCgfExportsStandTheTrunkUp)
{
    ASSERT_TRUE(QDir().mkpath(Out("obj")));
    ASSERT_TRUE(QDir().mkpath(Out("cgf")));
    const QString strSample = SourceFile("samples/sample_tree.gvm");
    const SRun obj = Run({"-export_game", Out("obj/out.obj"), strSample});
    ASSERT_EQ(obj.nExitCode, 0) << obj.strOutput.toStdString() << obj.strErrors.toStdString();
    for (const char* szFile : {"obj/out.obj", "obj/out.mtl", "obj/out.gvgmat"})
        EXPECT_GT(QFileInfo(Out(szFile)).size(), 0) << szFile;
    const SRun cgf = Run({"-export_game", Out("cgf/out.cgf"), strSample});
    ASSERT_EQ(cgf.nExitCode, 0) << cgf.strOutput.toStdString() << cgf.strErrors.toStdString();
    CCgfFileView sampleView;
    EXPECT_TRUE(sampleView.ReadFile(Out("cgf/out.cgf").toStdString())) << sampleView.ProblemText();
    QStringList listObjMaterials;
    for (const QString& strLine : Lines(QString::fromUtf8(CTempFolder::ReadFile(Out("obj/out.mtl")))))
        if (strLine.startsWith("newmtl "))
            listObjMaterials += strLine.mid(7);
    const QString strMtl = QString::fromUtf8(CTempFolder::ReadFile(Out("cgf/out.mtl")));
    QStringList listCgfMaterials;
    const QRegularExpression subMaterial("<Material Name=\"([^\"]*)\"");
    for (auto it = subMaterial.globalMatch(strMtl); it.hasNext();)
        listCgfMaterials += it.next().captured(1);
    EXPECT_FALSE(listCgfMaterials.isEmpty()) << strMtl.toStdString();
    EXPECT_EQ(listCgfMaterials, listObjMaterials) << strMtl.toStdString();
    ASSERT_FALSE(sampleView.Chunks.empty());
    EXPECT_EQ(sampleView.MaterialName(0).SubMaterials.size(), size_t(listCgfMaterials.size()));

    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strTrunkModel = WriteModel(SSampleTreeRecipe::Trunk(), [](CSampleTreeKit& kit) { kit.ShapeAsTree(); });
    ASSERT_EQ(Run({"-export_game", Out("obj/trunk.obj"), strTrunkModel}).nExitCode, 0);
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, Out("obj/trunk.obj"), strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    // OBJ readers take Y as up: the default axes of the file type turn the trunk's +Z to +Y.
    float afObjY[2] = {FLT_MAX, -FLT_MAX};
    for (const SAssimpMesh& mesh : vecMeshes)
        for (const std::array<float, 3>& p : mesh.vecPositions)
        {
            afObjY[0] = std::min(afObjY[0], p[1]);
            afObjY[1] = std::max(afObjY[1], p[1]);
        }
    EXPECT_NEAR(afObjY[0], 0.0f, 0.01f);
    EXPECT_NEAR(afObjY[1], 20.0f, 0.2f);

    const SRun trunkCgf = Run({"-export_game", Out("cgf/trunk.cgf"), strTrunkModel});
    ASSERT_EQ(trunkCgf.nExitCode, 0) << trunkCgf.strOutput.toStdString();
    CCgfFileView view;
    ASSERT_TRUE(view.ReadFile(Out("cgf/trunk.cgf").toStdString())) << view.ProblemText();
    int nMesh = -1;
    for (size_t i = 0; i < view.Chunks.size(); ++i)
        if (view.Chunks[i].Type == 0x100B && view.Node(i).Name == "trunk")
            nMesh = view.Find(uint32_t(view.Node(i).ObjectChunkId));
    ASSERT_GE(nMesh, 0);
    const SCgfMesh sMesh = view.Mesh(size_t(nMesh));
    ASSERT_FALSE(sMesh.Positions.empty());
    float afCgfZ[2] = {FLT_MAX, -FLT_MAX};
    for (const std::array<float, 3>& p : sMesh.Positions)
    {
        afCgfZ[0] = std::min(afCgfZ[0], p[2]);
        afCgfZ[1] = std::max(afCgfZ[1], p[2]);
    }
    // Lumberyard keeps Z up; the file's unit is the centimetre.
    EXPECT_NEAR(afCgfZ[0], 100.0f * afObjY[0], 1.0f);
    EXPECT_NEAR(afCgfZ[1], 100.0f * afObjY[1], 100.0f * afObjY[1] * 0.001f);
    EXPECT_TRUE(view.Problems().empty()) << view.ProblemText();
}

// The FBX game file of the bundled sample, packed by the shipped mesh-packing script: the file and its game side
// file, the trunk's mesh from the origin up the file's up axis to the trunk's length, with the script's sets.
TEST_F(ProgramTest, GameFbxOfTheSampleStandsTheTrunkUpItsUpAxis)
{
    ASSERT_TRUE(QDir().mkpath(Out("fbx")));
    const SRun run = Run({"-export_game", Out("fbx/out.fbx"), SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    EXPECT_FALSE(run.strOutput.contains("<error>")) << run.strOutput.toStdString();
    for (const char* szFile : {"fbx/out.fbx", "fbx/out.gvgmat"})
        EXPECT_GT(QFileInfo(Out(szFile)).size(), 0) << szFile;
    CFbxFileView view;
    ASSERT_TRUE(view.Read(Out("fbx/out.fbx").toStdString())) << view.GetError();
    EXPECT_EQ(view.Reader().GetVersion(), 7300u);
    const auto mapSettings = CFbxRecordReader::Properties70(*view.Reader().Find("GlobalSettings"));
    const int64_t nUp = mapSettings.at("UpAxis").aValues[0].nInt;
    const int64_t nUpSign = mapSettings.at("UpAxisSign").aValues[0].nInt;
    ASSERT_TRUE(nUp >= 0 && nUp <= 2);
    EXPECT_NE(view.LayerElement("Trunk", "LayerElementUV", "st"), nullptr);
    EXPECT_NE(view.LayerElement("Trunk", "LayerElementColor", "color"), nullptr);

    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, Out("fbx/out.fbx"), strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    const SAssimpMesh* pTrunk = nullptr;
    for (const SAssimpMesh& sMesh : vecMeshes)
        if (sMesh.strName.rfind("Trunk", 0) == 0 && sMesh.strName.find("Cap") == std::string::npos) // not its cap
            pTrunk = &sMesh;
    ASSERT_NE(pTrunk, nullptr);
    float afUp[2] = {FLT_MAX, -FLT_MAX};
    for (const std::array<float, 3>& p : pTrunk->vecPositions)
    {
        const float f = float(nUpSign) * p[size_t(nUp)];
        afUp[0] = std::min(afUp[0], f);
        afUp[1] = std::max(afUp[1], f);
    }
    // The trunk of the sample is 20 long.
    EXPECT_NEAR(afUp[0], 0.0f, 0.2f);
    EXPECT_NEAR(afUp[1], 20.0f, 0.2f);
}

// The USD stage from the command line: the bundled sample with leaf references asked for in the options file reads
// back with one preview-surface material per material of its side file and the group of hidden, instanceable leaf
// meshes; tinyusdz parses it when the node oracles are installed.
TEST_F(ProgramTest, UsdExportCarriesTheMaterialsAndLeafMeshes)
{
    ASSERT_TRUE(QDir().mkpath(Out("usd")));
    const QString strOptions = m_folder.WriteFile("usd.ini", "[Options]\nIncludeLeafReferences=true\n");
    const SRun run =
        Run({"-export", Out("usd/sample tree.usd"), "-export_options", strOptions, SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    const std::string strStage = Out("usd/sample_tree.usd").toStdString();
    CUsdaFileView view;
    ASSERT_TRUE(view.ReadFile(strStage)) << view.GetError();
    ASSERT_EQ(view.RootPrims().size(), 1u);
    const std::string strRoot = "/" + view.RootPrims()[0]->strName;
    EXPECT_EQ(view.LayerMetadatum("defaultPrim")->strText, view.RootPrims()[0]->strName);
    const SUsdaPrim* pMaterials = view.FindPrim(strRoot + "/Materials");
    ASSERT_NE(pMaterials, nullptr);
    const QString strSide = QString::fromUtf8(CTempFolder::ReadFile(Out("usd/sample_tree.gvmat")));
    const qsizetype nSideMaterials = strSide.count(QRegularExpression("<Material[ >]"));
    EXPECT_GT(nSideMaterials, 0);
    EXPECT_EQ(qsizetype(pMaterials->vecChildren.size()), nSideMaterials) << strSide.toStdString();
    for (const auto& pMaterial : pMaterials->vecChildren)
        EXPECT_EQ(pMaterial->strTypeName, "Material") << pMaterial->strName;
    const SUsdaPrim* pLeafMeshes = view.FindPrim(strRoot + "/LeafMeshes");
    ASSERT_NE(pLeafMeshes, nullptr);
    for (const auto& pMesh : pLeafMeshes->vecChildren)
    {
        SCOPED_TRACE(pMesh->strName);
        EXPECT_EQ(pMesh->strTypeName, "Mesh");
        EXPECT_EQ(pMesh->mapMetadata.at("instanceable").strText, "true");
        EXPECT_EQ(pMesh->mapMetadata.at("hidden").strText, "true");
        EXPECT_FALSE(pMesh->Attribute("points")->defaultValue.Floats().empty());
    }
    ExpectReadByTinyusdz({strStage});
}

namespace UsdProgramTestKit
{
// The prim's batch meshes below it (not the leaf prototypes), each with its translate added to the parents'.
void CollectUsdMeshes(const SUsdaPrim& prim, const std::array<float, 3>& afOrigin,
                      std::vector<std::pair<const SUsdaPrim*, std::array<float, 3>>>& vecMeshes)
{
    std::array<float, 3> afOwn = afOrigin;
    if (const SUsdaAttribute* pTranslate = prim.Attribute("xformOp:translate"))
    {
        const std::vector<float> vecTranslate = pTranslate->defaultValue.Floats();
        for (size_t n = 0; n < 3 && n < vecTranslate.size(); ++n)
            afOwn[n] += vecTranslate[n];
    }
    if (prim.strTypeName == "Mesh")
        vecMeshes.emplace_back(&prim, afOwn);
    for (const auto& pChild : prim.vecChildren)
        if (pChild->strName != "LeafMeshes")
            CollectUsdMeshes(*pChild, afOwn, vecMeshes);
}
} // namespace UsdProgramTestKit

// The bundled sample written as a USD stage from the command line: one mesh per node batch under the level, the
// trunk rising from the origin along the stage's up axis, each branch's mesh around its own translate; three's
// reader, when installed, counts the same triangles in the same world box.
TEST_F(ProgramTest, UsdOfTheBundledSampleStandsOnItsTrunk)
{
    ASSERT_TRUE(QDir().mkpath(Out("usdtree")));
    const SRun run = Run({"-export", Out("usdtree/sample_tree.usd"), SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    const std::string strStage = Out("usdtree/sample_tree.usd").toStdString();
    CUsdaFileView view;
    ASSERT_TRUE(view.ReadFile(strStage)) << view.GetError();
    ASSERT_EQ(view.RootPrims().size(), 1u);
    EXPECT_EQ(view.LayerMetadatum("upAxis")->strText, "Z");
    const std::string strLevel = "/" + view.RootPrims()[0]->strName + "/LOD0";
    const SUsdaPrim* pLevel = view.FindPrim(strLevel);
    ASSERT_NE(pLevel, nullptr);
    EXPECT_EQ(pLevel->strTypeName, "Scope");

    // Every node batch below the level carries geometry: a mesh, never a scope.
    std::vector<std::pair<const SUsdaPrim*, std::array<float, 3>>> vecMeshes;
    UsdProgramTestKit::CollectUsdMeshes(*pLevel, {0, 0, 0}, vecMeshes);
    for (const SUsdaPrim* pPrim : view.AllPrims())
        if (pPrim->strPath.rfind(strLevel + "/", 0) == 0 && pPrim->strTypeName != "GeomSubset")
        {
            EXPECT_EQ(pPrim->strTypeName, "Mesh") << pPrim->strPath;
        }
    ASSERT_EQ(pLevel->vecChildren.size(), 1u);
    const SUsdaPrim& trunk = *pLevel->vecChildren.front();
    EXPECT_EQ(trunk.strName, "Trunk");

    // The bundled trunk is 20 long and stands on the origin; its branches are 4 plus 30 % of it long.
    const float c_fTrunkLength = 20.0f;
    const float c_fBranchLength = 4.0f + 0.3f * c_fTrunkLength;
    std::array<float, 3> afTrunkMin = {FLT_MAX, FLT_MAX, FLT_MAX};
    std::array<float, 3> afTrunkMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    const std::vector<float> vecTrunk = trunk.Attribute("points")->defaultValue.Floats();
    for (size_t i = 0; i + 2 < vecTrunk.size(); i += 3)
        for (size_t n = 0; n < 3; ++n)
        {
            afTrunkMin[n] = std::min(afTrunkMin[n], vecTrunk[i + n]);
            afTrunkMax[n] = std::max(afTrunkMax[n], vecTrunk[i + n]);
        }
    EXPECT_NEAR(afTrunkMin[2], 0.0f, 0.01f * c_fTrunkLength);
    EXPECT_NEAR(afTrunkMax[2], c_fTrunkLength, 0.01f * c_fTrunkLength);
    EXPECT_LT(afTrunkMax[0] - afTrunkMin[0], 0.25f * c_fTrunkLength);
    EXPECT_LT(afTrunkMax[1] - afTrunkMin[1], 0.25f * c_fTrunkLength);

    size_t nBranches = 0;
    size_t nTriangles = 0;
    std::array<double, 6> adBox = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (const auto& [pMesh, afOrigin] : vecMeshes)
    {
        const std::vector<float> vecPoints = pMesh->Attribute("points")->defaultValue.Floats();
        for (const int nCount : pMesh->Attribute("faceVertexCounts")->defaultValue.Ints())
            nTriangles += size_t(std::max(nCount - 2, 0));
        float fFarthest = 0.0f;
        for (size_t i = 0; i + 2 < vecPoints.size(); i += 3)
        {
            fFarthest = std::max(fFarthest, OxaVec3(vecPoints[i], vecPoints[i + 1], vecPoints[i + 2]).Length());
            for (size_t n = 0; n < 3; ++n)
            {
                adBox[n] = std::min(adBox[n], double(vecPoints[i + n] + afOrigin[n]));
                adBox[3 + n] = std::max(adBox[3 + n], double(vecPoints[i + n] + afOrigin[n]));
            }
        }
        // The branches, not the caps on their tips.
        if (pMesh->strName.rfind("Branches", 0) != 0 || pMesh->strName.find("Cap") != std::string::npos)
            continue;
        ++nBranches;
        // Around the branch's base, its translate: no farther than the branch is long.
        EXPECT_LE(fFarthest, 1.01f * c_fBranchLength) << pMesh->strPath;
        // The branch leaves the trunk above the ground.
        EXPECT_GT(afOrigin[2], 0.0f) << pMesh->strPath;
    }
    EXPECT_EQ(nBranches, 12u);

    std::string strSkip;
    const std::vector<SNodeUsdReport> vecReports = ReadWithNodeOracles({strStage}, strSkip);
    if (vecReports.empty())
        GTEST_SKIP() << strSkip;
    ASSERT_EQ(vecReports.size(), 1u);
    EXPECT_TRUE(vecReports[0].bTinyusdzRead) << vecReports[0].strTinyusdzError;
    ASSERT_TRUE(vecReports[0].bThreeRead) << vecReports[0].strThreeError;
    EXPECT_EQ(vecReports[0].dThreeTriangles, double(nTriangles));
    // three turns Z up to Y up, (x, y, z) to (x, z, -y), and scales by the metres per unit.
    const double dMetres = view.LayerMetadatum("metersPerUnit")->Doubles().at(0);
    const std::array<double, 6> adExpected = {adBox[0] * dMetres, adBox[2] * dMetres, -adBox[4] * dMetres,
                                              adBox[3] * dMetres, adBox[5] * dMetres, -adBox[1] * dMetres};
    ASSERT_TRUE(vecReports[0].bThreeHasBox);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(vecReports[0].adThreeBox[i], adExpected[i], 1e-4 * (1.0 + std::fabs(adExpected[i]))) << i;
}

// The game USD stage of the bundled sample, packed by the shipped mesh-packing script: the stage and its game side
// file, the trunk's mesh under the first level from the origin up the stage's up axis to the trunk's length, with
// the script's "st" and "color" sets; tinyusdz parses it when the node oracles are installed.
TEST_F(ProgramTest, GameUsdOfTheSampleStandsTheTrunkUpItsUpAxis)
{
    ASSERT_TRUE(QDir().mkpath(Out("gameusd")));
    const SRun run = Run({"-export_game", Out("gameusd/out.usd"), SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    EXPECT_FALSE(run.strOutput.contains("<error>")) << run.strOutput.toStdString();
    for (const char* szFile : {"gameusd/out.usd", "gameusd/out.gvgmat"})
        EXPECT_GT(QFileInfo(Out(szFile)).size(), 0) << szFile;
    const std::string strStage = Out("gameusd/out.usd").toStdString();
    CUsdaFileView view;
    ASSERT_TRUE(view.ReadFile(strStage)) << view.GetError();
    ASSERT_EQ(view.RootPrims().size(), 1u);
    const size_t nUp = view.LayerMetadatum("upAxis")->strText == "Y" ? 1 : 2;
    const SUsdaPrim* pTrunk = view.FindPrim("/" + view.RootPrims()[0]->strName + "/LOD0/Trunk");
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_EQ(pTrunk->strTypeName, "Mesh");
    EXPECT_NE(pTrunk->Attribute("primvars:st"), nullptr);
    EXPECT_NE(pTrunk->Attribute("primvars:color"), nullptr);
    // The bundled trunk is 20 long and stands on the origin.
    const float c_fTrunkLength = 20.0f;
    float afUp[2] = {FLT_MAX, -FLT_MAX};
    const std::vector<float> vecPoints = pTrunk->Attribute("points")->defaultValue.Floats();
    ASSERT_FALSE(vecPoints.empty());
    for (size_t i = 0; i + 2 < vecPoints.size(); i += 3)
    {
        afUp[0] = std::min(afUp[0], vecPoints[i + nUp]);
        afUp[1] = std::max(afUp[1], vecPoints[i + nUp]);
    }
    EXPECT_NEAR(afUp[0], 0.0f, 0.01f * c_fTrunkLength);
    EXPECT_NEAR(afUp[1], c_fTrunkLength, 0.01f * c_fTrunkLength);
    ExpectReadByTinyusdz({strStage});
}

TEST_F(ProgramTest, ExportsAMeshDetailSunkIntoTheTrunk)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/detail.gvm");
    std::vector<OxaVec3> vecDetail;
    {
        CSurfaceMeshSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteMeshDetailTrunkModelFile(strModel.toStdString(), strError)) << strError;
        // The same tree computed here: the cup's rim under the trunk's skin, its top outside.
        CTreeDocument document;
        CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
        kit.SpreadForViewing();
        const CGenerator* pDetails = AddTrunkMeshDetails(kit, 1, 0.3f);
        ASSERT_NE(pDetails, nullptr);
        kit.ComputeSynchronously();
        const auto* pDetail = CSampleTreeKit::OnlyNode<CMeshDetailNode>(pDetails);
        auto* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(kit.Trunk());
        ASSERT_NE(pDetail, nullptr);
        ASSERT_NE(pTrunk, nullptr);
        for (uint32_t i = 0; i < pDetail->MainSkin().m_uiNumVertices; ++i)
            vecDetail.push_back(pDetail->MainSkin().m_pVertices[i].in_vPosition.GetXYZ());
        ASSERT_FALSE(vecDetail.empty());
        const OxaVec3 Y = pDetail->GetOrientedFrame().GetColumn(1).Normalized();
        pTrunk->StartRayCast();
        const auto depthUnder = [&](const OxaVec3& p) {
            SRayCastHit sHit;
            SSkinVertex sVertex;
            const OxaVec3 o = p - Y * 0.01f;
            return pTrunk->m_cRayCast.CastRay(o, Y, sHit, sVertex, nullptr) ? Dot(sHit.m_vecPoint - o, Y) - 0.01f
                                                                             : -1.0f;
        };
        for (uint32_t i = 0; i < 16; ++i) // the cup's rim: AddCupMesh's first ring
            EXPECT_GE(depthUnder(vecDetail[i]), -1e-4f) << "rim vertex " << i;
        EXPECT_LT(depthUnder(vecDetail.back()), -1e-3f) << "the top stays outside";
    }
    const QString strObj = Out("detail.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    // The cup's faces in its node's group, named after its generator: 16 x 3 quads of two triangles and the 16 of
    // the top.
    const auto itDetail = std::find_if(vecMeshes.begin(), vecMeshes.end(),
                                       [](const SAssimpMesh& s) { return s.strName == "Mesh_detailSG"; });
    ASSERT_NE(itDetail, vecMeshes.end()) << "no mesh of the detail's material among: " << MeshNames(vecMeshes);
    EXPECT_EQ(itDetail->vecTriangles.size(), 112u);
    // Every point of the file's cup is a vertex of the cup as computed here.
    for (const std::array<float, 3>& a : itDetail->vecPositions)
    {
        const OxaVec3 p(a[0], -a[2], a[1]);
        float fNearest = FLT_MAX;
        for (const OxaVec3& q : vecDetail)
            fNearest = std::min(fNearest, (p - q).Length());
        EXPECT_LT(fNearest, 1e-4f);
    }
}

TEST_F(ProgramTest, ExportsTubesBentAlongTheBranches)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/meshes.gvm");
    std::vector<OxaVec3> vecTubes;
    size_t nTubes = 0;
    {
        CSurfaceMeshSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteBranchMeshTreeModelFile(strModel.toStdString(), strError)) << strError;
        // The same tree computed here: each tube's vertices on its branch's spine plus their radial offsets.
        CTreeDocument document;
        CSampleTreeKit kit(SSampleTreeRecipe::Small(), document.GetModel());
        kit.SpreadForViewing();
        const CGenerator* pMeshes = AddBranchMeshes(kit, kit.Branches());
        ASSERT_NE(pMeshes, nullptr);
        kit.ComputeSynchronously();
        for (const CNode* p : pMeshes->m_vecNodes)
        {
            const auto* pMesh = dynamic_cast<const CBranchMeshNode*>(p);
            if (pMesh == nullptr || pMesh->m_sLod0.m_acSkins[0].m_uiNumIndices == 0)
                continue;
            ASSERT_NE(pMesh->m_pBranchNode, nullptr);
            ++nTubes;
            const CSkin& skin = pMesh->m_sLod0.m_acSkins[0];
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                vecTubes.push_back(skin.m_pVertices[i].in_vPosition.GetXYZ());
        }
        ASSERT_GE(nTubes, 2u);
    }
    const QString strObj = Out("meshes.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    // The tubes' faces, each in its node's group named after its generator: 8 sides x 8 rings of two triangles.
    size_t nTriangles = 0;
    size_t nPoints = 0;
    for (const SAssimpMesh& s : vecMeshes)
    {
        if (s.strName != "MeshSG")
            continue;
        nTriangles += s.vecTriangles.size();
        // Every point of the file's tubes is a vertex of a tube as computed here (the file is Y up).
        for (const std::array<float, 3>& a : s.vecPositions)
        {
            const OxaVec3 p(a[0], -a[2], a[1]);
            float fNearest = FLT_MAX;
            for (const OxaVec3& q : vecTubes)
                fNearest = std::min(fNearest, (p - q).Length());
            EXPECT_LT(fNearest, 1e-4f);
            ++nPoints;
        }
    }
    EXPECT_EQ(nTriangles, nTubes * 128u) << MeshNames(vecMeshes);
    EXPECT_GT(nPoints, 0u);
}

TEST_F(ProgramTest, ExportsTheWeldBandsOfWeldedMeshes)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strModel = m_folder.FilePath("models/welded.gvm");
    // A tube on the root with two tubes standing out of its side, welded into it.
    const auto shape = [](CSampleTreeKit& kit) {
        CGenerator* pChildren = ShapeMeshOnMesh(kit, 2);
        const int32_t nTube = AddTubeMesh(kit.Model());
        UseTubeMaterial(kit, kit.Trunk(), nTube);
        UseTubeMaterial(kit, pChildren, nTube);
        kit.Set(pChildren, "Orientation:Rotate:X", 0.25f);
        kit.Set(pChildren, "Weld:Enabled", 1.0f);
    };
    size_t nMeshTriangles = 0;
    std::vector<OxaVec3> vecBand;
    {
        CSurfaceMeshSysApp sysApp;
        CSysAppScope scope(sysApp);
        std::string strError;
        ASSERT_TRUE(WriteSampleTreeModelFile(MeshOnMeshRecipe(), strModel.toStdString(), strError, shape)) << strError;
        // The same tree computed here: its skins' triangles and the band vertices.
        CTreeDocument document;
        CSampleTreeKit kit(MeshOnMeshRecipe(), document.GetModel());
        shape(kit);
        kit.ComputeSynchronously();
        for (const CGenerator* pGenerator : kit.Model().m_vecGenerators)
            for (const CNode* pNode : pGenerator->m_vecNodes)
                if (const auto* p = dynamic_cast<const CBranchMeshNode*>(pNode))
                {
                    nMeshTriangles += p->m_sLod0.m_acSkins[0].m_uiNumIndices / 3;
                    const CSkin& band = p->m_sLod0.m_acSkins[1];
                    for (uint32_t i = 0; i < band.m_uiNumVertices; ++i)
                        vecBand.push_back(band.m_pVertices[i].in_vPosition.GetXYZ());
                }
        ASSERT_FALSE(vecBand.empty()) << "no weld band was made";
    }
    const QString strObj = Out("welded.obj");
    const SRun run = Run({"-export", strObj, strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    std::string strError;
    const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
    ASSERT_FALSE(vecMeshes.empty()) << strError;
    size_t nFileTriangles = 0;
    std::vector<OxaVec3> vecPoints;
    for (const SAssimpMesh& s : vecMeshes)
    {
        nFileTriangles += s.vecTriangles.size();
        for (const std::array<float, 3>& a : s.vecPositions)
            vecPoints.emplace_back(a[0], -a[2], a[1]); // the file is Y up
    }
    // The meshes and, beyond them, their bands.
    EXPECT_GT(nFileTriangles, nMeshTriangles) << MeshNames(vecMeshes);
    // Every band vertex is in the file near where it was computed (the program's compute of the read model places
    // the band within a hair of this one's).
    for (const OxaVec3& q : vecBand)
    {
        float fNearest = FLT_MAX;
        for (const OxaVec3& p : vecPoints)
            fNearest = std::min(fNearest, (p - q).Length());
        ASSERT_LT(fNearest, 1e-3f);
    }
}

// The bundled sample's FBX with its wind animated ("Animation:Wind", PC2 point caches): the tree moves in the wind,
// so the caches' frames differ, every position a number; the export of the same file again gives the same frames.
TEST_F(ProgramTest, FbxWindAnimationOfTheBundledSampleMovesTheTree)
{
    const QString strOptions = m_folder.WriteFile(
        "wind-fbx.ini", "[Options]\nAnimationWind=1\nAnimationFPS=10\nAnimationLength=1\nFBXCacheFormat=2\n");
    // Every PC2 file of an export, by its path below the cache folder, with its bytes.
    const auto caches = [](const QString& strFolder) {
        std::map<QString, QByteArray> mapFiles;
        for (QDirIterator it(strFolder, {"*.pc2"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        {
            const QString strPath = it.next();
            mapFiles[QDir(strFolder).relativeFilePath(strPath)] = CTempFolder::ReadFile(strPath);
        }
        return mapFiles;
    };
    std::map<QString, QByteArray> mapRuns[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        const QString strFolder = QString("wind%1").arg(nRun);
        ASSERT_TRUE(QDir().mkpath(Out(strFolder)));
        const SRun run = Run({"-export", Out(strFolder + "/tree.fbx"), "-export_options", strOptions,
                              SourceFile("samples/sample_tree.gvm")});
        ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
        mapRuns[nRun] = caches(Out(strFolder + "/tree_fpc"));
    }
    ASSERT_FALSE(mapRuns[0].empty());
    EXPECT_EQ(mapRuns[0], mapRuns[1]);

    size_t nMoving = 0;
    for (const auto& [strName, aBytes] : mapRuns[0])
    {
        ASSERT_GE(aBytes.size(), 32) << strName.toStdString();
        int32_t nPoints = 0;
        int32_t nSamples = 0;
        std::memcpy(&nPoints, aBytes.constData() + 16, 4);
        std::memcpy(&nSamples, aBytes.constData() + 28, 4);
        EXPECT_EQ(nSamples, 10) << strName.toStdString();
        const qsizetype nFrameBytes = qsizetype(nPoints) * 12;
        ASSERT_EQ(aBytes.size(), 32 + nFrameBytes * nSamples) << strName.toStdString();
        std::vector<float> vecValues(size_t(nPoints) * 3 * size_t(nSamples));
        std::memcpy(vecValues.data(), aBytes.constData() + 32, vecValues.size() * 4);
        for (const float f : vecValues)
            ASSERT_TRUE(std::isfinite(f)) << strName.toStdString();
        if (std::memcmp(aBytes.constData() + 32, aBytes.constData() + 32 + nFrameBytes * (nSamples - 1),
                        size_t(nFrameBytes)) != 0)
            ++nMoving;
    }
    EXPECT_GT(nMoving, 0u) << mapRuns[0].size() << " caches, none moves";

    // Every mesh of the tree has a cache of its own: the branches' leaf nodes share their names ("Leaves_3" under
    // each branch), their cache files do not.
    CFbxFileView view;
    ASSERT_TRUE(view.Read(Out("wind0/tree.fbx").toStdString())) << view.GetError();
    const std::vector<const SFbxRecord*> vecCaches = view.Objects("Cache");
    std::set<std::string> setCacheFiles;
    for (const SFbxRecord* pCache : vecCaches)
    {
        const auto mapProperties = CFbxRecordReader::Properties70(*pCache);
        const auto it = mapProperties.find("CacheFile");
        ASSERT_TRUE(it != mapProperties.end() && !it->second.aValues.empty()) << CFbxFileView::Name(pCache);
        setCacheFiles.insert(it->second.aValues[0].strBytes);
    }
    EXPECT_GT(vecCaches.size(), 100u);
    EXPECT_EQ(setCacheFiles.size(), vecCaches.size());
    EXPECT_EQ(mapRuns[0].size(), vecCaches.size());
}

namespace
{
// Imports an FBX into Blender and puts a Mesh Cache modifier on each mesh with the PC2 file of its name; prints,
// per mesh, its positions at the scene's frame with the modifier (the cache's sample of that frame) and without.
constexpr const char* c_szBlenderMeshCacheScript = R"(import bpy, os, sys
argv = sys.argv[sys.argv.index("--") + 1:]
fbx, folder, out, frame = argv[0], argv[1], argv[2], int(argv[3])
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.fbx(filepath=fbx)
scene = bpy.context.scene
lines = []
def positions(o):
    evaluated = o.evaluated_get(bpy.context.evaluated_depsgraph_get())
    mesh = evaluated.to_mesh()
    values = ["%.9g %.9g %.9g" % tuple(v.co) for v in mesh.vertices]
    evaluated.to_mesh_clear()
    return values
for o in [o for o in scene.objects if o.type == 'MESH' and len(o.data.vertices) > 0]:
    path = os.path.join(folder, o.name, o.name + ".pc2")
    scene.frame_set(frame)
    rest = positions(o)
    modifier = o.modifiers.new("cache", 'MESH_CACHE')
    modifier.cache_format = 'PC2'
    modifier.filepath = path
    modifier.time_mode = 'FRAME'
    modifier.play_mode = 'SCENE'
    modifier.frame_start = 0.0
    scene.frame_set(frame)
    cached = positions(o)
    lines.append("MESH %s %d" % (o.name, len(cached)))
    lines += cached
    lines.append("REST %s %d" % (o.name, len(rest)))
    lines += rest
open(out, "w").write("\n".join(lines) + "\n")
)";

// The positions of a mesh in the script's report, by "MESH" or "REST" and the mesh's name.
std::map<std::string, std::vector<std::array<float, 3>>> ReadBlenderPositions(const QString& strPath)
{
    std::map<std::string, std::vector<std::array<float, 3>>> mapPositions;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return mapPositions;
    std::vector<std::array<float, 3>>* pCurrent = nullptr;
    while (!file.atEnd())
    {
        const QStringList listWords = QString::fromUtf8(file.readLine()).simplified().split(' ');
        if (listWords.size() == 3 && (listWords[0] == "MESH" || listWords[0] == "REST"))
            pCurrent = &mapPositions[(listWords[0] + " " + listWords[1]).toStdString()];
        else if (listWords.size() == 3 && pCurrent != nullptr)
            pCurrent->push_back({listWords[0].toFloat(), listWords[1].toFloat(), listWords[2].toFloat()});
    }
    return mapPositions;
}
} // namespace

// Blender reads the wind's point caches as we wrote them: a Mesh Cache modifier on each mesh of the imported FBX
// (one per geometry kind) gives frame 10 the positions of our frame 10, which the wind has moved from the rest.
TEST_F(ProgramTest, BlenderMeshCacheGivesFrameTenOfTheWindAsExported)
{
    const QString strBlender = FindBlender();
    if (strBlender.isEmpty())
        GTEST_SKIP() << "Blender is not installed";
    const QString strOptions = m_folder.WriteFile(
        "wind-kinds.ini",
        "[Options]\nAnimationWind=1\nAnimationFPS=10\nAnimationLength=1.2\nFBXCacheFormat=2\nGrouping=2\n");
    ASSERT_TRUE(QDir().mkpath(Out("kinds")));
    const SRun run =
        Run({"-export", Out("kinds/tree.fbx"), "-export_options", strOptions, SourceFile("samples/sample_tree.gvm")});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();

    const SBlenderRun blender =
        RunBlender(strBlender, m_folder.FilePath("mesh_cache.py"), c_szBlenderMeshCacheScript,
                   {Out("kinds/tree.fbx"), Out("kinds/tree_fpc"), Out("kinds/blender.txt"), "10"});
    ASSERT_TRUE(blender.bRan) << blender.strOutput;
    const auto mapBlender = ReadBlenderPositions(Out("kinds/blender.txt"));
    for (const char* szMesh : {"Branches", "Leaves"})
    {
        // Our frame 10: the eleventh sample of the mesh's PC2 file.
        const QByteArray aBytes = CTempFolder::ReadFile(Out(QString("kinds/tree_fpc/%1/%1.pc2").arg(szMesh)));
        ASSERT_GE(aBytes.size(), 32) << szMesh;
        int32_t nPoints = 0;
        int32_t nSamples = 0;
        std::memcpy(&nPoints, aBytes.constData() + 16, 4);
        std::memcpy(&nSamples, aBytes.constData() + 28, 4);
        ASSERT_EQ(nSamples, 12) << szMesh;
        ASSERT_EQ(aBytes.size(), 32 + qsizetype(nPoints) * 12 * nSamples) << szMesh;
        std::vector<float> vecOurs(size_t(nPoints) * 3);
        std::memcpy(vecOurs.data(), aBytes.constData() + 32 + qsizetype(nPoints) * 12 * 10, vecOurs.size() * 4);

        const auto itCached = mapBlender.find(std::string("MESH ") + szMesh);
        const auto itRest = mapBlender.find(std::string("REST ") + szMesh);
        ASSERT_TRUE(itCached != mapBlender.end() && itRest != mapBlender.end()) << szMesh << "\n" << blender.strOutput;
        ASSERT_EQ(itCached->second.size(), size_t(nPoints)) << szMesh;
        ASSERT_EQ(itRest->second.size(), size_t(nPoints)) << szMesh;
        float fLargestMotion = 0.0f;
        for (size_t i = 0; i < size_t(nPoints); ++i)
            for (int c = 0; c < 3; ++c)
            {
                ASSERT_NEAR(itCached->second[i][size_t(c)], vecOurs[3 * i + size_t(c)], 1e-4f)
                    << szMesh << " point " << i;
                fLargestMotion =
                    std::max(fLargestMotion, std::fabs(itCached->second[i][size_t(c)] - itRest->second[i][size_t(c)]));
            }
        EXPECT_GT(fLargestMotion, 1e-3f) << szMesh << ": frame 10 lies where the mesh rests";
    }
}

namespace
{
// The program installed afresh under "app" in the folder: "app/bin" with hard links (copies where the file system
// refuses them) of the program and its libraries, the data folders beside it linked to the build's, and a
// "custom_exporters" folder of its own with the definitions (name, text). Answers the program's path; empty when
// it could not be made.
QString InstallWithCustomExporters(const CTempFolder& folder,
                                   const std::vector<std::pair<QString, QByteArray>>& vecFiles)
{
    const QFileInfo program(QStringLiteral(GROVANITH_MODELER_PROGRAM));
    const QDir bin = program.absoluteDir();
    QDir build = bin;
    if (!build.cdUp() || !QDir(folder.Path()).mkpath("app/bin"))
        return {};
    const QString strApp = folder.FilePath("app");
    for (const QFileInfo& file : bin.entryInfoList({program.fileName(), "*.so", "*.so.*"}, QDir::Files))
    {
        const QString strTarget = strApp + "/bin/" + file.fileName();
        if (::link(file.absoluteFilePath().toLocal8Bit().constData(), strTarget.toLocal8Bit().constData()) != 0 &&
            !QFile::copy(file.absoluteFilePath(), strTarget))
            return {};
    }
    for (const char* szData : {"app_data", "internal_templates", "mesh_packing", "render_modes", "samples",
                               "standard_shaders", "texture_packing", "vertex_packing"})
        if (QFileInfo::exists(build.filePath(szData)))
            QFile::link(QFileInfo(build.filePath(szData)).canonicalFilePath(), strApp + "/" + szData);
    for (const auto& [strName, aText] : vecFiles)
        folder.WriteFile("app/custom_exporters/" + strName, aText);
    return strApp + "/bin/" + program.fileName();
}
} // namespace

// A custom exporter whose program is not there, fails or never ends (under a time limit of 2 s from the options
// file) fails the export: exit 1, its message on the output and on standard error, nothing "Exported" and no file.
// A definition of a built-in format's extension is named at start and the built-in format still writes its file.
TEST_F(ProgramTest, CustomExportersThatFailEndTheExportWithTheirMessage)
{
    std::vector<std::pair<QString, QByteArray>> vecDefinitions = {
        {"obj.gvx", "<GrovanithMeshExporter><Name>mine</Name><Extension>obj</Extension><Executable>/bin/true"
                    "</Executable></GrovanithMeshExporter>"}};
    for (const char* szFile : {"gvx-program-missing.gvx", "gvx-program-fails.gvx", "gvx-program-never-ends.gvx"})
        vecDefinitions.emplace_back(
            szFile, CTempFolder::ReadFile(SourceFile(QString("fuzz/regressions/custom_exporter/") + szFile)));
    const QString strProgram = InstallWithCustomExporters(m_folder, vecDefinitions);
    ASSERT_FALSE(strProgram.isEmpty());
    const QString strTrunk = WriteModel(SSampleTreeRecipe::BarkTrunk());
    const QString strLimit = m_folder.WriteFile("limit.ini", "[Options]\nCustomExporterTimeLimit=2\n");
    const QString strTakeOver = "<warning>Custom exporter definition [" +
                                m_folder.FilePath("app/custom_exporters/obj.gvx") +
                                "]: \"obj\" is the extension of a built-in format, which keeps its own exporter; the "
                                "definition is not used.\n";

    struct SCase
    {
            const char* szExtension;
            QString strProgramAndStatus;
    };
    const SCase aCases[] = {
        {"miss", "[no_such_program] could not be started ("},
        {"fail", "[/bin/false] ended with exit code 1."},
        {"slp", "[/bin/sh] did not end within 2 s and was stopped."},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szExtension);
        const QString strTarget = Out(QString("tree.") + c.szExtension);
        QElapsedTimer timer;
        timer.start();
        const SRun run = RunProgram(strProgram, {"-export", strTarget, "-export_options", strLimit, strTrunk});
        EXPECT_LT(timer.elapsed(), 25000) << "the program sleeps for 30 s";
        EXPECT_EQ(run.nExitCode, 1) << run.strOutput.toStdString() << run.strErrors.toStdString();
        const QString strMessage =
            "<error>Export [" + strTarget + "]: the custom exporter application " + c.strProgramAndStatus;
        EXPECT_TRUE(run.strOutput.contains(strMessage)) << run.strOutput.toStdString();
        EXPECT_TRUE(run.strErrors.contains(strMessage)) << run.strErrors.toStdString();
        EXPECT_TRUE(run.strErrors.contains(strTakeOver)) << run.strErrors.toStdString();
        EXPECT_TRUE(run.strOutput.contains("Exporting [" + strTarget + "]")) << run.strOutput.toStdString();
        EXPECT_FALSE(run.strOutput.contains("Exported [")) << run.strOutput.toStdString();
        EXPECT_FALSE(QFileInfo::exists(strTarget));
        EXPECT_FALSE(QFileInfo::exists(Out("tree.xml")));
    }
    const SRun obj = RunProgram(strProgram, {"-export", Out("tree.obj"), strTrunk});
    ASSERT_EQ(obj.nExitCode, 0) << obj.strOutput.toStdString() << obj.strErrors.toStdString();
    EXPECT_EQ(ErrorsBesidesTheViewState(obj.strErrors), strTakeOver) << ErrorsBesidesTheViewState(obj.strErrors).toStdString();
    EXPECT_TRUE(CTempFolder::ReadFile(Out("tree.obj")).contains("\nusemtl Bark\n"));
}

// What the window lists among a tree's messages reaches a batch run's standard error: branches the kill ratio
// removes are named with their generator and count, and the export goes on without them.
TEST_F(ProgramTest, BranchesLeftOutOfTheTreeAreWarnedAboutOnStandardError)
{
    const QString strModel = WriteModel(SSampleTreeRecipe{"killed", 3, 0, 0, "Branch", "Leaf Mesh", "Bark"},
                                        [](CSampleTreeKit& kit) {
                                            kit.Branches()->SetName("Crown");
                                            kit.Set(kit.Branches(), "Generation:Frequency", 3.0f);
                                            kit.Set(kit.Branches(), "Skin:Radius:Length kill ratio", 0.001f);
                                        });
    const SRun run = Run({"-export", "out/killed.obj", strModel});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
    const QString strWarning = "<warning>Generator 'Crown': Length/radius larger than kill ratio (branch removed) (3 "
                               "nodes).\n";
    EXPECT_EQ(ErrorsBesidesTheViewState(run.strErrors), strWarning);
    EXPECT_TRUE(run.strOutput.contains("Computed in ") && run.strOutput.contains(strWarning))
        << run.strOutput.toStdString();
    EXPECT_TRUE(run.strOutput.contains("Exported [")) << run.strOutput.toStdString();
}

namespace
{
// A "Leaf" generator of 20 floating leaves on the bundled trunk: cards (geometry 0) or the built-in mesh (-3).
CGenerator* AddOlderLeaves(CSampleTreeKit& kit, int nGeometry)
{
    CGenerator* pLeaves = kit.AddChildGenerator("Leaf", kit.Trunk(), 2, 20);
    for (int nRecord : {eLeafRecordPlacementMaxDistance, eLeafRecordPlacementMinDistance})
        static_cast<CSplineProperty*>(pLeaves->GetDerivedProperties()[nRecord])->GetProfileSpline()->SetPreset(1);
    kit.Set(pLeaves, "Placement:Weld", 0.0f);
    auto* pList = dynamic_cast<OxaMultiProperty*>(pLeaves->FindProperty("Leaves:Type"));
    if (pList != nullptr && (pList->GetEntryCount() > 0 || pList->AppendEntry() != nullptr))
    {
        pList->GetChildProperty(0, 0)->SetInt(nGeometry);
        if (OxaProperty* pWeight = pList->GetChildProperty(0, 2); pWeight != nullptr && pWeight->IsSplineProperty())
            static_cast<CSplineProperty*>(pWeight)->SetValue(1.0f);
    }
    return pLeaves;
}
} // namespace

TEST_F(ProgramTest, OlderLeafCardsAndMeshLeavesExportWhereTheyWereComputed)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed";
    const QString strTrunk = WriteModel(SSampleTreeRecipe::Trunk());
    ASSERT_EQ(Run({"-export", "out/trunk.obj", strTrunk}).nExitCode, 0);
    const SAssimpReport sTrunk = ReadWithAssimp(strAssimp, Out("trunk.obj"));
    ASSERT_TRUE(sTrunk.bRan) << sTrunk.strText;

    for (int nGeometry : {0, -3})
    {
        const std::string strName = nGeometry == 0 ? "leaf-cards" : "leaf-meshes";
        SSampleTreeRecipe sRecipe = SSampleTreeRecipe::Trunk();
        sRecipe.m_strName = strName;
        const auto fnAdjust = [nGeometry](CSampleTreeKit& kit) { AddOlderLeaves(kit, nGeometry); };
        const QString strModel = WriteModel(sRecipe, fnAdjust);

        // The same tree computed here: every leaf's skin, in the file's terms (x, z, -y).
        std::vector<OxaVec3> vecLeafVertices;
        size_t nLeafTriangles = 0;
        {
            CGeneratorGroupSysApp sysApp;
            CSysAppScope scope(sysApp);
            CTreeDocument document;
            CSampleTreeKit kit(sRecipe, document.GetModel());
            const CGenerator* pGenerator = AddOlderLeaves(kit, nGeometry);
            kit.ComputeSynchronously();
            size_t nLeaves = 0;
            for (const CNode* pNode : pGenerator->m_vecNodes)
                if (const auto* pLeaf = dynamic_cast<const CLeafNode*>(pNode))
                {
                    ++nLeaves;
                    EXPECT_EQ(pLeaf->GetEffectiveGeometry(), nGeometry);
                    ASSERT_EQ(pLeaf->m_vecLods.size(), 1u);
                    const CSkin* pSkin = pLeaf->m_vecLods[0].m_pSkin;
                    ASSERT_NE(pSkin, nullptr);
                    EXPECT_TRUE(CMeshChecker(*pSkin).AllFinite());
                    EXPECT_TRUE(CMeshChecker(*pSkin).NormalsUnit());
                    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
                    {
                        const OxaVec3 p = pSkin->m_pVertices[i].in_vPosition.GetXYZ();
                        vecLeafVertices.push_back(OxaVec3(p.x, p.z, -p.y));
                    }
                    nLeafTriangles += pSkin->m_uiNumIndices / 3;
                }
            ASSERT_EQ(nLeaves, 20u);
        }
        if (nGeometry == 0)
        {
            EXPECT_EQ(vecLeafVertices.size(), 80u);
            EXPECT_EQ(nLeafTriangles, 40u);
        }

        const QString strObj = Out(QString::fromStdString(strName) + ".obj");
        const SRun run = Run({"-export", strObj, strModel}, {{"OMP_NUM_THREADS", "1"}});
        ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString() << run.strErrors.toStdString();
        const QString strObj4 = Out(QString::fromStdString(strName) + "-4.obj");
        const SRun run4 = Run({"-export", strObj4, strModel}, {{"OMP_NUM_THREADS", "4"}});
        ASSERT_EQ(run4.nExitCode, 0) << run4.strOutput.toStdString();
        EXPECT_EQ(CTempFolder::ReadFile(strObj),
                  CTempFolder::ReadFile(strObj4).replace(QByteArray::fromStdString(strName + "-4.mtl"),
                                                         QByteArray::fromStdString(strName + ".mtl")))
            << "the same bytes on 1 and 4 threads";

        // The leaves add their triangles to the trunk's (assimp counts an OBJ's corners as its vertices).
        const SAssimpReport sReport = ReadWithAssimp(strAssimp, strObj);
        ASSERT_TRUE(sReport.bRan) << sReport.strText;
        EXPECT_EQ(sReport.nVertices - sTrunk.nVertices, 3 * static_cast<int>(nLeafTriangles)) << strName;
        EXPECT_EQ(sReport.nFaces - sTrunk.nFaces, static_cast<int>(nLeafTriangles)) << strName;
        // Every computed leaf vertex is in the file where it was computed, and the file's positions are finite.
        std::string strError;
        const std::vector<SAssimpMesh> vecMeshes = ReadMeshesWithAssimp(strAssimp, strObj, strError);
        ASSERT_FALSE(vecMeshes.empty()) << strError;
        std::vector<OxaVec3> vecFile;
        for (const SAssimpMesh& sMesh : vecMeshes)
            for (const std::array<float, 3>& a : sMesh.vecPositions)
            {
                EXPECT_TRUE(std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]));
                vecFile.push_back(OxaVec3(a[0], a[1], a[2]));
            }
        for (const OxaVec3& p : vecLeafVertices)
        {
            float fBest = FLT_MAX;
            for (const OxaVec3& q : vecFile)
                fBest = std::min(fBest, (p - q).Length());
            EXPECT_LT(fBest, 1e-4f * std::max(1.0f, p.Length())) << strName << " " << p.x << " " << p.y << " " << p.z;
        }
    }
}
