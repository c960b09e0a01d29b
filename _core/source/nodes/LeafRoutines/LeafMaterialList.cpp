#include "nodes/LeafRoutines/LeafMaterialList.h"

#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>

namespace
{
OxaMultiProperty* FindLeafMaterialList(OxaPropertyContainer* pContainer)
{
    OxaProperty* pProperty = pContainer ? pContainer->FindProperty("Leaves:Type") : nullptr;
    return pProperty && pProperty->IsMultiProperty() ? static_cast<OxaMultiProperty*>(pProperty) : nullptr;
}

void CopyLeafListValue(OxaProperty& from, OxaProperty& to)
{
    if (from.IsSplineProperty() && to.IsSplineProperty())
    {
        static_cast<CSplineProperty&>(to) = static_cast<CSplineProperty&>(from);
        static_cast<CSplineProperty&>(to).NotifyValuesChanged();
        return;
    }
    from.PrepareForRead();
    to.SetInt(static_cast<int>(from.GetValueWord()));
}

// Takes over the number of a list column, limited to the target column's range; the target hears of it only
// when its number changes.
void CopyLeafListNumber(OxaProperty& from, OxaProperty& to)
{
    if (from.IsSplineProperty() && to.IsSplineProperty())
    {
        auto& target = static_cast<CSplineProperty&>(to);
        target.SetValue(
            std::clamp(static_cast<CSplineProperty&>(from).m_fValue, target.m_fValueMin, target.m_fValueMax));
        return;
    }
    if (to.GetType() == OxaProperty::eTypeReal)
    {
        const double dValue =
            std::clamp(from.GetFloat(), static_cast<double>(to.GetMinimum()), static_cast<double>(to.GetMaximum()));
        if (dValue != to.GetFloat())
            to.SetAsFloat(dValue);
        return;
    }
    to.SetInt(std::clamp(from.GetInt(), TruncateToInt(to.GetMinimum()), TruncateToInt(to.GetMaximum())));
}
} // namespace

void CopyLeafMaterialList(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo)
{
    OxaMultiProperty* pSource = FindLeafMaterialList(pFrom);
    OxaMultiProperty* pTarget = FindLeafMaterialList(pTo);
    // A list that has entries already keeps them.
    if (!pSource || !pTarget || pTarget->GetEntryCount() > 0)
        return;
    for (int nEntry = 0; nEntry < pSource->GetEntryCount(); ++nEntry)
    {
        if (!pTarget->AppendEntry())
            return;
        const int nNew = pTarget->GetEntryCount() - 1;
        OxaProperty* apFrom[3] = {pSource->GetChildProperty(nEntry, 0), pSource->GetChildProperty(nEntry, 1),
                                  pSource->GetChildProperty(nEntry, 2)};
        OxaProperty* apTo[3] = {pTarget->GetChildProperty(nNew, 0), pTarget->GetChildProperty(nNew, 1),
                                pTarget->GetChildProperty(nNew, 2)};
        if (apFrom[0] && apFrom[1] && apTo[0] && apTo[1])
        {
            CopyLeafListValue(*apFrom[0], *apTo[0]);
            CopyLeafListValue(*apFrom[1], *apTo[1]);
        }
        if (apFrom[2] && apTo[2])
            CopyLeafListNumber(*apFrom[2], *apTo[2]);
    }
}
