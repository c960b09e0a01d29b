// The generator's vertex-buffer store, the subdivision walks, hide-all, and the model's level-of-detail
// choice, lightmap sizes, statistics and shader constants.
#include <GL/glew.h>
#include "NodeTreeFixture.h"
#include "TestSkin.h"
#include "forces/ControlPoint.h"
#include "model/TreeBuffer.h"
#include "oxacommon/Oxa3dCamera.h"
#include "tables/CoreTables.h"

#include <GL/glu.h>
#include <cfloat>

namespace
{
class GeneratorBuffers : public NodeTreeTest
{
    protected:
        GeneratorBuffers()
        {
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            g_matFacing.SetIdentity();
        }
        ~GeneratorBuffers() override
        {
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            g_matFacing.SetIdentity();
        }
        static float ConstantFloat(int n) { return (&g_aShaderConstantBlock[static_cast<size_t>(n / 4)].x)[n % 4]; }

        // One triangle.
        CTestSkin m_skinA{{OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, {0, 1, 2}};
        CTestSkin m_skinB{{OxaVec3(0, 0, 2), OxaVec3(1, 0, 2), OxaVec3(0, 1, 2)}, {0, 1, 2}};
        CTestSkin m_skinC{{OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)}, {0, 1, 2}};
};

// A node that adds one skin with a fixed kind and material to its generator's buffers.
void GeneratorBuffersAddSkin(CGenerator& generator, CTestSkin& skin, int32_t nKind, uint32_t uiMaterial)
{
    generator.AddSkinToVertexBuffer(nKind, 0, 7, 0, 0, uiMaterial, skin.Get(), 1, 2, 0);
}

std::vector<std::pair<int32_t, uint32_t>> GeneratorBuffersKeys(const CGenerator& generator)
{
    std::vector<std::pair<int32_t, uint32_t>> vecKeys;
    for (const auto& [key, entry] : generator.m_vecVertexBuffers[0][0])
        vecKeys.emplace_back(key.m_nKind, key.m_uiMaterial);
    return vecKeys;
}

// A view looking down -Y at the origin from the distance, 800 x 600 pixels, 45 degrees.
SViewportCamera GeneratorBuffersView(double dDistance)
{
    SViewportCamera sView;
    sView.m_nViewportWidth = 800;
    sView.m_nViewportHeight = 600;
    // Model-view: camera at (0, -d, 0) looking along +Y with Z up.
    const double adModelView[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, -dDistance, 1};
    std::copy(adModelView, adModelView + 16, sView.m_adModelView);
    const double f = 1.0 / std::tan(22.5 * 3.14159265358979 / 180.0);
    const double n = 0.1;
    const double fa = 10000.0;
    const double adProjection[16] = {f / (800.0 / 600.0), 0, 0, 0, 0, f, 0, 0, 0, 0, (fa + n) / (n - fa), -1,
                                     0, 0, 2 * fa * n / (n - fa), 0};
    std::copy(adProjection, adProjection + 16, sView.m_adProjection);
    return sView;
}
} // namespace

TEST_F(GeneratorBuffers, SkinsShareTheBufferOfTheirKeyAndIterateByKindThenMaterial)
{
    auto [pGenerator, pMode] = AddChildGenerator("Leaves");
    (void)pMode;
    pGenerator->ResetVertexBuffers(1);
    GeneratorBuffersAddSkin(*pGenerator, m_skinA, 3, 5);
    GeneratorBuffersAddSkin(*pGenerator, m_skinB, 3, 5);
    GeneratorBuffersAddSkin(*pGenerator, m_skinC, 3, 0xFFFFFFFFu);
    GeneratorBuffersAddSkin(*pGenerator, m_skinC, -1, 9);
    GeneratorBuffersAddSkin(*pGenerator, m_skinC, 16, 1);
    const std::vector<std::pair<int32_t, uint32_t>> vecExpected = {{-1, 9}, {3, 5}, {3, 0xFFFFFFFFu}, {16, 1}};
    EXPECT_EQ(GeneratorBuffersKeys(*pGenerator), vecExpected);
    const CGenerator::SVertexBufferEntry& shared = pGenerator->m_vecVertexBuffers[0][0].at({3, 5});
    EXPECT_EQ(shared.m_pBuffer->GetIndexCount(), 6u);
    EXPECT_EQ(shared.m_pBuffer->GetVertexCount(), 6u);
    EXPECT_EQ(shared.m_pBuffer->m_auiCounters[0], 2u);
    EXPECT_EQ(shared.m_pBuffer->m_auiCounters[1], 4u);
    EXPECT_EQ(shared.m_nTag, 7);
    EXPECT_EQ(m_skinB->m_pIndexBuffer, shared.m_pBuffer);
    EXPECT_FALSE(shared.m_pBuffer->m_bLines);
    EXPECT_TRUE(pGenerator->m_vecVertexBuffers[0][0].at({16, 1}).m_pBuffer->m_bLines);
}

TEST_F(GeneratorBuffers, BuildSkipsUnchangedGeometryAndPartialBuildKeepsBuffers)
{
    auto [pGenerator, pMode] = AddChildGenerator("Leaves");
    (void)pMode;
    pGenerator->ResetVertexBuffers(1);
    pGenerator->CreateVertexBuffers(0, 1, false); // sizes the level's slot list
    GeneratorBuffersAddSkin(*pGenerator, m_skinA, 3, 5);

    // Geometry unchanged: nothing happens, the buffer keeps its content.
    pGenerator->m_bGeometryChanged = false;
    pGenerator->m_bComputeDone = true;
    pGenerator->CreateVertexBuffers(0, 1, false);
    EXPECT_EQ(pGenerator->m_vecVertexBuffers[0][0].at({3, 5}).m_pBuffer->GetIndexCount(), 3u);

    // A partial build without the buffers-reset flag and without refill keeps the buffers.
    pGenerator->m_bGeometryChanged = true;
    pGenerator->m_bBuffersReset = false;
    pGenerator->m_bComputeDone = false;
    pGenerator->m_bComputed = false;
    pGenerator->m_nNextNodeIndex = 0;
    pGenerator->CreateVertexBuffers(0, 1, true);
    EXPECT_EQ(pGenerator->m_vecVertexBuffers[0][0].at({3, 5}).m_pBuffer->GetIndexCount(), 3u);
    EXPECT_FALSE(pGenerator->m_bGeometryChanged); // the last level was built

    // A full build empties first.
    pGenerator->m_bGeometryChanged = true;
    pGenerator->CreateVertexBuffers(0, 1, false);
    EXPECT_EQ(pGenerator->m_vecVertexBuffers[0][0].at({3, 5}).m_pBuffer->GetIndexCount(), 0u);
}

TEST_F(GeneratorBuffers, SubDLevelsOfANeverStoppingChainAndHideAllSparesTheRoot)
{
    auto [pFirst, pModeFirst] = AddChildGenerator("First");
    auto [pSecond, pModeSecond] = AddGenerator("Second");
    auto [pThird, pModeThird] = AddGenerator("Third");
    (void)pModeFirst;
    (void)pModeSecond;
    (void)pModeThird;
    Link(pFirst, pSecond);
    Link(pSecond, pThird);
    // The base query stops only while the state is false: a chain whose state stays true never stops.
    EXPECT_EQ(pFirst->CountSubDLevels(false, true), 3);

    pModeFirst->SetCount(2);
    Regenerate(*m_pRoot);
    CScriptedNode rootTemplate("root template");
    rootTemplate.m_fnIsRootType = [](const CScriptedNode&) { return true; };
    CGenerator rootGenerator(&m_model, &rootTemplate);
    ASSERT_TRUE(rootGenerator.IsRootGenerator());
    CScriptedNode rootNode("root node");
    rootNode.SetGenerator(&rootGenerator);
    rootGenerator.m_vecNodes.push_back(&rootNode);
    rootGenerator.HideAllNodes();
    EXPECT_FALSE(rootNode.IsHidden());
    rootGenerator.m_vecNodes.clear();
    rootNode.SetGenerator(nullptr);
    pFirst->HideAllNodes();
    for (CNode* pNode : pFirst->m_vecNodes)
        EXPECT_TRUE(pNode->IsHidden());
    pFirst->ShowAllNodes();
    for (CNode* pNode : pFirst->m_vecNodes)
        EXPECT_FALSE(pNode->IsHidden());
}

TEST_F(GeneratorBuffers, LevelOfDetailFollowsTheScreenAreaAndTheLowestRequest)
{
    m_model.m_nLodCount = 4;
    m_model.SetBoundingBox(OxaBox(OxaVec3(-1, -1, 0), OxaVec3(1, 1, 10)));
    m_model.m_eLodPreviewMode = 1; // "Close"
    SViewportCamera sNear = GeneratorBuffersView(8.0);
    m_model.SelectLevelOfDetail(&sNear);
    EXPECT_EQ(m_model.m_nCurrentLod, 0);
    SViewportCamera sFar = GeneratorBuffersView(20000.0);
    m_model.SelectLevelOfDetail(&sFar);
    EXPECT_EQ(m_model.m_nCurrentLod, 3);
    EXPECT_EQ(m_model.m_fLodPosition, 1.0f);

    // The "Far" divisor gives a more detailed level for the same middle distance than "Close".
    SViewportCamera sMiddle = GeneratorBuffersView(60.0);
    m_model.SelectLevelOfDetail(&sMiddle);
    const float fClose = m_model.m_fLodPosition;
    m_model.m_eLodPreviewMode = 2;
    m_model.SelectLevelOfDetail(&sMiddle);
    EXPECT_LT(m_model.m_fLodPosition, fClose);

    // With one level the index stays 0 and the blend is 1 - p.
    m_model.m_nLodCount = 1;
    m_model.m_eLodPreviewMode = 0;
    m_model.m_fManualLod = 0.25f;
    m_model.SelectLevelOfDetail(&sMiddle);
    EXPECT_EQ(m_model.m_nCurrentLod, 0);
    EXPECT_FLOAT_EQ(m_model.m_fLodBlend, 0.75f);

    m_model.m_nLodCount = 4;
    m_model.m_bLowestLodRequest = true;
    m_model.SelectLevelOfDetail(&sMiddle);
    EXPECT_EQ(m_model.m_nCurrentLod, 3);
    EXPECT_EQ(m_model.m_fLodBlend, 1.0f);
}

TEST_F(GeneratorBuffers, ControlPointSelectionGrowsAndShrinksAlongTheSpineAtTheNextUpdate)
{
    // Four main points along one spine, and a handle of the second one.
    CControlPoint aMain[4];
    CControlPoint handle;
    for (int i = 0; i < 4; ++i)
        aMain[i].SetMainNeighbours(i > 0 ? &aMain[i - 1] : nullptr, i < 3 ? &aMain[i + 1] : nullptr);
    handle.SetMainNeighbours(&aMain[0], &aMain[2]);
    m_model.m_vecControlPoints = {&aMain[0], &aMain[1], &aMain[2], &aMain[3], &handle};
    aMain[1].SetSelected(true);
    const auto selection = [&aMain]() {
        return std::vector<bool>{aMain[0].IsSelected(), aMain[1].IsSelected(), aMain[2].IsSelected(),
                                 aMain[3].IsSelected()};
    };

    // Grow selects the neighbours of the points selected before it, not of the ones it selects itself.
    m_model.m_bGrowControlPointSelection = true;
    m_model.UpdateBeforeDraw(nullptr);
    EXPECT_EQ(selection(), (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(m_model.m_bGrowControlPointSelection);

    // Shrink deselects the points with a missing or unselected neighbour, judged on the selection before it.
    handle.SetSelected(true);
    m_model.m_bShrinkControlPointSelection = true;
    m_model.UpdateBeforeDraw(nullptr);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(handle.IsSelected()); // both of its main points were selected
    EXPECT_FALSE(m_model.m_bShrinkControlPointSelection);

    // Without a request the selection stays.
    m_model.UpdateBeforeDraw(nullptr);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true, false, false}));
    m_model.m_vecControlPoints.clear();
}

TEST_F(GeneratorBuffers, EitherRebuildRequestRebuildsTheBuffersAtTheNextUpdate)
{
    // A generator whose buffer list does not fit the LOD count shows whether the rebuild ran: it resizes it.
    auto [pGenerator, pMode] = AddChildGenerator("Leaves");
    (void)pMode;
    m_model.m_nLodCount = 3;
    m_model.UpdateBeforeDraw(nullptr); // the new model's own first computation and rebuild
    for (bool bRebuildRequest : {false, true})
    {
        pGenerator->ResetVertexBuffers(1);
        m_model.m_bBuffersDirty = false;
        m_model.m_bRebuildBuffers = bRebuildRequest;
        m_model.UpdateBeforeDraw(nullptr);
        EXPECT_EQ(pGenerator->m_vecVertexBuffers.size(), bRebuildRequest ? 3u : 1u) << bRebuildRequest;
        EXPECT_FALSE(m_model.m_bRebuildBuffers);
    }
}

TEST_F(GeneratorBuffers, LightmapTargetSizes)
{
    for (const auto& [nChoice, nSize] : {std::pair{0, 16}, std::pair{3, 128}, std::pair{8, 4096}, std::pair{9, 128},
                                         std::pair{-1, 128}})
        EXPECT_EQ(CTreeModel::GetLightmapTargetSize(nChoice), nSize) << nChoice;
}

TEST_F(GeneratorBuffers, StatisticsOfAnEmptyModelAndOfABufferWithoutIndices)
{
    m_model.m_vecComputeOrder.clear();
    m_model.ComputeStatistics();
    for (const SModelStatistics& sRecord : m_model.m_sStatistics)
    {
        EXPECT_EQ(sRecord.m_anKindCounts[3], 0);
        EXPECT_EQ(sRecord.m_anKindPrimitives[3], 4);
        EXPECT_EQ(sRecord.m_nTotalB, 0);
        EXPECT_EQ(sRecord.m_afBounds[0], FLT_MAX);
        EXPECT_EQ(sRecord.m_afBounds[5], -FLT_MAX);
    }

    auto [pGenerator, pMode] = AddChildGenerator("Leaves");
    (void)pMode;
    pGenerator->ResetVertexBuffers(1);
    pGenerator->AddSkinToVertexBuffer(3, 0, 0, 0, 0, 1, nullptr, 5, 6, 0); // counters only
    m_skinB->m_cBounds = OxaBox(OxaVec3(0, 0, 2), OxaVec3(1, 1, 2));
    GeneratorBuffersAddSkin(*pGenerator, m_skinB, 4, 1);
    m_model.m_aGeometryKinds[3].m_uiCategoryMask = 1;
    m_model.m_aGeometryKinds[4].m_uiCategoryMask = 1;
    m_model.m_uiDrawMask = 1;
    m_model.m_vecComputeOrder = {pGenerator};
    m_model.ComputeStatistics();
    const SModelStatistics& sAll = m_model.m_sStatistics[0];
    EXPECT_EQ(sAll.m_nTotalB, 6 + 2);
    EXPECT_EQ(sAll.m_nTotalA, 1);
    EXPECT_EQ(sAll.m_anKindCounts[3], 0);
    EXPECT_EQ(sAll.m_anKindCounts[4], 1);
    EXPECT_EQ(pGenerator->m_nNodePrimitiveTotal, 1);
    EXPECT_EQ(sAll.m_afBounds[2], 2.0f);
    EXPECT_FALSE(m_model.m_bStatisticsDirty);

    // A kind outside the draw mask is not counted.
    m_model.m_aGeometryKinds[4].m_uiCategoryMask = 2;
    m_model.ComputeStatistics();
    EXPECT_EQ(m_model.m_sStatistics[0].m_anKindCounts[4], 0);
    m_model.m_vecComputeOrder.clear();
}

TEST_F(GeneratorBuffers, ShaderTransformFillsTheBlockAndFacingMatrixFollowsTheView)
{
    SViewportCamera sView;
    for (int i = 0; i < 16; ++i)
    {
        sView.m_adModelView[i] = i == 0 || i == 5 || i == 10 || i == 15 ? 1.0 : 0.0;
        sView.m_adProjection[i] = sView.m_adModelView[i] * 2.0;
    }
    m_model.SetBoundingBox(OxaBox());
    m_model.SetShaderTransform(sView);
    EXPECT_EQ(ConstantFloat(0), 2.0f);
    EXPECT_EQ(ConstantFloat(1), 0.0f);
    EXPECT_EQ(ConstantFloat(382), 0.0f);
    EXPECT_EQ(ConstantFloat(402), 0.0f);
    EXPECT_EQ(ConstantFloat(405), 1.0f);
    EXPECT_EQ(ConstantFloat(419), 1.0f);
    EXPECT_EQ(ConstantFloat(177), m_sysApp.GetTexelDensityTarget());
    for (int i = 398; i <= 401; ++i)
        EXPECT_EQ(ConstantFloat(i), 0.0f) << i;

    m_model.m_bShadowPass = true;
    m_model.m_matLightViewProjection.m[3] = 7.0f;
    m_model.m_eTransparencyStyle = 1;
    m_model.SetShaderTransform(sView);
    EXPECT_EQ(ConstantFloat(0), 1.0f);
    EXPECT_EQ(ConstantFloat(3), 7.0f);
    EXPECT_EQ(ConstantFloat(382), 1.0f);
    EXPECT_EQ(ConstantFloat(419), 0.0f);
    m_model.m_bShadowPass = false;

    sView.m_vecViewDirection = OxaVec3(-1.0f, 0.0f, 0.0f);
    m_model.ComputeFacingMatrix(sView);
    // yaw -90, pitch 270: Rz(-90) * Rx(270) takes X to -Y, Y to -Z and Z to X.
    const OxaMatrix4& mat = m_model.m_matFacing;
    EXPECT_NEAR(mat.m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(mat.m[1], -1.0f, 1e-5f);
    EXPECT_NEAR(mat.m[6], -1.0f, 1e-5f);
    EXPECT_NEAR(mat.m[8], 1.0f, 1e-5f);
    EXPECT_EQ(mat.m[15], 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(g_matFacing.m[i], mat.m[i]);
}
