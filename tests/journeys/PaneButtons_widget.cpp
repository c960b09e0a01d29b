// A user selects the sample tree's branch generator and works with the pane's buttons: the overlay's
// "SELECTED" panel counts the generator at once and the ground grid keeps its colour; the seed rows' dice
// buttons show their icons clearly; a curve row's variance button opens the variance settings, a typed variance
// reaches the generator, the tree is computed again and one undo step takes it back.
#include "JourneyFixture.h"
#include "PaneJourneyKit.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/StiNumber.h"
#include "property_pane/StiSpline.h"
#include "property_pane/SplineButton.h"
#include "property_pane/VarianceSettingsDialog.h"
#include "shell/mainwindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/DoubleSpinBox.h"

#include <QPushButton>
#include <QTest>
#include <map>

namespace
{
class PaneButtonsJourney : public CJourneyTest
{
    protected:
        // The sample's branch generator, selected by a click on its box in the generation editor; null when the
        // box was not found under the mouse or the click did not select it.
        CGenerator* SelectBranches()
        {
            auto* pBranches = const_cast<CGenerator*>(FindNamedGenerator(ActiveModel(), "Branches"));
            const std::optional<QPoint> ptBox =
                pBranches != nullptr ? PointAtGenerator(pBranches, false) : std::nullopt;
            if (!ptBox.has_value())
                return nullptr;
            Click(GenerationEditor()->m_pwGL, *ptBox);
            return QTest::qWaitFor([pBranches] { return pBranches->IsSelected(); }, 10000) ? pBranches : nullptr;
        }
        // Pixels of a button's picture far brighter or darker than its most common colour (its face): the ink
        // of its icon and text.
        static int IconInk(const QImage& button);
};

// Yellow as the selection highlight draws it.
bool IsYellow(QRgb rgb)
{
    return qRed(rgb) > 170 && qGreen(rgb) > 170 && qBlue(rgb) < 90 && std::abs(qRed(rgb) - qGreen(rgb)) < 40;
}

int Luminance(QRgb rgb)
{
    return (qRed(rgb) * 299 + qGreen(rgb) * 587 + qBlue(rgb) * 114) / 1000;
}

// The most frequent colour of the picture.
QRgb CommonColour(const QImage& image)
{
    std::map<QRgb, int> mapCounts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++mapCounts[image.pixel(x, y) & 0xffffffu];
    return std::max_element(mapCounts.begin(), mapCounts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

int PaneButtonsJourney::IconInk(const QImage& button)
{
    const int nFace = Luminance(CommonColour(button));
    return CountPixelsWhere(button, [nFace](QRgb c) { return std::abs(Luminance(c) - nFace) > 90; });
}

// The pane, once it shows rows for the branch generator.
CPropertyBar* WaitForGeneratorRows(MainWindow& main)
{
    auto* pPane = main.findChild<CPropertyBar*>();
    if (pPane == nullptr ||
        !QTest::qWaitFor([&] { return FindRow(*pPane, "Frequency", "Classic") != nullptr; }, 10000))
        return nullptr;
    return pPane;
}
} // namespace

TEST_F(PaneButtonsJourney, SelectingAGeneratorCountsItAndLeavesTheGridAlone)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);
    EXPECT_TRUE(OverlayShows(*pWindow, "POLYGONS - MODEL"));
    const long nModelBranches = StatisticsCount(*pWindow, "branches:");
    ASSERT_GT(nModelBranches, 0);

    // The user clicks the branch generator in the generation editor; nothing is edited.
    ASSERT_NE(SelectBranches(), nullptr) << "the branch generator was not selected";
    ASSERT_TRUE(WaitUntilSettled());
    const QImage selected = GrabView();
    SaveStep("2-selected", selected);
    SaveStep("2-selected-window", GrabWindow());

    // The panel counts the selected generator's branches at once: more than none, fewer than the whole tree's.
    EXPECT_TRUE(OverlayShows(*pWindow, "POLYGONS - SELECTED"));
    const long nSelectedBranches = StatisticsCount(*pWindow, "branches:");
    EXPECT_GT(nSelectedBranches, 0) << "the SELECTED panel shows no branches";
    EXPECT_LT(nSelectedBranches, nModelBranches);
    EXPECT_EQ(nSelectedBranches, model.m_sStatistics[1].m_anKindCounts[0] + model.m_sStatistics[1].m_anKindCounts[1]);

    // The ground in front of the tree (a band above the status line) shows the grid as before: no yellow, and
    // hardly a pixel changed (the selection's highlight lies on the branches above it).
    const QRect rectGround(0, selected.height() * 7 / 10, selected.width(), selected.height() / 5);
    SaveStep("3-ground", selected.copy(rectGround));
    EXPECT_LT(CountPixelsWhere(selected, IsYellow, rectGround), CountPixelsWhere(opened, IsYellow, rectGround) + 20)
        << "the grid took the highlight colour";
    EXPECT_LT(CountChangedPixels(opened.copy(rectGround), selected.copy(rectGround), 24), rectGround.width() / 4);
    // The highlight itself is there, on the branches.
    EXPECT_GT(CountPixelsWhere(selected, IsYellow), 200);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(PaneButtonsJourney, SeedButtonsShowTheirIconsClearly)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    ASSERT_NE(SelectBranches(), nullptr);
    CPropertyBar* pPane = WaitForGeneratorRows(Main());
    ASSERT_NE(pPane, nullptr) << "the pane shows no rows of the branch generator";

    // The first seed row of the generator: its dice button, scrolled into view.
    QWidget* pControl = nullptr;
    auto seedButton = [&]() -> QWidget* {
        for (const auto& [strPath, pItem] : pPane->m_mapRows)
            if (auto* pRow = qobject_cast<CStiNumber*>(pItem);
                pRow != nullptr && pRow->m_pRandomizeButton != nullptr && pRow->m_pRandomizeButton->isVisible() &&
                pPane->m_pToolbox->viewport()->rect().contains(pRow->m_pRandomizeButton->geometry()))
                return pRow->m_pRandomizeButton; // wholly inside the pane's view
        return nullptr;
    };
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, seedButton)) << "no seed row shows its button";
    auto* pButton = qobject_cast<QPushButton*>(pControl);
    ASSERT_NE(pButton, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage window = GrabWindow();
    SaveStep("1-seed-row", window);
    const QRect rectButton(pButton->mapTo(&Main(), QPoint(0, 0)), pButton->size());
    const QImage button = window.copy(rectButton);
    SaveStep("2-seed-button", button.scaled(button.size() * 4));

    // The icon's ink stands out from the button's face: a clear share of the button's pixels differs from its
    // most common colour by a wide margin of brightness.
    EXPECT_GT(IconInk(button), 12) << "the dice icon is not visible on its button";
    // So does the generation dock's "Randomize" ribbon button's.
    QPushButton* pRibbon = nullptr;
    for (QPushButton* pCandidate : Main().findChildren<QPushButton*>(QStringLiteral("RibbonButton")))
        if (pCandidate->text() == QStringLiteral("Randomize") && pCandidate->isVisible())
            pRibbon = pCandidate;
    ASSERT_NE(pRibbon, nullptr);
    const QImage ribbon = window.copy(QRect(pRibbon->mapTo(&Main(), QPoint(0, 0)), pRibbon->size()));
    SaveStep("3-ribbon-randomize", ribbon.scaled(ribbon.size() * 2));
    // The icon is left of the text: the button's start, as wide as an icon.
    EXPECT_GT(IconInk(ribbon.copy(0, 0, pRibbon->iconSize().width() * ribbon.width() / pRibbon->width() + 4,
                                  ribbon.height())),
              12)
        << "the ribbon button's icon is not visible";
    // The icon's tint itself is far from the button's face colour.
    EXPECT_EQ(pButton->icon().name(), QStringLiteral("dice-five"));
    const QImage icon = pButton->icon().pixmap(QSize(32, 32)).toImage();
    int nDarkOrLight = 0;
    const int nButtonFace = Luminance(pButton->palette().color(QPalette::Button).rgb());
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == 255)
                nDarkOrLight += std::abs(Luminance(icon.pixel(x, y)) - nButtonFace) > 120;
    EXPECT_GT(nDarkOrLight, 20);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(PaneButtonsJourney, TheVarianceDialogOpensFromARowAndChangesTheVariance)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    ASSERT_NE(SelectBranches(), nullptr);
    CPropertyBar* pPane = WaitForGeneratorRows(Main());
    ASSERT_NE(pPane, nullptr);

    // The "Frequency" row shows its variance button and its curve buttons.
    QWidget* pControl = nullptr;
    auto varianceButton = [&]() -> QWidget* {
        auto* pRow = qobject_cast<CStiSpline*>(FindRow(*pPane, "Frequency", "Classic"));
        return pRow != nullptr ? pRow->m_pVarianceButton : nullptr;
    };
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, varianceButton)) << "the Frequency row shows no variance button";
    auto* pRow = qobject_cast<CStiSpline*>(FindRow(*pPane, "Frequency", "Classic"));
    auto* pFrequency = static_cast<CSplineProperty*>(pRow->m_vecProperties.front());
    ASSERT_TRUE(pFrequency->HasOption(CSplineProperty::eOptionHasParentCurves));
    ASSERT_NE(pRow->m_pParentCurveButton, nullptr);
    EXPECT_TRUE(pRow->m_pParentCurveButton->isVisible());
    const float fVarianceBefore = pFrequency->m_fVariance;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-frequency-row", GrabWindow());
    const int32_t nFinishesBefore = model.m_nFinishCount;

    // A click on the variance button opens the variance settings for the row's curve.
    QTest::mouseClick(pControl, Qt::LeftButton);
    CVarianceSettingsDialog* pDialog = CVarianceSettingsDialog::GetShared();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pDialog] { return pDialog->isVisible(); }, 10000)) << "no variance dialog";
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Variance Settings"));
    EXPECT_EQ(pDialog->parent(), &Main());
    ASSERT_EQ(pDialog->m_vecProperties.size(), 1u);
    EXPECT_EQ(pDialog->m_vecProperties.front(), pFrequency);
    CDoubleSpinBox* pField = pDialog->m_pUi->m_pwVariance;
    EXPECT_NEAR(pField->value(), fVarianceBefore, 1e-3);
    SaveStep("2-variance-dialog", pDialog->grab().toImage());

    // The user types a new variance and presses Return, which also closes the pop-up.
    const float fNew = fVarianceBefore > 2.5f ? 1.0f : 4.0f;
    QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pField, QString::number(static_cast<int>(fNew)));
    QTest::keyClick(pField, Qt::Key_Return);
    EXPECT_FLOAT_EQ(pFrequency->m_fVariance, fNew);
    ASSERT_TRUE(QTest::qWaitFor([pDialog] { return !pDialog->isVisible(); }, 10000));

    // One undo step for the generator, the tree computed again and drawn, and the button tells the variance.
    CTreeDocument* pDocument = Main().GetActiveTreeDocument();
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(pDocument->GetUndoStack()), "Variance edit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_nFinishCount > nFinishesBefore; }, 60000))
        << "no computation after the variance edit";
    ASSERT_TRUE(WaitUntilSettled());
    const QImage edited = GrabView();
    SaveStep("3-variance-edited", edited);
    SaveStep("3-variance-edited-window", GrabWindow());
    EXPECT_GT(CountChangedPixels(before, edited), 500) << "the tree looks as before";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pRow->m_pVarianceButton->text() == CStiSpline::VarianceButtonText(fNew); },
                                10000))
        << pRow->m_pVarianceButton->text().toStdString();

    // Undo takes the variance back.
    const std::string strFrequency = pFrequency->GetName();
    ASSERT_TRUE(pDocument->Undo());
    const CGenerator* pRestored = FindNamedGenerator(model, "Branches");
    ASSERT_NE(pRestored, nullptr);
    auto* pUndone = dynamic_cast<CSplineProperty*>(pRestored->FindProperty(strFrequency));
    ASSERT_NE(pUndone, nullptr);
    EXPECT_FLOAT_EQ(pUndone->m_fVariance, fVarianceBefore);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
