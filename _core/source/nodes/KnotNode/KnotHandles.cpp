// The knot's seven handles of node edit mode, all at the knot centre: five arc bands that size, turn and lift
// the rings ("Outer size", "Outer rotation", "Outer offset", "Inner size %", "Core size %"), then the node-edit
// "Position" arrow and "Rotation" band that move and turn the knot on its parent.
#include "nodes/KnotNode/KnotNode.h"

#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaSysApp.h"

#include <iterator>

namespace
{
// How a band's frame comes from the node frame's axes n0, n1, n2.
enum class EKnotHandleFrame
{
    eSideways,  // n1, n2, n0
    eNode,      // the node frame
    eInner,     // n1, -n0, n2 turned by 210 degrees about the first axis
    eCore,      // n1, -n0, n2 turned by 330 degrees about the first axis
};

struct SKnotBandRow
{
        const char* szLabel;
        int nRecord;
        float fInner, fOuter; // added to the knot length
        float fHalfArc;       // radians either side of 0
        int nStyle;
        float fThirdFactor;
        EKnotHandleFrame eFrame;
};

constexpr SKnotBandRow c_asKnotBands[] = {
    {"Outer size", eKnotRecordOuterSize, 0.0f, 0.45f, 0.27925268f, 31, 250.0f, EKnotHandleFrame::eSideways},
    {"Outer rotation", eKnotRecordOuterRotation, 1.05f, 1.5f, 0.5235988f, 59, 250.0f, EKnotHandleFrame::eSideways},
    {"Outer offset", eKnotRecordOuterOffset, 0.0f, 0.45f, 0.20943952f, 23, 100.0f, EKnotHandleFrame::eNode},
    {"Inner size %", eKnotRecordInnerSizePercent, 0.0f, 0.45f, 0.27925268f, 31, 250.0f, EKnotHandleFrame::eInner},
    {"Core size %", eKnotRecordCoreSizePercent, 0.0f, 0.45f, 0.27925268f, 31, 250.0f, EKnotHandleFrame::eCore},
};
constexpr float c_fKnotHandleLineWidth = 0.015f;

OxaMatrix3 KnotBandFrame(const OxaMatrix3& matNode, EKnotHandleFrame eFrame)
{
    const OxaVec3 n0 = matNode.GetColumn(0), n1 = matNode.GetColumn(1), n2 = matNode.GetColumn(2);
    switch (eFrame)
    {
        case EKnotHandleFrame::eSideways:
            return OxaMatrix3::FromColumns(n1, n2, n0);
        case EKnotHandleFrame::eNode:
            return matNode;
        case EKnotHandleFrame::eInner:
            return OxaMatrix3::FromColumns(n1, n0 * 0.8660254f - n2 * 0.5f, n0 * -0.5f - n2 * 0.8660254f);
        case EKnotHandleFrame::eCore:
            return OxaMatrix3::FromColumns(n1, n0 * -0.8660254f - n2 * 0.5f, n0 * -0.5f + n2 * 0.8660254f);
    }
    return matNode;
}
} // namespace

void CKnotNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + c_nHandleCount);
    UpdateHandles(vecHandles);
}

void CKnotNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    UpdateHandles(vecHandles);
}

void CKnotNode::UpdateHandles(std::vector<SManipulatorHandle>& vecHandles)
{
    CNode* pParent = GetParentNode();
    const int64_t nFirst = m_nFirstManipulator;
    const int64_t nSize = static_cast<int64_t>(vecHandles.size());
    if (pParent == nullptr || pParent->GetSurfaceNode() == nullptr || nFirst < 0 || nFirst >= nSize)
        return;
    const float L = m_fKnotLength;
    const OxaMatrix3 matNode = m_matFrame;
    const OxaVec3 vecAnchor = m_vecCentre;
    const auto start = [&](SManipulatorHandle& sHandle, int nShape, const char* szLabel) {
        sHandle = SManipulatorHandle();
        sHandle.m_nShape = nShape;
        sHandle.m_pOwner = this;
        sHandle.m_vecPosition = vecAnchor;
        sHandle.m_strLabel = szLabel;
        sHandle.m_fLineWidth = c_fKnotHandleLineWidth;
        sHandle.m_bUsePixelTravel = true;
    };

    // The five bands of the template properties.
    for (int h = 0; h < static_cast<int>(std::size(c_asKnotBands)); ++h)
    {
        const int64_t nIndex = nFirst + h;
        if (nIndex >= nSize)
        {
            if (g_pSysApp != nullptr)
                g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                                 static_cast<int>(nIndex), static_cast<int>(nSize));
            return;
        }
        const SKnotBandRow& sRow = c_asKnotBands[h];
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        start(sHandle, 4, sRow.szLabel);
        sHandle.m_pEditProperty = GetRecordEditProperty(sRow.nRecord);
        sHandle.m_nPropertyIndex = sRow.nRecord;
        sHandle.m_matFrame = KnotBandFrame(matNode, sRow.eFrame);
        sHandle.m_fInnerRadius = L + sRow.fInner;
        sHandle.m_fOuterRadius = L + sRow.fOuter;
        sHandle.m_fStartAngle = -sRow.fHalfArc;
        sHandle.m_fEndAngle = sRow.fHalfArc;
        sHandle.m_nSegments = sRow.nStyle;
        sHandle.m_fSize = 1.0f;
        sHandle.m_fWorldDragScale = 500.0f;
        sHandle.m_fPixelDragScale = sRow.fThirdFactor;
        // The rotation band follows the hit edge; the size and offset bands their drag points.
        sHandle.m_bFixedDragAxis = sRow.nRecord != eKnotRecordOuterRotation;
    }

    // "Position" and "Rotation" drive the node-edit placement.
    SNodeEditPropertySet* pEditRows = m_pNodeEditProperties;
    const OxaVec3 vecThird = matNode.GetColumn(2);
    for (int h = static_cast<int>(std::size(c_asKnotBands)); h < c_nHandleCount; ++h)
    {
        const int64_t nIndex = nFirst + h;
        if (nIndex >= nSize)
        {
            if (g_pSysApp != nullptr)
                g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                 GetName().c_str(), static_cast<int>(nIndex));
            return;
        }
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        if (h == c_nHandleCount - 2)
        {
            start(sHandle, 5, "Position");
            sHandle.m_pEditProperty = pEditRows != nullptr ? pEditRows->m_apPlacement[0] : nullptr;
            sHandle.m_matFrame = matNode;
            sHandle.m_vecSecondPosition = vecAnchor + vecThird * 1.5f;
            sHandle.m_fSize = 0.35f;
            sHandle.m_fWorldDragScale = 30.0f * pParent->GetLength();
            sHandle.m_fPixelDragScale = 10000.0f;
        }
        else
        {
            start(sHandle, 4, "Rotation");
            sHandle.m_pEditProperty = pEditRows != nullptr ? pEditRows->m_apPlacement[1] : nullptr;
            OxaMatrix3 matTurned = matNode;
            matTurned.RotateY(90.0f);
            sHandle.m_matFrame = matTurned;
            sHandle.m_vecSecondPosition = vecAnchor + vecThird;
            sHandle.m_fInnerRadius = 0.15f * L;
            sHandle.m_fOuterRadius = 0.15f * L + 0.35f;
            sHandle.m_fStartAngle = -0.7853982f;
            sHandle.m_fEndAngle = 0.7853982f;
            sHandle.m_nSegments = 32;
            sHandle.m_fSize = 1.0f;
            sHandle.m_fWorldDragScale = -500.0f;
            sHandle.m_fPixelDragScale = -5000.0f;
        }
    }
    // The handles are up to date.
    SetState(c_uiStateComputed, false);
}
