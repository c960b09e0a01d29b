#include "oxacommon/ListEntryProperties.h"

#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/UvPatchProperty.h"

OxaProperty* MakeListEntryProperty(int nType, OxaPropertyContainer& owner, const std::string& strName, bool bSaved)
{
    OxaProperty* pProperty = nullptr;
    if (nType == OxaProperty::eTypeSpline)
        pProperty = CSplineProperty::CreateListEntry(owner, strName, bSaved);
    else if (nType == OxaProperty::eTypeUvPatch)
    {
        auto* pPatch = new CUvPatchProperty;
        pPatch->SetOwner(&owner);
        pPatch->SetSaved(bSaved);
        if (!pPatch->SetName(strName) || !owner.InsertProperty(pPatch))
        {
            delete pPatch;
            return nullptr;
        }
        pProperty = pPatch;
    }
    if (pProperty != nullptr)
        pProperty->SetMultiPropertyChild(true);
    return pProperty;
}
