// The mesh converter's side of its dot handles: which are shown, where a dragged handle puts its dot and how the
// handles turn with the captured spine's ends.
#include "forces/TopoHelper.h"
#include "generators/Generator.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/OxaSysApp.h"

CTopoHelper* const* CConversionToolsNode::HelperSlot(int nKind) const
{
    switch (nKind)
    {
        case eHelperTop:
            return &m_pTopHelper;
        case eHelperBottom:
            return &m_pBottomHelper;
        case eHelperCustomPoint:
            return &m_pCustomPointHelper;
        default:
            return nullptr;
    }
}

CTopoHelper* CConversionToolsNode::GetHelper(int nKind) const
{
    CTopoHelper* const* ppSlot = HelperSlot(nKind);
    return ppSlot != nullptr ? *ppSlot : nullptr;
}

bool CConversionToolsNode::IsHelperVisible(int nKind)
{
    if (nKind == eHelperCustomPoint && m_eBlendSource != eBlendCustomPoint)
        return false;
    if (g_pSysApp->IsStateFlagSet())
        return false;
    if (m_pGenerator == nullptr || !m_pGenerator->IsHiddenOrConcealed())
        return true;
    // A hidden generator keeps its handles while one of them is being worked with.
    const bool bAnySelected = (m_pTopHelper != nullptr && m_pTopHelper->IsSelected()) ||
                              (m_pBottomHelper != nullptr && m_pBottomHelper->IsSelected()) ||
                              (m_pCustomPointHelper != nullptr && m_pCustomPointHelper->IsSelected());
    if (!bAnySelected)
        return false;
    return nKind != eHelperCustomPoint ||
           GetEffectiveOption(eConversionRecordRegionTilingBlendSource) == eBlendCustomPoint;
}

void CConversionToolsNode::SetHelperPosition(int nKind, const OxaVec3& vecWorld)
{
    OxaVec3* pDot = nKind == eHelperTop      ? &m_vecRegionTop
                    : nKind == eHelperBottom ? &m_vecRegionBottom
                    : nKind == eHelperCustomPoint ? &m_vecCustomPoint
                                                  : nullptr;
    if (pDot == nullptr)
        return;
    OxaMatrix3 matInverse = m_matFrame;
    matInverse.Invert();
    const OxaVec3 vecLocal = TransformByMatrix3x3(vecWorld - m_vecPos, matInverse);
    if (vecLocal == *pDot)
        return;
    *pDot = vecLocal;
    m_bHelpersAligned = false;
    InvalidateGeometry();
}

void CConversionToolsNode::AlignHelperToRegion(int nKind)
{
    if (g_pSysApp->IsStateFlagSet() || !m_bHelpersAligned || m_vRegionSpine.empty())
        return;
    if (nKind != eHelperTop && nKind != eHelperBottom)
        return;
    CTopoHelper* pHelper = GetHelper(nKind);
    if (pHelper == nullptr)
        return;
    const SRegionSpinePoint& sEnd = nKind == eHelperTop ? m_vRegionSpine.back() : m_vRegionSpine.front();
    pHelper->SetRotation(sEnd.m_matFrame.GetAxisAngle());
}

void CConversionToolsNode::ReleaseHelper(int nKind)
{
    for (CTopoHelper** ppSlot : {&m_pTopHelper, &m_pBottomHelper, &m_pCustomPointHelper})
        if (*ppSlot != nullptr && *ppSlot == GetHelper(nKind))
            *ppSlot = nullptr;
}
