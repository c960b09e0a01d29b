// A user opens a trunk carrying older "Leaf" cards: the cards show around the trunk, each standing toward the
// camera, and selecting their generator highlights them.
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

#include <cstdlib>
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

    // Each card stands toward the camera: its centre and four points inside its corners, laid out in the view's
    // right and up directions around the leaf's point, are drawn. A card left flat in its own plane is seen as a
    // sliver from the side and misses most of them.
    const OxaVec3 vecDirection(model.m_vecViewPosition[3], model.m_vecViewPosition[4], model.m_vecViewPosition[5]);
    OxaVec3 vecRight = Cross(vecDirection, OxaVec3(0.0f, 0.0f, 1.0f));
    ASSERT_GT(vecRight.Length(), 0.1f) << "the view looks along the trunk";
    vecRight = vecRight / vecRight.Length();
    const OxaVec3 vecUp = Cross(vecRight, vecDirection) / Cross(vecRight, vecDirection).Length();
    int nLarge = 0;
    int nStanding = 0;
    std::vector<const CLeafNode*> vecLeaves;
    for (CNode* pNode : pLeaves->m_vecNodes)
    {
        auto* pLeaf = dynamic_cast<CLeafNode*>(pNode);
        if (pLeaf == nullptr)
            continue;
        vecLeaves.push_back(pLeaf);
        const float w = pLeaf->m_fWidth;
        const float h = pLeaf->m_fHeight;
        const OxaVec3 c = pLeaf->m_vecPosition + vecRight * (-pLeaf->m_fPivotX * w) + vecUp * (-pLeaf->m_fPivotY * h);
        std::vector<QPoint> vecSamples;
        for (const OxaVec3& v :
             {c, c + vecRight * (0.3f * w) + vecUp * (0.3f * h), c - vecRight * (0.3f * w) + vecUp * (0.3f * h),
              c - vecRight * (0.3f * w) - vecUp * (0.3f * h), c + vecRight * (0.3f * w) - vecUp * (0.3f * h)})
            if (const std::optional<QPoint> pt = ProjectToView(view, opened, v))
                vecSamples.push_back(*pt);
        if (vecSamples.size() != 5u || !QRect(0, 0, opened.width(), opened.height()).contains(vecSamples[0]))
            continue;
        // Only cards large enough on the screen for their inner points to lie pixels apart.
        if ((vecSamples[1] - vecSamples[3]).manhattanLength() < 8)
            continue;
        ++nLarge;
        bool bAll = true;
        for (const QPoint& pt : vecSamples)
            bAll = bAll && QRect(0, 0, opened.width(), opened.height()).contains(pt) &&
                   CountChangedPixels(opened.copy(QRect(pt, QSize(1, 1))), hidden.copy(QRect(pt, QSize(1, 1))), 24) > 0;
        nStanding += bAll ? 1 : 0;
    }
    ASSERT_GE(nLarge, 10);
    EXPECT_GE(nStanding, nLarge * 3 / 4) << nStanding << " of " << nLarge << " cards face the camera";

    // Shown again and selected in the generation editor: the cards are highlighted.
    pLeaves->SetHidden(false);
    model.m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage shown = GrabView();
    ASSERT_TRUE(SelectGeneratorInEditor(pLeaves));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage selected = GrabView();
    SaveStep("3-selected", selected);
    // The selection outlines the standing cards: the pixels that change lie along the cards, within the
    // rectangle their corners span on the screen (the statistics box in the top left corner and the status line
    // at the bottom change as well).
    QRect rectCards;
    for (const CLeafNode* pLeaf : vecLeaves)
        for (const float sx : {-0.5f, 0.5f})
            for (const float sy : {-0.5f, 0.5f})
            {
                const OxaVec3 c = pLeaf->m_vecPosition + vecRight * ((sx - pLeaf->m_fPivotX) * pLeaf->m_fWidth) +
                                  vecUp * ((sy - pLeaf->m_fPivotY) * pLeaf->m_fHeight);
                if (const std::optional<QPoint> pt = ProjectToView(view, shown, c))
                    rectCards = rectCards.united(QRect(*pt, QSize(1, 1)));
            }
    // (the outline is a few pixels wide around the cards' silhouettes)
    rectCards.adjust(-8, -8, 8, 8);
    ASSERT_FALSE(rectCards.isEmpty());
    int nInside = 0;
    int nOutside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
        {
            if ((x < shown.width() / 2 && y < 100) || y >= shown.height() - 30)
                continue;
            const QRgb a = shown.pixel(x, y);
            const QRgb b = selected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
                std::abs(qBlue(a) - qBlue(b)) <= 24)
                continue;
            (rectCards.contains(x, y) ? nInside : nOutside) += 1;
        }
    EXPECT_GE(nInside, 100) << "the selected cards are outlined";
    EXPECT_LE(nOutside, nInside / 20) << nOutside << " changed pixels away from the cards";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
