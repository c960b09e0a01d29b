/*
 * Creates a generation mode's properties on its generator, records them as the mode's own, and
 * changes curve values in steps or by a factor. The Add methods pass their results through
 * KeepOwnProperty, and the list it builds is what the change test and the hiding test search.
 * m_pGenerator must be set before the first Add call.
 */
#include "GenerationAlgorithm.h"

#include "Generator.h"
#include "OxaProperty.h"
#include "OxaSysApp.h"
#include "SplineProperty.h"

#include <algorithm>

CSplineProperty* CGenerationAlgorithm::AddCurve(const char* szName, const char* szDisplayName)
{
    CSplineProperty* pCurve = m_pGenerator->AddSplineProperty(szName);
    // The returned base pointer is dropped so that the caller gets the curve with its own type.
    KeepOwnProperty(pCurve, szDisplayName);
    return pCurve;
}

OxaProperty* CGenerationAlgorithm::AddInteger(const char* szName, const char* szDisplayName)
{
    return KeepOwnProperty(m_pGenerator->AddProperty(szName, OxaProperty::eTypeInteger, true), szDisplayName);
}

OxaProperty* CGenerationAlgorithm::AddBoolean(const char* szName, const char* szDisplayName)
{
    return KeepOwnProperty(m_pGenerator->AddProperty(szName, OxaProperty::eTypeBoolean, true), szDisplayName);
}

OxaProperty* CGenerationAlgorithm::KeepOwnProperty(OxaProperty* pProperty, const char* szDisplayName)
{
    // Null is never recorded, so IsAnyOwnPropertyChanged can dereference the entries without a
    // test.
    if (pProperty == nullptr)
        return nullptr;
    if (szDisplayName != nullptr)
        pProperty->SetDisplayName(szDisplayName);
    m_vecOwnProperties.push_back(pProperty);
    return pProperty;
}

void CGenerationAlgorithm::ClearStateFlags()
{
    m_bNodeRecompute = false;
    m_bRegeneration = false;
    m_bPropertyBarRefresh = false;
}

bool CGenerationAlgorithm::IsAnyOwnPropertyChanged() const
{
    return std::any_of(m_vecOwnProperties.begin(), m_vecOwnProperties.end(),
                       [](const OxaProperty* pProperty) { return pProperty->IsChanged(); });
}

bool CGenerationAlgorithm::HidesOwnProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode) const
{
    // Nothing is hidden while this mode is current and generation is active. Otherwise only the
    // recorded properties are hidden, and a property of another owner gives false.
    if (bCurrentMode && !bGenerationInactive)
        return false;
    return std::find(m_vecOwnProperties.begin(), m_vecOwnProperties.end(), pProperty) != m_vecOwnProperties.end();
}

void CGenerationAlgorithm::StepWholeNumber(CSplineProperty* pCurve, bool bUp)
{
    if (pCurve == nullptr)
        return;
    // Rounds to the nearest whole number before stepping: 3.4 counts as 3 and goes to 4 or 2.
    // Downward steps end at 0, so both 1 and 0 give 0.
    const int k = static_cast<int>(pCurve->m_fValue + 0.5f);
    const int nNew = bUp ? k + 1 : (k >= 2 ? k - 1 : 0);
    pCurve->SetValue(static_cast<float>(nNew));
    ShowInPropertyPane(pCurve);
}

void CGenerationAlgorithm::ScaleValue(CSplineProperty* pCurve, float fFactor)
{
    if (pCurve == nullptr)
        return;
    pCurve->SetValue(pCurve->m_fValue * fFactor);
    ShowInPropertyPane(pCurve);
}

void CGenerationAlgorithm::ShowInPropertyPane(OxaProperty* pProperty)
{
    g_pSysApp->ShowPropertyHelp(pProperty->GetDisplayName());
}

void CGenerationAlgorithm::ConfigureAlignStyle(OxaProperty* pAlignStyle, int nStyle)
{
    if (pAlignStyle == nullptr)
        return;
    pAlignStyle->SetComboLists({"Individual", "Group"}, {});
    pAlignStyle->SetClampedInt(nStyle);
}
