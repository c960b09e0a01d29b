#include "forces/TopoHelper.h"

#include "nodes/ConversionToolsNode/ConversionToolsNode.h"

CTopoHelper::CTopoHelper(CConversionToolsNode* pOwner, int nKind, const OxaVec3& vecColor)
    : m_pOwner(pOwner), m_nKind(nKind), m_vecColor(vecColor)
{
    CreateTransformProperties(true, false);
}

CTopoHelper::~CTopoHelper()
{
    if (m_pOwner != nullptr)
        m_pOwner->ReleaseHelper(m_nKind);
}

SGuid CTopoHelper::GetClassGuid() const
{
    return SGuid::FromWords(0x5D0C6E2A31B84F17ull, 0xA4E3925C7B1D6F08ull);
}

std::string CTopoHelper::GetClassName() const
{
    return "TopoHelper";
}

void CTopoHelper::Draw(int /*nFlags*/, int /*nPass*/, SViewState* /*pViewState*/, bool /*bFlag*/)
{
    m_bShownInLastDraw = m_pOwner != nullptr && m_pOwner->IsHelperVisible(m_nKind);
}
