// Animated USD and Alembic exports written frame by frame: the writer holds one frame's samples at a time while
// the export runs, the heap peak does not grow with the frame count, and every frame still reaches the file.
#include "alembic/AlembicReader.h"
#include "AllocationMeter.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "UsdaFileView.h"
#include "geoexport/TreeGeometryExportAlembic.h"
#include "geoexport/TreeGeometryExportUSD.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Every position raised by its frame number, so that no two frames have the same samples; fnBeforeFrame runs as
// the geometry asks for each frame, in the middle of the export.
class CRisingFrames : public CTreeGeometryFrameSource
{
    public:
        CRisingFrames(int32_t nFrames, std::function<void()> fnBeforeFrame)
            : m_nFrames(nFrames), m_fnBeforeFrame(std::move(fnBeforeFrame))
        {
        }
        bool HasFrame(int32_t nFrame) override
        {
            if (nFrame < m_nFrames)
                m_fnBeforeFrame();
            return nFrame < m_nFrames;
        }
        void FillPositions(int32_t nFrame, int32_t, const STreeGeometryBatch&, std::vector<OxaVec3>& vecPositions) override
        {
            for (OxaVec3& p : vecPositions)
                p.z += float(nFrame);
        }

    private:
        int32_t m_nFrames;
        std::function<void()> m_fnBeforeFrame;
};

struct SStreamedWriter
{
        const char* szFile;
        std::function<bool(CTreeGeometry&, const std::string&)> fnExport;
        std::function<size_t()> fnFramesHeld;
};

CTreeGeometryUSDExporter& UsdExporter()
{
    return dynamic_cast<CTreeGeometryUSDExporter&>(*CTreeGeometryExporter::FindExporter("tree.usd"));
}

CTreeGeometryAlembicExporter& AlembicExporter()
{
    return dynamic_cast<CTreeGeometryAlembicExporter&>(*CTreeGeometryExporter::FindExporter("tree.abc"));
}

std::vector<SStreamedWriter> Writers()
{
    return {{"wind.usd", [](CTreeGeometry& g, const std::string& s) { return UsdExporter().Export(&g, s); },
             [] { return UsdExporter().GetFramesHeld(); }},
            {"wind.abc", [](CTreeGeometry& g, const std::string& s) { return AlembicExporter().Export(&g, s); },
             [] { return AlembicExporter().GetFramesHeld(); }}};
}

class AnimatedExportStreamingTest : public ::testing::Test
{
    protected:
        // The tiny tree and a grid batch of nSide x nSide points, wind on, nFrames frames.
        std::unique_ptr<CTreeGeometryKit> MakeKit(int nSide, int32_t nFrames)
        {
            SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
            sSettings.AnimationWind = true;
            sSettings.AnimationFPS = 30.0f;
            sSettings.AnimationLength = float(nFrames) / 30.0f;
            auto pKit = std::make_unique<CTreeGeometryKit>(sSettings);
            pKit->FillTiny();
            pKit->Geometry().RootBatch.Name = "Tree";
            STreeGeometryBatch& grid = pKit->AddBatch("Grid");
            for (int j = 0; j < nSide; ++j)
                for (int i = 0; i < nSide; ++i)
                    pKit->AddVertex(grid, {float(i), float(j), 0.0f});
            for (int j = 0; j + 1 < nSide; ++j)
                for (int i = 0; i + 1 < nSide; ++i)
                {
                    const int a = j * nSide + i;
                    pKit->AddFace(grid, 0, {a, a + 1, a + 1 + nSide, a + nSide});
                }
            pKit->Finish();
            pKit->Geometry().FrameCount = nFrames;
            return pKit;
        }

        CTempFolder m_folder;
        CRecordingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
};
} // namespace

TEST_F(AnimatedExportStreamingTest, TheWritersHoldOneFrameAtATimeAndWriteEveryFrame)
{
    constexpr int32_t c_nFrames = 12;
    for (const SStreamedWriter& writer : Writers())
    {
        SCOPED_TRACE(writer.szFile);
        const std::unique_ptr<CTreeGeometryKit> pKit = MakeKit(8, c_nFrames);
        std::vector<size_t> vecHeld;
        CRisingFrames frames(c_nFrames, [&] { vecHeld.push_back(writer.fnFramesHeld()); });
        pKit->Geometry().SetFrameSource(&frames);
        const std::string strPath = m_folder.FilePathUtf8(writer.szFile);
        ASSERT_TRUE(writer.fnExport(pKit->Geometry(), strPath));
        ASSERT_GE(vecHeld.size(), size_t(c_nFrames));
        EXPECT_LE(*std::max_element(vecHeld.begin(), vecHeld.end()), 1u);
        EXPECT_EQ(writer.fnFramesHeld(), 0u);

        // Nothing of the frames that left memory is lost: every one is in the file, the last as it was made.
        if (std::string(writer.szFile).find(".usd") != std::string::npos)
        {
            CUsdaFileView view;
            ASSERT_TRUE(view.ReadFile(strPath));
            const SUsdaPrim* pGrid = view.FindPrim("/Tree/Grid");
            ASSERT_NE(pGrid, nullptr);
            const SUsdaAttribute* pPoints = pGrid->Attribute("points");
            ASSERT_NE(pPoints, nullptr);
            ASSERT_EQ(pPoints->vecSamples.size(), size_t(c_nFrames));
            for (size_t f = 0; f < pPoints->vecSamples.size(); ++f)
                EXPECT_EQ(pPoints->vecSamples[f].first, double(f));
            const SUsdaValue* pLast = pPoints->Sample(double(c_nFrames - 1));
            ASSERT_NE(pLast, nullptr);
            EXPECT_EQ(pLast->Doubles().at(2), double(c_nFrames - 1));
        }
        else
        {
            CAlembicReader reader;
            ASSERT_TRUE(reader.ReadFile(strPath)) << reader.GetError();
            const SAlembicObject* pMesh = reader.FindObject("/Tree/Grid/Grid_Shape");
            ASSERT_NE(pMesh, nullptr);
            const SAlembicProperty* pPoints = pMesh->Property(".geom/P");
            ASSERT_NE(pPoints, nullptr);
            EXPECT_EQ(pPoints->uiNumSamples, uint32_t(c_nFrames));
            EXPECT_EQ(pPoints->Numbers(c_nFrames - 1).at(2), double(c_nFrames - 1));
        }
    }
}

TEST_F(AnimatedExportStreamingTest, ThePeakDoesNotGrowWithTheFrameCount)
{
    if (!CAllocationMeter::IsMeasuring())
        GTEST_SKIP() << "heap peaks are measured in sanitized builds only";
    // A grid of 10,000 points: one frame's positions are about 120 kB in memory, far more as USD text, so that
    // holding the frames would show well above the noise.
    for (const SStreamedWriter& writer : Writers())
    {
        SCOPED_TRACE(writer.szFile);
        std::vector<size_t> vecPeaks;
        for (const int32_t nFrames : {4, 40})
        {
            const std::unique_ptr<CTreeGeometryKit> pKit = MakeKit(100, nFrames);
            CRisingFrames frames(nFrames, [] {});
            pKit->Geometry().SetFrameSource(&frames);
            CAllocationMeter meter;
            ASSERT_TRUE(writer.fnExport(pKit->Geometry(), m_folder.FilePathUtf8(writer.szFile)));
            vecPeaks.push_back(meter.GetPeakBytes());
        }
        EXPECT_LT(double(vecPeaks[1]), 1.25 * double(vecPeaks[0])) << vecPeaks[0] << " " << vecPeaks[1];
    }
}
