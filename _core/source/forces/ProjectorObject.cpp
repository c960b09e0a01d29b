// The projector as an object of the property pane: what an edit sets off, which rows show, the transform's
// buttons.
#include "forces/Projector.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <initializer_list>

namespace
{
bool IsAnyProjectorPropertyChanged(std::initializer_list<const OxaProperty*> listProperties)
{
    for (const OxaProperty* pProperty : listProperties)
        if (pProperty != nullptr && pProperty->IsChanged())
            return true;
    return false;
}

bool ProjectorNameContains(const OxaProperty* pProperty, const char* szPart)
{
    return pProperty->GetName().find(szPart) != std::string::npos;
}
} // namespace

void CProjector::PropertiesChanged()
{
    bool bRebuildPane = false;
    if (m_pShape != nullptr && m_pShape->IsChanged())
    {
        m_nShapeType = m_pShape->GetClampedInt();
        bRebuildPane = true;
    }
    bRebuildPane |= IsAnyProjectorPropertyChanged({m_pTargetStyle, m_pBaseStyle, m_pStatus});
    // Every setting shapes the rays or their targets: the Base generators cast anew.
    if (m_pModel != nullptr)
        m_pModel->RefreshBaseGenerators();
    g_pSysApp->RequestRedrawAll();
    OxaDisplayObject::PropertiesChanged();
    if (bRebuildPane)
        g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RequestRedrawAll();
}

void CProjector::OnPropertyAction(OxaProperty* pProperty)
{
    OxaDisplayObject::OnPropertyAction(pProperty);
}

bool CProjector::IsActionProperty(OxaProperty* pProperty)
{
    return OxaDisplayObject::IsActionProperty(pProperty);
}

bool CProjector::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    if (pProperty != m_pStatus && m_pStatus != nullptr)
        pProperty->SetEnabled(m_pStatus->GetClampedInt() == eStatusEnabled);
    if (pProperty == m_pLength)
        return m_nShapeType == 3 || m_nShapeType == 4;
    if (pProperty == m_pRadius)
        return m_nShapeType == 0;
    if (pProperty == m_pWidth || pProperty == m_pHeight)
        return m_nShapeType == 1;
    if (pProperty == m_pAngle)
        return m_nShapeType == 5;
    // A list style shows its checks and hides its filter; a filter style the other way round.
    const auto isListRowVisible = [pProperty](OxaProperty* pStyle, OxaProperty* pFilter, const char* szGroup) {
        const bool bFilter = pStyle != nullptr && pStyle->GetClampedInt() == eListStyleFilter;
        if (pProperty == pFilter)
            return bFilter;
        if (bFilter && pProperty != pStyle && ProjectorNameContains(pProperty, szGroup))
            return false;
        return true;
    };
    return isListRowVisible(m_pTargetStyle, m_pTargetFilter, "Target Generators:") &&
           isListRowVisible(m_pBaseStyle, m_pBaseFilter, "Base Generators:");
}
