// The batch node in the tree model's passes over all nodes: the collision and shade-pruning registration of its
// leaves, the upgrade of older files' wind rows, the wind wizard's levels and the lightmap resets.
#include "nodes/BatchedLeafNode/BatchedLeafBuild.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/PresetCurves.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cstring>

namespace
{
// The generator's option or switch of a record, limited to its range, without a change pass: the collision
// pass may run on its own thread.
int BatchedStoredInt(const CGenerator& generator, int nRecord)
{
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    if (nRecord < 0 || static_cast<size_t>(nRecord) >= vecProperties.size() || vecProperties[nRecord] == nullptr)
        return 0;
    return vecProperties[static_cast<size_t>(nRecord)]->GetStoredClampedInt();
}

// What the skin building left in a leaf's first vertex: the parent, the collision weight and shade threshold.
struct SBatchedLeafTag
{
        CNode* pParent = nullptr;
        float fWeight = 0.0f;
        float fShade = 0.0f;
};

SBatchedLeafTag ReadBatchedLeafTag(const SSkinVertexData& sData)
{
    SBatchedLeafTag sTag;
    static_assert(sizeof(sTag.pParent) <= sizeof(sData.auiNodeWords), "the owner fits the two node words");
    std::memcpy(&sTag.pParent, sData.auiNodeWords, sizeof(sTag.pParent));
    sTag.fWeight = sData.afNodeValues1[0];
    sTag.fShade = sData.afNodeValues1[1];
    return sTag;
}

// The index list the pass steps through and the indices of one leaf in it; an empty list when the slot's front
// skin cannot be read (no vertices, no triangles, no quads while the model wants them).
struct SBatchedLeafIndices
{
        const uint32_t* pIndices = nullptr;
        uint32_t uiCount = 0;
        uint32_t uiPerLeaf = 0;
};

SBatchedLeafIndices BatchedSlotIndices(const SLeafBatchSlot& slot, bool bQuads)
{
    const CSkin& skin = slot.m_cFrontSkin;
    SBatchedLeafIndices s;
    if (skin.m_pVertices == nullptr || skin.m_uiNumVertices == 0 || skin.m_pIndices == nullptr ||
        skin.m_uiNumIndices == 0)
        return s;
    if (bQuads)
    {
        if (skin.m_pQuadIndices == nullptr || skin.m_uiNumQuadIndices == 0)
            return s;
        s.pIndices = skin.m_pQuadIndices;
        s.uiCount = skin.m_uiNumQuadIndices;
        s.uiPerLeaf = slot.m_uiLeafQuadIndexCount;
    }
    else
    {
        s.pIndices = skin.m_pIndices;
        s.uiCount = skin.m_uiNumIndices;
        s.uiPerLeaf = slot.m_uiLeafIndexCount;
    }
    return s;
}

// Whether every index of the leaf from uiFirst names a vertex of the skin: a damaged row, or a quads setting
// changed since the skin building, must not give a record that points past the skin.
bool BatchedLeafInSkin(const CSkin& skin, const SBatchedLeafIndices& s, uint32_t uiFirst)
{
    if (s.uiPerLeaf == 0 || uiFirst > s.uiCount || s.uiPerLeaf > s.uiCount - uiFirst)
        return false;
    for (uint32_t i = uiFirst; i < uiFirst + s.uiPerLeaf; ++i)
        if (s.pIndices[i] >= skin.m_uiNumVertices)
            return false;
    return true;
}

OxaVec3 BatchedLeafKey(const CNode& parent)
{
    const CNode* pGrandparent = parent.GetParentNode();
    return pGrandparent != nullptr ? pGrandparent->m_vecPos : OxaVec3(0.0f, 0.0f, 0.0f);
}
} // namespace

bool CBatchedLeafNode::TakesPartInCollision() const
{
    if (m_pGenerator == nullptr)
        return true;
    int u = BatchedStoredInt(*m_pGenerator, eRecordCollisionStyle);
    // An option edit holds its choice plus 1; 0 is none.
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eRecordCollisionStyle].nEditIndex);
    if (pEdit != nullptr && pEdit->nOffset != 0)
        u = std::clamp(pEdit->nOffset - 1, 0, 3);
    return u != 2 && u != 3;
}

void CBatchedLeafNode::RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore)
{
    CTreeModel* pModel = GetBatchTreeModel();
    if (m_pGenerator == nullptr || pModel == nullptr)
        return;
    const CGenerator& generator = *m_pGenerator;
    const int u = BatchedStoredInt(generator, eRecordCollisionStyle);
    const int v = BatchedStoredInt(generator, eRecordShadePruningStyle);
    const bool bShade = v > 0 && pModel->m_bShadePruning;
    if (u == 3 && !bShade)
        return;
    const bool bQuads = pModel->m_bQuadLeaves;

    SCollisionRecord sTemplate;
    const float fPivot = BatchedPlainValue(generator, eRecordCollisionPivotThreshold);
    sTemplate.m_bIgnoreSiblings = u == 1;
    sTemplate.m_bKnockOutOnly = u == 2;
    sTemplate.m_bTakeParent = BatchedStoredInt(generator, eRecordCollisionTakeParent) != 0;
    sTemplate.m_bIgnoreParent = BatchedStoredInt(generator, eRecordCollisionIgnoreParent) != 0;
    sTemplate.m_fSphereScale = 0.1f;
    sTemplate.m_bSphereTest = false;
    sTemplate.m_bQuads = bQuads;

    // The leaves the pass takes, in the order both walks meet them.
    const auto forEachLeaf = [&](auto fnLeaf) {
        for (SLeafBatch& batch : m_vecBatches)
            for (const auto& pSlot : batch.m_vecSlots)
            {
                const SBatchedLeafIndices s = BatchedSlotIndices(*pSlot, bQuads);
                if (s.uiPerLeaf == 0)
                    continue;
                const CSkin& skin = pSlot->m_cFrontSkin;
                for (uint32_t uiFirst = 0; BatchedLeafInSkin(skin, s, uiFirst); uiFirst += s.uiPerLeaf)
                {
                    const SBatchedLeafTag sTag = ReadBatchedLeafTag(skin.m_pVertexData[s.pIndices[uiFirst]]);
                    if (sTag.pParent == nullptr || (u == 3 && !(sTag.fShade > 0.0f && bShade)))
                        continue;
                    fnLeaf(*pSlot, s, uiFirst, sTag);
                }
            }
    };

    // Leaves per key, so that each group is sized once.
    std::map<OxaVec3, unsigned, SCollisionKeyLess> mapCounts;
    forEachLeaf([&](const SLeafBatchSlot&, const SBatchedLeafIndices&, uint32_t, const SBatchedLeafTag& sTag) {
        ++mapCounts[BatchedLeafKey(*sTag.pParent)];
    });

    if (bRestore)
        for (SLeafBatch& batch : m_vecBatches)
            for (const auto& pSlot : batch.m_vecSlots)
            {
                CSkin& skin = pSlot->m_cFrontSkin;
                if (skin.m_uiNumVertices > 0 && skin.m_uiNumIndices > 0)
                    skin.RestorePositions();
            }

    forEachLeaf([&](const SLeafBatchSlot& slot, const SBatchedLeafIndices& s, uint32_t uiFirst,
                    const SBatchedLeafTag& sTag) {
        const CSkin& skin = slot.m_cFrontSkin;
        SCollisionRecord sRecord = sTemplate;
        for (uint32_t i = uiFirst; i < uiFirst + s.uiPerLeaf; ++i)
        {
            const OxaVec3 p = skin.m_pVertices[s.pIndices[i]].in_vPosition.GetXYZ();
            sRecord.m_vecBoxMin = OxaVec3(std::min(sRecord.m_vecBoxMin.x, p.x), std::min(sRecord.m_vecBoxMin.y, p.y),
                                          std::min(sRecord.m_vecBoxMin.z, p.z));
            sRecord.m_vecBoxMax = OxaVec3(std::max(sRecord.m_vecBoxMax.x, p.x), std::max(sRecord.m_vecBoxMax.y, p.y),
                                          std::max(sRecord.m_vecBoxMax.z, p.z));
        }
        const OxaVec3 vecSides = sRecord.m_vecBoxMax - sRecord.m_vecBoxMin;
        sRecord.m_fPivotDistance = std::max({vecSides.x, vecSides.y, vecSides.z}) * fPivot;
        sRecord.m_uiFirstIndex = uiFirst;
        sRecord.m_uiIndexCount = s.uiPerLeaf;
        sRecord.m_fWeight = sTag.fWeight;
        sRecord.m_fShadeThreshold = v == 0 ? 0.0f : (v == 2 ? -sTag.fShade : sTag.fShade);
        sRecord.m_pOwner = sTag.pParent;
        sRecord.m_pNode = nullptr;
        sRecord.m_pVertices = skin.m_pVertices;
        sRecord.m_pIndices = s.pIndices;
        const OxaVec3 vecKey = BatchedLeafKey(*sTag.pParent);
        const auto itCount = mapCounts.find(vecKey);
        AppendCollisionRecord(mapCollision[vecKey], sRecord, u, itCount != mapCounts.end() ? itCount->second : 0);
    });
}

void CBatchedLeafNode::UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties)
{
    if (CSplineProperty* pScalar = FindPresetCurve(vecProperties, "Wind:Scalar"))
    {
        CopyPresetCurve(
            vecProperties, "Wind:Scalar",
            {"Wind:VFX:Weight", "Wind:Games:Weight", "Wind:Legacy UE4/Zelmo:Weight", "Wind:Lumberyard:Weight"});
        // The older files kept one profile for weight and cross: it becomes each wind type's cross profile.
        const OxaBezierSpline& profile = PresetProfile(*pScalar);
        for (const char* szCross :
             {"Wind:VFX:Cross", "Wind:Games:Cross", "Wind:Legacy UE4/Zelmo:Cross", "Wind:Lumberyard:Cross"})
            if (CSplineProperty* pCross = FindPresetCurve(vecProperties, szCross))
                PresetProfile(*pCross) = profile;
    }
    CopyPresetInt(vecProperties, "Wind:Group", {"Wind:VFX:Group"});
}

void CBatchedLeafNode::SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass,
                                         bool /*bIndividual*/)
{
    if (g_pSysApp->GetActiveWindType() != eWindTypeVfx)
        return;
    CSplineProperty* pWeight = FindPresetCurve(vecProperties, "Wind:VFX:Weight");
    if (nClass > 1)
    {
        const float fZero = 0.0f;
        WritePresetValues(pWeight, &fZero, nullptr);
        return;
    }
    SetPresetClampedInt(FindPresetProperty(vecProperties, "Wind:VFX:Group"), nClass);
    if (pWeight == nullptr)
        return;
    OxaBezierSpline& profile = PresetProfile(*pWeight);
    if (nClass != 0)
        SetPresetCurve(profile, c_lstPresetCurveFlatOne);
    else
        SetPresetCurve(profile, {{0, 0.8f, 1, 0, 0}, {1, 1, 1, 0, 0.5f}});
}

void CBatchedLeafNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eRecordLightmapWeight});
    CNode::ResetLightmapScalars();
}

void CBatchedLeafNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    ResetPresetWeightFlat(FindPresetCurve(vecProperties, "Lightmap:Weight"), 0.0f);
}
