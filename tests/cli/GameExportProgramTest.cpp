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
