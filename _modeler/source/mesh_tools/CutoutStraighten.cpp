/*
 * Fits a curve through the band's four centre points and one through the matching points half a
 * band width to either side, and stores the three as tables of equal arc-length steps.
 * UpdateStraighten fills these tables in the editor state, StraightenedToTexture reads them to
 * turn a straightened u, v into texture coordinates, and FindUVWarnings uses that mapping to find
 * triangles that interpolate it badly. Lengths and right angles are worked out with x multiplied
 * by the texture's aspect, and the tables are divided back afterwards. The readers never rebuild
 * the tables, so UpdateStraighten has to run after a change of the points or the aspect.
 */
#include "mesh_tools/CutoutStraighten.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <set>

float CutoutTextureAspect(const CAssets::SMaterial* pMaterial)
{
    if (pMaterial == nullptr || g_pSysApp == nullptr)
        return 1.0f;
    CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(false);
    if (pModel == nullptr)
        return 1.0f;
    const float fAspect = pModel->GetAssets().GetMaterialAspectRatio(pMaterial->ID, -1);
    // The aspect ends up as a divisor, so a zero, negative or non-finite ratio is replaced by 1.
    return std::isfinite(fAspect) && fAspect > 0.0f ? fAspect : 1.0f;
}

void SampleStraightenCurve(const OxaVec3 avPoints[4], std::vector<OxaVec3>& vecTable, float* pLength)
{
    constexpr int c_nSamples = 100;
    const int nEntries = SCutoutEditorState::c_nStraightenEntries;
    const OxaVec3& p0 = avPoints[0];
    const OxaVec3& p3 = avPoints[3];

    // The cubic Bezier through the four points at parameters 0, 1/4, 3/4 and 1.
    const OxaVec3 f = avPoints[1] - p0 * (27.0f / 64.0f) - p3 * (1.0f / 64.0f);
    // At t = 1/4 the cubic weighs its control points 27/64, 27/64, 9/64 and 1/64, and at 3/4 in
    // mirrored order. With the end points' shares taken off, f and g depend on the two unknown
    // inner control points alone.
    const OxaVec3 g = avPoints[2] - p0 * (1.0f / 64.0f) - p3 * (27.0f / 64.0f);
    // The determinant of the 2 x 2 system for q1 and q2: (27/64)² - (9/64)² = 648/4096 =
    // 0.158203125. It is constant and not zero, so any four points have a solution.
    const float fInvD = 1.0f / 0.158203125f;
    const OxaVec3 q1 = (f * (27.0f / 64.0f) - g * (9.0f / 64.0f)) * fInvD;
    const OxaVec3 q2 = (g * (27.0f / 64.0f) - f * (9.0f / 64.0f)) * fInvD;

    OxaVec3 aSamples[c_nSamples];
    float afDistance[c_nSamples];
    for (int i = 0; i < c_nSamples; ++i)
    {
        const float t = float(i) / float(c_nSamples - 1);
        const float u = 1.0f - t;
        aSamples[i] = p0 * (u * u * u) + q1 * (3.0f * u * u * t) + q2 * (3.0f * u * t * t) + p3 * (t * t * t);
        // Running chord length, which stands in for the arc length; the values never decrease, and
        // the sweep below relies on that.
        afDistance[i] = i == 0 ? 0.0f : afDistance[i - 1] + (aSamples[i] - aSamples[i - 1]).Length();
    }
    // A curve of no length (all points on one spot; the fit's rounding would still give it a few millionths) has
    // no arc to resample: every entry stays at its start and the length is 0.
    const bool bOneSpot = avPoints[1] == p0 && avPoints[2] == p0 && p3 == p0;
    const float fSampled = afDistance[c_nSamples - 1];
    const float fLength = !bOneSpot && fSampled > 0.0f && std::isfinite(fSampled) ? fSampled : 0.0f;

    // Filling with the start point first is what leaves a curve without length with a complete
    // table.
    vecTable.assign(size_t(nEntries), p0);
    if (fLength > 0.0f)
    {
        // The last entry is set directly, so rounding in the distances cannot leave the table
        // short of the curve's end.
        vecTable[size_t(nEntries - 1)] = p3;
        // The targets grow with j, so i carries on from entry to entry and the samples are passed
        // once. Starting at 1 keeps i - 1 valid.
        int i = 1;
        for (int j = 1; j < nEntries - 1; ++j)
        {
            // With 32 entries and a length of 3.1, entry 10 aims at 10 * 3.1 / 31 = 1.0; between
            // samples at 0.98 and 1.02 that gives fT = 0.5.
            const float fTarget = float(j) * fLength / float(nEntries - 1);
            while (i < c_nSamples - 1 && afDistance[i] < fTarget)
                ++i;
            const float fSpan = afDistance[i] - afDistance[i - 1];
            const float fT = fSpan > 0.0f ? (fTarget - afDistance[i - 1]) / fSpan : 0.0f;
            vecTable[size_t(j)] = aSamples[i - 1] + (aSamples[i] - aSamples[i - 1]) * fT;
        }
    }
    if (pLength != nullptr)
        *pLength = fLength;
}

void UpdateStraighten(SCutoutEditorState& state, float fTextureAspect)
{
    const float a = std::isfinite(fTextureAspect) && fTextureAspect > 0.0f ? fTextureAspect : 1.0f;
    OxaVec3 aCentre[4];
    for (int k = 0; k < 4; ++k)
        aCentre[k] = OxaVec3(state.m_avStraighten[k].x * a, state.m_avStraighten[k].y, 0.0f);
    const OxaVec3 vHandle(state.m_avStraighten[4].x * a, state.m_avStraighten[4].y, 0.0f);
    // The handle contributes just its distance from the start point; its direction is dropped and
    // rebuilt from the curve.
    const float fHalfWidth = (vHandle - aCentre[0]).Length();

    // The end points use the chord to their one neighbour, the inner points the chord between the
    // neighbours on both sides.
    const OxaVec3 aTangent[4] = {aCentre[1] - aCentre[0], aCentre[2] - aCentre[0], aCentre[3] - aCentre[1],
                                 aCentre[3] - aCentre[2]};
    OxaVec3 aPlus[4];
    OxaVec3 aMinus[4];
    OxaVec3 aOffset[4];
    for (int k = 0; k < 4; ++k)
    {
        // The in-plane perpendicular: towards growing u for a curve that runs towards growing v.
        const OxaVec3 t = aTangent[k].Normalized();
        aOffset[k] = OxaVec3(t.y, -t.x, 0.0f).Normalized() * fHalfWidth;
        aPlus[k] = aCentre[k] + aOffset[k];
        aMinus[k] = aCentre[k] - aOffset[k];
    }

    // Only the centre curve's length is needed, as the divisor of the band's aspect: half width
    // 0.1 and length 0.8 give 2 * 0.1 / 0.8 = 0.25. The side curves are resampled by their own
    // lengths, so entry j is the same fraction of each curve.
    float fLength = 0.0f;
    SampleStraightenCurve(aCentre, state.m_vecStraightenCentre, &fLength);
    SampleStraightenCurve(aPlus, state.m_vecStraightenPlus);
    SampleStraightenCurve(aMinus, state.m_vecStraightenMinus);
    // A centre curve of no length has no shape to measure the band against.
    state.m_fStraightenAspect = fLength > 0.0f ? 2.0f * fHalfWidth / fLength : 1.0f;

    for (std::vector<OxaVec3>* pTable :
         {&state.m_vecStraightenCentre, &state.m_vecStraightenPlus, &state.m_vecStraightenMinus})
        for (OxaVec3& v : *pTable)
            v.x /= a;

    // The new handle is at the old distance, so a second run with the same points leaves it in
    // place, apart from rounding. A handle set on the minus side comes back on the plus side.
    const OxaVec3 vSquared = aCentre[0] + aOffset[0];
    state.m_avStraighten[4] = OxaVec3(vSquared.x / a, vSquared.y, 0.0f);
}

// v selects a position along the three curves, and u runs across the band from the minus curve at
// 0 through the centre at 0.5 to the plus curve at 1.
OxaVec3 StraightenedToTexture(const SCutoutEditorState& state, float fU, float fV)
{
    const std::vector<OxaVec3>& vecCentre = state.m_vecStraightenCentre;
    const std::vector<OxaVec3>& vecPlus = state.m_vecStraightenPlus;
    const std::vector<OxaVec3>& vecMinus = state.m_vecStraightenMinus;
    const size_t n = std::min({vecCentre.size(), vecPlus.size(), vecMinus.size()});
    const float u = std::clamp(fU, 0.0f, 1.0f);
    const float v = std::clamp(fV, 0.0f, 1.0f);
    // Before the first straightening the two spaces coincide.
    if (n == 0)
        return OxaVec3(u, v, 0.0f);

    // With 32 entries v = 0.5 gives r = 15.5, halfway between entries 15 and 16. At v = 1 i is the
    // last entry, and j is held there too.
    const float r = v * float(n - 1);
    const size_t i = size_t(r);
    const size_t j = std::min(i + 1, n - 1);
    const float f = r - float(i);
    const OxaVec3 c = vecCentre[i] + (vecCentre[j] - vecCentre[i]) * f;
    const OxaVec3 m = vecMinus[i] + (vecMinus[j] - vecMinus[i]) * f;
    const OxaVec3 p = vecPlus[i] + (vecPlus[j] - vecPlus[i]) * f;
    // The halves are interpolated separately because the centre entry need not lie midway between
    // the side entries. u = 0.25 is halfway from minus to centre.
    if (u < 0.5f)
        return m + (c - m) * (2.0f * u);
    return c + (p - c) * (2.0f * u - 1.0f);
}

namespace
{
// Twice the signed area of a, b, p: the sign tells the side of the line a-b, and 0 means p is on
// it.
float CutoutCross2(const OxaVec3& a, const OxaVec3& b, const OxaVec3& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// On each edge the point lies on the side of the opposite corner, or on the edge.
bool CutoutSameSideContains(const OxaVec3& p0, const OxaVec3& p1, const OxaVec3& p2, const OxaVec3& p)
{
    // Comparing signs with the opposite corner makes the test independent of the triangle's
    // winding.
    auto sameSide = [](const OxaVec3& a, const OxaVec3& b, const OxaVec3& opposite, const OxaVec3& q) {
        const float fQ = CutoutCross2(a, b, q);
        return fQ == 0.0f || fQ * CutoutCross2(a, b, opposite) > 0.0f;
    };
    return sameSide(p0, p1, p2, p) && sameSide(p1, p2, p0, p) && sameSide(p2, p0, p1, p);
}

OxaVec3 CutoutMapped(const SCutoutEditorState& state, const OxaVec3& p)
{
    return StraightenedToTexture(state, p.x, p.y);
}
} // namespace

bool FindUVWarnings(const SCutoutEditorState& state, std::vector<int>* pFlagged)
{
    // Cleared ahead of the early return, so a switched-off warning level leaves no indices from an
    // earlier call.
    if (pFlagged != nullptr)
        pFlagged->clear();
    const int nLevel = state.m_nUVWarnings;
    if (nLevel <= 0)
        return false;

    const bool bRefined = !state.m_vecTessIndices.empty();
    const std::vector<OxaVec3>& vecVertices = bRefined ? state.m_vecTessVertices : state.m_vecMeshVertices;
    const std::vector<int>& vecIndices = bRefined ? state.m_vecTessIndices : state.m_vecMeshIndices;
    const size_t nTriangles = vecIndices.size() / 3;
    // The meshes are the builder's own: every index names a vertex.
    auto corners = [&](size_t nTriangle, OxaVec3 aCorner[3]) {
        for (int k = 0; k < 3; ++k)
            aCorner[k] = vecVertices[size_t(vecIndices[nTriangle * 3 + size_t(k)])];
    };

    // An ordered set: a triangle caught by both tests below is reported once, and the output
    // follows mesh order.
    std::set<size_t> setFlagged;
    if (nLevel >= 3)
    {
        for (size_t i = 0; i < nTriangles; ++i)
            setFlagged.insert(i);
    }
    else
    {
        // fLimit is a distance in texture coordinates, fRatio a share of the edge's straightened
        // length. An edge of length 0.5 may be off by 0.04 at level 1 and by 0.025 at level 2.
        const float fLimit = nLevel == 1 ? 0.01f : 0.001f;
        const float fRatio = nLevel == 1 ? 0.08f : 0.05f;
        for (size_t nAnchor = 0; nAnchor < state.m_vecAnchors.size(); nAnchor += 2)
        {
            const OxaVec3 vAnchor(state.m_vecAnchors[nAnchor].x, state.m_vecAnchors[nAnchor].y, 0.0f);
            for (size_t i = 0; i < nTriangles; ++i)
            {
                OxaVec3 p[3];
                corners(i, p);
                if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2] || !CutoutSameSideContains(p[0], p[1], p[2], vAnchor))
                    continue;
                // Barycentric weights from the sub-triangle areas; a flat triangle has none to offer.
                const float fArea = CutoutCross2(p[0], p[1], p[2]);
                if (fArea != 0.0f)
                {
                    // Each weight is the area opposite its corner over the whole area. For a
                    // clockwise triangle both are negative, so the signs cancel.
                    const float w0 = CutoutCross2(p[1], p[2], vAnchor) / fArea;
                    const float w1 = CutoutCross2(p[2], p[0], vAnchor) / fArea;
                    const float w2 = CutoutCross2(p[0], p[1], vAnchor) / fArea;
                    const OxaVec3 vLinear = CutoutMapped(state, p[0]) * w0 + CutoutMapped(state, p[1]) * w1 +
                                            CutoutMapped(state, p[2]) * w2;
                    if ((CutoutMapped(state, vAnchor) - vLinear).Length() > fLimit)
                        setFlagged.insert(i);
                }
                // The first triangle found to hold the anchor ends the search, flagged or not; an
                // anchor on a shared edge is judged by one triangle.
                break;
            }
        }
        for (size_t i = 0; i < nTriangles; ++i)
        {
            OxaVec3 p[3];
            corners(i, p);
            const OxaVec3 t[3] = {CutoutMapped(state, p[0]), CutoutMapped(state, p[1]), CutoutMapped(state, p[2])};
            for (int k = 0; k < 3; ++k)
            {
                const int b = (k + 1) % 3;
                const OxaVec3 pa(p[k].x, p[k].y, 0.0f), pb(p[b].x, p[b].y, 0.0f);
                // Linear interpolation puts the edge's middle at the mean of its mapped ends; the
                // distance from there to the true mapping is the error.
                const OxaVec3 vMid = CutoutMapped(state, (pa + pb) * 0.5f);
                if ((vMid - (t[k] + t[b]) * 0.5f).Length() > (pa - pb).Length() * fRatio)
                {
                    setFlagged.insert(i);
                    break;
                }
            }
        }
    }

    if (pFlagged != nullptr)
        for (size_t i : setFlagged)
            for (int k = 0; k < 3; ++k)
                pFlagged->push_back(vecIndices[i * 3 + size_t(k)]);
    return !setFlagged.empty();
}
