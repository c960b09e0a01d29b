// The skin of a decorator branch: a stretch of the parent branch's skin from its base up to "Decorator:Position",
// copied ring by ring and widened about each ring's centre by "Decorator:Scale" along its curve, re-seated on
// the grandparent where the parent welds into it, with its own texture coordinates and strips.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "nodes/core/Skin.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/TexCoordSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nDecoratorNoMaterial = -9;
constexpr int32_t c_nDecoratorNoParentSpine = 32;
// Automatic and none are the two styles handled specially, and both take effect only under an
// extension. With other values the position setting alone decides how far the stretch reaches.
constexpr int32_t c_nDecoratorStyleAutomatic = 0;
constexpr int32_t c_nDecoratorStyleNone = 2;

OxaVec3 DecoratorPosition(const SSkinVertex& sVertex)
{
    return OxaVec3(sVertex.in_vPosition.x, sVertex.in_vPosition.y, sVertex.in_vPosition.z);
}

// Scales the vertex's distance from c: a vertex 2 away ends 3 away at w 1.5, and w 1 leaves it in
// place. The normal isn't changed.
void WidenDecoratorVertex(SSkinVertex& sVertex, const OxaVec3& c, float w)
{
    sVertex.in_vPosition.SetXYZ(c + (DecoratorPosition(sVertex) - c) * w);
}

// Ring j of a split side list, or its last ring when the list is shorter.
const SFrameVertex* SplitSideRing(const std::vector<SFrameVertex>* pSide, size_t j)
{
    // Null tells the caller to keep the copied ring's own position as the centre.
    if (pSide == nullptr || pSide->empty())
        return nullptr;
    return &(*pSide)[std::min(j, pSide->size() - 1)];
}

float DecoratorLerp(float a, float b, float f)
{
    return a + (b - a) * f;
}
} // namespace

// Fills one record for one detail level. Vertices keep the numbers they have in the parent's skin,
// which lets the parent's vertex data and blend indices be copied straight across. Choosing rings
// comes first, then widening, seating on the grandparent, texture coordinates and strips. On level
// 0 a failure also clears the node's own state; on other levels mostly just the record.
void CBranchNode::ComputeDecoratorSkin(SBranchSkinRecord& sRecord, int nLevel)
{
    sRecord.m_vecRings.clear();
    CNode* pParent = GetParentNode();
    // Null when the parent isn't a branch. The extension, split and weld handling below is then
    // skipped, and the plain copy still works.
    auto* pParentBranch = dynamic_cast<CBranchNode*>(pParent);
    if (pParent == nullptr || (pParentBranch != nullptr && pParentBranch->HasFailedAttachment()))
        return;
    sRecord.Empty();
    m_fMaxRadius = 0.0f;

    const auto fnEmptyRecord = [&sRecord]() {
        sRecord.m_uFlags |= SBranchSkinRecord::c_uFlagNoSkin;
        EmptySkinInPlace(sRecord.m_cSkin);
        EmptySkinInPlace(sRecord.m_cSkin2);
    };
    // Level 0 carries the node itself, so its failure also drops the spine, the other detail
    // levels, the subdivision skin, the bounds, the weld flag and the state bits that say there is
    // a skin.
    const auto fnInvalidate = [this]() {
        m_vecSpine.clear();
        FreeLodRecords();
        if (m_pSubDAttachment != nullptr)
            EmptySkinInPlace(m_pSubDAttachment->m_cSkin);
        SetBoundingBox(OxaBox());
        m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchWeldRing);
        m_fSpineLength = 0.0f;
        SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    };
    const auto fnGiveUp = [&]() {
        if (nLevel == 0)
            fnInvalidate();
        else
            fnEmptyRecord();
    };

    const bool bParentExtension = pParentBranch != nullptr && pParentBranch->IsExtension();
    const int32_t nStyle = GetEffectiveChoice(eBranchRecordDecoratorExtensionStyle);
    if (bParentExtension && nStyle == c_nDecoratorStyleNone)
    {
        fnGiveUp();
        return;
    }

    const std::vector<SFrameVertex>* pRings = nullptr;
    CSkin* pParentSkin = nullptr;
    CSkin* pParentBlend = nullptr;
    bool bMainSide = true;
    bool bBroken = false;
    // The first argument is -1 here and 0 or 1 for the sides of a split parent below. Missing
    // rings or a missing skin leave nothing to copy, so the call ends with a message.
    pParent->GetLodSkinRecords(-1, nLevel, pRings, pParentSkin, pParentBlend, bMainSide, bBroken, false);
    if (pRings == nullptr || pRings->empty() || pParentSkin == nullptr)
    {
        ReportBranchMessage(c_nDecoratorNoParentSpine);
        fnGiveUp();
        return;
    }
    const std::vector<SFrameVertex>* apSides[2] = {nullptr, nullptr};
    // The side lists are fetched at level 0 whatever level is being built, so their ring counts
    // may differ from the copied ones. SplitSideRing covers a shorter list by repeating its last
    // ring.
    if (pParentBranch != nullptr && pParentBranch->m_nSplitState == 2)
        for (int nSide = 0; nSide < 2; ++nSide)
        {
            CSkin* pSideSkin = nullptr;
            CSkin* pSideBlend = nullptr;
            pParent->GetLodSkinRecords(nSide, 0, apSides[nSide], pSideSkin, pSideBlend, bMainSide, bBroken, false);
        }

    const float p = GetEffectiveFloat(eBranchRecordDecoratorPosition);
    const float S = GetEffectiveFloat(eBranchRecordDecoratorScale);

    int32_t nMaterialId = 0;
    int32_t nSecond = -10;
    GetSeasonMaterialForNode(m_pPropertyValues[eBranchRecordMaterialsBranch], this, eBranchRecordMaterialsBranch,
                             m_aEdits, nullptr, nMaterialId, nSecond, false, nullptr);
    // This material ends the decorator as a whole: all detail levels and the main skin are
    // emptied, not just the record for nLevel.
    if (nMaterialId == c_nDecoratorNoMaterial)
    {
        FreeLodRecords();
        m_sSkin.Empty();
        if (m_pSubDAttachment != nullptr)
            EmptySkinInPlace(m_pSubDAttachment->m_cSkin);
        return;
    }
    m_nMaterialId = nMaterialId;

    const std::vector<SFrameVertex>& vecParent = *pRings;
    // The finite test has to come first, since std::clamp passes a value that is not a number
    // through unchanged. Such a position, or an infinite one, counts as 0.
    float m = std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (nStyle == c_nDecoratorStyleAutomatic && bParentExtension && pModel != nullptr)
    {
        // An extension's stretch covers one texture tile's worth of its parent's skin.
        const float a = pModel->GetAssets().GetMaterialAspectRatio(m_nMaterialId, -1);
        const SFrameVertex& sFirst = vecParent.front();
        if (a > 0.0f)
        {
            float P = 0.0f;
            float fMinV = 0.0f;
            float fMaxV = 0.0f;
            const int nFirst = sFirst.m_nFirstVertex;
            const int nCount = sFirst.m_nVertexCount;
            // Adds up the edge lengths round the first ring and the range of V it spans. The index
            // test ends the walk at the first vertex outside the parent's skin.
            for (int i = 0;
                 i < nCount && nFirst >= 0 && static_cast<uint32_t>(nFirst + i) < pParentSkin->m_uiNumVertices; ++i)
            {
                const SSkinVertex& sVertex = pParentSkin->m_pVertices[nFirst + i];
                if (i > 0)
                    P += (DecoratorPosition(sVertex) - DecoratorPosition(pParentSkin->m_pVertices[nFirst + i - 1]))
                             .Length();
                fMinV = i == 0 ? sVertex.in_vTexCoords.y : std::min(fMinV, sVertex.in_vTexCoords.y);
                fMaxV = i == 0 ? sVertex.in_vTexCoords.y : std::max(fMaxV, sVertex.in_vTexCoords.y);
            }
            const float R = std::fabs(fMaxV - fMinV);
            const float L = vecParent.back().m_fDistance;
            // Perimeter over V range over aspect ratio gives a length, and dividing by the
            // parent's length turns it into an end parameter. Perimeter 2, range 1, aspect 0.5 and
            // length 8 give 0.5. A zero range or length gives a value that isn't finite, and the
            // position setting then stands.
            const float fStretch = nCount > 0 ? P / R / a / L : 0.0f;
            if (std::isfinite(fStretch))
                m = std::min(1.0f, std::max(0.0f, fStretch));
        }
    }

    // The number of blend vertices the copy must cover, or 0 when the parent has no parent of its
    // own or no blend skin.
    CNode* pGrandparent = pParent->GetParentNode();
    const int b =
        pGrandparent != nullptr && pParentBlend != nullptr ? static_cast<int>(pParentBlend->m_uiNumVertices) : 0;

    // The rings to copy: up to the end parameter, then on while they cover the blend skin's vertices, then a
    // partial ring that ends exactly at the parameter.
    std::vector<size_t> vecCopied;
    int v = 0;
    bool bExtra = false;
    bool bPartial = false;
    float f = 1.0f;
    for (size_t i = 0; i < vecParent.size(); ++i)
    {
        const SFrameVertex& sRing = vecParent[i];
        // A ring past the end is still taken while fewer than b vertices are covered. With b 20
        // and ten vertices a ring, the second ring is copied even if m lies before it, because
        // each blend vertex needs a ring to be widened about.
        if (sRing.m_fT <= m || (b > 0 && v < b))
        {
            bExtra = bExtra || sRing.m_fT > m;
            vecCopied.push_back(i);
            v += sRing.m_nVertexCount;
            continue;
        }
        // The cut ring is blended vertex by vertex with the one before, so both need the same
        // count. After rings taken for the blend skin the copy already reaches past m, and there
        // is nothing to cut.
        if (!bExtra && i > 0 && sRing.m_nVertexCount == vecParent[i - 1].m_nVertexCount)
        {
            vecCopied.push_back(i);
            v += sRing.m_nVertexCount;
            const float fSpan = sRing.m_fT - vecParent[i - 1].m_fT;
            // With rings at 0.25 and 0.5 and m 0.3, f is 0.2, so the last ring ends a fifth of the
            // way along the stretch.
            f = fSpan != 0.0f ? (m - vecParent[i - 1].m_fT) / fSpan : 0.0f;
            bPartial = true;
        }
        break;
    }
    // One ring has no length, and neither do two when the second is cut at f 0. A position of 0
    // without a blend skin ends here.
    if (vecCopied.size() < 2 || (vecCopied.size() == 2 && !(f > 0.0f)))
    {
        if (nLevel == 0)
        {
            ResetGeometry();
            SetState(c_uiStateHasSkin, false);
        }
        else
            fnEmptyRecord();
        return;
    }

    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    for (const size_t i : vecCopied)
        vecRings.push_back(vecParent[i]);
    const size_t nRings = vecRings.size();
    // Shortened before D is read, so that the decorator's length ends at the cut: distances 4 and
    // 6 with f 0.5 give 5.
    if (bPartial)
        vecRings[nRings - 1].m_fDistance =
            DecoratorLerp(vecRings[nRings - 2].m_fDistance, vecRings[nRings - 1].m_fDistance, f);
    const float D = vecRings.back().m_fDistance;
    m_fReportedLength = m_fLength = m_fSpineLength = D;
    // Taken before the loop below rewrites the ring parameters, so growth keeps the parent's
    // values for them.
    if (nLevel == 0 && (m_uPassFlags & c_uPassFixedSpine) == 0 && m_pGrowth != nullptr)
        m_pGrowth->m_vecSpine = vecRings;

    CSkin& skin = sRecord.m_cSkin;
    CSkin& blend = sRecord.m_cSkin2;
    skin.SetVertexCount(static_cast<uint32_t>(v));
    blend.SetVertexCount(static_cast<uint32_t>(std::max(b, 0)));
    // A scale below 1 counts as 1. The curve then sets how much of the excess applies: scale 1.5
    // where the curve reads 0.4 widens by 1.2.
    const float k0 = std::max(S, 1.0f) - 1.0f;
    const int nWindType = GetModelWindType();
    const int nSideZeroCount = apSides[0] != nullptr && !apSides[0]->empty() ? apSides[0]->back().m_nVertexCount : 0;
    for (size_t j = 0; j < nRings; ++j)
    {
        SFrameVertex& sRing = vecRings[j];
        const bool bPartialRing = bPartial && j + 1 == nRings;
        m_fMaxRadius = std::max(m_fMaxRadius, sRing.m_fRadius);
        float fArc = sRing.m_fDistance;
        if (bPartialRing)
            fArc = DecoratorLerp(vecRings[j - 1].m_fDistance, fArc, f);
        const float s = D > 0.0f ? fArc / D : 0.0f;
        const float w = 1.0f + k0 * EvaluatePropertyCurve(eBranchRecordDecoratorScale, s);
        const float fT = D > 0.0f ? sRing.m_fDistance / D : 0.0f;
        if (bPartialRing)
        {
            sRing.m_fV = DecoratorLerp(vecRings[j - 1].m_fV, sRing.m_fV, f);
            sRing.m_fT = DecoratorLerp(vecRings[j - 1].m_fT, fT, f);
        }
        else
            sRing.m_fT = fT;
        for (int k = 0; k < sRing.m_nVertexCount; ++k)
        {
            const int i = sRing.m_nFirstVertex + k;
            // Ring data that points outside the copied range or the parent's skin is passed over
            // instead of being read.
            if (i < 0 || i >= v || static_cast<uint32_t>(i) >= pParentSkin->m_uiNumVertices)
                continue;
            OxaVec3 c = sRing.m_vecPosition;
            if (apSides[0] != nullptr)
                if (const SFrameVertex* pSide = SplitSideRing(apSides[i < nSideZeroCount ? 0 : 1], j))
                    c = pSide->m_vecPosition;
            SSkinVertex sVertex = pParentSkin->m_pVertices[i];
            skin.m_pVertexData[i] = pParentSkin->m_pVertexData[i];
            // Measured before widening, so the start radius is the parent's and not the sleeve's.
            if (j == 0 && k == 0)
                m_fStartRadius = (DecoratorPosition(sVertex) - c).Length();
            WidenDecoratorVertex(sVertex, c, w);
            // The previous ring's vertex is read from the finished skin, already widened. Rings
            // must therefore be processed in ascending order.
            if (bPartialRing)
            {
                const int nPrevious = vecRings[j - 1].m_nFirstVertex + k;
                if (nPrevious >= 0 && nPrevious < v)
                {
                    SSkinVertex sBlended;
                    InterpolateSkinVertex(skin.m_pVertices[nPrevious], sVertex, nWindType, f, sBlended);
                    sVertex = sBlended;
                }
            }
            skin.m_pVertices[i] = sVertex;
            // The blend skin is widened about the same centre by the same factor, so it keeps its
            // place relative to the skin beneath.
            if (i < b && static_cast<uint32_t>(i) < pParentBlend->m_uiNumVertices)
            {
                blend.m_pVertices[i] = pParentBlend->m_pVertices[i];
                blend.m_pVertexData[i] = pParentBlend->m_pVertexData[i];
                WidenDecoratorVertex(blend.m_pVertices[i], c, w);
            }
        }
    }

    // A parent welded into its own parent: the sleeve's first ring (and the blend skin over it) sits on the
    // grandparent's skin.
    if (pGrandparent != nullptr && pParentBranch != nullptr && (pParentBranch->m_uBranchFlags & c_uBranchWeldRing) != 0)
    {
        const uint32_t uiLineage = NodeLineageId(pParent);
        // The ray starts 2 units out along the vertex normal and runs back inward, so it can meet
        // a surface on either side of the vertex.
        const auto fnCast = [&](SSkinVertex& sVertex, SSkinVertex& sHit) {
            const OxaVec3 n = sVertex.in_vNormal.GetXYZ();
            SSkinVertexData sData;
            return pGrandparent->RayCastAttach(DecoratorPosition(sVertex) + n * 2.0f, n * -1.0f, sHit, sData, uiLineage,
                                               nullptr, 0.0f, 0.0f);
        };
        const SFrameVertex& sFirst = vecRings.front();
        for (int k = 0; k < sFirst.m_nVertexCount; ++k)
        {
            const int i = sFirst.m_nFirstVertex + k;
            if (i < 0 || i >= v)
                continue;
            SSkinVertex sHit;
            if (fnCast(skin.m_pVertices[i], sHit))
            {
                skin.m_pVertices[i].in_vPosition.SetXYZ(DecoratorPosition(sHit));
                skin.m_pVertices[i].in_vNormal = sHit.in_vNormal;
            }
            if (static_cast<uint32_t>(i) < blend.m_uiNumVertices && fnCast(blend.m_pVertices[i], sHit))
            {
                SSkinVertex& sBlend = blend.m_pVertices[i];
                // The hit's U is shifted by whole tiles to lie within half a tile of the vertex's
                // former U. A hit at 0.95 with a former U of 0.05 becomes -0.05; without this the
                // texture would run backwards across nearly a whole tile. The step limit ends the
                // loop for extreme coordinates.
                float U = sHit.in_vTexCoords.x;
                const float fPrevious = sBlend.in_vTexCoords.x;
                for (int nStep = 0; nStep < 64 && U - fPrevious > 0.5f; ++nStep)
                    U -= 1.0f;
                for (int nStep = 0; nStep < 64 && fPrevious - U > 0.5f; ++nStep)
                    U += 1.0f;
                sBlend.in_vPosition.SetXYZ(DecoratorPosition(sHit));
                sBlend.in_vNormal = sHit.in_vNormal;
                sBlend.in_vTexCoords.x = U;
                sBlend.in_vTexCoords.y = sHit.in_vTexCoords.y;
            }
        }
    }

    STexCoordSettings sSettings;
    GetTexCoordSettings(sSettings);
    // Coordinates only: the copied vertices carry the parent's bark displacement already.
    ComputeBranchTexCoords(sRecord, sSettings, true, false);
    BuildRingTriangles(sRecord);
    const bool bQuads = pModel != nullptr && pModel->m_bQuadBranches;
    if (bQuads)
        BuildRingQuads(sRecord);
    else
    {
        // Clears quads left from an earlier build, which would refer to the old vertices.
        skin.ReleaseQuadIndices();
        skin.m_uiNumQuadIndices = 0;
    }
    // Has to follow the building of triangles and quads, which write the indices it turns round.
    if (pParent->TestState(c_uiStateEndContinuation))
        skin.ReverseWinding();

    if (pParentBlend != nullptr && b > 0)
    {
        // The parent's indices fit without any renumbering, because the blend skin has the same
        // vertices in the same order.
        blend.SetTriangleIndexCount(pParentBlend->m_uiNumIndices);
        std::copy(pParentBlend->m_pIndices, pParentBlend->m_pIndices + pParentBlend->m_uiNumIndices, blend.m_pIndices);
        if (bQuads && pParentBlend->m_uiNumQuadIndices > 0 && pParentBlend->m_pQuadIndices != nullptr)
        {
            blend.SetQuadIndexCount(pParentBlend->m_uiNumQuadIndices);
            std::copy(pParentBlend->m_pQuadIndices, pParentBlend->m_pQuadIndices + pParentBlend->m_uiNumQuadIndices,
                      blend.m_pQuadIndices);
        }
        else
            blend.m_uiNumQuadIndices = 0;
    }
    // Removes the mark that fnEmptyRecord may have left on this record in an earlier run.
    sRecord.m_uFlags &= static_cast<uint8_t>(~SBranchSkinRecord::c_uFlagNoSkin);
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, true);
}
