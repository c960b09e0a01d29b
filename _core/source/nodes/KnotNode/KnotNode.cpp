// The knot node type: identity, template, property rows and tabs, the level records and the small answers of
// the type.
#include "nodes/KnotNode/KnotNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <cmath>

namespace
{
// Answers the tree model's questions about a knot: its identity, its property rows and tabs, its
// size and attachment width, its materials and its level-of-detail records. Level 0 lives inside
// the node and the higher levels in an owned array, and GetLodRecord hides that split from the
// other methods. AllocateLodRecords replaces the array, so record pointers taken before it must
// not be used afterwards. Most remaining methods return constants or forward to the generator, the
// application or the node core.
constexpr SGuid c_guidKnotClass = SGuid::FromWords(0x4D719B77027197DAull, 0x3F11DBE1EF4E30BDull);
// Knots and caps share their type identifier.
constexpr SGuid c_guidKnotType = SGuid::FromWords(0x4CCDA51EECD0E107ull, 0x6748E95DBE5806BAull);

// Half the length of the cross product of two edges, summed over the skin's triangles.
float KnotSkinArea(const CSkin& skin)
{
    // The bound i + 2 makes the loop skip an incomplete last triangle: with 7 indices it reads 0
    // to 5 and stops. An empty skin gives 0. Quad indices are not read, so a skin that holds both
    // triangles and quads is counted once.
    float fArea = 0.0f;
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const OxaVec3 a = skin.m_pVertices[skin.m_pIndices[i]].in_vPosition.GetXYZ();
        const OxaVec3 b = skin.m_pVertices[skin.m_pIndices[i + 1]].in_vPosition.GetXYZ();
        const OxaVec3 c = skin.m_pVertices[skin.m_pIndices[i + 2]].in_vPosition.GetXYZ();
        fArea += 0.5f * Cross(b - a, c - a).Length();
    }
    return fArea;
}
} // namespace

SKnotSkinList::~SKnotSkinList()
{
    Clear();
}

void SKnotSkinList::Clear()
{
    // The list owns its pieces, so they are deleted before the vector forgets them. Pointers to
    // pieces held elsewhere dangle after this call.
    for (CSkin* pSkin : m_vecSkins)
        delete pSkin;
    m_vecSkins.clear();
}

CSkin* SKnotLod::Family(int nFamily)
{
    return nFamily == 0 ? &m_cOuter : nFamily == 1 ? &m_cInner : nFamily == 2 ? &m_cCore : nullptr;
}

void SKnotLod::EmptySkin(CSkin& skin)
{
    // Only the counts go to zero. Readers must go by the counts and not by the buffer pointers,
    // which still refer to the previous contents.
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}

void SKnotLod::Empty()
{
    EmptySkin(m_cOuter);
    EmptySkin(m_cInner);
    EmptySkin(m_cCore);
}

SKnotSkinList* SKnotLod::SplitFamily(int nFamily)
{
    return nFamily == 0 ? m_pSplitOuter.get()
                        : nFamily == 1 ? m_pSplitInner.get() : nFamily == 2 ? m_pSplitCore.get() : nullptr;
}

CKnotNode::CKnotNode() = default;

CKnotNode::~CKnotNode()
{
    FreeLodRecords();
}

void CKnotNode::FreeLodRecords()
{
    // Deleting a null array is allowed, and pointer and count are reset together, so the
    // destructor and AllocateLodRecords can both call this whether or not records exist.
    delete[] m_pLods;
    m_pLods = nullptr;
    m_nLodRecordCount = 0;
}

SGuid CKnotNode::GetClassGuid() const
{
    return c_guidKnotClass;
}

std::string CKnotNode::GetClassName() const
{
    return "Knot";
}

std::string CKnotNode::GetDisplayName() const
{
    return "Knot";
}

SGuid CKnotNode::GetTypeGuid() const
{
    return c_guidKnotType;
}

OxaVec4 CKnotNode::GetTypeColor() const
{
    return OxaVec4(171.0f / 255.0f, 136.0f / 255.0f, 13.0f / 255.0f, 1.0f);
}

const char* CKnotNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_knot.tga";
}

void CKnotNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // The icon is a function-local static: it is constructed on the first call and shared by all
    // knots, whichever generator is passed.
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

void CKnotNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    // The invalidation comes after the base class has read its state, so geometry built from the
    // values before loading is not kept.
    InvalidateGeometry();
}

void CKnotNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

bool CKnotNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const std::string strName = pProperty->GetName();
    // The child count row is hidden because CanHaveChildren is false for this type.
    return strName != "Common:Number of children" && !IsForcesPropertyName(strName);
}

bool CKnotNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& /*vecProperties*/,
                                           bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    // A null property counts as visible here, the opposite of IsPropertyVisible.
    return pProperty == nullptr || !IsForcesPropertyName(pProperty->GetName());
}

void CKnotNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    // The generation tab is left out when there is no application object or its edit mode is 1 or
    // higher.
    if (g_pSysApp != nullptr && g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Geometry", "Outer:|^Inner:|^Core:|Segments:", "", ""});
    vecGroups.push_back({"Outer", "Outer:", "", ""});
    // Regular expressions: each tab shows its own family's material row and not the other's.
    vecGroups.push_back({"Inner", "(Material:)(?!Core)|Inner:", "", ""});
    vecGroups.push_back({"Core", "(Material:)(?!Inner)|Core:", "", ""});
    vecGroups.push_back({"Segments", "Segments:", "", ""});
    vecGroups.push_back({"Material", "Material|Lightmap", "", ""});
    vecGroups.push_back({"LOD", "Dynamic LOD:", "", ""});
}

bool CKnotNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                              OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                              float /*fAngle*/, float& /*fAttachRadius*/, SWeldPoint* /*pWeldPoint*/,
                              uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}

float CKnotNode::ProfileValue(int nRecord, float x) const
{
    // The record stores the index of its node edit. That edit and the generator's curve for the
    // same record are evaluated together at x.
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    return EvaluateRecordCurve(FindRecordProfile(m_pGenerator, nRecord), pEdit, x, 1.0f);
}

float CKnotNode::GetLength() const
{
    return m_fKnotLength;
}

float CKnotNode::GetGeometrySize() const
{
    // Measured on the whole skins of level 0, so neither a split into material pieces nor a lower
    // level changes the result.
    return KnotSkinArea(m_sLod0.m_cOuter) + KnotSkinArea(m_sLod0.m_cInner) + KnotSkinArea(m_sLod0.m_cCore);
}

float CKnotNode::GetGenerationWeight(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return 1.0f;
}

float CKnotNode::GetAttachmentWidth(uint32_t /*uiSiblingIndex*/, float& fSecond, float /*fPosition*/) const
{
    // Both widths are the same value, the attach radius that BuildShape also takes as the parent
    // radius.
    fSecond = m_fAttachRadius;
    return m_fAttachRadius;
}

void CKnotNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        // The set merges duplicates, so an index that the node core adds as well does no harm.
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

bool CKnotNode::AffectsProxyCulling() const
{
    return true;
}

int CKnotNode::GetAlignmentMode() const
{
    return 0;
}

int CKnotNode::GetManipulatorMode() const
{
    return 0;
}

bool CKnotNode::HasEditableGeometry() const
{
    return true;
}

int CKnotNode::GetGeometryGroupCount() const
{
    return 3;
}

std::string CKnotNode::GetGeometryGroupName(int nGroup) const
{
    return nGroup == 0 ? "Outer" : nGroup == 1 ? "Inner" : nGroup == 2 ? "Core" : "Error";
}

CSkin* CKnotNode::GetLodGeometry(int nGroup, int nLod)
{
    SKnotLod* pRecord = GetLodRecord(nLod);
    return pRecord != nullptr ? pRecord->Family(nGroup) : nullptr;
}

OxaMatrix3 CKnotNode::GetFrame(int /*nVertex*/) const
{
    return m_matFrame;
}

float CKnotNode::GetDynamicLodWeight() const
{
    return GetEffectiveFloat(eKnotRecordDynamicLODWeight);
}

int CKnotNode::GetGeometryType() const
{
    return 1;
}

SKnotLod* CKnotNode::GetLodRecord(int nLevel)
{
    if (nLevel == 0)
        return &m_sLod0;
    // Levels above 0 are shifted by one: with three records, level 1 is element 0, level 3 is
    // element 2, and level 4 or a negative level gives null.
    return nLevel > 0 && nLevel <= m_nLodRecordCount && m_pLods != nullptr ? &m_pLods[nLevel - 1] : nullptr;
}

const SKnotLod* CKnotNode::GetLodRecord(int nLevel) const
{
    // Casting const away shares one lookup between both overloads; the lookup itself changes
    // nothing.
    return const_cast<CKnotNode*>(this)->GetLodRecord(nLevel);
}

bool CKnotNode::IsLodEmpty(int nLod) const
{
    const SKnotLod* pRecord = GetLodRecord(nLod);
    // A level without a record counts as empty, so callers may ask about levels that were not
    // allocated.
    return pRecord == nullptr || pRecord->IsCollapsed();
}

void CKnotNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    // The order is core, outer, inner, which differs from the family numbers 0 outer, 1 inner, 2
    // core. A position in this list must not be used as a family number.
    vecSkins.push_back(&m_sLod0.m_cCore);
    vecSkins.push_back(&m_sLod0.m_cOuter);
    vecSkins.push_back(&m_sLod0.m_cInner);
}

void CKnotNode::AllocateLodRecords(int nCount)
{
    // The count includes level 0: a count of 4 allocates three records, and 0 or 1 allocates none.
    // The old records are freed first, and their geometry goes with them.
    FreeLodRecords();
    if (nCount >= 2)
    {
        m_pLods = new SKnotLod[static_cast<size_t>(nCount - 1)];
        m_nLodRecordCount = nCount - 1;
    }
    // Level 0 survives reallocation, so its collapsed flag has to be cleared by hand.
    m_sLod0.SetCollapsed(false);
    for (int i = 0; i < m_nLodRecordCount; ++i)
        m_pLods[i].SetCollapsed(false);
}

int CKnotNode::GetModelWindType() const
{
    return g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9;
}

void CKnotNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eKnotRecordLightmapOuterWeight, eKnotRecordLightmapInnerWeight,
                              eKnotRecordLightmapCoreWeight});
    // The node core runs the children's.
    CNode::ResetLightmapScalars();
}

void CKnotNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    static constexpr struct
    {
            int nRecord;
            float fDefault;
    } c_asWeights[] = {{eKnotRecordLightmapOuterWeight, 1.0f},
                       {eKnotRecordLightmapInnerWeight, 0.0f},
                       {eKnotRecordLightmapCoreWeight, 0.25f}};
    for (const auto& sWeight : c_asWeights)
    {
        CSplineProperty* pWeight = PresetCurveAt(vecProperties, sWeight.nRecord);
        if (pWeight == nullptr)
            continue;
        WritePresetValues(pWeight, &sWeight.fDefault, nullptr);
        // The parent spline must exist before element 0 is taken below.
        pWeight->EnsureParentSpline();
        // A reset that is run again leaves the curve as the first one made it.
        OxaBezierSpline& curve = pWeight->m_vecParentSplines[0];
        bool bHasPoint = false;
        for (const OxaBezierControlPoint& sPoint : curve.GetControlPoints())
            bHasPoint = bHasPoint || (sPoint.position.x == 1.0f && sPoint.position.y == 1.0f);
        // The exact comparison above works because the point is added with exactly these
        // coordinates. Without the check, repeated resets would pile up points at (1, 1).
        if (!bHasPoint)
            curve.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    }
}
