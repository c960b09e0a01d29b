/*
 * Describes the batched leaf type to the rest of the program and supplies the small calculations
 * its batch computation relies on. The per-instance hooks are empty or return constants, because
 * the leaves live in the batch records and not in nodes. Generator rows are found by record number
 * in the property list a caller passes in, and their visibility then follows from their names, the
 * active wind type and the lighting style. Curve values are instead read from the node's own
 * generator, which may be absent, so those paths test for it first.
 */
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/GlobalSettingsAction.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "assets/MeshRecords.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// One identifier answers both the class and the type query, so changing it changes both.
constexpr SGuid c_guidBatchedLeaf = SGuid::FromWords(0x43899CE26C8E8170ull, 0xA8A33D3A31D7D4BAull);

bool BatchedNameStartsWith(const std::string& strName, const char* szPrefix)
{
    // Searching backwards from position 0 can only match at the start, so the rest of the name is
    // not scanned.
    return strName.rfind(szPrefix, 0) == 0;
}

// Of the four wind groups only the one of the active wind type is shown.
bool IsBatchedWindRowShown(const std::string& strName, int nWindType)
{
    // Types 6, 7 and 8 have a group of their own; every other number falls to the legacy group.
    const char* szShown = nWindType == 8   ? "Wind:Lumberyard:"
                          : nWindType == 7 ? "Wind:VFX:"
                          : nWindType == 6 ? "Wind:Games:"
                                           : "Wind:Legacy UE4/Zelmo:";
    for (const char* szGroup : {"Wind:Games:", "Wind:VFX:", "Wind:Lumberyard:", "Wind:Legacy UE4/Zelmo:"})
        if (BatchedNameStartsWith(strName, szGroup))
            return szGroup == szShown;
    // A name outside the four groups does not depend on the wind type.
    return true;
}

// "Local" lighting (1) has no use for the global adjustment values, "Global" (0) none for the puffiness rows;
// the ambient-occlusion bias is used by neither.
bool IsBatchedLightingRowShown(const std::string& strName, int nLightingStyle)
{
    if (strName == "Lighting:AO bias")
        return false;
    // The button that opens the global settings shares this prefix but stays visible under "Local"
    // lighting.
    if (BatchedNameStartsWith(strName, "Lighting:Global Adjustments:"))
        return nLightingStyle != 1 || strName == "Lighting:Global Adjustments:Edit global settings...";
    // The leaf's own puffiness row is matched by its full name, the parent rows by prefix. A style
    // other than 0 or 1 would show both these rows and the global ones.
    if (BatchedNameStartsWith(strName, "Lighting:Parent Puffiness:") || strName == "Lighting:Puffiness")
        return nLightingStyle != 0;
    return true;
}

// Gives null for a number outside the list, and also when the list itself holds null there, so
// callers test the result.
OxaProperty* BatchedGeneratorProperty(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return nRecord >= 0 && static_cast<size_t>(nRecord) < vecProperties.size()
               ? vecProperties[static_cast<size_t>(nRecord)]
               : nullptr;
}

// A missing row counts as switched off.
bool IsBatchedSwitchOn(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = BatchedGeneratorProperty(vecProperties, nRecord);
    return pProperty && pProperty->GetClampedBool();
}
} // namespace

void SLeafBatchSlot::Reset()
{
    for (CSkin* pSkin : {&m_cFrontSkin, &m_cBackSkin})
    {
        pSkin->m_uiNumVertices = 0;
        pSkin->m_uiNumIndices = 0;
        pSkin->m_uiNumQuadIndices = 0;
    }
    for (CTreeBuffer* pBuffer : {&m_cFrontBuffer, &m_cBackBuffer})
    {
        pBuffer->Clear();
        // The skin was just emptied above, so the buffer must not go on drawing it in place.
        pBuffer->m_pAttachedSkin = nullptr;
    }
    m_nPlacedLeaves = 0;
    m_nBuiltLeaves = 0;
    m_nFrameFailures = 0;
    m_uiLeafIndexCount = 0;
    m_uiLeafQuadIndexCount = 0;
    m_vecParentAnchor = OxaVec3(0.0f, 0.0f, 0.0f);
    m_nPickIdFront = m_nPickIdBack = -1;
    m_cBounds.SetEmpty();
}

CBatchedLeafNode::CBatchedLeafNode() = default;

CBatchedLeafNode::~CBatchedLeafNode()
{
    ClearBatchRecords();
}

// Kinds and batches go together because a batch's slots follow the order of the kinds. The batches
// own their slots, so this also destroys the skins and buffers, and any SLeafInstance collected
// earlier is left with dangling pointers.
void CBatchedLeafNode::ClearBatchRecords()
{
    m_vecLeafKinds.clear();
    m_vecBatches.clear();
}

SGuid CBatchedLeafNode::GetClassGuid() const
{
    return c_guidBatchedLeaf;
}

std::string CBatchedLeafNode::GetClassName() const
{
    return "BatchedLeaf";
}

void CBatchedLeafNode::SaveXml(OxaXMLInterface& /*xml*/) {}

void CBatchedLeafNode::LoadXml(OxaXMLInterface& /*xml*/) {}

OxaVec4 CBatchedLeafNode::GetTypeColor() const
{
    return OxaVec4(48.0f / 255.0f, 159.0f / 255.0f, 98.0f / 255.0f, 1.0f);
}

std::string CBatchedLeafNode::GetDisplayName() const
{
    return "Batched leaf";
}

SGuid CBatchedLeafNode::GetTypeGuid() const
{
    return c_guidBatchedLeaf;
}

void CBatchedLeafNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // The icon is created on the first call and shared by all generators; later calls only bind it
    // again.
    static CNodeTypeIcon s_icon("/../app_data/generator_leaf_batch.tga");
    s_icon.Bind();
}

void CBatchedLeafNode::ComputeGrowth() {}

bool CBatchedLeafNode::ComputePlacement()
{
    return false;
}

void CBatchedLeafNode::ComputeGeometry() {}

bool CBatchedLeafNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                                     OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                                     float /*fAngle*/, float& /*fAttachRadius*/, SWeldPoint* /*pWeldPoint*/,
                                     uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return true;
}

bool CBatchedLeafNode::ShowsCollectionProperties() const
{
    return false;
}

bool CBatchedLeafNode::AffectsProxyCulling() const
{
    return true;
}

bool CBatchedLeafNode::DependsOnLightSettings() const
{
    return true;
}

// Besides answering whether a row is shown, this sets the enabled state of two rows, so it has to
// be asked again after the weld or flip switch changes. A null property counts as visible.
bool CBatchedLeafNode::IsGeneratorPropertyVisible(OxaProperty* pProperty,
                                                  const std::vector<OxaProperty*>& vecProperties, bool /*bHandDrawn*/,
                                                  bool bComputeVertexColors) const
{
    if (!pProperty)
        return true;
    const std::string strName = pProperty->GetName();
    // The text is looked for anywhere in the name, not just at its start.
    if (!bComputeVertexColors && strName.find("Vertex Color:") != std::string::npos)
        return false;
    // These two rows stay visible and are only disabled: keeping failed welds needs welding on,
    // and the initial orientation needs flipping off.
    if (strName == "Leaves:Keep failed welds")
        pProperty->SetEnabled(IsBatchedSwitchOn(vecProperties, eRecordLeavesWeld));
    else if (strName == "Leaves:Initial orientation")
        pProperty->SetEnabled(!IsBatchedSwitchOn(vecProperties, eRecordLeavesFlip));
    // Neither name belongs to one of the four wind groups, so the wind test below would let both
    // through.
    if (strName == "Wind:Scalar" || strName == "Wind:Group")
        return false;
    if (!IsBatchedWindRowShown(strName, g_pSysApp->GetActiveWindType()))
        return false;
    OxaProperty* pStyle = BatchedGeneratorProperty(vecProperties, eRecordLightingStyle);
    // Without a style row the lighting counts as "Local" (1), which hides the global adjustment
    // values.
    return IsBatchedLightingRowShown(strName, pStyle ? pStyle->GetClampedInt() : 1);
}

void CBatchedLeafNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    // The blocking test is only reached for the row that opens the settings; other rows do
    // nothing.
    if (IsActionTarget(pProperty, vecProperties) && !IsGlobalSettingsActionBlocked())
        ShowGlobalLightSettings(*this);
}

bool CBatchedLeafNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    // Rows are compared by address, so the property must come from the list passed in. The null
    // test matters: a list too short for the record gives null, which would otherwise equal a null
    // property.
    return pProperty && pProperty == BatchedGeneratorProperty(vecProperties, eRecordEditGlobalSettings);
}

int CBatchedLeafNode::GetMeshPropertyIndex() const
{
    return -1;
}


bool CBatchedLeafNode::IsCullable() const
{
    return true;
}

bool CBatchedLeafNode::OffersInheritChoice() const
{
    return true;
}

bool CBatchedLeafNode::UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return true;
}

int CBatchedLeafNode::GetManipulatorMode() const
{
    return 1;
}

bool CBatchedLeafNode::IsBatched() const
{
    return true;
}

void CBatchedLeafNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    // Whatever the caller's list held is dropped. A prefix may stand in several groups:
    // "Deformation:" is in both Skin and Orientation, "Lightmap" in both Material and Lighting.
    vecGroups.clear();
    vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Skin", "Leaves:|Lighting:|Deformation:", "", ""});
    vecGroups.push_back({"Forces", "Forces:", "", ""});
    vecGroups.push_back({"Orientation", "Local Orientation:|Sensitivity:|Adjustments:|Deformation:", "", ""});
    vecGroups.push_back({"Material", "Season|Leaves:Type|Vertex Color:|Lightmap", "", ""});
    vecGroups.push_back({"Lighting", "Normal|Ambient|Lighting|Lightmap", "", ""});
    vecGroups.push_back({"Wind", "Wind|Growth", "", ""});
    vecGroups.push_back({"Post", "Post:", "", ""});
}

float CBatchedLeafNode::EvaluateAtParentPosition(int nRecord, unsigned* pCursor, CNode* pParent, float x,
                                                 float y) const
{
    if (m_pGenerator == nullptr || nRecord < 0 ||
        static_cast<size_t>(nRecord) >= m_pGenerator->GetDerivedProperties().size())
        return 0.0f;
    OxaProperty* pProperty = m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)];
    // The type test guards the cast below; a row that is not a curve yields 0.
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return 0.0f;
    auto* pCurve = static_cast<CSplineProperty*>(pProperty);
    // This path returns before the generator is asked, so the random cursor does not move.
    if (pParent == nullptr || !pCurve->HasOption(CSplineProperty::eOptionHasParentCurves))
        return pCurve->m_fValue;
    return m_pGenerator->EvaluatePropertyAtParentPosition(pParent, pCurve, pCursor, x, y,
                                                          static_cast<float>(nRecord));
}

int CBatchedLeafNode::RequestedMeshLevel(float r)
{
    r = std::clamp(r, 0.0f, 1.0f);
    // Resolution 1 gives 0.75 and level 0, 0.5 gives 1.75 and level 1, and 0 gives 2.75 and level
    // 2. Level 0 therefore needs r above 0.875, and level 2 is used up to 0.375.
    const int L = static_cast<int>(2.0f - 2.0f * r + 0.75f);
    return std::clamp(L, 0, 2);
}

// The result can still be 0, with level 0 reported as used, when that level is empty too. Callers
// have to allow for a mesh without vertices.
int CBatchedLeafNode::LeafVertexCount(const SMeshInfo& sMesh, int nLevel, int& nLevelUsed)
{
    // A level the mesh does not have, negative or past the end, counts as empty and so takes the
    // same fallbacks.
    auto count = [&](int n) {
        return n >= 0 && static_cast<size_t>(n) < sMesh.Lods.size() ? sMesh.Lods[static_cast<size_t>(n)].Vertices.size()
                                                                    : size_t(0);
    };
    nLevelUsed = nLevel;
    if (count(nLevel) == 0)
        nLevelUsed = nLevel == 2 && count(1) > 0 ? 1 : 0;
    // The count is capped before the cast so that a huge mesh cannot turn it negative.
    return static_cast<int>(std::min<size_t>(count(nLevelUsed), INT32_MAX));
}

int CBatchedLeafNode::BatchCount(int nThreads)
{
    const int T = std::max(1, nThreads);
    // The integer division rounds up and must come before the multiplication. 4 threads give 3 x 4
    // = 12 batches, 5 give 3 x 5 = 15 and 16 give 16, so every thread can have the same number. A
    // thread count of 0 or less is treated as 1 and gives 12.
    return (12 + T - 1) / T * T;
}

CTreeModel* CBatchedLeafNode::GetBatchTreeModel() const
{
    // Null while the node has no generator, so callers need to check before using the model.
    return m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
}
