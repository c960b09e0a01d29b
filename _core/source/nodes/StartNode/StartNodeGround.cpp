// The root node's ground: the disc of the tree's radius, lowered by the sink and turned by the roll (a roll of 1
// is half a turn), its skins and vertex-buffer hook, the frames it hands to the trunks, its ray and surface
// queries, colour and wind values, the fading rings and the three handles.
#include <GL/glew.h>

#include "nodes/StartNode/StartNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/RingSkins.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Roll values are multiplied by this directly, so a roll of 1 is pi radians; angle fractions,
// where 1 is a full turn, are multiplied by twice this.
constexpr float c_fStartPi = std::numbers::pi_v<float>;
// The ground's wind values, the floats 0x424A0A23 and 0x38D1B717.
constexpr float c_fGroundWindLarge = 50.5099f;
constexpr float c_fGroundWindSmall = 0.0001f;
const OxaVec3 c_vecStartUp(0.0f, 0.0f, 1.0f);

// The hit on the ground plane (points whose up component is -fSink) along the ray, t > 0; false when the
// ray is parallel to the plane or points away from it.
bool HitStartGroundPlane(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, float fSink, OxaVec3& vecHit)
{
    // The direction need not have unit length: t counts multiples of it, and the factor cancels
    // out in the hit point.
    const float fFacing = Dot(vecDirection, c_vecStartUp);
    if (fFacing == 0.0f)
        return false;
    // Solves origin.z + t * direction.z = -fSink. With the origin 10 up, a sink of 2 and a
    // direction of (0, 0, -1), t is -(2 + 10) / -1 = 12 and the hit lies at -2.
    const float t = -(fSink + Dot(vecOrigin, c_vecStartUp)) / fFacing;
    // Written as a negated test so that a NaN t is refused as well. An origin lying exactly on the
    // plane gives t = 0 and counts as a miss.
    if (!(t > 0.0f))
        return false;
    vecHit = vecOrigin + vecDirection * t;
    return true;
}

// Writes the position, the constant ground axes and the first two texture coordinates. The other
// fields of sVertex keep what the caller had in them.
void FillStartGroundHit(const OxaVec3& vecHit, SSkinVertex& sVertex)
{
    sVertex.in_vPosition = OxaVec4(vecHit.x, vecHit.y, vecHit.z, 1.0f);
    sVertex.in_vNormal = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
    sVertex.in_vTangent = OxaVec3(0.0f, 1.0f, 0.0f);
    sVertex.in_vBinormal = OxaVec4(1.0f, 0.0f, 0.0f, 0.0f);
    sVertex.in_vTexCoords.x = 0.0f;
    sVertex.in_vTexCoords.y = 0.0f;
}
} // namespace

// A radius of 50 gives 500 and is raised to 992, 120 gives 1200, and 2000 gives 20000 and is cut
// to 16384. The skins and the fading rings both take their count from here, so their vertices fall
// at the same angles.
int CStartNode::GetGroundSegmentCount(float fRadius)
{
    // A radius that is not a finite number counts as 0; a huge one is capped.
    const float fTenths = std::isfinite(fRadius) ? 10.0f * fRadius : 0.0f;
    // The cap is tested while the value is still a float, because converting a float too large for
    // int is undefined. It also catches a finite radius whose product with 10 overflows to
    // infinity.
    if (!(fTenths < static_cast<float>(c_nMaxGroundSegments)))
        return c_nMaxGroundSegments;
    return std::max(static_cast<int>(fTenths), c_nMinGroundSegments);
}

// GetVertexColorAtAnchor makes the same choices in the same order but returns fractions; change
// the two together, or the ground and what asks for its colour at an anchor will disagree.
uint32_t CStartNode::GetGroundColor() const
{
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel && pModel->m_bComputeVertexColors)
    {
        // Adding 0.5 before the cut to an integer rounds to the nearest byte, and the clamp keeps
        // settings outside 0 to 1 from spilling into the neighbouring channel.
        const auto toByte = [this](int nRecord) {
            const float fByte = std::clamp(GetNodeEffectiveFloat(*this, nRecord) * 255.0f + 0.5f, 0.0f, 255.0f);
            return static_cast<uint32_t>(fByte);
        };
        // Red sits in the lowest byte and alpha, fully opaque, in the highest: the colour (1, 0.5,
        // 0) packs to 0xFF0080FF.
        return toByte(eRecordVertexColorRed) | toByte(eRecordVertexColorGreen) << 8 |
               toByte(eRecordVertexColorBlue) << 16 | 0xFF000000u;
    }
    // Without computed colours the ground is opaque black, or opaque blue for the Lumberyard wind
    // type, since blue is the third byte.
    return pModel && pModel->m_sWindConfig.Type == eWindTypeLumberyard ? 0xFFFF0000u : 0xFF000000u;
}

// pWind must have room for twelve floats; all of them are overwritten on each call.
void CStartNode::GetGroundWindValues(float* pWind)
{
    float p = 0.0f;
    float q = 0.0f;
    float r = 0.0f;
    float s = 0.0f;
    // The type comes from the active tree window, whereas GetGroundColor reads the wind type of
    // the node's own model. Types other than the two tested below leave all values at zero.
    const int nWindType = g_pSysApp->GetActiveWindType();
    if (nWindType == eWindTypeVfx)
    {
        p = c_fGroundWindSmall;
        q = c_fGroundWindLarge;
        s = c_fGroundWindSmall;
    }
    else if (nWindType == eWindTypeGames)
    {
        r = c_fGroundWindLarge;
        s = c_fGroundWindLarge;
    }
    // For the Vfx type this comes out as four equal triples (small, large, 0). For the Games type
    // the large value stands at indices 8 and 9 alone and the rest are 0.
    const float afWind[12] = {p, q, 0.0f, p, q, 0.0f, p, q, r, s, q, 0.0f};
    std::copy(afWind, afWind + 12, pWind);
}

// The first two axes turn within their own plane and the third is kept. A roll of 0.5 is a quarter
// turn: the new X axis is the old Y and the new Y is the old X negated.
OxaMatrix3 CStartNode::GetRolledFrame() const
{
    const float fRoll = GetNodeEffectiveFloat(*this, eRecordShapeRoll);
    if (fRoll == 0.0f)
        return m_matFrame;
    const float fAngle = fRoll * c_fStartPi;
    const OxaVec3 vecX = m_matFrame.GetColumn(0);
    const OxaVec3 vecY = m_matFrame.GetColumn(1);
    return OxaMatrix3::FromColumns(vecX * std::cos(fAngle) + vecY * std::sin(fAngle),
                                   vecY * std::cos(fAngle) - vecX * std::sin(fAngle), m_matFrame.GetColumn(2));
}

// The order matters: the radius must be stored before BuildGroundSkins, which reads m_fRadius for
// both the segment count and the ring. m_pCage must exist by the time this is called.
bool CStartNode::ComputePlacement()
{
    SetState(c_uiStateValidPosition, true);
    m_nPlacementMarker = 0;
    m_fRadius = GetEffectiveSizeScalar() * GetNodeEffectiveFloat(*this, eRecordShapeRadius);
    // An infinite or NaN radius becomes 0, which AddToVertexBuffer takes as nothing to draw.
    if (!std::isfinite(m_fRadius))
        m_fRadius = 0.0f;
    BuildGroundSkins();
    m_pCage->ComputePlacement();
    return true;
}

void CStartNode::BuildGroundSkins()
{
    const int n = GetGroundSegmentCount(m_fRadius);
    // One vertex more than there are segments, because the last repeats the place of the first to
    // close the circle. At the smallest count, 992, there are 1024 segments and 1025 ring
    // vertices.
    const uint32_t uiRing = static_cast<uint32_t>(n + 33); // ring vertices 0 ... N + 32
    const float fSink = GetNodeEffectiveFloat(*this, eRecordShapeSink);
    const float fRoll = GetNodeEffectiveFloat(*this, eRecordShapeRoll);
    const OxaVec3 vecX = m_matFrame.GetColumn(0);
    const OxaVec3 vecY = m_matFrame.GetColumn(1);
    const OxaVec3 vecZ = m_matFrame.GetColumn(2);
    float afWind[12];
    GetGroundWindValues(afWind);
    const uint32_t uiColor = GetGroundColor();

    // Every ground vertex shares all attributes but the position; the normal's w and the pick index stay.
    const auto setGroundVertex = [&](SSkinVertex& sVertex, const OxaVec3& vecPos) {
        sVertex.in_vPosition = OxaVec4(vecPos.x, vecPos.y, vecPos.z, 1.0f);
        // The w component is read back from the vertex itself, so whatever it held before survives
        // the assignment.
        sVertex.in_vNormal = OxaVec4(0.0f, 0.0f, 1.0f, sVertex.in_vNormal.w);
        sVertex.in_vBinormal = OxaVec4(0.0f, 1.0f, 0.0f, 0.0f);
        sVertex.in_vTangent = OxaVec3(1.0f, 0.0f, 0.0f);
        sVertex.in_vTexCoords = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        sVertex.in_vLodData = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        sVertex.SetWindData(afWind);
        sVertex.in_vAnchor = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        sVertex.in_vColor = uiColor;
    };
    const float fSegments = static_cast<float>(n + 32);
    const auto ringPoint = [&](uint32_t k) {
        // The bracket is a fraction of a turn, and half the roll is added because a roll of 1 is
        // half a turn. Ring vertex 0 therefore lies at the roll angle, which is where the
        // outline's marker line ends.
        const float fAngle = 2.0f * c_fStartPi * (static_cast<float>(k) / fSegments + fRoll * 0.5f);
        return vecX * (m_fRadius * std::cos(fAngle)) + vecY * (m_fRadius * std::sin(fAngle)) - vecZ * fSink;
    };
    // The outline's radius from the centre to the first ring vertex shows the roll.
    BuildRingSkins(m_sOutlineSkin, m_sDiscSkin, uiRing, ringPoint, OxaVec3(0.0f, 0.0f, -fSink), setGroundVertex);
}

// Adds the two ground skins once per fill. The in-buffer state stops a repeat unless the caller
// asks for a full refill.
void CStartNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if (TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) || IsHiddenOrConcealed() || !m_pGenerator ||
        m_pGenerator->IsHiddenOrConcealed())
        return;
    // While placement or geometry is dirty the skins may still describe older settings, so they
    // are held back until they have been rebuilt.
    if (m_fRadius == 0.0f || TestState(c_uiStatePlacementDirty | c_uiStateGeometryDirty))
        return;
    // Nodes are dealt out over the slots by index: with 4 slots, node 6 belongs to slot 2. A count
    // of 0 or less switches the sharing off and also avoids a division by zero.
    if (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot)
        return;
    // The skins are passed by address and are members that BuildGroundSkins refills in place.
    m_pGenerator->AddSkinToVertexBuffer(16, -1, nSlot, nLod, nSlot, 0, &m_sOutlineSkin, 0, 0, 0);
    m_pGenerator->AddSkinToVertexBuffer(17, -1, nSlot, nLod, nSlot, 0, &m_sDiscSkin, 0, 0, 0);
    // Set after both skins are handed over. A node turned away by one of the tests above does not
    // gain the state, so a later call can still add it.
    SetState(c_uiStateInVertexBuffer, true);
}

void CStartNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    m_pCage->DrawOverlay(bFlag, nLod, nValue, pView);
    CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

// fStartPercent is the fraction of the radius and fAngle the fraction of a turn. With radius 10,
// sink 1, roll 0.5, fStartPercent 0.5 and fAngle 0.25, fPhi is pi and the place is (-5, 0, -1). It
// is measured in world axes from the origin.
bool CStartNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                               float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                               SWeldPoint* /*pWeldPoint*/, uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/,
                               int /*nMode*/)
{
    const float fSink = GetNodeEffectiveFloat(*this, eRecordShapeSink);
    const float fPhi = 2.0f * c_fStartPi * fAngle + GetNodeEffectiveFloat(*this, eRecordShapeRoll) * c_fStartPi;
    vecPos = OxaVec3(m_fRadius * fStartPercent * std::cos(fPhi), m_fRadius * fStartPercent * std::sin(fPhi), -fSink);
    // The trunk faces along the circle: a quarter turn on from the direction of its place.
    const float fTheta = fPhi + 0.5f * c_fStartPi;
    // The first axis runs along the circle, the second points back to the centre and the third is
    // world up, so trunks stand upright wherever they are placed.
    matFrame = OxaMatrix3::FromColumns(OxaVec3(std::cos(fTheta), std::sin(fTheta), 0.0f),
                                       OxaVec3(-std::sin(fTheta), std::cos(fTheta), 0.0f), c_vecStartUp);
    matAttachFrame = matFrame;
    fDistance = 0.0f;
    fAttachRadius = -1.0f;
    return true;
}

// Passes fPosition on as the fraction of the radius and fRoll as the fraction of a turn. The
// attachment frame, distance and radius are dropped, and vecExtra is left untouched.
bool CStartNode::EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& /*vecExtra*/,
                                     float fPosition, float fRoll)
{
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    return EvaluateFrame(nAnchorIndex, vecPoint, matFrame, matAttach, fDistance, fPosition, fRoll, fRadius, nullptr, 0,
                         nullptr, 0);
}

bool CStartNode::RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                               SSkinVertexData& /*sData*/, uint32_t /*uiSeedId*/, int* /*pHintTriangle*/,
                               float /*fLodFraction*/, float /*fMaxDistance*/)
{
    OxaVec3 vecHit;
    // The test is against the endless plane, so a hit outside the disc's rim counts too, and
    // fMaxDistance does not limit it. On a miss sVertex is unchanged.
    if (!HitStartGroundPlane(vecOrigin, vecDirection, GetNodeEffectiveFloat(*this, eRecordShapeSink), vecHit))
        return false;
    FillStartGroundHit(vecHit, sVertex);
    return true;
}

bool CStartNode::RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                     OxaMatrix3& matFrame)
{
    const float fSink = GetNodeEffectiveFloat(*this, eRecordShapeSink);
    OxaVec3 vecHit;
    // Reversing the direction flips the sign of t, so at most one of the two tries can succeed.
    // Both fail when the ray is parallel to the plane or starts on it.
    if (!HitStartGroundPlane(vecOrigin, vecDirection * -1.0f, fSink, vecHit) &&
        !HitStartGroundPlane(vecOrigin, vecDirection, fSink, vecHit))
        return false;
    FillStartGroundHit(vecHit, sVertex);
    // The ground's normal is world up everywhere, so the frame is the identity and carries no
    // roll.
    matFrame.SetIdentity();
    return true;
}

bool CStartNode::MapToSurface(const OxaVec3& vecPoint, float& fDistanceFraction, float& fAngleFraction,
                              float& fThird) const
{
    // The outputs get their failure values first, so each early return below leaves them defined.
    fThird = 0.0f;
    fDistanceFraction = -1.0f;
    fAngleFraction = 0.0f;
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    if (!pModel || (pModel->m_uiDrawFlags & CTreeModel::c_uiDrawSurfaceMapping) == 0)
        return false;
    const OxaVec3 vecOffset = vecPoint - OxaVec3(0.0f, 0.0f, -GetNodeEffectiveFloat(*this, eRecordShapeSink));
    // This is the distance in space, not along the ground: a point 3 across and 4 above the centre
    // is 5 away, which is a fraction of 0.5 for a radius of 10.
    const float fDistance = vecOffset.Length();
    // Because the distance must be below the radius, a radius of 0 fails here and the division
    // further down cannot be by zero.
    if (!(fDistance < m_fRadius))
        return false;
    OxaMatrix3 matInverse = GetRolledFrame();
    matInverse.Invert();
    // The first two columns of the inverse, with the frame's axes stored one after another.
    const OxaVec3 vecA0(matInverse[0], matInverse[3], matInverse[6]);
    const OxaVec3 vecA1(matInverse[1], matInverse[4], matInverse[7]);
    fDistanceFraction = fDistance / m_fRadius;
    // The inverse takes the roll out, so the angle is counted from the rolled X axis. The result
    // runs from -0.5 to 0.5: three quarters of a turn comes back as -0.25, not 0.75.
    fAngleFraction = std::atan2(Dot(vecOffset, vecA1), Dot(vecOffset, vecA0)) / (2.0f * c_fStartPi);
    return true;
}

void CStartNode::GetGroundPlane(OxaVec3& vecNormal, float& fOffset) const
{
    vecNormal = c_vecStartUp;
    // The sink counts downwards, so points p on the plane satisfy Dot(p, vecNormal) + fOffset = 0.
    fOffset = GetNodeEffectiveFloat(*this, eRecordShapeSink);
}

OxaVec3 CStartNode::GetVertexColorAtAnchor(int /*nAnchorIndex*/, bool /*bEndPlacement*/, const OxaVec3& /*vecPos*/,
                                           float /*fPosition*/) const
{
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel && pModel->m_bComputeVertexColors)
        return OxaVec3(GetNodeEffectiveFloat(*this, eRecordVertexColorRed),
                       GetNodeEffectiveFloat(*this, eRecordVertexColorGreen),
                       GetNodeEffectiveFloat(*this, eRecordVertexColorBlue));
    if (pModel && pModel->m_sWindConfig.Type == eWindTypeLumberyard)
        return OxaVec3(0.0f, 0.0f, 1.0f);
    return OxaVec3(0.0f, 0.0f, 0.0f);
}

// pWindData needs room for twelve floats. The ground reports zero levels and the same values for
// each anchor and position.
void CStartNode::GetWindData(float* pWindData, int /*nAnchorIndex*/, int /*nChildIndex*/, int& nLevels, bool /*bFlag*/,
                             float /*fPosition*/) const
{
    nLevels = 0;
    GetGroundWindValues(pWindData);
}

void CStartNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    // The start is kept as an index, not a pointer, because growing the vector may move its
    // elements. It must be taken before the resize.
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + 3);
    UpdateManipulators(vecHandles, nullptr);
}

void CStartNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    struct SStartHandleRow
    {
            const char* szLabel;
            bool bSideways; // the frame (-Z', Y', X') instead of (X', Y', Z')
            float fWorldDragScale;
            float fPixelDragScale;
            bool bUsePixelTravel;
            int nPropertyIndex;
            float fInnerRadius, fOuterRadius, fStartAngle, fEndAngle;
            bool bFixedDragAxis;
    };
    // The row order fixes each handle's index after m_nFirstManipulator. The arcs are in radians,
    // 0.31415927 being 18 degrees and 1.0995574 being 63, and the radius ranges do not overlap, so
    // the three handles stay apart.
    static const SStartHandleRow s_asRows[3] = {
        {"Radius", true, 0.0f, 1.0f, false, eRecordShapeRadius, 1.6f, 1.9f, -0.31415927f, 0.31415927f, true},
        {"Roll", true, 0.0f, -500.0f, true, eRecordShapeRoll, 1.0f, 1.5f, -1.0995574f, 1.0995574f, false},
        {"Sink", false, -5.0f, 1.0f, false, eRecordShapeSink, 0.5f, 0.8f, 1.0995574f, 2.0420351f, true},
    };
    // The rolled frame makes the handles turn together with the disc when the roll changes.
    const OxaMatrix3 matRolled = GetRolledFrame();
    const OxaVec3 vecX = matRolled.GetColumn(0);
    const OxaVec3 vecY = matRolled.GetColumn(1);
    const OxaVec3 vecZ = matRolled.GetColumn(2);
    const OxaVec3 vecPos = m_vecPos - OxaVec3(0.0f, 0.0f, GetNodeEffectiveFloat(*this, eRecordShapeSink));
    for (int i = 0; i < 3; ++i)
    {
        const int nIndex = m_nFirstManipulator + i;
        // Guards against a handle list that no longer holds this node's three entries, for
        // instance one rebuilt without CreateManipulators. The remaining handles are given up too.
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= vecHandles.size())
        {
            g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n", GetName().c_str(),
                             nIndex);
            return;
        }
        const SStartHandleRow& sRow = s_asRows[i];
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        sHandle.m_nShape = 4;
        sHandle.m_pOwner = this;
        sHandle.m_pEditProperty = nullptr;
        // Both forms are right-handed: in the sideways one the third axis is the rolled X, since
        // -Z cross Y is X.
        sHandle.m_matFrame = sRow.bSideways ? OxaMatrix3::FromColumns(vecZ * -1.0f, vecY, vecX)
                                            : OxaMatrix3::FromColumns(vecX, vecY, vecZ);
        sHandle.m_vecPosition = vecPos;
        sHandle.m_fSize = 1.0f;
        // 0 keeps the handle's world drag scale as it was.
        if (sRow.fWorldDragScale != 0.0f)
            sHandle.m_fWorldDragScale = sRow.fWorldDragScale;
        sHandle.m_fPixelDragScale = sRow.fPixelDragScale;
        sHandle.m_bUsePixelTravel = sRow.bUsePixelTravel;
        sHandle.m_nPropertyIndex = sRow.nPropertyIndex;
        sHandle.m_strLabel = sRow.szLabel;
        sHandle.m_fInnerRadius = sRow.fInnerRadius;
        sHandle.m_fOuterRadius = sRow.fOuterRadius;
        sHandle.m_nSegments = 24;
        sHandle.m_fStartAngle = sRow.fStartAngle;
        sHandle.m_fEndAngle = sRow.fEndAngle;
        sHandle.m_bFixedDragAxis = sRow.bFixedDragAxis;
        sHandle.m_fLineWidth = 0.015f;
    }
}

void CStartNode::DrawFadeOverlay(float fFromA, float fFromB, float fCenter, float fWidth, float fSharpness,
                                 int nEnabled, bool bSuppressed)
{
    if (nEnabled == 0 || bSuppressed || IsHiddenOrConcealed() || (m_pGenerator && m_pGenerator->IsHiddenOrConcealed()))
        return;
    const int n = GetGroundSegmentCount(m_fRadius);
    // Maps the sharpness to a power: 1 gives 0, an even strength across the whole width; 0.5 gives
    // about 1, a straight fade; 0 gives 50, a very narrow peak.
    const float fExponent = 50.0f - 50.0f * std::pow(fSharpness, 0.0291473f);
    const float fSink = GetNodeEffectiveFloat(*this, eRecordShapeSink);
    const float fRoll = GetNodeEffectiveFloat(*this, eRecordShapeRoll);
    const OxaVec3 vecX = m_matFrame.GetColumn(0);
    const OxaVec3 vecY = m_matFrame.GetColumn(1);
    const OxaVec3 vecZ = m_matFrame.GetColumn(2);
    const auto alphaAt = [&](float t) {
        const float fOff = std::fabs(fCenter - t);
        // The comparison also keeps a width of 0 from reaching the division. With centre 0.5,
        // width 0.25 and a power of 1, t = 0.625 is halfway out and gets an alpha of 0.5.
        return fWidth > fOff ? std::pow(1.0f - fOff / fWidth, fExponent) : 0.0f;
    };
    // Saves the enable flags, so the two glEnable calls below are undone by glPopAttrib.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glDepthRange(0.0, 1.0);
    // The rings lie in the same plane as the ground disc. The negative offset pulls them towards
    // the viewer in depth, so the two do not flicker through each other.
    glPolygonOffset(-2.0f, -4.0f);
    const float fSegments = static_cast<float>(n + 32);
    for (int i = 0; i < 20; ++i)
    {
        const float t0 = static_cast<float>(i) / 19.0f;
        const float t1 = static_cast<float>(i + 1) / 19.0f;
        const float fAlpha0 = alphaAt(t0);
        const float fAlpha1 = alphaAt(t1);
        const float fRadius0 = (t0 * (fFromB - fFromA) + fFromA) * m_fRadius;
        const float fRadius1 = (t1 * (fFromB - fFromA) + fFromA) * m_fRadius;
        glBegin(GL_TRIANGLE_STRIP);
        // The end is inclusive: the last pair of points falls on the first and closes the strip.
        for (int j = 0; j <= n + 32; ++j)
        {
            // The same angle formula as the ring in BuildGroundSkins, so the bands follow the
            // edges of the disc's polygon.
            const float fPhi = 2.0f * c_fStartPi * (static_cast<float>(j) / fSegments + fRoll * 0.5f);
            const OxaVec3 vecDir = vecX * std::cos(fPhi) + vecY * std::sin(fPhi);
            const OxaVec3 vecInner = vecDir * fRadius0 - vecZ * fSink;
            const OxaVec3 vecOuter = vecDir * fRadius1 - vecZ * fSink;
            // Inner and outer points carry different alphas, and OpenGL blends between them across
            // the band. Blending is not switched on here, so the fade relies on the caller's
            // state.
            glColor4f(0.616f, 0.753f, 0.447f, fAlpha0);
            glVertex3f(vecInner.x, vecInner.y, vecInner.z);
            glColor4f(0.616f, 0.753f, 0.447f, fAlpha1);
            glVertex3f(vecOuter.x, vecOuter.y, vecOuter.z);
        }
        glEnd();
    }
    glPopAttrib();
}
