// The curve row's buttons and the variance settings dialog as real widgets: which buttons a curve shows, the
// curve button's miniature, its mixed state and its copy and paste; the dialog's loading, its changes to every
// edited curve with their change passes and the one undo step per object of an opening.
#include "PropertyPaneTestKit.h"
#include "TestArtifacts.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/Sliders.h"
#include "property_pane/SplineButton.h"
#include "property_pane/StiSpline.h"
#include "property_pane/VarianceSettingsDialog.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InterfaceCaches.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
class CurveRowButtons : public ::testing::Test
{
    protected:
        CSplineProperty* AddCurve(CPaneObject& object, uint32_t uiOptions)
        {
            CSplineProperty* pCurve = CSplineProperty::CreateInContainer(object, "Group:Length");
            pCurve->m_uiOptions = uiOptions;
            return pCurve;
        }
        // One curve row under a group for the properties, laid out in the shown toolbox.
        CStiSpline* ShowRow(const std::vector<OxaProperty*>& vecProperties)
        {
            CStiProperty* pGroup = AddGroup<CStiSpline>(m_toolbox, "Group", {"Length"});
            auto* pRow = static_cast<CStiSpline*>(pGroup->m_lstSubItems.front());
            pRow->m_vecProperties = vecProperties;
            m_toolbox.resize(420, 200);
            m_toolbox.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_toolbox, 30000));
            m_toolbox.viewport()->repaint();
            return pRow;
        }
        // Recorded undo steps of the description.
        int UndoSteps(const char* szDescription) const
        {
            int n = 0;
            for (const auto& step : m_sysApp.GetUndoSteps())
                n += step.m_strDescription == szDescription;
            return n;
        }

        CPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CPaneObject m_aObjects[2];
        CScrollableToolbox m_toolbox;
};

// A curve through the points (x, y), with flat tangents.
OxaBezierSpline MakeCurve(std::initializer_list<std::pair<float, float>> points)
{
    OxaBezierSpline curve;
    curve.Reset();
    for (const auto& [x, y] : points)
        curve.AddControlPoint(OxaVec2(x, y), OxaVec2(1.0f, 0.0f), 0.1f);
    return curve;
}
} // namespace

TEST_F(CurveRowButtons, ARowShowsTheButtonsOfItsCurvesOptions)
{
    using P = CSplineProperty;
    const struct
    {
            uint32_t uiOptions;
            bool bVariance, bParent, bProfile;
    } aCases[] = {
        {P::eOptionHasValue, false, false, false},
        {P::eOptionHasValue | P::eOptionHasVariance, true, false, false},
        {P::eOptionHasValue | P::eOptionHasVariance | P::eOptionHasParentCurves, true, true, false},
        {P::eOptionHasValue | P::eOptionHasParentCurves | P::eOptionHasProfile, false, true, true},
    };
    for (const auto& test : aCases)
    {
        m_toolbox.Clear();
        CPaneObject object;
        CStiSpline* pRow = ShowRow({AddCurve(object, test.uiOptions)});
        SCOPED_TRACE(test.uiOptions);
        EXPECT_EQ(pRow->m_pVarianceButton != nullptr, test.bVariance);
        EXPECT_EQ(pRow->m_pParentCurveButton != nullptr, test.bParent);
        EXPECT_EQ(pRow->m_pProfileCurveButton != nullptr, test.bProfile);
        for (CSplineButton* pButton : {pRow->m_pParentCurveButton, pRow->m_pProfileCurveButton})
            if (pButton != nullptr)
            {
                EXPECT_TRUE(pButton->isVisible());
                EXPECT_EQ(pButton->objectName(), QStringLiteral("CurveButton"));
                EXPECT_EQ(pButton->m_bProfile, pButton == pRow->m_pProfileCurveButton);
                // Both sit in the column right of the value band, side by side.
                EXPECT_GT(pButton->geometry().left(), pRow->m_pWidget->geometry().right());
            }
        if (test.bParent && test.bProfile)
        {
            EXPECT_LT(pRow->m_pParentCurveButton->geometry().right(), pRow->m_pProfileCurveButton->geometry().left());
        }
        m_toolbox.Clear();
    }
}

TEST_F(CurveRowButtons, TheMiniatureFollowsTheCurveAndTheMixedStateTheirDifference)
{
    using P = CSplineProperty;
    const uint32_t uiOptions = P::eOptionHasValue | P::eOptionHasParentCurves | P::eOptionHasProfile;
    CSplineProperty* pFirst = AddCurve(m_aObjects[0], uiOptions);
    CSplineProperty* pSecond = AddCurve(m_aObjects[1], uiOptions);
    pFirst->AllocateProfileSpline();
    pSecond->AllocateProfileSpline();
    // A rising profile: 1 - v falls from the top row to the bottom one.
    *pFirst->GetProfileSpline() = MakeCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    const std::vector<int> vecRows = CSplineButton::CurveRows(*pFirst->GetProfileSpline(), false, 30, 20);
    ASSERT_EQ(vecRows.size(), 30u);
    EXPECT_EQ(vecRows.front(), 18);
    EXPECT_EQ(vecRows.back(), 0);
    EXPECT_GT(vecRows[10], vecRows[20]);

    CStiSpline* pRow = ShowRow({pFirst, pSecond});
    ASSERT_NE(pRow->m_pProfileCurveButton, nullptr);
    EXPECT_TRUE(pRow->m_pProfileCurveButton->m_bMixed) << "the profiles differ";
    EXPECT_FALSE(pRow->m_pParentCurveButton->m_bMixed) << "both parent-level curves are the default";
    EXPECT_EQ(pRow->m_pProfileCurveButton->m_vecProperties.size(), 2u);

    // The button paints the first property's curve in the profile colour.
    CSplineButton button;
    button.resize(40, 20);
    button.SetProperties({pFirst}, 1, false);
    const QImage image = button.grab().toImage();
    SaveTestArtifact(image, "profile-button");
    int nCurvePixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            nCurvePixels += c.blue() > c.red() + 20 && c.green() > c.red(); // 0x7c95a4, the plain profile colour
        }
    EXPECT_GT(nCurvePixels, 20);
}

TEST_F(CurveRowButtons, CopyAndPasteOfTheCurveButton)
{
    using P = CSplineProperty;
    const uint32_t uiOptions = P::eOptionHasValue | P::eOptionHasProfile;
    CSplineProperty* pFirst = AddCurve(m_aObjects[0], uiOptions);
    CSplineProperty* pSecond = AddCurve(m_aObjects[1], uiOptions);
    pFirst->AllocateProfileSpline();
    *pFirst->GetProfileSpline() = MakeCurve({{0.0f, 0.2f}, {0.5f, 0.9f}, {1.0f, 0.4f}});
    CSplineButton copyFrom;
    copyFrom.resize(40, 20);
    copyFrom.SetProperties({pFirst}, 1, false);
    CSplineButton pasteTo;
    pasteTo.resize(40, 20);
    pasteTo.SetProperties({pSecond}, 1, false);
    copyFrom.show();
    pasteTo.show();

    // Chooses the menu's entry by its text once the menu is up.
    auto choose = [](const QString& strEntry) {
        QTimer::singleShot(0, [strEntry] {
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000));
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == strEntry)
                    pMenu->setActiveAction(pAction);
            QTest::keyClick(pMenu, Qt::Key_Return);
        });
    };
    choose(QStringLiteral("Copy"));
    QTest::mouseClick(&copyFrom, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    choose(QStringLiteral("Paste"));
    QTest::mouseClick(&pasteTo, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_NE(pSecond->GetProfileSpline(), nullptr);
    EXPECT_EQ(pSecond->GetProfileSpline()->GetControlPoints().size(), 3u);
    EXPECT_FLOAT_EQ(pSecond->GetProfileSpline()->Evaluate(nullptr, 0.5f),
                    pFirst->GetProfileSpline()->Evaluate(nullptr, 0.5f));
    EXPECT_EQ(UndoSteps("curve edit"), 1);
}

// The pane rebuilt while the button's menu is up gives the button back to its pool without curves: the entry
// chosen then copies or pastes nothing.
TEST_F(CurveRowButtons, AChoiceAfterTheButtonLostItsCurvesDoesNothing)
{
    using P = CSplineProperty;
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasValue | P::eOptionHasProfile);
    pCurve->AllocateProfileSpline();
    *pCurve->GetProfileSpline() = MakeCurve({{0.0f, 0.2f}, {1.0f, 0.4f}});
    const OxaBezierSpline clipboard = MakeCurve({{0.0f, 0.7f}, {0.5f, 0.1f}, {1.0f, 0.7f}});
    for (const QString& strEntry : {QStringLiteral("Copy"), QStringLiteral("Paste")})
    {
        g_splineCurveClipboard = clipboard;
        CSplineButton button;
        button.resize(40, 20);
        button.SetProperties({pCurve}, 1, false);
        button.show();
        QTimer::singleShot(0, [&button, strEntry] {
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000));
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            button.SetProperties({}, 1, false);
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == strEntry)
                    pMenu->setActiveAction(pAction);
            QTest::keyClick(pMenu, Qt::Key_Return);
        });
        QTest::mouseClick(&button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(g_splineCurveClipboard.GetControlPoints().size(), 3u) << strEntry.toStdString();
        EXPECT_EQ(pCurve->GetProfileSpline()->GetControlPoints().size(), 2u) << strEntry.toStdString();
        EXPECT_EQ(UndoSteps("curve edit"), 0) << strEntry.toStdString();
    }
}

TEST_F(CurveRowButtons, TheVarianceDialogEditsEveryCurveWithOneUndoStepPerOpening)
{
    using P = CSplineProperty;
    const uint32_t uiOptions = P::eOptionHasValue | P::eOptionHasVariance;
    CSplineProperty* pFirst = AddCurve(m_aObjects[0], uiOptions);
    CSplineProperty* pSecond = AddCurve(m_aObjects[1], uiOptions);
    pFirst->m_fVariance = 0.5f;
    pFirst->m_fCohesion = 0.25f;
    pFirst->m_fOutliers = 0.5f;
    pFirst->m_fCohesionScale = 2.0f;
    pFirst->m_eDistribution = 1;
    pSecond->m_fVariance = 3.0f;

    CVarianceSettingsDialog dialog(nullptr);
    dialog.Open({pFirst, nullptr, pSecond}, QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    SaveTestArtifact(dialog.grab().toImage(), "variance-dialog");
    const SVarianceSettingsForm& ui = *dialog.m_pUi;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Variance Settings"));
    EXPECT_EQ(dialog.m_vecProperties.size(), 2u) << "only curve properties are edited";
    EXPECT_DOUBLE_EQ(ui.m_pwVariance->value(), 0.5);
    EXPECT_EQ(ui.m_pwCohesion->value(), 749) << "(1 - 0.25) x 999, truncated";
    EXPECT_EQ(ui.m_pwFavorOutliers->value(), 500) << "0.5 x 999, rounded";
    EXPECT_EQ(ui.m_pwDistribution->currentIndex(), 1);
    EXPECT_TRUE(dialog.m_bRecordUndo);
    EXPECT_EQ(UndoSteps("Variance edit"), 0) << "opening changes nothing";
    // Leaving the form as it was shown (a field's editing finished unchanged, Escape) writes nothing.
    dialog.SlotTextEdited();
    dialog.SliderMoved(0);
    EXPECT_EQ(UndoSteps("Variance edit"), 0) << "no undo step without a change";
    EXPECT_TRUE(dialog.m_bRecordUndo);

    // Three turns of the variance wheel: the variance grows by 0.003; only the first records undo steps.
    const int nChangesBefore = m_aObjects[0].m_nPropertiesChanged;
    for (int i = 0; i < 3; ++i)
        dialog.SlotVarianceThumbWheelMoved(1);
    EXPECT_NEAR(pFirst->m_fVariance, 0.503f, 1e-6f);
    EXPECT_NEAR(pSecond->m_fVariance, 0.503f, 1e-6f) << "every edited curve takes the first one's values";
    EXPECT_FLOAT_EQ(pSecond->m_fCohesionScale, 2.0f);
    EXPECT_EQ(pSecond->m_eDistribution, 1);
    EXPECT_EQ(UndoSteps("Variance edit"), 2) << "one per object, by the first change only";
    EXPECT_GE(m_aObjects[0].m_nPropertiesChanged, nChangesBefore + 3) << "each change runs the owner's change pass";
    EXPECT_FALSE(m_aObjects[0].IsDirty());
    EXPECT_TRUE(m_sysApp.GetPropertyBarRefreshes().back() == std::make_pair(false, false));

    // A new distribution applies all six values; the cohesion slider writes 1 - position / 999.
    dialog.m_bUpdating = true;
    ui.m_pwCohesion->setValue(0);
    dialog.m_bUpdating = false;
    ui.m_pwDistribution->setCurrentIndex(0);
    EXPECT_EQ(pFirst->m_eDistribution, 0);
    EXPECT_FLOAT_EQ(pSecond->m_fCohesion, 1.0f);
    EXPECT_FLOAT_EQ(pSecond->m_fOutliers, 500.0f / 999.0f);

    // The next opening records again.
    dialog.Open({pSecond}, QPoint(100, 100));
    ui.m_pwVariance->setValue(0.25);
    EXPECT_FLOAT_EQ(pSecond->m_fVariance, 0.25f);
    EXPECT_NEAR(pFirst->m_fVariance, 0.503f, 1e-6f);
    EXPECT_EQ(UndoSteps("Variance edit"), 3);
}

TEST_F(CurveRowButtons, TheVarianceButtonOpensTheSharedDialogForTheRow)
{
    using P = CSplineProperty;
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasValue | P::eOptionHasVariance);
    pCurve->m_fVariance = 0.05f;
    CVarianceSettingsDialog dialog(nullptr);
    CVarianceSettingsDialog::SetShared(&dialog);
    CStiSpline* pRow = ShowRow({pCurve});
    ASSERT_NE(pRow->m_pVarianceButton, nullptr);
    EXPECT_EQ(pRow->m_pVarianceButton->text(), QStringLiteral(".05"));
    QTest::mouseClick(pRow->m_pVarianceButton, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isVisible(); }, 10000));
    ASSERT_EQ(dialog.m_vecProperties.size(), 1u);
    EXPECT_EQ(dialog.m_vecProperties.front(), pCurve);
    EXPECT_NEAR(dialog.m_pUi->m_pwVariance->value(), 0.05, 1e-6);
    dialog.hide();
    CVarianceSettingsDialog::SetShared(nullptr);
}
