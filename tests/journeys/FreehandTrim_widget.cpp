// A user opens a trunk edited by hand (trimmed at 60 % of its length, its upper half bent, one click placement
// carrying a short branch) with File > Open: the view shows the cut, bent trunk with its branch. The user trims
// the trunk further in the window, sees it shorten, and Edit > Undo brings the first cut back. File > Save As
// to a new name, close, and the saved file opened again looks the same, with the same bends, clicks and trim.
#include "FreehandTrunk.h"
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/NodeEditData.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <cstddef>
#include <cstring>

using FreehandTrimJourney = CJourneyTest;

namespace
{
CBranchNode* FindTrunk(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->m_vecNodes.size() == 1 && pGenerator->m_vecNodes.front()->GetParentNode() == model.m_pRootNode)
            if (auto* pTrunk = dynamic_cast<CBranchNode*>(pGenerator->m_vecNodes.front()))
                return pTrunk;
    return nullptr;
}

// What the model file keeps of the trunk's free-hand record.
struct SFreehandState
{
        std::vector<SFreehandBend> m_vecBends;
        int m_nBendIndex = 0;
        std::vector<SClickPlacement> m_vecClicks;
        float m_fTrimDistance = 0.0f;
        float m_fTrimScale = 0.0f;
        int m_nTrimStyle = 0;

        explicit SFreehandState(const SNodeEditData& sData)
            : m_vecBends(sData.m_vecBends), m_nBendIndex(sData.m_nCurrentBendIndex), m_vecClicks(sData.m_vecClicks),
              m_fTrimDistance(sData.m_fDistanceAlongSampledSpine), m_fTrimScale(sData.m_fLengthScale),
              m_nTrimStyle(sData.nTrimStyle)
        {
        }
        bool operator==(const SFreehandState& other) const
        {
            // Field by field: the records' padding holds nothing.
            const auto sameBend = [](const SFreehandBend& a, const SFreehandBend& b) {
                return std::memcmp(&a, &b, offsetof(SFreehandBend, m_bTwist)) == 0 && a.m_bTwist == b.m_bTwist &&
                       a.m_bShift == b.m_bShift;
            };
            const auto sameClick = [](const SClickPlacement& a, const SClickPlacement& b) {
                return std::memcmp(&a, &b, offsetof(SClickPlacement, m_bOnSurface)) == 0 &&
                       a.m_bOnSurface == b.m_bOnSurface;
            };
            return std::equal(m_vecBends.begin(), m_vecBends.end(), other.m_vecBends.begin(), other.m_vecBends.end(),
                              sameBend) &&
                   m_nBendIndex == other.m_nBendIndex &&
                   std::equal(m_vecClicks.begin(), m_vecClicks.end(), other.m_vecClicks.begin(),
                              other.m_vecClicks.end(), sameClick) &&
                   m_fTrimDistance == other.m_fTrimDistance && m_fTrimScale == other.m_fTrimScale &&
                   m_nTrimStyle == other.m_nTrimStyle;
        }
};

// Whether the pixels around the point differ from the view's background (its top left corner).
bool ShowsTreeAround(const QImage& image, const std::optional<QPoint>& pt)
{
    if (!pt)
        return false;
    const QColor background(image.pixel(2, 2));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const QPoint q = *pt + QPoint(dx, dy);
            if (!image.rect().contains(q))
                continue;
            const QColor c(image.pixel(q));
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                30)
                return true;
        }
    return false;
}
// The tree's own pixels: the bark's light and shaded tones (red above blue), never the blue sky, the ground or
// its grid.
bool IsTreePixel(QRgb rgb)
{
    return qRed(rgb) > 110 && qRed(rgb) >= qBlue(rgb);
}

// Pixels that are the tree's in one picture and not in the other.
int CountTreeChanges(const QImage& first, const QImage& second)
{
    int nCount = 0;
    for (int y = 0; y < std::min(first.height(), second.height()); ++y)
        for (int x = 0; x < std::min(first.width(), second.width()); ++x)
            nCount += IsTreePixel(first.pixel(x, y)) != IsTreePixel(second.pixel(x, y)) ? 1 : 0;
    return nCount;
}
} // namespace

TEST_F(FreehandTrimJourney, TrimBendAndClickSurviveUndoSavingAndReopening)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/freehand-trim";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/freehand.gvm").absoluteFilePath();
    const QString strCopy = QFileInfo(strFolder + "/freehand copy.gvm").absoluteFilePath();
    QFile::remove(strCopy);
    SFreehandTrunk sFacts;
    std::string strError;
    ASSERT_TRUE(WriteFreehandTrunkModelFile(strModel.toStdString(), strError, &sFacts)) << strError;
    const float L = sFacts.m_fSpineLength;

    CTreeWindow* pWindow = OpenModelFile(strModel);
    ASSERT_NE(pWindow, nullptr);
    // The tree's pixels are told by their red from the view's plain colour, not from the warm ambient sky.
    pWindow->m_DisplaySystem.m_nBackgroundStyle = 1;
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);

    // The model read: the trunk carries its bend, click and trim, and the clicked branch grew from the click.
    CBranchNode* pTrunk = FindTrunk(ActiveModel());
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pTrunk->m_pEditData, nullptr);
    const SFreehandState sRead(*pTrunk->m_pEditData);
    ASSERT_EQ(sRead.m_vecBends.size(), 1u);
    EXPECT_EQ(sRead.m_nBendIndex, 1);
    ASSERT_EQ(sRead.m_vecClicks.size(), 1u);
    EXPECT_EQ(sRead.m_vecClicks[0].m_nGroup, 1);
    EXPECT_EQ(sRead.m_nTrimStyle, 0);
    EXPECT_FLOAT_EQ(sRead.m_fTrimDistance, SFreehandTrunk::c_fTrimFraction * L);
    CGenerator* pClicked = FindGeneratorByName(ActiveModel(), "Clicked");
    ASSERT_NE(pClicked, nullptr);
    ASSERT_EQ(pClicked->m_vecNodes.size(), 1u);
    EXPECT_EQ(pClicked->m_vecNodes.front()->GetParentNode(), pTrunk);

    // The picture: tree colours at the cut tip and on the clicked branch, background where the tip was.
    const std::vector<SFrameVertex>& vecRings = pTrunk->m_sSkin.m_vecRings;
    ASSERT_GE(vecRings.size(), 2u);
    const SFrameVertex sTip = vecRings.back();
    EXPECT_NEAR(sTip.m_vecPosition.z, SFreehandTrunk::c_fTrimFraction * L, sFacts.m_fRingSpacing);
    EXPECT_GT(sTip.m_vecPosition.x * sFacts.m_vecBendTarget.x + sTip.m_vecPosition.y * sFacts.m_vecBendTarget.y, 0.3f)
        << "the bend does not lean the trunk toward its target";
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    const auto ShowsTreeAt = [this](const C3dDisplaySystem& display, const QImage& image, const OxaVec3& p) {
        return ShowsTreeAround(image, ProjectToView(display, image, p));
    };
    const OxaVec3 vecBelowTip = sTip.m_vecPosition - sTip.m_vecAxisC * (0.25f * sFacts.m_fRingSpacing);
    EXPECT_TRUE(ShowsTreeAt(view, opened, vecBelowTip));
    EXPECT_FALSE(ShowsTreeAt(view, opened, OxaVec3(0.0f, 0.0f, 0.95f * L)));
    auto* pChild = dynamic_cast<CBranchNode*>(pClicked->m_vecNodes.front());
    ASSERT_NE(pChild, nullptr);
    ASSERT_GE(pChild->m_sSkin.m_vecRings.size(), 2u);
    const std::vector<SFrameVertex>& vecChildRings = pChild->m_sSkin.m_vecRings;
    EXPECT_TRUE(ShowsTreeAt(view, opened, vecChildRings[vecChildRings.size() - 2].m_vecPosition));

    // A further trim in the window shortens the trunk; Edit > Undo brings the first cut back.
    pTrunk->ApplyTrim(0, 0, 0.3f * L, 0.0f);
    g_pSysApp->InvalidateGeneration(true, false);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage trimmed = GrabView();
    SaveStep("2-trimmed-further", trimmed);
    EXPECT_FALSE(ShowsTreeAt(view, trimmed, vecBelowTip));
    EXPECT_TRUE(Main().actionUndo->text().startsWith(QStringLiteral("Undo trim")))
        << Main().actionUndo->text().toStdString();
    Main().actionUndo->trigger();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage undone = GrabView();
    SaveStep("3-undone", undone);
    pTrunk = FindTrunk(ActiveModel());
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pTrunk->m_pEditData, nullptr);
    EXPECT_TRUE(SFreehandState(*pTrunk->m_pEditData) == sRead) << "undo did not bring back the bend, click and trim";
    EXPECT_TRUE(ShowsTreeAt(view, undone, vecBelowTip));
    // The same tree as first shown (the edit leaves the trunk selected, which changes the ground's drawing).
    const int nTreePixels = CountPixelsWhere(opened, IsTreePixel);
    EXPECT_GT(nTreePixels, 1000);
    EXPECT_GT(CountTreeChanges(opened, trimmed), nTreePixels / 4);
    EXPECT_LT(CountTreeChanges(opened, undone), nTreePixels / 100);

    // File > Save As, close, open the copy: the same picture and the same free-hand record.
    Main().SetFileChooser([strCopy](MainWindow::EFileChoice, QWidget*, const QString&, const QString&, const QString&) {
        return QStringList{strCopy};
    });
    Main().actionSaveAs->trigger();
    ASSERT_TRUE(QFileInfo::exists(strCopy));
    Main().actionClose->trigger();
    Pause(200);
    CTreeWindow* pReopened = OpenModelFile(strCopy);
    ASSERT_NE(pReopened, nullptr);
    pReopened->m_DisplaySystem.m_nBackgroundStyle = 1;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage reopened = GrabView();
    SaveStep("4-reopened", reopened);
    CBranchNode* pReopenedTrunk = FindTrunk(pReopened->GetTreeModel());
    ASSERT_NE(pReopenedTrunk, nullptr);
    ASSERT_NE(pReopenedTrunk->m_pEditData, nullptr);
    EXPECT_TRUE(SFreehandState(*pReopenedTrunk->m_pEditData) == sRead);
    ASSERT_EQ(opened.size(), reopened.size());
    EXPECT_LT(CountTreeChanges(opened, reopened), nTreePixels / 100);
    // The whole picture as it was saved, but for the status line's timings.
    const QRect rectAboveStatus(0, 0, opened.width(), opened.height() - 30);
    EXPECT_LT(CountChangedPixels(undone.copy(rectAboveStatus), reopened.copy(rectAboveStatus)),
              opened.width() * opened.height() / 500);
    EXPECT_TRUE(m_vecBoxTexts.empty()) << m_vecBoxTexts.front().toStdString();
}
