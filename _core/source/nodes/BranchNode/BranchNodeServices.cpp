// The branch node's type services: the generator box's key, colour and icon, the reactions to changed
// node-edit rows and to the buttons, the recompute marking, the copy of the older spine layout's settings and
// the wind weight rows.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/core/LegacySettingsCopy.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "wind/Fan.h"

#include <cfloat>
#include <vector>

namespace
{
// The generator's value of a record read as an integer (Booleans and options); 0 without it.
int BranchGeneratorInt(const CGenerator* pGenerator, int nRecord)
{
    OxaProperty* pProperty = pGenerator ? pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord)) : nullptr;
    return pProperty ? pProperty->GetInt() : 0;
}

bool IsBranchSubDSkinType(int nSkinType)
{
    return nSkinType == 1 || nSkinType == 2;
}

// The weight curve rows of a wind type (the legacy rotation row apart).
std::vector<int> BranchWindWeightRecords(int nWindType)
{
    if (nWindType == eWindTypeGames)
        return {eBranchRecordWindGamesWeightValue, eBranchRecordWindGamesWeightAmount};
    if (nWindType == eWindTypeVfx)
        return {eBranchRecordWindVFXWeight};
    if (nWindType == eWindTypeLumberyard)
        return {eBranchRecordWindLumberyardWeight};
    if (nWindType >= eWindTypeLegacyNone && nWindType <= eWindTypeLegacyPalm)
        return {eBranchRecordWindLegacyUE4ZelmoWeight};
    return {};
}

bool IsBranchLegacyWindType(int nWindType)
{
    return nWindType >= eWindTypeLegacyNone && nWindType <= eWindTypeLegacyPalm;
}

// The flat line at 1 through (0, 1) and (1, 1).
void SetBranchConstantOneCurve(OxaBezierSpline& curve)
{
    curve.Reset();
    curve.AddControlPoint(OxaVec2(0.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    curve.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
}

// A wind weight row back to value 1 without variance, a flat parent curve and the rising default profile.
void ResetBranchWindWeight(CSplineProperty& curve)
{
    curve.m_fValue = 1.0f;
    curve.m_fVariance = 0.0f;
    curve.EnsureParentSpline();
    SetBranchConstantOneCurve(curve.m_vecParentSplines[0]);
    if (!curve.GetProfileSpline())
        curve.AllocateProfileSpline();
    OxaBezierSpline& profile = *curve.GetProfileSpline();
    profile.Reset();
    profile.AddControlPoint(OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 0.0f), 0.5f);
    profile.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(0.25f, 1.0f), 0.75f);
    curve.NotifyValuesChanged();
}

// The legacy rotation row: value 0, variance 1 and a flat parent curve.
void ResetBranchWindRotation(CSplineProperty& curve)
{
    curve.m_fValue = 0.0f;
    curve.m_fVariance = 1.0f;
    curve.EnsureParentSpline();
    SetBranchConstantOneCurve(curve.m_vecParentSplines[0]);
    curve.NotifyValuesChanged();
}

CSplineProperty* BranchGeneratorCurve(const CGenerator* pGenerator, int nRecord)
{
    OxaProperty* pProperty = pGenerator ? pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord)) : nullptr;
    return pProperty && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

} // namespace

const char* CBranchNode::GetSkinTypeSuffix(int nSkinType)
{
    static const char* const s_aszSuffixes[] = {"_Polygons", "_SubD", "_SubD", "_Spine"};
    return nSkinType >= 0 && nSkinType <= 3 ? s_aszSuffixes[nSkinType] : "";
}

std::string CBranchNode::GetSkinTypedClassName(CGenerator* pGenerator) const
{
    return GetClassName() +
           GetSkinTypeSuffix(BranchGeneratorInt(pGenerator ? pGenerator : m_pGenerator, eBranchRecordSkinType));
}

int CBranchNode::GetSeedingVersion() const
{
    return 8;
}

int CBranchNode::GetSeedBlockPosition() const
{
    return 2;
}

const char* CBranchNode::ChooseGeneratorIcon(bool bDecorator, bool bDroop, int nSkinType)
{
    if (bDecorator)
        return "/../app_data/generator_branch_node_decorator.tga";
    if (bDroop)
        return "/../app_data/generator_branch_node_vine.tga";
    if (IsBranchSubDSkinType(nSkinType))
        return "/../app_data/generator_branches_subd.tga";
    if (nSkinType == 3)
        return "/../app_data/generator_branch_spine.tga";
    return "/../app_data/generator_branch_node.tga";
}

OxaVec4 CBranchNode::ChooseGeneratorColor(bool bDecorator, bool bDroop, int nSkinType)
{
    const auto rgba = [](float r, float g, float b) { return OxaVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); };
    if (bDecorator)
        return rgba(170.0f, 70.0f, 35.0f);
    if (bDroop)
        return rgba(153.0f, 170.0f, 35.0f);
    if (IsBranchSubDSkinType(nSkinType))
        return rgba(7.0f, 104.0f, 133.0f);
    if (nSkinType == 3)
        return rgba(0.0f, 0.0f, 0.0f);
    return rgba(133.0f, 35.0f, 7.0f);
}

void CBranchNode::BindGeneratorIcon(CGenerator* pGenerator)
{
    // One texture per icon, each loaded the first time it is chosen.
    static CNodeTypeIcon s_iconDecorator(ChooseGeneratorIcon(true, false, 0));
    static CNodeTypeIcon s_iconVine(ChooseGeneratorIcon(false, true, 0));
    static CNodeTypeIcon s_iconSubD(ChooseGeneratorIcon(false, false, 1));
    static CNodeTypeIcon s_iconSpine(ChooseGeneratorIcon(false, false, 3));
    static CNodeTypeIcon s_iconBranch(ChooseGeneratorIcon(false, false, 0));
    const CGenerator* pSource = pGenerator ? pGenerator : m_pGenerator;
    const bool bDecorator = BranchGeneratorInt(pSource, eBranchRecordDecoratorEnabled) != 0;
    const bool bDroop = BranchGeneratorInt(pSource, eBranchRecordSpineDroopEnabled) != 0;
    const int nSkinType = BranchGeneratorInt(pSource, eBranchRecordSkinType);
    if (bDecorator)
        s_iconDecorator.Bind();
    else if (bDroop)
        s_iconVine.Bind();
    else if (IsBranchSubDSkinType(nSkinType))
        s_iconSubD.Bind();
    else if (nSkinType == 3)
        s_iconSpine.Bind();
    else
        s_iconBranch.Bind();
}

OxaVec4 CBranchNode::GetTypeColor() const
{
    return ChooseGeneratorColor(BranchGeneratorInt(m_pGenerator, eBranchRecordDecoratorEnabled) != 0,
                                BranchGeneratorInt(m_pGenerator, eBranchRecordSpineDroopEnabled) != 0,
                                BranchGeneratorInt(m_pGenerator, eBranchRecordSkinType));
}

bool CBranchNode::HasMeshSkin(CGenerator* pGenerator) const
{
    return BranchGeneratorInt(pGenerator ? pGenerator : m_pGenerator, eBranchRecordSkinType) != 3;
}

bool CBranchNode::IsBranchType() const
{
    return true;
}

bool CBranchNode::HasSpine() const
{
    return true;
}

bool CBranchNode::HasSpineGeometry() const
{
    return true;
}

bool CBranchNode::SupportsHandDrawing() const
{
    return true;
}

void CBranchNode::PrepareHandDrawnGenerator(const std::vector<OxaProperty*>& vecProperties)
{
    for (const int nRecord : {eBranchRecordSpineNoiseEarlyAmount, eBranchRecordSpineNoiseLateAmount})
        if (static_cast<size_t>(nRecord) < vecProperties.size() && vecProperties[nRecord] != nullptr &&
            vecProperties[nRecord]->IsSplineProperty())
            static_cast<CSplineProperty*>(vecProperties[nRecord])->SetValue(0.0f);
}

void CBranchNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

bool CBranchNode::IsActionProperty(OxaProperty* pProperty)
{
    if (!pProperty)
        return false;
    for (const int nRecord :
         {eBranchRecordWindEditGlobalWind, eBranchRecordHandDrawnConvertToHandDrawn, eBranchRecordHandDrawnFitToMesh})
        if (pProperty == GetRecordEditProperty(nRecord))
            return true;
    return CNode::IsActionProperty(pProperty);
}

void CBranchNode::OnPropertyAction(OxaProperty* pProperty)
{
    if (!pProperty || g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    if (pProperty == GetRecordEditProperty(eBranchRecordWindEditGlobalWind))
        EditModelGlobalWind(m_pGenerator);
    else if (pProperty == GetRecordEditProperty(eBranchRecordHandDrawnConvertToHandDrawn))
    {
        g_pSysApp->RequestRedrawAll();
        g_pSysApp->RefreshPropertyBar(true, true);
    }
    else if (pProperty == GetRecordEditProperty(eBranchRecordHandDrawnFitToMesh))
        FitToMesh();
    if (m_pNodeEditProperties && pProperty == m_pNodeEditProperties->m_pClearNodeEdits)
    {
        g_pSysApp->SaveUndoState(this, "node reset", false);
        ClearNodeEdits();
    }
}

void CBranchNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    if (!IsActionTarget(pProperty, vecProperties) || g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    if (pProperty == vecProperties[eBranchRecordWindEditGlobalWind])
        EditModelGlobalWind(m_pGenerator);
    else if (pProperty == vecProperties[eBranchRecordHandDrawnConvertToHandDrawn])
    {
        if (CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr)
            pModel->ConvertGeneratorToHandDrawn(m_pGenerator);
    }
    else if (pProperty == vecProperties[eBranchRecordHandDrawnFitToMesh])
        g_pSysApp->Print("<warning>'Fit to mesh' should be done on a node by node basis.\n");
}

bool CBranchNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    if (!pProperty || vecProperties.size() < static_cast<size_t>(eBranchRecordCount))
        return false;
    return pProperty == vecProperties[eBranchRecordWindEditGlobalWind] ||
           pProperty == vecProperties[eBranchRecordHandDrawnConvertToHandDrawn] ||
           pProperty == vecProperties[eBranchRecordHandDrawnFitToMesh];
}

void CBranchNode::InvalidateGeometry()
{
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    if (!(pModel && pModel->m_bKeepStitchParents))
        if (CNode* pParent = GetParentNode(); pParent && pParent->IsStitchType())
            pParent->InvalidateGeometry();
    CNode::InvalidateGeometry();
}

void CBranchNode::MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const
{
    if (!pFrom || !pTo)
        return;
    CopyLegacyMaterialList(pFrom, pTo, "Geometry Types:Branch", "Materials:Branch", 1);
    CopyLegacyMaterialList(pFrom, pTo, "Geometry Types:Cap", "Materials:Cap", 1);

    CopyLegacyTextureCoordinates(pFrom, pTo);
}

void CBranchNode::ApplyWindType(int nWindType)
{
    for (const int nRecord : BranchWindWeightRecords(nWindType))
        if (CSplineProperty* pCurve = BranchGeneratorCurve(m_pGenerator, nRecord))
            ResetBranchWindWeight(*pCurve);
    if (IsBranchLegacyWindType(nWindType))
        if (CSplineProperty* pCurve = BranchGeneratorCurve(m_pGenerator, eBranchRecordWindLegacyUE4ZelmoRotation))
            ResetBranchWindRotation(*pCurve);
}

void CBranchNode::ClearWindEdits()
{
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    const int nWindType = pModel ? pModel->m_sWindConfig.Type : g_pSysApp->GetActiveWindType();
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    if (vecRecords.size() == static_cast<size_t>(eBranchRecordCount))
    {
        // The node-edit rows show the weight and the rotation under their general names.
        for (const int nRecord : BranchWindWeightRecords(nWindType))
            ClearNodePropertyEdit(m_aValues[nRecord], vecRecords[static_cast<size_t>(nRecord)],
                                  GetRecordEditProperty(eBranchRecordWindWeight));
        if (IsBranchLegacyWindType(nWindType))
            ClearNodePropertyEdit(m_aValues[eBranchRecordWindLegacyUE4ZelmoRotation],
                                  vecRecords[eBranchRecordWindLegacyUE4ZelmoRotation],
                                  GetRecordEditProperty(eBranchRecordWindRotation));
    }
    CNode::ClearWindEdits();
}

namespace
{
// "Physics:Bones" counts whole bones in the absolute style and a fraction of the length in the relative one.
// Only a change is notified: the notification runs the generator's change pass, which asks for the styles again.
void SetBranchBoneCountStyle(OxaProperty* pBones, bool bRelative)
{
    if (pBones == nullptr || !pBones->IsSplineProperty())
        return;
    auto* pCurve = static_cast<CSplineProperty*>(pBones);
    if (pCurve->HasOption(CSplineProperty::eOptionWholeNumber) == !bRelative)
        return;
    pCurve->SetOption(CSplineProperty::eOptionWholeNumber, !bRelative);
    pCurve->NotifyValuesChanged();
}
} // namespace

void CBranchNode::ConfigureGeneratorProperties(const std::vector<OxaProperty*>& vecProperties)
{
    if (vecProperties.size() < static_cast<size_t>(eBranchRecordCount))
        return;
    OxaProperty* pBones = vecProperties[eBranchRecordPhysicsBones];
    OxaProperty* pStyle = vecProperties[eBranchRecordPhysicsBoneStyle];
    if (pBones == nullptr || !pBones->IsSplineProperty())
        return;
    SetBranchBoneCountStyle(pBones, pStyle != nullptr && pStyle->GetClampedInt() == 1);
    auto* pCurve = static_cast<CSplineProperty*>(pBones);
    if (pCurve->m_fValueMin != 0.0f || pCurve->m_fValueMax != FLT_MAX)
    {
        pCurve->m_fValueMin = 0.0f;
        pCurve->m_fValueMax = FLT_MAX;
        pCurve->NotifyValuesChanged();
    }
}

void CBranchNode::SyncHandDrawnProperties()
{
    if (m_pPropertyValues == nullptr || m_pNodeEditProperties == nullptr || GetRecordEditProperty(0) == nullptr)
        return;
    SetBranchBoneCountStyle(GetRecordEditProperty(eBranchRecordPhysicsBones),
                            GetEffectiveChoice(eBranchRecordPhysicsBoneStyle) == 1);
}

void CBranchNode::CopyPropertyRange(std::vector<OxaProperty*>& vecTarget, const std::vector<OxaProperty*>& vecSource)
{
    if (vecTarget.size() <= static_cast<size_t>(eBranchRecordSkinType) ||
        vecSource.size() <= static_cast<size_t>(eBranchRecordSkinType))
        return;
    OxaProperty* pTarget = vecTarget[eBranchRecordSkinType];
    OxaProperty* pSource = vecSource[eBranchRecordSkinType];
    if (pTarget == nullptr || pSource == nullptr)
        return;
    const int nValue = pTarget->ClampToIntegerRange(pSource->GetInt());
    if (pTarget->GetInt() != nValue)
        pTarget->SetInt(nValue);
}

int CBranchNode::MapLegacyPropertyIndex(int nIndex) const
{
    if (nIndex < 55)
        return nIndex;
    if (nIndex <= 56)
        return -1;
    if (nIndex <= 60)
        return nIndex - 2;
    if (nIndex <= 62)
        return -1;
    return nIndex - 4;
}

bool CBranchNode::IsRandomSeedProperty(OxaProperty* pProperty)
{
    if (pProperty == nullptr || m_pNodeEditProperties == nullptr)
        return false;
    for (const int nRecord : {eBranchRecordSpineNoiseSeed, eBranchRecordSpineBreakSeed, eBranchRecordDisplacementSeed,
                              eBranchRecordDisplacementFlaresSeed})
        if (pProperty == GetRecordEditProperty(nRecord))
            return true;
    return false;
}

void CBranchNode::GetPropertyWarning(std::string& strText, const std::vector<OxaProperty*>& vecProperties) const
{
    if (vecProperties.size() < static_cast<size_t>(eBranchRecordCount))
        return;
    const auto value = [&](int nRecord) {
        OxaProperty* pProperty = vecProperties[static_cast<size_t>(nRecord)];
        return pProperty != nullptr ? pProperty->GetInt() : 0;
    };
    if (value(eBranchRecordDecoratorEnabled) == 0 && value(eBranchRecordUVMappingVStyle) == 0 &&
        value(eBranchRecordSpineLengthMatchOneVTile) == 0)
        strText += "<warning>Absolute V coord style used, consider relative to maintain aspect ratio\n";
}

bool CBranchNode::IsDecoratorGenerator(const std::vector<OxaProperty*>& vecProperties) const
{
    return vecProperties.size() > static_cast<size_t>(eBranchRecordDecoratorEnabled) &&
           vecProperties[eBranchRecordDecoratorEnabled] != nullptr &&
           vecProperties[eBranchRecordDecoratorEnabled]->GetInt() != 0;
}

