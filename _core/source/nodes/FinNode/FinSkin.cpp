// The skin of one fin for one level of detail: a level of the fin's mesh, mirrored when the fin is flipped,
// scaled, roughened, folded and curled, oriented by its orientation style and wrapped onto the parent: every
// vertex asks the parent for the surface point and frame under it and casts a ray onto the parent's skin there.
// Wind data, ripple values, the per-fin random value, colours, puffy normals, the vertex editor's hand edits and
// the back skin follow. Runs on the node computation's workers; a fin writes only its own records.
#include "nodes/FinNode/FinNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/CohesionNoise.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr float c_fPi = std::numbers::pi_v<float>;
constexpr float c_fDegrees = c_fPi / 180.0f;

// Only the counts drop to zero; the arrays are not touched here, so an emptied skin must be read
// through its counts and not through its pointers.
void EmptyFinSkin(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}

// A 3x3 matrix applied to row vectors: p·O = p.x r0 + p.y r1 + p.z r2.
struct SRowMatrix
{
        OxaVec3 r[3] = {OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f)};

        OxaVec3 Apply(const OxaVec3& p) const { return r[0] * p.x + r[1] * p.y + r[2] * p.z; }
};

// The turn about x whose rows are (1, 0, 0), (0, cos θ, sin θ), (0, -sin θ, cos θ); θ in degrees, 0 the identity.
SRowMatrix RotationX(float fDegrees)
{
    SRowMatrix m;
    if (fDegrees == 0.0f)
        return m;
    const float c = std::cos(fDegrees * c_fDegrees);
    const float s = std::sin(fDegrees * c_fDegrees);
    m.r[1] = OxaVec3(0.0f, c, s);
    m.r[2] = OxaVec3(0.0f, -s, c);
    return m;
}

// The turn about y that takes (0, 0, 1) to (sin φ, 0, cos φ) and (1, 0, 0) to (cos φ, 0, -sin φ).
OxaVec3 TurnAboutY(const OxaVec3& v, float c, float s)
{
    return OxaVec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

// The turn about x that takes (0, 1, 0) to (0, cos α, sin α) and (0, 0, 1) to (0, -sin α, cos α).
OxaVec3 TurnAboutX(const OxaVec3& v, float c, float s)
{
    return OxaVec3(v.x, v.y * c - v.z * s, v.y * s + v.z * c);
}

// A zero vector comes back unchanged instead of being divided by zero. A NaN length also fails the
// comparison, so the bad value is passed on and the finite test at the end of the vertex loop
// still sees it.
OxaVec3 NormalizedOrZero(const OxaVec3& v)
{
    const float f = v.Length();
    return f > 0.0f ? v / f : v;
}

bool IsFiniteVec(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Rounds to the nearest byte: 0.5 gives 128 and 1.0 gives 255. The mask wraps rather than clamps,
// so the input has to lie in [0, 1]; 1.01 would become 258 and come out as 2.
uint8_t FinColorByte(float f)
{
    return static_cast<uint8_t>(static_cast<int>(f * 255.0f + 0.5f) & 0xFF);
}

// Rodrigues' turn of v about the unit axis k by the angle (radians).
OxaVec3 TurnAboutAxis(const OxaVec3& v, const OxaVec3& k, float fAngle)
{
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1.0f - c));
}

// The distance value of vertex i: the asset library's list when it matches the level, else |p| over the largest.
float VertexDistance(const SMeshLod& sLevel, size_t i, float fLargest)
{
    // The list is used only when it has one entry per vertex, which also keeps the index in range.
    // Otherwise the distance is relative: a vertex 1.5 from the origin in a mesh reaching 2.0 gets
    // 0.75.
    if (sLevel.VertexDistances.size() == sLevel.Vertices.size())
        return sLevel.VertexDistances[i];
    return fLargest > 0.0f ? sLevel.Vertices[i].Position.Length() / fLargest : 0.0f;
}
} // namespace

void CFinNode::WarnNonFinite()
{
    // The flag is set only once a message can be printed, so a call without the application object
    // does not use up the node's single warning.
    if (m_bNonFiniteWarned || g_pSysApp == nullptr)
        return;
    m_bNonFiniteWarned = true;
    g_pSysApp->Print("<warning>%s - the fin's numbers give no finite geometry; the level is left empty.\n",
                     GetName().c_str());
}

// Turns two detail curves, one over the model's resolution (m) and one over the LOD fraction (D),
// into an index where 0 is the first level. The result is -1 when the mesh has no levels, which
// the caller must test. When bDefault comes back true, the returned 0 refers to the built-in mesh
// and not to sMesh.
int CFinNode::ChooseMeshLevel(const SMeshInfo& sMesh, float fLodFraction, bool& bDefault) const
{
    bDefault = false;
    const CTreeModel* pModel = GetModel();
    const float fResolution = pModel != nullptr ? std::clamp(pModel->m_fResolution, 0.0f, 1.0f) : 0.0f;
    const int64_t n = static_cast<int64_t>(sMesh.Lods.size());
    if (n <= 0)
        return -1;
    const int o = std::clamp(GetNodeEffectiveInt(*this, eFinRecordFinsResolutionMeshLODOffset), 0, 2);
    const float m = ProfileValue(eFinRecordFinsResolutionMeshLOD, fResolution);
    const float D = ProfileValue(eFinRecordDynamicLODMeshIndex, fLodFraction);
    const auto hasVertices = [&](int64_t k) { return !sMesh.Lods[static_cast<size_t>(k)].Vertices.empty(); };
    if (n == 3)
    {
        if (m <= 0.0f)
        {
            bDefault = true;
            return 0;
        }
        // Counts detail upward and then inverts it. With o = 0 and m = 1, D = 1 gives k = 2 and
        // level 0, D = 0.5 gives k = 1 and level 1, and D = 0.1 gives k = 0 and level 2. An offset
        // of 1 makes level 1 the finest reachable, and an offset of 2 pins the choice to level 2.
        const int k = static_cast<int>(static_cast<float>(2 - o) * m * D + 0.75f);
        int nLevel = k < 2 ? 2 - k : 0;
        if (nLevel == 2 && !hasVertices(2))
            nLevel = hasVertices(1) ? 1 : 0;
        else if (nLevel == 1 && !hasVertices(1))
            nLevel = 0;
        return nLevel;
    }
    // Unlike the three-level case, a curve value of zero is not enough here: the generator must
    // also have m_bNoVisibleChildren set before the built-in mesh takes over.
    if (m <= 0.0f && m_pGenerator != nullptr && m_pGenerator->m_bNoVisibleChildren)
    {
        bDefault = true;
        return 0;
    }
    const float fLast = static_cast<float>(n - 1);
    // Spreads m * D linearly over the levels and rounds. With five levels and o = 0, a product of
    // 1 gives level 0, 0.5 gives level 2 and 0 gives level 4. The offset is added before the
    // clamp, so it cannot run past the last level.
    int64_t nLevel = o + static_cast<int64_t>(-fLast * m * D + fLast + 0.5f);
    nLevel = std::clamp<int64_t>(nLevel, 0, n - 1);
    // An empty level falls back to the next lower index. Level 0 is returned even when it is
    // empty; the caller's vertex count test deals with that.
    while (nLevel > 0 && !hasVertices(nLevel))
        --nLevel;
    return static_cast<int>(nLevel);
}

// Both deformations roll the flat mesh onto a circle whose radius is chosen so that arc length
// equals the distance from the centre line. The fold runs first and the curl works on the z it
// leaves, so swapping them changes the shape. An amount of zero skips its block, which also avoids
// dividing by zero in the radius.
void CFinNode::FoldAndCurl(OxaVec3& p, float F, float C, OxaVec3* pFrame) const
{
    // Fold, in the x-z plane.
    float cFold = 1.0f, sFold = 0.0f;
    if (F != 0.0f)
    {
        const float u = std::fabs(p.x);
        const float w = ProfileValue(eFinRecordDeformationFold, u);
        // F is the share of a full turn reached at |x| = 1. With F = 0.25, p = (1, 0, 0) and w =
        // 1, theta is 90 degrees and rho is 0.637, so the point lands at (0.637, 0, 0.637) and a
        // vector along x turns to +z. A negative F makes rho negative too, which folds toward -z
        // while x keeps its side.
        const float theta = 2.0f * c_fPi * F * u;
        const float rho = 1.0f / (2.0f * c_fPi * F);
        const bool bRight = p.x > 0.0f;
        const float fArcX = (bRight ? 1.0f : -1.0f) * rho * std::sin(theta);
        const float fArcZ = rho * (1.0f - std::cos(theta));
        const float phi = bRight ? -theta * w : theta * w;
        const float k = bRight ? 0.95f * p.z : p.z;
        cFold = std::cos(phi);
        sFold = std::sin(phi);
        const float x0 = p.x, z0 = p.z;
        p.x = x0 + w * (fArcX - x0) + k * sFold;
        p.z = z0 + w * (fArcZ - z0) + k * cFold;
    }

    // Curl, in the y-z plane.
    float cCurl = 1.0f, sCurl = 0.0f;
    if (C != 0.0f)
    {
        const float u = std::fabs(p.y);
        // The distance itself is the blend weight, so the curl fades in from y = 0, and beta tilts
        // the arc back by 45 degrees times C. With C = 0.25 and p = (0, 1, 0), theta is 90 degrees
        // and beta is -11.25, giving y = 0.749, z = 0.5 and a frame turn of 78.75 degrees.
        const float w = u;
        const float theta = 2.0f * c_fPi * C * u;
        const float rho = 1.0f / (2.0f * c_fPi * C);
        const float beta = -45.0f * C * c_fDegrees;
        const float sigma = p.y > 0.0f ? 1.0f : -1.0f;
        const float By = sigma * (rho - p.z) * std::sin(theta);
        const float Bz = rho - (rho - p.z) * std::cos(theta);
        const float cb = std::cos(beta), sb = std::sin(beta);
        const float By2 = By * cb - Bz * sb;
        const float Bz2 = By * sb + Bz * cb;
        p.y += w * (By2 - p.y);
        p.z += w * (Bz2 - p.z);
        const float alpha = w * (sigma * theta + beta);
        cCurl = std::cos(alpha);
        sCurl = std::sin(alpha);
    }

    // A deformation that was skipped left cosine 1 and sine 0 behind, so its turn changes nothing
    // and needs no test here.
    if (pFrame != nullptr)
        for (int k = 0; k < 3; ++k)
            pFrame[k] = TurnAboutY(TurnAboutX(pFrame[k], cCurl, sCurl), cFold, sFold);
}

// Builds one level from start to end: gather the inputs shared by the vertices, choose the mesh
// level, copy its faces, wrap the vertices onto the parent, then refine the normals and derive the
// back skin. The early returns before the vertex loop leave zero counts with the empty flag clear;
// the flag is raised only by a failed attachment or non-finite results.
void CFinNode::BuildFinSkin(int32_t nMeshId, SFinLod& sRecord, int nLevel, float fLodFraction, float fSeason)
{
    // 1.
    CSkin& front = sRecord.m_cFront;
    CSkin& back = sRecord.m_cBack;
    sRecord.SetEmpty(false);
    EmptyFinSkin(front);
    EmptyFinSkin(back);
    // A failed attachment at level 0 clears this state further down, so levels built after it stop
    // here with empty skins.
    if (!TestState(c_uiStateValidPosition))
        return;
    CTreeModel* pModel = GetModel();
    CNode* pParent = GetParentNode();
    if (pModel == nullptr || pParent == nullptr)
        return;

    // 2. The mesh; an ID the library does not know builds nothing.
    const SMeshInfo* pMesh =
        nMeshId == c_nDefaultMesh ? &pModel->m_aSimpleLeafMeshes[1] : pModel->GetAssets().GetMeshInfo(nMeshId);
    if (pMesh == nullptr)
        return;

    // Both the pass flag and the record are required, because later steps dereference m_pGrowth on
    // the strength of bGrowth alone.
    const bool bGrowth = (m_uiFinFlags & c_uiFinGrowthPass) != 0 && m_pGrowth != nullptr;
    const float t = bGrowth ? m_pGrowth->fGrowthPosition : GetClampedStartPercent();
    const float a0 = GetAngleWithEdit();
    const float r = std::max(m_fAttachRadius, 0.0f);

    // 3. Wind data at the fin.
    float afWind[12] = {};
    int nWindLevels = 0;
    pParent->GetWindData(afWind, m_nAnchorIndex, static_cast<int>(m_uiSeedId), nWindLevels,
                         TestState(c_uiStateEndPlacement), t);
    const int nActiveWindType = g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9;
    // Two wind types are in play: the application's active type decides whether the parent's data
    // is replaced by defaults, while the model's own type, read below, decides how ripple values
    // are laid out per vertex. Without the application object the value 9 keeps the parent's data.
    if (nActiveWindType == 6 || nActiveWindType == 7)
        GetDefaultWindDataForType(nActiveWindType, afWind);
    const int nWindType = pModel->m_sWindConfig.Type;

    // 4. Orientation style.
    const int nStyle = GetEffectiveOption(eFinRecordOrientationStyle);
    bool bUp = false;
    if (nStyle == 1)
        bUp = true;
    else if (nStyle == 3)
    {
        // Style 3 tosses a coin from the seed, so a rebuild with the same seed gives the same
        // side. A seed of 10 reads entry 177. The modulo and the + 1 keep the index between 1 and
        // the last entry.
        const uint32_t i = static_cast<uint32_t>(static_cast<float>(m_uiSeedId) * 17.6f) % (RandomTableSize - 1);
        bUp = RandomTable[i + 1] < 0.5f;
    }

    // 5. Fold and curl, with the season's and the growth's shares.
    float F = GetEffectiveFloat(eFinRecordDeformationFold);
    float C = GetEffectiveFloat(eFinRecordDeformationCurl);
    const float fSeasonCurl = GetEffectiveFloat(eFinRecordSeasonCurl);
    const float fSeasonFold = GetEffectiveFloat(eFinRecordSeasonFold);
    // The season's share is added to the fin's own amount: a curl of 0.1 with a season curl of 0.3
    // and a curve value of 0.5 gives 0.25. The growth offsets are then added on top.
    if (fSeasonCurl != 0.0f || fSeasonFold != 0.0f)
    {
        C += fSeasonCurl * ProfileValue(eFinRecordSeasonCurl, fSeason);
        F += fSeasonFold * ProfileValue(eFinRecordSeasonFold, fSeason);
    }
    if (bGrowth)
    {
        C += m_pGrowth->fCurlOffset;
        F += m_pGrowth->fFoldOffset;
    }

    // 6. The per-fin random value.
    const int32_t nNoiseSeed = GetNodeEffectiveInt(*this, eFinRecordDeformationVertexSeed);
    // Depends only on the lineage ID and the vertex seed, so the levels of one fin share the value
    // and do not change their variation when they switch. Unsigned arithmetic makes overflow and a
    // negative seed wrap in a defined way.
    const uint32_t uiRandom =
        (NodeLineageId(this) * 47u + static_cast<uint32_t>(nNoiseSeed)) % (RandomTableSize - 1) + 1;
    const float fRandom = RandomTable[uiRandom];

    // 7. Vertex-colour inputs.
    const bool bColors = pModel->m_bComputeVertexColors;
    const int anStyle[3] = {eFinRecordVertexColorRedStyle, eFinRecordVertexColorGreenStyle,
                            eFinRecordVertexColorBlueStyle};
    const int anValue[3] = {eFinRecordVertexColorRedValue, eFinRecordVertexColorGreenValue,
                            eFinRecordVertexColorBlueValue};
    bool abFromParent[3] = {};
    float afValue[3] = {};
    float fContribution = 0.0f;
    if (bColors)
    {
        for (int ch = 0; ch < 3; ++ch)
        {
            abFromParent[ch] = GetEffectiveOption(anStyle[ch]) == 1;
            afValue[ch] = GetEffectiveFloat(anValue[ch]);
        }
        fContribution = GetEffectiveFloat(eFinRecordVertexColorMeshContribution);
    }

    // 8. The level of the mesh, or the built-in mesh in its place.
    bool bDefault = nMeshId == c_nDefaultMesh;
    int nMeshLevel = 0;
    if (!bDefault)
    {
        nMeshLevel = ChooseMeshLevel(*pMesh, fLodFraction, bDefault);
        // Mesh and level have to change together, since the level index was chosen for the mesh
        // being replaced.
        if (bDefault)
        {
            pMesh = &pModel->m_aSimpleLeafMeshes[1];
            nMeshLevel = 0;
        }
    }
    if (nMeshLevel < 0 || static_cast<size_t>(nMeshLevel) >= pMesh->Lods.size())
        return;
    const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(nMeshLevel)];
    // Read after the level choice, because that choice may have switched to the built-in mesh.
    // Only that mesh is stretched in x to the material's proportions; a library mesh keeps its
    // own.
    const float fAspect = bDefault ? pModel->GetAssets().GetMaterialAspectRatio(m_nMaterialId, -1) : 1.0f;

    // 9. Room and faces; counts in 64 bits, and a face naming a missing vertex builds nothing.
    const uint64_t uiVertices = sLevel.Vertices.size();
    const uint64_t uiTriangleIndices = sLevel.Indices.size() / 3u * 3u;
    const uint64_t uiQuadIndices = pModel->m_bQuadBranches ? sLevel.QuadIndices.size() / 4u * 4u : 0u;
    // These limits come before any allocation and before the casts to 32 bits. Index counts were
    // already cut to whole faces, so 14 triangle indices count as 12.
    if (uiVertices == 0 || uiVertices > c_uiMaxFinVertices || uiTriangleIndices > 6u * c_uiMaxFinVertices ||
        uiQuadIndices > 8u * c_uiMaxFinVertices || !MeshLevelFacesInRange(sLevel))
        return;
    const bool bFlipped = (m_uiFinFlags & c_uiFinFlipped) != 0;
    front.SetVertexCount(static_cast<uint32_t>(uiVertices));
    front.SetTriangleIndexCount(static_cast<uint32_t>(uiTriangleIndices));
    for (uint64_t i = 0; i < uiTriangleIndices; ++i)
        front.m_pIndices[i] = static_cast<uint32_t>(sLevel.Indices[i]);
    front.m_uiNumIndices = static_cast<uint32_t>(uiTriangleIndices);
    if (pModel->m_bQuadBranches && uiQuadIndices > 0)
    {
        front.SetQuadIndexCount(static_cast<uint32_t>(uiQuadIndices));
        for (uint64_t i = 0; i < uiQuadIndices; ++i)
            front.m_pQuadIndices[i] = static_cast<uint32_t>(sLevel.QuadIndices[i]);
        front.m_uiNumQuadIndices = static_cast<uint32_t>(uiQuadIndices);
    }
    else
        front.ReleaseQuadIndices();
    // Mirroring x reverses the winding, so the faces are turned back to keep their front side: a
    // triangle 0, 1, 2 becomes 0, 2, 1 and a quad 0, 1, 2, 3 becomes 0, 3, 2, 1.
    if (bFlipped)
    {
        for (uint32_t i = 0; i + 2 < front.m_uiNumIndices; i += 3)
            std::swap(front.m_pIndices[i + 1], front.m_pIndices[i + 2]);
        for (uint32_t i = 0; i + 3 < front.m_uiNumQuadIndices; i += 4)
            std::swap(front.m_pQuadIndices[i + 1], front.m_pQuadIndices[i + 3]);
    }

    // 10. The scale factor along the parent, kept for the growth pass.
    const float S = bGrowth ? m_pGrowth->fFullSize : GetEffectiveFloat(eFinRecordFinsSize);
    float kAlong = 1.0f;
    if (bGrowth)
        kAlong = m_pGrowth->fScaleAlong;
    else
    {
        const float L = pParent->GetLength();
        // Relates the parent's circumference to its length, so a step along the parent matches a
        // step around it. A radius of 0.5 and a length of 10 give about 0.371. A parent without
        // length gets 1 instead of a division by zero.
        kAlong = L > 0.0f ? 2.0f * c_fPi * r * 1.18f / L : 1.0f;
        // The growth pass reads these back instead of recomputing them, so a full build has to run
        // while the record exists; until then both hold their default of 1.
        if (m_pGrowth != nullptr)
        {
            m_pGrowth->fScaleAlong = kAlong;
            m_pGrowth->fFullSize = S;
        }
    }
    const float gSize =
        bGrowth ? std::clamp(ProfileValue(eFinRecordGrowthTransitionsSize, m_pGrowth->fProgress), 0.0f, 1.0f) : 1.0f;

    // 11. and 12. Orientation and roll.
    const float A = GetEffectiveFloat(eFinRecordOrientationStartAngle);
    SRowMatrix O;
    if (nStyle == 0)
        O = RotationX(180.0f * A);
    else
    {
        // For the styles other than 0 the angle is measured a quarter turn later: A = 0.5 leaves
        // the mesh unturned here, whereas style 0 turns it by 90 degrees. Negating x and z of the
        // rows adds a half turn about y.
        O = RotationX(180.0f * A - 90.0f);
        if (bUp)
            for (OxaVec3& row : O.r)
                row = OxaVec3(-row.x, row.y, -row.z);
    }
    const float fRoll = c_fPi * GetEffectiveFloat(eFinRecordOrientationRoll);
    const float cRoll = fRoll != 0.0f ? std::cos(fRoll) : 1.0f;
    const float sRoll = fRoll != 0.0f ? std::sin(fRoll) : 0.0f;

    const float sx = GetEffectiveFloat(eFinRecordDeformationScaleX) * fAspect;
    const float sy = GetEffectiveFloat(eFinRecordDeformationScaleY);
    const float sz = GetEffectiveFloat(eFinRecordDeformationScaleZ);
    const float Na = GetEffectiveFloat(eFinRecordDeformationVertexAmount);
    const float Ns = GetEffectiveFloat(eFinRecordDeformationVertexNoise);
    const FastNoiseLite sNoise = CreateReliefNoise(nNoiseSeed);
    const float fMatch = GetEffectiveFloat(eFinRecordLightingMatchSurface);
    const float fRipple = GetEffectiveFloat(eFinRecordWindRippleScale);
    // Half the size, so mesh coordinates from -1 to 1 span the full "Fins:Size".
    const float h = S * 0.5f * gSize;
    float fLargest = 0.0f;
    if (sLevel.VertexDistances.size() != sLevel.Vertices.size())
        for (const SMeshVertex& v : sLevel.Vertices)
            fLargest = std::max(fLargest, v.Position.Length());
    float fGrowthOffset = 0.0f;
    if (bGrowth)
        fGrowthOffset = m_pGrowth->bParentStartAndEnd
                            ? m_pGrowth->fSpeed
                            : GetEffectiveFloat(eFinRecordGrowthSpeedScale) * pModel->m_sTimelineData.m_fBranchRate *
                                  m_pGrowth->fSpeed;
    // The same hint is handed to the parent for each vertex of the loop. The local one stands in
    // when no placement hint was made.
    SWeldPoint sHintCopy;
    SWeldPoint* pHint = m_pPlacementHint != nullptr ? m_pPlacementHint.get() : &sHintCopy;

    OxaBox box;
    // Starts inverted so that the first point sets both corners; a minimum still at FLT_MAX means
    // that nothing was added.
    box.m_vecMin = OxaVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    box.m_vecMax = OxaVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    bool bFinite = true;

    // 13.
    const uint32_t nv = static_cast<uint32_t>(uiVertices);
    for (uint32_t i = 0; i < nv; ++i)
    {
        const SMeshVertex& mv = sLevel.Vertices[i];
        SSkinVertex& sVertex = front.m_pVertices[i];
        SSkinVertexData& sData = front.m_pVertexData[i];
        const float d = VertexDistance(sLevel, i, fLargest);
        const float yUnscaled = std::fabs(mv.Position.y);

        // a.
        float x = mv.Position.x;
        OxaVec3 vecTangent = mv.Tangent;
        if (bFlipped)
        {
            x = -x;
            vecTangent.x = -vecTangent.x;
        }
        OxaVec3 p(x * sx, mv.Position.y * sy, mv.Position.z * sz);
        OxaVec3 aFrame[3] = {mv.Normal, mv.Binormal, vecTangent};

        // b.
        if (Na != 0.0f)
        {
            // The noise is sampled at the scaled position, so changing the scale also changes the
            // pattern. The push follows the mesh's own normal, before any fold or curl.
            const float n = 1.4f * EvaluateNoise(sNoise, p.x * Ns + 1000.0f, p.y * Ns + 1000.0f, p.z * Ns + 1000.0f);
            const float w = ProfileValue(eFinRecordDeformationVertexAmount, d);
            p += mv.Normal * (w * n * Na);
        }

        // c. and d. Fold and curl; their turns of the frame come first in step h.
        FoldAndCurl(p, F, C, aFrame);

        // e.
        const OxaVec3 q = O.Apply(p);
        // x becomes an offset around the parent, z an offset along it and y a height off the skin.
        // With r = 0.5 and h = 0.1, q = (1, 0.5, 0) gives a = -0.1, b = 0 and a height of 0.157.
        const float a = -q.x * h;
        const float b = q.z * h;
        const float fHeight = q.y * 2.0f * c_fPi * r * h;

        // f. The parent's frame under the vertex and a ray onto its skin.
        const float tv = t + (a * sRoll + b * cRoll) * kAlong * gSize;
        const float av = a0 + (a * cRoll - b * sRoll);
        OxaVec3 P;
        OxaMatrix3 matFrame, matAttach;
        float fDistance = 0.0f, fRadius = 0.0f;
        bool bHit = pParent->EvaluateFrame(-1, P, matFrame, matAttach, fDistance, tv, av, fRadius, pHint, m_uiSeedId,
                                           m_pGenerator, 0);
        const OxaVec3 axis0 = matFrame.GetColumn(0);
        const OxaVec3 axisOut = matFrame.GetColumn(1);
        const OxaVec3 axis2 = matFrame.GetColumn(2);
        // The ray starts three radii out along the frame's outward axis and travels back in. The
        // hit is written straight into this vertex's records, which the following steps read
        // before overwriting them.
        if (bHit)
            bHit = pParent->RayCastAttach(P + axisOut * (3.0f * r), axisOut * -1.0f, sVertex, sData, m_uiSeedId,
                                          nullptr, fLodFraction, -1.0f);
        // One vertex without a hit voids the whole level, since a partly wrapped fin would have
        // stray corners. Vertices already written are reset as well, and at level 0 the node loses
        // its valid position.
        if (!bHit)
        {
            for (uint32_t j = 0; j < nv; ++j)
            {
                front.m_pVertices[j] = SSkinVertex();
                front.m_pVertexData[j] = SSkinVertexData();
            }
            if (m_pGenerator != nullptr)
                ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageAttachFailed,
                              static_cast<CGrovanithBaseObject*>(this));
            EmptyFinSkin(front);
            EmptyFinSkin(back);
            sRecord.SetEmpty(true);
            if (nLevel == 0)
                SetState(c_uiStateValidPosition, false);
            return;
        }
        const OxaVec3 vecHit = sVertex.in_vPosition.GetXYZ();
        const OxaVec3 vecParentNormal = sVertex.in_vNormal.GetXYZ();

        // g.
        const OxaVec3 vecPosition = vecHit + axisOut * fHeight;

        // h. The frame (already turned by the curl, then the fold): orientation, roll, then into the parent's
        // frame at P.
        for (OxaVec3& v : aFrame)
        {
            OxaVec3 w = O.Apply(v);
            w = TurnAboutY(w, cRoll, sRoll);
            v = axis0 * w.x + axisOut * w.y + axis2 * w.z;
        }
        // These are references into aFrame, so the surface match below changes the same vectors
        // that are stored afterwards.
        OxaVec3& N = aFrame[0];
        OxaVec3& B = aFrame[1];
        OxaVec3& T = aFrame[2];

        // i. Match surface.
        if (fMatch != 0.0f)
        {
            const float m = fMatch * ProfileValue(eFinRecordLightingMatchSurface, yUnscaled);
            N = NormalizedOrZero(N + (vecParentNormal - N) * m);
            // Blending moves only the normal, so the other two are rebuilt perpendicular to it: T
            // loses its part along N. The order matters, because T is derived from the new B.
            B = NormalizedOrZero(Cross(N, T));
            T = NormalizedOrZero(Cross(B, N));
        }

        // j. Position, frame, wind.
        sVertex.in_vPosition = OxaVec4(vecPosition.x, vecPosition.y, vecPosition.z, 1.0f);
        sVertex.in_vNormal = OxaVec4(N.x, N.y, N.z, sVertex.in_vNormal.w);
        sVertex.in_vBinormal = OxaVec4(B.x, B.y, B.z, fRandom);
        sVertex.in_vTangent = T;
        sVertex.in_vLodData = OxaVec4(vecPosition.x, vecPosition.y, vecPosition.z, 1.0f);
        sVertex.SetWindData(afWind);
        const float e = yUnscaled;
        const float gr = ProfileValue(eFinRecordWindRippleScale, e);
        float fWind0 = 0.0f, fWind1 = 0.0f, fWind2 = 0.0f;
        if (nWindType == 6)
            fWind0 = std::clamp(gr * fRipple, 0.0f, 1.0f);
        else
        {
            fWind2 = e;
            // Packs the z parts of the three frame axes into one float, two decimal digits apiece.
            // Values of 0, 1 and 0 give 50 + 0.99 + 0.005 = 50.995. The factor 0.99 holds the
            // second and third at 99 or less, so neither carries into the digits before it.
            fWind0 = std::floor((axis0.z + 1.0f) * 0.5f * 100.0f) +
                     std::floor((axisOut.z * 0.99f + 1.0f) * 0.5f * 100.0f) / 100.0f +
                     std::floor((axis2.z * 0.99f + 1.0f) * 0.5f * 100.0f) / 10000.0f;
            // Ripple is zero on the texture's middle line, u = 0.5, and reaches its full value at
            // u = 0 and u = 1.
            fWind1 = 2.0f * std::fabs(mv.TexCoord.x - 0.5f) * fRipple * gr;
        }
        sVertex.in_vTexCoords = OxaVec4(mv.TexCoord.x, mv.TexCoord.y, fWind0, fWind1);
        sVertex.in_vAnchor = OxaVec4(P.x, P.y, P.z, fWind2);

        // k. Colour, from the parent's colour at the hit.
        const uint32_t uiParent = sVertex.in_vColor;
        const float afParent[3] = {static_cast<float>(uiParent & 0xFFu) / 255.0f,
                                   static_cast<float>((uiParent >> 8) & 0xFFu) / 255.0f,
                                   static_cast<float>((uiParent >> 16) & 0xFFu) / 255.0f};
        uint32_t uiColor = 0xFFFFFFFFu;
        if (!bColors)
        {
            if (nWindType == 8)
            {
                const float fRed = std::clamp(ProfileValue(eFinRecordWindRippleScale, d) * fRipple, 0.0f, 1.0f);
                uiColor = static_cast<uint32_t>(FinColorByte(fRed)) | (uiParent & 0x00FFFF00u) | 0xFF000000u;
            }
        }
        else
        {
            const float afMesh[3] = {mv.VertexColor.x, mv.VertexColor.y, mv.VertexColor.z};
            const float fMeshCurve =
                fContribution > 0.0f ? ProfileValue(eFinRecordVertexColorMeshContribution, d) : 0.0f;
            uiColor = 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch)
            {
                const float fBase = abFromParent[ch] ? afParent[ch] : 0.0f;
                // A parent value of 0.5 plus a curve of 1 times 0.2 gives 0.7; a mesh contribution
                // of 0.5 toward a mesh colour of 1 then gives 0.85, stored as 217.
                float fValue = std::max(std::min(fBase + ProfileValue(anValue[ch], d) * afValue[ch], 1.0f), 0.0f);
                if (fContribution > 0.0f)
                    fValue += (afMesh[ch] * fMeshCurve - fValue) * fContribution;
                uiColor |= static_cast<uint32_t>(FinColorByte(fValue)) << (8 * ch);
            }
        }
        sVertex.in_vColor = uiColor;

        // l. The extra record.
        sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        sData.vecAux1 = OxaVec2(0.0f, 0.0f);
        OxaVec3 vecGrowthAnchor = bGrowth ? m_pGrowth->vecAnchor : OxaVec3(0.0f, 0.0f, 0.0f);
        // Pushes the anchor off the skin in the direction the vertex was lifted. A vertex with no
        // height has no direction and keeps the plain anchor.
        if (fGrowthOffset > 0.0f)
            vecGrowthAnchor += NormalizedOrZero(vecPosition - vecHit) * fGrowthOffset;
        sData.afNodeValues0[0] = vecGrowthAnchor.x;
        sData.afNodeValues0[1] = vecGrowthAnchor.y;
        sData.afNodeValues0[2] = vecGrowthAnchor.z;
        sData.vecAux2 = mv.SecondTexCoord;
        // Stores the node's address as two words, low half first. Widening to 64 bits before the
        // shift keeps it defined where pointers have 32 bits. The words identify the node only
        // while it lives.
        const uint64_t uiSelf = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
        sData.auiNodeWords[0] = static_cast<uint32_t>(uiSelf);
        sData.auiNodeWords[1] = static_cast<uint32_t>(uiSelf >> 32);
        sData.afNodeValues1[0] = 0.5f;

        // m.
        bFinite = bFinite && IsFiniteVec(vecPosition) && IsFiniteVec(N) && IsFiniteVec(B) && IsFiniteVec(T);
        box.ExpandToInclude(vecPosition);
    }
    front.m_uiNumVertices = nv;
    // Leaves before the bounds are stored, so bad numbers never reach the skin's box or the node's
    // centre. Unlike a failed attachment, this keeps the node's valid position.
    if (!bFinite)
    {
        EmptyFinSkin(front);
        sRecord.SetEmpty(true);
        WarnNonFinite();
        return;
    }
    front.m_cBounds = box;

    // 14. Level 0 gives the node its centre and bounds.
    if (nLevel == 0)
    {
        const bool bEmptyBox = box.m_vecMin.x == FLT_MAX;
        m_vecPos = bEmptyBox ? OxaVec3(0.0f, 0.0f, 0.0f) : (box.m_vecMin + box.m_vecMax) * 0.5f;
        const OxaBox& boxStored = GetBoundingBox();
        if (!(box.m_vecMin == boxStored.m_vecMin) || !(box.m_vecMax == boxStored.m_vecMax))
            SetBoundingBox(box);
    }

    // 15. Puffiness: normals turn toward the direction from the skin's centre.
    const float fPuff = GetEffectiveFloat(eFinRecordLightingPuffiness);
    if (fPuff > 0.0f && front.m_uiNumVertices > 0)
    {
        OxaBox boxPuff;
        boxPuff.m_vecMin = OxaVec3(FLT_MAX, FLT_MAX, FLT_MAX);
        boxPuff.m_vecMax = OxaVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
            boxPuff.ExpandToInclude(front.m_pVertices[i].in_vPosition.GetXYZ());
        const OxaVec3 vecSide = boxPuff.m_vecMax - boxPuff.m_vecMin;
        // A quarter of the longest side is the distance at which puffiness takes full effect. For
        // a side of 4, R is 1, so with a puffiness of 1 a vertex 0.5 from the centre turns halfway
        // toward the outward direction.
        const float R = 0.25f * std::max({vecSide.x, vecSide.y, vecSide.z});
        if (boxPuff.m_vecMin.x != FLT_MAX && R > 0.0f)
        {
            const OxaVec3 c = (boxPuff.m_vecMin + boxPuff.m_vecMax) * 0.5f;
            for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
            {
                SSkinVertex& v = front.m_pVertices[i];
                const OxaVec3 dv = v.in_vPosition.GetXYZ() - c;
                const float fLength = dv.Length();
                if (!(fLength > 0.0f))
                    continue;
                const OxaVec3 dir = dv / fLength;
                const OxaVec3 n = v.in_vNormal.GetXYZ();
                const float fDot = Dot(NormalizedOrZero(n), dir);
                // Rounding can push the dot product of two unit vectors just past 1, where acos
                // returns NaN, so the ends are handled apart.
                const float gamma = fDot >= 1.0f ? 0.0f : fDot <= -1.0f ? c_fPi : std::acos(fDot);
                const float f = std::clamp(fPuff * fLength / R, 0.0f, 1.0f);
                const OxaVec3 k = NormalizedOrZero(Cross(n, dir));
                // A normal parallel or opposite to the direction gives no axis to turn about, so
                // that vertex keeps its frame. Otherwise the three vectors take the same turn,
                // which preserves the angles between them.
                if (k.Length() == 0.0f || gamma == 0.0f)
                    continue;
                const OxaVec3 n2 = TurnAboutAxis(n, k, f * gamma);
                const OxaVec3 b2 = TurnAboutAxis(v.in_vBinormal.GetXYZ(), k, f * gamma);
                v.in_vTangent = TurnAboutAxis(v.in_vTangent, k, f * gamma);
                v.in_vNormal = OxaVec4(n2.x, n2.y, n2.z, v.in_vNormal.w);
                v.in_vBinormal = OxaVec4(b2.x, b2.y, b2.z, v.in_vBinormal.w);
            }
        }
    }

    // 16. The hand edits of the vertex editor. A new editor binds itself to the front skin as it is made, so the
    // update resets edits (and tells the artist) only when the vertex count changed under earlier edits.
    CVertexEditor* pEditor = GetVertexEditor(0, nLevel, true);
    if (pEditor != nullptr)
    {
        if (pEditor->Update(this, &front, 0, nLevel) && m_pGenerator != nullptr)
            ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageVertexEditsLost,
                          static_cast<CGrovanithBaseObject*>(this));
        // Hand edits come after the puffiness, so the normals they work on are the final ones, and
        // before the back skin, which is made from the edited front.
        pEditor->ApplyMoveEdits();
        pEditor->ApplyRotationEdits();
    }

    // 17.
    back.CreateBackSkin(front, 0.0f);
    m_uiFinFlags = static_cast<uint8_t>(m_uiFinFlags | c_uiFinHasBackSkin);
}
