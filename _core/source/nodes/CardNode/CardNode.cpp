// The card node type itself: identity, template building, model-file additions, property visibility, tabs,
// the small queries and the effective values its stages read.
#include "nodes/CardNode/CardNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <numbers>

namespace
{
// The aux pair of slot 0 belongs to "Leaves:Type": the generator's pick, then the alternative offset.
constexpr int c_nCardMaterialSlot = 0;
} // namespace

// Answers what the editor, the generator and the model file ask about a card, and resolves the
// property values its compute stages work with. A value is the generator's property combined with
// this node's edit, and the getters near the end do that by record index. The material choice sits
// in one aux pair that saving, loading and GetMeshIndex share. The tree model is reached through
// the generator, so a card without one has no model and no mesh, and the lookups then return null.
CCardNode::CCardNode() = default;

// The node owns both: the weld point comes from ComputePlacement and the level array from
// AllocateLodRecords. Either may be null, which delete accepts.
CCardNode::~CCardNode()
{
    delete m_pWeld;
    delete[] m_pLods;
}

SGuid CCardNode::GetClassGuid() const
{
    // The same class identifier as the leaf-mesh node: templates are found by their type key.
    return SGuid::FromWords(0x4916EF8EA094D086ull, 0x49A51339D2280393ull);
}

std::string CCardNode::GetClassName() const
{
    return "Card";
}

std::string CCardNode::GetDisplayName() const
{
    return "Card";
}

SGuid CCardNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x493122EF53228FDAull, 0xBA157AF12D6FFC84ull);
}

OxaVec4 CCardNode::GetTypeColor() const
{
    return OxaVec4(194.0f / 255.0f, 204.0f / 255.0f, 85.0f / 255.0f, 1.0f);
}

const char* CCardNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_leaf_card.tga";
}

void CCardNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // Created at the first bind and then shared by later calls.
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

void CCardNode::BuildPropertyTemplate()
{
    BuildPropertyTemplate(eCardRecordCount);
}

void CCardNode::BuildPropertyTemplate(size_t nRows)
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    // The template is filled once. Later calls return here, so nRows matters only for the first
    // fill.
    if (!sTemplate.m_vecRecords.empty())
        return;
    FillPropertyTemplate(sTemplate, nRows);
    // The record count is checked against the order list and then against the enum, because the
    // code indexes property values by that enum and a mismatch would shift the rows.
    CheckPropertyTemplate(*this, "CardNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
    CheckPropertyTemplate(*this, "CardNode", sTemplate.m_uiRecordCount, eCardRecordCount);
}

void CCardNode::SaveXml(OxaXMLInterface& xml)
{
    CNode::SaveXml(xml);
    // Written only when it is not 0; LoadXml reads a missing entry as 0, so nothing is lost.
    if (const int32_t nAltOffset = GetAuxSecondary(c_nCardMaterialSlot); nAltOffset != 0)
        xml.WriteChildInt("AltOffset", nAltOffset);
}

void CCardNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    // The default of 0 also clears an offset the node held before loading. The geometry is
    // invalidated afterwards because the offset can change the material.
    SetAuxSecondary(c_nCardMaterialSlot, xml.ReadChildInt("AltOffset", 0));
    InvalidateGeometry();
}

void CCardNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this, true);
}

// Rows are hidden by their full name or group prefix, so renaming a property changes what is
// shown. Without a tree model the vertex colour rows stay hidden.
bool CCardNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (!pProperty)
        return false;
    const std::string strName = pProperty->GetName();
    if (strName == "Common:Number of children" || strName == "Leaves:Fix winding")
        return false;
    const CTreeModel* pModel = GetCardTreeModel();
    if (strName.find("Vertex Color:") != std::string::npos && !(pModel && pModel->m_bComputeVertexColors))
        return false;
    if (pModel && pModel->m_sWindConfig.Type == eWindTypeLumberyard && (strName == "Wind:Group" || strName == "Wind:Seed"))
        return false;
    return true;
}

// Unlike IsPropertyVisible, this lets a null property through, and it takes the vertex colour
// setting from the caller instead of asking the model.
bool CCardNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& /*vecProperties*/,
                                           bool /*bHandDrawn*/, bool bComputeVertexColors) const
{
    if (!pProperty)
        return true;
    const std::string strName = pProperty->GetName();
    if (strName == "Leaves:Fix winding")
        return false;
    return bComputeVertexColors || strName.find("Vertex Color:") == std::string::npos;
}

void CCardNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    // The generation tab appears only in edit modes below 1. The application object must already
    // exist at this point.
    if (g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    // The bar separates name prefixes, and a prefix may stand in several tabs: the lighting rows
    // appear under both Skin and Lighting.
    vecGroups.push_back({"Skin", "Leaves:|Lighting:|Deformation:", "", ""});
    vecGroups.push_back({"Orientation", "Orientation:|Sensitivity:|Adjustments:|Deformation:", "", ""});
    vecGroups.push_back({"Lighting", "Lighting:|Material:|Lightmap", "", ""});
    vecGroups.push_back({"Material", "Season|Leaves:Type|Vertex Color:", "", ""});
    vecGroups.push_back({"LOD", "Dynamic LOD:", "", ""});
    vecGroups.push_back({"Animation", "Wind|Growth", "", ""});
    vecGroups.push_back({"Collision", "Collision:|Shade Pruning:", "", ""});
}

float CCardNode::GetLength() const
{
    return m_fSize;
}

// An estimate, not the mesh's real area: the disc whose diameter is the card's size. Size 4 gives
// radius 2 and about 12.57.
float CCardNode::GetGeometrySize() const
{
    const float fRadius = m_fSize / 2.0f;
    return std::numbers::pi_v<float> * fRadius * fRadius;
}

// Both flags are ignored. The centre is the placement position, before welding or sinking moves
// the pivot, and size 9 gives radius 3. AddToGeometry relies on the factor of three to get the
// size back.
float CCardNode::GetLeafSize(bool /*bUsePlacedPosition*/, bool /*bFromGeometry*/, OxaVec3& vecCentre) const
{
    vecCentre = m_vecPos;
    return m_fSize / 3.0f;
}

bool CCardNode::UsesSeasonMaterials() const
{
    return true;
}

// The alternative wins over the generator's pick, and -1 stands for no material. With a pick of 7,
// an alternative of 0 gives 7, 12 gives 12 and -1 gives 0.
int CCardNode::GetMeshIndex() const
{
    const int32_t nAlternative = GetAuxSecondary(c_nCardMaterialSlot);
    if (nAlternative == 0)
        return GetAuxPrimary(c_nCardMaterialSlot);
    return nAlternative == -1 ? 0 : nAlternative;
}

int CCardNode::GetMeshPropertyIndex() const
{
    return eCardRecordLeavesType;
}

bool CCardNode::IsBillboard() const
{
    return false;
}

bool CCardNode::UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return true;
}

int CCardNode::GetWindPropertyIndex() const
{
    return eCardRecordWindScalar;
}

int CCardNode::GetManipulatorMode() const
{
    return 0;
}

void CCardNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    // Adds the generator's whole collection, not just the material this card shows now. The set
    // drops duplicates.
    if (m_pGenerator != nullptr)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

float CCardNode::GetEffectiveFloat(int nRecord) const
{
    return GetNodeEffectiveFloat(*this, nRecord);
}

bool CCardNode::GetEffectiveBool(int nRecord) const
{
    return GetNodeEffectiveBool(*this, nRecord);
}

int CCardNode::GetEffectiveOption(int nRecord) const
{
    return GetNodeEffectiveOption(*this, nRecord);
}

// A missing edit and an edit with offset 0 both read as 0, which is why callers treat 0 as no
// choice made and fall back to the property.
int32_t CCardNode::GetEditValue(int nRecord) const
{
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    return pEdit != nullptr ? pEdit->nOffset : 0;
}

// The edit is added to the property: 3 with an edit of -1 gives 2. The sum is not limited to a
// range.
int CCardNode::GetOffsetInt(int nRecord) const
{
    return m_pPropertyValues[nRecord].nValue + GetEditValue(nRecord);
}

const OxaBezierSpline* CCardNode::GetRecordProfile(int nRecord) const
{
    return FindRecordProfile(m_pGenerator, nRecord);
}

// Null both when the record has no edit and when its edit has no curve.
const OxaBezierSpline* CCardNode::GetRecordEditCurve(int nRecord) const
{
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    return pEdit != nullptr ? pEdit->pProfile : nullptr;
}

// Positions outside 0 to 1 are read at the nearer end, so 1.3 is read as 1.
float CCardNode::RecordCurveValue(int nRecord, float x) const
{
    return EvaluateRecordCurve(GetRecordProfile(nRecord), FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex),
                               std::clamp(x, 0.0f, 1.0f), 1.0f);
}

CTreeModel* CCardNode::GetCardTreeModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
}

// The result points into the model's own data and is not to be freed. Callers must test for null,
// as UpdateCardBounds does.
const SMeshInfo* CCardNode::FindCardMesh(int nMeshId) const
{
    CTreeModel* pModel = GetCardTreeModel();
    if (pModel == nullptr)
        return nullptr;
    // The card stands: it uses the standing built-in card, the leaf mesh the hanging one.
    return nMeshId == c_nMeshBuiltInCard ? &pModel->m_aSimpleLeafMeshes[1] : pModel->GetAssets().GetMeshInfo(nMeshId);
}

// Only the counts go to zero; the arrays and the level's empty mark stay as they are. Code that
// reads the skin therefore has to test the count, as ComputeLodGeometry does before it looks at
// vertex 0.
void CCardNode::EmptyLod0()
{
    CSkin& skin = m_sLod0.m_cFront;
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}
