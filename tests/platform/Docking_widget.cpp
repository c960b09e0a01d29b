// The docking layer as the main window uses it, in a real shown window: the process-wide flags, the placement of
// the ten panes, closing, raising, floating and renaming them, the saved layout and its checks, a floating pane
// brought back on screen, and teardown.
#include "docking/DockArea.h"
#include "docking/DockManager.h"
#include "docking/DockWidget.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestArtifacts.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <map>

using ads::CDockArea;
using ads::CDockManager;
using ads::CDockWidget;

namespace
{
// Every Qt warning during a test is a failure: the layer must not lean on Qt's complaints.
std::vector<std::string> g_vecQtWarnings;
QtMessageHandler g_previousHandler = nullptr;

void RecordQtMessage(QtMsgType eType, const QMessageLogContext& context, const QString& strMessage)
{
    if (eType != QtDebugMsg && eType != QtInfoMsg)
        g_vecQtWarnings.push_back(strMessage.toStdString());
    if (g_previousHandler != nullptr)
        g_previousHandler(eType, context, strMessage);
}

// A pane content filled with one colour, counting its destructions.
class CColourPane : public QWidget
{
    public:
        CColourPane(QColor colour, int* pDestroyed, QWidget* pParent)
            : QWidget(pParent)
            , m_colour(colour)
            , m_pDestroyed(pDestroyed)
        {
        }
        ~CColourPane() override { ++*m_pDestroyed; }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), m_colour);
        }

    private:
        QColor m_colour;
        int* m_pDestroyed;
};

struct SPaneDef
{
        const char* m_szTitle;      // the content's name when its pane is made
        const char* m_szDockName;   // the pane's object name
        const char* m_szContentName;
        QRgb m_colour;
};

// In creation order, as the main window makes them.
const SPaneDef c_aPanes[] = {
    {"Console", "ConsoleDockWidget", "Console", qRgb(200, 40, 40)},
    {"Generation", "GenerationDockWidget", "Generation", qRgb(40, 200, 40)},
    {"Properties", "PropertiesDockWidget", "Properties", qRgb(40, 40, 200)},
    {"Materials", "MaterialDockWidget", "Material", qRgb(200, 200, 40)},
    {"AssetMaterialSetPane", "MaterialSetDockWidget", "MaterialSet", qRgb(200, 40, 200)},
    {"Meshes", "MeshDockWidget", "Mesh", qRgb(40, 200, 200)},
    {"Masks", "MaskDockWidget", "Mask", qRgb(120, 60, 20)},
    {"Displacements", "DisplacementDockWidget", "Displacement", qRgb(20, 120, 60)},
    {"Timeline", "TimelineDockWidget", "Timeline", qRgb(60, 20, 120)},
    {"CScriptPane", "RulesDockWidget", "Rules", qRgb(250, 150, 100)},
};
constexpr int c_nPanes = 10;
const QRgb c_centralColour = qRgb(41, 41, 41);

void ConfigureFlagsAsMainWindow()
{
    CDockManager::setConfigFlags(CDockManager::DefaultBaseConfig);
    CDockManager::setConfigFlag(CDockManager::ActiveTabHasCloseButton, false);
    CDockManager::setConfigFlag(CDockManager::DockAreaHasUndockButton, false);
    CDockManager::setConfigFlag(CDockManager::DockAreaHasCloseButton, true);
    CDockManager::setConfigFlag(CDockManager::DockAreaCloseButtonClosesTab, true);
    CDockManager::setConfigFlag(CDockManager::DockAreaHasTabsMenuButton, false);
    CDockManager::setConfigFlag(CDockManager::DockAreaDynamicTabsMenuButtonVisibility, false);
    CDockManager::setConfigFlag(CDockManager::OpaqueSplitterResize, true);
    CDockManager::setConfigFlag(CDockManager::AlwaysShowTabs, false);
}

// The main window with its docks, built as the application builds it.
struct SDockedWindow
{
        QMainWindow* m_pWindow = nullptr;
        CDockManager* m_pManager = nullptr;
        CDockArea* m_pCentral = nullptr;
        QWidget* m_pCentralContent = nullptr;
        QMenu* m_pWindowMenu = nullptr;
        CDockWidget* m_apDocks[c_nPanes] = {};
        int m_anDestroyed[c_nPanes] = {};
        int m_nVisibilitySignals = 0;

        SDockedWindow()
        {
            m_pWindow = new QMainWindow();
            m_pWindow->setObjectName("MainWindow");
            m_pWindowMenu = m_pWindow->menuBar()->addMenu("&Window");
            QAction* pPlaceholder = m_pWindowMenu->addAction("dockbars");
            pPlaceholder->setCheckable(true);

            ConfigureFlagsAsMainWindow();
            m_pManager = new CDockManager(m_pWindow);
            m_pManager->setStyleSheet(QString());

            m_pCentralContent = new CColourPane(QColor(c_centralColour), &m_nCentralDestroyed, m_pWindow);
            m_pCentralContent->setObjectName("mdiArea");
            auto* pCentralDock = new CDockWidget("MDI", m_pWindow);
            pCentralDock->setObjectName("MDI");
            pCentralDock->setWidget(m_pCentralContent);
            m_pCentral = m_pManager->setCentralWidget(pCentralDock);
            m_pCentral->setObjectName("MDIArea");
            m_pCentral->setAllowedAreas(Qt::AllDockWidgetAreas);

            for (int i = 0; i < c_nPanes; ++i)
            {
                auto* pContent = new CColourPane(QColor(c_aPanes[i].m_colour), &m_anDestroyed[i], m_pWindow);
                pContent->setObjectName(c_aPanes[i].m_szTitle);
                if (i == 1)
                    pContent->setMinimumSize(275, 150);
                auto* pDock = new CDockWidget(pContent->objectName(), m_pWindow);
                pDock->setObjectName(c_aPanes[i].m_szDockName);
                pDock->setWidget(pContent);
                m_pWindowMenu->insertAction(pPlaceholder, pDock->toggleViewAction());
                QObject::connect(pDock, &QDockWidget::visibilityChanged, m_pWindow,
                                 [this](bool) { ++m_nVisibilitySignals; });
                pContent->setObjectName(c_aPanes[i].m_szContentName);
                m_apDocks[i] = pDock;
            }
            Dock(0)->setWindowTitle("Output");
            delete pPlaceholder;

            CDockArea* pLeft = m_pManager->addDockWidget(Qt::LeftDockWidgetArea, Dock(1));
            m_pManager->addDockWidget(Qt::BottomDockWidgetArea, Dock(2), pLeft);
            CDockArea* pRight = m_pManager->addDockWidget(Qt::RightDockWidgetArea, Dock(3));
            for (int i : {4, 5, 6, 7, 9})
                m_pManager->addDockWidgetTabToArea(Dock(i), pRight);
            m_pManager->addDockWidget(Qt::BottomDockWidgetArea, Dock(0), pRight);
            m_pManager->addDockWidget(Qt::BottomDockWidgetArea, Dock(8), m_pCentral);
            for (int i : {8, 6, 9})
                Dock(i)->closeDockWidget();
            Dock(3)->raise();

            m_pWindow->resize(1200, 900);
            m_pWindow->show();
            m_bShown = QTest::qWaitForWindowExposed(m_pWindow, 30000);
            QCoreApplication::processEvents();
        }

        ~SDockedWindow() { delete m_pWindow; }

        CDockWidget* Dock(int i) const { return m_apDocks[i]; }
        // The pane's content rectangle in the window's coordinates.
        QRect ContentRect(int i) const
        {
            const QWidget* pContent = Dock(i)->widget();
            return QRect(pContent->mapTo(m_pWindow, QPoint(0, 0)), pContent->size());
        }
        QRect CentralRect() const
        {
            return QRect(m_pCentralContent->mapTo(m_pWindow, QPoint(0, 0)), m_pCentralContent->size());
        }

        bool m_bShown = false;
        int m_nCentralDestroyed = 0;
};

class DockingTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            g_vecQtWarnings.clear();
            g_previousHandler = qInstallMessageHandler(RecordQtMessage);
            ASSERT_TRUE(m_settingsFolder.IsValid());
        }
        void TearDown() override
        {
            qInstallMessageHandler(g_previousHandler);
            g_previousHandler = nullptr;
            for (const std::string& strWarning : g_vecQtWarnings)
                ADD_FAILURE() << "Qt warning: " << strWarning;
            CDockManager::setConfigFlags(CDockManager::DefaultBaseConfig);
        }

        QSettings Settings() const { return QSettings(m_settingsFolder.FilePath("settings.ini"), QSettings::IniFormat); }

        CTempFolder m_settingsFolder;
        CRecordingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
};

// Pixel of a window grab at a point in the window's logical coordinates.
QRgb PixelAt(const QImage& grab, const QPoint& point, qreal dScale)
{
    return grab.pixel(static_cast<int>(point.x() * dScale), static_cast<int>(point.y() * dScale)) & 0xFFFFFFu;
}

QTabBar* VisibleTabBarOf(QMainWindow* pWindow, const QDockWidget* pDock, int* pIndex = nullptr)
{
    for (QTabBar* pBar : pWindow->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
    {
        if (!pBar->isVisible())
            continue;
        for (int i = 0; i < pBar->count(); ++i)
            if (pBar->tabText(i) == pDock->windowTitle())
            {
                if (pIndex != nullptr)
                    *pIndex = i;
                return pBar;
            }
    }
    return nullptr;
}
} // namespace

TEST_F(DockingTest, FlagsFollowTheChangesInOrderAndAManagerKeepsTheFlagsItTook)
{
    struct SChange
    {
            CDockManager::eConfigFlag m_eFlag;
            bool m_bOn;
            unsigned int m_uExpected;
    };
    const SChange aChanges[] = {
        {CDockManager::ActiveTabHasCloseButton, false, 0x4C022},
        {CDockManager::DockAreaHasUndockButton, false, 0x48022},
        {CDockManager::DockAreaHasCloseButton, true, 0x48022},
        {CDockManager::DockAreaCloseButtonClosesTab, true, 0x48026},
        {CDockManager::DockAreaHasTabsMenuButton, false, 0x40026},
        {CDockManager::DockAreaDynamicTabsMenuButtonVisibility, false, 0x40026},
        {CDockManager::OpaqueSplitterResize, true, 0x4002E},
        {CDockManager::AlwaysShowTabs, false, 0x4002E},
    };
    CDockManager::setConfigFlags(CDockManager::DefaultBaseConfig);
    EXPECT_EQ(CDockManager::configFlags(), 0x4C023u);
    QMainWindow window;
    auto* pEarlyManager = new CDockManager(&window);
    for (const SChange& change : aChanges)
    {
        CDockManager::setConfigFlag(change.m_eFlag, change.m_bOn);
        EXPECT_EQ(CDockManager::configFlags(), change.m_uExpected) << std::hex << change.m_eFlag;
        EXPECT_EQ(CDockManager::testConfigFlag(change.m_eFlag), change.m_bOn);
    }
    EXPECT_EQ(pEarlyManager->GetConfigFlags(), 0x4C023u);
    QMainWindow laterWindow;
    auto* pLateManager = new CDockManager(&laterWindow);
    EXPECT_EQ(pLateManager->GetConfigFlags(), 0x4002Eu);
    EXPECT_EQ(pEarlyManager->parent(), &window);
}

TEST_F(DockingTest, TenPanesArePlacedAsTheMainWindowAsksWithoutOverlap)
{
    SDockedWindow w;
    ASSERT_TRUE(w.m_bShown);
    const QImage grab = w.m_pWindow->grab().toImage();
    SaveTestArtifact(grab);
    const qreal dScale = w.m_pWindow->devicePixelRatioF();

    const QRect central = w.CentralRect();
    const QRect generation = w.ContentRect(1);
    const QRect properties = w.ContentRect(2);
    const QRect material = w.ContentRect(3);
    const QRect console = w.ContentRect(0);
    EXPECT_LT(generation.right(), central.left());
    EXPECT_GT(properties.top(), generation.bottom());
    EXPECT_NEAR(properties.left(), generation.left(), 2);
    EXPECT_GT(material.left(), central.right());
    EXPECT_GT(console.top(), material.bottom());
    EXPECT_NEAR(console.left(), material.left(), 2);

    // The right group: its tabs in the order added, material current.
    CDockArea* pRight = w.m_pManager->dockAreaOf(w.Dock(3));
    ASSERT_NE(pRight, nullptr);
    QStringList aNames;
    for (CDockWidget* pDock : pRight->dockWidgets())
        aNames << pDock->objectName();
    EXPECT_EQ(aNames.join(",").toStdString(), "MaterialDockWidget,MaterialSetDockWidget,MeshDockWidget,MaskDockWidget,"
                                "DisplacementDockWidget,RulesDockWidget");
    EXPECT_EQ(pRight->currentDockWidget(), w.Dock(3));
    EXPECT_EQ(w.m_pCentral->objectName(), "MDIArea");
    EXPECT_EQ(w.m_pWindow->centralWidget(), w.m_pCentralContent);
    EXPECT_EQ(w.m_pManager->findDockWidget("MDI")->widget(), nullptr);

    // Closed panes; the timeline, once opened, lies under the central widget only.
    for (int i = 0; i < c_nPanes; ++i)
    {
        const bool bClosed = (i == 6 || i == 8 || i == 9);
        EXPECT_EQ(w.Dock(i)->isClosed(), bClosed) << c_aPanes[i].m_szDockName;
        EXPECT_EQ(w.Dock(i)->toggleViewAction()->isChecked(), !bClosed) << c_aPanes[i].m_szDockName;
        EXPECT_EQ(w.Dock(i)->toggleViewAction()->text(), w.Dock(i)->windowTitle());
    }
    for (int i : {0, 1, 2, 3})
    {
        const QRect rect = w.ContentRect(i);
        EXPECT_EQ(PixelAt(grab, rect.center(), dScale), c_aPanes[i].m_colour & 0xFFFFFFu) << c_aPanes[i].m_szDockName;
    }
    EXPECT_EQ(PixelAt(grab, central.center(), dScale), c_centralColour & 0xFFFFFFu);
    EXPECT_GE(w.Dock(1)->width(), 275);

    w.Dock(8)->toggleView(true);
    QCoreApplication::processEvents();
    const QRect timeline = w.ContentRect(8);
    const QRect centralAfter = w.CentralRect();
    EXPECT_GT(timeline.top(), centralAfter.bottom());
    EXPECT_GE(timeline.left(), centralAfter.left());
    EXPECT_LE(timeline.right(), centralAfter.right());
    SaveTestArtifact(w.m_pWindow->grab().toImage(), "DockingTest.TimelineOpened");
}

TEST_F(DockingTest, RaisingAHiddenTabMakesItCurrentAndSignalsBothPanes)
{
    SDockedWindow w;
    ASSERT_TRUE(w.m_bShown);
    QSignalSpy meshSpy(w.Dock(5), &QDockWidget::visibilityChanged);
    QSignalSpy materialSpy(w.Dock(3), &QDockWidget::visibilityChanged);
    w.Dock(5)->raise();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.m_pManager->dockAreaOf(w.Dock(5))->currentDockWidget(), w.Dock(5));
    ASSERT_FALSE(meshSpy.isEmpty());
    EXPECT_TRUE(meshSpy.last().at(0).toBool());
    ASSERT_FALSE(materialSpy.isEmpty());
    EXPECT_FALSE(materialSpy.last().at(0).toBool());
    const QImage grab = w.m_pWindow->grab().toImage();
    EXPECT_EQ(PixelAt(grab, w.ContentRect(5).center(), w.m_pWindow->devicePixelRatioF()),
              c_aPanes[5].m_colour & 0xFFFFFFu);
}

TEST_F(DockingTest, TheCloseButtonClosesOnePaneAndItsActionBringsItBackInPlace)
{
    SDockedWindow w;
    ASSERT_TRUE(w.m_bShown);
    for (int i = 0; i < c_nPanes; ++i)
    {
        // No pane has a float button in the main window's configuration; every pane has a close button.
        const auto* pFloat = w.Dock(i)->findChild<QToolButton*>("dockFloatButton");
        ASSERT_NE(pFloat, nullptr);
        EXPECT_TRUE(pFloat->isHidden()) << c_aPanes[i].m_szDockName;
        EXPECT_FALSE(w.Dock(i)->findChild<QToolButton*>("dockCloseButton")->isHidden());
    }
    const QRect before = w.ContentRect(2);
    QSignalSpy spy(w.Dock(2), &QDockWidget::visibilityChanged);
    QTest::mouseClick(w.Dock(2)->findChild<QToolButton*>("dockCloseButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.Dock(2)->isClosed());
    EXPECT_FALSE(w.Dock(2)->toggleViewAction()->isChecked());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    for (int i : {0, 1, 3})
        EXPECT_FALSE(w.Dock(i)->isClosed()) << c_aPanes[i].m_szDockName;

    // The action was put in the menu before a placeholder that is gone by now.
    w.Dock(2)->toggleViewAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.Dock(2)->isClosed());
    EXPECT_TRUE(w.Dock(2)->toggleViewAction()->isChecked());
    EXPECT_EQ(w.ContentRect(2), before);
    EXPECT_TRUE(w.m_pWindowMenu->actions().contains(w.Dock(2)->toggleViewAction()));

    // The current tab of a group: the button closes that tab alone, the group's other panes stay open.
    QTest::mouseClick(w.Dock(3)->findChild<QToolButton*>("dockCloseButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.Dock(3)->isClosed());
    for (int i : {0, 4, 5, 7})
        EXPECT_FALSE(w.Dock(i)->isClosed()) << c_aPanes[i].m_szDockName;
    SaveTestArtifact(w.m_pWindow->grab().toImage(), "DockingTest.MaterialClosed");
}

TEST_F(DockingTest, DoubleClickOnATitleFloatsThePaneAndDocksItAgain)
{
    SDockedWindow w;
    ASSERT_TRUE(w.m_bShown);
    CDockWidget* pDock = w.Dock(1);
    QWidget* pTitle = pDock->titleBarWidget();
    ASSERT_NE(pTitle, nullptr);
    const QRect docked = w.ContentRect(1);
    QTest::mouseDClick(pTitle, Qt::LeftButton, Qt::NoModifier, QPoint(10, pTitle->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pDock->isFloating());
    EXPECT_TRUE(pDock->isWindow());
    EXPECT_EQ(pDock->windowTitle(), "Generation");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDock, 30000));
    SaveTestArtifact(pDock->grab().toImage(), "DockingTest.FloatingGeneration");

    pTitle = pDock->titleBarWidget();
    QTest::mouseDClick(pTitle, Qt::LeftButton, Qt::NoModifier, QPoint(10, pTitle->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pDock->isFloating());
    EXPECT_EQ(w.ContentRect(1).left(), docked.left());
}

TEST_F(DockingTest, RenamingAPaneRenamesItsTabItsTitleAndItsAction)
{
    SDockedWindow w;
    ASSERT_TRUE(w.m_bShown);
    w.Dock(5)->setWindowTitle("Output");
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Dock(5)->toggleViewAction()->text(), "Output");
    int nIndex = -1;
    const QTabBar* pBar = VisibleTabBarOf(w.m_pWindow, w.Dock(5), &nIndex);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->tabText(nIndex), "Output");
    w.Dock(5)->raise();
    QCoreApplication::processEvents();
    const auto* pLabel = w.Dock(5)->findChild<QWidget*>("dockTitleLabel");
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->property("text").toString(), "Output");
}

TEST_F(DockingTest, APaneWithoutAnObjectNameIsRefusedWithAnError)
{
    SDockedWindow w;
    auto* pNameless = new CDockWidget("Nameless", w.m_pWindow);
    EXPECT_EQ(w.m_pManager->addDockWidget(Qt::LeftDockWidgetArea, pNameless), nullptr);
    EXPECT_EQ(w.m_pManager->addDockWidgetTabToArea(pNameless, w.m_pManager->dockAreaOf(w.Dock(3))), nullptr);
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>"), std::string::npos);
    EXPECT_EQ(w.m_pManager->findDockWidget(""), nullptr);
    EXPECT_EQ(w.m_pWindow->dockWidgetArea(pNameless), Qt::NoDockWidgetArea);
}

namespace
{
struct SPaneFacts
{
        Qt::DockWidgetArea m_eArea = Qt::NoDockWidgetArea;
        bool m_bFloating = false;
        bool m_bClosed = false;
        QRect m_floatingGeometry;
        QString m_strGroup; // the pane's tab group in tab order, with the current tab marked by '*'
        bool operator==(const SPaneFacts&) const = default;
};

std::map<QString, SPaneFacts> DescribeLayout(const SDockedWindow& w)
{
    std::map<QString, SPaneFacts> facts;
    for (int i = 0; i < c_nPanes; ++i)
    {
        CDockWidget* pDock = w.Dock(i);
        SPaneFacts& fact = facts[pDock->objectName()];
        fact.m_eArea = w.m_pWindow->dockWidgetArea(pDock);
        fact.m_bFloating = pDock->isFloating();
        fact.m_bClosed = pDock->isClosed();
        if (fact.m_bFloating)
            fact.m_floatingGeometry = pDock->geometry();
        if (const QTabBar* pBar = VisibleTabBarOf(w.m_pWindow, pDock))
        {
            for (int t = 0; t < pBar->count(); ++t)
                fact.m_strGroup += pBar->tabText(t) + (t == pBar->currentIndex() ? "*," : ",");
        }
    }
    return facts;
}

void PrintTo(const SPaneFacts& fact, std::ostream* pOut)
{
    *pOut << "area " << fact.m_eArea << " floating " << fact.m_bFloating << " closed " << fact.m_bClosed << " at "
          << fact.m_floatingGeometry.x() << "," << fact.m_floatingGeometry.y() << " "
          << fact.m_floatingGeometry.width() << "x" << fact.m_floatingGeometry.height() << " group "
          << fact.m_strGroup.toStdString();
}
} // namespace

TEST_F(DockingTest, ASavedLayoutComesBackInASecondWindow)
{
    std::map<QString, SPaneFacts> saved;
    {
        SDockedWindow w;
        ASSERT_TRUE(w.m_bShown);
        w.m_pWindow->removeDockWidget(w.Dock(0));
        w.m_pWindow->addDockWidget(Qt::LeftDockWidgetArea, w.Dock(0));
        w.Dock(0)->show();
        w.Dock(7)->setFloating(true);
        w.Dock(7)->setGeometry(300, 200, 320, 240);
        w.m_pWindow->tabifyDockWidget(w.Dock(1), w.Dock(5));
        w.Dock(2)->closeDockWidget();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.Dock(7), 30000));
        QCoreApplication::processEvents();
        saved = DescribeLayout(w);
        ASSERT_EQ(saved["ConsoleDockWidget"].m_eArea, Qt::LeftDockWidgetArea);
        ASSERT_EQ(saved["DisplacementDockWidget"].m_floatingGeometry, QRect(300, 200, 320, 240));
        Settings().setValue("MainWindow/Docks", w.m_pManager->saveState(0));
        SaveTestArtifact(w.m_pWindow->grab().toImage(), "DockingTest.RoundTripSaved");
    }
    SDockedWindow second;
    ASSERT_TRUE(second.m_bShown);
    ASSERT_TRUE(second.m_pManager->restoreState(Settings().value("MainWindow/Docks").toByteArray(), 0));
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.Dock(7), 30000));
    QCoreApplication::processEvents();
    const std::map<QString, SPaneFacts> restored = DescribeLayout(second);
    for (const auto& [strName, fact] : saved)
        EXPECT_EQ(restored.at(strName), fact) << strName.toStdString();
    SaveTestArtifact(second.m_pWindow->grab().toImage(), "DockingTest.RoundTripRestored");
}

TEST_F(DockingTest, BadStatesAreRefusedAndChangeNothing)
{
    SDockedWindow w;
    ASSERT_TRUE(w.m_bShown);
    w.Dock(5)->raise();
    QCoreApplication::processEvents();
    const QByteArray aGood = w.m_pManager->saveState(0);
    std::vector<std::pair<std::string, QByteArray>> aCases = {{"empty", QByteArray()}};
    for (int n = 0; n < aGood.size(); ++n)
        aCases.emplace_back("cut to " + std::to_string(n), aGood.left(n));
    for (int n : {0, 3, 5, 9, 14, 20, static_cast<int>(aGood.size()) - 1})
    {
        QByteArray aFlipped = aGood;
        aFlipped[n] = static_cast<char>(aFlipped[n] ^ 0x10);
        aCases.emplace_back("byte flipped at " + std::to_string(n), aFlipped);
    }
    QRandomGenerator random(97);
    for (int n = 0; n < 100; ++n)
    {
        QByteArray aNoise(random.bounded(1, 4001), '\0');
        for (char& c : aNoise)
            c = static_cast<char>(random.bounded(256));
        aCases.emplace_back("noise " + std::to_string(n), aNoise);
    }
    EXPECT_FALSE(w.m_pManager->restoreState(aGood, 1)) << "another version";
    for (const auto& [strName, aBytes] : aCases)
        EXPECT_FALSE(w.m_pManager->restoreState(aBytes, 0)) << strName;
    QCoreApplication::processEvents();
    EXPECT_EQ(w.m_pManager->saveState(0), aGood);
    EXPECT_TRUE(w.m_pManager->restoreState(aGood, 0));
}

TEST_F(DockingTest, AFloatingPaneFromALargerScreenIsBroughtBackOnScreen)
{
    QByteArray aState;
    {
        SDockedWindow w;
        ASSERT_TRUE(w.m_bShown);
        w.Dock(3)->setFloating(true);
        w.Dock(3)->setGeometry(5000, 300, 320, 240);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.Dock(3)->geometry().x(), 5000);
        aState = w.m_pManager->saveState(0);
    }
    SDockedWindow second;
    ASSERT_TRUE(second.m_bShown);
    ASSERT_TRUE(second.m_pManager->restoreState(aState, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(second.Dock(3)->isFloating());
    const QRect screen = second.m_pWindow->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(second.Dock(3)->frameGeometry()))
        << second.Dock(3)->frameGeometry().x() << " in " << screen.width();
}

TEST_F(DockingTest, PanesMissingFromAStateKeepTheirPlaceAndUnknownNamesAreSkipped)
{
    QByteArray aState;
    {
        SDockedWindow w;
        ASSERT_TRUE(w.m_bShown);
        // A layout saved without the rules pane and with a pane this program no longer has.
        w.m_pManager->removeDockWidget(w.Dock(9));
        auto* pOld = new CDockWidget("Old", w.m_pWindow);
        pOld->setObjectName("RetiredDockWidget");
        w.m_pManager->addDockWidget(Qt::LeftDockWidgetArea, pOld);
        aState = w.m_pManager->saveState(0);
    }
    SDockedWindow second;
    ASSERT_TRUE(second.m_bShown);
    second.Dock(9)->toggleView(true);
    QCoreApplication::processEvents();
    const Qt::DockWidgetArea eRulesArea = second.m_pWindow->dockWidgetArea(second.Dock(9));
    EXPECT_TRUE(second.m_pManager->restoreState(aState, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(second.m_pWindow->dockWidgetArea(second.Dock(9)), eRulesArea);
    EXPECT_EQ(second.m_pManager->findDockWidget("RetiredDockWidget"), nullptr);
}

TEST_F(DockingTest, TeardownDestroysEveryContentOnceAndRemovingKeepsTheOthersInPlace)
{
    auto* pWindow = new SDockedWindow();
    ASSERT_TRUE(pWindow->m_bShown);
    const QRect generation = pWindow->ContentRect(1);
    const QRect material = pWindow->ContentRect(3);
    pWindow->m_pManager->removeDockWidget(pWindow->Dock(0)); // the console, first of the close order
    QCoreApplication::processEvents();
    EXPECT_EQ(pWindow->ContentRect(1), generation);
    EXPECT_EQ(pWindow->ContentRect(3).left(), material.left());
    EXPECT_EQ(pWindow->ContentRect(3).top(), material.top());
    for (int i = 1; i < c_nPanes; ++i)
        pWindow->m_pManager->removeDockWidget(pWindow->Dock(i));
    EXPECT_TRUE(pWindow->m_pManager->dockWidgets().size() <= 1); // the central pane's names only
    delete pWindow->m_pManager;
    int anDestroyed[c_nPanes] = {};
    int nCentral = 0;
    // The counters live in the window's holder: copy them out as the window goes.
    QMainWindow* pMain = pWindow->m_pWindow;
    pWindow->m_pWindow = nullptr;
    delete pMain;
    std::copy(std::begin(pWindow->m_anDestroyed), std::end(pWindow->m_anDestroyed), anDestroyed);
    nCentral = pWindow->m_nCentralDestroyed;
    delete pWindow;
    for (int i = 0; i < c_nPanes; ++i)
        EXPECT_EQ(anDestroyed[i], 1) << c_aPanes[i].m_szDockName;
    EXPECT_EQ(nCentral, 1);
}
