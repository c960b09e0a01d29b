#include "JourneyFixture.h"

#include "GlContextFixture.h"
#include "generation_editor/GenerationEditor.h"
#include "generation_editor/GenerationEditorDockWidget.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/mainwindow.h"
#include "oxacommon/Oxa3dCamera.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/ErrorDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QOpenGLWidget>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

CJourneyTest::CJourneyTest() = default;

CJourneyTest::~CJourneyTest() = default;

void CJourneyTest::SetUp()
{
    m_strCurrentDirectory = QDir::currentPath();
    // Every journey starts from the settings of a first start (the binary's main keeps them in a folder of
    // its own); the start page stays closed, as when the program is started with a file.
    QSettings().clear();
    QSettings().setValue("ShowNewOnStart", false);
    // The views without multisampling: the test display's software renderer takes minutes over the first
    // multisampled frame of a shaded tree.
    QSettings().setValue("preferences/m_nSamples", 0);
    MainWindow::SetMessageBoxHook([this](int, const QString& strText, int, int nDefault) {
        m_vecBoxTexts.push_back(strText);
        return nDefault;
    });
    m_pMain = std::make_unique<MainWindow>(true, false);
    m_pMain->SetFileChooser([this](MainWindow::EFileChoice, QWidget*, const QString&, const QString&, const QString&) {
        QStringList listChosen = m_listChosenFiles;
        m_listChosenFiles.clear();
        return listChosen;
    });
    m_pMain->show();
    // The user's first step: the window made as large as the screen (there is no window manager under the test
    // display to maximise it).
    if (const QScreen* pScreen = m_pMain->screen())
        m_pMain->setGeometry(pScreen->availableGeometry());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pMain.get(), 30000));
}

void CJourneyTest::TearDown()
{
    // Tree windows drew with the display's OpenGL driver.
    KeepGlDriverLoaded();
    m_pMain.reset();
    MainWindow::SetMessageBoxHook(nullptr);
    QDir::setCurrent(m_strCurrentDirectory);
    QSettings().clear();
}

CTreeWindow* CJourneyTest::OpenSample(const char* szFileName)
{
    return OpenModelFile(
        QFileInfo(QCoreApplication::applicationDirPath() + "/../samples/" + szFileName).absoluteFilePath());
}

CTreeWindow* CJourneyTest::OpenModelFile(const QString& strPath)
{
    EXPECT_TRUE(QFileInfo::exists(strPath)) << strPath.toStdString();
    const int nTabsBefore = int(m_pMain->GetMdiArea()->subWindowList().size());
    m_listChosenFiles = QStringList{strPath};
    m_pMain->actionOpen->trigger();
    EXPECT_EQ(nTabsBefore + 1, int(m_pMain->GetMdiArea()->subWindowList().size())) << "no tab opened";
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(View(), 30000));
    EXPECT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    return pWindow;
}

CTreeWindow* CJourneyTest::ActiveTreeWindow()
{
    return m_pMain->FindActiveTreeWindow(false);
}

CTreeModel& CJourneyTest::ActiveModel()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        std::abort(); // a journey asks for the model only after it opened a tree
    return pWindow->GetModel();
}

CDisplaySystemWidget* CJourneyTest::View()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    return pWindow != nullptr ? qobject_cast<CDisplaySystemWidget*>(pWindow->m_pViewWidget) : nullptr;
}

bool CJourneyTest::WaitUntilSettled(int nTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < nTimeoutMs)
    {
        Pause(20);
        CTreeWindow* pWindow = ActiveTreeWindow();
        if (pWindow == nullptr)
            return false;
        const CTreeModel& model = pWindow->GetModel();
        const bool bBusy =
            !model.m_bComputedOnce || model.m_bRecomputePending || model.m_bComputeRunning || model.m_bFullRecompute;
        if (!bBusy)
        {
            // One more frame after the computation, so that the picture shows its result and what the frame
            // works out from it (the buffers, the model's bounds) is there; the frame may start more work.
            QWidget* pView = View();
            if (pView == nullptr)
                return true;
            CPaintCounter frames;
            pView->installEventFilter(&frames);
            Main().RequestRedrawAll();
            const bool bDrawn = QTest::qWaitFor([&] { return frames.m_nPaints > 0; }, 10000);
            pView->removeEventFilter(&frames);
            const bool bStillSettled = model.m_bComputedOnce && !model.m_bRecomputePending &&
                                       !model.m_bComputeRunning && !model.m_bFullRecompute;
            if (bDrawn && bStillSettled)
                return true;
        }
    }
    return false;
}

void CJourneyTest::Pause(int nMilliseconds)
{
    QTest::qWait(nMilliseconds);
}

std::optional<QPoint> CJourneyTest::ProjectToView(const C3dDisplaySystem& view, const QImage& image,
                                                 const OxaVec3& p)
{
    const SViewportCamera* pCamera = view.m_apCameras[view.m_nCurrentViewport];
    if (pCamera == nullptr)
        return std::nullopt;
    const double* M = pCamera->m_adModelView;
    const double* P = pCamera->m_adProjection;
    double e[4];
    for (int r = 0; r < 4; ++r)
        e[r] = M[r] * p.x + M[4 + r] * p.y + M[8 + r] * p.z + M[12 + r];
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = P[r] * e[0] + P[4 + r] * e[1] + P[8 + r] * e[2] + P[12 + r] * e[3];
    if (!(c[3] > 0.0))
        return std::nullopt;
    const SViewportRect rect = view.GetViewportRect(view.m_nCurrentViewport);
    const double x = rect.m_nX + (c[0] / c[3] + 1.0) * 0.5 * rect.m_nWidth;
    const double y = rect.m_nY + (c[1] / c[3] + 1.0) * 0.5 * rect.m_nHeight;
    const QPoint pt(static_cast<int>(x), image.height() - 1 - static_cast<int>(y));
    return image.rect().contains(pt) ? std::optional<QPoint>(pt) : std::nullopt;
}

QImage CJourneyTest::GrabView()
{
    CDisplaySystemWidget* pView = View();
    return pView != nullptr ? pView->grabFramebuffer() : QImage();
}

QImage CJourneyTest::GrabWindow()
{
    return m_pMain->grab().toImage();
}

QString CJourneyTest::SaveStep(const char* szStep, const QImage& image)
{
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/" +
                              QString::fromUtf8(pInfo->test_suite_name()) + "." + QString::fromUtf8(pInfo->name());
    const QString strPath = QFileInfo(strFolder + "/" + szStep + ".png").absoluteFilePath();
    const bool bSaved = !image.isNull() && QDir().mkpath(strFolder) && image.save(strPath, "PNG");
    EXPECT_TRUE(bSaved) << "could not save " << strPath.toStdString();
    return bSaved ? strPath : QString();
}

int CJourneyTest::CountPixelsWhere(const QImage& image, const std::function<bool(QRgb)>& fnTest, const QRect& rect)
{
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    const QRect area = rect.isEmpty() ? picture.rect() : rect.intersected(picture.rect());
    int nCount = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (fnTest(pLine[x]))
                ++nCount;
    }
    return nCount;
}

int CJourneyTest::CountPixels(const QImage& image, const QColor& color, int nTolerance, const QRect& rect)
{
    const int r = color.red(), g = color.green(), b = color.blue();
    return CountPixelsWhere(
        image,
        [=](QRgb rgb) {
            return std::abs(qRed(rgb) - r) <= nTolerance && std::abs(qGreen(rgb) - g) <= nTolerance &&
                   std::abs(qBlue(rgb) - b) <= nTolerance;
        },
        rect);
}

int CJourneyTest::CountChangedPixels(const QImage& first, const QImage& second, int nTolerance)
{
    if (first.size() != second.size())
        return std::max(first.width() * first.height(), second.width() * second.height());
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    int nCount = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        const QRgb* pA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(pA[x]) - qRed(pB[x])) > nTolerance ||
                std::abs(qGreen(pA[x]) - qGreen(pB[x])) > nTolerance ||
                std::abs(qBlue(pA[x]) - qBlue(pB[x])) > nTolerance)
                ++nCount;
    }
    return nCount;
}

void CJourneyTest::Click(QWidget* pWidget, const QPoint& ptAt, Qt::MouseButton eButton)
{
    QTest::mouseClick(pWidget, eButton, Qt::NoModifier, ptAt);
    Pause(10);
}

void CJourneyTest::Drag(QWidget* pWidget, Qt::MouseButton eButton, const QPoint& ptFrom, const QPoint& ptTo, int nSteps)
{
    QTest::mouseMove(pWidget, ptFrom);
    QTest::mousePress(pWidget, eButton, Qt::NoModifier, ptFrom);
    Pause(20);
    for (int i = 1; i <= nSteps; ++i)
    {
        QTest::mouseMove(pWidget, ptFrom + (ptTo - ptFrom) * i / nSteps);
        Pause(20);
    }
    QTest::mouseRelease(pWidget, eButton, Qt::NoModifier, ptTo);
    Pause(20);
}

void CJourneyTest::Wheel(QWidget* pWidget, const QPoint& ptAt, int nSteps)
{
    const int nDirection = nSteps < 0 ? -1 : 1;
    for (int i = 0; i < std::abs(nSteps); ++i)
    {
        QWheelEvent event(QPointF(ptAt), QPointF(pWidget->mapToGlobal(ptAt)), QPoint(), QPoint(0, 120 * nDirection),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pWidget, &event);
        Pause(30);
    }
}

CGenerationEditor* CJourneyTest::GenerationEditor()
{
    auto* pDock = m_pMain->findChild<CGenerationEditorDockWidget*>();
    return pDock != nullptr ? pDock->GetGenerationEditor() : nullptr;
}

CErrorDialog* CJourneyTest::MessagesDialog()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    return pWindow != nullptr ? dynamic_cast<CErrorDialog*>(pWindow->m_pMessagesDialog) : nullptr;
}

bool CJourneyTest::OpenGeneratorMessages(const CGenerator* pGenerator, QStringList& listRows)
{
    listRows.clear();
    CGenerationEditor* pEditor = GenerationEditor();
    const std::optional<QPoint> ptBadge = pEditor != nullptr ? PointAtGenerator(pGenerator, true) : std::nullopt;
    if (!ptBadge.has_value())
        return false;
    Click(pEditor->m_pwGL, *ptBadge);
    CErrorDialog* pDialog = MessagesDialog();
    if (pDialog == nullptr || !QTest::qWaitFor([pDialog] { return pDialog->isVisible(); }, 5000))
        return false;
    for (int i = 0; i < pDialog->m_pwList->count(); ++i)
        listRows << pDialog->m_pwList->item(i)->text();
    return true;
}

std::optional<QPoint> CJourneyTest::PointAtGenerator(const CGenerator* pGenerator, bool bBadge)
{
    CGenerationEditor* pEditor = GenerationEditor();
    QWidget* pView = pEditor != nullptr ? pEditor->m_pwGL : nullptr;
    if (pView == nullptr || pGenerator == nullptr)
        return std::nullopt;
    constexpr int c_nStep = 4;
    for (int y = c_nStep / 2; y < pView->height(); y += c_nStep)
        for (int x = c_nStep / 2; x < pView->width(); x += c_nStep)
        {
            QTest::mouseMove(pView, QPoint(x, y));
            QCoreApplication::processEvents();
            if ((bBadge ? pEditor->m_pMessageGenerator : pEditor->m_pHoverGenerator) == pGenerator)
                return QPoint(x, y);
        }
    return std::nullopt;
}

CPropertyBar* CJourneyTest::PropertyPane()
{
    return m_pMain->findChild<CPropertyBar*>();
}

CScrollableToolboxItem* CJourneyTest::FindRow(CPropertyBar& pane, const std::string& strLabel, const char* szGroup)
{
    CScrollableToolboxItem* pFound = nullptr;
    const std::string strEnd = ":" + strLabel;
    for (const auto& [strPath, pRow] : pane.m_mapRows)
    {
        if (strPath.size() < strEnd.size() ||
            strPath.compare(strPath.size() - strEnd.size(), strEnd.size(), strEnd) != 0)
            continue;
        if (szGroup == nullptr || strPath.find(szGroup) != std::string::npos)
            return pRow;
        if (pFound == nullptr)
            pFound = pRow;
    }
    return pFound;
}

bool CJourneyTest::ScrollToControl(CPropertyBar& pane, QWidget*& pControl, const std::function<QWidget*()>& fnControl)
{
    return ScrollToControl(*pane.m_pToolbox, pControl, fnControl);
}

bool CJourneyTest::ScrollToControl(CScrollableToolbox& toolbox, QWidget*& pControl,
                                   const std::function<QWidget*()>& fnControl)
{
    QScrollBar* pBar = toolbox.verticalScrollBar();
    for (int nValue = pBar->minimum(); nValue <= pBar->maximum(); nValue += std::max(1, pBar->singleStep()))
    {
        pBar->setValue(nValue);
        QTest::qWait(20);
        pControl = fnControl();
        // Shown is not enough: a row's widget can be shown while the viewport still clips it, and a click there
        // lands on the pane around it.
        if (pControl != nullptr && pControl->isVisible() &&
            toolbox.viewport()->rect().contains(
                QRect(pControl->mapTo(toolbox.viewport(), QPoint(0, 0)), pControl->size())))
            return true;
    }
    return false;
}

bool CJourneyTest::SelectGeneratorInEditor(const CGenerator* pGenerator)
{
    const std::optional<QPoint> ptBox = PointAtGenerator(pGenerator, false);
    CPropertyBar* pPane = PropertyPane();
    if (!ptBox.has_value() || pPane == nullptr)
        return false;
    Click(GenerationEditor()->m_pwGL, *ptBox);
    return QTest::qWaitFor(
        [&] {
            return pPane->m_vecSelection.size() == 1 &&
                   pPane->m_vecSelection.front() == static_cast<const OxaPropertyContainer*>(pGenerator);
        },
        10000);
}

bool CPaintCounter::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Paint)
        ++m_nPaints;
    return QObject::eventFilter(pObject, pEvent);
}

CGenerator* CJourneyTest::FindGeneratorByName(CTreeModel& model, const std::string& strName)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->GetName() == strName)
            return pGenerator;
    return nullptr;
}

CGenerator* CJourneyTest::FindTrunkGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && !pGenerator->m_vecNodes.empty() &&
            dynamic_cast<CBranchNode*>(pGenerator->m_vecNodes.front()) != nullptr &&
            pGenerator->m_vecNodes.front()->GetParentNode() == model.m_pRootNode)
            return pGenerator;
    return nullptr;
}
