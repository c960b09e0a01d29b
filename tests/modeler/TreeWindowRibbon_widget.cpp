// The ribbon above an opened tree's view: its groups and buttons, compressing it to icons (remembered for the
// trees opened afterwards), the LOD button's resolution icon, the hidden draw-flag actions and the messages
// dialog.
#include "MainWindowTestKit.h"
#include "TestArtifacts.h"
#include "widgets/ErrorDialog.h"

#include <QGroupBox>
#include <QImage>
#include <QLayout>
#include <QPushButton>
#include <QToolBar>

namespace
{
// Opens saved trees in a main window and checks the ribbon each one gets. The small helpers reduce
// widgets to comparable values: the order of the layout, an icon's name, a count of pixels near a
// colour. The first test is one sequence whose steps build on each other: it checks the expanded
// ribbon, compresses it by a click, opens a second tree that picks up the stored preference, and
// expands the first again. The second test steps through resolution levels and follows the LOD
// button's icon.
QStringList RibbonOrder(const CTreeWindow& window)
{
    QStringList listOrder;
    QLayout* pLayout = window.m_pRibbon->layout();
    // Group boxes are listed by title and other widgets by object name. Layout items without a
    // widget, such as spacers, are passed over, so they do not affect the expected order.
    for (int i = 0; i < pLayout->count(); ++i)
    {
        QWidget* pWidget = pLayout->itemAt(i)->widget();
        if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
            listOrder << pGroup->title();
        else if (pWidget != nullptr)
            listOrder << pWidget->objectName();
    }
    return listOrder;
}

// Comparing names and not pixels keeps the checks independent of the icon's size and of the
// screen's scaling.
QString IconName(const QPushButton* pButton)
{
    return pButton->icon().name();
}

// How many pixels of the image are close to the colour.
int PixelsNear(const QImage& image, const QColor& color)
{
    // Each channel may be off by at most 23, which lets blended edge pixels count as well. For a
    // red of 183 that accepts 160 to 206.
    int nCount = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 24 && std::abs(pixel.green() - color.green()) < 24 &&
                std::abs(pixel.blue() - color.blue()) < 24)
                ++nCount;
        }
    return nCount;
}
} // namespace

TEST_F(MainWindowShellTest, TheRibbonOfAnOpenedTree)
{
    Build();
    CTreeWindow* pTree = Open(SaveModel("oak.gvm"));
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(RibbonOrder(*pTree), (QStringList{"Mode", "Edit", "Scene", "View", "Post", "m_pCompressButton"}));
    struct SButtonCase
    {
            QPushButton* pButton;
            const char* szCaption;
            const char* szObjectName;
            bool bShown;
    };
    // Target, Export, Fast Edit and Window are created with their captions but stay hidden, so
    // code that refreshes captions can reach them without a null check.
    const SButtonCase aButtons[] = {
        {pTree->m_pGeneratorButton, "Generator", "LeftRibbon", true},
        {pTree->m_pNodeButton, "Node", "MiddleRibbon", true},
        {pTree->m_pFreehandButton, "Freehand", "RightRibbon", true},
        {pTree->m_pComputeStyleButton, "Compute Style", "RibbonButton", true},
        {pTree->m_pLodButton, "LOD", "RibbonButton", true},
        {pTree->m_pForcesButton, "Forces", "RibbonButton", true},
        {pTree->m_pTargetButton, "Target", "RibbonButton", false},
        {pTree->m_pShadeButton, "Shade", "RibbonButton", true},
        {pTree->m_pExportButton, "Export", "RibbonButton", false},
        {pTree->m_pFastEditButton, "Fast Edit", "RibbonButton", false},
        {pTree->m_pWindowButton, "Window", "RibbonButton", false},
    };
    for (const SButtonCase& c : aButtons)
    {
        ASSERT_NE(c.pButton, nullptr) << c.szCaption;
        EXPECT_EQ(c.pButton->text(), c.szCaption);
        EXPECT_EQ(c.pButton->objectName(), c.szObjectName) << c.szCaption;
        // Qt calls a widget visible only if its parents are shown too, so the true cases also
        // depend on the main window being on screen.
        EXPECT_EQ(c.pButton->isVisible(), c.bShown) << c.szCaption;
    }
    EXPECT_TRUE(pTree->m_pGeneratorButton->isCheckable());
    EXPECT_FALSE(pTree->m_pAddButton->isCheckable());
    EXPECT_TRUE(pTree->m_pAddButton->isFlat());
    EXPECT_FALSE(pTree->m_pToolButton->isFlat());
    EXPECT_FALSE(pTree->m_pCompressButton->isFlat());
    EXPECT_EQ(IconName(pTree->m_pCompressButton), "arrows-in-simple");
    EXPECT_EQ(IconName(pTree->m_pLodButton), "res-high"); // a new model's resolution level is 0

    // The draw-flag actions wait on the hidden tool bar; the messages dialog is made and hidden.
    std::vector<int> vecMasks;
    for (QAction* pAction : pTree->m_vecDrawFlagActions)
    {
        EXPECT_TRUE(pAction->isCheckable());
        vecMasks.push_back(pAction->data().toInt());
    }
    // The order matters as well as the values. The first mask, 3, covers two bits at once; the
    // others are one bit each.
    EXPECT_EQ(vecMasks, (std::vector<int>{3, 8, 4, 512, 4096, 1024}));
    ASSERT_NE(pTree->m_pMessagesDialog, nullptr);
    EXPECT_EQ(pTree->m_pMessagesDialog->windowTitle(), "Messages");
    EXPECT_EQ(pTree->m_pMessagesDialog->size(), QSize(386, 426));
    EXPECT_FALSE(pTree->m_pMessagesDialog->isVisible());
    // Neither a missing setting nor a stored false counts as compressed, as an absent value
    // converts to false.
    EXPECT_FALSE(QSettings().value("preferences/m_bCompressedToolbar").toBool());

    // Gives pending layout and paint events time to run, so that the grabbed picture shows the
    // finished ribbon.
    QTest::qWait(20);
    const QImage expanded = pTree->m_pRibbon->grab().toImage();
    SaveTestArtifact(expanded, "TreeWindowRibbon.Expanded");
    // The resolution icon is drawn in its colour.
    EXPECT_GT(PixelsNear(pTree->m_pLodButton->grab().toImage(), QColor("#b796ea")), 4);
    // Read before the click, since the compressed ribbon is compared with this width further down.
    const int nExpandedWidth = pTree->m_pAddButton->parentWidget()->sizeHint().width();

    QTest::mouseClick(pTree->m_pCompressButton, Qt::LeftButton);
    // Hidden buttons are compressed together with the visible ones. As the captions are gone by
    // now, a failure is identified by the start of the button's tooltip.
    for (QPushButton* pButton : {pTree->m_pGeneratorButton, pTree->m_pAddButton, pTree->m_pLodButton,
                                 pTree->m_pShadeButton, pTree->m_pExportButton, pTree->m_pWindowButton})
        EXPECT_TRUE(pButton->text().isEmpty()) << pButton->toolTip().left(20).toStdString();
    // The tool bar's refresh names the compute style in place of the initial caption.
    EXPECT_EQ(pTree->m_pComputeStyleButton->text(), "Standard");
    EXPECT_EQ(IconName(pTree->m_pCompressButton), "arrows-out-simple");
    // The click stores the new state at once, which is what the second tree reads when it is
    // opened below.
    EXPECT_TRUE(QSettings().value("preferences/m_bCompressedToolbar").toBool());
    QTest::qWait(20);
    SaveTestArtifact(pTree->m_pRibbon->grab().toImage(), "TreeWindowRibbon.Compressed");
    EXPECT_LT(pTree->m_pAddButton->parentWidget()->sizeHint().width(), nExpandedWidth);

    // A tree opened now starts compressed; the first keeps its own state.
    CTreeWindow* pSecond = Open(SaveModel("elm.gvm"));
    ASSERT_NE(pSecond, nullptr);
    ASSERT_NE(pSecond, pTree);
    // The preference is taken over into a member of the window, so from here on the two trees can
    // differ.
    EXPECT_TRUE(pSecond->m_bCompressedToolbar);
    EXPECT_TRUE(pSecond->m_pNodeButton->text().isEmpty());
    EXPECT_EQ(IconName(pSecond->m_pCompressButton), "arrows-out-simple");

    // The same slot turns compression off again, so the original captions must come back, for the
    // hidden Export button too.
    pTree->SlotCompress();
    EXPECT_EQ(pTree->m_pGeneratorButton->text(), "Generator");
    EXPECT_EQ(pTree->m_pExportButton->text(), "Export");
    EXPECT_EQ(IconName(pTree->m_pCompressButton), "arrows-in-simple");
    EXPECT_FALSE(QSettings().value("preferences/m_bCompressedToolbar").toBool());
    // The stored preference has changed by now, yet a tree that is already open does not follow
    // it.
    EXPECT_TRUE(pSecond->m_pNodeButton->text().isEmpty());
}

TEST_F(MainWindowShellTest, TheLodButtonShowsTheResolutionLevel)
{
    Build();
    CTreeWindow* pTree = Open(SaveModel("oak.gvm"));
    ASSERT_NE(pTree, nullptr);
    struct SCase
    {
            float fLevel;
            const char* szIcon;
    };
    // Each level follows the one before: a level between the four keeps the icon it had.
    for (const SCase c : {SCase{1.0f, "res-draft"},
                          {0.5f, "res-draft"},
                          {0.333f, "res-med"},
                          {0.667f, "res-low"},
                          {0.9f, "res-low"},
                          {0.0f, "res-high"},
                          {0.334f, "res-high"}})
    {
        pTree->GetModel().m_fResolution = c.fLevel;
        // The level is written straight into the model, so the button is told to update explicitly
        // before its icon is read.
        pTree->UpdateResolutionIcon();
        EXPECT_EQ(IconName(pTree->m_pLodButton), c.szIcon) << c.fLevel;
    }
}
