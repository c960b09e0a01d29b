// The batch tree of the grouping modes that do not sort by geometry kind: by material, by generator and by the
// scene's hierarchy of nodes and scene objects, and the leaf references every batch lists.
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "geometry/TreeGeometryBatchFill.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/Node.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// The MeshID of a leaf on the model's built-in card mesh.
constexpr int32_t c_nTreeGeometryBuiltInLeafMesh = -3;

// One batch-to-be below a level of detail: what it is made for, where it hangs, and its pieces in
// submission order.
struct STreeGeometryGroup
{
        std::string Name;
        int Parent = -1; // the group it hangs below; -1: the level of detail
        CNode* Node = nullptr;
        const void* Owner = nullptr;
        OxaVec3 Position{0.0f, 0.0f, 0.0f};
        int32_t TypeCode = 0;
        std::vector<STreeGeometryBatchPiece> Pieces;
        std::vector<STreeGeometryBatchPiece> BlendPieces; // separate blend batches (IncludeVertexBlends 2)
        std::vector<int> Children;
        const std::vector<SFrameVertex>* SpinePoints = nullptr;
};

// A name made of the export characters, never empty, unique among the names already taken (counted up
// "_2", "_3" ... as the export material names are).
std::string UniqueTreeGeometryBatchName(const std::string& strName, std::set<std::string>& setTaken)
{
    const std::string strBase = MakeExportMaterialName(strName.empty() ? std::string("Batch") : strName);
    std::string strResult = strBase;
    for (int n = 2; !setTaken.insert(strResult).second; ++n)
        strResult = strBase + "_" + std::to_string(n);
    return strResult;
}

// The export name of a material: its entry of MaterialsByName, else its own name made exportable.
std::string TreeGeometryMaterialBatchName(const CTreeGeometry& geometry, int32_t nMaterial)
{
    const auto it = geometry.Materials.find(nMaterial);
    if (it == geometry.Materials.end())
        return "Material_" + std::to_string(nMaterial);
    for (const auto& [strName, pMaterial] : geometry.MaterialsByName)
        if (pMaterial == &it->second)
            return strName;
    return it->second.Name.empty() ? "Material_" + std::to_string(nMaterial) : it->second.Name;
}

// The spine points of a batch from a node's spine.
void CopyTreeGeometrySpine(const std::vector<SFrameVertex>& vecPoints, std::vector<STreeGeometrySpinePoint>& vecSpine)
{
    vecSpine.resize(vecPoints.size());
    for (size_t i = 0; i < vecPoints.size(); ++i)
    {
        const SFrameVertex& p = vecPoints[i];
        STreeGeometrySpinePoint& s = vecSpine[i];
        StoreTreeGeometryVec3(s.Position, p.m_vecPosition);
        StoreTreeGeometryVec3(s.Direction, p.m_vecAxisC);
        s.Radius = p.m_fRadius;
        // The frame: its three axes, then the arc length, the parameter along the spine and the second radius.
        const OxaVec3* apAxes[3] = {&p.m_vecAxisA, &p.m_vecAxisB, &p.m_vecAxisC};
        for (int a = 0; a < 3; ++a)
        {
            s.Frame[3 * a] = apAxes[a]->x;
            s.Frame[3 * a + 1] = apAxes[a]->y;
            s.Frame[3 * a + 2] = apAxes[a]->z;
        }
        s.Frame[9] = p.m_fDistance;
        s.Frame[10] = p.m_fT;
        s.Frame[11] = p.m_fRadius2;
    }
}

// A node batch and the spine points it copies.
struct STreeGeometryBatchSpine
{
        STreeGeometryBatch* Batch = nullptr;
        const std::vector<SFrameVertex>* Points = nullptr;
};

// Sorts one level's items into groups for the material (1) and generator (3) modes, and the hierarchy (0).
class CTreeGeometryGrouper
{
    public:
        // The batches it makes are filled later, all levels at once: their jobs go to vecJobs in the order the
        // batches are made, and the node batches with their spines to vecSpines.
        CTreeGeometryGrouper(CTreeGeometry& geometry, int32_t nLod, std::vector<STreeGeometryBatchJob>& vecJobs,
                             std::vector<STreeGeometryBatchSpine>& vecSpines)
            : m_geometry(geometry), m_nLod(nLod), m_vecJobs(vecJobs), m_vecSpines(vecSpines)
        {
        }

        void GroupByMaterial(const std::vector<STreeGeometryItem*>& vecItems)
        {
            const int32_t nBlends = m_geometry.ExportSettings.IncludeVertexBlends;
            std::map<int32_t, int> mapGroups; // ascending export material
            for (STreeGeometryItem* pItem : vecItems)
            {
                mapGroups.emplace(pItem->ExportMaterialID, 0);
                if (nBlends != 0 && pItem->BlendSkin != nullptr)
                    mapGroups.emplace(pItem->ExportBlendMaterialID, 0);
            }
            for (auto& [nMaterial, nGroup] : mapGroups)
            {
                nGroup = int(m_vecGroups.size());
                m_vecGroups.emplace_back().Name = TreeGeometryMaterialBatchName(m_geometry, nMaterial);
                m_vecGroups.back().TypeCode = -1;
            }
            for (STreeGeometryItem* pItem : vecItems)
            {
                AddPiece(m_vecGroups[size_t(mapGroups[pItem->ExportMaterialID])], {pItem, false});
                if (pItem->BlendSkin != nullptr)
                    AddBlend(m_vecGroups[size_t(mapGroups[pItem->ExportBlendMaterialID])], pItem);
            }
        }

        void GroupByGenerator(const std::vector<STreeGeometryItem*>& vecItems)
        {
            std::unordered_map<const void*, int> mapGroups;
            for (STreeGeometryItem* pItem : vecItems)
            {
                const void* pKey = pItem->Generator != nullptr ? static_cast<const void*>(pItem->Generator)
                                                               : ObjectKey(*pItem);
                auto [it, bNew] = mapGroups.emplace(pKey, int(m_vecGroups.size()));
                if (bNew)
                {
                    STreeGeometryGroup& group = m_vecGroups.emplace_back();
                    group.Name = pItem->Generator != nullptr ? pItem->Generator->GetName() : ItemName(*pItem);
                    group.TypeCode = -1;
                }
                STreeGeometryGroup& group = m_vecGroups[size_t(it->second)];
                AddPiece(group, {pItem, false});
                if (pItem->BlendSkin != nullptr)
                    AddBlend(group, pItem);
            }
        }

        void GroupByHierarchy(const std::vector<STreeGeometryItem*>& vecItems, int32_t nLevel)
        {
            // The groups, one per node or scene object, and where their first item says they hang.
            std::unordered_map<const void*, int> mapGroups;
            std::vector<OxaDisplayObject*> vecParentObjects;
            std::vector<int> vecItemGroups;
            vecItemGroups.reserve(vecItems.size());
            for (STreeGeometryItem* pItem : vecItems)
            {
                const void* pKey = ObjectKey(*pItem);
                auto [it, bNew] = mapGroups.emplace(pKey, int(m_vecGroups.size()));
                if (bNew)
                {
                    STreeGeometryGroup& group = m_vecGroups.emplace_back();
                    group.Name = ItemName(*pItem);
                    group.Node = pItem->Owner;
                    if (pItem->Owner != nullptr || pItem->SceneObject != nullptr || pItem->NamingObject != nullptr)
                        group.Owner = pKey;
                    group.TypeCode = pItem->Kind;
                    if (pItem->Owner != nullptr)
                        group.Position = pItem->Owner->GetPosition();
                    OxaDisplayObject* pParent = pItem->ParentObject;
                    if (pParent == nullptr && pItem->Owner != nullptr)
                        pParent = pItem->Owner->GetParent();
                    vecParentObjects.push_back(pParent);
                }
                STreeGeometryGroup& group = m_vecGroups[size_t(it->second)];
                // A node's spine comes with any of its items (its skins share it).
                if (group.SpinePoints == nullptr && pItem->Owner == group.Node && pItem->SpinePoints != nullptr &&
                    !pItem->SpinePoints->empty())
                    group.SpinePoints = pItem->SpinePoints;
                vecItemGroups.push_back(it->second);
            }

            // Each group hangs below the nearest ancestor object that has a group. The display tree has no
            // cycles, but a ParentObject may point below its own item: a chain that comes back to the group
            // hangs it on the level instead.
            const int nGroups = int(m_vecGroups.size());
            for (int g = 0; g < nGroups; ++g)
            {
                OxaDisplayObject* pObject = vecParentObjects[size_t(g)];
                for (int nGuard = 0; pObject != nullptr && nGuard < 100000; ++nGuard)
                {
                    const auto it = mapGroups.find(pObject);
                    if (it != mapGroups.end() && it->second != g)
                    {
                        m_vecGroups[size_t(g)].Parent = it->second;
                        break;
                    }
                    pObject = pObject->GetParent();
                }
            }
            // A group's walk marks the groups it passes with its own number, so that one list serves every walk
            // (a list cleared per group made this quadratic in the node count); a chain that comes back to the
            // group meets its mark one step after the group itself.
            std::vector<int> vecDepth(static_cast<size_t>(nGroups), 0);
            std::vector<int> vecSeenBy(static_cast<size_t>(nGroups), -1);
            for (int g = 0; g < nGroups; ++g)
            {
                int nDepth = 1;
                for (int p = m_vecGroups[size_t(g)].Parent; p >= 0; p = m_vecGroups[size_t(p)].Parent)
                {
                    if (vecSeenBy[size_t(p)] == g)
                    {
                        m_vecGroups[size_t(g)].Parent = -1;
                        nDepth = 1;
                        break;
                    }
                    vecSeenBy[size_t(p)] = g;
                    ++nDepth;
                }
                vecDepth[size_t(g)] = nDepth;
            }

            // With a hierarchy level, a group deeper than it gives its pieces to its ancestor at that level.
            std::vector<int> vecTarget(static_cast<size_t>(nGroups), 0);
            for (int g = 0; g < nGroups; ++g)
            {
                int t = g;
                if (nLevel > 0)
                    for (int nDepth = vecDepth[size_t(g)]; nDepth > nLevel; --nDepth)
                        t = m_vecGroups[size_t(t)].Parent;
                vecTarget[size_t(g)] = t;
            }
            for (size_t i = 0; i < vecItems.size(); ++i)
            {
                STreeGeometryGroup& group = m_vecGroups[size_t(vecTarget[size_t(vecItemGroups[i])])];
                AddPiece(group, {vecItems[i], false});
                if (vecItems[i]->BlendSkin != nullptr)
                    AddBlend(group, vecItems[i]);
            }
            for (int g = 0; g < nGroups; ++g)
                if (vecTarget[size_t(g)] != g)
                    m_vecGroups[size_t(g)].Pieces.clear();
            m_bBlendsAsChildren = true;
        }

        // Makes the batches of the groups below the level, children after their parents in group order.
        void MakeBatches(STreeGeometryBatch& level)
        {
            std::vector<int> vecRoots;
            for (int g = 0; g < int(m_vecGroups.size()); ++g)
            {
                const STreeGeometryGroup& group = m_vecGroups[size_t(g)];
                if (group.Pieces.empty() && group.BlendPieces.empty())
                    continue;
                if (group.Parent >= 0)
                    m_vecGroups[size_t(group.Parent)].Children.push_back(g);
                else
                    vecRoots.push_back(g);
            }
            std::set<std::string> setNames;
            std::vector<int> vecBlendGroups;
            for (int g : vecRoots)
            {
                // A material that only blend skins use gets its blend batch alone.
                if (!m_vecGroups[size_t(g)].Pieces.empty() || m_bBlendsAsChildren)
                    MakeBatch(level, g, setNames);
                if (!m_bBlendsAsChildren && !m_vecGroups[size_t(g)].BlendPieces.empty())
                    vecBlendGroups.push_back(g);
            }
            for (int g : vecBlendGroups)
                MakeBlendBatch(level, m_vecGroups[size_t(g)], setNames, OxaVec3(0.0f, 0.0f, 0.0f));
        }

    private:
        // The node or scene object an item stands for; items that name none share one key per kind.
        static const void* ObjectKey(const STreeGeometryItem& item)
        {
            static const char s_acOwnerlessKinds[eTreeGeometryKindCount] = {};
            if (item.Owner != nullptr)
                return item.Owner;
            if (item.SceneObject != nullptr)
                return item.SceneObject;
            if (item.NamingObject != nullptr)
                return item.NamingObject;
            return &s_acOwnerlessKinds[std::clamp<int32_t>(item.Kind, 0, eTreeGeometryKindCount - 1)];
        }

        static std::string ItemName(const STreeGeometryItem& item)
        {
            if (item.NamingObject != nullptr)
                return item.NamingObject->GetName();
            if (item.Owner != nullptr && item.Owner->GetGenerator() != nullptr)
                return item.Owner->GetGenerator()->GetName();
            if (item.SceneObject != nullptr)
                return item.SceneObject->GetName();
            return GetTreeGeometryKindName(item.Kind);
        }

        void AddPiece(STreeGeometryGroup& group, const STreeGeometryBatchPiece& sPiece)
        {
            if (group.TypeCode < 0)
                group.TypeCode = sPiece.Item->Kind;
            group.Pieces.push_back(sPiece);
        }

        // A blend skin joins its group's faces (IncludeVertexBlends 1), a blend batch (2) or nothing (0).
        void AddBlend(STreeGeometryGroup& group, STreeGeometryItem* pItem)
        {
            const int32_t nBlends = m_geometry.ExportSettings.IncludeVertexBlends;
            if (nBlends == 1)
                group.Pieces.push_back({pItem, true});
            else if (nBlends == 2)
                group.BlendPieces.push_back({pItem, true});
        }

        void MakeBatch(STreeGeometryBatch& parent, int g, std::set<std::string>& setNames)
        {
            STreeGeometryGroup& group = m_vecGroups[size_t(g)];
            STreeGeometryBatch& batch =
                parent.AddChild(UniqueTreeGeometryBatchName(group.Name, setNames), std::max(group.TypeCode, 0));
            batch.Owner = group.Owner;
            if (group.Node != nullptr)
                StoreTreeGeometryVec3(batch.AbsPosition, group.Position);
            if (group.SpinePoints != nullptr)
                m_vecSpines.push_back({&batch, group.SpinePoints});
            // The group is done with its pieces once its batch is made: the job takes them.
            m_vecJobs.push_back({&batch, m_nLod, std::move(group.Pieces)});
            std::set<std::string> setChildNames;
            for (int c : group.Children)
                MakeBatch(batch, c, setChildNames);
            if (m_bBlendsAsChildren && !group.BlendPieces.empty())
                MakeBlendBatch(batch, group, setChildNames, group.Position);
        }

        void MakeBlendBatch(STreeGeometryBatch& parent, const STreeGeometryGroup& group, std::set<std::string>& setNames,
                            const OxaVec3& vecPosition)
        {
            const int32_t nKind = group.BlendPieces.front().Item->Kind;
            STreeGeometryBatch& batch = parent.AddChild(UniqueTreeGeometryBatchName(group.Name + "_Blend", setNames),
                                                        nKind + c_nTreeGeometryBlendTypeOffset);
            StoreTreeGeometryVec3(batch.AbsPosition, vecPosition);
            m_vecJobs.push_back({&batch, m_nLod, group.BlendPieces});
        }

        CTreeGeometry& m_geometry;
        int32_t m_nLod;
        std::vector<STreeGeometryBatchJob>& m_vecJobs;
        std::vector<STreeGeometryBatchSpine>& m_vecSpines;
        std::vector<STreeGeometryGroup> m_vecGroups;
        bool m_bBlendsAsChildren = false;
};
} // namespace

void CTreeGeometry::BuildGroupedBatches()
{
    // Items by level of detail, each list in submission order.
    std::map<int32_t, std::vector<STreeGeometryItem*>> mapLevels;
    for (const auto& pItem : Items)
    {
        if (pItem->Skin == nullptr || pItem->Kind < 0 || pItem->Kind >= eTreeGeometryKindCount)
            continue;
        if (ExportSettings.GroupingLod == 0 && pItem->Lod != 0)
            continue;
        mapLevels[pItem->Lod].push_back(pItem.get());
    }
    const int32_t nLevel = std::max(ExportSettings.GroupingHierarchyLevel, 0);
    std::vector<STreeGeometryBatchJob> vecJobs;
    std::vector<STreeGeometryBatchSpine> vecSpines;
    for (const auto& [nLod, vecItems] : mapLevels)
    {
        STreeGeometryBatch& level = RootBatch.AddChild("LOD" + std::to_string(nLod), 0);
        CTreeGeometryGrouper grouper(*this, nLod, vecJobs, vecSpines);
        if (ExportSettings.Grouping == 1)
            grouper.GroupByMaterial(vecItems);
        else if (ExportSettings.Grouping == 3)
            grouper.GroupByGenerator(vecItems);
        else
            grouper.GroupByHierarchy(vecItems, nLevel);
        grouper.MakeBatches(level);
    }
    // Each batch copies its own spine.
    const int64_t nSpines = int64_t(vecSpines.size());
#pragma omp parallel for schedule(dynamic, 4) if (nSpines > 8)
    for (int64_t i = 0; i < nSpines; ++i)
        CopyTreeGeometrySpine(*vecSpines[size_t(i)].Points, vecSpines[size_t(i)].Batch->Spine);
    FillTreeGeometryBatches(*this, vecJobs);
}

void CTreeGeometry::ListLeafReferences(STreeGeometryBatch& batch)
{
    batch.LeafReferencesByMaterial.clear();
    if (batch.TypeCode < c_nTreeGeometryBlendTypeOffset)
        for (STreeGeometryItem* pItem : batch.Items)
            if ((pItem->Kind == eTreeGeometryLeaves || pItem->Kind == eTreeGeometryCameraFacingLeaves) &&
                (pItem->MeshID >= 1 || pItem->MeshID == c_nTreeGeometryBuiltInLeafMesh) && pItem->GroupIndex == 0)
                batch.LeafReferencesByMaterial[pItem->ExportMaterialID].push_back(pItem);
    for (const auto& pChild : batch.Children)
        ListLeafReferences(*pChild);
}
