// A user fits a cut-out mesh to the leaf of the bundled sample tree: in the Materials dock, material "Leaf", tab
// "Cutouts/Meshes", "Edit..." on the first row opens the cut-out editor, whose view shows the leaf texture; "Generate"
// and "Generate slices" put the outline on the leaf's opaque part (cyan mesh lines, red markers, a face count in the
// status line); "Generate adaptive points" gives another outline; a click inside the leaf adds a point; three wheel
// notches zoom the view and a double click brings the picture back.
#include "JourneyFixture.h"
#include "asset_panes/AssetMaterialPane.h"
#include "assets/MaterialRecords.h"
#include "mesh_tools/AutoGenerationDialog.h"
#include "mesh_tools/OptimalMeshDialog.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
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

bool IsCutoutLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > 60 && qGreen(rgb) > qRed(rgb) + 15 && qGreen(rgb) > qBlue(rgb) + 15;
}

bool IsCutoutMeshCyan(QRgb rgb)
{
    return qRed(rgb) < 60 && qGreen(rgb) > 200 && qBlue(rgb) > 200;
}

bool IsCutoutMarkerRed(QRgb rgb)
{
    return qRed(rgb) > 180 && qGreen(rgb) < 70 && qBlue(rgb) < 70;
}

int CutoutFaceCount(const QString& strStatus)
{
    const QRegularExpressionMatch match = QRegularExpression("F:(\\d+)").match(strStatus);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The view shows the picture's first row at the top: texel (x, y) of the picture lies at u = x / width,
// v = 1 - y / height (the default straightening maps straightened space onto texture space unchanged).
QPoint LeafTexelAt(const QImage& leaf, const OxaVec3& p)
{
    return QPoint(int(std::floor(p.x * float(leaf.width()))), int(std::floor((1.0f - p.y) * float(leaf.height()))));
}

// Opaque as the point generation reads the opacity: above 10 of 255.
bool OpaqueLeafTexel(const QImage& leaf, int x, int y)
{
    return x >= 0 && y >= 0 && x < leaf.width() && y < leaf.height() && qAlpha(leaf.pixel(x, y)) > 10;
}

bool NearOpaqueLeafTexel(const QImage& leaf, const OxaVec3& p, int nTexels)
{
    const int cx = LeafTexelAt(leaf, p).x();
    const int cy = LeafTexelAt(leaf, p).y();
    for (int y = cy - nTexels; y <= cy + nTexels; ++y)
        for (int x = cx - nTexels; x <= cx + nTexels; ++x)
            if (OpaqueLeafTexel(leaf, x, y))
                return true;
    return false;
}

bool InTransparentLeafCorner(const QImage& leaf, const OxaVec3& p)
{
    const float fEdge = 0.08f;
    const bool bCornerU = p.x < fEdge || p.x > 1.0f - fEdge;
    const bool bCornerV = p.y < fEdge || p.y > 1.0f - fEdge;
    return bCornerU && bCornerV && !NearOpaqueLeafTexel(leaf, p, 3);
}

// Whether (u, v) lies inside (or on) one of the mesh's triangles.
bool InsideCutoutMesh(const std::vector<OxaVec3>& vecVertices, const std::vector<int>& vecIndices, float u, float v)
{
    auto cross = [](const OxaVec3& a, const OxaVec3& b, float x, float y) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    for (size_t i = 0; i + 2 < vecIndices.size(); i += 3)
    {
        const OxaVec3& a = vecVertices[size_t(vecIndices[i])];
        const OxaVec3& b = vecVertices[size_t(vecIndices[i + 1])];
        const OxaVec3& c = vecVertices[size_t(vecIndices[i + 2])];
        const float d1 = cross(a, b, u, v), d2 = cross(b, c, u, v), d3 = cross(c, a, u, v);
        const bool bNegative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool bPositive = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(bNegative && bPositive))
            return true;
    }
    return false;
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

    // The outline is checked against the texture the material's Opacity map reads.
    const CAssets::SMaterial* pLeaf = model.GetAssets().FindMaterial(nLeafId);
    ASSERT_NE(pLeaf, nullptr);
    const std::string& strOpacity = pLeaf->Maps[eChannelOpacity].TexFilename;
    ASSERT_TRUE(QString::fromStdString(strOpacity).endsWith("leaf_broad.png")) << strOpacity;
    const QImage leaf = QImage(QCoreApplication::applicationDirPath() + "/../samples/textures/leaf_broad.png")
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
        // A user's first click into the editor gives its window the input focus (the window system activates the
        // window under a press); the test's synthetic clicks do not reach the window system, so the editor is
        // activated here as that click would. Without it the focus stays on the blocked main window, and when the
        // "Generate Points" pop-up takes the focus, the main window's focus-out hands it on to the modal editor,
        // which takes the activation back from the pop-up: the pop-up closes at once as it loses activation.
        pEditor->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == pEditor->windowHandle(); }, 10000));

        // The view shows the leaf texture.
        QImage picture;
        const bool bGreen = QTest::qWaitFor(
            [&] {
                picture = pView->grabFramebuffer();
                return CountPixelsWhere(picture, IsCutoutLeafGreen) > picture.width() * picture.height() / 20;
            },
            10000);
        SaveStep("2-editor", pEditor->grab().toImage());
        EXPECT_TRUE(bGreen) << CountPixelsWhere(picture, IsCutoutLeafGreen) << " leaf-green pixels";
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
        // Each side point marches in until the segment to a neighbour of its column would cut into the leaf, so
        // one of its two segments passes within 3 texels of an opaque texel; none lies in a transparent corner.
        for (size_t i = 1; i < vecSlices.size(); ++i)
        {
            const OxaVec3& p = vecSlices[i];
            const bool bLeft = p.x < 0.5f;
            const OxaVec3* apNeighbour[2] = {nullptr, nullptr};
            for (size_t k = 1; k < vecSlices.size(); ++k)
            {
                const OxaVec3& q = vecSlices[k];
                if (k == i || (q.x < 0.5f) != bLeft)
                    continue;
                if (q.y < p.y && (apNeighbour[0] == nullptr || q.y > apNeighbour[0]->y))
                    apNeighbour[0] = &q;
                if (q.y > p.y && (apNeighbour[1] == nullptr || q.y < apNeighbour[1]->y))
                    apNeighbour[1] = &q;
            }
            bool bTouches = false;
            for (const OxaVec3* pNeighbour : apNeighbour)
                for (int n = 0; pNeighbour != nullptr && n <= 256 && !bTouches; ++n)
                {
                    const float t = float(n) / 256.0f;
                    bTouches = NearOpaqueLeafTexel(leaf, p + (*pNeighbour - p) * t, 3);
                }
            EXPECT_TRUE(bTouches) << "point " << i << " " << p.x << ", " << p.y;
            EXPECT_FALSE(InTransparentLeafCorner(leaf, p)) << "point " << i;
        }
        // The mesh covers the leaf: every opaque texel whose neighbours are opaque as well lies on a triangle.
        int nUncovered = 0;
        for (int y = 1; y + 1 < leaf.height(); ++y)
            for (int x = 1; x + 1 < leaf.width(); ++x)
            {
                bool bInterior = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        bInterior = bInterior && OpaqueLeafTexel(leaf, x + dx, y + dy);
                if (bInterior && !InsideCutoutMesh(state.m_vecMeshVertices, state.m_vecMeshIndices,
                                                   (float(x) + 0.5f) / float(leaf.width()),
                                                   1.0f - (float(y) + 0.5f) / float(leaf.height())))
                    ++nUncovered;
            }
        EXPECT_EQ(nUncovered, 0);
        const QString strSlices = pEditor->m_pMainLabel->text();
        EXPECT_GT(CutoutFaceCount(strSlices), 0) << strSlices.toStdString();
        picture = pView->grabFramebuffer();
        SaveStep("4-slices", pEditor->grab().toImage());
        EXPECT_GT(CountPixelsWhere(picture, IsCutoutMeshCyan), 100);
        EXPECT_GT(CountPixelsWhere(picture, IsCutoutMarkerRed), 50);

        // "Generate adaptive points": another outline and another status.
        QTest::mouseClick(pEditor->m_pAutoPoints, Qt::LeftButton);
        pPopup->m_pGenerateAdaptive->click();
        pPopup->close();
        EXPECT_NE(state.m_vecPoints, vecSlices);
        EXPECT_GT(CutoutFaceCount(pEditor->m_pMainLabel->text()), 0) << pEditor->m_pMainLabel->text().toStdString();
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
