// The library of plant samples as the build tree holds them, each opened into a batch main window, computed and
// exported to OBJ as a batch job does: each stands up from the ground (its lowest point near the ground, taller
// along +Z than it is wide), carries the node types its description names in the numbers its recipe makes,
// every face it exports is sound, and assimp reads its OBJ with the triangles the export took.
#include "AssimpRunner.h"
#include "MeshChecker.h"
#include "BatchMainWindowTest.h"
#include "TempFolder.h"
#include "generators/Generator.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace
{
class PlantSamplesTest : public CBatchMainWindowTest
{
};

// The nodes of the model by node type; a type whose generators hold no node (batched leaves are instances of
// their generator, not nodes) counts 0.
std::map<std::string, int> CountNodesByType(const CTreeModel& model)
{
    std::map<std::string, int> mapCounts;
    for (const CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
            !pGenerator->m_pTemplateNode->IsRootType())
        {
            int& nCount = mapCounts[pGenerator->m_pTemplateNode->GetDisplayName()];
            for (const CNode* pNode : pGenerator->m_vecNodes)
                nCount += pNode != nullptr ? 1 : 0;
        }
    return mapCounts;
}

struct SPlantCase
{
        const char* szFile;
        std::map<std::string, int> mapNodes; // the node types its description names, with their counts
        bool bDeprecatedTypes = false;       // it shows node types kept for older models
};
} // namespace

TEST_F(PlantSamplesTest, EachStandsUpCarriesItsNodeTypesAndExportsSoundFaces)
{
    const QString strAssimp = FindAssimp();
    const QString strBuildTree = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    const SPlantCase aCases[] = {
        // Trunk, 9 branches, 54 twigs; 8 leaves a twig; a cap on each branch's end; three knots.
        {"broadleaf.gvm", {{"Branch", 64}, {"Leaf mesh", 432}, {"Cap", 9}, {"Knot", 3}}},
        {"birch.gvm", {{"Branch", 25}, {"Batched leaf", 0}}},
        {"conifer.gvm", {{"Branch", 41}, {"Leaf mesh", 560}}},
        // The trunk and 14 frond stalks, a frond on each.
        {"palm.gvm", {{"Branch", 15}, {"Frond", 14}}},
        // Nine stems and their flooded shoots.
        {"shrub.gvm", {{"Branch", 63}, {"Leaf mesh", 540}}},
        {"showcase.gvm",
         {{"Branch", 2}, {"Stitch", 1}, {"Cap", 1}, {"Fin", 5}, {"Decal", 1}, {"Mesh detail", 4}, {"Cage", 1},
          {"SubDiv", 2}},
         true},
    };
    for (const SPlantCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.szFile);
        const QString strModel = strBuildTree + "/samples/" + sCase.szFile;
        ASSERT_TRUE(QFileInfo(strModel).isFile());
        ::testing::internal::CaptureStdout();
        m_pWindow->LoadTreeFile(strModel, false, false);
        auto* pTree = dynamic_cast<CTreeWindow*>(m_pWindow->GetActiveTreeDocument());
        const std::string strObj = m_folder.FilePathUtf8(QFileInfo(strModel).completeBaseName() + ".obj");
        const bool bExported = pTree != nullptr && m_pWindow->ExportCommandLineTree(strObj, std::string(), false);
        const QString strPrinted = QString::fromStdString(::testing::internal::GetCapturedStdout());
        ASSERT_NE(pTree, nullptr);
        ASSERT_TRUE(bExported) << strPrinted.toStdString();

        // Opened, computed and exported without a warning or an error; the showcase's SubDiv generators are of a
        // type kept for older models, and say so.
        QStringList listWarnings;
        for (const QString& strLine : strPrinted.split('\n'))
            if (strLine.contains("<warning>") || strLine.contains("<error>") || strLine.contains("<alert>") ||
                strLine.contains("ERROR"))
                listWarnings << strLine;
        if (sCase.bDeprecatedTypes)
        {
            EXPECT_FALSE(listWarnings.isEmpty());
            for (const QString& strLine : listWarnings)
                EXPECT_TRUE(strLine.startsWith("<warning>Generator 'SubDiv ") &&
                            strLine.contains("No longer supported"))
                    << strLine.toStdString();
        }
        else
            EXPECT_TRUE(listWarnings.isEmpty()) << listWarnings.join('\n').toStdString();
        CTreeModel& model = pTree->GetModel();

        // Upright: the lowest point near the ground, taller than wide.
        const OxaBox box = model.GetBoundingBox();
        ASSERT_TRUE(box.IsValid());
        const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
        const float fWidth = std::max(box.m_vecMax.x - box.m_vecMin.x, box.m_vecMax.y - box.m_vecMin.y);
        EXPECT_LT(std::fabs(box.m_vecMin.z), 0.05f * fHeight);
        EXPECT_GT(fHeight, fWidth);

        // The node types of its description, each as often as its recipe makes it.
        const std::map<std::string, int> mapNodes = CountNodesByType(model);
        for (const auto& [strType, nCount] : sCase.mapNodes)
        {
            const auto it = mapNodes.find(strType);
            ASSERT_NE(it, mapNodes.end()) << strType;
            EXPECT_EQ(it->second, nCount) << strType;
        }

        // Every face the export takes is sound; the triangles are within the samples' budget.
        CTreeGeometry geometry(&model, SExportSettings());
        model.BuildGeometry(geometry);
        std::set<const CSkin*> setSkins;
        size_t nTriangles = 0;
        size_t nWritten = 0; // what a file keeps of them: no triangle collapsed onto fewer points
        for (const auto& pItem : geometry.Items)
            if (pItem->Skin != nullptr && pItem->Lod == 0)
            {
                nTriangles += size_t(pItem->GetIndexCount()) / 3;
                // An item without a range takes its whole skin.
                const bool bRange = pItem->IndexStart >= 0 && pItem->IndexEnd > pItem->IndexStart;
                nWritten += CountExportedTriangles(*pItem->Skin, bRange ? uint32_t(pItem->IndexStart) : 0u,
                                                   bRange ? uint32_t(pItem->IndexEnd) : pItem->Skin->m_uiNumIndices);
                setSkins.insert(pItem->Skin);
            }
        for (const CSkin* pSkin : setSkins)
        {
            const CMeshChecker checker(*pSkin);
            EXPECT_TRUE(checker.IndicesInRange());
            EXPECT_TRUE(checker.AllFinite());
            EXPECT_TRUE(checker.NormalsUnit(1e-3f));
        }
        EXPECT_GT(nTriangles, 0u);
        EXPECT_LE(nTriangles, 150000u);

        // assimp reads the OBJ with the triangles the export wrote.
        if (strAssimp.isEmpty())
            continue;
        const SAssimpReport sReport = ReadWithAssimp(strAssimp, QString::fromStdString(strObj));
        ASSERT_TRUE(sReport.bRan) << sReport.strText;
        EXPECT_EQ(size_t(sReport.nFaces), nWritten) << sReport.strText;
    }
}
