#include "nodes/BaseNode.h"

#include "generators/Generator.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cmath>

namespace
{
const std::vector<std::string> c_vecBaseAxisTexts = {"X", "Y", "Z", "-X", "-Y", "-Z"};
const std::vector<std::string> c_vecBaseDirectionTexts = {
    "Normal",  "Tangent", "Binormal",      "Object X",   "Object Y",         "Object Z",   "World X",
    "World Y", "World Z", "Projector ray", "Reflection", "Reflection right", "Face normal"};

// "Use Point/Align" of "Orientation:References".
constexpr int32_t c_nBaseUsePointAlign = 1;

OxaVec3 BaseFrameAxis(const OxaMatrix3& matFrame, int nAxis)
{
    OxaVec3 vecUnit(0.0f, 0.0f, 0.0f);
    (nAxis == 0 ? vecUnit.x : nAxis == 1 ? vecUnit.y : vecUnit.z) = 1.0f;
    return TransformByMatrix3x3(vecUnit, matFrame);
}

// Turns the frame so that the axis points along the target: about their cross product by the angle between
// them; a half turn about an axis perpendicular to the pointing axis when they are opposite.
void TurnBaseFrameOnto(const OxaVec3& vecAxis, const OxaVec3& vecTarget, OxaMatrix3& matFrame)
{
    const float fLengths = vecAxis.Length() * vecTarget.Length();
    if (fLengths == 0.0f)
        return;
    const float c = Dot(vecAxis, vecTarget) / fLengths;
    if (c >= 1.0f)
        return;
    float fDegrees = 180.0f;
    OxaVec3 vecTurnAxis = Cross(vecAxis, vecTarget).Normalized();
    if (c <= -1.0f || vecTurnAxis.Length() == 0.0f)
        vecTurnAxis = PerpendicularAxis(vecAxis);
    else
    {
        fDegrees = std::acos(c) * 57.295776f;
        if (fDegrees <= 0.001f)
            return;
    }
    matFrame = MultiplyMatrix3x3(AxisRotation(vecTurnAxis, fDegrees), matFrame);
}
} // namespace

CBaseNode::~CBaseNode() = default;

SGuid CBaseNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4A6C6436C55699DDull, 0xEAE01C7CD3D0D5B9ull);
}

std::string CBaseNode::GetClassName() const
{
    return "Base";
}

void CBaseNode::LoadXml(OxaXMLInterface& xml)
{
    CNode::LoadXml(xml);
    InvalidateGeometry();
}

void CBaseNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

bool CBaseNode::IsPropertyVisible(OxaProperty* pProperty)
{
    return !pProperty || pProperty->GetName() != "Common:Number of children";
}

OxaVec4 CBaseNode::GetTypeColor() const
{
    return OxaVec4(0.6470588f, 0.6470588f, 0.6470588f, 1.0f);
}

bool CBaseNode::IsBaseType() const
{
    return true;
}

void CBaseNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    const bool bShown = !TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted) &&
                        !IsHiddenOrConcealed() && !(m_pGenerator && m_pGenerator->IsHiddenOrConcealed());
    if (bShown && IsSelected())
        DrawNodePositionPoint(m_vecPos, OxaVec4(1.0f, 0.5f, 0.0f, 1.0f), false);
    CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

std::string CBaseNode::GetDisplayName() const
{
    return "Base";
}

SGuid CBaseNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x423CC1675FE5B000ull, 0xB875376610E066B9ull);
}

void CBaseNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    static CNodeTypeIcon s_icon("/../app_data/generator_base_node.tga");
    s_icon.Bind();
}

void CBaseNode::BuildPropertyTemplate()
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    if (!sTemplate.m_vecRecords.empty())
        return;
    sTemplate.m_vecSeedNames = {"Random Seeds:Base"};
    struct SBaseRecordDefinition
    {
            const char* szName;
            int32_t nDefault;
            const std::vector<std::string>* pTexts;
    };
    static const std::vector<std::string> s_vecReferenceTexts = {"Keep orientation", "Use Point/Align"};
    const SBaseRecordDefinition aDefinitions[] = {{"Orientation:Point:Axis", 1, &c_vecBaseAxisTexts},
                                                  {"Orientation:Point:Towards", 0, &c_vecBaseDirectionTexts},
                                                  {"Orientation:Align:Axis", 2, &c_vecBaseAxisTexts},
                                                  {"Orientation:Align:With", 1, &c_vecBaseDirectionTexts},
                                                  {"Orientation:References", 0, &s_vecReferenceTexts}};
    for (const SBaseRecordDefinition& sDefinition : aDefinitions)
    {
        SPropertyRecord sRecord;
        sRecord.m_strName = sDefinition.szName;
        sRecord.m_eType = 3;
        sRecord.m_nSeedIndex = 0;
        sRecord.SetDefaultInt(sDefinition.nDefault);
        sRecord.m_eProfileCurvePreset = 1;
        sRecord.m_vecOptionTexts = *sDefinition.pTexts;
        sRecord.m_sFlags.SetFirstWord(0x010180F0u);
        sTemplate.m_vecRecords.push_back(sRecord);
    }
    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    // The choice between keeping the hit's own orientation and the point/align choices comes first.
    sTemplate.m_vecOrder = {eRecordReferences, eRecordPointAxis, eRecordPointTowards, eRecordAlignAxis,
                            eRecordAlignWith};
    CheckPropertyTemplate(*this, "BaseNode", sTemplate.m_uiRecordCount, sTemplate.m_vecOrder.size());
}

CNode* CBaseNode::GetHitNode() const
{
    if (!TestState(c_uiStateValidPosition) || m_sBaseReference.m_pHitNode == nullptr || m_nPlacementListIndex < 0)
        return nullptr;
    // The hit node is not owned: the generator's list names it only until the list is rebuilt or emptied (a
    // reference generator that regenerates empties the lists of the Base generators, and its nodes then go).
    // The copy counts only while the list still holds the same hit, never a node that may be gone.
    const CGenerator* pGenerator = GetGenerator();
    const size_t nIndex = static_cast<size_t>(m_nPlacementListIndex);
    if (pGenerator == nullptr || nIndex >= pGenerator->m_vecBaseReferences.size() ||
        pGenerator->m_vecBaseReferences[nIndex].m_pHitNode != m_sBaseReference.m_pHitNode)
        return nullptr;
    return m_sBaseReference.m_pHitNode;
}

bool CBaseNode::HasReference() const
{
    return GetHitNode() != nullptr;
}

CNode* CBaseNode::GetReferencedNode() const
{
    CNode* pHit = GetHitNode();
    return pHit != nullptr ? pHit : const_cast<CBaseNode*>(this);
}

CNode* CBaseNode::AsNode()
{
    return this;
}

CNode* CBaseNode::GetSurfaceNode()
{
    CNode* pHit = GetHitNode();
    return pHit != nullptr ? pHit->GetSurfaceNode() : this;
}

CNode* CBaseNode::GetReferenceTarget()
{
    CNode* pHit = GetHitNode();
    return pHit != nullptr && TestState(c_uiStateEndPlacement) ? pHit : this;
}

CNode* CBaseNode::GetAttachmentOwner()
{
    CNode* pHit = GetHitNode();
    return pHit != nullptr ? pHit->GetAttachmentOwner() : nullptr;
}

void CBaseNode::GetPlacementParameters(CNode* /*pParent*/, float& fAbsoluteStart, float& fRelativeStart,
                                       float& fAngleStart)
{
    fAbsoluteStart = m_fAbsoluteStartPercent;
    fRelativeStart = m_fAbsoluteStartPercent;
    fAngleStart = m_fAngleStartPercent;
}

float CBaseNode::GetLength() const
{
    const CNode* pHit = GetHitNode();
    return pHit != nullptr ? pHit->GetLength() : 0.0f;
}

float CBaseNode::GetGenerationWeight(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return 1.0f;
}

SBaseReference CBaseNode::ResetBaseReference(SBaseReference sReference)
{
    const OxaVec3 vecRayDirection = sReference.m_vecRayDirection;
    sReference = SBaseReference();
    sReference.m_vecPoint = OxaVec3(0.0f, 0.0f, 0.0f);
    sReference.m_vecNormal = OxaVec3(0.0f, 0.0f, 1.0f);
    sReference.m_vecBinormal = OxaVec3(0.0f, 1.0f, 0.0f);
    sReference.m_vecTangent = OxaVec3(1.0f, 0.0f, 0.0f);
    sReference.m_vecRayDirection = vecRayDirection;
    sReference.m_vecFaceNormal = OxaVec3(0.0f, 0.0f, 1.0f);
    return sReference;
}

void CBaseNode::ResetReference()
{
    m_sBaseReference = ResetBaseReference(m_sBaseReference);
}

int32_t CBaseNode::GetEditedInt(int nRecord) const
{
    const SNodePropertyValue& sSlot = m_aValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    return sSlot.nValue + (pEdit != nullptr ? pEdit->nOffset : 0);
}

OxaVec3 CBaseNode::GetFrameAxis(int32_t nChoice) const
{
    // "X", "Y", "Z", "-X", "-Y", "-Z"; anything else is Z.
    if (nChoice < 0 || nChoice > 5)
        return BaseFrameAxis(m_matFrame, 2);
    const OxaVec3 vecAxis = BaseFrameAxis(m_matFrame, nChoice % 3);
    return nChoice < 3 ? vecAxis : -vecAxis;
}

OxaVec3 CBaseNode::GetTargetDirection(int32_t nChoice) const
{
    const SBaseReference& s = m_sBaseReference;
    switch (nChoice)
    {
    case 0:
        return s.m_vecNormal;
    case 1:
        return s.m_vecTangent;
    case 2:
        return s.m_vecBinormal;
    case 3:
    case 4:
    case 5:
    {
        const CNode* pHit = GetHitNode();
        return BaseFrameAxis(pHit != nullptr ? pHit->m_matFrame : OxaMatrix3(), nChoice - 3);
    }
    case 6:
        return OxaVec3(1.0f, 0.0f, 0.0f);
    case 7:
        return OxaVec3(0.0f, 1.0f, 0.0f);
    case 9:
        return s.m_vecRayDirection.Normalized();
    case 10:
    case 11:
    {
        const OxaVec3 d = s.m_vecRayDirection.Normalized();
        const OxaVec3& n = s.m_vecNormal;
        const OxaVec3 r = (d - n * (2.0f * Dot(d, n))).Normalized();
        return nChoice == 10 ? r : Cross(n, r).Normalized();
    }
    case 12:
        return s.m_vecFaceNormal.Normalized();
    default: // "World Z" and anything out of range
        return OxaVec3(0.0f, 0.0f, 1.0f);
    }
}

bool CBaseNode::ComputePlacement()
{
    SetState(c_uiStateValidPosition, false);
    ResetReference();
    if (!PlaceOnParent(nullptr) || m_nPlacementListIndex < 0)
        return false;
    CGenerator* pGenerator = GetGenerator();
    if (pGenerator == nullptr || m_nPlacementListIndex >= static_cast<int32_t>(pGenerator->m_vecBaseReferences.size()))
        return false;
    m_sBaseReference = pGenerator->m_vecBaseReferences[m_nPlacementListIndex];
    SetState(c_uiStateValidPosition, m_sBaseReference.m_ucValid != 0);
    if (m_sBaseReference.m_ucValid == 0)
        return false;
    if (m_sBaseReference.m_ucHasOwnOrientation != 0)
    {
        const SNodePropertyValue& sSlot = m_aValues[eRecordReferences];
        const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
        const int32_t nReferences = pEdit != nullptr && pEdit->nOffset != 0 ? pEdit->nOffset - 1 : sSlot.nValue;
        if (nReferences != c_nBaseUsePointAlign)
            return true;
    }

    const OxaVec3 vecTarget = GetTargetDirection(GetEditedInt(eRecordPointTowards));
    TurnBaseFrameOnto(GetFrameAxis(GetEditedInt(eRecordPointAxis)), vecTarget, m_matFrame);
    const OxaVec3 vecAlign = GetFrameAxis(GetEditedInt(eRecordAlignAxis));
    const OxaVec3 vecWith = GetTargetDirection(GetEditedInt(eRecordAlignWith));
    AlignFrameAroundAxis(vecWith, vecAlign, vecTarget, m_matFrame);
    m_matAttachFrame = m_matFrame;
    return true;
}

void CBaseNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, true);
}

bool CBaseNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                              float& fDistance, float /*fStartPercent*/, float /*fAngle*/, float& fAttachRadius,
                              SWeldPoint* /*pWeldPoint*/, uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/,
                              int /*nMode*/)
{
    return EvaluatePlacedNodeFrame(*this, vecPos, matFrame, matAttachFrame, fDistance, fAttachRadius);
}

bool CBaseNode::AffectsProxyCulling() const
{
    return true;
}

bool CBaseNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& /*vecProperties*/,
                                           bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    return !pProperty || !IsForcesPropertyName(pProperty->GetName());
}

bool CBaseNode::HasOwnAttachment() const
{
    return false;
}

bool CBaseNode::OffersInheritChoice() const
{
    return true;
}

bool CBaseNode::UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return false;
}

bool CBaseNode::SkipsGeneration() const
{
    return true;
}

bool CBaseNode::HasNoChildren() const
{
    return false;
}

bool CBaseNode::SupportsClickPlacement() const
{
    return false;
}

int CBaseNode::GetManipulatorMode() const
{
    return 3;
}

void CBaseNode::ResetBase() {}

void CBaseNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
}
