#include "UvPatchProperty.h"

#include "Assets.h"
#include "Generator.h"
#include "TreeModel.h"

#include <vector>

CUvPatchProperty::CUvPatchProperty() : OxaProperty(eTypeUvPatch) {}

std::string CUvPatchProperty::GetDisplayName() const
{
    const std::string strText = OxaProperty::GetDisplayName();
    const size_t nColon = strText.rfind(':');
    if (nColon == std::string::npos)
        return strText;
    std::string strChoice = "[";
    if (m_nAreaIndex == c_nWholeMap)
        strChoice += "Whole map, ";
    else
    {
        OxaPropertyContainer* pOwner = GetOwner();
        CGenerator* pGenerator =
            pOwner != nullptr && !pOwner->IsBeingDestroyed() ? dynamic_cast<CGenerator*>(pOwner) : nullptr;
        if (pGenerator != nullptr && pGenerator->GetTreeModel() != nullptr)
        {
            std::vector<SUVArea> vecAreas;
            pGenerator->GetTreeModel()->GetAssets().GetUVAreas(m_nMaterialId, vecAreas);
            if (m_nAreaIndex >= 0 && static_cast<size_t>(m_nAreaIndex) < vecAreas.size())
                strChoice += vecAreas[static_cast<size_t>(m_nAreaIndex)].Name + ", ";
        }
    }
    if (m_eVSetting == 1)
        strChoice += "First";
    else if (m_eVSetting == 0)
        strChoice += "Anywhere";
    strChoice += "] ...";
    return strText.substr(0, nColon + 1) + strChoice;
}

void CUvPatchProperty::NotifyChanged()
{
    // Flipping the value word is the change signal; SetAsFloat stores it within the clamp range and
    // notifies the owner only when it differs.
    SetAsFloat(GetFloat() > 0.0 ? 0.0 : 1.0);
    // Applies the owner's pending changes at once.
    GetFloat();
}
