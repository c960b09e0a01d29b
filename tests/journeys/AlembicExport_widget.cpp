// A user exports the bundled sample tree to Alembic from File > Export mesh...: the dialog offers "Alembic IO",
// the archive it writes holds the tree's batches under their level (the trunk with one transform per branch
// below it, each with its mesh) and the trunk's mesh stands on the ground.
#include "JourneyFixture.h"
#include "ModalAnswers.h"
#include "alembic/AlembicReader.h"
#include "export_dialog/CombinedExportDialog.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cfloat>

namespace AlembicExportJourneyKit
{
bool IsAlembicLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}
} // namespace AlembicExportJourneyKit

using namespace AlembicExportJourneyKit;

class CAlembicExportJourney : public CJourneyTest
{
};

TEST_F(CAlembicExportJourney, FileExportWritesTheTreesBatchesAsAnArchive)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    const QImage before = GrabView();
    SaveStep("1-sample", before);
    EXPECT_GT(CountPixelsWhere(before, IsAlembicLeafGreen), 500);
    size_t nBranches = 0;
    for (const CGenerator* pGenerator : ActiveModel().m_vecGenerators)
        if (pGenerator->GetName() == "Branches")
            nBranches += pGenerator->m_vecNodes.size();
    ASSERT_GE(nBranches, 2u);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strTarget = folder.filePath("tree.abc");
    bool bSeen = false;
    WhenModalOpens<CCombinedExportDialog>([&](CCombinedExportDialog* pDialog) {
        bSeen = true;
        const int nType = pDialog->m_pFileType->findText(QStringLiteral("Alembic IO (*.abc)"));
        ASSERT_GE(nType, 0) << "the dialog offers no Alembic file type";
        pDialog->m_pFileType->setCurrentIndex(nType);
        Pause(300);
        SaveStep("2-dialog-alembic", pDialog->grab().toImage());
        ChooseFiles({strTarget});
        pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    });
    Main().actionExport->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bSeen && QApplication::activeModalWidget() == nullptr; }, 60000))
        << "File > Export mesh... opened no export dialog";
    ASSERT_TRUE(QFileInfo::exists(strTarget));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("tree.gvmat")));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage after = GrabWindow();
    SaveStep("3-after-export", after);
    EXPECT_GT(CountPixelsWhere(after, IsAlembicLeafGreen), 500) << "the tree is still shown";

    CAlembicReader reader;
    ASSERT_TRUE(reader.ReadFile(strTarget.toStdString())) << reader.GetError();
    ASSERT_EQ(reader.GetTop().aChildren.size(), 1u);
    const SAlembicObject* pLevel = reader.GetTop().aChildren.front().Child("LOD0");
    ASSERT_NE(pLevel, nullptr);
    const SAlembicObject* pTrunk = pLevel->Child("Trunk");
    ASSERT_NE(pTrunk, nullptr);
    const SAlembicObject* pShape = pTrunk->Child("Trunk_Shape");
    ASSERT_NE(pShape, nullptr);
    size_t nBranchObjects = 0;
    for (const SAlembicObject& child : pTrunk->aChildren)
        if (child.strName.rfind("Branches", 0) == 0)
        {
            ++nBranchObjects;
            EXPECT_NE(child.Child(child.strName + "_Shape"), nullptr) << child.strName;
        }
    EXPECT_EQ(nBranchObjects, nBranches);
    // The trunk's points (relative to its transform, which sits at the root) start at the ground and rise in Z.
    const std::vector<double> vecPoints = pShape->Property(".geom/P")->Numbers(0);
    ASSERT_FALSE(vecPoints.empty());
    double dLow = DBL_MAX, dHigh = -DBL_MAX;
    for (size_t i = 2; i < vecPoints.size(); i += 3)
    {
        dLow = std::min(dLow, vecPoints[i]);
        dHigh = std::max(dHigh, vecPoints[i]);
    }
    EXPECT_NEAR(dLow, 0.0, 0.05 * (dHigh - dLow));
    EXPECT_GT(dHigh - dLow, 1.0);
}
