// A user opens a trunk carrying older "Leaf" cards: the cards show around the trunk, and selecting their generator
// highlights them.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafNode/LeafNode.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/SplineProperty.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <vector>

using OlderLeafCardsJourney = CJourneyTest;

TEST_F(OlderLeafCardsJourney, CardsShowAroundTheTrunkAndHighlightWhenTheirGeneratorIsSelected)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/older-leaf-cards";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/leaf-cards.gvm").absoluteFilePath();
    SSampleTreeRecipe sRecipe = SSampleTreeRecipe::BarkTrunk();
    sRecipe.m_strName = "leaf-cards";
    std::string strError;
    ASSERT_TRUE(WriteSampleTreeModelFile(sRecipe, strModel.toStdString(), strError, [](CSampleTreeKit& kit) {
        CGenerator* pLeaves = kit.AddChildGenerator("Leaf", kit.Trunk(), 2, 20);
        pLeaves->SetName("Leaf");
        for (int nRecord : {eLeafRecordPlacementMaxDistance, eLeafRecordPlacementMinDistance})
            static_cast<CSplineProperty*>(pLeaves->GetDerivedProperties()[nRecord])->GetProfileSpline()->SetPreset(1);
        kit.Set(pLeaves, "Placement:Weld", 0.0f);
        auto* pList = dynamic_cast<OxaMultiProperty*>(pLeaves->FindProperty("Leaves:Type"));
        if (pList != nullptr && pList->GetEntryCount() > 0)
            pList->GetChildProperty(0, 0)->SetInt(CLeafNode::c_nGeometryCard);
    })) << strError;

    CTreeWindow* pWindow = OpenModelFile(strModel);
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    CGenerator* pLeaves = FindGeneratorByName(model, "Leaf");
    ASSERT_NE(pLeaves, nullptr);
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);
    // The pixels around a point (a 21 x 21 square: a card seen nearly edge on is a thin sliver through its point,
    // off it by the pivot) that differ between two pictures.
    const auto changedAround = [](const QImage& a, const QImage& b, const QPoint& pt) {
        return CountChangedPixels(a.copy(QRect(pt.x() - 10, pt.y() - 10, 21, 21)),
                                  b.copy(QRect(pt.x() - 10, pt.y() - 10, 21, 21)), 24);
    };

    // The leaf points that reach the picture.
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    std::vector<QPoint> vecPoints;
    for (CNode* pNode : pLeaves->m_vecNodes)
        if (auto* pLeaf = dynamic_cast<CLeafNode*>(pNode))
        {
            ASSERT_EQ(pLeaf->m_vecLods.size(), 1u);
            ASSERT_NE(pLeaf->m_vecLods[0].m_pSkin, nullptr);
            EXPECT_EQ(pLeaf->m_vecLods[0].m_pSkin->m_uiNumVertices, 4u);
            if (const std::optional<QPoint> pt = ProjectToView(view, opened, pLeaf->m_vecPosition))
                if (QRect(10, 10, opened.width() - 20, opened.height() - 20).contains(*pt))
                    vecPoints.push_back(*pt);
        }
    ASSERT_GE(vecPoints.size(), 10u);

    // With the generator hidden those pixels change: the cards drew them.
    pLeaves->SetHidden(true);
    model.m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("2-leaves-hidden", hidden);
    int nDrawn = 0;
    for (const QPoint& pt : vecPoints)
        nDrawn += changedAround(opened, hidden, pt) > 0 ? 1 : 0;
    EXPECT_GE(nDrawn, static_cast<int>(vecPoints.size()) * 3 / 4) << nDrawn << " of " << vecPoints.size();

    // Shown again and selected in the generation editor: the cards are highlighted.
    pLeaves->SetHidden(false);
    model.m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage shown = GrabView();
    ASSERT_TRUE(SelectGeneratorInEditor(pLeaves));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage selected = GrabView();
    SaveStep("3-selected", selected);
    int nHighlighted = 0;
    for (const QPoint& pt : vecPoints)
        nHighlighted += changedAround(shown, selected, pt) > 0 ? 1 : 0;
    // (the outline shows on the cards seen from above their plane)
    EXPECT_GE(nHighlighted, static_cast<int>(vecPoints.size()) / 4) << nHighlighted << " of " << vecPoints.size();
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
