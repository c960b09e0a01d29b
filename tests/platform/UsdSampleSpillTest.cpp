// A stage written frame by frame: samples moved to the sample file come back in their place at the save, in time
// order, the latest value of a time set again winning, so that the text is the one a stage holding every sample
// writes; the sample file leaves nothing behind.
#include "usd/UsdSampleSpill.h"
#include "usd/UsdGeom.h"
#include "usd/UsdSpecs.h"
#include "usd/UsdStage.h"

#include "TempFolder.h"
#include "UsdTestKit.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// The authoring of a small animation; fnFrameDone runs after each frame's samples.
void AuthorFrames(const UsdStageRefPtr& pStage, const std::function<void()>& fnFrameDone)
{
    const UsdGeomMesh mesh = UsdGeomMesh::Define(pStage, SdfPath("/Tree/Trunk"));
    mesh.CreateFaceVertexCountsAttr().Set(VtIntArray{3});
    const UsdGeomMesh tip = UsdGeomMesh::Define(pStage, SdfPath("/Tree/Trunk/Tip"));
    const auto points = [](float f) { return VtVec3fArray{{f, 0, 0}, {0, f, 0}, {0, 0, f}}; };
    for (int nFrame = 0; nFrame < 4; ++nFrame)
    {
        mesh.GetPointsAttr().Set(points(float(nFrame)), double(nFrame));
        if (nFrame == 1)
        {
            // Out of order within a frame, and a time set twice before its frame ends.
            tip.GetPointsAttr().Set(points(50.0f), 5.0);
            tip.GetPointsAttr().Set(points(40.0f), 4.0);
            tip.GetPointsAttr().Set(points(41.0f), 4.0);
        }
        if (nFrame == 2)
            tip.GetPointsAttr().Set(points(42.0f), 4.0); // a spilled time set again, then spilled again
        if (nFrame == 3)
        {
            mesh.GetPointsAttr().Set(points(10.0f), 1.0); // a spilled time set again and held at the save
            tip.GetPointsAttr().Set(points(30.0f), 3.0);  // before the spilled ones
        }
        fnFrameDone();
    }
    // The last frame stays in memory: held and spilled samples of one attribute meet in the text.
    mesh.GetPointsAttr().Set(points(7.0f), 7.0);
}
} // namespace

class UsdSampleSpillTest : public CUsdLayerTest
{
};

TEST_F(UsdSampleSpillTest, SpilledSamplesComeBackInTimeOrderWithTheLatestValues)
{
    const std::string strHeld = m_folder.FilePathUtf8("held.usd");
    const UsdStageRefPtr pHeld = UsdStage::CreateNew(strHeld);
    ASSERT_TRUE(pHeld);
    AuthorFrames(pHeld, [] {});
    std::string strHeldText;
    ASSERT_TRUE(pHeld->ExportToString(&strHeldText));
    EXPECT_EQ(pHeld->GetHeldSampleTimeCount(), 7u); // 0, 1, 2, 3, 4, 5 and 7

    QDir().mkpath(m_folder.FilePath("spilled"));
    const std::string strSpilled = m_folder.FilePathUtf8("spilled/held.usd");
    const UsdStageRefPtr pSpilled = UsdStage::CreateNew(strSpilled);
    ASSERT_TRUE(pSpilled);
    std::vector<size_t> vecHeldAfterFrame;
    AuthorFrames(pSpilled, [&] {
        EXPECT_TRUE(pSpilled->SpillSamples());
        vecHeldAfterFrame.push_back(pSpilled->GetHeldSampleTimeCount());
    });
    EXPECT_EQ(vecHeldAfterFrame, (std::vector<size_t>{0, 0, 0, 0}));
    EXPECT_EQ(pSpilled->GetHeldSampleTimeCount(), 1u);
    std::string strSpilledText;
    ASSERT_TRUE(pSpilled->ExportToString(&strSpilledText));
    EXPECT_EQ(strSpilledText, strHeldText);
    // Time 4 holds its last value, time 1 the one set again after it was spilled.
    EXPECT_NE(strSpilledText.find("4: [(42, 0, 0)"), std::string::npos) << strSpilledText;
    EXPECT_EQ(strSpilledText.find("(41, 0, 0)"), std::string::npos) << strSpilledText;
    EXPECT_NE(strSpilledText.find("1: [(10, 0, 0)"), std::string::npos) << strSpilledText;

    // The streamed save writes the same text, and the sample file leaves nothing in the folder.
    ASSERT_TRUE(pHeld->Save());
    ASSERT_TRUE(pSpilled->Save());
    EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strSpilled)),
              CTempFolder::ReadFile(QString::fromStdString(strHeld)));
    EXPECT_EQ(QDir(m_folder.FilePath("spilled")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"held.usd"});
}

TEST_F(UsdSampleSpillTest, TheSampleFileWorksOnDescriptorZeroAndAPropertyWithoutSpillsHasNone)
{
    // A program started with its input closed hands the first file it opens descriptor 0.
    const int nInput = dup(STDIN_FILENO);
    ASSERT_GE(nInput, 0);
    close(STDIN_FILENO);
    {
        CUsdSampleSpill spill;
        const bool bOpened = spill.Open(m_folder.FilePathUtf8("tree.usd"));
        EXPECT_TRUE(bOpened);
        EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFD), FD_CLOEXEC) << "the sample file is descriptor 0, closed in children";
        SUsdPropertySpec sPoints;
        SUsdPropertySpec sUntouched;
        EXPECT_TRUE(spill.Append(sPoints, 2.0, "second"));
        EXPECT_TRUE(spill.Append(sPoints, 1.0, "first"));
        // Opening again keeps the file and what it holds.
        EXPECT_TRUE(spill.Open(m_folder.FilePathUtf8("tree.usd")));
        std::vector<CUsdSampleSpill::SSample> vecSamples;
        EXPECT_TRUE(spill.Collect(sPoints, vecSamples));
        std::string strTexts;
        for (const CUsdSampleSpill::SSample& sSample : vecSamples)
            EXPECT_TRUE(spill.ReadText(sSample, strTexts));
        EXPECT_EQ(strTexts, "firstsecond");
        vecSamples.resize(3);
        EXPECT_TRUE(spill.Collect(sUntouched, vecSamples));
        EXPECT_TRUE(vecSamples.empty());
    }
    EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFD), -1) << "the sample file is closed with its spill";
    dup2(nInput, STDIN_FILENO);
    close(nInput);
}

TEST_F(UsdSampleSpillTest, AWriteCutShortByTheFileSizeLimitFailsTheSpill)
{
    CUsdSampleSpill spill;
    ASSERT_TRUE(spill.Open(m_folder.FilePathUtf8("tree.usd")));
    SUsdPropertySpec sPoints;
    ASSERT_TRUE(spill.Append(sPoints, 0.0, "a")); // 25 bytes
    // The next record (84 bytes) crosses a 100-byte limit by less than its first part: the first write stops at
    // the limit, and only a write that went on at the limit, not one that started over, fails as it must.
    rlimit sLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &sLimit), 0);
    const rlimit sOld = sLimit;
    sLimit.rlim_cur = 100;
    const auto pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &sLimit), 0);
    const bool bAppended = spill.Append(sPoints, 1.0, std::string(60, 'b'));
    setrlimit(RLIMIT_FSIZE, &sOld);
    std::signal(SIGXFSZ, pOldHandler);
    EXPECT_FALSE(bAppended);
    EXPECT_TRUE(spill.HasFailed());
    // Once failed the spill takes nothing more and gives nothing back: a save must not write a partial animation.
    EXPECT_FALSE(spill.Append(sPoints, 2.0, "c"));
    std::vector<CUsdSampleSpill::SSample> vecSamples;
    EXPECT_FALSE(spill.Collect(sPoints, vecSamples));
}

namespace
{
// The sample file's reads and writes as a busy or failing disk gives them: every other call interrupted, the rest
// moving at most five bytes; or, once armed, one failing call (an empty transfer or an error) after which any
// further call fails too, so that a loop that wrongly goes on ends and shows in the count.
struct SChoppyCalls
{
        bool bInterrupt = false;
        int nFailure = 0; // 0: none; -1: the failing call answers -1; 1: it answers 0
        int nFailureErrno = 0;
        int nCallsSinceArmed = 0;
};
SChoppyCalls g_sCalls;

ssize_t ChoppyResult(const std::function<ssize_t(size_t)>& fnTransfer, size_t nSize)
{
    if (g_sCalls.nFailure != 0)
    {
        const int nCall = ++g_sCalls.nCallsSinceArmed;
        errno = nCall == 1 ? g_sCalls.nFailureErrno : EIO;
        return nCall == 1 ? (g_sCalls.nFailure < 0 ? -1 : 0) : (nCall == 2 ? -1 : 0);
    }
    g_sCalls.bInterrupt = !g_sCalls.bInterrupt;
    if (g_sCalls.bInterrupt)
    {
        errno = EINTR;
        return -1;
    }
    return fnTransfer(std::min<size_t>(nSize, 5));
}

ssize_t ChoppyRead(int nFile, void* pData, size_t nSize, off_t nPosition)
{
    return ChoppyResult([&](size_t n) { return pread(nFile, pData, n, nPosition); }, nSize);
}

ssize_t ChoppyWrite(int nFile, const void* pData, size_t nSize, off_t nPosition)
{
    return ChoppyResult([&](size_t n) { return pwrite(nFile, pData, n, nPosition); }, nSize);
}

struct SChoppyFile
{
        SChoppyFile()
        {
            g_sCalls = {};
            CUsdSampleSpill::s_pfnRead = ChoppyRead;
            CUsdSampleSpill::s_pfnWrite = ChoppyWrite;
        }
        ~SChoppyFile()
        {
            CUsdSampleSpill::s_pfnRead = pread;
            CUsdSampleSpill::s_pfnWrite = pwrite;
        }
        SChoppyFile(const SChoppyFile&) = delete;
        SChoppyFile& operator=(const SChoppyFile&) = delete;
};
} // namespace

TEST_F(UsdSampleSpillTest, ShortAndInterruptedTransfersMoveEveryByteAndAFailedOneStopsAtOnce)
{
    const SChoppyFile choppy;
    CUsdSampleSpill spill;
    ASSERT_TRUE(spill.Open(m_folder.FilePathUtf8("tree.usd")));
    SUsdPropertySpec sPoints;
    // Records of 35, 24, 26 and 67 bytes: moved five at a time, one ends on a last single byte.
    const std::vector<std::string> vecTexts = {"[(0, 0, 0)]", "", "xy", std::string(40, 'q') + "end"};
    for (size_t i = 0; i < vecTexts.size(); ++i)
        ASSERT_TRUE(spill.Append(sPoints, double(vecTexts.size() - i), vecTexts[i])) << i;
    std::vector<CUsdSampleSpill::SSample> vecSamples;
    ASSERT_TRUE(spill.Collect(sPoints, vecSamples));
    ASSERT_EQ(vecSamples.size(), vecTexts.size());
    for (size_t i = 0; i < vecSamples.size(); ++i)
    {
        const std::string& strWanted = vecTexts[vecTexts.size() - 1 - i];
        EXPECT_EQ(vecSamples[i].dTime, double(i + 1));
        std::string strText = "<";
        ASSERT_TRUE(spill.ReadText(vecSamples[i], strText)) << i;
        EXPECT_EQ(strText, "<" + strWanted);
    }

    // A sample file that cannot be made is told, and takes nothing.
    CUsdSampleSpill missing;
    EXPECT_FALSE(missing.Open(m_folder.FilePathUtf8("no/such/folder/tree.usd")));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Append(sPoints, 9.0, "lost"));

    // Each way a transfer fails, in the write and in the read: the call fails after the one failing call.
    struct SFailure
    {
            const char* szName;
            bool bWrite;
            int nResult;
            int nErrno;
    };
    for (const SFailure& sFailure :
         {SFailure{"write moves nothing", true, 0, EINTR}, SFailure{"write fails", true, -1, EIO},
          SFailure{"read moves nothing", false, 0, EINTR}, SFailure{"read fails", false, -1, EIO}})
    {
        SCOPED_TRACE(sFailure.szName);
        CUsdSampleSpill failing;
        g_sCalls = {};
        ASSERT_TRUE(failing.Open(m_folder.FilePathUtf8("tree.usd")));
        SUsdPropertySpec sProperty;
        ASSERT_TRUE(failing.Append(sProperty, 1.0, "kept"));
        g_sCalls.nFailure = sFailure.nResult < 0 ? -1 : 1;
        g_sCalls.nFailureErrno = sFailure.nErrno;
        if (sFailure.bWrite)
        {
            EXPECT_FALSE(failing.Append(sProperty, 2.0, "lost"));
            EXPECT_TRUE(failing.HasFailed());
        }
        else
        {
            const CUsdSampleSpill::SSample sSample{1.0, 24, 4};
            std::string strText = "before";
            EXPECT_FALSE(failing.ReadText(sSample, strText));
            EXPECT_EQ(strText, "before");
        }
        EXPECT_EQ(g_sCalls.nCallsSinceArmed, 1);
    }
}
