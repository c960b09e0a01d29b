// A user opens a model whose trunk is a straight tube mesh with a mesh converter under it, its top dot off the
// tube's axis. Opening keeps the stored dots as they were and computes nothing again. With the converter
// selected its top and bottom dots show as pink icons 40 pixels across on the tube; a click on the top dot turns
// it yellow and shows its buttons in the property pane; "Actions:Center" puts it onto the tube's axis and the
// converter computes again; "Actions:Copy placement" on the top dot and "Actions:Paste placement" on the bottom
// dot move the bottom dot to the top's place.
#include <GL/glew.h>

#include "BranchMeshTube.h"
#include "JourneyFixture.h"
#include "MeshOnMeshTree.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "forces/TopoHelper.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cmath>
#include <cstring>

using ConversionHelperJourney = CJourneyTest;

namespace
{
// The tube's axis as the mesh's bounds give it: its two ends.
struct STubeAxis
{
        OxaVec3 m_vecStart;
        OxaVec3 m_vecEnd;
};

// The stored dots the model is written with, in the converter's own frame.
struct SWrittenDots
{
        OxaVec3 m_vecTop;
        OxaVec3 m_vecBottom;
        OxaVec3 m_vecCustom;
};

QString HelperJourneyFolder()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/conversion-helper";
    QDir().mkpath(strFolder);
    return strFolder;
}

CGenerator* HelperJourneyConverters(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsConversionToolsType())
            return pGenerator;
    return nullptr;
}

STubeAxis TubeAxis(CBranchMeshNode& mesh)
{
    CSkin* pBackup = nullptr;
    CSkin* pSkin = nullptr;
    mesh.GetStitchSkins(0, pBackup, pSkin);
    OxaBox box;
    pSkin->ExpandBounds(box);
    const OxaVec3 vecSize = box.m_vecMax - box.m_vecMin;
    const int nAxis = vecSize.z >= vecSize.x && vecSize.z >= vecSize.y ? 2 : (vecSize.y >= vecSize.x ? 1 : 0);
    STubeAxis sAxis{(box.m_vecMin + box.m_vecMax) * 0.5f, (box.m_vecMin + box.m_vecMax) * 0.5f};
    (&sAxis.m_vecStart.x)[nAxis] = (&box.m_vecMin.x)[nAxis];
    (&sAxis.m_vecEnd.x)[nAxis] = (&box.m_vecMax.x)[nAxis];
    return sAxis;
}

float DistanceFromAxis(const STubeAxis& sAxis, const OxaVec3& p)
{
    const OxaVec3 d = (sAxis.m_vecEnd - sAxis.m_vecStart).Normalized();
    const OxaVec3 v = p - sAxis.m_vecStart;
    return (v - d * Dot(v, d)).Length();
}

// The straight tube (radius 1, 12 long) as the branch-mesh trunk and a converter under it: the bottom dot on the
// axis at 20 %, the top dot at 80 % and 0.4 off the axis, set as the dot handles set them.
bool WriteOffAxisTopModel(const QString& strPath, SWrittenDots& sDots, STubeAxis& sTube)
{
    CTreeDocument document;
    CSampleTreeKit kit(MeshOnMeshRecipe(), document.GetModel());
    const int32_t nTube = AddTubeMesh(kit.Model(), 64, 24, 1.0f, 1.0f, 12.0f);
    UseTubeMaterial(kit, kit.Trunk(), nTube);
    CGenerator* pConverters = kit.AddChildGenerator("Conversion-Tools", kit.Trunk(), 2, 1);
    kit.ComputeSynchronously();
    auto* pMesh = CSampleTreeKit::OnlyNode<CBranchMeshNode>(kit.Trunk());
    auto* pNode = CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters);
    EXPECT_TRUE(pMesh != nullptr && pNode != nullptr) << "the trunk or its converter made no node";
    if (pMesh == nullptr || pNode == nullptr)
        return false;
    const STubeAxis sAxis = TubeAxis(*pMesh);
    sTube = sAxis;
    const OxaVec3 d = (sAxis.m_vecEnd - sAxis.m_vecStart).Normalized();
    const OxaVec3 vecAcross = std::fabs(d.x) < 0.9f ? Cross(d, OxaVec3(1.0f, 0.0f, 0.0f)).Normalized()
                                                     : Cross(d, OxaVec3(0.0f, 1.0f, 0.0f)).Normalized();
    pNode->SetHelperPosition(CConversionToolsNode::eHelperBottom,
                             sAxis.m_vecStart + (sAxis.m_vecEnd - sAxis.m_vecStart) * 0.2f);
    pNode->SetHelperPosition(CConversionToolsNode::eHelperTop,
                             sAxis.m_vecStart + (sAxis.m_vecEnd - sAxis.m_vecStart) * 0.8f + vecAcross * 0.4f);
    sDots = {pNode->m_vecRegionTop, pNode->m_vecRegionBottom, pNode->m_vecCustomPoint};
    return document.SaveModelFile(strPath.toStdString());
}

bool SameBits(const OxaVec3& a, const OxaVec3& b)
{
    return std::memcmp(&a, &b, sizeof(OxaVec3)) == 0;
}

// The dots lie inside the tube and show through its white bark at half strength: pink and yellow tints.
bool IsPinkPixel(QRgb rgb)
{
    return qRed(rgb) > 200 && qRed(rgb) - qGreen(rgb) >= 12 && qBlue(rgb) - qGreen(rgb) >= 8;
}

bool IsYellowPixel(QRgb rgb)
{
    return qRed(rgb) > 200 && qGreen(rgb) > 200 && qRed(rgb) - qBlue(rgb) >= 40 && qGreen(rgb) - qBlue(rgb) >= 40;
}

// The square the icon covers about the dot's projection.
QRect IconSquare(const QPoint& ptCentre)
{
    return QRect(ptCentre - QPoint(20, 20), QSize(40, 40));
}

QAbstractButton* PaneButton(CPropertyBar& pane, const char* szPath)
{
    const auto it = pane.m_mapRows.find(szPath);
    auto* pRow = it != pane.m_mapRows.end() ? qobject_cast<CStiProperty*>(it->second) : nullptr;
    return pRow != nullptr ? qobject_cast<QAbstractButton*>(pRow->m_pWidget) : nullptr;
}
} // namespace

TEST_F(ConversionHelperJourney, TheDotsShowAreSelectedCentredAndCopiedInTheView)
{
    const QString strModel = QFileInfo(HelperJourneyFolder() + "/off-axis-top.gvm").absoluteFilePath();
    SWrittenDots sWritten;
    STubeAxis sAxis;
    ASSERT_TRUE(WriteOffAxisTopModel(strModel, sWritten, sAxis)) << strModel.toStdString();
    ChooseFiles({strModel});
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";

    // Opened: the stored dots are as written, bit for bit, and nothing waits to be computed again.
    CGenerator* pConverters = HelperJourneyConverters(ActiveModel());
    ASSERT_NE(pConverters, nullptr);
    auto* pNode = CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters);
    ASSERT_NE(pNode, nullptr);
    Pause(500);
    EXPECT_FALSE(pConverters->m_bNeedsCompute) << "opening computed the converter again";
    EXPECT_EQ(CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters), pNode);
    EXPECT_TRUE(SameBits(pNode->m_vecRegionTop, sWritten.m_vecTop));
    EXPECT_TRUE(SameBits(pNode->m_vecRegionBottom, sWritten.m_vecBottom));
    EXPECT_TRUE(SameBits(pNode->m_vecCustomPoint, sWritten.m_vecCustom));
    CTopoHelper* pTop = pNode->m_pTopHelper;
    CTopoHelper* pBottom = pNode->m_pBottomHelper;
    ASSERT_TRUE(pTop != nullptr && pBottom != nullptr) << "the dot handles were not made";
    SaveStep("1-opened", GrabWindow());
    // The icons' tints are told from a plain background: the ambient sky's horizon is yellowish.
    pWindow->m_DisplaySystem.m_nBackgroundStyle = 1;

    // The converter selected: both dots show as pink icons about 40 pixels across.
    ASSERT_TRUE(SelectGeneratorInEditor(pConverters));
    ASSERT_TRUE(WaitUntilSettled());
    Pause(300);
    const QImage selected = GrabView();
    SaveStep("2-converter-selected", selected);
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    const std::optional<QPoint> ptTop = ProjectToView(display, selected, pTop->GetTranslation());
    const std::optional<QPoint> ptBottom = ProjectToView(display, selected, pBottom->GetTranslation());
    ASSERT_TRUE(ptTop.has_value() && ptBottom.has_value()) << "a dot lies outside the view";
    ASSERT_GT((*ptTop - *ptBottom).manhattanLength(), 60) << "the dots overlap";
    for (const QPoint& pt : {*ptTop, *ptBottom})
    {
        EXPECT_GT(CountPixelsWhere(selected, IsPinkPixel, IconSquare(pt)), 40) << "no pink icon at the dot";
    }

    // The bottom dot lies in the orange wire of the blend; the top dot is clear of it and not yellow yet.
    EXPECT_LT(CountPixelsWhere(selected, IsYellowPixel, IconSquare(*ptTop)), 10);
    // About 40 pixels across: a square 16 pixels wider about the top dot holds little more of its tint.
    const int nTopIcon = CountPixelsWhere(selected, IsPinkPixel, IconSquare(*ptTop));
    const int nTopWider = CountPixelsWhere(selected, IsPinkPixel, QRect(*ptTop - QPoint(28, 28), QSize(56, 56)));
    EXPECT_LT(nTopWider - nTopIcon, nTopIcon / 4) << "the icon is wider than 40 pixels";

    // A click on the top dot selects it: yellow in the view, its buttons in the pane.
    Click(View(), *ptTop);
    const bool bSel = QTest::qWaitFor([&] { return pTop->IsSelected(); }, 10000);
    ASSERT_TRUE(bSel) << "the click did not select the dot";
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneButton(*pPane, "Actions:Center") != nullptr; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    Pause(300);
    const QImage topSelected = GrabView();
    SaveStep("3-top-dot-selected", topSelected);
    SaveStep("3-top-dot-pane", GrabWindow());
    EXPECT_GT(CountPixelsWhere(topSelected, IsYellowPixel, IconSquare(*ptTop)), 40) << "the top dot is not yellow";
    EXPECT_FALSE(pBottom->IsSelected());

    // "Actions:Center": the dot moves onto the tube's axis and the converter computes again.
    ASSERT_GT(DistanceFromAxis(sAxis, pTop->GetTranslation()), 0.3f);
    QWidget* pControl = nullptr;
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, [&]() -> QWidget* { return PaneButton(*pPane, "Actions:Center"); }));
    QTest::mouseClick(pControl, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return DistanceFromAxis(sAxis, pTop->GetTranslation()) < 1e-3f; }, 5000))
        << "the dot is " << DistanceFromAxis(sAxis, pTop->GetTranslation()) << " off the axis";
    ASSERT_TRUE(WaitUntilSettled());
    pNode = CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters);
    ASSERT_NE(pNode, nullptr);
    EXPECT_FALSE(SameBits(pNode->m_vecRegionTop, sWritten.m_vecTop));
    EXPECT_LT(DistanceFromAxis(sAxis, pNode->m_vecRegionTopWorld), 1e-3f) << "the converter did not compute again";
    ASSERT_EQ(pNode->m_pTopHelper, pTop);
    Pause(300);
    const QImage centred = GrabView();
    SaveStep("4-centred", centred);
    const std::optional<QPoint> ptCentred = ProjectToView(display, centred, pTop->GetTranslation());
    ASSERT_TRUE(ptCentred.has_value());
    EXPECT_GT(CountPixelsWhere(centred, IsYellowPixel, IconSquare(*ptCentred)), 40) << "no yellow dot on the axis";

    // Copy on the top dot, then the bottom dot clicked and pasted: it moves to the top's place.
    pControl = nullptr;
    ASSERT_TRUE(ScrollToControl(*pPane, pControl,
                                [&]() -> QWidget* { return PaneButton(*pPane, "Actions:Copy placement"); }));
    QTest::mouseClick(pControl, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return CTopoHelper::PlacementClipboard().m_bValid; }, 5000));
    const OxaVec3 vecTopPlace = pTop->GetTranslation();
    Click(View(), *ptBottom);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBottom->IsSelected() && !pTop->IsSelected(); }, 10000))
        << "the click did not select the bottom dot";
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaneButton(*pPane, "Actions:Paste placement") != nullptr; }, 5000));
    pControl = nullptr;
    ASSERT_TRUE(ScrollToControl(*pPane, pControl,
                                [&]() -> QWidget* { return PaneButton(*pPane, "Actions:Paste placement"); }));
    QTest::mouseClick(pControl, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pBottom->GetTranslation() - vecTopPlace).Length() < 1e-5f; }, 5000))
        << "the bottom dot did not move to the top's place";
    ASSERT_TRUE(WaitUntilSettled());
    pNode = CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters);
    ASSERT_NE(pNode, nullptr);
    EXPECT_LT((pNode->m_vecRegionBottomWorld - vecTopPlace).Length(), 1e-4f);
    Pause(300);
    const QImage pasted = GrabView();
    SaveStep("5-pasted", pasted);
    EXPECT_GT(CountPixelsWhere(pasted, IsYellowPixel, IconSquare(*ptCentred)), 40)
        << "the bottom dot, selected, does not show at the top's place";
    EXPECT_LT(CountPixelsWhere(pasted, IsPinkPixel, IconSquare(*ptBottom)), 30) << "a dot is left at the old bottom";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
