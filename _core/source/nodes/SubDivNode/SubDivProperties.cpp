// How the SubDiv type shows, enables and reacts to its properties at generator and node level, the wind-type
// defaults it restores, the lightmap-weight resets, and the small value queries other types and the generation
// editor ask of a SubDiv node or generator.
#include "nodes/SubDivNode/SubDivNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>

namespace
{
// Relies on the list being in record order. A short list gives null, which the callers here treat
// as a missing row.
OxaProperty* SubDivPropertyAt(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return nRecord >= 0 && static_cast<size_t>(nRecord) < vecProperties.size()
               ? vecProperties[static_cast<size_t>(nRecord)]
               : nullptr;
}

// A generator row's value: a curve's Value, else the clamped float.
float SubDivGeneratorValue(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = SubDivPropertyAt(vecProperties, nRecord);
    if (pProperty == nullptr)
        return 0.0f;
    if (pProperty->IsSplineProperty())
        return static_cast<const CSplineProperty*>(pProperty)->m_fValue;
    // Choices and switches keep their value as an integer.
    return pProperty->GetType() == OxaProperty::eTypeReal ? static_cast<float>(pProperty->GetFloat())
                                                          : static_cast<float>(pProperty->GetClampedInt());
}

// The rows the visibility rules look at, by record.
bool IsSubDivRowShown(int nRecord, const std::function<float(int)>& fnValue)
{
    // Styles arrive as floats, and adding a half before the cut rounds them: 0.9999 still counts
    // as 1.
    const auto isSet = [&](int nStyleRecord, int nStyle) {
        return static_cast<int>(fnValue(nStyleRecord) + 0.5f) == nStyle;
    };
    switch (nRecord)
    {
        case eSubDivRecordSegmentsRelativeLength:
            return !isSet(eSubDivRecordSegmentsLengthStyle, 1);
        case eSubDivRecordSegmentsAbsoluteLength:
            return !isSet(eSubDivRecordSegmentsLengthStyle, 0);
        case eSubDivRecordSpineLength:
            return !isSet(eSubDivRecordSpineLengthStyle, 1);
        case eSubDivRecordSpineLengthPercent:
            return !isSet(eSubDivRecordSpineLengthStyle, 0);
        case eSubDivRecordBranchRelativeRadius:
            return !isSet(eSubDivRecordBranchRadiusStyle, 0);
        case eSubDivRecordBranchAbsoluteRadius:
            return !isSet(eSubDivRecordBranchRadiusStyle, 1);
        // Hidden at generator and node level alike, whatever the other rows hold.
        case eSubDivRecordPhysicsBreakableChance:
            return false;
        default:
            return true;
    }
}

// These rows are greyed out, not hidden, while perturbance is off. Return is not among them;
// ComputeGeneratedSpine applies it even with the switch off.
bool IsSubDivPerturbanceRow(int nRecord)
{
    return nRecord == eSubDivRecordSpinePerturbanceDisturbance || nRecord == eSubDivRecordSpinePerturbanceJinkAmount ||
           nRecord == eSubDivRecordSpinePerturbanceJinkFrequency;
}

// The record a property stands for, by its name; -1 for a name the template does not hold.
int SubDivRecordOfProperty(const std::vector<SPropertyRecord>& vecRecords, const OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return -1;
    // The index of the first matching name is the record number. The node level needs this search
    // because it is handed a property without the list that would give its position.
    const std::string strName = pProperty->GetName();
    for (size_t i = 0; i < vecRecords.size(); ++i)
        if (vecRecords[i].m_strName == strName)
            return static_cast<int>(i);
    return -1;
}

// "Physics:Bones" counts bones as whole numbers for the Absolute style and is a real scale for Relative.
void ConfigureSubDivBoneCurve(OxaProperty* pBones, bool bRelative)
{
    // A bones row that is missing or is no curve is left alone, so callers can pass the result of
    // a lookup directly.
    if (pBones == nullptr || !pBones->IsSplineProperty())
        return;
    static_cast<CSplineProperty*>(pBones)->SetOption(CSplineProperty::eOptionWholeNumber, !bRelative);
}
} // namespace

// Besides answering, this call switches the perturbance rows on or off, so asking for visibility
// also brings their enabled state up to date.
bool CSubDivNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                             bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    if (pProperty == nullptr)
        return false;
    const auto it = std::find(vecProperties.begin(), vecProperties.end(), pProperty);
    // A property outside the list has no record number and therefore no rule that could hide it.
    if (it == vecProperties.end())
        return true;
    const int nRecord = static_cast<int>(it - vecProperties.begin());
    if (IsSubDivPerturbanceRow(nRecord))
        pProperty->SetEnabled(SubDivGeneratorValue(vecProperties, eSubDivRecordSpinePerturbanceEnabled) != 0.0f);
    return IsSubDivRowShown(nRecord, [&](int k) { return SubDivGeneratorValue(vecProperties, k); });
}

// The node's counterpart of the generator query, with the same side effect on the perturbance
// rows. It judges by the effective values, so a node whose edit changes a style shows other rows
// than its generator does.
bool CSubDivNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    // Without edit properties there is nothing to grey out or hide, and each property that is not
    // null counts as visible.
    if (m_pNodeEditProperties == nullptr)
        return true;
    const int nRecord = SubDivRecordOfProperty(GetPropertyRecords(), pProperty);
    if (nRecord < 0)
        return true;
    if (IsSubDivPerturbanceRow(nRecord))
        pProperty->SetEnabled(GetNodeEffectiveBool(*this, eSubDivRecordSpinePerturbanceEnabled));
    // The styles are read as integers and widened to float merely to fit the shared rule; the
    // rounding there gives the same integer back.
    return IsSubDivRowShown(nRecord, [this](int k) { return static_cast<float>(GetNodeEffectiveInt(*this, k)); });
}

bool CSubDivNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    // The null test matters: on a list too short to hold the row the lookup gives null, and a null
    // property would otherwise match it.
    return pProperty != nullptr && pProperty == SubDivPropertyAt(vecProperties, eSubDivRecordHandDrawnToggleHandDrawn);
}

void CSubDivNode::PerformAction(OxaProperty* /*pProperty*/, const std::vector<OxaProperty*>& /*vecProperties*/) {}

// Adds the hand-drawn toggle to what the base class accepts. The comparison is with this node's
// own edit property, whereas IsActionTarget compares with the generator's row.
bool CSubDivNode::IsActionProperty(OxaProperty* pProperty)
{
    return CNode::IsActionProperty(pProperty) ||
           (pProperty != nullptr && m_pNodeEditProperties != nullptr &&
            pProperty == GetRecordEditProperty(eSubDivRecordHandDrawnToggleHandDrawn));
}

// The changed records are taken in template order. Those flagged as refreshing the property bar
// are handled and passed over; the first one without that flag does its invalidation and ends the
// walk, so its successors are not looked at in this call. The bone and pane refreshes are gathered
// on the way and run once at the end.
void CSubDivNode::PropertiesChanged()
{
    // 1.
    if (TestState(c_uiStateSyncingEditProperties))
        return;
    CNode::PropertiesChanged();
    if (m_pNodeEditProperties == nullptr)
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    bool bRefreshBones = false;
    bool bRefreshPane = false;
    // 2 to 4.
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        OxaProperty* pProperty = GetRecordEditProperty(static_cast<int>(i));
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        // The two flags are collected before the branch below, so the record that ends the loop
        // still counts towards the closing refreshes.
        const SPropertyRecordFlags& sFlags = vecRecords[i].m_sFlags;
        bRefreshPane = bRefreshPane || sFlags.m_bRefreshesWhenSelected;
        bRefreshBones = bRefreshBones || sFlags.m_bSyncsHandDrawn;
        if (!sFlags.m_bRefreshesPropertyBar)
        {
            if (sFlags.m_bInvalidatesGeometry || sFlags.m_bInvalidatesSubtree)
            {
                // Geometry takes precedence: a record with both flags invalidates this node's
                // geometry and does not take the subtree path.
                if (sFlags.m_bInvalidatesGeometry)
                    InvalidateGeometry();
                else
                {
                    // The node core's own reaction may have marked the node already, which stops the subtree
                    // walk at the node: the children are marked one by one.
                    InvalidateSubtree();
                    for (size_t c = 0; c < GetChildObjectCount(); ++c)
                        if (CNode* pChild = GetChildNode(c))
                            pChild->InvalidateSubtree();
                }
                // The surface is the cage's: it must be built again with this node's new polygons.
                if (CNode* pCage = FindSubDCage())
                    pCage->InvalidateGeometry();
            }
            // Requested for a changed record of this kind even when it invalidates neither
            // geometry nor subtree.
            if (pModel != nullptr)
                pModel->m_bRecomputePending = true;
            break;
        }
        // The bar is refreshed because such a record can change which rows are shown or enabled.
        // The loop goes on, so a further changed record can still invalidate.
        g_pSysApp->RefreshPropertyBar(true, false);
        if (sFlags.m_bRebuildsBuffers && pModel != nullptr)
            pModel->m_bRebuildBuffers = true;
    }
    // 5.
    if (bRefreshBones)
        ConfigureNodeBoneCount();
    if (bRefreshPane && IsSelected())
        g_pSysApp->RefreshPropertyBar(true, false);
}

void CSubDivNode::ConfigureGeneratorProperties(const std::vector<OxaProperty*>& vecProperties)
{
    OxaProperty* pBones = SubDivPropertyAt(vecProperties, eSubDivRecordPhysicsBones);
    OxaProperty* pStyle = SubDivPropertyAt(vecProperties, eSubDivRecordPhysicsBoneStyle);
    // The bone curve is essential, the style row is not: if that is missing, the curve is set up
    // as for Absolute, in whole numbers.
    if (pBones == nullptr || !pBones->IsSplineProperty())
        return;
    ConfigureSubDivBoneCurve(pBones, pStyle != nullptr && pStyle->GetClampedInt() == 1);
    auto* pCurve = static_cast<CSplineProperty*>(pBones);
    // The lower bound keeps the value from going negative; FLT_MAX leaves it practically without
    // an upper limit in both styles.
    pCurve->m_fValueMin = 0.0f;
    pCurve->m_fValueMax = FLT_MAX;
}

// Does for the node's edit property what ConfigureGeneratorProperties does for the row, but by the
// effective style and without touching the range. A selected node refreshes the bar here, since
// its bones row may now show another kind of number.
void CSubDivNode::ConfigureNodeBoneCount()
{
    if (m_pNodeEditProperties == nullptr)
        return;
    ConfigureSubDivBoneCurve(GetRecordEditProperty(eSubDivRecordPhysicsBones),
                             GetNodeEffectiveInt(*this, eSubDivRecordPhysicsBoneStyle) == 1);
    if (IsSelected())
        g_pSysApp->RefreshPropertyBar(true, false);
}

// The wind type is ignored: the same defaults are restored for each one. They are written to the
// generator's properties, so they reach beyond this node, and a node without a generator changes
// nothing.
void CSubDivNode::ApplyWindType(int /*nWindType*/)
{
    if (m_pGenerator == nullptr)
        return;
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    // 1.
    if (CSplineProperty* pWeight = PresetCurveAt(vecProperties, eSubDivRecordWindWeight))
    {
        const float fOne = 1.0f;
        const float fZero = 0.0f;
        WritePresetValues(pWeight, &fOne, &fZero);
        // Has to precede the copy further down, which puts the spine length's first parent curve
        // in place of the flat one. In the other order the reset would wipe the copy out.
        ResetPresetParentCurveFlatOne(*pWeight);
        SetPresetCurve(PresetProfile(*pWeight), {{0, 0, 1, 0, 0.5f}, {1, 1, 0.5f, 0.75f, 0.45f}});
        if (CSplineProperty* pLength = PresetCurveAt(vecProperties, eSubDivRecordSpineLength))
            if (!pLength->m_vecParentSplines.empty())
                pWeight->m_vecParentSplines[0] = pLength->m_vecParentSplines[0];
    }
    // 2.
    if (CSplineProperty* pRotation = PresetCurveAt(vecProperties, eSubDivRecordWindRotation))
    {
        // The reverse of the weight above: the weight receives 1 and 0, the rotation 0 and 1. The
        // rotation also keeps its flat parent curve and its own profile.
        const float fZero = 0.0f;
        const float fOne = 1.0f;
        WritePresetValues(pRotation, &fZero, &fOne);
        ResetPresetParentCurveFlatOne(*pRotation);
    }
}

void CSubDivNode::ClearWindEdits()
{
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    // The size test ensures that the record constants really index this template. If it fails, or
    // there are no values, the two edits stay and the base class still clears its own.
    if (m_pPropertyValues != nullptr && vecRecords.size() == static_cast<size_t>(eSubDivRecordCount))
        for (const int nRecord : {eSubDivRecordWindWeight, eSubDivRecordWindRotation})
            ClearNodePropertyEdit(m_pPropertyValues[nRecord], vecRecords[static_cast<size_t>(nRecord)],
                                  GetRecordEditProperty(nRecord));
    CNode::ClearWindEdits();
}

bool CSubDivNode::GetWindEnabled(const std::vector<OxaProperty*>& vecProperties) const
{
    OxaProperty* pApply = SubDivPropertyAt(vecProperties, eSubDivRecordWindApply);
    // A missing row reads as wind switched off.
    return pApply != nullptr && pApply->GetClampedBool();
}

void CSubDivNode::SetWindEnabled(bool bEnabled, const std::vector<OxaProperty*>& vecProperties)
{
    SetPresetClampedInt(SubDivPropertyAt(vecProperties, eSubDivRecordWindApply), bEnabled ? 1 : 0);
}

// In the percent style the scale is a share of the parent generator's, which may ask its own
// parent in turn. A parent at 10 with 0.3 here gives 3, and a child of this one with 0.5 gives
// 1.5. Variances and node edits play no part, as the generator rows alone are read.
float CSubDivNode::GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const
{
    OxaProperty* pStyle = SubDivPropertyAt(vecProperties, eSubDivRecordSpineLengthStyle);
    // A missing style row falls back to the absolute length, as does any style other than 1.
    if (pStyle == nullptr || pStyle->GetClampedInt() != 1)
        return SubDivGeneratorValue(vecProperties, eSubDivRecordSpineLength);
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return 0.0f;
    std::vector<CGenerator*> vecParents;
    pModel->GetParentGenerators(pGenerator, vecParents);
    // A share needs exactly one parent to refer to, so none or several give 0. A generator listed
    // as its own parent is turned away as well, since the call below would otherwise recurse
    // without end.
    if (vecParents.size() != 1 || vecParents.front() == pGenerator || vecParents.front()->m_pTemplateNode == nullptr)
        return 0.0f;
    CGenerator* pParent = vecParents.front();
    const float fParent = pParent->m_pTemplateNode->GetGenerationScale(pParent, pParent->GetDerivedProperties());
    // A negative share gives 0 and not a negative scale: -0.3 of 10 is cut to 0.
    return std::max(0.0f, SubDivGeneratorValue(vecProperties, eSubDivRecordSpineLengthPercent) * fParent);
}

float CSubDivNode::GetAttachmentWidth(uint32_t /*uiSiblingIndex*/, float& fSecond, float fPosition) const
{
    if (m_vecFrames.empty())
        return 0.0f;
    size_t nA = 0;
    size_t nB = 0;
    float f = 1.0f;
    if (!FindFramePair(fPosition, nA, nB, f))
        return 0.0f;
    const SFrameVertex& a = m_vecFrames[nA];
    const SFrameVertex& b = m_vecFrames[nB];
    fSecond = 0.85f * (a.m_fRadius2 + (b.m_fRadius2 - a.m_fRadius2) * f);
    return 0.85f * (a.m_fRadius + (b.m_fRadius - a.m_fRadius) * f);
}

float CSubDivNode::GetNewCurveFit() const
{
    return GetNodeEffectiveFloat(*this, eSubDivRecordHandDrawnNewCurveFit);
}

int CSubDivNode::GetNewControlPointStyle() const
{
    return GetNodeEffectiveInt(*this, eSubDivRecordHandDrawnNewControlPointStyle);
}

float CSubDivNode::GetResampleCurveFitScalar() const
{
    // A negative scalar counts as 0. The new curve fit above has no such limit and is passed on as
    // edited.
    return std::max(0.0f, GetNodeEffectiveFloat(*this, eSubDivRecordHandDrawnResampleCurveFitScalar));
}

int CSubDivNode::GetResampleControlPointStyle() const
{
    return GetNodeEffectiveInt(*this, eSubDivRecordHandDrawnResampleControlPointStyle);
}

void CSubDivNode::ResetLightmapScalars()
{
    // Clears this type's own weight edit before the base class does its part; a further lightmap
    // weight record of this type would have to join this list.
    ClearLightmapWeightEdits({eSubDivRecordLightmapWeight});
    CNode::ResetLightmapScalars();
}

void CSubDivNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    ResetLightmapWeightPreset(vecProperties);
}
