// A user opens the large benchmark tree, which lies flat along +X and half below the ground, and looks for it:
// the view shows it as opened, after an orbit, after zooming out far and after the ribbon's "Zoom". A model whose
// stored camera looks away from its tree opens framed on the tree. The tree's pixels are those that change when
// the tree is hidden in the same view.
#include "JourneyFixture.h"
#include "ModelFileText.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBox.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace LargeModelVisibleJourneyTest
{
QString SamplePath(const char* szFile)
{
    return QFileInfo(QCoreApplication::applicationDirPath() + "/../samples/" + szFile).absoluteFilePath();
}

// The current perspective camera's distance from its pivot.
float CameraDistance(CTreeWindow& window)
{
    C3dDisplaySystem& view = window.m_DisplaySystem;
    auto* pCamera = dynamic_cast<C3dCamera*>(view.m_apProjections[view.m_nCurrentViewport]->GetCamera());
    if (pCamera == nullptr)
        return -1.0f;
    OxaMatrix4 mat;
    pCamera->GetMatrix(mat);
    return (OxaVec3(mat.m[12], mat.m[13], mat.m[14]) - pCamera->GetNavigation()->GetPivot()).Length();
}

// The text of the file with the first occurrence after szAfter of each element's value replaced.
std::string WithElementValues(std::string strText, const std::string& strAfter,
                              const std::vector<std::pair<std::string, std::string>>& vecValues)
{
    const size_t nFrom = strText.find(strAfter);
    if (nFrom == std::string::npos)
        return {};
    for (const auto& [strName, strValue] : vecValues)
    {
        const std::string strOpen = "<" + strName + ">";
        const size_t nStart = strText.find(strOpen, nFrom);
        const size_t nEnd = strText.find("</" + strName + ">", nStart);
        if (nStart == std::string::npos || nEnd == std::string::npos)
            return {};
        strText.replace(nStart + strOpen.size(), nEnd - nStart - strOpen.size(), strValue);
    }
    return strText;
}

class LargeModelVisibleJourney : public CJourneyTest
{
    protected:
        static constexpr int c_nStatusLine = 40;

        // The pixels of the view that change when the tree is hidden: the tree as the user sees it. Both pictures
        // are kept as steps.
        int TreePixels(const char* szStep)
        {
            CTreeModel& model = ActiveModel();
            const QImage shown = GrabView();
            model.SetHidden(true);
            const QImage hidden = GrabView();
            model.SetHidden(false);
            SaveStep(szStep, shown);
            SaveStep((std::string(szStep) + "-tree-hidden").c_str(), hidden);
            if (shown.isNull() || shown.size() != hidden.size() || shown.height() <= c_nStatusLine)
                return -1;
            // The status line at the foot of the view shows the frame's draw time, which differs between the two.
            const QRect rectScene(0, 0, shown.width(), shown.height() - c_nStatusLine);
            return CountChangedPixels(shown.copy(rectScene), hidden.copy(rectScene), 12);
        }
};

TEST_F(LargeModelVisibleJourney, TheLargeBenchmarkTreeShowsOpenedOrbitedZoomedOutAndAfterZoom)
{
    CTreeWindow* pWindow = OpenModelFile(SamplePath("benchmark/large.gvm"));
    ASSERT_NE(pWindow, nullptr);
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    const OxaBox& box = ActiveModel().GetBoundingBox();
    ASSERT_TRUE(box.IsValid());
    const float fLongest = GetBoxLongestExtent(box);
    ASSERT_GT(fLongest, 50.0f); // the tree reaches far beyond the 100 units of a default far plane from the eye

    // As opened: the stored camera sat on its pivot, so the view was framed on the tree. The whole tree shows,
    // not only the part of its near end that lies within 100 units of the eye (some 150 pixels here).
    EXPECT_GT(TreePixels("1-opened"), 600);
    EXPECT_GT(CameraDistance(*pWindow), 1.5f * fLongest);

    // An orbit with the left button.
    const QPoint ptCentre = pView->rect().center();
    Drag(pView, Qt::LeftButton, ptCentre, ptCentre + QPoint(160, 90));
    EXPECT_GT(TreePixels("2-orbited"), 600);

    // Zoomed out with the wheel until the tree is some 500 units away: small, but still there.
    for (int i = 0; i < 40 && CameraDistance(*pWindow) < 500.0f; ++i)
        Wheel(pView, ptCentre, 1);
    ASSERT_GE(CameraDistance(*pWindow), 500.0f);
    EXPECT_GT(TreePixels("3-zoomed-out"), 100);

    // The ribbon's "Zoom" frames the whole tree again.
    QPushButton* pZoom = nullptr;
    for (QPushButton* pButton : Main().findChildren<QPushButton*>())
        if (pButton->isVisible() && pButton->text() == "Zoom")
            pZoom = pButton;
    ASSERT_NE(pZoom, nullptr) << "no Zoom button in the ribbon";
    Click(pZoom, pZoom->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return CameraDistance(*pWindow) < 3.0f * fLongest; }, 5000));
    EXPECT_GT(TreePixels("4-zoom"), 600);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(LargeModelVisibleJourney, AStoredCameraTurnedAwayFromTheTreeOpensFramedOnIt)
{
    // The small benchmark tree with its perspective camera placed 300 units off to the side, looking down on
    // empty ground.
    const std::string strText = ReadModelFileText(SamplePath("benchmark/small.gvm").toStdString());
    ASSERT_FALSE(strText.empty());
    const std::string strAway = WithElementValues(strText, "<Projection_Upper_Right>",
                                                  {{"m_vecPivot_0", "300"},
                                                   {"m_vecPivot_1", "300"},
                                                   {"m_vecCameraToPivot_2", "50"},
                                                   {"transform_3_0", "300"},
                                                   {"transform_3_1", "300"},
                                                   {"transform_3_2", "50"}});
    ASSERT_FALSE(strAway.empty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath("turned_away.gvm");
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(strAway.data(), qint64(strAway.size()));
    file.close();

    CTreeWindow* pWindow = OpenModelFile(strPath);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_GT(TreePixels("1-opened"), 600);
    const OxaBox& box = ActiveModel().GetBoundingBox();
    ASSERT_TRUE(box.IsValid());
    EXPECT_LT(CameraDistance(*pWindow), 3.0f * GetBoxLongestExtent(box));
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
} // namespace LargeModelVisibleJourneyTest
