#include "oxacommon/OxaPropertyContainer.h"

#include "oxacommon/OxaInterpColorProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaVector.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <unordered_map>

class OxaPropertyContainerDef
{
    public:
        virtual ~OxaPropertyContainerDef() = default;

        std::vector<OxaProperty*> m_vecProperties; // owned, in creation order
        // The first property of m_vecProperties with each name. A generator makes hundreds of properties and
        // each insertion asks whether its name is taken: a scan per insertion made a template of a thousand
        // generators take seconds. Kept exact by every insertion, removal, move and rename.
        std::unordered_map<std::string, OxaProperty*> m_mapFirstByName;

        // Sets the entry of one name to the first property of the list that carries it, or removes it.
        void ReindexName(const std::string& strName)
        {
            for (OxaProperty* pProperty : m_vecProperties)
                if (pProperty->HasName(strName))
                {
                    m_mapFirstByName[strName] = pProperty;
                    return;
                }
            m_mapFirstByName.erase(strName);
        }
        bool m_bSelected = false;
        bool m_bFlagged = false;
        // Read by OpenMP workers through property reads.
        std::atomic<bool> m_bDirty{false};
        std::atomic<bool> m_bApplying{false};
        std::atomic<bool> m_bDestroying{false};
};

namespace
{
void DestroyProperty(OxaProperty* pProperty)
{
    pProperty->Release();
    delete pProperty;
}
} // namespace

OxaPropertyContainer::OxaPropertyContainer() : m_pDef(new OxaPropertyContainerDef) {}

OxaPropertyContainer::~OxaPropertyContainer()
{
    m_pDef->m_bDestroying = true;
    for (OxaProperty* pProperty : m_pDef->m_vecProperties)
        delete pProperty;
    delete m_pDef;
}

void OxaPropertyContainer::Release()
{
    for (OxaProperty* pProperty : m_pDef->m_vecProperties)
        pProperty->Release();
}

void OxaPropertyContainer::SetSelected(bool bSelected)
{
    m_pDef->m_bSelected = bSelected;
}

bool OxaPropertyContainer::IsSelected() const
{
    return m_pDef->m_bSelected;
}

bool OxaPropertyContainer::IsFlagged() const
{
    return m_pDef->m_bFlagged;
}

void OxaPropertyContainer::SetFlagged(bool bFlagged)
{
    m_pDef->m_bFlagged = bFlagged;
}

const std::vector<std::string>& OxaPropertyContainer::GetCommandNames()
{
    static const std::vector<std::string> s_vecNone;
    return s_vecNone;
}

const OxaVec4* OxaPropertyContainer::GetDisplayColor()
{
    static const OxaVec4 s_vecOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);
    return &s_vecOpaqueWhite;
}

OxaVec4 OxaPropertyContainer::GetBounds()
{
    return OxaVec4(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
}

bool OxaPropertyContainer::InsertProperty(OxaProperty* pProperty)
{
    m_pDef->m_vecProperties.push_back(pProperty);
    m_pDef->m_mapFirstByName.emplace(pProperty->OxaBase::GetName(), pProperty); // an earlier namesake stays first
    return true;
}

void OxaPropertyContainer::PropertyRenamed(const std::string& strOldName, const std::string& strNewName)
{
    if (m_pDef->m_bDestroying)
        return;
    m_pDef->ReindexName(strOldName);
    m_pDef->ReindexName(strNewName);
}

void OxaPropertyContainer::DeleteProperty(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
    {
        g_pSysApp->Print("<warning> OxaPropertyContainer - NULL passed to DeleteProperty\n");
        return;
    }
    std::vector<OxaProperty*>& vecProperties = m_pDef->m_vecProperties;
    if (std::find(vecProperties.begin(), vecProperties.end(), pProperty) == vecProperties.end())
    {
        // Another container may own it: destroying it here would leave that one a dangling pointer.
        g_pSysApp->Print("<warning> OxaPropertyContainer - property [%s] passed to DeleteProperty of [%s] is not "
                         "one of its properties\n",
                         pProperty->GetFullName().c_str(), GetName().c_str());
        return;
    }
    if (pProperty->IsInterpolatedColor())
    {
        OxaPropertyContainer* pOwner = pProperty->GetOwner();
        if (pOwner != nullptr && !pOwner->IsBeingDestroyed())
        {
            auto* pGradient = static_cast<OxaInterpColorProperty*>(pProperty);
            OxaProperty* apCompanions[] = {pGradient->GetHighColor(), pGradient->GetLowColor(),
                                           pGradient->GetInterpolation()};
            pGradient->SetCompanions(nullptr, nullptr, nullptr);
            for (OxaProperty* pCompanion : apCompanions)
                if (pCompanion != nullptr)
                    pOwner->DeleteProperty(pCompanion);
        }
    }
    else
    {
        // A companion deleted on its own: its gradient must not keep pointing at it.
        for (OxaProperty* pOther : vecProperties)
            if (pOther->IsInterpolatedColor())
                static_cast<OxaInterpColorProperty*>(pOther)->ForgetCompanion(pProperty);
    }
    vecProperties.erase(std::find(vecProperties.begin(), vecProperties.end(), pProperty));
    m_pDef->ReindexName(pProperty->OxaBase::GetName());
    DestroyProperty(pProperty);
}

std::string OxaPropertyContainer::GetPropertyTooltip(OxaProperty* pProperty)
{
    if (pProperty != nullptr && pProperty->GetName() == "Reserved:This")
        return "Object pointer to this object";
    return {};
}

bool OxaPropertyContainer::MoveProperty(OxaProperty* pProperty, int nIndex)
{
    std::vector<OxaProperty*>& vecProperties = m_pDef->m_vecProperties;
    auto it = std::find(vecProperties.begin(), vecProperties.end(), pProperty);
    if (it == vecProperties.end())
        return false;
    const auto nFrom = it - vecProperties.begin();
    const auto nTo = std::clamp<std::ptrdiff_t>(nIndex, 0, std::ssize(vecProperties) - 1);
    if (nFrom < nTo)
        std::rotate(it, it + 1, vecProperties.begin() + nTo + 1);
    else if (nTo < nFrom)
        std::rotate(vecProperties.begin() + nTo, it, it + 1);
    m_pDef->ReindexName(pProperty->OxaBase::GetName()); // a namesake may now come first
    return true;
}

OxaProperty* OxaPropertyContainer::AddProperty(const std::string& strName, int nType, bool bSaved)
{
    OxaProperty* pProperty = nType == OxaProperty::eTypeInterpolatedColor ? new OxaInterpColorProperty(bSaved)
                                                                          : new OxaProperty(nType, bSaved);
    pProperty->SetOwner(this);
    pProperty->OxaBase::SetName(strName); // no uniqueness check when adding
    if (!InsertProperty(pProperty))
    {
        DestroyProperty(pProperty); // never in the list, so DeleteProperty would refuse it
        return nullptr;
    }

    if (nType == OxaProperty::eTypeInterpolatedColor)
    {
        // The companions follow the gradient in the list. Their first values go through the
        // setters (so the container becomes dirty); only their changed flags are cleared.
        OxaProperty* pHigh =
            AddProperty(strName + OxaInterpColorProperty::c_szHighColorSuffix, OxaProperty::eTypeColor, bSaved);
        OxaProperty* pLow =
            AddProperty(strName + OxaInterpColorProperty::c_szLowColorSuffix, OxaProperty::eTypeColor, bSaved);
        OxaProperty* pInterpolation =
            AddProperty(strName + OxaInterpColorProperty::c_szInterpolationSuffix, OxaProperty::eTypeReal, bSaved);
        static_cast<OxaInterpColorProperty*>(pProperty)->SetCompanions(pHigh, pLow, pInterpolation);
        for (OxaProperty* pCompanion : {pHigh, pLow, pInterpolation})
            if (pCompanion == nullptr)
                return pProperty; // a subclass refused a companion; the gradient stays usable
        pHigh->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        pLow->SetColor(0.0f, 0.0f, 0.0f, 1.0f);
        pInterpolation->SetAsFloat(1.0);
        for (OxaProperty* pCompanion : {pHigh, pLow, pInterpolation})
            pCompanion->SetChanged(false);
    }
    return pProperty;
}

OxaProperty* OxaPropertyContainer::FindProperty(const std::string& strName) const
{
    const auto it = m_pDef->m_mapFirstByName.find(strName);
    return it == m_pDef->m_mapFirstByName.end() ? nullptr : it->second;
}

OxaProperty* OxaPropertyContainer::FindPropertyByDisplayName(const std::string& strDisplayName) const
{
    for (OxaProperty* pProperty : m_pDef->m_vecProperties)
        if (pProperty->GetDisplayName() == strDisplayName)
            return pProperty;
    return nullptr;
}

int OxaPropertyContainer::GetPropertyCount() const
{
    return static_cast<int>(m_pDef->m_vecProperties.size());
}

OxaProperty* OxaPropertyContainer::GetProperty(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetPropertyCount())
        return nullptr;
    return m_pDef->m_vecProperties[static_cast<size_t>(nIndex)];
}

void OxaPropertyContainer::NotifyPropertyChanged(int nMode, OxaProperty* pProperty)
{
    if (nMode & eNotifyChanged)
    {
        m_pDef->m_bDirty = true;
        if (pProperty != nullptr)
            pProperty->SetChanged(true);
    }
    if (nMode & eNotifyDirty)
    {
        m_pDef->m_bDirty = true;
        if (pProperty == nullptr)
            return;
    }
    if ((nMode & eNotifyAction) && pProperty != nullptr)
    {
        OxaPropertyContainer* pOwner = pProperty->GetOwner();
        if (pOwner != nullptr && !pOwner->IsBeingDestroyed() && pOwner->IsActionProperty(pProperty))
        {
            pOwner->OnPropertyAction(pProperty);
            pProperty->SetChanged(true);
        }
    }
}

bool OxaPropertyContainer::IsDirty() const
{
    return m_pDef->m_bDirty;
}

bool OxaPropertyContainer::IsApplyingChanges() const
{
    return m_pDef->m_bApplying;
}

bool OxaPropertyContainer::IsBeingDestroyed() const
{
    return m_pDef->m_bDestroying;
}

void OxaPropertyContainer::ApplyPendingChanges()
{
    if (!m_pDef->m_bDirty.exchange(false))
        return;
    RunChangePass();
}

void OxaPropertyContainer::RunChangePass()
{
    if (m_pDef->m_bApplying.exchange(true))
        return; // already applying further up the call stack
    PropertiesChanged();
    m_pDef->m_bDirty = false; // stores made while applying are not carried over
    for (OxaProperty* pProperty : m_pDef->m_vecProperties)
        pProperty->SetChanged(false);
    m_pDef->m_bApplying = false;
}
