// A user fits a cut-out mesh to the leaf of the bundled sample tree: in the Materials dock, material "Leaf", tab
// "Cutouts/Meshes", "Edit..." on the first row opens the cut-out editor, whose view shows the leaf texture; "Generate"
// and "Generate slices" put the outline on the leaf's opaque part (cyan mesh lines, red markers, a face count in the
// status line); "Generate adaptive points" gives another outline; a click inside the leaf adds a point; three wheel
// notches zoom the view and a double click brings the picture back.
#include "JourneyFixture.h"
#include "asset_panes/AssetMaterialPane.h"
#include "mesh_tools/AutoGenerationDialog.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using CutoutEditorJourney = CJourneyTest;

namespace
{
QAction* CutoutJourneyWindowEntry(MainWindow& main, const QString& strText)
{
    for (QAction* pAction : main.menuWindow->actions())
        if (pAction->text().remove('&') == strText)
            return pAction;
    return nullptr;
}

bool IsLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > 60 && qGreen(rgb) > qRed(rgb) + 15 && qGreen(rgb) > qBlue(rgb) + 15;
}

bool IsMeshCyan(QRgb rgb)
{
    return qRed(rgb) < 60 && qGreen(rgb) > 200 && qBlue(rgb) > 200;
}

bool IsMarkerRed(QRgb rgb)
{
    return qRed(rgb) > 180 && qGreen(rgb) < 70 && qBlue(rgb) < 70;
}

int FaceCount(const QString& strStatus)
{
    const QRegularExpressionMatch match = QRegularExpression("F:(\\d+)").match(strStatus);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Texture rows are stored from the picture's first row up: texel (x, y) of straightened space at v = y / height.
bool NearOpaque(const QImage& leaf, const OxaVec3& p, int nTexels)
{
    const int cx = int(p.x * float(leaf.width()));
    const int cy = int(p.y * float(leaf.height()));
    for (int y = cy - nTexels; y <= cy + nTexels; ++y)
        for (int x = cx - nTexels; x <= cx + nTexels; ++x)
            if (x >= 0 && y >= 0 && x < leaf.width() && y < leaf.height() && qAlpha(leaf.pixel(x, y)) > 127)
                return true;
    return false;
}

bool InTransparentCorner(const QImage& leaf, const OxaVec3& p)
{
    const float fEdge = 0.08f;
    const bool bCornerU = p.x < fEdge || p.x > 1.0f - fEdge;
    const bool bCornerV = p.y < fEdge || p.y > 1.0f - fEdge;
    return bCornerU && bCornerV && !NearOpaque(leaf, p, 3);
}
} // namespace

TEST_F(CutoutEditorJourney, GenerateAnOutlineOnTheSampleLeafAndEditIt)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CAssetMaterialPane* pPane = Main().GetMaterialPane();
    ASSERT_NE(pPane, nullptr);
    QAction* pEntry = CutoutJourneyWindowEntry(Main(), "Materials");
    ASSERT_NE(pEntry, nullptr);
    if (!pEntry->isChecked())
        pEntry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible() && pPane->GetAssets() == &model.GetAssets(); }, 10000));
    int nLeafId = -1;
    for (const CAssets::SMaterial& sMaterial : model.GetAssets().m_asMaterials)
        if (sMaterial.Name == "Leaf")
            nLeafId = sMaterial.ID;
    ASSERT_GE(nLeafId, 0) << "the sample tree has a material \"Leaf\"";
    pPane->SelectMaterial(nLeafId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->GetSelectedMaterialId() == nLeafId; }, 5000));
    for (int i = 0; i < pPane->m_pSettingsTabs->count(); ++i)
        if (pPane->m_pSettingsTabs->tabText(i) == "Cutouts/Meshes")
            pPane->m_pSettingsTabs->setCurrentIndex(i);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !pPane->m_vecMeshRows.empty() && pPane->m_vecMeshRows.front()->isVisible(); }, 5000));
    auto* pEditMesh = pPane->m_vecMeshRows.front()->findChild<QPushButton*>("m_pEditMeshButton");
    ASSERT_NE(pEditMesh, nullptr);
    SaveStep("1-cutouts-tab", GrabWindow());

    const QImage leaf = QImage(QCoreApplication::applicationDirPath() + "/../samples/textures/leaf.png")
                            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(leaf.isNull());

    // The editor runs modal: a timer polls for it from inside its event loop and runs the steps there.
    bool bRan = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* pEditor = qobject_cast<COptimalMeshDialog*>(QApplication::activeModalWidget());
        if (pEditor == nullptr || !pEditor->isVisible())
            return;
        poll.stop();
        bRan = true;
        COptimalMeshWidget* pView = pEditor->m_pwPreview;
        SCutoutEditorState& state = pView->m_sState;
        auto done = [&] { QTest::mouseClick(pEditor->m_pDone, Qt::LeftButton); };
        // The editor takes the activation once it is up; a pop-up opened before that would lose it at once.
        EXPECT_TRUE(QTest::qWaitForWindowActive(pEditor, 10000));

        // The view shows the leaf texture.
        QImage picture;
        const bool bGreen = QTest::qWaitFor(
            [&] {
                picture = pView->grabFramebuffer();
                return CountPixelsWhere(picture, IsLeafGreen) > picture.width() * picture.height() / 20;
            },
            10000);
        SaveStep("2-editor", pEditor->grab().toImage());
        EXPECT_TRUE(bGreen) << CountPixelsWhere(picture, IsLeafGreen) << " leaf-green pixels";
        EXPECT_EQ(state.m_eMode, 2);

        // "Generate" and "Generate slices": the outline on the opaque texels (needs the point generation, the
        // opacity rendering and the mesh builder).
        CAutoGenerationDialog* pPopup = pEditor->m_pAutoGeneration;
        QTest::mouseClick(pEditor->m_pAutoPoints, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pPopup->isVisible(); }, 5000));
        SaveStep("3-generate-points", pPopup->grab().toImage());
        pPopup->m_pGenerateSlices->click();
        pPopup->close();
        EXPECT_FALSE(pEditor->m_pMirror->isChecked());
        const std::vector<OxaVec3> vecSlices = state.m_vecPoints;
        EXPECT_GT(vecSlices.size(), 4u);
        for (size_t i = 1; i < vecSlices.size(); ++i)
        {
            EXPECT_TRUE(NearOpaque(leaf, vecSlices[i], 3))
                << "point " << i << " " << vecSlices[i].x << ", " << vecSlices[i].y;
            EXPECT_FALSE(InTransparentCorner(leaf, vecSlices[i])) << "point " << i;
        }
        const QString strSlices = pEditor->m_pMainLabel->text();
        EXPECT_GT(FaceCount(strSlices), 0) << strSlices.toStdString();
        picture = pView->grabFramebuffer();
        SaveStep("4-slices", pEditor->grab().toImage());
        EXPECT_GT(CountPixelsWhere(picture, IsMeshCyan), 100);
        EXPECT_GT(CountPixelsWhere(picture, IsMarkerRed), 50);

        // "Generate adaptive points": another outline and another status.
        QTest::mouseClick(pEditor->m_pAutoPoints, Qt::LeftButton);
        pPopup->m_pGenerateAdaptive->click();
        pPopup->close();
        EXPECT_NE(state.m_vecPoints, vecSlices);
        EXPECT_NE(pEditor->m_pMainLabel->text(), strSlices);
        SaveStep("5-adaptive", pEditor->grab().toImage());

        // A click inside the leaf adds one point.
        const size_t nBefore = state.m_vecPoints.size();
        const OxaVec3 vecInside = TransformPointByMatrix4(OxaVec3(0.5f, 0.55f, 0.0f), pView->m_mViewToScreen);
        const double dRatio = pView->devicePixelRatioF();
        const QPoint ptInside(int(std::lround(vecInside.x / dRatio)),
                              int(std::lround(pView->height() - vecInside.y / dRatio)));
        Click(pView, ptInside);
        EXPECT_TRUE(QTest::qWaitFor([&] { return state.m_vecPoints.size() == nBefore + 1; }, 5000))
            << state.m_vecPoints.size() << " points";
        SaveStep("6-added-point", pEditor->grab().toImage());

        // Three wheel notches change the picture; a double click (outside the square) brings it back.
        const QPoint ptCorner(3, 3);
        QTest::mouseMove(pView, ptCorner);
        QTest::qWait(100);
        const QImage before = pView->grabFramebuffer();
        Wheel(pView, ptCorner, 3);
        QImage zoomed;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                zoomed = pView->grabFramebuffer();
                return CountChangedPixels(before, zoomed) > before.width() * before.height() / 20;
            },
            5000));
        SaveStep("7-zoomed", zoomed);
        QTest::mouseDClick(pView, Qt::LeftButton, Qt::NoModifier, ptCorner);
        QImage restored;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                restored = pView->grabFramebuffer();
                return CountChangedPixels(before, restored) < 50;
            },
            5000))
            << CountChangedPixels(before, restored) << " pixels differ";
        EXPECT_EQ(state.m_vecPoints.size(), nBefore + 1);
        SaveStep("8-restored", restored);
        done();
    });
    poll.start();
    QTest::mouseClick(pEditMesh, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bRan && QApplication::activeModalWidget() == nullptr; }, 60000));
}
