// The ribs of a frond: from each section a polyline walks out to each side, bent by the frond's fold, roll,
// curl and gravity, by the scene's forces, the season and the growth, and knocked out by Geometry forces.
#include "nodes/FrondNode/FrondNode.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr int32_t c_nFrondNoRibWindLevel = 63;
constexpr int32_t c_nFrondForceNotReady = 102;
// Multiply by this to get radians from degrees; divide by it to go back, as Turn does after acos.
constexpr float c_fFrondDegrees = std::numbers::pi_v<float> / 180.0f;

// The working frame of a rib: three rows.
struct SRibFrame
{
        // Row 2 is the heading along which the rib walks. Row 1 is the axis of roll, fold and
        // curl.
        OxaVec3 r0, r1, r2;

        // About row 1 by fDegrees: row 0 becomes c·row0 - s·row2, row 2 becomes s·row0 + c·row2.
        void RotateAboutRow1(float fDegrees)
        {
            // At 90 degrees c is 0 and s is 1, so row 0 becomes -row 2 and row 2 becomes the old
            // row 0.
            const float s = std::sin(fDegrees * c_fFrondDegrees), c = std::cos(fDegrees * c_fFrondDegrees);
            // Both new rows are computed before either is stored, since each needs the old value
            // of the other.
            const OxaVec3 a = r0 * c - r2 * s;
            const OxaVec3 b = r0 * s + r2 * c;
            r0 = a;
            r2 = b;
        }

        // Turns all rows from the heading d to d' about their normalised cross product, then makes the rows
        // orthonormal again in the order 0, 1, 2 (a row of zero length stays zero).
        void Turn(const OxaVec3& d, const OxaVec3& dNew)
        {
            // A zero vector has no direction. This is the case when forces cancel the heading
            // exactly; the frame then stays as it was.
            const float fLengths = d.Length() * dNew.Length();
            if (fLengths == 0.0f)
                return;
            const float fCos = Dot(d, dNew) / fLengths;
            // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN. Both ends
            // are therefore caught before acos is called.
            if (fCos >= 1.0f)
                return;
            const float fDegrees = fCos <= -1.0f ? 180.0f : std::acos(fCos) / c_fFrondDegrees;
            if (fDegrees <= 0.0001f)
                return;
            const OxaVec3 k = Cross(d, dNew).Normalized();
            const float s = std::sin(fDegrees * c_fFrondDegrees), c = std::cos(fDegrees * c_fFrondDegrees);
            // Rodrigues' rotation formula, applied to each row with the unit axis k.
            for (OxaVec3* pRow : {&r0, &r1, &r2})
            {
                // A copy is needed because the row is overwritten by an expression that reads it
                // three times.
                const OxaVec3 v = *pRow;
                *pRow = v * c + Cross(k, v) * s + k * (Dot(k, v) * (1.0f - c));
            }
            // The frame is turned again and again along a rib, and rounding errors would add up.
            // Row 0 keeps its direction, row 1 gives up its part along row 0, and row 2 gives up
            // its parts along both.
            r0 = r0.Normalized();
            r1 = (r1 - r0 * Dot(r1, r0)).Normalized();
            r2 = (r2 - r0 * Dot(r2, r0) - r1 * Dot(r2, r1)).Normalized();
        }

        OxaMatrix3 Matrix() const { return OxaMatrix3::FromColumns(r0, r1, r2); }
};

// A zero vector comes back unchanged instead of being divided by zero. Callers rely on that,
// because Turn ignores a zero heading.
OxaVec3 NormalizedOrAsIs(const OxaVec3& v)
{
    return v.Length() > 0.0f ? v / v.Length() : v;
}

// A Geometry force that takes its shape from generators is not ready while one of them may still change in
// this computation: the frond's own generator is not among them and the sources are not all computed before it.
bool IsFrondForceReady(const CForceObject& force, const CGenerator* pGenerator)
{
    // A force with another kind of source, or with no source generators at all, has nothing to
    // wait for.
    if (force.m_nSource != CForceObject::eMeshSourceGenerators || force.m_setSourceGenerators.empty())
        return true;
    // The cast only matches the key type of the set; the generator is not changed.
    if (force.m_setSourceGenerators.count(const_cast<CGenerator*>(pGenerator)) != 0)
        return true;
    if (!force.m_bAllSourcesPresent || pGenerator == nullptr)
        return false;
    // Every source needs a lower pass number than the frond's generator. With the generator at
    // pass 3, a source at 2 is finished, while one at 3 or more makes the force not ready.
    return std::none_of(
        force.m_setSourceGenerators.begin(), force.m_setSourceGenerators.end(),
        [pGenerator](const CGenerator* pSource) { return pSource->m_nComputedPass >= pGenerator->m_nComputedPass; });
}
} // namespace

// Fills vecRib with the points of one half of a section, from the spine outward. pWindBlock must
// point to 12 floats. After a knock-out the vector holds a partly walked rib, and after eNotReady
// a full one whose shape cannot be relied on; BuildSections treats both as failure.
EFrondRib CFrondNode::BuildRib(std::vector<SFrameVertex>& vecRib, const SFrondRibInput& sInput) const
{
    // Two points at least, because the position along the rib divides by n - 1.
    const int n = std::max(sInput.nPoints, 2);
    const float v = sInput.v;
    const float t = sInput.t;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;

    // Shape parameters: the frond's, then the season, the side's variance, the layer's variance and the growth.
    float gravity = GetEffectiveFloat(eFrondRecordShapeGravity);
    float fold = GetEffectiveFloat(eFrondRecordShapeFold);
    float curl = GetEffectiveFloat(eFrondRecordShapeCurl);
    float roll = GetEffectiveFloat(eFrondRecordShapeRoll);
    if (const float a = GetEffectiveFloat(eFrondRecordSeasonGravity); a != 0.0f)
        gravity += a * CurveValue(eFrondRecordSeasonGravity, m_fSeason);
    if (const float a = GetEffectiveFloat(eFrondRecordSeasonCurl); a != 0.0f)
        curl += a * CurveValue(eFrondRecordSeasonCurl, m_fSeason);
    if (const float a = GetEffectiveFloat(eFrondRecordSeasonFold); a != 0.0f)
        fold += a * CurveValue(eFrondRecordSeasonFold, m_fSeason);
    // The side's variance scales the value together with the season's share: gravity 0.5 with v
    // 0.2 becomes 0.6. Roll is left out, and what the layer and the growth add below is not scaled
    // by it.
    gravity *= 1.0f + v;
    curl *= 1.0f + v;
    fold *= 1.0f + v;
    // Set only for the ribs of mesh layers. The indices 0 to 3 mean gravity, fold, curl and roll,
    // and must match the order in which BuildSections fills the records.
    if (const SFrondSectionVariance* r = sInput.pVariance)
    {
        gravity += r->m_afVariance[0] * CurveValue(eFrondRecordShapeSectionVarianceGravityAmount, t) +
                   r->m_afOffset[0] * CurveValue(eFrondRecordShapeSectionVarianceGravityOffset, t);
        fold += r->m_afVariance[1] * CurveValue(eFrondRecordShapeSectionVarianceFoldAmount, t) +
                r->m_afOffset[1] * CurveValue(eFrondRecordShapeSectionVarianceFoldOffset, t);
        curl += r->m_afVariance[2] * CurveValue(eFrondRecordShapeSectionVarianceCurlAmount, t) +
                r->m_afOffset[2] * CurveValue(eFrondRecordShapeSectionVarianceCurlOffset, t);
        roll += r->m_afVariance[3] * CurveValue(eFrondRecordShapeSectionVarianceRollAmount, t) +
                r->m_afOffset[3] * CurveValue(eFrondRecordShapeSectionVarianceRollOffset, t);
    }
    // ComputeGrowth raises this flag just around its own build; a placement build skips the whole
    // block.
    const bool bGrowth = (m_uiFrondFlags & c_uiFrondGrowthDriven) != 0;
    float fGrowthSpeed = 0.0f;
    if (bGrowth)
    {
        SGrowthState sState;
        const CNode* pParent = GetParentNode();
        if (pParent != nullptr)
            pParent->GetGrowthInfo(sState);
        // R is the frond's own growth, read from the speed curve at the parent's grown fraction.
        // The transitions below are read at R, not at the parent's fraction.
        const float R = CurveValue(eFrondRecordGrowthSpeedScale, sState.fGrownFraction);
        const OxaBezierSpline* pProfile = GetRecordProfileCurve(eFrondRecordGrowthSpeedScale);
        // Before the start and at full growth nothing moves, so the speed stays 0 there.
        if (R > 0.0f && R < 1.0f && pProfile != nullptr)
            fGrowthSpeed = EvaluateCurveSlope(m_pPropertyValues[eFrondRecordGrowthSpeedScale], *pProfile, m_aEdits, R);
        // With slope 1, branch rate 2, R 0.5 and a scale of 1 the speed is 1. Without a model the
        // rate is 0, and so is the speed.
        fGrowthSpeed *= (pModel != nullptr ? pModel->m_sTimelineData.m_fBranchRate : 0.0f) * R *
                        GetEffectiveFloat(eFrondRecordGrowthSpeedScale);
        gravity += GetEffectiveFloat(eFrondRecordGrowthTransitionsGravity) *
                   CurveValue(eFrondRecordGrowthTransitionsGravity, R);
        curl += GetEffectiveFloat(eFrondRecordGrowthTransitionsCurl) * CurveValue(eFrondRecordGrowthTransitionsCurl, R);
        fold += GetEffectiveFloat(eFrondRecordGrowthTransitionsFold) * CurveValue(eFrondRecordGrowthTransitionsFold, R);
        roll += GetEffectiveFloat(eFrondRecordGrowthTransitionsRoll) * CurveValue(eFrondRecordGrowthTransitionsRoll, R);
    }

    // Start turns: roll twists both halves the same way about the spine (the side frames mirror each other),
    // fold turns them up or down together.
    SRibFrame f{sInput.avecSideFrame[0], sInput.avecSideFrame[1], sInput.avecSideFrame[2]};
    // Taken before roll and fold, so that forces receive the side's unturned frame next to the
    // current one.
    const OxaMatrix3 matSide = f.Matrix();
    if (roll != 0.0f)
        f.RotateAboutRow1(roll * (sInput.nSide == 1 ? 180.0f : -180.0f) * CurveValue(eFrondRecordShapeRoll, t));
    // A fold of 0.5 with the curve at 1 turns the rib by 45 degrees. Roll and fold share the axis
    // row 1, so their angles simply add up.
    if (fold != 0.0f)
        f.RotateAboutRow1(fold * 90.0f * CurveValue(eFrondRecordShapeFold, t));

    // Values read once per rib.
    const float fCurlParent = ParentCurveValue(eFrondRecordShapeCurl, t);
    // The parent curves are read at t, the place of the section on the frond. The profile curves
    // in the loop are read at u, the place on the rib.
    const float fGravityParent = ParentCurveValue(eFrondRecordShapeGravity, t);
    const size_t nForces = m_aForces.size();
    const std::vector<SForceRecord>* pRecords = m_pGenerator != nullptr ? &m_pGenerator->m_vecForceRecords : nullptr;
    // Knock-out forces are left out here, which keeps them from both the bending and the collision
    // test.
    const auto applies = [this](const SNodeForce& sEntry) {
        return sEntry.pForce != nullptr && sEntry.pForce->GetKind() != CForceObject::eForceKnockout &&
               IsForceAllowedOnNode(sEntry, *this);
    };
    // The generator's force records run parallel to m_aForces: entry j of one belongs to entry j
    // of the other.
    const auto behavior = [pRecords](size_t j) {
        return pRecords != nullptr && j < pRecords->size() ? (*pRecords)[j].m_nBehaviorIndex : 0;
    };
    // Without a strength record or parent spline the factor is 1, which leaves the strength as it
    // is.
    const auto forceParent = [pRecords, t](size_t j) {
        if (pRecords == nullptr || j >= pRecords->size() || (*pRecords)[j].m_pStrength == nullptr ||
            (*pRecords)[j].m_pStrength->m_vecParentSplines.empty())
            return 1.0f;
        return (*pRecords)[j].m_pStrength->m_vecParentSplines[0].Evaluate(nullptr, t);
    };

    bool bNotReady = false;
    vecRib.assign(static_cast<size_t>(n), SFrameVertex());
    OxaVec3 d = f.r2;
    OxaVec3 p = sInput.vecStart;
    for (int k = 0; k < n; ++k)
    {
        // Runs from 0 on the spine to exactly 1 at the tip; five points give 0, 0.25, 0.5, 0.75
        // and 1.
        const float u = static_cast<float>(k) / static_cast<float>(n - 1);
        SFrameVertex& sPoint = vecRib[static_cast<size_t>(k)];
        sPoint.m_fT = u;
        std::copy(sInput.pWindBlock, sInput.pWindBlock + 12, sPoint.m_aWindData);
        // The position is stored before the step, so point k lies k steps out and point 0 is on
        // the spine.
        sPoint.m_vecPosition = p;
        OxaVec3 vecGrowth = sInput.vecGrowthOffset;
        // Growth pushes a point along the segment that leads to it, more strongly toward the tip.
        // The first point has no such segment and keeps only the spine's offset.
        if (bGrowth && k > 0 && fGrowthSpeed > 0.0f)
            vecGrowth += NormalizedOrAsIs(p - vecRib[static_cast<size_t>(k - 1)].m_vecPosition) * (fGrowthSpeed * u);
        sPoint.m_afLerped[0] = vecGrowth.x;
        sPoint.m_afLerped[1] = vecGrowth.y;
        sPoint.m_afLerped[2] = vecGrowth.z;

        // Forces turn the heading toward their sum.
        OxaVec3 vecSum = d;
        for (size_t j = 0; j < nForces; ++j)
        {
            const SNodeForce& sEntry = m_aForces[j];
            if (!applies(sEntry))
                continue;
            // Only noted here. The walk goes on, so a knock-out found later still takes
            // precedence, and the message is sent once per rib.
            if (sEntry.pForce->GetKind() == CForceObject::eForceGeometry &&
                !IsFrondForceReady(*sEntry.pForce, m_pGenerator))
                bNotReady = true;
            const float fStrength = EvaluateNodeCurveValue(sEntry, *this, u, -1.0f) * (1.0f + v) * forceParent(j);
            OxaVec3 F(0.0f, 0.0f, 0.0f);
            EvaluateForces(sEntry.pForce, false, 2, sInput.vecStart, matSide, p, fStrength, f.Matrix(), sInput.vecStart,
                           p, F, behavior(j));
            vecSum += F;
        }
        // The sum starts from the heading itself, so weak forces bend it a little and strong ones
        // dominate it.
        f.Turn(d, NormalizedOrAsIs(vecSum));
        // The axes are stored after the forces but before curl and gravity of this point, whose
        // turns therefore show from the next point on.
        sPoint.m_vecAxisA = f.r0;
        sPoint.m_vecAxisB = f.r1;
        sPoint.m_vecAxisC = f.r2;
        if (vecSum.x != d.x || vecSum.y != d.y || vecSum.z != d.z)
            d = NormalizedOrAsIs(f.r2);

        if (curl != 0.0f)
        {
            // The turn is made at each point and accumulates. A curl of 0.5 with both curves at 1
            // gives 22.5 degrees per step, so the last of four segments stands 90 degrees from the
            // start. More points at the same curl therefore curl the rib further.
            f.RotateAboutRow1(45.0f * curl * CurveValue(eFrondRecordShapeCurl, u) * fCurlParent);
            d = NormalizedOrAsIs(f.r2);
        }
        if (gravity != 0.0f)
        {
            // Positive gravity pulls toward negative z. A level heading (1, 0, 0) with a pull of 1
            // becomes (1, 0, -1) before normalising, which is 45 degrees downward. Like curl, it
            // acts again at every point.
            const OxaVec3 dNew = NormalizedOrAsIs(
                d - OxaVec3(0.0f, 0.0f, 1.0f) * (gravity * CurveValue(eFrondRecordShapeGravity, u) * fGravityParent));
            f.Turn(d, dNew);
            d = NormalizedOrAsIs(f.r2);
        }
        const OxaVec3 vecBefore = p;
        p = p + d * sInput.h;

        for (size_t j = 0; j < nForces; ++j)
        {
            const SNodeForce& sEntry = m_aForces[j];
            if (!applies(sEntry))
                continue;
            bool bHit = false, bActs = false;
            // Tests just the stretch walked in this step, from the previous position along the
            // heading for the length h.
            const int nResult = TestCollision(sEntry.pForce, vecBefore, d, behavior(j), bHit, bActs, sInput.h, 0.0f);
            // One hit ends the rib at once, and BuildSections gives up the whole frond for it. A
            // result of 0 means the walk continues; an unknown result is printed and otherwise
            // ignored.
            if (nResult == 2 || nResult == 3 || nResult == 4)
                return EFrondRib::eKnockedOut;
            if (nResult != 0)
                g_pSysApp->Print("<error>[INTERNAL ERROR - '%s']Invalid collision type.\n", GetName().c_str());
        }
    }

    // Rib wind: the next free wind level of the parent's chain.
    const int nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : 0;
    const CNode* pParent = GetParentNode();
    const bool bVfx = nWindType == 7 && IsRibWindOn(eFrondRecordWindVFXRibsApplyBranchWind);
    const bool bGames = nWindType == 6 && IsRibWindOn(eFrondRecordWindGamesRibsApplyBranchWind);
    if ((bVfx || bGames) && pParent != nullptr)
    {
        float afParentWind[12] = {};
        int L0 = 0;
        pParent->GetWindData(afParentWind, -1, 0, L0, false, 0.5f);
        const OxaVec3 vecFirst = vecRib.front().m_vecPosition;
        // One direction, from the first point to the last, serves the whole rib, so the rib swings
        // as one piece.
        const float D = EncodePackedDirection(NormalizedOrAsIs(vecRib.back().m_vecPosition - vecFirst));
        // The 12 floats hold four levels of three. With L0 at 1 the rib takes level 2, in slots 3
        // to 5, and leaves the parent's levels as copied from the spine. With all four taken, only
        // a message is sent and the rib is kept.
        if (bVfx && L0 < 4)
        {
            const int L = L0 + 1;
            const float P = EncodePackedWindVector(vecFirst);
            const float fWeight = GetEffectiveFloat(eFrondRecordWindVFXRibsWeight);
            for (SFrameVertex& sPoint : vecRib)
            {
                sPoint.m_aWindData[3 * (L - 1)] = P;
                sPoint.m_aWindData[3 * (L - 1) + 1] = D;
                sPoint.m_aWindData[3 * (L - 1) + 2] = fWeight * CurveValue(eFrondRecordWindVFXRibsWeight, sPoint.m_fT) *
                                                      0.5f * static_cast<float>(n) * sInput.h;
            }
        }
        else if (bGames && L0 < 2)
        {
            const OxaVec3 P0 = sInput.vecStart;
            const float fWeight = GetEffectiveFloat(eFrondRecordWindGamesRibsWeight);
            // Here the block holds two levels of four floats, at 0 and 4, followed by one packed
            // direction per level in slots 8 and 9.
            const int nBase = L0 == 0 ? 0 : 4;
            for (SFrameVertex& sPoint : vecRib)
            {
                sPoint.m_aWindData[nBase] = P0.x;
                sPoint.m_aWindData[nBase + 1] = P0.y;
                sPoint.m_aWindData[nBase + 2] = P0.z;
                sPoint.m_aWindData[nBase + 3] =
                    fWeight * sPoint.m_fT * CurveValue(eFrondRecordWindRibsAmount, sPoint.m_fT);
                sPoint.m_aWindData[L0 == 0 ? 8 : 9] = D;
            }
        }
        else if (m_pGenerator != nullptr)
            ReportMessage(&m_pGenerator->m_sMessageCollector, c_nFrondNoRibWindLevel,
                          static_cast<CGrovanithBaseObject*>(const_cast<CFrondNode*>(this)));
    }

    if (bNotReady)
    {
        if (m_pGenerator != nullptr)
            ReportMessage(&m_pGenerator->m_sMessageCollector, c_nFrondForceNotReady,
                          static_cast<CGrovanithBaseObject*>(const_cast<CFrondNode*>(this)));
        return EFrondRib::eNotReady;
    }
    return EFrondRib::eBuilt;
}
