// Node textures lay an item out in its node's own texture space only when its skin and its texture-blend shell
// share that space (both with extra records, the shell at least one whole triangle): the cell is then the unit
// square whatever the skins reach. Any other item keeps the box of its own texture coordinates.
#include "RecordingSysApp.h"
#include "assets/Assets.h"
#include "export_dialog/ExportManager.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapEntry.h"
#include "geometry/UnwrapSettings.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One triangle over [0.25, 0.5] in u and v, its extra words (the node-space place) the same corners.
void NodeSpaceCellsTriangle(CSkin& skin)
{
    skin.SetVertexCount(3);
    skin.SetTriangleIndexCount(3);
    const float afUv[3][2] = {{0.25f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.5f}};
    for (uint32_t v = 0; v < 3; ++v)
    {
        skin.m_pVertices[v] = SSkinVertex();
        skin.m_pVertices[v].in_vPosition = OxaVec4(afUv[v][0], afUv[v][1], 0.0f, 1.0f);
        skin.m_pVertices[v].in_vTexCoords = OxaVec4(afUv[v][0], afUv[v][1], 0.0f, 0.0f);
        skin.m_pVertexData[v] = SSkinVertexData();
        skin.m_pVertexData[v].vecAux0 = OxaVec2(afUv[v][0], afUv[v][1]);
        skin.m_pIndices[v] = v;
    }
}
} // namespace

TEST(NodeSpaceCellsTest, OnlyAShellSharingTheNodesTextureMakesTheCellItsUnitSquare)
{
    struct SCase
    {
            const char* szWhat;
            bool bNodeTextures;
            bool bShell;
            uint32_t uiShellIndices;
            bool bNodeSpace;
    } asCases[] = {
        {"node textures, a shell of exactly one triangle", true, true, 3, true},
        {"node textures, a shell without a whole triangle", true, true, 2, false},
        {"node textures, no shell", true, false, 0, false},
        {"an export, a shell of one triangle", false, true, 3, false},
    };
    CRecordingSysApp sysApp;
    CSysAppScope scope{sysApp};
    for (const SCase& c : asCases)
    {
        SCOPED_TRACE(c.szWhat);
        ResetUnwrapSettings();
        CTreeModel model;
        const std::string strPath = "/nonexistent-node-space/cells.png";
        SExportSettings sSettings = CExportManager::NodeTextureSettings(strPath);
        sSettings.IncludeVertexBlends = 1;
        CTreeGeometry geometry(&model, sSettings);
        geometry.NodeTextures[0] = c.bNodeTextures;
        geometry.RenderSize[0] = geometry.RenderSize[1] = 64.0f;
        CSkin skin;
        NodeSpaceCellsTriangle(skin);
        CSkin shell;
        NodeSpaceCellsTriangle(shell);
        shell.SetTriangleIndexCount(c.uiShellIndices);
        STreeGeometryItem item;
        item.MaterialID = 5;
        item.Skin = &skin;
        if (c.bShell)
        {
            item.BlendSkin = &shell;
            item.BlendMaterialID = 6;
        }
        geometry.AddSkinItem(item);
        geometry.BuildMaterialTable(nullptr);
        ASSERT_TRUE(geometry.UnwrapGeometry(strPath, {}, 0, true, nullptr));

        const auto cell = [&](int32_t nMaterialId) -> const SUnwrapEntry* {
            for (const auto& [key, entry] : geometry.UnwrapEntries)
                if (key.MaterialID == nMaterialId)
                    return &entry;
            return nullptr;
        };
        // The item's own cell: the node's unit square, or the box of its coordinates.
        const SUnwrapEntry* pEntry = cell(5);
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->NodeSpace, c.bNodeSpace);
        const float fLow = c.bNodeSpace ? 0.0f : 0.25f;
        const float fHigh = c.bNodeSpace ? 1.0f : 0.5f;
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(pEntry->BoxMin[k], fLow) << k;
            EXPECT_EQ(pEntry->BoxMax[k], fHigh) << k;
        }
        // A shell blended into the node's texture has no cell of its own; any other whole shell lies on its
        // blend material's cell with the box of its own coordinates.
        const SUnwrapEntry* pShell = cell(6);
        if (!c.bShell || c.uiShellIndices < 3 || c.bNodeSpace)
        {
            EXPECT_EQ(pShell, nullptr);
            continue;
        }
        ASSERT_NE(pShell, nullptr);
        EXPECT_FALSE(pShell->NodeSpace);
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(pShell->BoxMin[k], 0.25f) << k;
            EXPECT_EQ(pShell->BoxMax[k], 0.5f) << k;
        }
    }
    ResetUnwrapSettings();
}
