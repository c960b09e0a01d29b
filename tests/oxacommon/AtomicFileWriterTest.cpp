// The atomic writer of exports and model files: blocks written in one call still ask the hook block by block,
// and a large file (flushed on a thread of its own while it is written) commits whole or leaves the target as
// it was.
#include "oxacommon/OxaAtomicFile.h"

#include "TempFolder.h"

#include <QDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<size_t> g_vecAtomicAsked; // the offsets the hook was asked about, in order
size_t g_nAtomicRefusedFrom = ~size_t(0);

bool RecordAtomicBlock(size_t nBytesWritten)
{
    g_vecAtomicAsked.push_back(nBytesWritten);
    return nBytesWritten < g_nAtomicRefusedFrom;
}

// Sets the recording hook for the scope and restores the previous one.
class CAtomicHookScope
{
    public:
        explicit CAtomicHookScope(size_t nRefusedFrom)
        {
            g_vecAtomicAsked.clear();
            g_nAtomicRefusedFrom = nRefusedFrom;
            m_pfnPrevious = OxaSetWriteBlockHook(&RecordAtomicBlock);
        }
        ~CAtomicHookScope() { OxaSetWriteBlockHook(m_pfnPrevious); }

    private:
        OxaWriteBlockHook m_pfnPrevious = nullptr;
};

// Bytes that differ from block to block, so that a block out of place or missing shows.
std::vector<char> AtomicPattern(size_t nSize)
{
    std::vector<char> vecBytes(nSize);
    for (size_t i = 0; i < nSize; ++i)
        vecBytes[i] = char('a' + (i / 4099 + i) % 26);
    return vecBytes;
}

QStringList AtomicFolderEntries(const CTempFolder& folder)
{
    return QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

TEST(OxaAtomicFileWriter, BlocksWrittenInOneCallAskTheHookBlockByBlock)
{
    CTempFolder folder;
    const std::vector<char> vecBytes = AtomicPattern(200 * 1024);
    {
        CAtomicHookScope hook(~size_t(0));
        OxaAtomicFileWriter file;
        ASSERT_TRUE(file.Open(folder.FilePathUtf8("out.bin")));
        ASSERT_TRUE(file.Write("head", 4));
        ASSERT_TRUE(file.WriteBlocks(vecBytes.data(), vecBytes.size(), 64 * 1024));
        ASSERT_TRUE(file.Commit());
        // One question for the plain write, then one per block at its own offset; the last block is short.
        EXPECT_EQ(g_vecAtomicAsked, (std::vector<size_t>{0, 4, 4 + 65536, 4 + 131072, 4 + 196608}));
    }
    const QByteArray aWritten = CTempFolder::ReadFile(folder.FilePath("out.bin"));
    EXPECT_EQ(aWritten, QByteArray("head") + QByteArray(vecBytes.data(), int(vecBytes.size())));

    // A refused block fails the file: no later block is asked about, the target keeps its bytes and no
    // temporary is left.
    folder.WriteFile("out.bin", "old\n");
    {
        CAtomicHookScope hook(2 * 65536);
        OxaAtomicFileWriter file;
        ASSERT_TRUE(file.Open(folder.FilePathUtf8("out.bin")));
        EXPECT_FALSE(file.WriteBlocks(vecBytes.data(), vecBytes.size(), 64 * 1024));
        EXPECT_EQ(file.GetBytesWritten(), size_t(2 * 65536));
        EXPECT_FALSE(file.Write("more", 4));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(g_vecAtomicAsked, (std::vector<size_t>{0, 65536, 131072}));
    }
    EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("out.bin")), "old\n");
    EXPECT_EQ(AtomicFolderEntries(folder), QStringList{"out.bin"});
}

TEST(OxaAtomicFileWriter, ALargeFileFlushedWhileWrittenCommitsWholeOrLeavesTheTarget)
{
    CTempFolder folder;
    // Past the size from which the file is flushed while it is written, in pieces of an odd size.
    const std::vector<char> vecBytes = AtomicPattern(20 * 1024 * 1024 + 12345);
    const size_t nPiece = 777 * 1024;
    const auto writeAll = [&](OxaAtomicFileWriter& file) {
        for (size_t n = 0; n < vecBytes.size(); n += nPiece)
            if (!file.Write(vecBytes.data() + n, std::min(nPiece, vecBytes.size() - n)))
                return false;
        return true;
    };

    folder.WriteFile("big.bin", "old\n");
    {
        // Abandoned with the flushing thread running, and again by a new Open: the target stays, nothing beside it.
        OxaAtomicFileWriter file;
        ASSERT_TRUE(file.Open(folder.FilePathUtf8("big.bin")));
        ASSERT_TRUE(writeAll(file));
        ASSERT_TRUE(file.Open(folder.FilePathUtf8("big.bin")));
        ASSERT_TRUE(writeAll(file));
        file.Abandon();
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("big.bin")), "old\n");
    EXPECT_EQ(AtomicFolderEntries(folder), QStringList{"big.bin"});

    {
        OxaAtomicFileWriter file;
        ASSERT_TRUE(file.Open(folder.FilePathUtf8("big.bin")));
        ASSERT_TRUE(writeAll(file));
        EXPECT_EQ(file.GetBytesWritten(), vecBytes.size());
        EXPECT_TRUE(file.Commit());
        EXPECT_FALSE(file.IsOpen());
    }
    const QByteArray aWritten = CTempFolder::ReadFile(folder.FilePath("big.bin"));
    EXPECT_TRUE(aWritten == QByteArray(vecBytes.data(), int(vecBytes.size()))) << aWritten.size();
    EXPECT_EQ(AtomicFolderEntries(folder), QStringList{"big.bin"});

    // A writer destroyed while its thread flushes removes its temporary.
    {
        OxaAtomicFileWriter file;
        ASSERT_TRUE(file.Open(folder.FilePathUtf8("other.bin")));
        ASSERT_TRUE(writeAll(file));
    }
    EXPECT_EQ(AtomicFolderEntries(folder), QStringList{"big.bin"});
}

TEST(OxaAtomicFileWriter, AFailedWriteLeavesTheTarget)
{
    CTempFolder folder;
    folder.WriteFile("out.bin", "old\n");
    // A file-size limit makes the system refuse the write part way (EFBIG, its signal ignored); the limit is the
    // process's, so it is put back at once.
    const std::vector<char> vecBytes = AtomicPattern(3 * 1024 * 1024);
    rlimit sKept{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &sKept), 0);
    const auto pfnKeptSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit sLimited = sKept;
    sLimited.rlim_cur = 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &sLimited), 0);
    bool bWritten = true;
    bool bCommitted = true;
    {
        OxaAtomicFileWriter file;
        if (file.Open(folder.FilePathUtf8("out.bin")))
        {
            bWritten = file.WriteBlocks(vecBytes.data(), vecBytes.size(), 64 * 1024);
            bCommitted = file.Commit();
        }
    }
    setrlimit(RLIMIT_FSIZE, &sKept);
    std::signal(SIGXFSZ, pfnKeptSignal);
    EXPECT_FALSE(bWritten);
    EXPECT_FALSE(bCommitted);
    EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("out.bin")), "old\n");

    // A caller that fills the descriptor itself and answers false: nothing replaces the target either.
    const auto fnRefuse = [](int nFile) { return write(nFile, "x", 1) < 0; };
    EXPECT_FALSE(WriteFileAtomically(folder.FilePathUtf8("out.bin"), fnRefuse));
    EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("out.bin")), "old\n");
    EXPECT_EQ(AtomicFolderEntries(folder), QStringList{"out.bin"});
}
