// A user who does not know the program gives its window random input, as the random-input tool gives it: clicks,
// right and double clicks, drags with each button, wheel turns and keys at random places of the screen, from a
// seed, in the tool's mix of kinds, two Escapes after every fortieth action. Each event goes to the widget under
// its point through the window system's path, so that menus, docks floated by a drag and the pointer entering
// widgets happen as they happen to the user. Modal windows that come up are rejected after a moment, and the
// window refuses to close, so that nothing holds or ends the run. At the end the window is still there, drawing.
#include "JourneyFixture.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>
#include <deque>
#include <functional>
#include <random>

namespace RandomInputJourneyTest
{
constexpr int c_nActions = 300;
// The run's seed; GROVANITH_RANDOM_INPUT_SEED replays another one.
constexpr unsigned c_nSeed = 4242;
// Pauses between actions and between the steps of a drag, as the tool's.
constexpr int c_nActionPauseMs = 60;
constexpr int c_nDragStepMs = 20;

struct SKey
{
        const char* m_szName;
        Qt::Key m_eKey;
        Qt::KeyboardModifiers m_modifiers;
};

// The tool's keys. None of them ends the program.
const SKey c_aKeys[] = {
    {"a", Qt::Key_A, {}},
    {"b", Qt::Key_B, {}},
    {"c", Qt::Key_C, {}},
    {"d", Qt::Key_D, {}},
    {"e", Qt::Key_E, {}},
    {"f", Qt::Key_F, {}},
    {"g", Qt::Key_G, {}},
    {"h", Qt::Key_H, {}},
    {"i", Qt::Key_I, {}},
    {"j", Qt::Key_J, {}},
    {"k", Qt::Key_K, {}},
    {"l", Qt::Key_L, {}},
    {"m", Qt::Key_M, {}},
    {"n", Qt::Key_N, {}},
    {"o", Qt::Key_O, {}},
    {"p", Qt::Key_P, {}},
    {"q", Qt::Key_Q, {}},
    {"r", Qt::Key_R, {}},
    {"s", Qt::Key_S, {}},
    {"t", Qt::Key_T, {}},
    {"u", Qt::Key_U, {}},
    {"v", Qt::Key_V, {}},
    {"w", Qt::Key_W, {}},
    {"x", Qt::Key_X, {}},
    {"y", Qt::Key_Y, {}},
    {"z", Qt::Key_Z, {}},
    {"space", Qt::Key_Space, {}},
    {"Return", Qt::Key_Return, {}},
    {"Escape", Qt::Key_Escape, {}},
    {"Tab", Qt::Key_Tab, {}},
    {"Delete", Qt::Key_Delete, {}},
    {"BackSpace", Qt::Key_Backspace, {}},
    {"Up", Qt::Key_Up, {}},
    {"Down", Qt::Key_Down, {}},
    {"Left", Qt::Key_Left, {}},
    {"Right", Qt::Key_Right, {}},
    {"F1", Qt::Key_F1, {}},
    {"F2", Qt::Key_F2, {}},
    {"F3", Qt::Key_F3, {}},
    {"F5", Qt::Key_F5, {}},
    {"F9", Qt::Key_F9, {}},
    {"ctrl+z", Qt::Key_Z, Qt::ControlModifier},
    {"ctrl+y", Qt::Key_Y, Qt::ControlModifier},
    {"ctrl+a", Qt::Key_A, Qt::ControlModifier},
    {"ctrl+c", Qt::Key_C, Qt::ControlModifier},
    {"ctrl+v", Qt::Key_V, Qt::ControlModifier},
    {"ctrl+d", Qt::Key_D, Qt::ControlModifier},
    {"shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
    {"1", Qt::Key_1, {}},
    {"2", Qt::Key_2, {}},
    {"3", Qt::Key_3, {}},
    {"0", Qt::Key_0, {}},
    {"plus", Qt::Key_Plus, {}},
    {"minus", Qt::Key_Minus, {}},
};
const SKey c_keyEscape = {"Escape", Qt::Key_Escape, {}};

struct SAction
{
        enum EKind
        {
            eClick,
            eRightClick,
            eDoubleClick,
            eDrag,
            eWheel,
            eKey
        };
        EKind m_eKind = eClick;
        QPoint m_pt;   // screen coordinates
        QPoint m_ptTo; // the drag's end
        Qt::MouseButton m_eButton = Qt::LeftButton;
        int m_nWheelSteps = 0; // +1 away from the user (the tool's button 4), -1 towards
        const SKey* m_pKey = nullptr;

        // As the tool logs it.
        QString Describe() const
        {
            switch (m_eKind)
            {
            case eClick:
                return QStringLiteral("click %1 %2").arg(m_pt.x()).arg(m_pt.y());
            case eRightClick:
                return QStringLiteral("rclick %1 %2").arg(m_pt.x()).arg(m_pt.y());
            case eDoubleClick:
                return QStringLiteral("dblclick %1 %2").arg(m_pt.x()).arg(m_pt.y());
            case eDrag: {
                const int nButton = m_eButton == Qt::LeftButton ? 1 : m_eButton == Qt::MiddleButton ? 2 : 3;
                return QStringLiteral("drag b%1 %2 %3 %4 %5")
                    .arg(nButton)
                    .arg(m_pt.x())
                    .arg(m_pt.y())
                    .arg(m_ptTo.x())
                    .arg(m_ptTo.y());
            }
            case eWheel:
                return QStringLiteral("wheel %1 %2 %3").arg(m_nWheelSteps > 0 ? 4 : 5).arg(m_pt.x()).arg(m_pt.y());
            case eKey:
                return QStringLiteral("key %1").arg(QString::fromLatin1(m_pKey->m_szName));
            }
            return {};
        }
};

// The tool's generator: of each hundred, 35 clicks, 10 right clicks, 5 double clicks, 15 drags (the button one
// of three), 7 wheel turns and 28 keys; every point anywhere on the screen.
class CRandomActions
{
    public:
        CRandomActions(unsigned nSeed, const QSize& screen) : m_rng(nSeed), m_screen(screen) {}

        SAction Next()
        {
            SAction action;
            const int r = Below(100);
            action.m_pt = RandomPoint();
            if (r < 35)
                action.m_eKind = SAction::eClick;
            else if (r < 45)
                action.m_eKind = SAction::eRightClick;
            else if (r < 50)
                action.m_eKind = SAction::eDoubleClick;
            else if (r < 65)
            {
                action.m_eKind = SAction::eDrag;
                const Qt::MouseButton aButtons[] = {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton};
                action.m_eButton = aButtons[Below(3)];
                action.m_ptTo = RandomPoint();
            }
            else if (r < 72)
            {
                action.m_eKind = SAction::eWheel;
                action.m_nWheelSteps = Below(2) == 0 ? 1 : -1;
            }
            else
            {
                action.m_eKind = SAction::eKey;
                action.m_pKey = &c_aKeys[Below(static_cast<int>(std::size(c_aKeys)))];
            }
            return action;
        }

    private:
        int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
        QPoint RandomPoint()
        {
            const int x = Below(m_screen.width());
            return {x, Below(m_screen.height())};
        }

        std::mt19937 m_rng;
        QSize m_screen;
};

// Gives the actions to the application one step at a time from timers, so that the run goes on inside the event
// loop of a menu or a dialog that an action opened, as the user's input does. The next step is due before a step
// is given: a step that opens a menu returns only when the menu is gone.
class CRandomInputDriver
{
    public:
        CRandomInputDriver(QWidget* pFallback, const QString& strLogPath) : m_pFallback(pFallback), m_log(strLogPath)
        {
            m_bLogOpen = m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        }

        bool IsLogOpen() const { return m_bLogOpen; }
        // Queues the action's steps (and the tool's two Escapes after every fortieth action).
        void Add(const SAction& action, int nNumber)
        {
            Queue(0, QString::number(nNumber) + " " + action.Describe(), [] {});
            switch (action.m_eKind)
            {
            case SAction::eClick:
            case SAction::eRightClick: {
                const Qt::MouseButton eButton = action.m_eKind == SAction::eClick ? Qt::LeftButton : Qt::RightButton;
                Queue(0, {}, [this, action, eButton] {
                    if (QWidget* pWidget = Move(action.m_pt))
                        QTest::mouseClick(pWidget, eButton, {}, pWidget->mapFromGlobal(action.m_pt));
                });
                break;
            }
            case SAction::eDoubleClick:
                Queue(0, {}, [this, action] {
                    if (QWidget* pWidget = Move(action.m_pt))
                        QTest::mouseDClick(pWidget, Qt::LeftButton, {}, pWidget->mapFromGlobal(action.m_pt));
                });
                break;
            case SAction::eDrag:
                QueueDrag(action);
                break;
            case SAction::eWheel:
                Queue(0, {}, [this, action] {
                    QWidget* pWidget = Move(action.m_pt);
                    if (pWidget == nullptr)
                        return;
                    QWheelEvent event(QPointF(pWidget->mapFromGlobal(action.m_pt)), QPointF(action.m_pt), QPoint(),
                                      QPoint(0, 120 * action.m_nWheelSteps), Qt::NoButton, Qt::NoModifier,
                                      Qt::NoScrollPhase, false);
                    QApplication::sendEvent(pWidget, &event);
                });
                break;
            case SAction::eKey:
                Queue(0, {}, [this, action] { Key(*action.m_pKey); });
                break;
            }
            if (nNumber % 40 == 0)
                for (int i = 0; i < 2; ++i)
                    Queue(c_nActionPauseMs, QString::number(nNumber) + " key Escape", [this] { Key(c_keyEscape); });
            m_deqSteps.back().m_nPauseAfterMs = c_nActionPauseMs;
        }

        void Start()
        {
            QTimer::singleShot(0, [this] { Step(); });
        }
        bool IsDone() const { return m_deqSteps.empty() && m_nRunning == 0; }
        int StepsGiven() const { return m_nGiven; }

    private:
        struct SStep
        {
                QString m_strLog;
                std::function<void()> m_fnGive;
                int m_nPauseAfterMs = 0;
        };

        void Queue(int nPauseBeforeMs, const QString& strLog, std::function<void()> fnGive)
        {
            if (nPauseBeforeMs > 0 && !m_deqSteps.empty())
                m_deqSteps.back().m_nPauseAfterMs = nPauseBeforeMs;
            m_deqSteps.push_back({strLog, std::move(fnGive), 0});
        }

        void QueueDrag(const SAction& action)
        {
            auto pPressed = std::make_shared<QPointer<QWidget>>();
            Queue(0, {}, [this, action, pPressed] {
                *pPressed = Move(action.m_pt);
                if (*pPressed != nullptr)
                    QTest::mousePress(*pPressed, action.m_eButton, {}, (*pPressed)->mapFromGlobal(action.m_pt));
            });
            for (int i = 1; i <= 5; ++i)
            {
                const QPoint pt = action.m_pt + (action.m_ptTo - action.m_pt) * i / 5;
                Queue(c_nDragStepMs, {}, [this, pt, pPressed] {
                    // The pressed widget holds the pointer until the release, as with the window system's grab.
                    QWidget* pWidget = *pPressed != nullptr ? pPressed->data() : WidgetAt(pt);
                    if (pWidget != nullptr)
                        QTest::mouseMove(pWidget, pWidget->mapFromGlobal(pt));
                });
            }
            Queue(c_nDragStepMs, {}, [this, action, pPressed] {
                QWidget* pWidget = *pPressed != nullptr ? pPressed->data() : WidgetAt(action.m_ptTo);
                if (pWidget != nullptr)
                    QTest::mouseRelease(pWidget, action.m_eButton, {}, pWidget->mapFromGlobal(action.m_ptTo));
            });
        }

        // The widget under the screen point: a popup or a dialog over the window first, as the window system
        // finds it; null where no window of the program is.
        QWidget* WidgetAt(const QPoint& pt) const
        {
            QWidget* pWidget = QApplication::widgetAt(pt);
            return pWidget != nullptr && pWidget->window()->windowHandle() != nullptr ? pWidget : nullptr;
        }

        // The pointer moved to the point; the widget under it.
        QWidget* Move(const QPoint& pt)
        {
            QWidget* pWidget = WidgetAt(pt);
            if (pWidget != nullptr)
                QTest::mouseMove(pWidget, pWidget->mapFromGlobal(pt));
            return WidgetAt(pt);
        }

        // The key goes where the keyboard is: an open menu, the focus, the active window.
        void Key(const SKey& key)
        {
            QWidget* pTarget = QApplication::activePopupWidget();
            if (pTarget == nullptr)
                pTarget = QApplication::focusWidget();
            if (pTarget == nullptr)
                pTarget = QApplication::activeModalWidget();
            if (pTarget == nullptr)
                pTarget = QApplication::activeWindow();
            if (pTarget == nullptr)
                pTarget = m_pFallback;
            if (pTarget != nullptr)
                QTest::keyClick(pTarget, key.m_eKey, key.m_modifiers);
        }

        void Step()
        {
            if (m_deqSteps.empty())
                return;
            SStep step = std::move(m_deqSteps.front());
            m_deqSteps.pop_front();
            if (!step.m_strLog.isEmpty() && m_bLogOpen)
            {
                // Line by line, so that a run that ends leaves its last action in the log.
                m_log.write((step.m_strLog + "\n").toUtf8());
                m_log.flush();
            }
            if (!m_deqSteps.empty())
                QTimer::singleShot(step.m_nPauseAfterMs, [this] { Step(); });
            ++m_nRunning;
            ++m_nGiven;
            step.m_fnGive();
            --m_nRunning;
        }

        QPointer<QWidget> m_pFallback;
        QFile m_log;
        bool m_bLogOpen = false;
        std::deque<SStep> m_deqSteps;
        int m_nRunning = 0;
        int m_nGiven = 0;
};

// Rejects a modal window or closes a menu that is still up a moment after it was first seen, so that it gets a
// few of the random actions but never holds the run.
class CModalCloser
{
    public:
        CModalCloser()
        {
            m_timer.setInterval(300);
            QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
            m_timer.start();
        }

        int Closed() const { return m_nClosed; }

    private:
        void Tick()
        {
            QWidget* pOpen = QApplication::activeModalWidget();
            if (pOpen == nullptr)
                pOpen = QApplication::activePopupWidget();
            if (pOpen == nullptr || pOpen != m_pSeen)
            {
                m_pSeen = pOpen;
                return;
            }
            m_pSeen = nullptr;
            ++m_nClosed;
            if (auto* pDialog = qobject_cast<QDialog*>(pOpen))
                pDialog->reject();
            else
                pOpen->close();
        }

        QTimer m_timer;
        QPointer<QWidget> m_pSeen;
        int m_nClosed = 0;
};

// The window refuses to close (File > Exit among the random clicks).
class CCloseRefuser : public QObject
{
    public:
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::Close)
            {
                ++m_nRefused;
                pEvent->ignore();
                return true;
            }
            return QObject::eventFilter(pWatched, pEvent);
        }
        int m_nRefused = 0;
};

// Distinct colours of a picture, counted up to the limit.
int DistinctColours(const QImage& image, int nLimit)
{
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> setSeen;
    for (int y = 0; y < picture.height() && setSeen.size() < nLimit; y += 3)
    {
        const auto* pLine = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width() && setSeen.size() < nLimit; x += 3)
            setSeen.insert(pLine[x]);
    }
    return static_cast<int>(setSeen.size());
}

bool IsLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}

using RandomInputJourney = CJourneyTest;

TEST_F(RandomInputJourney, ThreeHundredRandomActionsLeaveTheWindowAlive)
{
    // The model is a copy: a random File > Save writes it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strSamples = QCoreApplication::applicationDirPath() + "/../samples/";
    ASSERT_TRUE(QFile::copy(strSamples + "sample_tree.gvm", folder.filePath("sample_tree.gvm")));
    QDir().mkpath(folder.filePath("textures"));
    for (const QFileInfo& texture : QDir(strSamples + "textures").entryInfoList(QDir::Files))
        QFile::copy(texture.absoluteFilePath(), folder.filePath("textures/" + texture.fileName()));
    ASSERT_NE(nullptr, OpenModelFile(folder.filePath("sample_tree.gvm")));
    Main().SetUrlOpener([](const QUrl&) {});
    CCloseRefuser refuser;
    Main().installEventFilter(&refuser);

    const QImage start = GrabWindow();
    const QString strStart = SaveStep("1-start", start);
    ASSERT_GT(CountPixelsWhere(GrabView(), IsLeafGreen), 500) << "the sample tree is not shown";

    unsigned nSeed = c_nSeed;
    if (const char* szSeed = std::getenv("GROVANITH_RANDOM_INPUT_SEED"))
        nSeed = static_cast<unsigned>(std::strtoul(szSeed, nullptr, 10));
    const QScreen* pScreen = Main().screen();
    ASSERT_NE(nullptr, pScreen);
    CRandomActions actions(nSeed, pScreen->geometry().size());
    const QString strLog = QFileInfo(strStart).dir().filePath("actions.log");
    CRandomInputDriver driver(&Main(), strLog);
    ASSERT_TRUE(driver.IsLogOpen()) << strLog.toStdString();
    for (int n = 1; n <= c_nActions; ++n)
        driver.Add(actions.Next(), n);
    CModalCloser closer;
    driver.Start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return driver.IsDone() && QApplication::activeModalWidget() == nullptr &&
                   QApplication::activePopupWidget() == nullptr;
        },
        120000))
        << "the random input did not come to an end (seed " << nSeed << ", log " << strLog.toStdString() << ")";
    Pause(300);

    // The window is there and draws: a fresh grab of its size shows more than a blank area.
    ASSERT_TRUE(Main().isVisible());
    const QImage end = GrabWindow();
    SaveStep("2-end", end);
    EXPECT_EQ(start.size(), end.size());
    EXPECT_GT(DistinctColours(end, 64), 20);
    // The tree shown, when a tab is still open, was computed or is being computed after an edit.
    if (CTreeWindow* pWindow = ActiveTreeWindow())
    {
        EXPECT_TRUE(pWindow->GetModel().m_bComputedOnce || pWindow->GetModel().m_bComputeRunning ||
                    pWindow->GetModel().m_bRecomputePending);
    }
    RecordProperty("seed", static_cast<int>(nSeed));
    RecordProperty("modal_windows_closed", closer.Closed());
    RecordProperty("closes_refused", refuser.m_nRefused);
}
} // namespace RandomInputJourneyTest
