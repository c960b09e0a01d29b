// A folder of files saved as one: the set appears under the target only at the commit, replaces an older set
// whole, and an abandoned or failed stage leaves the target as it was and nothing beside it.
#include "oxacommon/OxaStagedFolder.h"

#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace
{
// nFolders subfolders of two files each, their bytes naming the set.
void FillSet(const std::string& strFolder, int nFolders, const QByteArray& aTag)
{
    for (int i = 0; i < nFolders; ++i)
    {
        const QString strSub = QString::fromStdString(strFolder) + QString("/b%1").arg(i);
        ASSERT_TRUE(QDir().mkpath(strSub));
        for (const char* szFile : {"/mesh.pc2", "/spine.pc2"})
        {
            QFile file(strSub + szFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(aTag);
        }
    }
}

QStringList Entries(const QString& strFolder)
{
    return QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

TEST(OxaStagedFolder, ACommitPlacesTheWholeSetAndReplacesAnOlderOneWhole)
{
    CTempFolder folder;
    const std::string strTarget = folder.FilePathUtf8("tree_fpc");
    {
        OxaStagedFolder staged;
        ASSERT_TRUE(staged.Create(strTarget + "/"));
        EXPECT_EQ(staged.GetTargetPath(), strTarget);
        FillSet(staged.GetStagingPath(), 3, "first");
        EXPECT_FALSE(QDir(folder.FilePath("tree_fpc")).exists()) << "nothing at the target before the commit";
        ASSERT_TRUE(staged.Commit());
        EXPECT_FALSE(staged.IsStaged());
    }
    EXPECT_EQ(Entries(folder.Path()), QStringList{"tree_fpc"});
    EXPECT_EQ(CTempFolder::FilesBelow(folder.FilePath("tree_fpc")).size(), 6);

    // Over the older set, with enough folders for the removal to share them out: only the new set is left.
    {
        OxaStagedFolder staged;
        ASSERT_TRUE(staged.Create(strTarget));
        FillSet(staged.GetStagingPath(), 40, "second");
        ASSERT_TRUE(staged.Commit());
    }
    EXPECT_EQ(Entries(folder.Path()), QStringList{"tree_fpc"});
    const QStringList listFiles = CTempFolder::FilesBelow(folder.FilePath("tree_fpc"));
    ASSERT_EQ(listFiles.size(), 80);
    for (const QString& strFile : listFiles)
        EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("tree_fpc/" + strFile)), QByteArray("second"))
            << strFile.toStdString();
}

TEST(OxaStagedFolder, AnAbandonedOrImpossibleStageLeavesTheTargetAsItWas)
{
    CTempFolder folder;
    const std::string strTarget = folder.FilePathUtf8("tree_fpc");
    {
        OxaStagedFolder staged;
        ASSERT_TRUE(staged.Create(strTarget));
        FillSet(staged.GetStagingPath(), 2, "old");
        ASSERT_TRUE(staged.Commit());
    }
    for (const bool bExplicit : {true, false})
    {
        SCOPED_TRACE(bExplicit);
        OxaStagedFolder staged;
        ASSERT_TRUE(staged.Create(strTarget));
        FillSet(staged.GetStagingPath(), 40, "new");
        if (bExplicit)
        {
            staged.Abandon();
            EXPECT_FALSE(staged.IsStaged());
            EXPECT_FALSE(staged.Commit());
        }
    }
    EXPECT_EQ(Entries(folder.Path()), QStringList{"tree_fpc"});
    const QStringList listFiles = CTempFolder::FilesBelow(folder.FilePath("tree_fpc"));
    ASSERT_EQ(listFiles.size(), 4);
    EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("tree_fpc/" + listFiles.front())), QByteArray("old"));

    // A target whose folder does not exist cannot be staged; a file in the target's place is not replaced.
    OxaStagedFolder missing;
    EXPECT_FALSE(missing.Create(folder.FilePathUtf8("missing/tree_fpc")));
    EXPECT_FALSE(missing.IsStaged());
    EXPECT_FALSE(missing.Commit());
    {
        QFile file(folder.FilePath("plain"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain");
    }
    OxaStagedFolder overFile;
    ASSERT_TRUE(overFile.Create(folder.FilePathUtf8("plain")));
    EXPECT_FALSE(overFile.Commit());
    EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("plain")), QByteArray("plain"));
    EXPECT_EQ(Entries(folder.Path()), (QStringList{"plain", "tree_fpc"}));
}

TEST(OxaStagedFolder, AStageRemovedBeforeItsCommitFailsAndTheOlderSetStays)
{
    CTempFolder folder;
    const std::string strTarget = folder.FilePathUtf8("tree_fpc");
    {
        OxaStagedFolder staged;
        ASSERT_TRUE(staged.Create(strTarget));
        FillSet(staged.GetStagingPath(), 2, "old");
        ASSERT_TRUE(staged.Commit());
    }
    // Something else took the temporary folder away: nothing can be flushed or placed, and saying so is the
    // only answer that does not claim a set that is not there.
    OxaStagedFolder staged;
    ASSERT_TRUE(staged.Create(strTarget));
    FillSet(staged.GetStagingPath(), 2, "new");
    ASSERT_TRUE(QDir(QString::fromStdString(staged.GetStagingPath())).removeRecursively());
    EXPECT_FALSE(staged.Commit());
    EXPECT_FALSE(staged.IsStaged());
    EXPECT_EQ(Entries(folder.Path()), QStringList{"tree_fpc"});
    const QStringList listFiles = CTempFolder::FilesBelow(folder.FilePath("tree_fpc"));
    ASSERT_EQ(listFiles.size(), 4);
    for (const QString& strFile : listFiles)
        EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("tree_fpc/" + strFile)), QByteArray("old"));
}

TEST(OxaStagedFolder, ACommitWithTheInputClosedLeavesNoDescriptorOpen)
{
    // A program started with its input closed hands each folder the commit opens descriptor 0.
    CTempFolder folder;
    const int nInput = dup(STDIN_FILENO);
    ASSERT_GE(nInput, 0);
    close(STDIN_FILENO);
    bool bCommitted = false;
    {
        OxaStagedFolder staged;
        if (staged.Create(folder.FilePathUtf8("tree_fpc")))
        {
            FillSet(staged.GetStagingPath(), 2, "set");
            bCommitted = staged.Commit();
        }
    }
    const int nFlags = fcntl(STDIN_FILENO, F_GETFD);
    dup2(nInput, STDIN_FILENO);
    close(nInput);
    EXPECT_TRUE(bCommitted);
    EXPECT_EQ(nFlags, -1) << "a folder the commit opened is still open";
    EXPECT_EQ(CTempFolder::FilesBelow(folder.FilePath("tree_fpc")).size(), 4);
}

TEST(OxaStagedFolder, AFolderIsRemovedByOneThreadPerSixteenEntriesUpToEight)
{
    const std::pair<size_t, size_t> aCases[] = {{0, 1},  {31, 1},  {32, 2},  {47, 2},
                                                {48, 3}, {127, 7}, {128, 8}, {5000, 8}};
    for (const auto& [nEntries, nThreads] : aCases)
        EXPECT_EQ(OxaStagedFolder::RemovalThreads(nEntries), nThreads) << nEntries;

    // Shared out between three threads, every entry goes, and the folder with them.
    CTempFolder folder;
    OxaStagedFolder staged;
    ASSERT_TRUE(staged.Create(folder.FilePathUtf8("tree_fpc")));
    FillSet(staged.GetStagingPath(), 50, "set");
    staged.Abandon();
    EXPECT_TRUE(Entries(folder.Path()).isEmpty());
}
