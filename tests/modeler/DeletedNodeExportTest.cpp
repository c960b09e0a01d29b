// A node the user deletes in the tree window is gone from every export: the bundled tree opened as a batch job
// does, one of its leaves deleted through the window's delete command and the tree computed again; the export
// geometry holds nothing of that leaf, and the OBJ and FBX files have exactly its triangles fewer. And leaves of
// either kind (nodes of their own, or batched) below a deleted twig or branch are in no export.
#include "FbxFileView.h"
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "export_dialog/ExportManager.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace
{
// The export geometry of the model with the default settings.
std::unique_ptr<CTreeGeometry> BuildExportGeometry(CTreeModel& model)
{
    auto pGeometry = std::make_unique<CTreeGeometry>(&model, SExportSettings());
    model.BuildGeometry(*pGeometry);
    return pGeometry;
}

// The triangles of the export's items (of level 0) that the node owns.
size_t OwnedTriangles(const CTreeGeometry& geometry, const CNode* pNode)
{
    size_t nTriangles = 0;
    for (const auto& pItem : geometry.Items)
    {
        if (pItem->Owner != pNode || pItem->Lod != 0 || pItem->Skin == nullptr)
            continue;
        const int32_t nStart = pItem->IndexStart < 0 ? 0 : pItem->IndexStart;
        const int32_t nEnd = pItem->IndexEnd < 0 ? static_cast<int32_t>(pItem->Skin->m_uiNumIndices) : pItem->IndexEnd;
        nTriangles += static_cast<size_t>(nEnd - nStart) / 3;
    }
    return nTriangles;
}

// The faces of an OBJ file ("f" lines; the exporter writes triangles).
size_t ObjFaces(const std::string& strPath)
{
    std::ifstream file(strPath);
    size_t nFaces = 0;
    for (std::string strLine; std::getline(file, strLine);)
        if (strLine.rfind("f ", 0) == 0)
            ++nFaces;
    return nFaces;
}

// The polygons of every mesh of an FBX file (each closed by a negative index).
size_t FbxPolygons(const std::string& strPath)
{
    CFbxFileView view;
    if (!view.Read(strPath))
        return 0;
    size_t nPolygons = 0;
    for (const SFbxRecord* pGeometry : view.Objects("Geometry", "Mesh"))
        for (int64_t nIndex : CFbxFileView::Ints(pGeometry, "PolygonVertexIndex"))
            if (nIndex < 0)
                ++nPolygons;
    return nPolygons;
}

// Whether the object is the node or hangs below it.
bool IsInSubtree(const OxaDisplayObject* pObject, const CNode* pNode)
{
    for (const OxaDisplayObject* p = pObject; p != nullptr; p = p->GetParent())
        if (p == pNode)
            return true;
    return false;
}

// The export items of level 0 that belong below the node: their own node, or the node a batched leaf sits on.
size_t ItemsBelow(const CTreeGeometry& geometry, const CNode* pNode)
{
    size_t nItems = 0;
    for (const auto& pItem : geometry.Items)
        if (pItem->Lod == 0 && (IsInSubtree(pItem->Owner, pNode) || IsInSubtree(pItem->ParentObject, pNode)))
            ++nItems;
    return nItems;
}

// Whether the object is a deleted node or hangs below one.
bool IsBelowDeletedNode(const OxaDisplayObject* pObject)
{
    for (const OxaDisplayObject* p = pObject; p != nullptr; p = p->GetParent())
        if (const auto* pNode = dynamic_cast<const CNode*>(p);
            pNode != nullptr && pNode->TestState(CNode::c_uiStateDeleted))
            return true;
    return false;
}

// The export items (of every level) that belong to a deleted node or below one.
size_t ItemsOfDeletedNodes(const CTreeGeometry& geometry)
{
    size_t nItems = 0;
    for (const auto& pItem : geometry.Items)
        if (IsBelowDeletedNode(pItem->Owner) || IsBelowDeletedNode(pItem->ParentObject))
            ++nItems;
    return nItems;
}

bool ExportTo(CTreeModel& model, const QString& strPath)
{
    CExportManager manager;
    return manager.Export(&model, SExportSettings(), strPath, {});
}
} // namespace

TEST(DeletedNodeExport, ALeafDeletedInTheWindowIsInNoExport)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.FilePath("settings"));
    {
        MainWindow window(false, false);
        const QString strBuildTree = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
        window.LoadTreeFile(strBuildTree + "/samples/sample_tree.gvm", false, false);
        auto* pTree = dynamic_cast<CTreeWindow*>(window.GetActiveTreeDocument());
        ASSERT_NE(pTree, nullptr);
        CTreeModel& model = pTree->GetModel();
        model.ComputeSynchronously(1, false);

        const CGenerator* pLeaves = FindNamedGenerator(model, "Leaves");
        ASSERT_NE(pLeaves, nullptr);
        auto pBefore = BuildExportGeometry(model);
        CNode* pLeaf = nullptr;
        for (CNode* pNode : pLeaves->m_vecNodes)
            if (pNode != nullptr && OwnedTriangles(*pBefore, pNode) > 0)
            {
                pLeaf = pNode;
                break;
            }
        ASSERT_NE(pLeaf, nullptr) << "a leaf of the bundled tree is in the export";
        const size_t nLeafTriangles = OwnedTriangles(*pBefore, pLeaf);
        const size_t nItemsBefore = pBefore->Items.size();
        pBefore.reset();
        ASSERT_TRUE(ExportTo(model, folder.FilePath("before.obj")));
        ASSERT_TRUE(ExportTo(model, folder.FilePath("before.fbx")));
        const size_t nObjBefore = ObjFaces(folder.FilePathUtf8("before.obj"));
        const size_t nFbxBefore = FbxPolygons(folder.FilePathUtf8("before.fbx"));
        ASSERT_GT(nObjBefore, nLeafTriangles);
        ASSERT_GT(nFbxBefore, nLeafTriangles);

        // As the user does it: the node tool, the leaf alone picked, then Delete.
        pTree->SlotNodeEdit();
        ASSERT_EQ(window.GetEditMode(), 1);
        model.SelectAll(false);
        pLeaf->SetSelected(true);
        pTree->DeleteSelection();
        ASSERT_TRUE(pLeaf->TestState(CNode::c_uiStateDeleted));
        ASSERT_EQ(FindNamedGenerator(model, "Leaves"), pLeaves);
        model.ComputeSynchronously(1, false);
        size_t nDeletedLeaves = 0;
        for (CNode* pNode : pLeaves->m_vecNodes)
            nDeletedLeaves += pNode != nullptr && pNode->TestState(CNode::c_uiStateDeleted) ? 1 : 0;
        EXPECT_EQ(nDeletedLeaves, 1u) << "the deletion outlives the computation";

        auto pAfter = BuildExportGeometry(model);
        EXPECT_EQ(ItemsOfDeletedNodes(*pAfter), 0u);
        EXPECT_LT(pAfter->Items.size(), nItemsBefore);
        pAfter.reset();
        ASSERT_TRUE(ExportTo(model, folder.FilePath("after.obj")));
        ASSERT_TRUE(ExportTo(model, folder.FilePath("after.fbx")));
        EXPECT_EQ(ObjFaces(folder.FilePathUtf8("after.obj")), nObjBefore - nLeafTriangles);
        EXPECT_EQ(FbxPolygons(folder.FilePathUtf8("after.fbx")), nFbxBefore - nLeafTriangles);
    }
    QSettings().clear();
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}

namespace
{
struct SDeletedParentCase
{
        const char* m_szLeafType;
        bool m_bDeleteBranch; // the branch with its twigs, else one twig
};
} // namespace

TEST(DeletedNodeExport, LeavesBelowADeletedTwigOrBranchAreInNoExport)
{
    for (const SDeletedParentCase& sCase :
         {SDeletedParentCase{"Leaf Mesh", false}, SDeletedParentCase{"Leaf Mesh", true},
          SDeletedParentCase{"BatchedLeaf", false}, SDeletedParentCase{"BatchedLeaf", true}})
    {
        SCOPED_TRACE(std::string(sCase.m_szLeafType) + (sCase.m_bDeleteBranch ? ", branch" : ", twig"));
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        CSampleTreeKit kit(SSampleTreeRecipe{"deleted parents", 3, 2, 6, "Branch", sCase.m_szLeafType});
        ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
        kit.ShapeAsTree();
        CTreeModel& model = kit.Model();
        model.ComputeSynchronously(0);

        CGenerator* pLevel = sCase.m_bDeleteBranch ? kit.Branches() : kit.Twigs();
        ASSERT_NE(pLevel, nullptr);
        auto pBefore = BuildExportGeometry(model);
        CNode* pDeleted = nullptr;
        for (CNode* pNode : pLevel->m_vecNodes)
            if (pNode != nullptr && ItemsBelow(*pBefore, pNode) > 0)
            {
                pDeleted = pNode;
                break;
            }
        ASSERT_NE(pDeleted, nullptr) << "leaves below a node of the level";
        const size_t nBelow = ItemsBelow(*pBefore, pDeleted);
        const size_t nItemsBefore = pBefore->Items.size();
        pBefore.reset();

        // What the window's delete command does to a generated node.
        pDeleted->SetState(CNode::c_uiStateDeleted, true);
        model.RemoveControlPoints(pDeleted, false);
        pDeleted->GetGenerator()->RequestRecompute();
        model.ComputeSynchronously(0);

        size_t nDeleted = 0;
        for (const CNode* pNode : pLevel->m_vecNodes)
            nDeleted += pNode != nullptr && pNode->TestState(CNode::c_uiStateDeleted) ? 1 : 0;
        EXPECT_EQ(nDeleted, 1u) << "the deletion outlives the computation";
        auto pAfter = BuildExportGeometry(model);
        EXPECT_EQ(ItemsOfDeletedNodes(*pAfter), 0u);
        EXPECT_EQ(pAfter->Items.size(), nItemsBefore - nBelow) << "the other leaves stay";
    }
}
