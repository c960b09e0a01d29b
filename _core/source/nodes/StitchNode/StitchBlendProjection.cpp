// The texture-blend shell of a Band stitch: the parent's blend source around the stitch, given the band's
// texture coordinates where a radial ray from the stitch axis meets the band (else the cylinder about the
// axis), an opacity from the height above the blend plane, and moved onto a cylinder just outside the parent.
#include "nodes/StitchNode/StitchBandGeometry.h"
#include "nodes/StitchNode/StitchBandTexCoords.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchSteal.h"

#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/CohesionNoise.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int32_t c_nBlendMessageRegionError = 75;
constexpr int c_nBlendHeight = 1;        // "Blend Region:Height" (also its curve over U)
constexpr int c_nBlendNoiseAmount = 3;   // "Blend Region:Opacity:Noise:Amount"
constexpr int c_nBlendNoiseScale = 4;    // "Blend Region:Opacity:Noise:Scale"
constexpr int c_nBlendNoiseContrast = 5; // its curve
constexpr int c_nBlendFade = 6;          // "Blend Region:Opacity:Fade" (curve)
constexpr int c_nBlendOpacityEnable = 9;
constexpr int c_nBlendSeal = 10;
constexpr int c_nBlendNoiseSeed = 12;
constexpr int c_nBlendTexStretch = 53; // "Band Region:Texture Blend:Stretch"
constexpr int c_nBlendTexShift = 54;
constexpr int c_nBlendTexRepeat = 55;
constexpr float c_fBlendShellScale = 1.17f;
constexpr float c_fBlendNoiseFrequency = 1.75f;
constexpr float c_fBlendNearStart = 0.01f;
constexpr float c_fBlendNearEnd = 0.99f;
constexpr unsigned c_uiBlendJitterStart = 444;
constexpr int c_nBlendJitterTries = 10;
constexpr float c_fBlendJitterScale = 0.001f;
constexpr float c_fBlendHintLength = 10.0f;
constexpr float c_fBlendMaxTextureV = 0.95f;

// A curve record of the node at x: its edit's own curve over the generator's, else the generator's alone at x
// within [0, 1]; 1 without either.
class CBlendCurve
{
    public:
        // Both pointers are borrowed from the node and its generator, so the curve must not
        // outlive the call that made it. Either may be null; the call operator then falls back as
        // described above.
        CBlendCurve(const CStitchNode& node, int nRecord)
            : m_pProfile(FindRecordProfile(node.m_pGenerator, nRecord)),
              m_pEdit(FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex))
        {
        }
        float operator()(float x) const
        {
            if (m_pEdit != nullptr && m_pEdit->pProfile != nullptr)
                return m_pEdit->pProfile->Evaluate(m_pProfile, x);
            return m_pProfile != nullptr ? m_pProfile->Evaluate(nullptr, std::clamp(x, 0.0f, 1.0f)) : 1.0f;
        }

    private:
        const OxaBezierSpline* m_pProfile;
        const SNodeEdit* m_pEdit;
};

// Packs origin and direction into the six floats IntersectRay takes and drops the second record it
// fills. Callers read sHit only after a true result.
bool CastBlendRay(const CSkin& band, const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sHit)
{
    const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, vecDirection.x, vecDirection.y, vecDirection.z};
    SSkinVertexData sData;
    return band.IntersectRay(afRay, sHit, sData);
}

// The point of the stitch axis nearest v and the unit direction from it to v (zero when v is on the axis).
void AxisRadial(const OxaVec3& P0, const OxaVec3& vecAxis, float fAxisSquared, const OxaVec3& v, OxaVec3& A, OxaVec3& D)
{
    // t is not clamped, so A may lie beyond either end of the axis. An axis of no length puts A at
    // P0.
    const float t = fAxisSquared > 0.0f ? Dot(v - P0, vecAxis) / fAxisSquared : 0.0f;
    A = P0 + vecAxis * t;
    D = v - A;
    if (D.Length() != 0.0f)
        D = D.Normalized();
}

// One seam copy of a triangle: its three corners as they are, U changed per corner.
struct SBlendSeamCopy
{
        // Corners are indices into the shell as it was before it grew, so copies can be collected
        // while the triangles are still being walked and resolved at the end.
        uint32_t m_auiCorners[3];
        float m_afU[3];
};
} // namespace

// Expects the shell to hold the blend source already and the band to carry its final vertices and
// texture coordinates, since the rays read U and V from it. Pass 1 settles each vertex on its own,
// pass 2 needs the U of all three corners and only collects seam copies, and the assembly grows
// the shell once.
void CStitchNode::BuildBlendProjection(SStitchLodGeometry& sRecord)
{
    if (!m_bStitchValid)
        return;
    const float R = m_fMaxRadius;
    const float H = GetFloat(c_nBlendHeight) * R;
    // Written as a negation so that a height that is not a number also leaves here, with the shell
    // untouched. Past this point s / H is a valid division.
    if (!(H > 0.0f))
        return;
    CSkin& shell = m_skinBlendProjection;
    const CSkin& band = sRecord.m_skinBand;

    const bool bOpacity = GetBool(c_nBlendOpacityEnable);
    const float fAmount = GetFloat(c_nBlendNoiseAmount);
    const float fSeal = GetFloat(c_nBlendSeal);
    const float fStretch = GetFloat(c_nBlendTexStretch);
    const float fShift = GetFloat(c_nBlendTexShift);
    const auto fRepeat = static_cast<float>(GetNodeEffectiveInt(*this, c_nBlendTexRepeat));
    const CBlendCurve curveHeight(*this, c_nBlendHeight);
    const CBlendCurve curveContrast(*this, c_nBlendNoiseContrast);
    const CBlendCurve curveFade(*this, c_nBlendFade);
    FastNoiseLite sNoise;
    sNoise.m_nSeed = GetNodeEffectiveInt(*this, c_nBlendNoiseSeed);
    sNoise.m_fFrequency = GetFloat(c_nBlendNoiseScale) * c_fBlendNoiseFrequency;
    sNoise.m_eNoiseType = NOISE_VALUE_CUBIC;
    sNoise.m_eRotationType3D = 0;
    sNoise.m_eFractalType = FRACTAL_NONE;

    const OxaVec3 P0 = m_vAxisStart;
    const OxaVec3 vecAxis = m_vAxisEnd - m_vAxisStart;
    const float fAxisSquared = Dot(vecAxis, vecAxis);
    const OxaVec3 n(m_planeBlend.x, m_planeBlend.y, m_planeBlend.z);
    const OxaVec3 Xf = m_matFrame.GetColumn(0);
    const OxaVec3 Zf = m_matFrame.GetColumn(2);
    float afWind[12];
    GetDefaultWindDataForType(StealWindType(*this), afWind);

    // Pass 1: blend coordinates, opacity and the shell position of every vertex.
    for (uint32_t i = 0; i < shell.m_uiNumVertices; ++i)
    {
        SSkinVertex& sVertex = shell.m_pVertices[i];
        SSkinVertexData& sData = shell.m_pVertexData[i];
        sVertex.SetWindData(afWind);
        OxaVec3 v = sVertex.in_vPosition.GetXYZ();
        // s is the signed height over the blend plane for a unit n: positive above, negative
        // below. q is the vertex dropped onto the plane and taken relative to P0, which is why the
        // angle below is measured about the origin.
        const float s = Dot(n, v) + m_planeBlend.w;
        const OxaVec3 q = v - n * s - P0;
        float U = ComputeWrappedAngle(q, OxaVec3(0.0f, 0.0f, 0.0f), Xf, Zf);
        // Starting values that stand if no ray hits. V is 0 on the plane and 1 at height H.
        sData.vecAux0 = OxaVec2(U, s / H);

        OxaVec3 A;
        OxaVec3 D;
        AxisRadial(P0, vecAxis, fAxisSquared, v, A, D);
        SSkinVertex sHit;
        bool bHit = false;
        // Default origin for the fallback ray, just inside the start of the axis. Vertices on or
        // below the plane use it directly.
        OxaVec3 O = P0 + vecAxis * c_fBlendNearStart;
        if (s > 0.0f)
        {
            if (CastBlendRay(band, A, D, sHit))
            {
                // Only this ray leaves from the vertex's own axis point, so only its hit supplies
                // V and moves the vertex: a seal of 0 leaves v in place, 1 puts it on the band.
                v = v + (sHit.in_vPosition.GetXYZ() - v) * fSeal;
                sData.vecAux0 = OxaVec2(sHit.in_vTexCoords.x, sHit.in_vTexCoords.y);
                bHit = true;
            }
            else
            {
                const OxaVec3 P1 = m_vAxisEnd;
                // Picks the axis end nearer to A, the far end on a tie. On an axis of length 10,
                // an A at 7 casts from 9.9 and an A at 3 from 0.1.
                if (Dot(A - P1, A - P1) <= Dot(A - P0, A - P0))
                    O = P0 + vecAxis * c_fBlendNearEnd;
            }
        }
        if (!bHit && CastBlendRay(band, O, D, sHit))
        {
            // The ray left from another point of the axis, so its hit tells the turn but not this
            // vertex's height: U is taken and V stays s / H.
            sData.vecAux0.x = sHit.in_vTexCoords.x;
            bHit = true;
        }
        if (!bHit)
        {
            // Retries from origins jittered by fixed entries of the random table, so results repeat.
            unsigned uiCursor = c_uiBlendJitterStart;
            OxaVec3 vecTry = O;
            for (int k = 0; k < c_nBlendJitterTries && !bHit; ++k)
            {
                // Three separate statements fix the order of the draws; as arguments of one call
                // their order would be unspecified.
                const float rx = RandomTableDraw(uiCursor);
                const float ry = RandomTableDraw(uiCursor);
                const float rz = RandomTableDraw(uiCursor);
                // Offsets are taken from O each time and do not add up over the tries.
                vecTry = O + OxaVec3(rx, ry, rz) * c_fBlendJitterScale;
                if (CastBlendRay(band, vecTry, D, sHit))
                {
                    sData.vecAux0.x = sHit.in_vTexCoords.x;
                    bHit = true;
                }
            }
            if (!bHit)
            {
                // The vertex keeps its angle U and the loop goes on. The hint segment shows the
                // last ray tried.
                ReportStitchMessage(c_nBlendMessageRegionError);
                m_vecHintSegments.push_back(vecTry);
                m_vecHintSegments.push_back(vecTry + D * c_fBlendHintLength);
            }
        }
        // Read back because a hit may have replaced the angle, so the height curve below follows
        // the band's own U.
        U = sData.vecAux0.x;

        float fWeight = 1.0f;
        if (s > 0.0f && bOpacity)
        {
            // The curve scales the fade height around the stitch: with H 4 and a curve value of
            // 0.5 the limit is 2, so s = 1 gives h = 0.5. A limit of zero or less takes h as 0
            // instead of dividing.
            const float fLimit = curveHeight(U) * H;
            const float h = fLimit > 0.0f ? std::clamp(s / fLimit, 0.0f, 1.0f) : 0.0f;
            if (m_eStyle != eStyleWrap)
                fWeight = 1.0f - h;
            else
            {
                const float n0 = EvaluateNoise(sNoise, v.x, v.y, v.z);
                // Maps noise from -2/3 to 2/3 onto 0 to 1, with 0 at 0.5, and clamps the rest.
                const float t = std::clamp((0.9f * n0 + 0.6f) / 1.2f, 0.0f, 1.0f);
                const float k = 1.0f + fAmount * (curveContrast(t) - 1.0f);
                const float a = std::clamp(curveFade(h), 0.0f, 1.0f);
                // The factor (1 - a) together with a makes the noise vanish where the fade is
                // fully 0 or 1, so it breaks up only the transition. With a = 0.5 and k = 0.6 the
                // weight is 0.4.
                fWeight = a + (k * a - a) * (1.0f - a);
            }
        }
        sVertex.in_vLodData.w = fWeight;

        // The seal may have moved v, so its axis point and direction are taken anew. The position
        // is overwritten last because the height, rays and noise all depend on the old one.
        AxisRadial(P0, vecAxis, fAxisSquared, v, A, D);
        sVertex.in_vPosition.SetXYZ(A + D * (c_fBlendShellScale * R));
    }

    // Pass 2: triangles across the seam of U, by whole turns in closed form (a huge U shift costs nothing).
    std::vector<SBlendSeamCopy> vecCopies;
    const uint32_t uiOldVertices = shell.m_uiNumVertices;
    const uint32_t uiOldIndices = shell.m_uiNumIndices - shell.m_uiNumIndices % 3;
    for (uint32_t k = 0; k < uiOldIndices; k += 3)
    {
        uint32_t* pCorners = shell.m_pIndices + k;
        if (pCorners[0] >= uiOldVertices || pCorners[1] >= uiOldVertices || pCorners[2] >= uiOldVertices)
            continue;
        float u[3];
        bool bNear[3];
        for (int c = 0; c < 3; ++c)
        {
            u[c] = shell.m_pVertexData[pCorners[c]].vecAux0.x;
            // A U that is not finite cannot be compared or turned, so the stitch is invalidated
            // before the shell grows.
            if (!std::isfinite(u[c]))
            {
                SetStitchValid(false);
                return;
            }
            // Near means strictly between 0.5 and 1.5, the half turn on either side of the seam at
            // 1.
            bNear[c] = std::fabs(u[c] - 1.0f) < 0.5f;
        }
        const float fMax = std::max({u[0], u[1], u[2]});
        const float fMin = std::min({u[0], u[1], u[2]});
        const bool bAllAbove = u[0] > 1.0f && u[1] > 1.0f && u[2] > 1.0f;
        const bool bNearAndPast = bNear[0] && bNear[1] && bNear[2] && fMax >= 1.0f;
        // The triangle is whole but reaches the seam or lies past it: the original stays and a
        // copy one turn lower joins it. Corners 0.9, 0.95 and 1.05 gain a copy at -0.1, -0.05 and
        // 0.05.
        if (bAllAbove || bNearAndPast)
        {
            vecCopies.push_back({{pCorners[0], pCorners[1], pCorners[2]}, {u[0] - 1.0f, u[1] - 1.0f, u[2] - 1.0f}});
            continue;
        }
        const bool bDisagree = !(bNear[0] == bNear[1] && bNear[1] == bNear[2]);
        // Corners that disagree but lie close, such as 0.45 and 0.55, merely cross the middle of
        // the turn and need no copy.
        if (!bDisagree || !(fMax - fMin > 0.5f))
            continue;
        SBlendSeamCopy sUp{{pCorners[0], pCorners[1], pCorners[2]}, {u[0], u[1], u[2]}};
        SBlendSeamCopy sDown = sUp;
        for (int c = 0; c < 3; ++c)
        {
            // Corners 0.9, 0.95 and 0.05 become 0.9, 0.95 and 1.05 in sUp, and -0.1, -0.05 and
            // 0.05 in sDown.
            if (!bNear[c])
                sUp.m_afU[c] = RaiseUToAtLeast(u[c], fMax);
            else
                sDown.m_afU[c] = LowerUToAtMost(u[c], fMin);
        }
        vecCopies.push_back(sUp);
        vecCopies.push_back(sDown);
        // Both copies replace the original, which collapses to a triangle without area so that the
        // other indices keep their places.
        pCorners[0] = pCorners[1] = pCorners[2] = 0;
    }

    // Final assembly: the copies after the vertices and triangles, then the texture-blend coordinates.
    const CSkin S = shell;
    // S holds the contents from before the resize, which may not keep them when the skin grows;
    // everything below is copied back from it.
    const auto uiNew = static_cast<uint32_t>(3 * vecCopies.size());
    shell.SetVertexCount(uiOldVertices + uiNew);
    shell.SetTriangleIndexCount(shell.m_uiNumIndices + uiNew);
    shell.m_uiNumQuadIndices = 0;
    // Planes computed for the old triangles would not match the new ones. Clearing the pointer
    // keeps them from being freed twice.
    delete shell.m_pFacePlanes;
    shell.m_pFacePlanes = nullptr;
    shell.m_nScratch = 0;
    std::copy(S.m_pVertices, S.m_pVertices + uiOldVertices, shell.m_pVertices);
    std::copy(S.m_pVertexData, S.m_pVertexData + uiOldVertices, shell.m_pVertexData);
    std::copy(S.m_pIndices, S.m_pIndices + S.m_uiNumIndices, shell.m_pIndices);
    uint32_t uiAt = uiOldVertices;
    uint32_t uiIndex = S.m_uiNumIndices;
    // Every copy gets three vertices of its own, since a shared vertex could hold only one U.
    // Position and weight stay those of the source corner.
    for (const SBlendSeamCopy& sCopy : vecCopies)
        for (int c = 0; c < 3; ++c)
        {
            shell.m_pVertices[uiAt] = S.m_pVertices[sCopy.m_auiCorners[c]];
            shell.m_pVertexData[uiAt] = S.m_pVertexData[sCopy.m_auiCorners[c]];
            shell.m_pVertexData[uiAt].vecAux0.x = sCopy.m_afU[c];
            shell.m_pIndices[uiIndex++] = uiAt++;
        }
    for (uint32_t i = 0; i < shell.m_uiNumVertices; ++i)
    {
        const OxaVec2& vecUv = shell.m_pVertexData[i].vecAux0;
        // Repeat is a whole number, so copies one turn apart in U land a whole number of texture
        // repeats apart and the pattern meets at the seam. U 0.25 with repeat 4 and shift 0.5
        // gives 1.5.
        shell.m_pVertices[i].SetWind(0, vecUv.x * fRepeat + fShift);
        // Only the top is capped; vertices below the blend plane can keep a negative V.
        shell.m_pVertices[i].SetWind(1, std::min(vecUv.y * (1.0f - fStretch), c_fBlendMaxTextureV));
    }
}
