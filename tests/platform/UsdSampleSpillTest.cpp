// A stage written frame by frame: samples moved to the sample file come back in their place at the save, in time
// order, the latest value of a time set again winning, so that the text is the one a stage holding every sample
// writes; the sample file leaves nothing behind.
#include "usd/UsdGeom.h"
#include "usd/UsdSampleSpill.h"
#include "usd/UsdSpecs.h"
#include "usd/UsdStage.h"

#include "TempFolder.h"
#include "UsdTestKit.h"

#include <QDir>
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
