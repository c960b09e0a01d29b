// A user opens the bundled sample tree, generates collision objects for it with the dialog answered OK (capsules
// around the trunk and spheres around the leaves show as purple wires; Edit > Undo takes them away again), writes
// the tree as a compressed package to a file of their choice (the tab keeps its own file), and opens the
// resolution pop-up with the ribbon's LOD button (it shows below the button).
#include "JourneyFixture.h"
#include "ModalAnswers.h"
#include "forces/CollisionObject.h"
#include "model/TreeModel.h"
#include "property_pane/ResolutionSelector.h"
#include "shell/MainWindowForm.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QTest>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>

using CollisionGenerationJourney = CJourneyTest;

namespace
{
// The collision wires' purple.
bool IsPurple(QRgb rgb)
{
    const int r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
    return r > g + 40 && b > g + 40 && std::abs(r - b) < 60;
}
} // namespace

TEST_F(CollisionGenerationJourney, GeneratedObjectsShowAndUndoAndThePackageGoesWhereChosen)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    const QImage imageBefore = GrabView();
    SaveStep("1-opened", imageBefore);
    const int nPurpleBefore = CountPixelsWhere(imageBefore, IsPurple);

    // Tree > Generate collision objects, the dialog answered as it comes.
    bool bDialog = false;
    WhenModalOpens<QDialog>([&](QDialog* pDialog) {
        bDialog = pDialog->objectName() == "CollisionObjectDialog";
        SaveStep("2-dialog", pDialog->grab().toImage());
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    Main().actionGenerate_collision_primitives->trigger();
    EXPECT_TRUE(bDialog);
    const size_t nObjects = ActiveModel().m_vecCollisionObjects.size();
    ASSERT_GT(nObjects, 1u);
    EXPECT_NE(ActiveModel().m_vecCollisionObjects.front()->GetName().find(" Capsule 1"), std::string::npos);
    EXPECT_EQ(ActiveModel().m_vecCollisionObjects.back()->GetName().rfind("Leaf Sphere ", 0), 0u);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage imageGenerated = GrabView();
    SaveStep("3-generated", imageGenerated);
    EXPECT_GT(CountPixelsWhere(imageGenerated, IsPurple), nPurpleBefore + 200);

    // Edit > Undo, once per object made, takes them all away.
    for (size_t i = 0; i < nObjects && !ActiveModel().m_vecCollisionObjects.empty(); ++i)
        Main().actionUndo->trigger();
    EXPECT_TRUE(ActiveModel().m_vecCollisionObjects.empty());
    ASSERT_TRUE(WaitUntilSettled());
    const QImage imageUndone = GrabView();
    SaveStep("4-undone", imageUndone);
    EXPECT_LT(CountPixelsWhere(imageUndone, IsPurple), nPurpleBefore + 50);

    // File > Package, compressed, to a file the user names: that archive is written and the tab keeps its file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strArchive = folder.filePath("oak.zip");
    const std::string strOwnFile = pWindow->GetFilePath();
    ChooseFiles({strArchive});
    WhenModalOpens<QDialog>([&](QDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Package Options");
        pDialog->findChild<QCheckBox*>("m_pCompress")->setChecked(true);
        SaveStep("5-package-options", pDialog->grab().toImage());
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    Main().actionPackage->trigger();
    EXPECT_TRUE(QFileInfo(strArchive).isFile());
    EXPECT_GT(QFileInfo(strArchive).size(), 100);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"oak.zip"});
    EXPECT_EQ(pWindow->GetFilePath(), strOwnFile);

    // The ribbon's LOD button opens "Resolution / LOD" below itself.
    ASSERT_NE(pWindow->m_pLodButton, nullptr);
    Click(pWindow->m_pLodButton, pWindow->m_pLodButton->rect().center());
    CResolutionSelector* pSelector = pWindow->m_pResolutionSelector.data();
    ASSERT_NE(pSelector, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return pSelector->isVisible(); }, 5000));
    EXPECT_EQ(pSelector->windowTitle(), "Resolution / LOD");
    const QPoint ptButtonBottom = pWindow->m_pLodButton->mapToGlobal(QPoint(0, pWindow->m_pLodButton->height()));
    EXPECT_GE(pSelector->frameGeometry().top(), ptButtonBottom.y() - 2);
    SaveStep("6-resolution", GrabWindow());
    SaveStep("6-resolution-popup", pSelector->grab().toImage());
    pSelector->hide();
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
