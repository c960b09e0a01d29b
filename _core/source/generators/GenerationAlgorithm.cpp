/*
 * Holds the operations the generation modes have in common: creating and listing a mode's
 * properties, seeding random cursors, building child placement records and culling them.
 * SeedCursors derives five cursors from the generation seed, and the placement helpers take them
 * by reference and draw from them. What a child receives therefore depends on the draws made
 * before it, so changing the order or number of draws changes the generated result. The properties
 * collected by KeepOwnProperty later answer whether a mode has changed and which rows it hides.
 * The placement helpers are const; the one member they can write is the atomic flag behind
 * ReportCountCapped.
 */
#include "generators/GenerationAlgorithm.h"

#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

CSplineProperty* CGenerationAlgorithm::AddCurve(const char* szName, const char* szDisplayName)
{
    // Kept in a local of the curve type, because KeepOwnProperty hands back the base type. A
    // refused curve is null here and reaches the caller as null, so a mode has to check what it
    // gets.
    CSplineProperty* pCurve = m_pGenerator->AddSplineProperty(szName);
    KeepOwnProperty(pCurve, szDisplayName);
    return pCurve;
}

OxaProperty* CGenerationAlgorithm::AddInteger(const char* szName, const char* szDisplayName)
{
    return KeepOwnProperty(m_pGenerator->AddProperty(szName, OxaProperty::eTypeInteger, true), szDisplayName);
}

OxaProperty* CGenerationAlgorithm::AddBoolean(const char* szName, const char* szDisplayName)
{
    return KeepOwnProperty(m_pGenerator->AddProperty(szName, OxaProperty::eTypeBoolean, true), szDisplayName);
}

OxaProperty* CGenerationAlgorithm::KeepOwnProperty(OxaProperty* pProperty, const char* szDisplayName)
{
    // A null must stay out of the list: IsAnyOwnPropertyChanged calls through the entries without
    // checking them.
    if (pProperty == nullptr)
        return nullptr;
    if (szDisplayName != nullptr)
        pProperty->SetDisplayName(szDisplayName);
    m_vecOwnProperties.push_back(pProperty);
    return pProperty;
}

void CGenerationAlgorithm::ClearStateFlags()
{
    m_bNodeRecompute = false;
    m_bRegeneration = false;
    m_bPropertyBarRefresh = false;
}

bool CGenerationAlgorithm::IsAnyOwnPropertyChanged() const
{
    // False for a mode that created no properties.
    return std::any_of(m_vecOwnProperties.begin(), m_vecOwnProperties.end(),
                       [](const OxaProperty* pProperty) { return pProperty->IsChanged(); });
}

// While the mode is current and generation is active, nothing is hidden. In the other cases the
// mode's own list decides, so a property of another mode, or null, gives false.
bool CGenerationAlgorithm::HidesOwnProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode) const
{
    if (bCurrentMode && !bGenerationInactive)
        return false;
    return std::find(m_vecOwnProperties.begin(), m_vecOwnProperties.end(), pProperty) != m_vecOwnProperties.end();
}

void CGenerationAlgorithm::StepWholeNumber(CSplineProperty* pCurve, bool bUp)
{
    if (pCurve == nullptr)
        return;
    // The cast truncates, so adding a half rounds values from 0 upwards: 2.4 gives 2 and 2.6 gives
    // 3. Stepping up from 2.6 therefore yields 4.
    const int k = static_cast<int>(pCurve->m_fValue + 0.5f);
    // Stepping down ends at 0: 3 becomes 2, 1 becomes 0, and 0 or a negative count also becomes 0.
    const int nNew = bUp ? k + 1 : (k >= 2 ? k - 1 : 0);
    pCurve->SetValue(static_cast<float>(nNew));
    ShowInPropertyPane(pCurve);
}

void CGenerationAlgorithm::ScaleValue(CSplineProperty* pCurve, float fFactor)
{
    if (pCurve == nullptr)
        return;
    // A value of 0 stays 0 under a finite factor, whereas StepWholeNumber can leave 0 again.
    pCurve->SetValue(pCurve->m_fValue * fFactor);
    ShowInPropertyPane(pCurve);
}

void CGenerationAlgorithm::ShowInPropertyPane(OxaProperty* pProperty)
{
    g_pSysApp->ShowPropertyHelp(pProperty->GetDisplayName());
}

void CGenerationAlgorithm::ConfigureAlignStyle(OxaProperty* pAlignStyle, int nStyle)
{
    if (pAlignStyle == nullptr)
        return;
    pAlignStyle->SetComboLists({"Individual", "Group"}, {});
    pAlignStyle->SetClampedInt(nStyle);
}

// The arithmetic is unsigned and wraps, so the cursors lie in 0 to 9998. With g = 100 and uiSeed =
// 7 they are a = b = 107, c = 93, d = 114 and e = 191. With g = 5 and uiSeed = 7 the difference
// wraps before the modulo and c is 6833. Cursors a and b start equal but are advanced separately.
CGenerationAlgorithm::SPlacementCursors CGenerationAlgorithm::SeedCursors(uint32_t uiSeed) const
{
    // A generator without a template node gets no seed property in its constructor; its seed then
    // counts as 0.
    const uint32_t g =
        m_pGenerator->m_pGenerationSeed != nullptr ? static_cast<uint32_t>(m_pGenerator->m_pGenerationSeed->GetClampedInt())
                                                   : 0u;
    SPlacementCursors sCursors;
    sCursors.a = (g + uiSeed) % 9999u;
    sCursors.b = sCursors.a;
    sCursors.c = (g - uiSeed) % 9999u;
    sCursors.d = (g + 2u * uiSeed) % 9999u;
    sCursors.e = (g + 13u * uiSeed) % 9999u;
    return sCursors;
}

// Size scalar and sink are evaluated at the range position, not at the position on the parent.
// Nothing is clamped here, unlike in MakeGroupChild. The two evaluations use separate cursors, so
// the draws of one do not shift those of the other.
SChildPlacement CGenerationAlgorithm::MakeChildAt(CNode* pParent, SPlacementCursors& sCursors, float fPosition,
                                                  float fRangePosition, float fAngle) const
{
    const CGenerator& generator = *m_pGenerator;
    SChildPlacement sChild;
    sChild.m_pGenerator = m_pGenerator;
    sChild.m_fPosition = fPosition;
    sChild.m_fRangePosition = fRangePosition;
    sChild.m_fAngle = fAngle;
    sChild.m_fSizeScalar = generator.EvaluatePropertyAtParentPosition(pParent, generator.m_pSizeScalar, &sCursors.b,
                                                                      fRangePosition, fAngle, 22.0f);
    sChild.m_fSink =
        generator.EvaluatePropertyAtParentPosition(pParent, generator.m_pSink, &sCursors.c, fRangePosition, fAngle, 25.0f);
    return sChild;
}

bool CGenerationAlgorithm::HasRoomForChild(const ChildPlacementQueue& queue, size_t nListStart) const
{
    // Counts this call's records, not the whole queue. With nListStart = 40 and 100039 records one
    // more fits; at 100040 the cap is reached. nListStart must not exceed the queue's size, or the
    // unsigned subtraction wraps.
    if (queue.size() - nListStart < static_cast<size_t>(c_nMaxChildrenPerParent))
        return true;
    ReportCountCapped();
    return false;
}

void CGenerationAlgorithm::AppendEditChildren(ChildPlacementQueue& queue, size_t nListStart, CNode* pParent,
                                              SPlacementCursors& sCursors, float fFirst, float fLast) const
{
    const int nEdit = GetChildCountEdit(pParent);
    const float fRange = fLast - fFirst;
    // A zero or negative edit adds nothing, since the loop body does not run.
    for (int k = 0; k < nEdit; ++k)
    {
        if (!HasRoomForChild(queue, nListStart))
            return;
        // The draws are separate statements because C++ does not fix the order in which function
        // arguments are evaluated. The first draw sets both positions, the second the angle: with
        // fFirst = 0.2, fLast = 0.6 and r1 = 0.5 the child sits at 0.4 with range position 0.5.
        const float r1 = RandomTableDraw(sCursors.a);
        const float r2 = RandomTableDraw(sCursors.a);
        queue.push_back(MakeChildAt(pParent, sCursors, fRange * r1 + fFirst, r1, r2));
    }
}

float CGenerationAlgorithm::CurveValueAt(const OxaBezierSpline* pCurve, float x)
{
    return pCurve != nullptr ? pCurve->Evaluate(nullptr, x) : 1.0f;
}

float CGenerationAlgorithm::GetGenerationWeight(float fFactor) const
{
    const CNode* pTemplate = m_pGenerator->m_pTemplateNode;
    // Without a template node the weight is 1 and the factor comes back unchanged.
    const float fWeight = pTemplate != nullptr ? pTemplate->GetGenerationWeight(m_pGenerator->GetDerivedProperties()) : 1.0f;
    return fWeight * fFactor;
}

void CGenerationAlgorithm::ApplyPruning(ChildPlacementQueue& queue, size_t nFirst, size_t nEnd, unsigned& uiCursor,
                                        CNode* pParent) const
{
    // nEnd may lie beyond the queue; the second test stops at its end. One draw is taken per
    // record, culled or not, so the cursor's advance depends on the number of records alone.
    for (size_t i = nFirst; i < nEnd && i < queue.size(); ++i)
    {
        const float x = EvaluatePropertyParentCurves(pParent, m_pGenerator->m_pPruning, queue[i].m_fRangePosition);
        const float r = RandomTableDraw(uiCursor);
        // The record is marked and stays in the queue, which keeps indexes valid. The comparison
        // is strict: at a curve value of 0.7 a draw of 0.8 culls and a draw of 0.7 does not.
        if (r > x)
            queue[i].m_ucFlags |= SChildPlacement::c_ucCulled;
    }
}

namespace
{
// The angle between two directions in degrees: 0 when their cosine is 1 or more, 180 when -1 or less.
float AlignmentAngleDegrees(const OxaVec3& a, const OxaVec3& b)
{
    const float fLengths = a.Length() * b.Length();
    // A zero vector has no direction; this also avoids dividing by zero.
    if (fLengths == 0.0f)
        return 0.0f;
    const float c = Dot(a, b) / fLengths;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN, so
    // both ends are handled before the call.
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    return std::acos(c) * 180.0f / static_cast<float>(M_PI);
}

// v rotated about the unit axis by the angle in degrees.
OxaVec3 RotateAboutAxis(const OxaVec3& v, const OxaVec3& vecAxis, float fDegrees)
{
    const float fRadians = fDegrees * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    // Rodrigues' rotation formula. It needs a unit axis: a longer one would stretch the result,
    // which is why ComputeAlignmentRoll normalizes its copy first.
    return v * c + Cross(vecAxis, v) * s + vecAxis * (Dot(vecAxis, v) * (1.0f - c));
}
} // namespace

float CGenerationAlgorithm::ComputeAlignmentRoll(CGenerator* pGenerator, CNode* pParent, float t)
{
    if (pParent == nullptr)
        return 0.0f;
    OxaVec3 vecPos(0.0f, 0.0f, 0.0f);
    OxaMatrix3 matFrame;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (!pParent->EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, t, 0.0f, fRadius, nullptr, 0, pGenerator,
                                0))
        return 0.0f;
    // The frame is read as consecutive triples: elements 3 to 5 are the second axis, 6 to 8 the
    // third.
    const OxaVec3 vecY(matFrame.m[3], matFrame.m[4], matFrame.m[5]);
    OxaVec3 vecZ(matFrame.m[6], matFrame.m[7], matFrame.m[8]);
    const OxaVec3 vecUp = OxaVec3::AxisZ;
    const float fLengths = vecY.Length();
    if (fLengths == 0.0f)
        return 0.0f;
    const float c = Dot(vecY, vecUp) / fLengths;
    // Within a thousandth of a degree of up there is nothing to roll. The test c > -1 keeps acos
    // inside its domain; an axis pointing straight down goes on to the calculation.
    if (c >= 1.0f || (c > -1.0f && std::acos(c) * 180.0f / static_cast<float>(M_PI) <= 0.001f))
        return 0.0f;
    // Crossing twice yields the part of the up direction that is perpendicular to the third axis.
    // That is the direction nearest to up which a roll about this axis can reach.
    OxaVec3 vecN1 = Cross(vecZ, vecUp);
    vecN1.Normalize();
    OxaVec3 vecN2 = Cross(vecN1, vecZ);
    vecN2.Normalize();
    const float a = AlignmentAngleDegrees(vecY, vecN2);
    OxaVec3 vecAxis = vecZ;
    vecAxis.Normalize();
    // The angle a carries no sign, so both turns are tried and the one that ends nearer to up
    // wins. For a = 90 the result is 1.25 if the negative turn is better and 1.75 otherwise, a tie
    // included.
    const float p = AlignmentAngleDegrees(RotateAboutAxis(vecY, vecAxis, a), vecUp);
    const float m = AlignmentAngleDegrees(RotateAboutAxis(vecY, vecAxis, -a), vecUp);
    return p > m ? 1.0f - a / 360.0f + 0.5f : 1.0f + a / 360.0f + 0.5f;
}

void CGenerationAlgorithm::BuildSplitDistribution(std::vector<float>& vecPositions, CNode* pParent,
                                                  CSplineProperty* pProfile, int n, float fPower)
{
    if (pParent == nullptr)
        return;
    std::vector<std::pair<float, float>> vecBends;
    pParent->GetSpineSegment(vecBends);
    if (vecBends.empty())
        return;
    std::vector<float> vecValues;
    float fMax = 0.0f;
    for (const auto& [fPosition, fBend] : vecBends)
    {
        // Without a profile the product is 0 for finite bends, so no value becomes positive and
        // the function returns with vecPositions untouched.
        float v = (pProfile != nullptr ? pProfile->EvaluateProfile(fPosition) : 0.0f) * fBend;
        if (v < 0.1f)
            v = -0.1f;
        vecValues.push_back(v);
        fMax = std::max(fMax, v);
    }
    if (fMax <= 0.0f)
        return;
    OxaBezierSpline curve;
    curve.Reset();
    for (size_t i = 0; i < vecBends.size(); ++i)
        curve.AddControlPoint(OxaVec2(vecBends[i].first, vecValues[i] / fMax), OxaVec2(1.0f, 0.0f), 0.0f);
    curve.CreateEvenlySpacedPoints(false);
    std::vector<OxaVec2> vecTable = curve.GetTable();
    float fArea = 0.0f;
    for (OxaVec2& sample : vecTable)
    {
        sample.y = std::pow(sample.y, fPower * 10.0f);
        fArea += std::max(0.0f, sample.y);
    }
    vecPositions.clear();
    vecPositions.push_back(0.0f);
    // The area is cut into n equal shares. The loop spends a share sample by sample and records a
    // position when it is used up, so positions crowd where samples are high.
    if (n >= 2 && fArea > 0.0f)
    {
        const float fStep = fArea / static_cast<float>(n);
        float fRemaining = fStep;
        for (const OxaVec2& sample : vecTable)
        {
            fRemaining -= std::max(sample.y, 0.01f);
            if (fRemaining < 0.0f)
            {
                // Positions must rise strictly, so a sample at or before the last one is left out
                // and the list can end up shorter than n + 1.
                if (sample.x > vecPositions.back())
                    vecPositions.push_back(sample.x);
                // Adding the share instead of resetting to it carries the overshoot into the next
                // one.
                fRemaining += fStep;
            }
        }
    }
    // Closes the list at 1 unless it already got there. With n below 2 the result is just 0 and 1.
    if (vecPositions.back() < 1.0f)
        vecPositions.push_back(1.0f);
}

CGenerationAlgorithm::SPlacementRange CGenerationAlgorithm::EvaluatePlacementRange(CNode* pParent,
                                                                                 SPlacementCursors& sCursors,
                                                                                 float* pfFirst, float* pfLast) const
{
    const CGenerator& generator = *m_pGenerator;
    SPlacementRange sRange;
    // First is evaluated before Last because both use cursor A; swapping them would change what
    // each one draws.
    sRange.m_fFirst = generator.EvaluatePropertyForNode(pParent, generator.m_pFirst, &sCursors.a, 0.0f);
    sRange.m_fLast = generator.EvaluatePropertyForNode(pParent, generator.m_pLast, &sCursors.a, 0.0f);
    if (pfFirst != nullptr)
        *pfFirst = sRange.m_fFirst;
    if (pfLast != nullptr)
        *pfLast = sRange.m_fLast;
    // Negative when Last lies before First; a growing relative position then moves backwards along
    // the parent.
    sRange.m_fRange = sRange.m_fLast - sRange.m_fFirst;
    if (pParent != nullptr)
        pParent->GetBifurcationInfo(sRange.m_nForks, sRange.m_fForkPosition);
    return sRange;
}

SChildPlacement CGenerationAlgorithm::MakeGroupChild(CNode* pParent, SPlacementCursors& sCursors,
                                                     const SPlacementRange& sRange, float fRel, float fSlotAngle,
                                                     float fJumble, float fSweep) const
{
    const CGenerator& generator = *m_pGenerator;
    SChildPlacement sChild;
    sChild.m_pGenerator = m_pGenerator;
    sChild.m_fRangePosition = fRel;
    // The position is clamped to the parent, while the range position keeps fRel as given.
    sChild.m_fPosition = std::clamp(sRange.m_fRange * fRel + sRange.m_fFirst, 0.0f, 1.0f);
    const float r = RandomTableDraw(sCursors.a);
    // For draws between 0 and 1 the jumble shifts the slot angle by at most half of fJumble either
    // way: with fJumble = 40 a draw of 0.75 adds 10. The evaluations below use this final angle,
    // so it has to be computed first.
    sChild.m_fAngle = ((r * 2.0f * fJumble - fJumble) * 0.5f + fSlotAngle) * fSweep;
    sChild.m_fSizeScalar = generator.EvaluatePropertyAtParentPosition(pParent, generator.m_pSizeScalar, &sCursors.b,
                                                                      fRel, sChild.m_fAngle, 22.0f);
    sChild.m_fSink =
        generator.EvaluatePropertyAtParentPosition(pParent, generator.m_pSink, &sCursors.c, fRel, sChild.m_fAngle, 25.0f);
    return sChild;
}

int CGenerationAlgorithm::WholeCount(double dValue)
{
    // NaN would pass through the clamp, and converting it to int is undefined. Otherwise the
    // fraction is dropped towards zero: 2.9 gives 2, -2.9 gives -2, and 1e12 gives 100001.
    if (!std::isfinite(dValue))
        return 0;
    constexpr double c_dLimit = static_cast<double>(c_nMaxChildrenPerParent) + 1.0;
    return static_cast<int>(std::trunc(std::clamp(dValue, -c_dLimit, c_dLimit)));
}

double CGenerationAlgorithm::ComputeLengthRatio(CNode* pParent)
{
    if (pParent == nullptr)
        return 1.0;
    const double dSizeScalar = pParent->GetEffectiveSizeScalar();
    // Tested before the division below. A length of 6 with size scalar 2 against a maximum of 4
    // gives 0.75.
    if (dSizeScalar == 0.0)
        return 0.0;
    const double dLength = pParent->GetLength();
    CGenerator* pParentGenerator = pParent->GetGenerator();
    const CNode* pParentTemplate = pParentGenerator != nullptr ? pParentGenerator->m_pTemplateNode : nullptr;
    const double dMaximum =
        pParentTemplate != nullptr
            ? pParentTemplate->GetGenerationScale(pParentGenerator, pParentGenerator->GetDerivedProperties())
            : 0.0;
    return dMaximum > 0.0 ? dLength / dSizeScalar / dMaximum : 1.0;
}

int CGenerationAlgorithm::GetChildCountEdit(const CNode* pParent)
{
    return pParent != nullptr ? WholeCount(pParent->GetPlacementOffset(CNode::ePlacementEditNumChildren)) : 0;
}

void CGenerationAlgorithm::ReportCountCapped() const
{
    // The exchange returns the old value, so of several threads that hit the cap at once a single
    // one prints. Relaxed order is enough because the flag guards no other data.
    if (!m_bCountCappedReported.exchange(true, std::memory_order_relaxed))
        g_pSysApp->Print("<warning>Generator '%s' asks for more than %d children on one node; the count was capped.\n",
                         m_pGenerator->GetName().c_str(), c_nMaxChildrenPerParent);
}
