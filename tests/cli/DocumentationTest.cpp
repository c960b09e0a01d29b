// The documentation against the program: every command line README.md and docs/ show in a code block is one the
// program's own parser or `dev` accepts, the export options page is what its writer makes from today's option
// table, and README's pictures and links lead to files that exist.
#include "ExportOptionMeanings.h"
#include "TempFolder.h"
#include "geoexport/TreeGeometryExporter.h"
#include "shell/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <set>

namespace
{
const QString c_strSource = QStringLiteral(GROVANITH_SOURCE_DIR);

QString ReadText(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// README.md and every page of docs/, relative to the checkout.
QStringList DocumentationFiles()
{
    QStringList listFiles{QStringLiteral("README.md")};
    for (const QString& strName : QDir(c_strSource + "/docs").entryList({QStringLiteral("*.md")}, QDir::Files))
        listFiles << "docs/" + strName;
    return listFiles;
}

// The lines of a Markdown text's fenced code blocks that start with "./dev" or "build/bin/GrovanithModeler",
// without a trailing "# comment".
QStringList CommandLines(const QString& strMarkdown)
{
    QStringList listCommands;
    bool bInBlock = false;
    for (const QString& strRaw : strMarkdown.split('\n'))
    {
        const QString strLine = strRaw.trimmed();
        if (strLine.startsWith(QStringLiteral("```")))
        {
            bInBlock = !bInBlock;
            continue;
        }
        if (!bInBlock || !(strLine.startsWith(QStringLiteral("./dev")) ||
                           strLine.startsWith(QStringLiteral("build/bin/GrovanithModeler"))))
            continue;
        QString strCommand = strLine;
        const qsizetype nComment = strCommand.indexOf(QRegularExpression(QStringLiteral("\\s#")));
        if (nComment >= 0)
            strCommand.truncate(nComment);
        listCommands << strCommand.trimmed();
    }
    return listCommands;
}

// Why the program would refuse a command line of the documentation (run from the checkout), or an empty text: an
// option its parser does not take, a model file that does not exist, an export target no exporter writes, an
// options file that is no ini file.
std::string ProgramProblem(const QStringList& listWords)
{
    std::vector<std::string> vecArguments;
    for (const QString& strWord : listWords)
        vecArguments.push_back(strWord.toStdString());
    const SCommandLine commandLine = ParseCommandLine(vecArguments, c_strSource.toStdString());
    if (!commandLine.m_bContinue)
        return commandLine.m_nExitCode == 0 ? std::string() : commandLine.m_strOutput;
    if (commandLine.m_bInteractive && !commandLine.m_bNothingGiven && commandLine.m_strTreeFile.empty())
        return "the model file does not exist";
    if (!commandLine.m_strExportTarget.empty())
    {
        const CTreeGeometryExporter* pExporter =
            commandLine.m_bGameExport ? CTreeGeometryExporter::FindGameExporter(commandLine.m_strExportTarget)
                                      : CTreeGeometryExporter::FindExporter(commandLine.m_strExportTarget);
        if (pExporter == nullptr || !pExporter->IsWriterBuilt())
            return "no exporter writes " + commandLine.m_strExportTarget;
    }
    if (!commandLine.m_strExportOptions.empty() &&
        !QString::fromStdString(commandLine.m_strExportOptions).endsWith(".ini"))
        return "the options file is no .ini file";
    return {};
}

// Why `dev` would refuse the command line (its own check of the arguments, nothing built), or an empty text; a
// model that `./dev run` is given has to exist.
std::string DevProblem(const QStringList& listWords)
{
    QStringList listArguments = listWords.mid(1);
    if (listArguments.size() >= 2 && listArguments[0] == "run" &&
        !QFileInfo(c_strSource + "/" + listArguments[1]).isFile())
        return "no model file " + listArguments[1].toStdString();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("GROVANITH_DEV_CHECK", "1");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(c_strSource);
    process.start("bash", QStringList{c_strSource + "/dev"} + listArguments);
    if (!process.waitForFinished(30000))
    {
        process.kill();
        process.waitForFinished();
        return "dev did not answer";
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    return "dev refused it: " + QString::fromUtf8(process.readAllStandardError()).trimmed().toStdString();
}

std::string CommandProblem(const QString& strCommand)
{
    const QStringList listWords = strCommand.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return listWords.front() == "./dev" ? DevProblem(listWords) : ProgramProblem(listWords);
}

TEST(Documentation, EveryCommandLineShownIsOneTheProgramOrDevAccepts)
{
    std::set<QString> setKinds;
    for (const QString& strFile : DocumentationFiles())
    {
        const QString strText = ReadText(c_strSource + "/" + strFile);
        ASSERT_FALSE(strText.isEmpty()) << strFile.toStdString();
        for (const QString& strCommand : CommandLines(strText))
        {
            setKinds.insert(strCommand.section(' ', 0, 0));
            EXPECT_EQ(CommandProblem(strCommand), "") << strFile.toStdString() << ": " << strCommand.toStdString();
        }
    }
    // Both kinds are there: a reader that found none would pass without checking anything.
    EXPECT_EQ(setKinds, (std::set<QString>{"./dev", "build/bin/GrovanithModeler"}));
}

TEST(Documentation, TheCheckRefusesCommandLinesThatWouldFail)
{
    const char* const aszRefused[] = {
        "./dev biuld",
        "./dev build everything",
        "./dev bench --sizes large",
        "./dev fuzz no_such_reader 5",
        "./dev fuzz model_file soon",
        "./dev run samples/no_such_tree.gvm",
        "build/bin/GrovanithModeler -exprt build/run/palm.obj samples/palm.gvm",
        "build/bin/GrovanithModeler -export build/run/palm.stl samples/palm.gvm",
        "build/bin/GrovanithModeler -export_game build/run/palm.abc samples/palm.gvm",
        "build/bin/GrovanithModeler -export build/run/palm.obj samples/no_such_tree.gvm",
        "build/bin/GrovanithModeler samples/no_such_tree.gvm",
        "build/bin/GrovanithModeler -export build/run/palm.obj -export_options opts.txt samples/palm.gvm",
    };
    for (const char* szCommand : aszRefused)
        EXPECT_NE(CommandProblem(QString::fromLatin1(szCommand)), "") << szCommand;
}

TEST(Documentation, ExportOptionsPageIsWhatTheOptionTableGivesToday)
{
    QProcess process;
    process.start(QStringLiteral(GROVANITH_EXPORT_OPTIONS_DOC_PROGRAM), QStringList());
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray aFresh = process.readAllStandardOutput();
    QFile committed(c_strSource + "/docs/export-options.md");
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(committed.readAll() == aFresh) << "docs/export-options.md is behind the option table: run ./dev docs";
    // Every key an options file may hold has its row.
    for (const char* szKey :
         {"Grouping", "TransformSwapYZ", "AnimationWind", "VertexColorAlpha", "CustomExporterTimeLimit"})
        EXPECT_TRUE(aFresh.contains(QByteArray("| `") + szKey + "`")) << szKey;
}

TEST(Documentation, ExportOptionsPageStopsAtAKeyWithoutMeaningOrAMeaningWithoutKey)
{
    const std::vector<SExportOptionDef> vecTable = {
        {"Group:A", 2, "KeyA", {}, {}}, {"Group:No key", 6, nullptr, {}, {}}, {"Group:B", 2, "KeyB", {}, {}}};
    EXPECT_TRUE(ExportOptionMeaningProblems(vecTable, {{"KeyA", "a"}, {"KeyB", "b"}}).empty());
    EXPECT_EQ(ExportOptionMeaningProblems(vecTable, {{"KeyA", "a"}, {"KeyC", "c"}}),
              (std::vector<std::string>{"the option \"KeyB\" has no meaning line", "\"KeyC\" is no option any more"}));
}

TEST(Documentation, ExportOptionsWriterWritesTheFileOrSaysWhyNot)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // In the test's folder: a writer that took a wrong argument for its file leaves it there.
    const auto Run = [&folder](const QStringList& listArguments, const QString& strShell = QString()) {
        QProcess process;
        process.setWorkingDirectory(folder.Path());
        if (strShell.isEmpty())
            process.start(QStringLiteral(GROVANITH_EXPORT_OPTIONS_DOC_PROGRAM), listArguments);
        else
            process.start("bash", {"-c", strShell});
        process.waitForFinished(60000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    ASSERT_EQ(Run({folder.FilePath("page.md")}), 0);
    QFile page(folder.FilePath("page.md"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    QFile committed(c_strSource + "/docs/export-options.md");
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll() == committed.readAll());
    EXPECT_EQ(Run({folder.FilePath("no_such_folder/page.md")}), 1);
    EXPECT_EQ(Run({"a.md", "b.md"}), 2);
    EXPECT_EQ(Run({"-h"}), 0);
    EXPECT_EQ(Run({}, QStringLiteral("'%1' > /dev/full").arg(GROVANITH_EXPORT_OPTIONS_DOC_PROGRAM)), 1);
}

TEST(Documentation, ReadmeIsShortAndItsPicturesAndLinksExist)
{
    const QString strReadme = ReadText(c_strSource + "/README.md");
    ASSERT_FALSE(strReadme.isEmpty());
    EXPECT_LE(strReadme.count('\n'), 200);

    // Pictures and links into the checkout, as ![...](path) and [...](path).
    std::set<QString> setPictures;
    const QRegularExpression link(QStringLiteral("(!?)\\[[^\\]]*\\]\\(([^)#\\s]+)[^)]*\\)"));
    for (auto it = link.globalMatch(strReadme); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        const QString strTarget = match.captured(2);
        if (strTarget.contains("://"))
            continue;
        EXPECT_TRUE(QFileInfo::exists(c_strSource + "/" + strTarget)) << strTarget.toStdString();
        if (!match.captured(1).isEmpty())
            setPictures.insert(strTarget);
    }
    // The window's picture and every sample's.
    EXPECT_TRUE(setPictures.count("docs/window.png")) << "no picture of the window";
    for (const QString& strName : QDir(c_strSource + "/docs/samples").entryList({QStringLiteral("*.png")}, QDir::Files))
        EXPECT_TRUE(setPictures.count("docs/samples/" + strName)) << strName.toStdString() << " is not shown";
    // The usage shown is the one the program prints today.
    const SCommandLine usage = ParseCommandLine({"build/bin/GrovanithModeler", "-h"}, c_strSource.toStdString());
    EXPECT_TRUE(strReadme.contains(QString::fromStdString(usage.m_strOutput).trimmed()))
        << "README's usage differs from the program's:\n"
        << usage.m_strOutput;
    for (const QString& strName : QDir(c_strSource + "/samples").entryList({QStringLiteral("*.gvm")}, QDir::Files))
        EXPECT_TRUE(strReadme.contains("samples/" + strName)) << strName.toStdString() << " is not listed";
}

TEST(Documentation, EveryPageSaysWhatItIsForAndItsLinksExist)
{
    const QRegularExpression link(QStringLiteral("\\]\\(([^)#\\s:]+)[^)]*\\)"));
    for (const QString& strFile : DocumentationFiles())
    {
        if (strFile == "README.md")
            continue;
        const QString strText = ReadText(c_strSource + "/" + strFile);
        EXPECT_TRUE(strText.startsWith("# ")) << strFile.toStdString();
        EXPECT_TRUE(strText.section('\n', 2, 2).startsWith("What "))
            << strFile.toStdString() << " does not open with what it is for";
        for (auto it = link.globalMatch(strText); it.hasNext();)
        {
            const QString strTarget = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(c_strSource + "/docs/" + strTarget))
                << strFile.toStdString() << ": " << strTarget.toStdString();
        }
    }
}
} // namespace
