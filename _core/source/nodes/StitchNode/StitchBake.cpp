// The Bake style's mapping of the stolen patch into the child's texture space and its bake frames.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include "forces/RayCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int32_t c_nBakeMessageURange = 80;
// A triangle counts as crossing the texture seam when one corner has U above 0.667 and another has
// U below 0.33. The wide gap between the two keeps ordinary triangles near the middle from being
// split.
constexpr float c_fBakeHighU = 0.667f;
constexpr float c_fBakeLowU = 0.33f;
constexpr float c_fBakeSnapU = 0.1f;
constexpr float c_fBakeSearchScale = 1000.0f;
constexpr float c_fBakeOriginShare = 0.01f;
constexpr float c_fBakeMaxWeight = 0.95f;
constexpr float c_fBakeWeightFloor = 0.01f;
constexpr float c_fBakeTurn = 6.2831855f;
// cos(pi) and sin(pi) in single precision: the half turn of the ring frame about its first axis.
constexpr float c_fBakeHalfTurnSine = 8.742278e-8f;
// Rows this close to dependent give an inverse that is rounding noise.
constexpr double c_dBakeSingular = 1e-6;

// A 3 x 3 matrix by its rows, multiplied from the left by row vectors.
struct SBakeRows
{
        OxaVec3 r[3];
};

// Gives x times m as a sum of the rows weighted by the components of x, so in nested calls the
// inner matrix acts first.
OxaVec3 BakeRowTimes(const OxaVec3& x, const SBakeRows& m)
{
    return m.r[0] * x.x + m.r[1] * x.y + m.r[2] * x.z;
}

// Replaces m by its inverse; false, m unchanged, when it is singular.
bool InvertBakeRows(SBakeRows& m)
{
    // The rows are copied to doubles first, so the cofactors keep their precision and m can be
    // overwritten at the end.
    const double a[3][3] = {{m.r[0].x, m.r[0].y, m.r[0].z}, {m.r[1].x, m.r[1].y, m.r[1].z}, {m.r[2].x, m.r[2].y, m.r[2].z}};
    const double c[3][3] = {{a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2],
                             a[0][1] * a[1][2] - a[0][2] * a[1][1]},
                            {a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0],
                             a[0][2] * a[1][0] - a[0][0] * a[1][2]},
                            {a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1],
                             a[0][0] * a[1][1] - a[0][1] * a[1][0]}};
    const double fDet = a[0][0] * c[0][0] + a[0][1] * c[1][0] + a[0][2] * c[2][0];
    // The product of the row lengths makes the test independent of scale: the determinant of rows
    // twice as long grows eightfold, and so does this. A zero row makes both sides 0 and fails the
    // strict comparison, and the negated form also rejects a value that is not a number.
    const double fScale = static_cast<double>(m.r[0].Length()) * m.r[1].Length() * m.r[2].Length();
    if (!std::isfinite(fDet) || !(std::fabs(fDet) > c_dBakeSingular * fScale))
        return false;
    for (int i = 0; i < 3; ++i)
        m.r[i] = OxaVec3(static_cast<float>(c[i][0] / fDet), static_cast<float>(c[i][1] / fDet),
                         static_cast<float>(c[i][2] / fDet));
    return true;
}

SBakeRows BakeFrameRows(const SSkinVertex& v)
{
    return {{v.in_vTangent, v.in_vBinormal.GetXYZ(), v.in_vNormal.GetXYZ()}};
}

// The w components of the binormal and the normal are kept; only the directions are replaced.
void SetBakeFrame(SSkinVertex& v, const OxaVec3& vecTangent, const OxaVec3& vecBinormal, const OxaVec3& vecNormal)
{
    v.in_vTangent = vecTangent;
    v.in_vBinormal = OxaVec4(vecBinormal, v.in_vBinormal.w);
    v.in_vNormal = OxaVec4(vecNormal, v.in_vNormal.w);
}

OxaVec3 NormalizedUnlessZero(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f ? v * (1.0f / fLength) : v;
}

// The whole turns that bring u up to the seam's high side: as often as "add 1 while below 0.667" would add.
float BakeTurnsToHighSide(float u)
{
    if (!(u < c_fBakeHighU))
        return 0.0f;
    // For u = 0.1 the difference 0.567 rounds up to 1 turn and u becomes 1.1; for u = -0.5 it is
    // 1.167, so 2 turns give 1.5.
    float k = std::ceil(c_fBakeHighU - u);
    if (u + k < c_fBakeHighU) // rounding of the sum
        k += 1.0f;
    return k;
}
} // namespace

// Copies the stolen patch twice. The mapped copy gets the child's U and V and a frame taken from
// the child's surface; the reference copy keeps the patch's own. Both must keep the same vertex
// and triangle order, because ComputeBakeFrames later pairs them by index. An early return for a
// missing child or unusable ring leaves the stitch valid and the earlier bake skins as they were.
void CStitchNode::BuildBakeMapping()
{
    using namespace StitchProperty;
    if (!m_bStitchValid)
        return;
    CNode* pChild = GetChildNode(0);
    if (pChild == nullptr)
        return;
    const std::vector<SFrameVertex>* pFrames = nullptr;
    CSkin* pChildSkin = nullptr;
    CSkin* pChildBlend = nullptr;
    bool bMainSide = true;
    bool bBroken = false;
    pChild->GetLodSkinRecords(-1, 0, pFrames, pChildSkin, pChildBlend, bMainSide, bBroken, false);
    // Two rings are needed for the V rate further down, which divides by the second ring's
    // distance.
    if (pFrames == nullptr || pFrames->size() < 2 || (*pFrames)[1].m_fDistance == 0.0f || pChildSkin == nullptr)
        return;
    const SFrameVertex& sFirst = (*pFrames)[0];
    const SFrameVertex& sSecond = (*pFrames)[1];
    const bool bChildVertices = pChildSkin->m_uiNumVertices > 0 && pChildSkin->m_pVertices != nullptr;
    if (bChildVertices && pChildSkin->m_pVertexData != nullptr)
    {
        const OxaVec2& vecBounds = pChildSkin->m_pVertexData[0].vecAux1;
        if (std::fabs(vecBounds.y - vecBounds.x) > 1.0f)
            ReportStitchMessage(c_nBakeMessageURange);
    }
    int nUvArea = -10;
    m_nChildMaterialId = pChild->GetMaterialForProperty(pChild->GetSegmentPropertyIndex(), nUvArea);
    // Emptied before the mapping starts, so giving up on a vertex below leaves no mapping from an
    // earlier build.
    SetGeometryVertices(m_skinBakeMapped, {}, {}, nullptr);

    // 4.-5. The mapped copy A and the reference copy B of the patch.
    const CSkin& stolen = m_lod0.m_skinStolen;
    const uint32_t uiStolen = stolen.m_pVertices != nullptr ? stolen.m_uiNumVertices : 0;
    std::vector<SSkinVertex> vecA(stolen.m_pVertices, stolen.m_pVertices + uiStolen);
    std::vector<SSkinVertexData> vecExtrasA(uiStolen);
    if (stolen.m_pVertexData != nullptr)
        vecExtrasA.assign(stolen.m_pVertexData, stolen.m_pVertexData + uiStolen);
    OxaBox box;
    for (SSkinVertex& v : vecA)
    {
        v.in_vLodData.w = 1.0f;
        box.ExpandToInclude(v.in_vPosition.GetXYZ());
    }
    SetBoundingBox(box);
    // Taken after the weights are set but before any mapping, so B still has the patch's own
    // texture coordinates and frames.
    std::vector<SSkinVertex> vecB = vecA;
    std::vector<SSkinVertexData> vecExtrasB = vecExtrasA;
    for (size_t i = 0; i < vecA.size(); ++i)
    {
        const OxaVec2 uv(vecA[i].in_vTexCoords.x, vecA[i].in_vTexCoords.y);
        // The patch's own coordinates are saved here because mapVertex overwrites in_vTexCoords.
        vecExtrasA[i].vecAux0 = uv;
        vecExtrasA[i].vecAux2 = uv;
        vecExtrasA[i].afNodeValues0[0] = 1.0f;
    }
    // Drops an incomplete last triangle: 8 indices become 6.
    const uint32_t uiIndices = stolen.m_pIndices != nullptr ? stolen.m_uiNumIndices / 3 * 3 : 0;
    std::vector<uint32_t> vecIndicesA(stolen.m_pIndices, stolen.m_pIndices + uiIndices);
    std::vector<uint32_t> vecIndicesB = vecIndicesA;

    // 6. The child's surface and its first ring, the frames of the mapping.
    pChild->StartRayCast();
    const CRayCast& caster = pChild->m_cRayCast;
    const float W = GetFloat(eClearance);
    const float fStretch = GetFloat(eSnapBlendStretch);
    const float L = m_vecSpineRings.empty() ? 0.0f : m_vecSpineRings.back().m_fArcLength;
    const float V0 = sFirst.m_fV;
    // Change of V per unit of distance along the child, measured between its first two rings.
    const float fVRate = (sSecond.m_fV - V0) / sSecond.m_fDistance;
    // The rays start 1 percent of the way from the first ring to the second, not in the plane of
    // the first ring itself.
    const OxaVec3 vecOrigin = sFirst.m_vecPosition + (sSecond.m_vecPosition - sFirst.m_vecPosition) * c_fBakeOriginShare;
    SBakeRows sChildInverse = {{sFirst.m_vecAxisA, sFirst.m_vecAxisB, sFirst.m_vecAxisC}};
    InvertBakeRows(sChildInverse); // a singular frame is used as it is
    // A ring count past the end of the skin reads only the vertices there are.
    const uint32_t uiSnap =
        bChildVertices ? std::min(static_cast<uint32_t>(std::max(sFirst.m_nVertexCount, 0)), pChildSkin->m_uiNumVertices)
                       : 0u;
    const float fTolerance = m_fLoopTolerance;
    const auto coincide = [fTolerance](const OxaVec3& a, const OxaVec3& b) {
        // The comparison below is strict, so with a tolerance of 0 it would reject even equal
        // points; that case needs exact equality.
        if (fTolerance == 0.0f)
            return a == b;
        return std::fabs(a.x - b.x) < fTolerance && std::fabs(a.y - b.y) < fTolerance && std::fabs(a.z - b.z) < fTolerance;
    };

    // 7. Each vertex is mapped once, by its position alone, so every corner naming it sees the same U.
    std::vector<uint8_t> vecMapped(vecA.size(), 0);
    const auto mapVertex = [&](SSkinVertex& P) -> bool {
        const OxaVec3 p = P.in_vPosition.GetXYZ();
        float s = 0.0f;
        OxaVec3 vecSegmentStart(0.0f, 0.0f, 0.0f), vecSegmentEnd(0.0f, 0.0f, 0.0f);
        OxaMatrix3 matF;
        LocatePointOnRegionSpine(p, m_vecSpineRings, W * c_fBakeSearchScale, s, vecSegmentStart, vecSegmentEnd, matF,
                                 nullptr, nullptr);
        const OxaVec3 F0 = matF.GetColumn(0), F1 = matF.GetColumn(1), F2 = matF.GetColumn(2);
        // V continues the child's rate backwards from its first ring: with V0 = 0, L = 2, s = 0.5
        // and a rate of 0.25 it is -0.25.
        P.in_vTexCoords.y = V0 - L * s * fVRate;
        // The weight starts at 0.01 and grows with s, more slowly for a larger stretch: at s = 1 a
        // stretch of 0.5 gives 0.51, while a stretch of 0 gives 1.01, capped to 0.95.
        P.SetWind(1, std::min(c_fBakeMaxWeight, s * (1.0f - fStretch) + c_fBakeWeightFloor));

        const OxaVec3 vecAxis = vecSegmentEnd - vecSegmentStart;
        const float fAxisSquared = Dot(vecAxis, vecAxis);
        // Foot of the perpendicular on the segment's line, not clamped to its ends, so d stays
        // square to the axis beyond them too. A segment without length uses its start.
        const OxaVec3 vecNearest =
            fAxisSquared > 0.0f ? vecSegmentStart + vecAxis * (Dot(p - vecSegmentStart, vecAxis) / fAxisSquared)
                                : vecSegmentStart;
        const OxaVec3 d = NormalizedUnlessZero(p - vecNearest);
        const float fTheta = AngleBetweenDegrees(F0, d); // 0 when either has no length
        // The angle alone does not tell the two sides apart; the sign of the cross product along
        // F2 does. An angle of 90 gives U = 0.75 on the forward side and 0.25 on the other. A zero
        // cross product counts as forward, so an angle of 0 gives 1, not 0.
        const bool bTurnsForward = Dot(NormalizedUnlessZero(Cross(F0, d)), F2) >= 0.0f;
        const float U = bTurnsForward ? (360.0f - fTheta) / 360.0f : fTheta / 360.0f;
        if (!std::isfinite(U))
            return false;
        P.in_vTexCoords.x = U;

        const float fAngle = c_fBakeTurn * U;
        // The same U, read as a turn in the plane of the child's first ring, picks the point of
        // the child's surface whose frame this vertex takes. After a miss the vertex keeps the
        // patch's frame unless the loop below finds a match.
        const OxaVec3 vecDirection = sFirst.m_vecAxisA * std::cos(fAngle) + sFirst.m_vecAxisB * std::sin(fAngle);
        SRayCastHit sHit;
        SSkinVertex sSurface;
        if (caster.CastRay(vecOrigin, vecDirection, sHit, sSurface, nullptr))
        {
            const SBakeRows G = {{F0, -F1 - F2 * c_fBakeHalfTurnSine, F1 * c_fBakeHalfTurnSine - F2}};
            const auto turn = [&](const OxaVec3& x) { return BakeRowTimes(BakeRowTimes(x, G), sChildInverse); };
            SetBakeFrame(P, turn(sSurface.in_vTangent), turn(sSurface.in_vBinormal.GetXYZ()),
                         turn(sSurface.in_vNormal.GetXYZ()));
        }
        for (uint32_t j = 0; j < uiSnap; ++j)
        {
            const SSkinVertex& c = pChildSkin->m_pVertices[j];
            // A vertex lying on the child's first ring takes the ring's frame over the ray's, so
            // shading agrees there. The U test separates ring vertices that share a position at
            // the seam: U = 0.98 matches the one at 1, not the one at 0. The last match wins.
            if (coincide(c.in_vPosition.GetXYZ(), p) && std::fabs(c.in_vTexCoords.x - U) < c_fBakeSnapU)
                SetBakeFrame(P, c.in_vTangent, c.in_vBinormal.GetXYZ(), c.in_vNormal.GetXYZ());
        }
        P.SetWind(0, U);
        return true;
    };
    // Counted before the loop, so the seam copies appended to the index lists are not visited
    // again.
    const size_t nTriangles = vecIndicesA.size() / 3;
    for (size_t t = 0; t < nTriangles; ++t)
    {
        bool bLow = false;
        bool bHigh = false;
        for (size_t c = 0; c < 3; ++c)
        {
            const uint32_t i = vecIndicesA[3 * t + c];
            if (i >= vecA.size())
                continue;
            if (vecMapped[i] == 0)
            {
                if (!mapVertex(vecA[i]))
                {
                    // One vertex without a finite U rejects the whole stitch, and
                    // ComputeBakeFrames then does nothing.
                    SetStitchValid(false);
                    return;
                }
                vecMapped[i] = 1;
            }
            const float U = vecA[i].in_vTexCoords.x;
            bLow = bLow || U < c_fBakeLowU;
            bHigh = bHigh || U > c_fBakeHighU;
        }
        // Corners at 0.9, 0.95 and 0.1 would stretch nearly the whole texture backwards across the
        // triangle; with 0.1 moved to 1.1 they span 0.2.
        if (!(bLow && bHigh))
            continue;
        // The triangle straddles the seam: a copy of it with its low corners a turn further.
        uint32_t auCopies[3];
        for (size_t c = 0; c < 3; ++c)
        {
            const uint32_t i = vecIndicesA[3 * t + c];
            SSkinVertex v = vecA[i];
            // Moves each corner below 0.667, so one at 0.5 goes to 1.5 as well.
            const float k = BakeTurnsToHighSide(v.in_vTexCoords.x);
            v.in_vTexCoords.x += k;
            v.SetWind(0, v.GetWind(0) + k);
            // All three corners get new vertices, since neighbouring triangles still use the old
            // ones with their unshifted U. The four arrays grow together, which keeps A, B and
            // their extras parallel.
            auCopies[c] = static_cast<uint32_t>(vecA.size());
            vecA.push_back(v);
            vecExtrasA.push_back(vecExtrasA[i]);
            vecB.push_back(vecB[i]);
            vecExtrasB.push_back(vecExtrasB[i]);
        }
        for (std::vector<uint32_t>* pIndices : {&vecIndicesA, &vecIndicesB})
        {
            // The old triangle is collapsed to (0, 0, 0) rather than erased, so the offsets 3 * t
            // of the triangles still to come stay right. Both lists change alike.
            std::fill_n(pIndices->begin() + static_cast<std::ptrdiff_t>(3 * t), 3, 0u);
            pIndices->insert(pIndices->end(), auCopies, auCopies + 3);
        }
    }

    // 8.-9.
    const float fUStart = bChildVertices ? pChildSkin->m_pVertices[0].in_vTexCoords.x : 0.0f;
    const auto fRepeat = static_cast<float>(GetNodeEffectiveInt(*this, eSnapBlendRepeat));
    const float fShift = GetFloat(eSnapBlendShift);
    for (size_t i = 0; i < vecA.size(); ++i)
    {
        SSkinVertex& v = vecA[i];
        v.in_vTexCoords.x += fUStart;
        // The wind value carries its own copy of U with repeat and shift applied, separate from
        // the texture coordinate, which only gets the child's starting U: with a repeat of 2 and a
        // shift of 0.5, U = 0.25 becomes 1.
        v.SetWind(0, v.GetWind(0) * fRepeat + fShift);
        v.in_vPosition.w = 1.0f;
        vecExtrasA[i].afNodeValues0[0] = 1.0f;
    }
    SetGeometryVertices(m_skinBakeMapped, vecA, vecIndicesA, &vecExtrasA);
    SetGeometryVertices(m_skinBakeReference, vecB, vecIndicesB, &vecExtrasB);
}

// Expresses each mapped frame relative to the patch's own frame at the same index, and stores the
// result as the baked vertex's tangent, binormal and normal. It reads the two skins
// BuildBakeMapping fills, so that must run first.
void CStitchNode::ComputeBakeFrames()
{
    if (!m_bStitchValid)
        return;
    // Working on a copy leaves the mapped skin intact for another run, and vertices skipped below
    // keep their mapped frame.
    m_skinBaked = m_skinBakeMapped;
    const uint32_t n = std::min(m_skinBaked.m_uiNumVertices, m_skinBakeReference.m_uiNumVertices);
    for (uint32_t i = 0; i < n; ++i)
    {
        SBakeRows M = BakeFrameRows(m_skinBakeReference.m_pVertices[i]);
        if (!InvertBakeRows(M))
            continue; // nothing to express the frame against: it stays as it is
        SSkinVertex& v = m_skinBaked.m_pVertices[i];
        const SBakeRows D = BakeFrameRows(v);
        // Column c of D M^-1: row r of D times column c of M^-1.
        OxaVec3 avColumns[3];
        for (int c = 0; c < 3; ++c)
        {
            const auto component = [c](const OxaVec3& v) { return c == 0 ? v.x : (c == 1 ? v.y : v.z); };
            const OxaVec3 vecInverseColumn(component(M.r[0]), component(M.r[1]), component(M.r[2]));
            // If D equals M the product is the identity, and the three columns come out as (1, 0,
            // 0), (0, 1, 0) and (0, 0, 1). Each is normalized because the source frames need not
            // be orthonormal.
            avColumns[c] = NormalizedUnlessZero(
                OxaVec3(Dot(D.r[0], vecInverseColumn), Dot(D.r[1], vecInverseColumn), Dot(D.r[2], vecInverseColumn)));
        }
        SetBakeFrame(v, avColumns[0], avColumns[1], avColumns[2]);
    }
}
