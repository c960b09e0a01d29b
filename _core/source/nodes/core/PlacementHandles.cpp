/*
 * Rewrites six consecutive entries of a handle list that already exists, starting at the index
 * stored in the node; the list is never grown here, so it must be sized and the index assigned
 * before the call. One loop sets the fields shared by both kinds of handle, then branches: passes
 * 0 to 2 make arcs, passes 3 to 5 make arrows. A false result can leave the leading handles
 * written.
 */
#include "nodes/core/PlacementHandles.h"

#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaSysApp.h"

namespace
{
// One over the square root of two: the sum of two perpendicular unit axes is about 1.414 long, and
// this factor brings it back to 1.
constexpr float c_fHandleHalfRoot2 = 0.70710677f;
constexpr float c_fHandleHalfArc = 0.6108652f; // 35 degrees in radians
} // namespace

bool FillPlacementHandles(CNode& node, std::vector<SManipulatorHandle>& vecHandles, const SPlacementHandleStyle& sStyle,
                          const OxaVec3& vecPosition, const OxaMatrix3& matAxes, const OxaMatrix3& matArrowFrame)
{
    const int nFirst = node.m_nFirstManipulator;
    // An empty list also ends here, because index 0 already equals its size.
    if (nFirst < 0 || static_cast<size_t>(nFirst) >= vecHandles.size())
    {
        g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n", nFirst,
                         static_cast<int>(vecHandles.size()));
        return false;
    }
    const OxaVec3 vecX = matAxes.GetColumn(0);
    const OxaVec3 vecY = matAxes.GetColumn(1);
    const OxaVec3 vecZ = matAxes.GetColumn(2);
    const float s = sStyle.fScale;
    const bool bEditRows = node.TestState(CNode::c_uiStateHasEditProperties);
    for (int i = 0; i < 6; ++i)
    {
        const int nIndex = nFirst + i;
        // Checked on each pass, since a valid first index does not promise room for six. With
        // first index 4 and 8 entries, the arcs and the X arrow land in 4 to 7, and index 8 stops
        // the loop.
        if (static_cast<size_t>(nIndex) >= vecHandles.size())
        {
            g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                             node.GetName().c_str(), nIndex);
            return false;
        }
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        sHandle.m_pOwner = &node;
        sHandle.m_vecPosition = vecPosition;
        sHandle.m_fLineWidth = sStyle.fLineWidth;
        sHandle.m_bFixedDragAxis = false;
        if (i < 3)
        {
            // The first axis of each arc's frame is the axis it turns about; the other two are the remaining
            // axes turned by 45 degrees about it.
            static const float s_afDragScales[3] = {500.0f, -500.0f, 500.0f};
            // The second frame starts from -Y so that all three keep the handedness of matAxes:
            // (X+Z) x (Z-X) / 2 gives X x Z, which is -Y. Its drag scale is negative to match.
            const OxaMatrix3 amatFrames[3] = {
                OxaMatrix3::FromColumns(vecX, (vecY + vecZ) * c_fHandleHalfRoot2, (vecZ - vecY) * c_fHandleHalfRoot2),
                OxaMatrix3::FromColumns(vecY * -1.0f, (vecX + vecZ) * c_fHandleHalfRoot2,
                                        (vecZ - vecX) * c_fHandleHalfRoot2),
                OxaMatrix3::FromColumns(vecZ, (vecX + vecY) * c_fHandleHalfRoot2, (vecY - vecX) * c_fHandleHalfRoot2)};
            const int nRecord = sStyle.anRotationRecords[i];
            sHandle.m_nShape = 4;
            sHandle.m_pEditProperty = bEditRows ? node.GetRecordEditProperty(nRecord) : nullptr;
            sHandle.m_matFrame = amatFrames[i];
            sHandle.m_fSize = s;
            sHandle.m_fWorldDragScale = s_afDragScales[i];
            sHandle.m_fPixelDragScale = s_afDragScales[i];
            sHandle.m_bUsePixelTravel = true;
            sHandle.m_nPropertyIndex = nRecord;
            sHandle.m_strLabel = sStyle.aszRotationLabels[i];
            sHandle.m_fInnerRadius = 0.5f * s;
            sHandle.m_fOuterRadius = 0.725f * s;
            sHandle.m_nSegments = 69;
            // The two angles lie evenly about zero, so the band spans 70 degrees.
            sHandle.m_fStartAngle = -c_fHandleHalfArc;
            sHandle.m_fEndAngle = c_fHandleHalfArc;
        }
        else
        {
            static const char* const s_aszLabels[3] = {"X offset", "Y offset", "Z offset"};
            static const CNode::EPlacementEdit s_aeEdits[3] = {CNode::ePlacementEditX, CNode::ePlacementEditY,
                                                               CNode::ePlacementEditZ};
            const OxaVec3 vecAxis = i == 3 ? vecX : (i == 4 ? vecY : vecZ);
            sHandle.m_nShape = 5;
            // The arrows test the property set's pointer rather than bEditRows, because this
            // expression dereferences it.
            sHandle.m_pEditProperty = node.m_pNodeEditProperties != nullptr
                                          ? node.m_pNodeEditProperties->m_apPlacement[s_aeEdits[i - 3]]
                                          : nullptr;
            sHandle.m_matFrame = matArrowFrame;
            // Replaces the shared position set above. At scale 2 and unit axes the arrow runs from
            // 2 to 4, clear of the arc band that ends at 1.45.
            sHandle.m_vecPosition = vecPosition + vecAxis * s;
            sHandle.m_vecSecondPosition = vecPosition + vecAxis * (2.0f * s);
            sHandle.m_fSize = 0.25f * s;
            sHandle.m_fWorldDragScale = sStyle.fOffsetWorldDragScale;
            sHandle.m_fPixelDragScale = 500.0f;
            sHandle.m_bUsePixelTravel = false;
            sHandle.m_nPropertyIndex = -1;
            sHandle.m_strLabel = s_aszLabels[i - 3];
        }
    }
    return true;
}
