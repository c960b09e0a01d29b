#include "TreeGeometry.h"

#include "Bone.h"
#include "Generator.h"
#include "Node.h"
#include "Skin.h"
#include "TreeModel.h"

#include <algorithm>

const char* GetTreeGeometryKindName(int32_t nKind)
{
    static const char* const s_aszTreeGeometryKindNames[eTreeGeometryKindCount] = {
        "Branches", "SubDivBranches", "Caps", "Fronds", "Leaves", "CameraFacingLeaves", "Meshes"};
    if (nKind < 0 || nKind >= eTreeGeometryKindCount)
        return "";
    return s_aszTreeGeometryKindNames[nKind];
}

int32_t STreeGeometryItem::GetIndexCount() const
{
    if (Skin == nullptr)
        return 0;
    const int64_t nStart = IndexStart < 0 ? 0 : IndexStart;
    const int64_t nEnd = IndexEnd < 0 ? int64_t(Skin->m_uiNumIndices) : IndexEnd;
    return nEnd > nStart ? int32_t(std::min<int64_t>(nEnd - nStart, INT32_MAX)) : 0;
}

CTreeGeometry::CTreeGeometry(CTreeModel* pModel, const SExportSettings& sSettings)
    : Model(pModel), ExportSettings(sSettings), SelectedOnly(sSettings.GroupingOnlySelected)
{
    // Without a model (tools that collect loose items) there is no wind to animate.
    const int32_t nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : int32_t(eWindTypeNone);
    InitWindConfig(WindBlocks[0], nWindType);
    InitWindConfig(WindBlocks[1], eWindTypeGames);
    InitWindConfig(WindBlocks[2], nWindType);
}

CTreeGeometry::~CTreeGeometry() = default;

void CTreeGeometry::AddSkinItem(const STreeGeometryItem& sItem)
{
    if (sItem.GetIndexCount() < 3)
        return;
    // Held through pointers: batches and exporters keep the items' addresses while more are added.
    auto pItem = std::make_unique<STreeGeometryItem>(sItem);
    pItem->Lod = CurrentLod;
    Items.push_back(std::move(pItem));
}

void CTreeGeometry::RegisterSpine(const SBone& sBone, CNode* pNode)
{
    // Every level-of-detail pass registers the same bones again: the record is refreshed, and child IDs
    // already listed are not repeated.
    STreeGeometrySpine& sSpine = Spines[sBone.m_nID];
    sSpine.ID = sBone.m_nID;
    sSpine.ParentID = sBone.m_nParentID;
    sSpine.Owner = pNode;
    sSpine.Start[0] = sBone.m_vecStart.x;
    sSpine.Start[1] = sBone.m_vecStart.y;
    sSpine.Start[2] = sBone.m_vecStart.z;
    sSpine.End[0] = sBone.m_vecEnd.x;
    sSpine.End[1] = sBone.m_vecEnd.y;
    sSpine.End[2] = sBone.m_vecEnd.z;
    sSpine.Radius = sBone.m_fRadius;
    sSpine.Mass = sBone.m_fWeight;
    for (const SBone* pChild : sBone.m_vecChildren)
    {
        if (pChild == nullptr)
            continue;
        auto& vecChildren = sSpine.Children;
        if (std::find(vecChildren.begin(), vecChildren.end(), pChild->m_nID) == vecChildren.end())
            vecChildren.push_back(pChild->m_nID);
    }
}

bool CTreeGeometry::IncludesNode(const CNode* pNode) const
{
    if (!SelectedOnly)
        return true;
    if (pNode == nullptr)
        return false;
    if (pNode->IsSelected())
        return true;
    const CGenerator* pGenerator = pNode->GetGenerator();
    return pGenerator != nullptr && pGenerator->IsSelected();
}

void CTreeGeometry::PackRectanglesLightmap(int& /*nResolution*/)
{
    // No lightmap rectangles are laid out yet: the resolution stays as asked.
}
