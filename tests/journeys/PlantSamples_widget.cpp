// A user opens each plant of the samples library from the start page's samples list and looks at it: the view
// shows the plant with the colours of its pictures, its bark at the trunk's base and its leaves in the crown.
// With the wind switched on (the pane's Wind shortcut, "Enabled"), two pictures a second apart differ in the
// crown while the trunk's base stands.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiSimpleRows.h"
#include "shell/LaunchDialog.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "wind/Fan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace PlantSamplesJourneyTest
{
struct SPlantView
{
        const char* szFile;
        const char* szBark; // the trunk's colour picture in samples/textures
        const char* szLeaf; // the leaves' (fronds') picture; null: the sample has none
};

// The picture's mean colour over its opaque pixels.
std::optional<std::array<double, 3>> MeanColour(const char* szPicture)
{
    const QImage image(QCoreApplication::applicationDirPath() + "/../samples/textures/" + szPicture);
    if (image.isNull())
        return std::nullopt;
    std::array<double, 3> adSum{};
    double dWeight = 0.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb rgb = image.pixel(x, y);
            const double dAlpha = qAlpha(rgb) / 255.0;
            adSum[0] += dAlpha * qRed(rgb);
            adSum[1] += dAlpha * qGreen(rgb);
            adSum[2] += dAlpha * qBlue(rgb);
            dWeight += dAlpha;
        }
    if (dWeight <= 0.0)
        return std::nullopt;
    for (double& d : adSum)
        d /= dWeight;
    return adSum;
}

// Whether the pixel has the hue of the colour: its shares of red, green and blue within the tolerance of the
// colour's (the light makes it brighter or darker, not another colour). Pixels too dark to tell are not.
bool HasHueOf(QRgb rgb, const std::array<double, 3>& adColour, double dTolerance = 0.06)
{
    const double dSum = qRed(rgb) + qGreen(rgb) + qBlue(rgb);
    const double dColour = adColour[0] + adColour[1] + adColour[2];
    if (dSum < 40.0 || dColour <= 0.0)
        return false;
    return std::abs(qRed(rgb) / dSum - adColour[0] / dColour) <= dTolerance &&
           std::abs(qGreen(rgb) / dSum - adColour[1] / dColour) <= dTolerance &&
           std::abs(qBlue(rgb) / dSum - adColour[2] / dColour) <= dTolerance;
}

class PlantSampleJourney : public CJourneyTest, public ::testing::WithParamInterface<SPlantView>
{
    protected:
        // The user shows the start page (File > Recent files), turns to its samples and double-clicks the
        // sample's row, which carries the model file's thumbnail. The opened tab's tree window, computed and
        // drawn; null when none opened.
        CTreeWindow* OpenFromStartPage(const QString& strFile)
        {
            bool bListed = false;
            bool bThumbnail = false;
            QTimer::singleShot(300, [&] {
                auto* pDialog = qobject_cast<CLaunchDialog*>(QApplication::activeModalWidget());
                if (pDialog == nullptr)
                    return;
                pDialog->m_pSamplesButton->click();
                const QList<QListWidgetItem*> listFound =
                    pDialog->m_pSamplesList->findItems(strFile, Qt::MatchExactly);
                if (listFound.isEmpty())
                {
                    pDialog->reject();
                    return;
                }
                bListed = true;
                bThumbnail = !listFound.front()->icon().isNull();
                pDialog->m_pSamplesList->scrollToItem(listFound.front());
                SaveStep("1-start-page-samples", pDialog->grab().toImage());
                QWidget* pViewport = pDialog->m_pSamplesList->viewport();
                const QPoint ptItem = pDialog->m_pSamplesList->visualItemRect(listFound.front()).center();
                QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, ptItem);
                QTest::mouseDClick(pViewport, Qt::LeftButton, Qt::NoModifier, ptItem);
            });
            Main().actionShow_recent_files->trigger();
            EXPECT_TRUE(bListed) << "the start page lists no " << strFile.toStdString();
            EXPECT_TRUE(bThumbnail) << "its row shows no thumbnail";
            if (Main().GetMdiArea()->subWindowList().size() != 1 || ActiveTreeWindow() == nullptr)
                return nullptr;
            EXPECT_TRUE(QString::fromStdString(ActiveTreeWindow()->GetFilePath()).endsWith(strFile));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(View(), 30000));
            EXPECT_TRUE(WaitUntilSettled()) << "the plant was not computed and drawn";
            return ActiveTreeWindow();
        }

        // The pane's Wind shortcut, then its "Settings:Enabled" box set; true once the wind is so.
        bool SwitchWind(bool bOn)
        {
            CTreeModel& model = ActiveModel();
            CPropertyBar* pPane = PropertyPane();
            if (pPane == nullptr || model.m_pFan == nullptr)
                return false;
            QAbstractButton* pWindShortcut = nullptr;
            for (QAbstractButton* pButton : pPane->findChildren<QAbstractButton*>())
                if (pButton->isVisible() && pButton->text() == "Wind")
                    pWindShortcut = pButton;
            if (pWindShortcut == nullptr)
                return false;
            Click(pWindShortcut, pWindShortcut->rect().center());
            if (!QTest::qWaitFor([&] { return model.m_pFan->IsSelected(); }, 5000))
                return false;
            // The pane shows "Settings:Enabled" as "Main:Enabled", beside the gusting's own "Enabled".
            QWidget* pControl = nullptr;
            if (!ScrollToControl(*pPane, pControl, [&]() -> QWidget* {
                    auto* pRow = qobject_cast<CStiCheckbox*>(FindRow(*pPane, "Enabled", "Main"));
                    const bool bWindRow = pRow != nullptr && !pRow->m_vecProperties.empty() &&
                                          pRow->m_vecProperties.front() == model.m_pFan->m_pEnabled;
                    return bWindRow ? pRow->GetFocusWidget() : nullptr;
                }))
                return false;
            if (model.m_pFan->m_pEnabled->GetClampedBool() != bOn)
                Click(pControl, QPoint(pControl->height() / 2, pControl->height() / 2));
            return QTest::qWaitFor([&] { return model.m_pFan->m_pEnabled->GetClampedBool() == bOn; }, 5000);
        }
};

TEST_P(PlantSampleJourney, OpensFromTheStartPageShowsItsBarkAndLeavesAndSwaysInTheWind)
{
    const SPlantView& sCase = GetParam();
    const std::optional<std::array<double, 3>> bark = MeanColour(sCase.szBark);
    ASSERT_TRUE(bark.has_value()) << sCase.szBark;
    const std::optional<std::array<double, 3>> leaf =
        sCase.szLeaf != nullptr ? MeanColour(sCase.szLeaf) : std::optional<std::array<double, 3>>();
    ASSERT_TRUE(sCase.szLeaf == nullptr || leaf.has_value()) << sCase.szLeaf;

    CTreeWindow* pWindow = OpenFromStartPage(QString::fromUtf8(sCase.szFile));
    ASSERT_NE(pWindow, nullptr) << "the sample did not open";
    CTreeModel& model = ActiveModel();
    ASSERT_FALSE(model.IsWindOn()) << "the sample opens with its wind still";
    // The bark's own colour, not the crown's depth shadow over a conifer's trunk.
    pWindow->SetShadowsEnabled(false);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage opened = GrabView();
    SaveStep("2-opened", opened);
    SaveStep("2-opened-window", GrabWindow());

    // Where the plant is: its box's corners in the view, its trunk's base a little above the ground, its crown
    // the upper part of the box.
    const OxaBox& box = model.GetBoundingBox();
    ASSERT_TRUE(box.IsValid());
    const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
    QRect rectPlant;
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        const OxaVec3 p(nCorner & 1 ? box.m_vecMax.x : box.m_vecMin.x, nCorner & 2 ? box.m_vecMax.y : box.m_vecMin.y,
                        nCorner & 4 ? box.m_vecMax.z : box.m_vecMin.z);
        const std::optional<QPoint> pt = ProjectToView(pWindow->m_DisplaySystem, opened, p);
        ASSERT_TRUE(pt.has_value()) << "a corner of the plant lies outside the view";
        rectPlant = rectPlant.isNull() ? QRect(*pt, QSize(1, 1)) : rectPlant.united(QRect(*pt, QSize(1, 1)));
    }
    CGenerator* pTrunk = FindTrunkGenerator(model);
    ASSERT_TRUE(pTrunk != nullptr && !pTrunk->m_vecNodes.empty() && pTrunk->m_vecNodes.front() != nullptr);
    OxaVec3 vecBase = pTrunk->m_vecNodes.front()->GetPosition();
    vecBase.z += 0.04f * fHeight;
    const std::optional<QPoint> ptBase = ProjectToView(pWindow->m_DisplaySystem, opened, vecBase);
    ASSERT_TRUE(ptBase.has_value());
    const QRect rectBase = QRect(*ptBase - QPoint(2, 2), QSize(5, 5)).intersected(opened.rect());
    const QRect rectCrown =
        QRect(rectPlant.left(), rectPlant.top(), rectPlant.width(), rectPlant.height() * 6 / 10).intersected(
            opened.rect());

    // Its bark at the trunk's base, its leaves in the crown.
    const auto isBark = [&](QRgb rgb) { return HasHueOf(rgb, *bark); };
    EXPECT_GE(CountPixelsWhere(opened, isBark, rectBase), rectBase.width() * rectBase.height() / 2)
        << "the trunk's base does not show its bark";
    if (leaf.has_value())
    {
        const auto isLeaf = [&](QRgb rgb) { return HasHueOf(rgb, *leaf); };
        EXPECT_GT(CountPixelsWhere(opened, isLeaf, rectCrown), 400) << "the crown does not show its leaves";
        EXPECT_EQ(CountPixelsWhere(opened, isLeaf, rectBase), 0) << "leaves at the trunk's base";
    }

    // The wind switched on rises over its response time; then two pictures a second apart.
    ASSERT_TRUE(SwitchWind(true)) << "the wind was not switched on";
    ASSERT_TRUE(model.IsWindOn());
    QTest::qWait(3000);
    const QImage windy1 = GrabView();
    SaveStep("3-wind-first", windy1);
    QTest::qWait(1000);
    const QImage windy2 = GrabView();
    SaveStep("4-wind-a-second-later", windy2);
    ASSERT_EQ(windy1.size(), windy2.size());
    EXPECT_GT(CountChangedPixels(windy1.copy(rectCrown), windy2.copy(rectCrown)), 100) << "the crown stands still";
    EXPECT_EQ(CountChangedPixels(windy1.copy(rectBase), windy2.copy(rectBase)), 0) << "the trunk's base moves";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

std::string PlantViewName(const ::testing::TestParamInfo<SPlantView>& info)
{
    const std::string strName = info.param.szFile;
    return strName.substr(0, strName.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Library, PlantSampleJourney,
                         ::testing::Values(SPlantView{"broadleaf.gvm", "bark_rough.png", "leaf_broad.png"},
                                           SPlantView{"conifer.gvm", "bark_rough.png", "needles.png"},
                                           SPlantView{"palm.gvm", "bark_rough.png", "palm_leaflet.png"},
                                           SPlantView{"shrub.gvm", "bark_rough.png", "leaf_broad.png"},
                                           SPlantView{"showcase.gvm", "bark_rough.png", nullptr},
                                           SPlantView{"birch.gvm", "bark_pale.png", "leaf_broad.png"}),
                         PlantViewName);
} // namespace PlantSamplesJourneyTest
