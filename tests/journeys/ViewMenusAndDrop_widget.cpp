// A user opens the bundled sample tree and works with the view's menus: a right press in the 3D view opens the
// context menu, whose "Add force" > "Magnet" adds a Magnet force to the model and the view; Edit > Undo takes it
// away again. The show menu's "Leaves" hides the leaves, the render-mode menu lists the render-modes folder and
// its other entry changes the picture, and a mask dragged from the mask pane onto the trunk joins the trunk's
// generator.
#include "../modeler/MenuScript.h"
#include "JourneyFixture.h"
#include "asset_panes/AssetDragPayload.h"
#include "assets/Assets.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <algorithm>

namespace ViewMenusAndDropJourneyTest
{
using namespace menu_script;
using ViewMenusAndDropJourney = CJourneyTest;

bool IsLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}

bool InView(CTreeWindow& window, const OxaDisplayObject* pObject)
{
    std::vector<OxaDisplayObject*> vecObjects;
    window.GetDisplayObjects(vecObjects);
    return std::find(vecObjects.begin(), vecObjects.end(), pObject) != vecObjects.end();
}

TEST_F(ViewMenusAndDropJourney, TheContextShowAndRenderMenusAndAMaskDropActOnTheSampleTree)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);
    const int nLeavesOpened = CountPixelsWhere(opened, IsLeafGreen);
    ASSERT_GT(nLeavesOpened, 200);

    // A right press beside the tree: the context menu at the cursor, pictured while it is open.
    const QPoint ptPress(pView->width() * 7 / 8, pView->height() / 2);
    QImage menuOpen;
    std::vector<std::string> vecEntries;
    std::function<void(int)> poll = [&](int nTries) {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr)
        {
            if (nTries < 400)
                QTimer::singleShot(5, [&, nTries] { poll(nTries + 1); });
            return;
        }
        vecEntries = TopLevelEntries(*pMenu);
        Pause(100);
        menuOpen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QTest::keyClick(pMenu, Qt::Key_Escape);
    };
    QTimer::singleShot(0, [&] { poll(0); });
    QTest::mouseMove(pView, ptPress);
    Click(pView, ptPress, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menuOpen.isNull(); }, 10000));
    SaveStep("2-context-menu", menuOpen);
    ASSERT_FALSE(vecEntries.empty());
    for (const char* szEntry : {"[Add force", "[Add collision object", "[Show", "[Render mode", "[Window"})
        EXPECT_NE(std::find(vecEntries.begin(), vecEntries.end(), szEntry), vecEntries.end()) << szEntry;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // "Add force" > "Magnet": one force of that name in the model and the view.
    const size_t nForcesBefore = model.m_vecForces.size();
    auto pAdd = ScriptNextMenu({"Add force", "Magnet"});
    Click(pView, ptPress, Qt::RightButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_vecForces.size() == nForcesBefore + 1; }, 10000));
    EXPECT_TRUE(pAdd->m_bPathFound);
    CForceObject* pMagnet = model.m_vecForces.back();
    EXPECT_EQ(pMagnet->GetName(), "Magnet");
    EXPECT_EQ(pMagnet->GetKind(), CForceObject::eForceMagnet);
    EXPECT_TRUE(InView(*pWindow, pMagnet));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-magnet-added", GrabView());

    // Edit > Undo takes it away again.
    Main().actionUndo->trigger();
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_EQ(model.m_vecForces.size(), nForcesBefore);
    EXPECT_TRUE(std::none_of(model.m_vecForces.begin(), model.m_vecForces.end(),
                             [](CForceObject* p) { return p != nullptr && p->GetName() == "Magnet"; }));
    const QImage undone = GrabView();
    SaveStep("4-undone", undone);

    // The show menu's "Leaves": the leaves go from the picture.
    auto pShow = ScriptNextMenu({"Leaves\t1"});
    pWindow->SlotNewShowMenu();
    EXPECT_TRUE(pShow->m_bPathFound);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage leafless = GrabView();
    SaveStep("5-leaves-hidden", leafless);
    EXPECT_LT(CountPixelsWhere(leafless, IsLeafGreen), nLeavesOpened / 10);

    // The render-mode menu lists the folder's files; the entry not in use changes the picture.
    auto pList = ScriptNextMenu({});
    pWindow->SlotNewRenderModeMenu();
    ASSERT_TRUE(pList->m_bOpened);
    const QStringList listFiles =
        QDir(QString::fromStdString(g_pSysApp->GetRenderModesDir())).entryList({"*.fx"}, QDir::Files);
    ASSERT_FALSE(listFiles.isEmpty());
    std::string strOther;
    for (const QString& strFile : listFiles)
    {
        const std::string strLabel = QFileInfo(strFile).completeBaseName().toStdString();
        const auto it = std::find_if(pList->m_vecEntries.begin(), pList->m_vecEntries.end(),
                                     [&](const std::string& s) { return s.rfind(strLabel, 0) == 0; });
        EXPECT_NE(it, pList->m_vecEntries.end()) << strLabel;
        if (it != pList->m_vecEntries.end() && strFile.toStdString() != model.m_strRenderMode && strOther.empty())
            strOther = *it;
    }
    ASSERT_FALSE(strOther.empty());
    auto pChoose = ScriptNextMenu({QString::fromStdString(strOther)});
    pWindow->SlotNewRenderModeMenu();
    EXPECT_TRUE(pChoose->m_bPathFound);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage rendered = GrabView();
    SaveStep("6-render-mode", rendered);
    EXPECT_GT(CountChangedPixels(leafless, rendered), 500);

    // A mask payload dragged onto the trunk and dropped there: the trunk's generator takes the mask.
    CGenerator* pTrunk = FindTrunkGenerator(model);
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pTrunk->m_pMasks, nullptr);
    std::string strMask = "Bark mask";
    const int nMaskIndex = model.GetAssets().AddMask(strMask, -1);
    const int nMaskId = model.GetAssets().m_asMasks[static_cast<size_t>(nMaskIndex)].ID;
    std::vector<OxaVec3> vecSpine;
    pTrunk->m_vecNodes.front()->GetSpinePoints(vecSpine);
    ASSERT_GE(vecSpine.size(), 2u);
    const QImage beforeDrop = GrabView();
    const std::optional<QPoint> ptTrunk =
        ProjectToView(pWindow->m_DisplaySystem, beforeDrop, vecSpine[vecSpine.size() / 4]);
    ASSERT_TRUE(ptTrunk.has_value());
    const int nMasksBefore = pTrunk->m_pMasks->GetEntryCount();
    QMimeData data;
    data.setData(c_szAssetFormatMask, MakeAssetPayload(4, nMaskIndex, nMaskId));
    QDragEnterEvent enter(*ptTrunk, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView, &enter);
    QDragMoveEvent move(*ptTrunk, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView, &move);
    // The hover follows from the next frame's pick.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pView->update();
            return model.m_pHoverObject == pTrunk ||
                   (dynamic_cast<CNode*>(model.m_pHoverObject) != nullptr &&
                    static_cast<CNode*>(model.m_pHoverObject)->GetGenerator() == pTrunk);
        },
        10000));
    QDropEvent drop(*ptTrunk, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pView, &drop);
    ASSERT_EQ(pTrunk->m_pMasks->GetEntryCount(), nMasksBefore + 1);
    EXPECT_EQ(pTrunk->m_pMasks->GetEntryProperties(nMasksBefore).front()->GetInt(), nMaskId);
    EXPECT_EQ(model.m_pHoverObject, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("7-mask-dropped", GrabWindow());
}
} // namespace ViewMenusAndDropJourneyTest
