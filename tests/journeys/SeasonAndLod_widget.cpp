// A user opens the sample tree and presses the ribbon's "Season": the season selector shows over the view with
// its labels above the slider, and ">" moves the slider to the next label, the model's season following. Then
// "LOD" shows the "Resolution / LOD" pop-up below its button; "Draft" gives the model the coarsest resolution,
// the tree is computed again and the LOD button shows the draft icon.
#include "JourneyFixture.h"
#include "model/TimelineData.h"
#include "model/TreeModel.h"
#include "property_pane/ResolutionSelector.h"
#include "property_pane/SeasonSelector.h"
#include "property_pane/Sliders.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using SeasonAndLodJourney = CJourneyTest;

namespace
{
QPoint SeasonJourneyCentre(const QWidget* pWidget)
{
    return pWidget->rect().center();
}

// The whole screen: the pop-ups are windows of their own, which a grab of the main window leaves out.
QImage GrabScreenWithPopups()
{
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}
} // namespace

TEST_F(SeasonAndLodJourney, TheSeasonSelectorStepsToTheNextLabelAndDraftCoarsensTheTree)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    CTreeModel& model = ActiveModel();
    SaveStep("1-opened", GrabWindow());

    // The ribbon's "Season": the pop-up opens below its button, over the view, loaded from the model.
    ASSERT_NE(pWindow->m_pSeasonButton, nullptr);
    Click(pWindow->m_pSeasonButton, SeasonJourneyCentre(pWindow->m_pSeasonButton));
    CSeasonSelector* pSeason = pWindow->m_pSeasonSelector.data();
    ASSERT_NE(pSeason, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pSeason]() { return pSeason->isVisible(); }, 5000));
    const QWidget* pArea = Main().GetMdiArea();
    const QRect rectTab(pArea->mapToGlobal(QPoint(0, 0)), pArea->size());
    EXPECT_TRUE(rectTab.intersects(pSeason->frameGeometry())) << "the selector stands over the tree's tab";
    const STimelineData& sTimeline = model.m_sTimelineData;
    const std::vector<SSeasonLabel> vecLabels = sTimeline.m_vecSeasonLabels;
    ASSERT_FALSE(vecLabels.empty());
    ASSERT_EQ(pSeason->m_vecLabelButtons.size(), vecLabels.size());
    for (size_t i = 0; i < vecLabels.size(); ++i)
    {
        EXPECT_EQ(pSeason->m_vecLabelButtons[i]->text().toStdString(), vecLabels[i].m_strName);
        EXPECT_TRUE(pSeason->m_vecLabelButtons[i]->isVisible());
    }
    CClickSlider* pSlider = pSeason->m_pForm->m_pwSeasonSlider;
    EXPECT_EQ(pSlider->value(), static_cast<int>(sTimeline.m_fSeason * 10000.0f + 0.5f));
    // The labels stand above the slider, in position order from left to right.
    const QRect rectSlider = pSlider->geometry();
    for (size_t i = 0; i < vecLabels.size(); ++i)
    {
        EXPECT_LT(pSeason->m_vecLabelButtons[i]->geometry().bottom(), rectSlider.top());
        if (i > 0)
        {
            EXPECT_LE(pSeason->m_vecLabelButtons[i - 1]->geometry().center().x(),
                      pSeason->m_vecLabelButtons[i]->geometry().center().x());
        }
    }
    SaveStep("2-season-selector", GrabScreenWithPopups());

    // ">" goes to the first label beyond the season (the first again past the last one).
    const float fBefore = sTimeline.m_fSeason;
    const SSeasonLabel* pExpected = &vecLabels.front();
    for (const SSeasonLabel& sLabel : vecLabels)
        if (sLabel.m_fPosition >= fBefore + 0.001f)
        {
            pExpected = &sLabel;
            break;
        }
    const int nExpected = static_cast<int>(pExpected->m_fPosition * 10000.0f + 0.5f);
    const QImage before = pSeason->grab().toImage();
    Click(pSeason->m_pForm->m_pNext, SeasonJourneyCentre(pSeason->m_pForm->m_pNext));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pSlider->value() == nExpected; }, 5000)) << pExpected->m_strName;
    EXPECT_FLOAT_EQ(sTimeline.m_fSeason, nExpected / 10000.0f);
    const QImage after = pSeason->grab().toImage();
    EXPECT_GT(CountChangedPixels(before, after), 20) << "the slider's handle moved";
    SaveStep("3-next-label", GrabScreenWithPopups());
    pSeason->hide();
    ASSERT_TRUE(WaitUntilSettled());

    // "LOD": the pop-up shows below its button with the model's level checked.
    ASSERT_NE(pWindow->m_pLodButton, nullptr);
    const QImage lodButtonBefore = pWindow->m_pLodButton->grab().toImage();
    Click(pWindow->m_pLodButton, SeasonJourneyCentre(pWindow->m_pLodButton));
    CResolutionSelector* pLod = pWindow->m_pResolutionSelector.data();
    ASSERT_NE(pLod, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pLod]() { return pLod->isVisible(); }, 5000));
    EXPECT_EQ(pLod->windowTitle(), "Resolution / LOD");
    const QPoint ptBelowButton = pWindow->m_pLodButton->mapToGlobal(pWindow->m_pLodButton->rect().bottomLeft());
    EXPECT_LE(std::abs(pLod->frameGeometry().top() - ptBelowButton.y()), 30);
    EXPECT_EQ(pLod->m_pForm->m_pHigh->isChecked(), model.m_fResolution == 0.0f);
    EXPECT_FALSE(pLod->m_pForm->m_pDraft->isChecked());
    SaveStep("4-resolution-popup", GrabScreenWithPopups());
    const QImage viewBefore = GrabView();

    // "Draft": the coarsest resolution, computed and drawn; the button's icon changes.
    Click(pLod->m_pForm->m_pDraft, SeasonJourneyCentre(pLod->m_pForm->m_pDraft));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return model.m_fResolution == 1.0f; }, 5000));
    EXPECT_TRUE(pLod->m_pForm->m_pDraft->isChecked());
    ASSERT_TRUE(WaitUntilSettled());
    const QImage lodButtonAfter = pWindow->m_pLodButton->grab().toImage();
    ASSERT_EQ(lodButtonBefore.size(), lodButtonAfter.size());
    EXPECT_GT(CountChangedPixels(lodButtonBefore, lodButtonAfter), 5) << "the LOD button shows another icon";
    EXPECT_EQ(pWindow->m_pLodButton->icon().name(), "res-draft");
    const QImage viewAfter = GrabView();
    EXPECT_GT(CountChangedPixels(viewBefore, viewAfter), 50) << "the coarser tree is drawn";
    SaveStep("5-draft", GrabScreenWithPopups());
}
