// A user works with the generation editor's menus on the force sample: a right click on the branch generator's
// box opens the selection menu; "Variance" > "Clear" clears the variances of that generator's curves (the seeds
// aside) and the tree computes again, Edit > Undo gives them back; "Icon colors" > "Background..." and a colour
// of the pop-up colour the box's plate; the dock's gear button opens the background menu without "Add geometry";
// a mask dropped on the box joins the generator's masks as one undo step, and the Properties dock names it in the
// generator's mask row.
#include "JourneyFixture.h"
#include "asset_panes/AssetDragPayload.h"
#include "assets/Assets.h"
#include "generation_editor/GenerationEditor.h"
#include "generation_editor/GenerationEditorDockWidget.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiNumber.h"
#include "shell/mainwindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/MenuButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QOpenGLWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <map>

namespace
{
// The variances of the generator's curves whose names hold no seed, by name.
std::map<std::string, float> NonSeedVariances(CGenerator& generator)
{
    std::map<std::string, float> mapVariances;
    for (int i = 0; i < generator.GetPropertyCount(); ++i)
        if (auto* pCurve = dynamic_cast<CSplineProperty*>(generator.GetProperty(i)))
        {
            const std::string strName = pCurve->GetName();
            if (strName.find("Seed") == std::string::npos && strName.find("seed") == std::string::npos)
                mapVariances[strName] = pCurve->m_fVariance;
        }
    return mapVariances;
}

// What the next pop-up showed: its top-level texts, and a picture of it.
struct SShownMenu
{
        bool m_bSeen = false;
        QStringList m_listEntries;
        QImage m_picture;
};

// Waits for the next pop-up menu, records it, closes it and then runs the entry at the path (sub-menu titles,
// then the entry), as a user's choice would; an empty path only closes it.
std::shared_ptr<SShownMenu> ChooseInNextMenu(const QStringList& listPath)
{
    auto pShown = std::make_shared<SShownMenu>();
    auto pPoll = std::make_shared<std::function<void(int)>>();
    // The poll reaches itself through a weak pointer: the pending timer holds it, and it ends with the last one.
    const std::weak_ptr<std::function<void(int)>> wpPoll = pPoll;
    *pPoll = [pShown, listPath, wpPoll](int nTries) {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr || !pMenu->isVisible())
        {
            if (nTries < 200)
                if (auto pNext = wpPoll.lock())
                    QTimer::singleShot(50, [pNext, nTries] { (*pNext)(nTries + 1); });
            return;
        }
        pShown->m_picture = pMenu->grab().toImage();
        QAction* pChosen = nullptr;
        const QMenu* pLevel = pMenu;
        for (QAction* pAction : pMenu->actions())
            pShown->m_listEntries << pAction->text();
        for (const QString& strText : listPath)
        {
            pChosen = nullptr;
            for (QAction* pAction : pLevel != nullptr ? pLevel->actions() : QList<QAction*>())
                if (pAction->text() == strText)
                    pChosen = pAction;
            pLevel = pChosen != nullptr ? pChosen->menu() : nullptr;
        }
        pShown->m_bSeen = true;
        pMenu->close();
        if (pChosen != nullptr && pChosen->menu() == nullptr)
            pChosen->trigger();
    };
    QTimer::singleShot(100, [pPoll] { (*pPoll)(0); });
    return pShown;
}

} // namespace

class GenerationMenusJourney : public CJourneyTest
{
    protected:
        // Pixels of the colour's hue family: red well above green and blue.
        static int ReddishPixels(const QImage& image, const QRect& rect)
        {
            return CountPixelsWhere(
                image,
                [](QRgb rgb) { return qRed(rgb) > 110 && qRed(rgb) > 2 * qGreen(rgb) + 20 && qRed(rgb) > 2 * qBlue(rgb) + 20; },
                rect);
        }
};

TEST_F(GenerationMenusJourney, SelectionMenuVarianceIconColourGearMenuAndMaskDrop)
{
    ASSERT_NE(OpenSample("sample_tree_force.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    CGenerator* pBranches = FindGeneratorByName(model, "Branches");
    ASSERT_NE(pBranches, nullptr);
    QWidget* pEditorView = pEditor->m_pwGL;
    const std::map<std::string, float> mapBefore = NonSeedVariances(*pBranches);
    ASSERT_TRUE(std::any_of(mapBefore.begin(), mapBefore.end(), [](const auto& entry) { return entry.second != 0.0f; }))
        << "the branches have no variance to clear";

    // A right click on the box: the selection menu with its groups; "Variance" > "Clear".
    std::optional<QPoint> ptBox = PointAtGenerator(pBranches, false);
    ASSERT_TRUE(ptBox.has_value());
    const int32_t nFinishes = model.m_nFinishCount;
    std::shared_ptr<SShownMenu> pShown = ChooseInNextMenu({"Variance", "Clear"});
    Click(pEditorView, *ptBox, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pShown->m_bSeen; }, 10000)) << "no selection menu";
    SaveStep("1-selection-menu", pShown->m_picture);
    for (const char* szEntry : {"Variance", "Select", "Icon colors"})
        EXPECT_TRUE(pShown->m_listEntries.contains(szEntry)) << szEntry << " in " << pShown->m_listEntries.join('|').toStdString();
    EXPECT_TRUE(pBranches->IsSelected());
    for (const auto& [strName, fVariance] : NonSeedVariances(*pBranches))
        EXPECT_EQ(fVariance, 0.0f) << strName;
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_nFinishCount > nFinishes; }, 60000)) << "no recompute";
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("2-variances-cleared", GrabWindow());

    // Edit > Undo gives the variances back.
    ASSERT_TRUE(Main().actionUndo->text().contains("Clear variances")) << Main().actionUndo->text().toStdString();
    Main().actionUndo->trigger();
    pBranches = FindGeneratorByName(model, "Branches");
    ASSERT_NE(pBranches, nullptr);
    std::vector<std::string> vecNotRestored;
    for (const auto& [strName, fVariance] : NonSeedVariances(*pBranches))
        if (mapBefore.count(strName) == 0 || mapBefore.at(strName) != fVariance)
            vecNotRestored.push_back(strName);
    // Every curve comes back, also one without a variance part, whose variance the file does not keep.
    EXPECT_TRUE(vecNotRestored.empty()) << vecNotRestored.front();
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-undone", GrabWindow());

    // "Icon colors" > "Background...", then a red of the pop-up: the box's plate turns red.
    ptBox = PointAtGenerator(pBranches, false);
    ASSERT_TRUE(ptBox.has_value());
    auto* pGl = qobject_cast<QOpenGLWidget*>(pEditorView);
    ASSERT_NE(pGl, nullptr);
    const double dRatio = pGl->devicePixelRatioF();
    const QRect rcBox(static_cast<int>((ptBox->x() - 25) * dRatio), static_cast<int>((ptBox->y() - 25) * dRatio),
                      static_cast<int>(50 * dRatio), static_cast<int>(50 * dRatio));
    const QImage plain = pGl->grabFramebuffer();
    SaveStep("4-plain-plate", plain);
    const int nRedBefore = ReddishPixels(plain, rcBox);
    pShown = ChooseInNextMenu({"Icon colors", "Background..."});
    Click(pEditorView, *ptBox, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pShown->m_bSeen; }, 10000));
    CMiniColorDialog* pDialog = pEditor->m_pColorDialog;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDialog->isVisible(); }, 10000)) << "no colour pop-up";
    SaveStep("4-colour-popup", GrabWindow());
    pDialog->m_cColor = QColor(230, 25, 25);
    pDialog->UpdateControls();
    EXPECT_TRUE(pBranches->m_bSetBackgroundIconColor);
    EXPECT_GT(pBranches->m_vecBackgroundIconColor.x, 0.8f);
    EXPECT_LT(pBranches->m_vecBackgroundIconColor.y, 0.2f);
    EXPECT_TRUE(pBranches->IsSelected());
    pDialog->close();
    // A selected box is drawn in the selection's colours: a click beside every box shows the plate's own.
    Click(pEditorView, QPoint(8, pEditorView->height() - 8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pBranches->IsSelected(); }, 10000));
    QImage coloured;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pGl->update();
            coloured = pGl->grabFramebuffer();
            return ReddishPixels(coloured, rcBox) > nRedBefore + 40;
        },
        10000) || !SaveStep("5-red-plate", coloured).isEmpty() && false)
        << "the plate did not turn red in " << rcBox.x() << "," << rcBox.y() << ": " << ReddishPixels(coloured, rcBox) << " after " << nRedBefore;
    SaveStep("5-red-plate", coloured);

    // The gear button: the background menu, without "Add geometry".
    auto* pDock = Main().findChild<CGenerationEditorDockWidget*>();
    ASSERT_NE(pDock, nullptr);
    pShown = ChooseInNextMenu({});
    pDock->m_pOptionsButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pShown->m_bSeen; }, 10000)) << "no background menu";
    SaveStep("6-gear-menu", pShown->m_picture);
    EXPECT_FALSE(pShown->m_listEntries.contains("Add geometry"));
    EXPECT_FALSE(pShown->m_listEntries.contains("Randomize"));
    EXPECT_TRUE(pShown->m_listEntries.contains("Zoom all\tA")) << pShown->m_listEntries.join('|').toStdString();

    // A library mask dragged onto the box: the generator's masks hold it, as one undo step.
    if (model.GetAssets().m_asMasks.empty())
    {
        std::string strName = "Moss";
        model.GetAssets().AddMask(strName, -1);
    }
    const int nMaskId = model.GetAssets().m_asMasks.front().ID;
    ASSERT_NE(pBranches->m_pMasks, nullptr);
    const int nMasksBefore = pBranches->m_pMasks->GetEntryCount();
    QMimeData dragData;
    dragData.setData("GV_Mask", MakeAssetPayload(4, 0, nMaskId));
    QDragEnterEvent enter(*ptBox, Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(pEditorView, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(*ptBox, Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pEditorView, &move);
    EXPECT_EQ(pEditor->m_pHoverGenerator, pBranches);
    QDropEvent drop(*ptBox, Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pEditorView, &drop);
    ASSERT_EQ(pBranches->m_pMasks->GetEntryCount(), nMasksBefore + 1);
    EXPECT_EQ(pBranches->m_pMasks->GetEntryProperties(nMasksBefore).front()->GetInt(), nMaskId);
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Main().actionUndo->text().startsWith("Undo dropped mask"); }, 10000))
        << Main().actionUndo->text().toStdString();
    // The Properties dock shows the new entry as a mask choice naming the dropped mask.
    ASSERT_TRUE(SelectGeneratorInEditor(pBranches));
    const std::string strMaskRow = pBranches->m_pMasks->GetEntryProperties(nMasksBefore).front()->GetDisplayName();
    auto* pMaskRow = qobject_cast<CStiNumber*>(
        PropertyPane()->m_mapRows.count(strMaskRow) != 0 ? PropertyPane()->m_mapRows.at(strMaskRow) : nullptr);
    ASSERT_NE(pMaskRow, nullptr) << strMaskRow;
    QWidget* pMaskControl = nullptr;
    ASSERT_TRUE(ScrollToControl(*PropertyPane(), pMaskControl, [pMaskRow] { return pMaskRow->m_pWidget; }))
        << "the mask row never showed its control";
    auto* pMaskChoice = qobject_cast<QComboBox*>(pMaskControl);
    ASSERT_NE(pMaskChoice, nullptr) << pMaskControl->metaObject()->className();
    EXPECT_EQ(pMaskChoice->currentText().toStdString(), model.GetAssets().m_asMasks.front().Name);
    EXPECT_EQ(pMaskChoice->findText("None"), 0);
    ASSERT_NE(pMaskRow->m_pMaskLabel, nullptr);
    EXPECT_TRUE(pMaskRow->m_pMaskLabel->isVisible());
    SaveStep("7-mask-dropped", GrabWindow());

    Main().actionUndo->trigger();
    pBranches = FindGeneratorByName(model, "Branches");
    ASSERT_NE(pBranches, nullptr);
    ASSERT_NE(pBranches->m_pMasks, nullptr);
    EXPECT_EQ(pBranches->m_pMasks->GetEntryCount(), nMasksBefore);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("8-mask-undone", GrabWindow());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
