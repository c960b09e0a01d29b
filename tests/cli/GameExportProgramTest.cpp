// Game exports from the command line write what their files read: the bundled sample's game files name their
// packed textures and every one of them is written; beside them only the export's atlas images, which the packed
// textures of the atlas's materials are made from, are left unnamed.
#include "ModelerRun.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

TEST(GameExportProgram, TheBundledSampleWritesTheTexturesItsFilesNameAndItsAtlas)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString strModel = QStringLiteral(GROVANITH_SOURCE_DIR "/samples/sample_tree.gvm");
    for (const char* szFormat : {"gvsdk", "gv9", "obj"})
    {
        SCOPED_TRACE(szFormat);
        const QString strFolder = folder.FilePath(szFormat);
        ASSERT_TRUE(QDir().mkpath(strFolder));
        const SModelerRun run =
            RunModeler(folder, {"-export_game", strFolder + "/tree." + QString::fromLatin1(szFormat), strModel});
        ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString();
        EXPECT_FALSE(run.strOutput.contains("<error>")) << run.strOutput.toStdString();

        const QStringList listFiles = QDir(strFolder).entryList(QDir::Files);
        QSet<QString> setNamed;
        const QRegularExpression picture(QStringLiteral("[A-Za-z0-9_.-]+\\.png"));
        for (const QString& strFile : listFiles)
        {
            if (strFile.endsWith(QLatin1String(".png")))
                continue;
            const QString strBytes = QString::fromLatin1(CTempFolder::ReadFile(strFolder + "/" + strFile));
            // A binary file may put a length byte that reads as a letter before a name: the name is the
            // longest written file the match ends with.
            for (auto it = picture.globalMatch(strBytes); it.hasNext();)
            {
                const QString strMatch = it.next().captured(0);
                QString strFound;
                for (const QString& strWritten : listFiles)
                    if (strMatch.endsWith(strWritten) && strWritten.size() > strFound.size())
                        strFound = strWritten;
                EXPECT_FALSE(strFound.isEmpty()) << strFile.toStdString() << " names " << strMatch.toStdString();
                setNamed.insert(strFound);
            }
        }
        ASSERT_FALSE(setNamed.isEmpty()) << listFiles.join(' ').toStdString();
        bool bAtlas = false;
        for (const QString& strFile : listFiles)
        {
            const bool bPicture = strFile.endsWith(QLatin1String(".png"));
            const bool bAtlasImage = bPicture && strFile.startsWith(QLatin1String("tree_Atlas"));
            bAtlas = bAtlas || strFile == QLatin1String("tree_Atlas.png");
            EXPECT_TRUE(!bPicture || bAtlasImage || setNamed.contains(strFile))
                << "written but named by no file: " << strFile.toStdString();
        }
        EXPECT_TRUE(bAtlas) << listFiles.join(' ').toStdString();
    }
}

// A game export with a billboard level draws the billboard's images into a temporary folder, which goes when the
// run ends (the run gives its memory back as a whole, but its files must still be removed).
TEST(GameExportProgram, TheBillboardsTemporaryImagesGoWhenTheRunEnds)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString strTemporary = folder.FilePath("tmp");
    ASSERT_TRUE(QDir().mkpath(strTemporary));
    ASSERT_TRUE(QDir().mkpath(folder.FilePath("out")));
    const QString strOptions = folder.FilePath("billboard.ini");
    QFile options(strOptions);
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[Options]\nGroupingLod=2\nTextureBillboardResolution=128\n");
    options.close();
    const SModelerRun run = RunModeler(folder,
                                       {"-export_game", folder.FilePath("out/tree.gv9"), "-export_options", strOptions,
                                        QStringLiteral(GROVANITH_SOURCE_DIR "/samples/sample_tree.gvm")},
                                       {{"TMPDIR", strTemporary}});
    ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString();
    // The billboard was drawn: its packed colour map lies beside the file.
    EXPECT_TRUE(QFileInfo::exists(folder.FilePath("out/tree_Billboard_Mat_Color.png")))
        << QDir(folder.FilePath("out")).entryList(QDir::Files).join(' ').toStdString();
    // Only the window system's runtime folder may stay (made when the session names none).
    QStringList listLeft = QDir(strTemporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    listLeft.removeIf([](const QString& strName) { return strName.startsWith(QLatin1String("runtime-")); });
    EXPECT_TRUE(listLeft.isEmpty()) << listLeft.join(' ').toStdString();
}
