// The cap node type: identity, template, property rows and tabs, and the small answers of the type.
#include "nodes/CapNode/CapNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CagePolygon.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr SGuid c_guidCapClass = SGuid::FromWords(0x485E380967671B24ull, 0x2B15C123C8361596ull);
constexpr SGuid c_guidCapType = SGuid::FromWords(0x4CCDA51EECD0E107ull, 0x6748E95DBE5806BAull);
} // namespace

// The record owns its pieces through raw pointers, which is why copying it is deleted: two copies
// would delete the same skins. BuildLipSkin also deletes the pieces, but clears the list with
// them.
SCapSplitLips::~SCapSplitLips()
{
    for (CSkin* pSkin : m_vecSkins)
        delete pSkin;
}

CCapNode::CCapNode() = default;

CCapNode::~CCapNode()
{
    // Only the array of higher levels needs freeing by hand; level 0 is a member and goes with the
    // node.
    FreeLodRecords();
}

void CCapNode::FreeLodRecords()
{
    delete[] m_pLods;
    // Pointer and count are reset together, so a second call deletes null, which does nothing, and
    // no level above 0 is still counted.
    m_pLods = nullptr;
    m_nLodRecordCount = 0;
}

SGuid CCapNode::GetClassGuid() const
{
    return c_guidCapClass;
}

std::string CCapNode::GetClassName() const
{
    return "Cap";
}

std::string CCapNode::GetDisplayName() const
{
    return "Cap";
}

SGuid CCapNode::GetTypeGuid() const
{
    return c_guidCapType;
}

OxaVec4 CCapNode::GetTypeColor() const
{
    return OxaVec4(165.0f / 255.0f, 106.0f / 255.0f, 5.0f / 255.0f, 1.0f);
}

const char* CCapNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_cap.tga";
}

void CCapNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // One icon shared by all caps, made on the first call; the generator passed in plays no part.
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

void CCapNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    // Comes after the core has read its state, so that the geometry is built again from the values
    // just loaded.
    InvalidateGeometry();
}

void CCapNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

bool CCapNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    if (pProperty->GetName() == "Common:Number of children")
        return false;
    // The seed row is hidden by comparing pointers, as this is the node's own property.
    // IsGeneratorPropertyVisible compares names instead, and answers true for null where this
    // method answers false.
    return pProperty != GetRecordEditProperty(eCapRecordCapVariationSeed);
}

bool CCapNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& /*vecProperties*/,
                                          bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    if (pProperty == nullptr)
        return true;
    const std::string strName = pProperty->GetName();
    return !IsForcesPropertyName(strName) && strName != "Cap:Variation seed";
}

void CCapNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    // The caller's list is replaced, not extended. The "Gen" tab is added first and only with an
    // edit mode below 1, so the index of every later tab depends on the mode.
    vecGroups.clear();
    if (g_pSysApp != nullptr && g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Geometry", "Forces:|Cap:|Displacement:", "", ""});
    vecGroups.push_back({"Displacement", "Displacement:", "", ""});
    vecGroups.push_back({"Material", ":Material|Lightmap|Variation", "", ""});
    vecGroups.push_back({"Segments", "Segments:", "", ""});
    vecGroups.push_back({"LOD", "Dynamic LOD:", "", ""});
}

bool CCapNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                             OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                             float /*fAngle*/, float& /*fAttachRadius*/, SWeldPoint* /*pWeldPoint*/,
                             uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    // None of the output arguments is written, so a caller must not read them after this answer.
    return false;
}

CNode* CCapNode::GetOwner() const
{
    // Both steps can end in null, so callers test the result before they use it.
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
}

int CCapNode::GetAttachmentIndex() const
{
    // -5 overrides the placement group; ReadEnd tests for it to turn the ring list round.
    return m_nPlacementKind == -5 ? -5 : m_nPlacementGroup;
}

float CCapNode::ProfileValue(int nRecord, float x) const
{
    // What x means depends on the record: the model's resolution, the LOD position, the height
    // share of the spread or the way from centre to rim. Callers must pass the value that the
    // record's curve runs over.
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    return EvaluateRecordCurve(FindRecordProfile(m_pGenerator, nRecord), pEdit, x, 1.0f);
}

bool CCapNode::HasOwnSurface() const
{
    return true;
}

float CCapNode::GetLength() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetLength() : 0.0f;
}

float CCapNode::GetAttachmentLength() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetAttachmentLength() : 0.0f;
}

float CCapNode::GetSpineLength() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSpineLength() : 0.0f;
}

float CCapNode::GetSkinLength() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSkinLength() : 0.0f;
}

float CCapNode::GetBaseRadius() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetBaseRadius() : 0.0f;
}

float CCapNode::GetGeometrySize() const
{
    SCapEnd sEnd;
    // Both tests are needed: ReadEnd answers for the skin only, and End() on an empty ring list
    // would be undefined.
    if (!ReadEnd(0, sEnd) || sEnd.m_vecRings.empty())
        return 0.0f;
    const float r = sEnd.End().m_fRadius;
    // The area of the end's circle at level 0, without slope or displacement: radius 2 gives about
    // 12.57.
    return std::numbers::pi_v<float> * r * r;
}

float CCapNode::GetGenerationWeight(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return 1.0f;
}

void CCapNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        // The set drops indices that occur twice; the core then adds its own materials to the same
        // set.
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

bool CCapNode::AffectsProxyCulling() const
{
    return true;
}

int CCapNode::GetWindLevel() const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetWindLevel() : -1;
}

bool CCapNode::UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return false;
}

bool CCapNode::SkipsGeneration() const
{
    return true;
}

bool CCapNode::UsesExtendParent() const
{
    return true;
}

bool CCapNode::SupportsClickPlacement() const
{
    return false;
}

int CCapNode::GetManipulatorMode() const
{
    return 0;
}

bool CCapNode::HasEditableGeometry() const
{
    return true;
}

int CCapNode::GetGeometryGroupCount() const
{
    return 2;
}

std::string CCapNode::GetGeometryGroupName(int nGroup) const
{
    // The numbers must match GetLodGeometry: group 0 is the lip, named for the branch whose bark
    // it wears, and group 1 the dome.
    return nGroup == 0 ? "Branch" : nGroup == 1 ? "Cap" : "Error";
}

CSkin* CCapNode::GetLodGeometry(int nGroup, int nLod)
{
    // Any other group yields null before a record is looked up. The pointer returned points into
    // the record, so it ends with the record when the higher levels are freed.
    SCapLod* pRecord = nGroup == 0 || nGroup == 1 ? GetLodRecord(nLod) : nullptr;
    if (pRecord == nullptr)
        return nullptr;
    return nGroup == 0 ? &pRecord->m_cLip : &pRecord->m_cCap;
}

OxaMatrix3 CCapNode::GetFrame(int /*nVertex*/) const
{
    return m_matFrame;
}

float CCapNode::GetDynamicLodWeight() const
{
    return GetEffectiveFloat(eCapRecordDynamicLODWeight);
}

int CCapNode::GetGeometryType() const
{
    return 1;
}

void CCapNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eCapRecordLightmapBranchWeight, eCapRecordLightmapCapWeight});
    // The node core runs the children's.
    CNode::ResetLightmapScalars();
}

void CCapNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    for (int nRecord : {eCapRecordLightmapBranchWeight, eCapRecordLightmapCapWeight})
    {
        // A list without this curve is passed over, and the other weight is still reset.
        CSplineProperty* pWeight = PresetCurveAt(vecProperties, nRecord);
        if (pWeight == nullptr)
            continue;
        const float fZero = 0.0f;
        WritePresetValues(pWeight, &fZero, nullptr);
        // Makes sure that element 0, read next, exists.
        pWeight->EnsureParentSpline();
        // A reset that is run again leaves the curve as the first one made it.
        OxaBezierSpline& curve = pWeight->m_vecParentSplines[0];
        bool bHasPoint = false;
        for (const OxaBezierControlPoint& sPoint : curve.GetControlPoints())
            bHasPoint = bHasPoint || (sPoint.position.x == 1.0f && sPoint.position.y == 1.0f);
        // The point is added only if no point at exactly (1, 1) was found; otherwise each reset
        // would stack one more on the same place.
        if (!bHasPoint)
            curve.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    }
}
