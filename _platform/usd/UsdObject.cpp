#include "usd/UsdObject.h"

#include "usd/TfDiagnostics.h"
#include "usd/UsdStage.h"

#include <algorithm>
#include <cmath>

UsdObject::UsdObject(std::weak_ptr<UsdStage> pStage, SUsdPrimSpec* pPrim, std::string strProperty, bool bBuiltin,
                     bool bRelationship, SdfValueTypeName builtinType, SdfVariability builtinVariability)
    : m_pStage(std::move(pStage)), m_pPrim(pPrim), m_strProperty(std::move(strProperty)), m_bBuiltin(bBuiltin),
      m_bRelationship(bRelationship), m_builtinType(builtinType), m_builtinVariability(builtinVariability)
{
}

SUsdPrimSpec* UsdObject::_GetPrimSpec() const
{
    // The specs live as long as their stage: a released stage leaves every handle on it invalid.
    return m_pPrim != nullptr && !m_pStage.expired() ? m_pPrim : nullptr;
}

SUsdPropertySpec* UsdObject::FindPropertySpec() const
{
    SUsdPrimSpec* pPrim = _GetPrimSpec();
    if (pPrim == nullptr || m_strProperty.empty())
        return nullptr;
    SUsdPropertySpec* pProperty = pPrim->FindProperty(m_strProperty);
    return pProperty != nullptr && pProperty->bRelationship == m_bRelationship ? pProperty : nullptr;
}

SUsdPropertySpec* UsdObject::_GetPropertySpecForAuthoring() const
{
    SUsdPrimSpec* pPrim = _GetPrimSpec();
    if (pPrim == nullptr || m_strProperty.empty())
        return nullptr;
    if (SUsdPropertySpec* pProperty = FindPropertySpec())
        return pProperty;
    if (!m_bBuiltin || pPrim->FindProperty(m_strProperty) != nullptr)
        return nullptr;
    SUsdPropertySpec& sProperty = pPrim->vecProperties.emplace_back();
    sProperty.strName = m_strProperty;
    sProperty.bRelationship = m_bRelationship;
    sProperty.typeName = m_builtinType;
    sProperty.variability = m_builtinVariability;
    return &sProperty;
}

bool UsdObject::IsValid() const
{
    if (_GetPrimSpec() == nullptr)
        return false;
    return m_strProperty.empty() || m_bBuiltin || FindPropertySpec() != nullptr;
}

SdfPath UsdObject::GetPath() const
{
    if (!IsValid())
        return {};
    return m_strProperty.empty() ? m_pPrim->path : m_pPrim->path.AppendProperty(TfToken(m_strProperty));
}

TfToken UsdObject::GetName() const
{
    if (!IsValid())
        return {};
    return TfToken(m_strProperty.empty() ? m_pPrim->strName : m_strProperty);
}

UsdPrim UsdObject::GetPrim() const
{
    if (!IsValid())
        return {};
    return UsdPrim(m_pStage, m_pPrim);
}

bool UsdObject::SetHidden(bool bHidden) const
{
    if (!IsValid())
        return false;
    if (m_strProperty.empty())
        m_pPrim->optHidden = bHidden;
    else if (SUsdPropertySpec* pProperty = _GetPropertySpecForAuthoring())
        pProperty->optHidden = bHidden;
    return true;
}

TfToken UsdPrim::GetTypeName() const
{
    SUsdPrimSpec* pPrim = _GetPrimSpec();
    return pPrim ? TfToken(pPrim->strTypeName) : TfToken();
}

bool UsdPrim::SetInstanceable(bool bInstanceable) const
{
    SUsdPrimSpec* pPrim = _GetPrimSpec();
    if (pPrim == nullptr)
        return false;
    pPrim->optInstanceable = bInstanceable;
    return true;
}

UsdAttribute UsdPrim::CreateAttribute(const TfToken& name, const SdfValueTypeName& typeName,
                                      SdfVariability variability) const
{
    SUsdPrimSpec* pPrim = _GetPrimSpec();
    if (pPrim == nullptr)
        return {};
    if (!SdfPath::IsValidNamespacedIdentifier(name.GetString()) || !typeName)
    {
        TfWarn("Cannot create attribute \"" + name.GetString() + "\" on " + pPrim->path.GetString() +
               (typeName ? ": not a property name" : ": no value type"));
        return {};
    }
    if (const SUsdPropertySpec* pExisting = pPrim->FindProperty(name.GetString()))
    {
        if (pExisting->bRelationship || pExisting->typeName != typeName)
        {
            TfWarn("Cannot create attribute \"" + name.GetString() + "\" of type " + typeName.GetAsToken().GetString() +
                   " on " + pPrim->path.GetString() + ": a property of another type or kind has that name");
            return {};
        }
    }
    else
    {
        SUsdPropertySpec& sProperty = pPrim->vecProperties.emplace_back();
        sProperty.strName = name.GetString();
        sProperty.typeName = typeName;
        sProperty.variability = variability;
    }
    return UsdAttribute(m_pStage, pPrim, name.GetString());
}

UsdAttribute UsdPrim::GetAttribute(const TfToken& name) const
{
    SUsdPrimSpec* pPrim = _GetPrimSpec();
    const SUsdPropertySpec* pProperty = pPrim ? pPrim->FindProperty(name.GetString()) : nullptr;
    if (pProperty == nullptr || pProperty->bRelationship)
        return {};
    return UsdAttribute(m_pStage, pPrim, name.GetString());
}

UsdRelationship UsdPrim::CreateRelationship(const TfToken& name) const
{
    SUsdPrimSpec* pPrim = _GetPrimSpec();
    if (pPrim == nullptr)
        return {};
    const SUsdPropertySpec* pExisting = pPrim->FindProperty(name.GetString());
    if (!SdfPath::IsValidNamespacedIdentifier(name.GetString()) || (pExisting && !pExisting->bRelationship))
    {
        TfWarn("Cannot create relationship \"" + name.GetString() + "\" on " + pPrim->path.GetString());
        return {};
    }
    if (pExisting == nullptr)
    {
        SUsdPropertySpec& sProperty = pPrim->vecProperties.emplace_back();
        sProperty.strName = name.GetString();
        sProperty.bRelationship = true;
    }
    return UsdRelationship(m_pStage, pPrim, name.GetString(), false, true);
}

UsdAttribute UsdPrim::_GetBuiltinAttribute(const char* szName, const SdfValueTypeName& typeName,
                                           SdfVariability variability) const
{
    SUsdPrimSpec* pPrim = _GetPrimSpec();
    if (pPrim == nullptr)
        return {};
    return UsdAttribute(m_pStage, pPrim, szName, true, false, typeName, variability);
}

UsdRelationship UsdPrim::_GetBuiltinRelationship(const char* szName) const
{
    SUsdPrimSpec* pPrim = _GetPrimSpec();
    if (pPrim == nullptr)
        return {};
    return UsdRelationship(m_pStage, pPrim, szName, true, true);
}

SdfValueTypeName UsdAttribute::GetTypeName() const
{
    if (const SUsdPropertySpec* pProperty = FindPropertySpec())
        return pProperty->typeName;
    return IsValid() ? m_builtinType : SdfValueTypeName();
}

SdfVariability UsdAttribute::GetVariability() const
{
    if (const SUsdPropertySpec* pProperty = FindPropertySpec())
        return pProperty->variability;
    return m_builtinVariability;
}

bool UsdAttribute::SetValue(UsdValue value, UsdTimeCode time) const
{
    if (!IsValid())
        return false;
    const SdfValueTypeName typeName = GetTypeName();
    if (value.index() != typeName.GetHeldType())
    {
        TfWarn("Type mismatch: a value of another type cannot be set on " + GetPath().GetString() + " of type " +
               typeName.GetAsToken().GetString());
        return false;
    }
    if (time.IsNumeric() && !std::isfinite(time.GetValue()))
    {
        TfWarn("A value cannot be set on " + GetPath().GetString() + " at a time code that is not a number");
        return false;
    }
    SUsdPropertySpec* pProperty = _GetPropertySpecForAuthoring();
    if (pProperty == nullptr)
        return false;
    if (time.IsDefault())
        pProperty->optDefault = std::move(value);
    else
        pProperty->mapSamples[time.GetValue() == 0.0 ? 0.0 : time.GetValue()] = std::move(value);
    return true;
}

bool UsdAttribute::SetConnections(const SdfPathVector& vecSources) const
{
    if (!IsValid())
        return false;
    for (const SdfPath& source : vecSources)
        if (!source.IsPropertyPath())
        {
            TfWarn("Cannot connect " + GetPath().GetString() + " to \"" + source.GetString() +
                   "\": not a property path");
            return false;
        }
    SUsdPropertySpec* pProperty = _GetPropertySpecForAuthoring();
    if (pProperty == nullptr)
        return false;
    pProperty->vecConnections = vecSources;
    return true;
}

bool UsdRelationship::AddTarget(const SdfPath& target) const
{
    const SUsdPropertySpec* pProperty = FindPropertySpec();
    SdfPathVector vecTargets = pProperty ? pProperty->vecTargets : SdfPathVector();
    if (std::find(vecTargets.begin(), vecTargets.end(), target) == vecTargets.end())
        vecTargets.push_back(target);
    return SetTargets(vecTargets);
}

bool UsdRelationship::SetTargets(const SdfPathVector& vecTargets) const
{
    if (!IsValid())
        return false;
    for (const SdfPath& target : vecTargets)
        if (target.IsEmpty())
        {
            TfWarn("Cannot set the empty path as a target of " + GetPath().GetString());
            return false;
        }
    SUsdPropertySpec* pProperty = _GetPropertySpecForAuthoring();
    if (pProperty == nullptr)
        return false;
    pProperty->bTargetsAuthored = true;
    pProperty->vecTargets = vecTargets;
    return true;
}
