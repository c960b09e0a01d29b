/*
 * Turns the drawn strokes into forces and a chain of generators, one per stroke level.
 * MakeGenerators runs the passes in a fixed order: AnalyseStrokes measures the strokes,
 * BuildLevelRecords compares them within their ancestors' subtrees, and then, level by level,
 * CollectLevel gathers the results into an SSketchLevel, MakeLevelGenerator loads a template and
 * ApplyToProperty writes the curves. The first two passes leave their results in the strokes,
 * where the later ones read them. One index from 0 to 5 runs through measures, scatter lists and
 * property names: length, length relative to the parent, start angle, droop, wiggle amount, wiggle
 * frequency.
 */
#include "sketch/SketchBuilder.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"
#include "tree_window/TreeWindow.h"
#include "widgets/InterfaceTexts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
float Length(const OxaVec2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A vector of no length comes back unchanged, so it adds nothing to a sum of directions instead of
// dividing by zero.
OxaVec2 Unit(const OxaVec2& v)
{
    const float f = Length(v);
    return f == 0.0f ? v : v / f;
}

// Degrees between two directions; 0 when either has no length.
float Angle(const OxaVec2& a, const OxaVec2& b)
{
    const float fLengths = Length(a) * Length(b);
    if (fLengths == 0.0f)
        return 0.0f;
    const float c = (a.x * b.x + a.y * b.y) / fLengths;
    // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN.
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    return std::acos(c) * 57.295776f;
}

// The curve becomes the polyline through the points: flat handles of no length, sampled anew.
void ReplaceCurve(OxaBezierSpline& curve, const std::vector<OxaVec2>& vecPoints)
{
    curve.Reset();
    for (const OxaVec2& point : vecPoints)
        curve.AddControlPoint(point, {1.0f, 0.0f}, 0.0f);
}

// Null when the generator has no such property or it is not a spline property; the callers then
// leave that setting alone.
CSplineProperty* FindCurve(CGenerator& generator, const char* szName)
{
    return dynamic_cast<CSplineProperty*>(generator.FindProperty(szName));
}

void SetCurveValue(CGenerator& generator, const char* szName, float fValue)
{
    CSplineProperty* pCurve = FindCurve(generator, szName);
    if (pCurve == nullptr || pCurve->m_fValue == fValue)
        return;
    pCurve->m_fValue = fValue;
    pCurve->NotifyValuesChanged();
}

void SetInteger(OxaPropertyContainer& object, const char* szName, int nValue)
{
    OxaProperty* pProperty = object.FindProperty(szName);
    if (pProperty != nullptr && pProperty->GetClampedInt() != nValue)
        pProperty->SetClampedInt(nValue);
}

// Zero steps give the stroke itself, one its parent; going past the root gives null.
const SSketchStroke* Ancestor(const SSketchStroke* pStroke, int nSteps)
{
    for (int i = 0; i < nSteps && pStroke != nullptr; ++i)
        pStroke = pStroke->m_pParent;
    return pStroke;
}

float Ratio(float a, float b)
{
    return b == 0.0f ? 0.0f : a / b;
}
} // namespace

// The order is that of SSketchStroke::m_afMeasures, and ApplyToProperty tests for single indices,
// so the three have to change together.
const char* const CSketchBuilder::c_aszSpineProperties[6] = {
    "Spine:Length:Absolute", "Spine:Length:+ % of parent", "Spine:Orientation:Start angle",
    "Forces:Down",           "Spine:Noise:Late:Amount",    "Spine:Noise:Late:Turbulence"};

// Level L gets L scatter entries, one per generation above it, with entry 0 for the direct parent.
// The maxima start at the lowest float so that the first measure replaces them.
SSketchLevel::SSketchLevel(int nLevel) : m_vecScatter(static_cast<size_t>(std::max(nLevel, 0)))
{
    m_afMaxima.fill(-FLT_MAX);
}

// Averages each value with its neighbours and leaves x alone: 0, 3, 0 becomes 1.5, 1, 1.5. The
// sums read from the copy, because p is overwritten on the way.
void SmoothCurveValues(std::vector<OxaVec2>& p)
{
    const size_t n = p.size();
    if (n < 2)
        return;
    const std::vector<OxaVec2> c = p;
    p[0].y = (c[0].y + c[1].y) / 2.0f;
    for (size_t i = 1; i + 1 < n; ++i)
        p[i].y = (c[i - 1].y + c[i].y + c[i + 1].y) / 3.0f;
    p[n - 1].y = (c[n - 2].y + c[n - 1].y) / 2.0f;
}

// Reduces points in any order and number to seven at x = 0, 1/6 ... 1, smoothing both before the
// curve is laid through them and after it is sampled. An empty list stays empty.
void FitSevenPointCurve(std::vector<OxaVec2>& p)
{
    if (p.empty())
        return;
    std::stable_sort(p.begin(), p.end(), [](const OxaVec2& a, const OxaVec2& b) { return a.x < b.x; });
    const OxaVec2 first = p.front();
    const OxaVec2 last = p.back();
    // The ends are extended level to cover 0 to 1: a lone point (0.4, 1) becomes (0, 1), (0.4, 1),
    // (1, 1).
    if (first.x > 0.0f)
        p.insert(p.begin(), OxaVec2(0.0f, first.y));
    if (last.x < 1.0f)
        p.push_back({1.0f, last.y});
    // The curve can have only one value at an x. As the sort is stable, the point that was added
    // first is the one kept.
    p.erase(std::unique(p.begin(), p.end(), [](const OxaVec2& a, const OxaVec2& b) { return a.x == b.x; }),
            p.end());
    SmoothCurveValues(p);
    OxaBezierSpline curve;
    ReplaceCurve(curve, p);
    std::vector<OxaVec2> vecSamples(7);
    for (int i = 0; i < 7; ++i)
    {
        const float x = static_cast<float>(i) / 6.0f;
        vecSamples[static_cast<size_t>(i)] = {x, curve.Evaluate(nullptr, x)};
    }
    SmoothCurveValues(vecSamples);
    p = vecSamples;
}

void NormalizeProfileSum(std::array<OxaVec2, 7>& a, float fWeight)
{
    for (OxaVec2& point : a)
        point.y = fWeight > 0.0f ? point.y / fWeight : 0.0f;
    const auto [itMin, itMax] =
        std::minmax_element(a.begin(), a.end(), [](const OxaVec2& l, const OxaVec2& r) { return l.y < r.y; });
    const float fMin = itMin->y;
    const float fMax = itMax->y;
    if (fMax > fMin)
        for (OxaVec2& point : a)
            point.y = (point.y - fMin) / (fMax - fMin);
}

CSketchBuilder::CSketchBuilder(SSketchStroke& ground, CTreeModel* pModel, CTreeWindow* pWindow,
                               std::string strTemplateFolder)
    : m_rGround(ground), m_pModel(pModel), m_pWindow(pWindow), m_strTemplateFolder(std::move(strTemplateFolder))
{
}

void CSketchBuilder::AddForces()
{
    // One index selects the kind, the name and the place of a force; the offsets are -5, -10 and
    // -15.
    static const int c_anKinds[3] = {0, 7, 0};
    for (int i = 0; i < 3; ++i)
    {
        CForceObject* pForce = CreateForceObject(m_pModel, 0);
        if (pForce == nullptr)
            continue;
        pForce->SetName(g_astrSketchForceNames[i]);
        if (pForce->m_pType != nullptr && pForce->m_pType->GetClampedInt() != c_anKinds[i])
            pForce->m_pType->SetClampedInt(c_anKinds[i]);
        pForce->SetTranslation({0.0f, 0.0f, -5.0f * static_cast<float>(i + 1)});
        if (i == 2)
            pForce->SetRotation({1.0f, 0.0f, 0.0f, 180.0f});
        m_pWindow->AddDisplayObject(pForce);
    }
}

// Fills the six measures and the two profiles of one stroke. From the parent it reads only what
// was drawn, not the parent's measures, so strokes can be analysed in any order.
void CSketchBuilder::AnalyseStroke(SSketchStroke& s)
{
    const std::vector<SSketchPoint>& P = s.m_vecPoints;
    const std::vector<OxaVec2>& S = s.m_vecSmooth;
    const std::vector<OxaVec2>& H = s.m_vecHalfSmooth;
    const size_t n = P.size();
    // The smoothed course may be shorter than the drawn one; m is the range that is valid in both.
    const size_t m = std::min(S.size(), n);
    std::array<float, 6>& r = s.m_afMeasures;
    r[0] = s.m_fLength;
    r[1] = s.m_pParent != nullptr ? Ratio(s.m_fLength, s.m_pParent->m_fLength) : 0.0f;

    // The parent's direction at the attach point, averaged over chords widening round the segment.
    OxaVec2 e(0.0f, 1.0f);
    // Strokes standing on the ground are measured against straight up.
    if (s.m_pParent != &m_rGround)
    {
        e = {0.0f, 0.0f};
        const int k = s.m_nAttachSegment;
        const std::vector<SSketchPoint>& Q = s.m_pParent->m_vecPoints;
        const int N = static_cast<int>(Q.size());
        if (k >= 0 && k + 1 < N)
        {
            OxaVec2 sum = Unit(Q[k + 1].m_vecPosition - Q[k].m_vecPosition);
            int nCount = 1;
            // Each step takes a chord one point longer at both ends, up to four, and stops at
            // either end of the parent. With k = 2 and 5 points only the chord from 1 to 4 is
            // added, and the sum is divided by 2.
            for (int j = 1; j <= 4 && k >= j && k + 1 + j < N; ++j, ++nCount)
                sum += Unit(Q[k + 1 + j].m_vecPosition - Q[k - j].m_vecPosition);
            e = sum / static_cast<float>(nCount);
        }
    }
    OxaVec2 c;
    // Averages the directions over about the first third: 9 points give 2 segments. Below 6 points
    // the unsigned count would be 0 or wrap round.
    if (n >= 6)
    {
        const size_t nSegments = n / 3 - 1;
        for (size_t j = 0; j < nSegments; ++j)
            c += Unit(P[j + 1].m_vecPosition - P[j].m_vecPosition);
        c = c / static_cast<float>(nSegments);
    }
    // As a share of a half turn: a branch at a right angle to its parent gives 0.5.
    r[2] = Angle(c, e) / 180.0f;

    // Droop and where along the stroke it bends downwards.
    s.m_vecBendProfile = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    r[3] = 0.0f;
    // A bend needs a point with a neighbour on both sides.
    if (m >= 3)
    {
        std::vector<OxaVec2> B(S.begin(), S.begin() + static_cast<std::ptrdiff_t>(m));
        SmoothCurveValues(B);
        // Every second point is dropped until at most 20 are left, 50 going to 25 and then 13, so
        // that the bends are taken over longer pieces. Since 21 becomes 11, at least three points
        // remain.
        while (B.size() > 20)
        {
            std::vector<OxaVec2> vecEven;
            for (size_t i = 0; i < B.size(); i += 2)
                vecEven.push_back(B[i]);
            B = vecEven;
        }
        const size_t b = B.size();
        std::vector<OxaVec2> vecProfile(b);
        for (size_t i = 1; i + 1 < b; ++i)
        {
            const OxaVec2 u = Unit(B[i] - B[i - 1]);
            const OxaVec2 w = Unit(B[i + 1] - B[i]);
            // Positive where the course turns downwards: from level to a slope of -0.7 gives 0.7.
            vecProfile[i] = {static_cast<float>(i) / static_cast<float>(b - 1), u.y - w.y};
        }
        // The end points have no bend of their own and take over their neighbour's.
        vecProfile[0] = {0.0f, vecProfile[1].y};
        vecProfile[b - 1] = {1.0f, vecProfile[b - 2].y};
        const auto [itMin, itMax] = std::minmax_element(
            vecProfile.begin(), vecProfile.end(), [](const OxaVec2& l, const OxaVec2& r) { return l.y < r.y; });
        const float fMin = itMin->y;
        const float fMax = itMax->y;
        // The bends are scaled to 0..1. The x term equals (x + x * x) / 2, which keeps 0 and 1 in
        // place and draws the middle towards the base: 0.5 becomes 0.375.
        if (fMax > fMin)
            for (OxaVec2& point : vecProfile)
                point = {point.x + (point.x * point.x - point.x) / 2.0f, (point.y - fMin) / (fMax - fMin)};
        s.m_vecBendProfile = vecProfile;
        const OxaVec2 D = Unit(S[std::min(b / 4 + 2, m - 1)] - S[0]);
        const OxaVec2 E = Unit(S[m - 1] - S[0]);
        const OxaVec2 down(0.0f, -1.0f);
        const float a2 = Angle(D, down);
        const float a3 = Angle(D, E);
        const float a4 = Angle(E, down);
        // Droop counts only when the whole stroke points further down than its beginning. Starting
        // level and ending 45 degrees below gives a2 = 90, a4 = 45 and a3 = 45, so 0.25; a stroke
        // that rises gives 0.
        r[3] = a2 > a4 ? a3 / 180.0f : 0.0f;
    }

    // Wiggle: how far and how often the drawn samples leave the smoothed course.
    s.m_vecDeviationProfile = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    r[4] = 0.0f;
    r[5] = 0.5f;
    // Strokes too short to judge keep no wiggle amount and a middling frequency of 0.5.
    if (m > 4 && H.size() >= m)
    {
        std::vector<OxaVec2> vecProfile(m);
        float fMax = 0.0f;
        for (size_t i = 0; i < m; ++i)
        {
            const float d = Length(S[i] - P[i].m_vecPosition);
            const float x = static_cast<float>(i) / static_cast<float>(m - 1);
            // The distance is weighted with x, so the profile favours wiggle near the tip; fMax
            // takes the unweighted distance.
            vecProfile[i] = {x, x * d};
            fMax = std::max(fMax, d);
        }
        int nChanges = 0;
        float fPrevious = 0.0f;
        for (size_t i = 1; i < m; ++i)
        {
            OxaVec2 o = H[i] - H[i - 1];
            OxaVec2 t = P[i].m_vecPosition - H[i - 1];
            if (o.x * o.x + o.y * o.y != 0.0f)
                o = o / Length(o);
            if (t.x * t.x + t.y * t.y != 0.0f)
                t = t / Length(t);
            // The sign of the cross product tells on which side of the half-smoothed course the
            // drawn point lies; each change of sign is one crossing.
            const float fSide = o.x * t.y - o.y * t.x;
            if ((fSide > 0.0f && fPrevious < 0.0f) || (fSide < 0.0f && fPrevious > 0.0f))
                ++nChanges;
            fPrevious = fSide;
        }
        // Relative to the number of points: 5 crossings in 40 points give 1.
        r[5] = 8.0f * static_cast<float>(nChanges) / static_cast<float>(m);
        if (fMax > 0.0f)
        {
            for (size_t i = 1; i < m; ++i)
                vecProfile[i].y /= fMax;
            vecProfile[0].y = 0.0f;
        }
        s.m_vecDeviationProfile = vecProfile;
        // Relative to the length: a largest deviation of 1 on a stroke of length 40 gives 0.2.
        r[4] = Ratio(fMax, s.m_fLength) * 8.0f;
    }
}

void CSketchBuilder::AnalyseStrokes(SSketchStroke& stroke)
{
    // The ground is only the root of the tree and is not measured.
    if (&stroke != &m_rGround)
        AnalyseStroke(stroke);
    for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_vecChildren)
        AnalyseStrokes(*pChild);
}

// Raises afMaxima to the largest measures of that level in the subtree, the stroke itself
// included. Callers fill the array with -FLT_MAX first.
void CSketchBuilder::CollectLevelMaxima(const SSketchStroke& stroke, int nLevel, std::array<float, 6>& afMaxima)
{
    if (stroke.m_nLevel == nLevel)
        for (size_t j = 0; j < 6; ++j)
            afMaxima[j] = std::max(afMaxima[j], stroke.m_afMeasures[j]);
    for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_vecChildren)
        CollectLevelMaxima(*pChild, nLevel, afMaxima);
}

// Needs the whole tree analysed, because it reads the measures of other strokes too. Record k
// places the ancestor k steps up (0 is the stroke itself) on its parent and compares the largest
// measures below the two. Twigs of length 10 and 5 at 0.2 and 0.8 of one branch get (0.2, 1) and
// (0.8, 0.5) for their length.
void CSketchBuilder::BuildLevelRecords(SSketchStroke& stroke)
{
    if (&stroke != &m_rGround)
    {
        const int L = stroke.m_nLevel;
        stroke.m_vecLevelRecords.assign(static_cast<size_t>(std::max(L, 0)), {});
        for (int k = 0; k < L; ++k)
        {
            const SSketchStroke* q = Ancestor(&stroke, k + 1);
            if (q == nullptr)
                break;
            std::array<float, 6> afQ;
            afQ.fill(-FLT_MAX);
            // The subtree of q contains this stroke, so the maxima are real measures and no ratio
            // exceeds 1.
            CollectLevelMaxima(*q, L, afQ);
            std::array<OxaVec2, 6>& record = stroke.m_vecLevelRecords[static_cast<size_t>(k)];
            if (k == 0)
            {
                for (size_t j = 0; j < 6; ++j)
                    record[j] = {stroke.m_fAttachValue, Ratio(stroke.m_afMeasures[j], afQ[j])};
                continue;
            }
            // Cannot be null, as its parent q was found above.
            const SSketchStroke* pR = Ancestor(&stroke, k);
            std::array<float, 6> afR;
            afR.fill(-FLT_MAX);
            CollectLevelMaxima(*pR, L, afR);
            for (size_t j = 0; j < 6; ++j)
                record[j] = {pR->m_fAttachValue, Ratio(afR[j], afQ[j])};
        }
    }
    for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_vecChildren)
        BuildLevelRecords(*pChild);
}

void CSketchBuilder::CollectLevel(const SSketchStroke& stroke, int nLevel, SSketchLevel& level)
{
    if (stroke.m_nLevel != nLevel)
    {
        for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_vecChildren)
            CollectLevel(*pChild, nLevel, level);
        return;
    }
    ++level.m_nCount;
    level.m_fAttachMin = std::min(level.m_fAttachMin, stroke.m_fAttachValue);
    level.m_fAttachMax = std::max(level.m_fAttachMax, stroke.m_fAttachValue);
    for (size_t k = 0; k < stroke.m_vecLevelRecords.size() && k < level.m_vecScatter.size(); ++k)
        for (size_t j = 0; j < 6; ++j)
        {
            // All strokes of the level add their point to the same list, from which MakeGenerators
            // later fits one curve.
            level.m_vecScatter[k][j].push_back(stroke.m_vecLevelRecords[k][j]);
            // The maxima do not depend on k, so the first round is enough.
            if (k == 0)
                level.m_afMaxima[j] = std::max(level.m_afMaxima[j], stroke.m_afMeasures[j]);
        }
    // Takes the profile by value, because fitting rewrites it and the stroke keeps its own. The
    // weight is the stroke's droop or wiggle, so a straight stroke does not flatten the mean.
    const auto addProfile = [](std::vector<OxaVec2> vecProfile, float fWeight, std::array<OxaVec2, 7>& aSum,
                               float& fSumWeight) {
        FitSevenPointCurve(vecProfile);
        for (size_t i = 0; i < 7 && i < vecProfile.size(); ++i)
        {
            aSum[i].x = vecProfile[i].x;
            aSum[i].y += vecProfile[i].y * fWeight;
        }
        fSumWeight += fWeight;
    };
    addProfile(stroke.m_vecBendProfile, stroke.m_afMeasures[3], level.m_aBendSum, level.m_fBendWeight);
    addProfile(stroke.m_vecDeviationProfile, stroke.m_afMeasures[4], level.m_aDeviationSum,
               level.m_fDeviationWeight);
}

CGenerator* CSketchBuilder::MakeLevelGenerator(int nLevel, const SSketchLevel& level, CGenerator* pParent)
{
    const std::string strPath = m_strTemplateFolder + (nLevel == 1 ? "/trunk.gvt" : "/branch.gvt");
    std::vector<CGenerator*> vecAdded;
    // The loader reports a missing or damaged file itself; without a generator of its own the level cannot be
    // built, and the parent must never be linked under itself.
    if (!m_pWindow->LoadTemplateFile(strPath, true, true, &vecAdded))
        return nullptr;
    CGenerator* pNew = nullptr;
    // A template can bring several generators; the one nearest the root is linked and set up, the
    // first of them on a tie.
    for (CGenerator* pAdded : vecAdded)
        if (pAdded != nullptr && pAdded != pParent && (pNew == nullptr || pAdded->GetLevel() < pNew->GetLevel()))
            pNew = pAdded;
    if (pNew == nullptr)
        return nullptr;
    LinkGenerators(m_pModel, pParent, pNew);
    if (nLevel == 1)
        pNew->SetName(level.m_nCount == 1 ? "Trunk" : "Trunks");
    else
        pNew->SetName("Branches");
    // The drawn range is widened by a tenth of its limits and kept within 0..1: 0.5 to 0.95
    // becomes 0.45 to 1.
    const float fFirst = std::max(level.m_fAttachMin * 0.9f, 0.0f);
    const float fLast = std::min(level.m_fAttachMax * 1.1f, 1.0f);
    SetCurveValue(*pNew, "Generation:First", fFirst);
    SetCurveValue(*pNew, "Generation:Last", fLast);
    if (nLevel == 1)
    {
        SetInteger(*pNew, "Generation:Mode", 3);
        SetCurveValue(*pNew, "Generation:Absolute:Number", static_cast<float>(level.m_nCount));
    }
    else
    {
        // Unlike the trunks, branches get a fixed frequency and count, however many were drawn.
        SetInteger(*pNew, "Generation:Mode", 6);
        SetCurveValue(*pNew, "Generation:Interval:Frequency", 1.0f);
        SetCurveValue(*pNew, "Generation:Interval:Count", 3.0f);
    }
    return pNew;
}

// Writes measure j of the level into its spine property: the maximum as the value, the scatter
// lists as curves over the ancestors, and for droop and wiggle a profile as well.
void CSketchBuilder::ApplyToProperty(CGenerator& generator, int j, const SSketchLevel& level, int L)
{
    CSplineProperty* pCurve = FindCurve(generator, c_aszSpineProperties[j]);
    if (pCurve == nullptr)
        return;
    // Trunks get an absolute length, branches a length relative to their parent.
    if ((j == 0 && L >= 2) || (j == 1 && L == 1))
    {
        pCurve->SetValue(0.0f);
        return;
    }
    float fValue = level.m_afMaxima[static_cast<size_t>(j)];
    // A trunk's start angle is measured from the ground: 0.5 stands it up, so the lean is taken off that.
    const bool bTrunkAngle = j == 2 && L == 1;
    // A trunk drawn 18 degrees off upright has a measure of 0.1 and gets 0.4.
    if (bTrunkAngle)
        fValue = 0.5f - fValue;
    if (pCurve->m_fValue != fValue)
        pCurve->m_fValue = fValue;
    // Has to come before the loop below, which fills the parent splines by index and passes over
    // those that do not exist.
    pCurve->ResizeParentSplines(L);
    // The down force acts on the generator with its own strength once switched on (the value does not scale
    // it away): a level drawn without droop keeps it off, or its strokes would be turned to the ground.
    if (j == 3 && fValue > 0.0f)
    {
        pCurve->SetOption(CSplineProperty::eOptionEnabled, true);
        pCurve->AllocateProfileSpline();
        ReplaceCurve(*pCurve->GetProfileSpline(), {level.m_aBendSum.begin(), level.m_aBendSum.end()});
    }
    else if (j == 4)
    {
        pCurve->AllocateProfileSpline();
        ReplaceCurve(*pCurve->GetProfileSpline(), {level.m_aDeviationSum.begin(), level.m_aDeviationSum.end()});
    }
    // A ratio of leans does not scale a value measured from the ground: the trunks' angle curves stay flat.
    if (!bTrunkAngle)
        for (int k = 0; k < L && static_cast<size_t>(k) < level.m_vecScatter.size(); ++k)
        {
            // List k goes to parent spline k. MakeGenerators has already brought it down to seven
            // points; an empty one leaves the spline as it is.
            const std::vector<OxaVec2>& vecFitted = level.m_vecScatter[static_cast<size_t>(k)][static_cast<size_t>(j)];
            if (!vecFitted.empty() && static_cast<size_t>(k) < pCurve->m_vecParentSplines.size())
                ReplaceCurve(pCurve->m_vecParentSplines[static_cast<size_t>(k)], vecFitted);
        }
    // The value and splines were changed directly, so one notification at the end covers them all.
    pCurve->NotifyValuesChanged();
}

void CSketchBuilder::MakeGenerators()
{
    if (m_pModel == nullptr || m_pWindow == nullptr)
        return;
    // Runs before any stroke is looked at, so an empty sketch still gets its forces.
    AddForces();
    AnalyseStrokes(m_rGround);
    BuildLevelRecords(m_rGround);
    CGenerator* pParent = nullptr;
    // The trunks hang on the first generator whose template node is a start node.
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
        if (pGenerator != nullptr && dynamic_cast<CStartNode*>(pGenerator->m_pTemplateNode) != nullptr)
        {
            pParent = pGenerator;
            break;
        }
    // Ends at the first level without strokes. Each level is built only after the one above it,
    // whose generator becomes its parent.
    for (int L = 1;; ++L)
    {
        SSketchLevel level(L);
        CollectLevel(m_rGround, L, level);
        // A model without its root generator has nothing to hang the trunks on.
        if (level.m_nCount == 0 || pParent == nullptr)
            return;
        for (auto& aLists : level.m_vecScatter)
            for (std::vector<OxaVec2>& vecList : aLists)
                if (!vecList.empty())
                    FitSevenPointCurve(vecList);
        // Only now are all strokes of the level in the sums, so the division by the total weight
        // is right.
        NormalizeProfileSum(level.m_aBendSum, level.m_fBendWeight);
        NormalizeProfileSum(level.m_aDeviationSum, level.m_fDeviationWeight);
        // Wiggle takes away up to half of the droop: amount 0.5 and frequency 1 leave 75 percent,
        // a product of 1 or more leaves 50.
        level.m_afMaxima[3] *= 1.0f - 0.5f * std::min(level.m_afMaxima[4] * level.m_afMaxima[5], 1.0f);
        CGenerator* pGenerator = MakeLevelGenerator(L, level, pParent);
        // Without this generator the deeper levels have no parent; those already built stay in the
        // model.
        if (pGenerator == nullptr)
            return;
        for (int j = 0; j < 6; ++j)
            ApplyToProperty(*pGenerator, j, level, L);
        pParent = pGenerator;
    }
}
