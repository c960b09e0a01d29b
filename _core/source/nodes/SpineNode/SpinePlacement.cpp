// The spine node's placement on its parent and the preparation of its generated path: length, radii, weld
// length, the bifurcation decision with its jitter, the random sequences and the fork index; the walk and
// its ending are in SpinePath.cpp.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
constexpr int32_t c_nSpineMessageDeprecated = 105;

// The node's edit of a record, or null.
const SNodeEdit* SpineEdit(const CSpineNode& node, int nRecord)
{
    return FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
}

float SpineFloat(const CSpineNode& node, int nRecord)
{
    return GetNodeEffectiveFloat(node, nRecord);
}

bool SpineBool(const CSpineNode& node, int nRecord)
{
    return GetNodeEffectiveBool(node, nRecord);
}

// The integer value with its integer edit offset, in 64 bits: both come from files.
int64_t SpineIntWithOffset(const CSpineNode& node, int nRecord, int64_t& nOffset)
{
    // The offset is handed back apart from the value because callers treat the two differently:
    // SeedCursor clamps the seed before the offset is added, while the accuracy is simply summed.
    // A record without an edit gives an offset of 0.
    const SNodeEdit* pEdit = SpineEdit(node, nRecord);
    nOffset = pEdit ? pEdit->nOffset : 0;
    return node.m_pPropertyValues[nRecord].nValue;
}
} // namespace

// Turns a seed and its edit offset into a start position in the random table, from 0 to
// RandomTableSize - 2. The same pair gives the same position, so a tree is repeatable.
unsigned CSpineNode::SeedCursor(int64_t nSeed, int64_t nOffset)
{
    // The declared maximum 2147483648 is no int32: seeds are kept within [0, 2147483647].
    const int64_t nClamped = std::clamp<int64_t>(nSeed, 0, 2147483647);
    const int64_t nModulus = static_cast<int64_t>(RandomTableSize) - 1;
    // The offset is added after the clamp, so the sum can be negative, and the C++ remainder keeps
    // that sign. Seed 0 with offset -3 leaves -3, which the next line lifts to nModulus - 3.
    const int64_t nRest = (nClamped + nOffset) % nModulus;
    return static_cast<unsigned>(nRest < 0 ? nRest + nModulus : nRest);
}

bool CSpineNode::ComputePlacement()
{
    if (m_pGenerator)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nSpineMessageDeprecated,
                      static_cast<CGrovanithBaseObject*>(this));
    // Both states are dropped before anything is tried, so a node that fails on the way cannot
    // return the answer of an earlier call.
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    // The weld point is created on first need and reused later; PlaceOnParent gets null while none
    // exists.
    if (!m_pWeld && SpineBool(*this, eSpineRecordBranchWeldingEnabled))
        m_pWeld = std::make_unique<SWeldPoint>();
    OxaBox boxLocal = GetBoundingBox();
    if (PlaceOnParent(m_pWeld.get()))
    {
        m_vecStartDirection = OxaVec3(m_matFrame[3], m_matFrame[4], m_matFrame[5]); // the Y row
        // A drawn curve that gives no path keeps the node's previous one, with its lengths.
        if (m_pHandDrawn)
            ComputeHandDrawnSpine();
        else
        {
            // ComputeGeneratedSpine can return before it sets either length, so they are zeroed
            // here to keep a culled or rejected node from carrying old ones.
            m_fTotalLength = 0.0f;
            m_fLength = 0.0f;
            ComputeGeneratedSpine();
        }
        // Building the path can itself withdraw the valid position, for example on a length of 0,
        // so the state is tested again after it.
        if (!TestState(c_uiStateValidPosition))
            boxLocal = OxaBox();
    }
    else
    {
        RemoveSpine();
        boxLocal = OxaBox();
    }
    SetBoundingBox(boxLocal);
    return TestState(c_uiStateValidPosition);
}

float CSpineNode::ComputeSpineLength() const
{
    const float fAbsolute = std::max(std::fabs(SpineFloat(*this, eSpineRecordSpineLength)), 0.0f);
    const CNode* pParent = GetParentNode();
    if (GetNodeEffectiveOption(*this, eSpineRecordSpineLengthStyle) == 1 && pParent)
    {
        const float fParentScale = pParent->GetEffectiveSizeScalar();
        // The result is free of the parent's scale, because ComputeGeneratedSpine multiplies it by
        // this node's own. A parent of length 10 and scale 2 with a percent value of 0.5 gives
        // 2.5. A parent scale of 0 gives 0, which leaves the node out.
        float fLength = fParentScale != 0.0f ? pParent->GetLength() *
                                                   std::fabs(SpineFloat(*this, eSpineRecordSpineLengthPercent)) /
                                                   fParentScale
                                             : 0.0f;
        if (SpineBool(*this, eSpineRecordSpineLimitLength))
            fLength = std::min(fAbsolute, fLength);
        return fLength;
    }
    return fAbsolute;
}

// Returns the first start radius and stores the second in m_fStartRadius2, as the parent's two
// attach radii may differ. An attach radius of -1 means there is none.
float CSpineNode::ComputeStartRadius()
{
    float fRadius = SpineFloat(*this, eSpineRecordBranchRadius);
    float fRadius2 = fRadius;
    const float fParent1 = m_fAttachRadius;
    const float fParent2 = m_fAttachRadius2;
    if (fParent1 != -1.0f && fParent1 != 0.0f && GetNodeEffectiveOption(*this, eSpineRecordBranchRadiusStyle) == 1)
    {
        // In the relative style the record is a fraction of the parent's radius: 0.5 on attach
        // radii 4 and 2 with size 1 gives 2 and 1. The size is the local scalar plus its placement
        // edit, not the effective scalar of the absolute style.
        const float fSize = m_fLocalSizeScalar + GetPlacementOffset(ePlacementEditSizeScalar);
        fRadius2 = fRadius * fParent2 * fSize;
        fRadius = fParent1 * fRadius * fSize;
    }
    else
    {
        fRadius *= GetEffectiveSizeScalar();
        fRadius2 = fRadius;
    }
    const bool bClamp = SpineBool(*this, eSpineRecordBranchClampRadius);
    // The clamp only lowers a radius. An attach radius of 0 takes part and forces 0, while -1 is
    // skipped.
    if (fParent1 >= 0.0f && bClamp)
        fRadius = std::min(fRadius, fParent1);
    if (fParent2 >= 0.0f && bClamp)
        fRadius2 = std::min(fRadius2, fParent2);
    m_fStartRadius2 = fRadius2;
    return fRadius;
}

// Decides on welding and its length; m_fTotalLength must be set before. An edit offset of 1 forces
// welding on, 0 leaves it to the record, and any other value turns it off. m_fWeldLength is left
// untouched when welding is off, so test c_uSpineWelded before reading it.
void CSpineNode::ComputeWeldLength()
{
    const SNodeEdit* pEdit = SpineEdit(*this, eSpineRecordBranchWeldingEnabled);
    const int32_t nOverride = pEdit ? pEdit->nOffset : 0;
    const bool bWelding =
        nOverride == 1 || (nOverride == 0 && m_pPropertyValues[eSpineRecordBranchWeldingEnabled].nValue != 0);
    if ((nOverride != 0 && nOverride != 1) || !bWelding || !SpineBool(*this, eSpineRecordGeometryTypesBranch))
    {
        m_uiSpineFlags &= static_cast<uint8_t>(~c_uSpineWelded);
        return;
    }
    m_uiSpineFlags |= c_uSpineWelded;
    const float fParent2 = m_fAttachRadius2;
    if (GetNodeEffectiveOption(*this, eSpineRecordBranchWeldingStyle) >= 1)
    {
        const float fAngle = SpineFloat(*this, eSpineRecordSpineStartAngle);
        // The bend is 0 at a start angle of 0.5 and 1 at 0 or 1, which stretches the weld by up to
        // 2.5 times. Ratio 1, parent radius 2 and angle 0.75 give a bend of 0.5 and a length of 2
        // * 2 * 1.375 = 5.5.
        const float fBend = 2.0f * std::fabs(fAngle - 0.5f);
        m_fWeldLength =
            2.0f * SpineFloat(*this, eSpineRecordBranchWeldingRatio) * fParent2 * (1.0f + 1.5f * fBend * fBend);
        return;
    }
    // The radius term is the one ComputeGeneratedSpine adds to m_fTotalLength, so both lengths
    // count from the same start.
    m_fWeldLength = GetEffectiveSizeScalar() * SpineFloat(*this, eSpineRecordBranchWeldingDistance) +
                    (fParent2 != -1.0f ? fParent2 / 0.85f : 0.0f);
    if (m_fWeldLength > m_fTotalLength)
        m_uiSpineFlags &= static_cast<uint8_t>(~c_uSpineWelded);
}

void CSpineNode::ComputeGeneratedSpine()
{
    // Results of the previous run are reset before the culling test, so a culled node ends with
    // empty paths and no fork.
    m_nBifurcationIndex = -1;
    m_uiSpineFlags &= static_cast<uint8_t>(~(c_uSpineBifurcated | c_uSpineBifurcationDrawn));
    m_uiSpineFlags |= c_uSpineGenerated;
    for (std::vector<SFrameVertex>& vecPoints : m_avecSpinePoints)
        vecPoints.clear();
    std::fill(std::begin(m_afCutParam), std::end(m_afCutParam), -1.0f);
    std::fill(std::begin(m_anStopIndex), std::end(m_anStopIndex), -1);
    if (TestState(c_uiStateCulledByGeneration))
        return;

    // Point count: at least 2, and bounded so that a file cannot ask for an endless path.
    int64_t nAccuracyOffset = 0;
    // Zero or negative accuracy becomes 2, which keeps the later division by nPoints - 1 away from
    // zero.
    const int64_t nAccuracy =
        std::max<int64_t>(SpineIntWithOffset(*this, eSpineRecordSegmentsAccuracy, nAccuracyOffset) + nAccuracyOffset, 2);
    int nPoints = static_cast<int>(std::min<int64_t>(nAccuracy, c_nMaxSpinePoints));
    if (nAccuracy > c_nMaxSpinePoints)
        g_pSysApp->Print("<warning>%s: \"Segments:Accuracy\" %lld is more than %d; %d points are used.\n",
                         GetName().c_str(), static_cast<long long>(nAccuracy), c_nMaxSpinePoints, c_nMaxSpinePoints);
    m_nPointCount = nPoints;

    // Bifurcation: a node override of 1 forks without a draw; no override or 0 lets the chance decide; any
    // other override keeps the node whole. The generator's own value is not consulted.
    int64_t nSeedOffset = 0;
    const int64_t nSeed = SpineIntWithOffset(*this, eSpineRecordBifurcationSeed, nSeedOffset);
    m_uiBifurcationCursor = SeedCursor(nSeed, nSeedOffset);
    const SNodeEdit* pForkEdit = SpineEdit(*this, eSpineRecordBifurcationBifurcated);
    const int32_t nForkOverride = pForkEdit ? pForkEdit->nOffset : 0;
    bool bBifurcate = nForkOverride == 1;
    if (nForkOverride == 0)
        bBifurcate = RandomTableDraw(m_uiBifurcationCursor) < SpineFloat(*this, eSpineRecordBifurcationChance);
    if (bBifurcate)
    {
        m_uiSpineFlags |= c_uSpineBifurcated | c_uSpineBifurcationDrawn;
        // The auxiliary value holds the bits of a float; a numeric conversion instead of the bit
        // cast would give another number.
        const float fRadiusVariance = std::bit_cast<float>(GetAuxPrimary(2));
        const float fAngleVariance = std::bit_cast<float>(GetAuxPrimary(1));
        const float r1 = RandomTableDraw(m_uiBifurcationCursor);
        const float r2 = RandomTableDraw(m_uiBifurcationCursor);
        const float r3 = RandomTableDraw(m_uiBifurcationCursor);
        const float r4 = RandomTableDraw(m_uiBifurcationCursor);
        // Maps a draw from 0..1 to plus or minus the variance: 0.75 with variance 0.2 gives 0.1.
        // The angles take r4 first and then r3; changing that order changes existing trees.
        m_afForkRadiusJitter[0] = (2.0f * r1 - 1.0f) * fRadiusVariance;
        m_afForkRadiusJitter[1] = (2.0f * r2 - 1.0f) * fRadiusVariance;
        m_afForkAngleJitter[0] = (2.0f * r4 - 1.0f) * fAngleVariance;
        m_afForkAngleJitter[1] = (2.0f * r3 - 1.0f) * fAngleVariance;
    }
    else
    {
        m_afForkAngleJitter[0] = m_afForkAngleJitter[1] = 0.0f;
    }

    const float fRadius = ComputeStartRadius();
    m_fStartRadius = fRadius;
    const float fTipProfile = EvaluateSpineProfile(eSpineRecordBranchRadius, 1.0f);
    const float fLength = ComputeSpineLength() * GetEffectiveSizeScalar();
    // A length or radius that is not finite would poison every point; it empties the node like a length of 0.
    if (!std::isfinite(fLength) || !std::isfinite(fRadius))
        g_pSysApp->Print("<warning>%s: the spine's length or radius is not a finite number; the node is left out.\n",
                         GetName().c_str());
    // Written as a negated comparison so that NaN is caught too. Clearing the state makes
    // ComputePlacement return false and store a default box.
    if (!(fLength > 0.0f) || !std::isfinite(fLength) || !std::isfinite(fRadius))
    {
        SetState(c_uiStateValidPosition, false);
        m_vecLods.clear();
        return;
    }
    m_fLength = fLength;
    const float fParent2 = m_fAttachRadius2;
    // The path gets an extra stretch that depends on the parent's radius: length 10 and radius 1.7
    // give 12.
    m_fTotalLength = fLength + (fParent2 != -1.0f ? fParent2 / 0.85f : 0.0f);

    ComputeStartFrame();

    PrepareSpineSteps();

    // Needs the total length from above and must precede the fork, which reads the weld flag and
    // length.
    ComputeWeldLength();

    if (bBifurcate)
    {
        float fSpot = SpineFloat(*this, eSpineRecordBifurcationSpot);
        // Moves the fork beyond the weld with a quarter to spare: weld 4 on total 10 turns a spot
        // of 0.3 into 0.5.
        if ((m_uiSpineFlags & c_uSpineWelded) && 1.25f * m_fWeldLength > fSpot * m_fTotalLength)
            fSpot = 1.25f * m_fWeldLength / m_fTotalLength;
        // With 10 points, spot 0.5 gives index 5 and spot 0.05 is raised to 2. The upper bound
        // wins, so a path of 2 points forks at 1.
        const float fIndex = std::min(static_cast<float>(nPoints - 1), std::max(fSpot * static_cast<float>(nPoints), 2.0f));
        m_nBifurcationIndex = static_cast<int32_t>(fIndex);
        m_fBifurcationSpot = fSpot;
        m_fHalfForkAngle = 0.5f * SpineFloat(*this, eSpineRecordBifurcationAngle);
    }

    m_fTipRadius = std::max(fRadius * fTipProfile, 0.0f);
    // n points span n - 1 steps: a total of 12 over 7 points gives steps of 2.
    m_fStepLength = m_fTotalLength / static_cast<float>(nPoints - 1);

    if (!WalkGeneratedSpine())
        return;
    ResolveBreaksAndForks();
}

// Sets the amounts and random cursors for the walk, so it must run before WalkGeneratedSpine. With
// perturbance off the amounts are 0, but the cursors are still set.
void CSpineNode::PrepareSpineSteps()
{
    if (SpineBool(*this, eSpineRecordSpinePerturbance))
    {
        m_fDisturbanceAngle = SpineFloat(*this, eSpineRecordSpineDisturbance) * 45.0f;
        m_fJinkAngle = SpineFloat(*this, eSpineRecordSpineJinkAmount) * 90.0f;
        m_fJinkFrequency = SpineFloat(*this, eSpineRecordSpineJinkFrequency);
    }
    else
    {
        m_fDisturbanceAngle = m_fJinkAngle = m_fJinkFrequency = 0.0f;
    }
    int64_t nDisturbanceOffset = 0;
    const int64_t nDisturbanceSeed = SpineIntWithOffset(*this, eSpineRecordSpineDisturbanceSeed, nDisturbanceOffset);
    m_uiDisturbanceCursor = SeedCursor(nDisturbanceSeed, nDisturbanceOffset);
    // 7·s in 64 bits: s may be near the int32 limit.
    const int64_t nSeedSum = std::clamp<int64_t>(nDisturbanceSeed, 0, 2147483647) + nDisturbanceOffset;
    // The product goes in as the offset with seed 0, because the seed argument would be clamped to
    // the int32 range. Seed 3 with offset 1 passes 28, while the disturbance cursor starts from 4.
    m_uiJinkCursor = SeedCursor(0, 7 * nSeedSum);

    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    m_nForceIterations = pModel ? pModel->m_sTimelineData.m_nForceIterations : 0;
}
