// The bones of an export of the bundled tree, opened and computed as a batch job does: every vertex's bone is
// the root (0) or one of the geometry's bones, and the leaves are bound to the bone of the branch they sit on
// (each leaf vertex near that bone's segment). The exporters write each vertex's bone as the geometry holds it.
#include "TempFolder.h"
#include "export_dialog/ExportManager.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
float DistanceToSegment(const OxaVec3& p, const float (&afStart)[3], const float (&afEnd)[3])
{
    const OxaVec3 a(afStart[0], afStart[1], afStart[2]);
    const OxaVec3 b(afEnd[0], afEnd[1], afEnd[2]);
    const OxaVec3 d = b - a;
    const float fLength = Dot(d, d);
    const float t = fLength > 0.0f ? std::clamp(Dot(p - a, d) / fLength, 0.0f, 1.0f) : 0.0f;
    return (a + d * t - p).Length();
}
} // namespace

TEST(ExportBoneBinding, TheBundledTreesLeavesAreBoundToTheBonesOfTheirBranches)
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
        ASSERT_TRUE(window.ExportTestData(folder.FilePathUtf8("")));
        CTreeModel& model = pTree->GetModel();

        SExportSettings sSettings;
        sSettings.IncludeBones = true;
        auto pGeometry = std::make_unique<CTreeGeometry>(&model, sSettings);
        model.BuildGeometry(*pGeometry);
        pGeometry->BuildMaterialTable();
        CExportManager manager;
        manager.SetCurrentExport(&model, std::move(pGeometry), folder.FilePath("tree.obj"));
        ASSERT_TRUE(manager.PrepareExport());
        const CTreeGeometry& geometry = *manager.GetGeometry();
        ASSERT_GT(geometry.Spines.size(), 12u) << "the trunk's and the twelve branches' bones";

        size_t nLeafVertices = 0;
        float fFarthest = 0.0f;
        std::function<void(const STreeGeometryBatch&)> visit = [&](const STreeGeometryBatch& batch) {
            for (const STreeGeometryVertex& v : batch.Vertices)
            {
                const auto it = geometry.Spines.find(v.BoneID);
                EXPECT_TRUE(v.BoneID == 0 || it != geometry.Spines.end())
                    << "bone " << v.BoneID << " of a vertex of kind " << int(v.GeometryType);
                if (v.GeometryType != eTreeGeometryLeaves && v.GeometryType != eTreeGeometryCameraFacingLeaves &&
                    v.GeometryType != eTreeGeometryMeshes)
                    continue;
                ASSERT_NE(it, geometry.Spines.end()) << "a leaf is bound to a branch's bone, not " << v.BoneID;
                ++nLeafVertices;
                const OxaVec3 p(v.Anchor[0] + v.Offset[0], v.Anchor[1] + v.Offset[1], v.Anchor[2] + v.Offset[2]);
                fFarthest = std::max(fFarthest, DistanceToSegment(p, it->second.Start, it->second.End) -
                                                    it->second.Radius);
            }
            for (const auto& pChild : batch.Children)
                visit(*pChild);
        };
        visit(geometry.RootBatch);
        EXPECT_GT(nLeafVertices, 0u);
        // A leaf reaches at most its own size (1.41 in the bundled tree) beyond its branch's surface.
        EXPECT_LT(fFarthest, 1.5f);
    }
    QSettings().clear();
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}
