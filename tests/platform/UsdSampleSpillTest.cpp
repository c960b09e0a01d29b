// A stage written frame by frame: samples moved to the sample file come back in their place at the save, in time
// order, the latest value of a time set again winning, so that the text is the one a stage holding every sample
// writes; the sample file leaves nothing behind.
#include "usd/UsdGeom.h"
#include "usd/UsdStage.h"

#include "TempFolder.h"
#include "UsdTestKit.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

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
