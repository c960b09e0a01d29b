#pragma once
// The fixture of the journey tests: the program as a user starts it (the binary's main takes the program's own
// start steps: application object, style, fonts), its real main window with its services and docks, a bundled
// sample opened with File > Open, and helpers that drive it with Qt's test input, grab what it shows, keep a
// picture of each step under the build folder ("journeys/<test>/<step>.png") and look for colours in it.
// Message boxes are recorded and answered with their default button, so that nothing waits for a person; a
// journey says which boxes it expected (normally none).
#include <QColor>
#include <QObject>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class C3dDisplaySystem;
class CDisplaySystemWidget;
class CErrorDialog;
class CGenerationEditor;
class CGenerator;
class CPropertyBar;
class CScrollableToolboxItem;
class CScrollableToolbox;
class CTreeModel;
class CTreeWindow;
class MainWindow;
class QWidget;
struct OxaVec3;

// Counts the paint events of the widgets it is installed on.
class CPaintCounter : public QObject
{
    public:
        bool eventFilter(QObject* pObject, QEvent* pEvent) override;
        int m_nPaints = 0;
};

class CJourneyTest : public ::testing::Test
{
    protected:
        // Made and ended where the main window type is complete.
        CJourneyTest();
        ~CJourneyTest() override;

        void SetUp() override;
        void TearDown() override;

        MainWindow& Main() { return *m_pMain; }
        // Opens a file of the bundled samples folder with File > Open (the file choice answered with it) and
        // waits until its tree is computed and drawn; the new tab's tree window, null when none opened.
        CTreeWindow* OpenSample(const char* szFileName);
        // The same for a model file anywhere.
        CTreeWindow* OpenModelFile(const QString& strPath);
        // The active tab's tree window, its model and its 3D view; null (the view) when there is none.
        CTreeWindow* ActiveTreeWindow();
        CTreeModel& ActiveModel();
        CDisplaySystemWidget* View();

        // Lets the program run (events, timers, the view's frames) until the active tree has no compute pending
        // or running and a frame was drawn after that; false when that did not come within the time.
        bool WaitUntilSettled(int nTimeoutMs = 120000);
        // Lets the program's event loop run for a while.
        static void Pause(int nMilliseconds);

        // A new frame of the active view as its framebuffer holds it (device pixels), and the whole main window.
        QImage GrabView();
        QImage GrabWindow();
        // Saves the picture as "<build>/journeys/<suite>.<test>/<step>.png"; answers the path (empty on failure,
        // which also fails the test).
        QString SaveStep(const char* szStep, const QImage& image);
        // The pixel of a grabbed view onto which a model point projects through the current viewport's matrices;
        // none behind the eye or outside the picture.
        static std::optional<QPoint> ProjectToView(const C3dDisplaySystem& view, const QImage& image,
                                                   const OxaVec3& p);

        // Pixels of the picture within the tolerance of the colour (per channel), inside the rectangle (the whole
        // picture when it is empty).
        static int CountPixels(const QImage& image, const QColor& color, int nTolerance = 8, const QRect& rect = {});
        // Pixels matching the test, inside the rectangle (the whole picture when it is empty).
        static int CountPixelsWhere(const QImage& image, const std::function<bool(QRgb)>& fnTest,
                                    const QRect& rect = {});
        // Pixels that differ between two pictures of the same size by more than the tolerance in some channel.
        static int CountChangedPixels(const QImage& first, const QImage& second, int nTolerance = 8);

        // Input through the window system's path (held buttons are what the application sees as held).
        static void Click(QWidget* pWidget, const QPoint& ptAt, Qt::MouseButton eButton = Qt::LeftButton);
        // Presses at one point, moves in steps to the other and releases there.
        static void Drag(QWidget* pWidget, Qt::MouseButton eButton, const QPoint& ptFrom, const QPoint& ptTo,
                         int nSteps = 8);
        // Wheel steps of 120 units each at the point; positive turns away from the user.
        static void Wheel(QWidget* pWidget, const QPoint& ptAt, int nSteps);

        // The editor of the "Generation" dock; null without one.
        CGenerationEditor* GenerationEditor();
        // Where the user finds a generator in the generation editor: the mouse moved over the editor's view in
        // small steps until the editor reports that generator's box (or with bBadge its message badge) under it.
        // The point in the view's coordinates; none when no point had it.
        std::optional<QPoint> PointAtGenerator(const CGenerator* pGenerator, bool bBadge);
        // Clicks the generator's message badge in the generation editor; true once the active tree window's
        // messages show, with their rows in listRows. The messages stay open.
        bool OpenGeneratorMessages(const CGenerator* pGenerator, QStringList& listRows);
        // The active tree window's messages; null without one.
        CErrorDialog* MessagesDialog();

        // The files the next file choice (open or save) answers with; empty answers as a cancelled dialog.
        void ChooseFiles(const QStringList& listFiles) { m_listChosenFiles = listFiles; }

        // The property pane of the "Properties" dock.
        CPropertyBar* PropertyPane();
        // The pane's row of a display name ending in ":<label>" (the first in name order, preferring one under
        // szGroup); null when it shows none.
        static CScrollableToolboxItem* FindRow(CPropertyBar& pane, const std::string& strLabel,
                                               const char* szGroup = nullptr);
        // Scrolls the pane until the control that fnControl answers is shown; false when it never is.
        static bool ScrollToControl(CPropertyBar& pane, QWidget*& pControl, const std::function<QWidget*()>& fnControl);
        // The same in any toolbox of rows (the export dialog's options).
        static bool ScrollToControl(CScrollableToolbox& toolbox, QWidget*& pControl,
                                    const std::function<QWidget*()>& fnControl);
        // The user selects the generator by clicking its box in the generation editor; false when its box was
        // not found or the pane did not follow.
        bool SelectGeneratorInEditor(const CGenerator* pGenerator);

        // The model's generator of the name, and its trunk: the generator of branch nodes on the root node; null
        // when there is none.
        static CGenerator* FindGeneratorByName(CTreeModel& model, const std::string& strName);
        static CGenerator* FindTrunkGenerator(CTreeModel& model);

        // The message-box texts the program showed since the window was made.
        std::vector<QString> m_vecBoxTexts;

    private:
        std::unique_ptr<MainWindow> m_pMain;
        QStringList m_listChosenFiles;
        QString m_strCurrentDirectory;
};
