// A user opens a model whose trunk carries a Wrap stitch with a branch on it with File > Open: the trunk shows
// its bark where the stitch's patch closes it around the branch's base, with no hole, and the stitch's state
// icon stands at the stitch point. Selecting the stitch generator in the generation editor and zooming in with
// the wheel shows the translucent stitch region around the stitch point; a click on the editor's empty space
// takes it away again. The pane's "Randomize" draws new texture-blend values, and switching "Settings:Style" to
// "Cut" drops the blend height from the pane and opens the trunk about the branch's base.
#include "JourneyFixture.h"
#include "StitchedTrunk.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StitchNode/StitchNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolboxItem.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <optional>
#include <vector>

using StitchedTrunkJourney = CJourneyTest;

namespace
{
QString WriteStitchedModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/stitched-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/stitched.gvm").absoluteFilePath();
    std::string strError;
    EXPECT_TRUE(WriteStitchedTrunkModelFile(strPath.toStdString(), CStitchNode::eStyleWrap, strError)) << strError;
    return strPath;
}

// The pixels onto which the centres of the patch's triangles project: each must show the trunk, never the
// background (the colour of the picture's top left corner), or the patch left a hole.
int HolePixels(const std::function<std::optional<QPoint>(const OxaVec3&)>& fnProject, const QImage& image,
               const CSkin& patch)
{
    const QColor background = image.pixelColor(2, 2);
    int nHoles = 0;
    int nSeen = 0;
    for (uint32_t k = 0; k + 2 < patch.m_uiNumIndices; k += 3)
    {
        OxaVec3 c(0.0f, 0.0f, 0.0f);
        for (uint32_t j = 0; j < 3; ++j)
            c = c + patch.m_pVertices[patch.m_pIndices[k + j]].in_vPosition.GetXYZ() * (1.0f / 3.0f);
        const std::optional<QPoint> pt = fnProject(c);
        if (!pt)
            continue;
        ++nSeen;
        const QColor shown = image.pixelColor(*pt);
        if (std::abs(shown.red() - background.red()) < 6 && std::abs(shown.green() - background.green()) < 6 &&
            std::abs(shown.blue() - background.blue()) < 6)
            ++nHoles;
    }
    EXPECT_GT(nSeen, 0) << "no patch triangle in view";
    return nHoles;
}
} // namespace

TEST_F(StitchedTrunkJourney, ThePatchClosesTheTrunkAndTheRegionShowsWhenSelected)
{
    const QString strModel = WriteStitchedModel();
    ASSERT_NE(OpenModelFile(strModel), nullptr);
    CTreeWindow* pWindow = ActiveTreeWindow();
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);

    // The model behind the view: one Wrap stitch whose patch took the trunk's triangles around the branch.
    CGenerator* pStitches = FindStitchGenerator(ActiveModel());
    ASSERT_NE(pStitches, nullptr);
    ASSERT_EQ(pStitches->m_vecNodes.size(), 1u);
    auto* pStitch = dynamic_cast<CStitchNode*>(pStitches->m_vecNodes.front());
    ASSERT_NE(pStitch, nullptr);
    ASSERT_GT(pStitch->m_lod0.m_skinStolen.m_uiNumIndices, 0u) << "the Wrap patch";
    std::vector<CSkin*> vecSkins;
    pStitch->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins, std::vector<CSkin*>{&pStitch->m_lod0.m_skinStolen}) << "the view draws the patch";
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    EXPECT_EQ(HolePixels([&](const OxaVec3& p) { return ProjectToView(view, opened, p); }, opened,
                         pStitch->m_lod0.m_skinStolen),
              0)
        << "the trunk shows a hole";

    // The stitch generator selected: the translucent white region stands around the stitch point.
    ASSERT_TRUE(SelectGeneratorInEditor(pStitches));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage selected = GrabView();
    SaveStep("2-stitch-selected", selected);
    const std::optional<QPoint> ptStitch = ProjectToView(view, selected, pStitch->m_vStitchPoint);
    ASSERT_TRUE(ptStitch);
    // The state icon, 40 pixels across over the stitch point, selected or not: the good picture's green tick.
    const auto tickPixels = [&](const QImage& image) {
        int nTick = 0;
        for (int y = ptStitch->y() - 20; y <= ptStitch->y() + 20; ++y)
            for (int x = ptStitch->x() - 20; x <= ptStitch->x() + 20; ++x)
                if (image.rect().contains(x, y))
                {
                    const QColor c = image.pixelColor(x, y);
                    nTick += c.green() > c.red() + 60 && c.green() > c.blue() + 60 ? 1 : 0;
                }
        return nTick;
    };
    EXPECT_GT(tickPixels(selected), 15) << "no state icon at the selected stitch";
    EXPECT_GT(tickPixels(opened), 15) << "no state icon at the stitch before it is selected";

    // Zoomed in with the wheel: the stitch's translucent region stands around the stitch point while the
    // generator is selected, and goes when a click on the editor's empty space drops the selection.
    Wheel(View(), *ptStitch, -12);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage zoomed = GrabView();
    SaveStep("2b-zoomed-selected", zoomed);
    Click(GenerationEditor()->m_pwGL, QPoint(4, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pStitches->IsSelected(); }, 5000)) << "the click kept the selection";
    ASSERT_TRUE(WaitUntilSettled());
    const QImage deselected = GrabView();
    SaveStep("2c-zoomed-deselected", deselected);
    const std::optional<QPoint> ptZoomed = ProjectToView(view, zoomed, pStitch->m_vStitchPoint);
    ASSERT_TRUE(ptZoomed);
    const QRect rectAround(ptZoomed->x() - 150, ptZoomed->y() - 150, 301, 301);
    EXPECT_GT(CountChangedPixels(zoomed.copy(rectAround), deselected.copy(rectAround), 24), 200)
        << "no region around the stitch point";
    ASSERT_TRUE(SelectGeneratorInEditor(pStitches));
    ASSERT_TRUE(WaitUntilSettled());

    // "Randomize" in the pane: the seven texture-blend values take new draws.
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    const char* aszBlendRows[] = {"Noise scale", "Pinch", "Normal map amount", "Normal map sharpness",
                                  "Custom map amount", "5", "Sharpness"};
    const auto blendValues = [&] {
        std::vector<double> vec;
        for (const char* szRow : aszBlendRows)
        {
            OxaProperty* pRow = pStitches->FindProperty(std::string("Blend Region:Texture Blend:") + szRow);
            vec.push_back(pRow != nullptr ? pRow->GetFloat() : -1.0);
        }
        return vec;
    };
    const std::vector<double> vecBefore = blendValues();
    pPane->ShowProperty("Wrap:Texture Blend:Randomize");
    const auto rowWidget = [&](const char* szPath) -> QWidget* {
        const auto it = pPane->m_mapRows.find(szPath);
        return it != pPane->m_mapRows.end() && it->second != nullptr ? it->second->m_pWidget : nullptr;
    };
    QWidget* pControl = nullptr;
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, [&] { return rowWidget("Wrap:Texture Blend:Randomize"); }))
        << "the pane shows no Randomize button";
    QTest::mouseClick(pControl, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blendValues() != vecBefore; }, 5000)) << "Randomize changed nothing";
    const std::vector<double> vecAfter = blendValues();
    for (size_t i = 0; i < vecAfter.size(); ++i)
        EXPECT_NE(vecAfter[i], vecBefore[i]) << aszBlendRows[i];
    ASSERT_TRUE(WaitUntilSettled());
    const QImage randomized = GrabView();
    SaveStep("3-randomized", randomized);

    // "Settings:Style" to "Cut": the pane no longer lists the blend height, and the stitch computes again in the Cut
    // style, still placed.
    ASSERT_TRUE(pPane->m_mapRows.count("Settings:Height") > 0);
    pPane->ShowProperty("Settings:Style");
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, [&] { return rowWidget("Settings:Style"); }))
        << "the pane shows no Style field";
    auto* pStyle = qobject_cast<QComboBox*>(pControl);
    ASSERT_NE(pStyle, nullptr);
    const int nCut = pStyle->findText("Cut");
    ASSERT_GE(nCut, 0);
    pStyle->setCurrentIndex(nCut);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_mapRows.count("Settings:Height") == 0; }, 5000))
        << "the pane still lists the blend height";
    ASSERT_TRUE(WaitUntilSettled());
    auto* pCut = dynamic_cast<CStitchNode*>(pStitches->m_vecNodes.front());
    ASSERT_NE(pCut, nullptr);
    EXPECT_EQ(pCut->m_eStyle, CStitchNode::eStyleCut);
    EXPECT_TRUE(pCut->m_bStitchValid) << "the Cut stitch lost its place";
    const QImage cut = GrabView();
    SaveStep("4-cut", cut);
    // The Cut keeps only what lies at or below the blend start: this trunk has a ring there, so nothing of the
    // taken triangles is left and the trunk stands open about the branch's base, its opening on the plane.
    const CSkin& cutPatch = pCut->m_lod0.m_skinStolen;
    const OxaVec4& plane = pCut->m_planeBlend;
    for (uint32_t i = 0; i < cutPatch.m_uiNumIndices; ++i)
    {
        const OxaVec3 p = cutPatch.m_pVertices[cutPatch.m_pIndices[i]].in_vPosition.GetXYZ();
        EXPECT_LE(plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w, 1e-4f * pCut->m_fMaxRadius);
    }
    const auto* pTrunk = dynamic_cast<CBranchNode*>(pCut->GetParentNode());
    ASSERT_NE(pTrunk, nullptr);
    const CSkin& trunk = pTrunk->m_sSkin.m_cSkin;
    size_t nOpen = 0;
    for (uint32_t k = 0; k + 2 < trunk.m_uiNumIndices; k += 3)
        nOpen += trunk.m_pIndices[k] == 0 && trunk.m_pIndices[k + 1] == 0 && trunk.m_pIndices[k + 2] == 0 ? 1 : 0;
    EXPECT_GT(nOpen, 0u) << "the Cut left the trunk closed";
    // The view shows the change: the Wrap's blend onto the branch is gone about the stitch point.
    const std::optional<QPoint> ptCut = ProjectToView(view, cut, pCut->m_vStitchPoint);
    ASSERT_TRUE(ptCut);
    const QRect rectCut(ptCut->x() - 60, ptCut->y() - 60, 121, 121);
    EXPECT_GT(CountChangedPixels(randomized.copy(rectCut), cut.copy(rectCut), 24), 20)
        << "the view did not change to the Cut";

    EXPECT_TRUE(m_vecBoxTexts.empty());
}
