// A user opens a model whose disk projector sprays the nodes of a Base generator onto a standing trunk with File >
// Open: the Base nodes sit on the trunk's side facing the projector, around the disk's height. Selected, the
// projector shows its yellow outline; a larger ray count typed into its "Absolute" row recomputes the tree with as
// many Base nodes, again on that side at that height.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "forces/Projector.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiNumber.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "widgets/DoubleSpinBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cmath>

using ProjectedTrunkJourney = CJourneyTest;

namespace
{
bool IsYellow(QRgb rgb)
{
    return qRed(rgb) > 180 && qGreen(rgb) > 180 && qBlue(rgb) < 110;
}

const CGenerator* NamedGenerator(const CTreeModel& model, const char* szName)
{
    return FindNamedGenerator(model, szName);
}
} // namespace

TEST_F(ProjectedTrunkJourney, TheDisksRaysPlaceBranchesOnTheTrunksSideAndMoreRaysPlaceMore)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/projected-trunk-model";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/projected_trunk.gvm").absoluteFilePath();
    std::string strError;
    ASSERT_TRUE(WriteProjectedTrunkModelFile(strModel.toStdString(), strError)) << strError;

    CTreeWindow* pWindow = OpenModelFile(strModel);
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    ASSERT_EQ(model.m_vecProjectors.size(), 1u);
    CProjector* pProjector = model.m_vecProjectors.front();
    const CGenerator* pBase = NamedGenerator(model, "Spray");
    ASSERT_NE(pBase, nullptr);
    EXPECT_EQ(pBase->m_vecBaseReferences.size(), 10u);
    // The projector is one of the view's objects.
    std::vector<OxaDisplayObject*> vecShown;
    pWindow->GetDisplayObjects(vecShown);
    EXPECT_NE(std::find(vecShown.begin(), vecShown.end(), pProjector), vecShown.end());

    const QImage opened = GrabView();
    SaveStep("1-opened-view", opened);
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    const auto project = [&](const QImage& image, float x, float z) { return ProjectToView(view, image, OxaVec3(x, 0.0f, z)); };
    // The Base nodes sit on the trunk's side facing the projector, about the disk's height.
    const auto expectOnTheSide = [&](size_t nCount) {
        size_t nPlaced = 0;
        for (const CNode* pNode : pBase->m_vecNodes)
        {
            if (pNode == nullptr || !pNode->HasValidPosition())
                continue;
            ++nPlaced;
            const OxaVec3 p = pNode->GetPosition();
            // Within the disk's radius of its axis, on the trunk's +X side.
            EXPECT_GT(p.x, 0.5f) << "not on the side facing the projector";
            EXPECT_LT(std::abs(p.y), 0.5f + 1e-3f);
            EXPECT_TRUE(p.z > 2.5f && p.z < 3.5f) << p.z;
        }
        EXPECT_EQ(nPlaced, nCount);
    };
    expectOnTheSide(10);
    const std::optional<QPoint> ptAxis = project(opened, 0.0f, 3.0f), ptSide = project(opened, 1.6f, 3.0f);
    ASSERT_TRUE(ptAxis && ptSide);
    ASSERT_GT(std::abs(ptSide->x() - ptAxis->x()), 5) << "the view does not see the trunk's side";
    const int nHalf = std::max(3, static_cast<int>(std::lround(0.3 * std::abs(ptSide->x() - ptAxis->x()) / 1.6)));

    // Nothing selected: no outline. Then the user selects the projector; the pane shows its rows and the view
    // its yellow outline.
    Main().SelectAll(false);
    for (OxaDisplayObject* pObject : model.CollectSceneObjects())
        pObject->SetSelected(false);
    const QImage unselected = GrabView();
    SaveStep("2-nothing-selected", unselected);
    pProjector->SetSelected(true);
    Main().ActivateTreeWindow(nullptr);
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return pPane->m_vecSelection.size() == 1 &&
                   pPane->m_vecSelection.front() == static_cast<OxaPropertyContainer*>(pProjector);
        },
        10000))
        << "the pane does not show the projector";
    ASSERT_TRUE(WaitUntilSettled());
    const QImage selected = GrabView();
    SaveStep("3-projector-selected", selected);
    const std::optional<QPoint> ptDisk = ProjectToView(view, selected, OxaVec3(5.0f, 0.0f, 3.0f));
    ASSERT_TRUE(ptDisk);
    const int nDiskHalf = std::max(6, 3 * nHalf);
    EXPECT_GT(CountPixelsWhere(selected, IsYellow,
                               QRect(ptDisk->x() - nDiskHalf, ptDisk->y() - nDiskHalf, 2 * nDiskHalf + 1,
                                     2 * nDiskHalf + 1)),
              5);
    EXPECT_EQ(CountPixelsWhere(unselected, IsYellow,
                               QRect(ptDisk->x() - nDiskHalf, ptDisk->y() - nDiskHalf, 2 * nDiskHalf + 1,
                                     2 * nDiskHalf + 1)),
              0);

    // "Ray Casting:Count:Absolute" from 10 to 40 in its number row.
    QWidget* pControl = nullptr;
    auto countField = [&]() -> QWidget* {
        const auto it = pPane->m_mapRows.find("Ray Casting:Count:Absolute");
        auto* pRow = it != pPane->m_mapRows.end() ? qobject_cast<CStiNumber*>(it->second) : nullptr;
        return pRow != nullptr ? pRow->m_pWidget : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return countField() != nullptr; }, 10000)) << "no Absolute row";
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, countField)) << "the Absolute row shows no field";
    auto* pField = qobject_cast<CDoubleSpinBox*>(pControl);
    ASSERT_NE(pField, nullptr);
    EXPECT_EQ(static_cast<int>(pField->value()), 10);
    SaveStep("4-absolute-row", GrabWindow());
    const int32_t nFinishes = model.m_nFinishCount;
    pField->setFocus();
    QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pField, "40");
    QTest::keyClick(pField, Qt::Key_Return);
    EXPECT_EQ(pProjector->m_pCountAbsolute->GetClampedInt(), 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_nFinishCount > nFinishes; }, 60000)) << "no recompute";
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_EQ(pBase->m_vecBaseReferences.size(), 40u);
    expectOnTheSide(40);

    const QImage edited = GrabView();
    SaveStep("5-forty-rays", edited);
    // The outline stays; the new branches change the picture only about the disk's height.
    EXPECT_GT(CountPixelsWhere(edited, IsYellow,
                               QRect(ptDisk->x() - nDiskHalf, ptDisk->y() - nDiskHalf, 2 * nDiskHalf + 1,
                                     2 * nDiskHalf + 1)),
              5);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
