#include "GeneratorGroupSysApp.h"

#include "oxacommon/ListEntryProperties.h"

OxaProperty* CGeneratorGroupSysApp::CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                                   bool bSaved)
{
    return pOwner != nullptr ? MakeListEntryProperty(nType, *pOwner, strName, bSaved) : nullptr;
}
