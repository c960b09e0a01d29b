// The mesh converter's compute phases: its placement takes the dots into world space; it makes no geometry.
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"

namespace
{
OxaVec3 DotInWorld(const CNode& node, const OxaVec3& vecLocal)
{
    return node.m_vecPos + TransformByMatrix3x3(vecLocal, node.m_matFrame);
}
} // namespace

bool CConversionToolsNode::ComputePlacement()
{
    // A fresh start: no region until a capture finds one.
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    m_eBlendSource = GetEffectiveOption(eConversionRecordRegionTilingBlendSource);
    m_vRegionSpine.clear();
    m_sTopBlend.m_vecSpine.clear();
    m_sBottomBlend.m_vecSpine.clear();
    m_bRegionCaptureFailed = false;
    m_bHeightInMaterial = GetEffectiveOption(eConversionRecordActionsSettingsVertexHeightMap) == 0;
    if (!PlaceOnParent(nullptr))
        return false;
    // The placement's valid position is the region's flag here: no region until a capture finds one.
    SetState(c_uiStateValidPosition, false);
    m_vecRegionTopWorld = DotInWorld(*this, m_vecRegionTop);
    m_vecRegionBottomWorld = DotInWorld(*this, m_vecRegionBottom);
    m_vecCustomPointWorld = DotInWorld(*this, m_vecCustomPoint);
    return true;
}

void CConversionToolsNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, false);
}

bool CConversionToolsNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                                         OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/,
                                         float /*fStartPercent*/, float /*fAngle*/, float& /*fAttachRadius*/,
                                         SWeldPoint* /*pWeldPoint*/, uint32_t /*uiSiblingIndex*/,
                                         CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}
