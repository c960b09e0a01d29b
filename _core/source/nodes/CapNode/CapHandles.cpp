// The cap's seven arc handles of node edit mode, all at its offset point over the centre of the end it closes:
// "Angle", two "Slope", "Displacement", "Offset", "Lip thickness" and "Lip height".
#include "nodes/CapNode/CapNode.h"

#include "nodes/core/ManipulatorHandle.h"
#include "oxacommon/OxaSysApp.h"

namespace
{
// How each handle's frame comes from the base frame: a turn about Z by (a0 + sign x a) degrees (a the angle in
// degrees), skipped when it is 0, then an optional turn of 90 degrees about Y or Z.
enum class ECapHandleFinal
{
    eNone,
    eY90,
    eZ90
};

struct SCapHandleRow
{
        const char* szLabel;
        int nRecord;
        float fInner, fOuter;
        float fStart, fEnd;
        int nStyle;
        // UpdateHandles writes this one value to both the world and the pixel drag scale.
        float fDrag;
        // The turn is fZBase + fZSign * a: at a cap angle of 0.25, a is 90, so a row with base 90
        // and sign -1 gets no turn and one with base 0 gets -90 degrees.
        float fZBase;  // the fixed part of the turn about Z
        float fZSign;  // how the angle enters it
        ECapHandleFinal eFinal;
        bool bSecondFlag;
};

// A row's number is its handle's place after m_nFirstManipulator. The length is c_nHandleCount, so
// a count raised without a new row leaves a zeroed row with a null label. Both "Slope" rows edit
// one record from mirrored arcs; "Displacement" and "Offset" share the gap between them and are
// kept apart by their radii, 2.52 to 3.06 against 2.16 to 2.43.
constexpr SCapHandleRow c_asCapHandles[CCapNode::c_nHandleCount] = {
    {"Angle", eCapRecordCapAngle, 2.16f, 2.7f, -0.7853982f, 0.7853982f, 24, 500.0f, 0.0f, -1.0f,
     ECapHandleFinal::eY90, false},
    {"Slope", eCapRecordCapSlope, 2.16f, 2.7f, 0.7853982f, 1.4137167f, 24, -250.0f, 90.0f, -1.0f,
     ECapHandleFinal::eNone, false},
    {"Slope", eCapRecordCapSlope, 2.16f, 2.7f, 1.7278761f, 2.3561945f, 24, -250.0f, 90.0f, -1.0f,
     ECapHandleFinal::eNone, false},
    {"Displacement", eCapRecordDisplacementAmount, 2.52f, 3.06f, 1.4765486f, 1.6650441f, 24, 500.0f, 90.0f, -1.0f,
     ECapHandleFinal::eNone, true},
    {"Offset", eCapRecordCapOffset, 2.16f, 2.43f, 1.4765486f, 1.6650441f, 24, 500.0f, 90.0f, -1.0f,
     ECapHandleFinal::eNone, true},
    {"Lip thickness", eCapRecordCapLipThickness, 0.9f, 1.44f, 2.9059732f, 3.3772123f, 12, -500.0f, 0.0f, -1.0f,
     ECapHandleFinal::eY90, true},
    {"Lip height", eCapRecordCapLipHeight, 0.9f, 1.44f, 0.45867252f, 1.0995576f, 24, 250.0f, 90.0f, -1.0f,
     ECapHandleFinal::eZ90, true},
};
} // namespace

void CCapNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    // Taken before the list grows, since it may already hold other handles; UpdateHandles finds
    // the cap's seven from this index.
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + c_nHandleCount);
    UpdateHandles(vecHandles);
}

void CCapNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    // Rewrites in place the slots that CreateManipulators added, so they must still stand at the
    // same index.
    UpdateHandles(vecHandles);
}

void CCapNode::UpdateHandles(std::vector<SManipulatorHandle>& vecHandles)
{
    SCapEnd sEnd;
    if (GetParentNode() == nullptr || GetOwner() == nullptr)
        return;
    // The result is not tested: the handles need the end ring's frame, not the owner's skin.
    ReadEnd(0, sEnd);
    if (sEnd.m_vecRings.empty())
        return;
    const SFrameVertex& E = sEnd.End();
    const float fOffset = GetEffectiveFloat(eCapRecordCapOffset);
    const float a = 360.0f * GetEffectiveFloat(eCapRecordCapAngle);
    // The offset counts in radii: radius 2 and offset 0.5 put the anchor 1 unit along the third
    // axis.
    const OxaVec3 vecAnchor = E.m_vecPosition + E.m_vecAxisC * (E.m_fRadius * fOffset);
    const OxaMatrix3 matBase = OxaMatrix3::FromColumns(E.m_vecAxisA, E.m_vecAxisB, E.m_vecAxisC);
    const int64_t nFirst = m_nFirstManipulator;
    const int64_t nSize = static_cast<int64_t>(vecHandles.size());
    for (int h = 0; h < c_nHandleCount; ++h)
    {
        const int64_t nIndex = nFirst + h;
        // Tested per handle, so those written before the first bad index keep their new values.
        if (nFirst < 0 || nIndex >= nSize)
        {
            if (g_pSysApp != nullptr)
                g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                 GetName().c_str(), static_cast<int>(nIndex));
            return;
        }
        const SCapHandleRow& sRow = c_asCapHandles[h];
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        // Starts from defaults, so no field that is not set below keeps an older value.
        sHandle = SManipulatorHandle();
        sHandle.m_nShape = 4;
        sHandle.m_pOwner = this;
        sHandle.m_pEditProperty = GetRecordEditProperty(sRow.nRecord);
        sHandle.m_nPropertyIndex = sRow.nRecord;
        // A fresh copy for each handle; turning matBase itself would add the turns up from row to
        // row.
        OxaMatrix3 matFrame = matBase;
        const float fTurn = sRow.fZBase + sRow.fZSign * a;
        if (fTurn != 0.0f)
            matFrame.RotateZ(fTurn);
        if (sRow.eFinal == ECapHandleFinal::eY90)
            matFrame.RotateY(90.0f);
        else if (sRow.eFinal == ECapHandleFinal::eZ90)
            matFrame.RotateZ(90.0f);
        sHandle.m_matFrame = matFrame;
        sHandle.m_vecPosition = vecAnchor;
        sHandle.m_strLabel = sRow.szLabel;
        sHandle.m_fInnerRadius = sRow.fInner;
        sHandle.m_fOuterRadius = sRow.fOuter;
        sHandle.m_fStartAngle = sRow.fStart;
        sHandle.m_fEndAngle = sRow.fEnd;
        sHandle.m_nSegments = sRow.nStyle;
        sHandle.m_fWorldDragScale = sRow.fDrag;
        sHandle.m_fPixelDragScale = sRow.fDrag;
        sHandle.m_bUsePixelTravel = true;
        sHandle.m_bFixedDragAxis = sRow.bSecondFlag;
        sHandle.m_fSize = 1.8f;
        sHandle.m_fLineWidth = 0.027f;
    }
    // Reached only when all seven handles are written; the earlier returns leave the state as it
    // was.
    SetState(c_uiStateComputed, false);
}
