// A user opens a model of a trunk with a knot on it with File > Open: the knot sits on the trunk's skin and the
// view draws it where its rim projects; with the knot generator hidden those pixels show the trunk alone.
#include "JourneyFixture.h"
#include "KnottedTrunk.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/KnotNode/KnotNode.h"
#include "oxacommon/Oxa3dCamera.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>
#include <optional>

using KnottedTrunkJourney = CJourneyTest;

namespace
{
QString WriteKnottedModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/knotted-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/knotted.gvm").absoluteFilePath();
    std::string strError;
    // A knot half round the trunk, so that the view shows its rim on every side.
    EXPECT_TRUE(WriteKnottedTrunkModelFile(strPath.toStdString(), strError, 1.0f)) << strError;
    return strPath;
}

CGenerator* FindKnotGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (dynamic_cast<const CKnotNode*>(pGenerator->m_pTemplateNode) != nullptr)
            return pGenerator;
    return nullptr;
}

} // namespace

TEST_F(KnottedTrunkJourney, TheKnotSitsOnTheTrunkAndIsDrawn)
{
    const QString strModel = WriteKnottedModel();
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage shown = GrabView();
    SaveStep("1-opened-view", shown);

    // The model behind the view: one knot, computed, with its three families.
    CGenerator* pKnots = FindKnotGenerator(ActiveModel());
    ASSERT_NE(pKnots, nullptr);
    ASSERT_EQ(pKnots->m_vecNodes.size(), 1u);
    auto* pKnot = dynamic_cast<CKnotNode*>(pKnots->m_vecNodes.front());
    ASSERT_NE(pKnot, nullptr);
    ASSERT_TRUE(pKnot->TestState(CNode::c_uiStateValidPosition));
    const CSkin& outer = pKnot->GetLodRecord(0)->m_cOuter;
    ASSERT_GT(outer.m_uiNumIndices, 0u);
    ASSERT_GT(pKnot->GetLodRecord(0)->m_cCore.m_uiNumIndices, 0u);
    std::vector<CSkin*> vecSkins;
    pKnot->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins.size(), 3u);

    // The same view with the knot generator hidden.
    pKnots->SetHidden(true);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("2-knot-hidden-view", hidden);
    ASSERT_EQ(hidden.size(), shown.size());

    // The pixels under the knot's lipped rim (its last ring before the extra one) and its core centre change.
    const C3dDisplaySystem& view = ActiveTreeWindow()->m_DisplaySystem;
    const uint32_t m = static_cast<uint32_t>(pKnot->GetOuterGrid().front().m_vecVertices.size());
    const uint32_t uiRim = static_cast<uint32_t>(pKnot->GetOuterGrid().size()) - 2;
    int nProjected = 0, nChanged = 0;
    const auto differs = [&](const QPoint& pt) {
        const QRgb a = shown.pixel(pt), b = hidden.pixel(pt);
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 12;
    };
    const OxaVec3 vecEye = view.m_apCameras[view.m_nCurrentViewport]->m_vecCameraPosition;
    for (uint32_t j = 0; j < m; ++j)
    {
        // The rim vertices on the side the camera sees.
        const SSkinVertex& v = outer.m_pVertices[uiRim * m + j];
        if (!(Dot(v.in_vNormal.GetXYZ(), vecEye - v.in_vPosition.GetXYZ()) > 0.0f))
            continue;
        if (const std::optional<QPoint> pt = ProjectToView(view, shown, v.in_vPosition.GetXYZ()))
        {
            ++nProjected;
            nChanged += differs(*pt) ? 1 : 0;
        }
    }
    ASSERT_GT(nProjected, 0) << "the rim is outside the view or faces away";
    EXPECT_GE(2 * nChanged, nProjected) << nChanged << " of " << nProjected << " rim pixels changed";
    EXPECT_GT(CountChangedPixels(shown, hidden), 0);
    pKnots->SetHidden(false);
    ActiveModel().m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
