#pragma once
// A stitch node for the stitch tests: made for a generator, linked below a parent node, its value slots
// holding the defaults of the stitch's property template. Beside it what the steal and bake tests build by
// hand: a parent whose skins a stitch takes triangles from, a tube mesh and a straight region spine; and the
// ids of the messages a stitch reported.
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "nodes/RegionSpine.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/MessageCollector.h"

#include <cmath>
#include <vector>

// The ids of the messages the collector holds, in the order they were merged; the collector starts over.
inline std::vector<int32_t> TakeStitchMessageIds(SMessageCollector& sCollector)
{
    MergeMessages(&sCollector);
    std::vector<int32_t> vecIds;
    for (const auto& sMessage : sCollector.m_vecMergedMessages)
        vecIds.push_back(sMessage.m_nId);
    InitMessageCollector(&sCollector);
    return vecIds;
}

// The stitch made for the generator, its value slots at the template's defaults.
inline void SetDefaultStitchValues(CStitchNode& stitch, CGenerator* pGenerator)
{
    stitch.SetGenerator(pGenerator);
    stitch.BuildPropertyTemplate();
    const std::vector<SPropertyRecord>& vecRecords = stitch.GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
        stitch.m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
}

inline CStitchNode* AddDefaultStitch(CGenerator* pGenerator, CNode* pParent)
{
    auto* pStitch = new CStitchNode;
    SetDefaultStitchValues(*pStitch, pGenerator);
    pGenerator->AddNode(pStitch);
    pParent->AddChild(pStitch);
    return pStitch;
}

// A parent whose skins a stitch takes triangles from: a backup and one skin per level (m_bBackup false hides
// the backup), the removed counts it was told, and material 7 for its segment code 18.
class CStitchParent : public CScriptedNode
{
    public:
        CStitchParent() : CScriptedNode("stitch parent")
        {
            m_fnCanBeStitched = [this](const CScriptedNode&) { return m_bStitchable; };
        }
        void GetStitchSkins(int nLod, CSkin*& pBackup, CSkin*& pSkin) override
        {
            if (nLod < 0 || nLod >= static_cast<int>(m_vecSkins.size()))
                return;
            pBackup = m_bBackup ? &m_backup : nullptr;
            pSkin = &m_vecSkins[static_cast<size_t>(nLod)];
        }
        void SetMeshLod(int nCount) override { m_vecRemovedCounts.push_back(nCount); }
        int GetSegmentPropertyIndex() const override { return 18; }
        int GetMaterialForProperty(int nCode, int& nUvArea) override
        {
            m_nAskedUvArea = nUvArea;
            return nCode == 18 ? 7 : 0;
        }

        std::vector<CSkin> m_vecSkins = std::vector<CSkin>(1);
        CSkin m_backup;
        bool m_bStitchable = true;
        bool m_bBackup = true;
        std::vector<int> m_vecRemovedCounts;
        int m_nAskedUvArea = 0;
};

// Loads the positions and triangles into the skin: default vertices, u and v taken from vecTexCoords when it
// has one entry per position.
inline void LoadStitchTestSkin(CSkin& skin, const std::vector<OxaVec3>& vecPositions, const std::vector<uint32_t>& vecIndices,
                               const std::vector<OxaVec2>& vecTexCoords = {})
{
    skin.SetVertexCount(static_cast<uint32_t>(vecPositions.size()));
    for (size_t i = 0; i < vecPositions.size(); ++i)
    {
        skin.m_pVertices[i] = SSkinVertex();
        skin.m_pVertices[i].in_vPosition = OxaVec4(vecPositions[i], 1.0f);
        if (vecTexCoords.size() == vecPositions.size())
            skin.m_pVertices[i].in_vTexCoords = OxaVec4(vecTexCoords[i].x, vecTexCoords[i].y, 0.0f, 0.0f);
        skin.m_pVertexData[i] = SSkinVertexData();
    }
    skin.SetTriangleIndexCount(static_cast<uint32_t>(vecIndices.size()));
    for (size_t i = 0; i < vecIndices.size(); ++i)
        skin.m_pIndices[i] = vecIndices[i];
}

// A closed tube about the Z axis: nRings rings of nAround vertices from z0 to z1, vertex (r, a) at index
// r nAround + a with u = a / nAround, v = its z, the outward normal, the tangent around and the binormal
// along +Z; triangles wound outward.
inline void BuildStitchTestTube(CSkin& skin, float fRadius, float z0, float z1, int nRings, int nAround)
{
    std::vector<OxaVec3> vecPositions;
    std::vector<OxaVec2> vecTexCoords;
    std::vector<uint32_t> vecIndices;
    for (int r = 0; r < nRings; ++r)
        for (int a = 0; a < nAround; ++a)
        {
            const float f = 6.2831855f * static_cast<float>(a) / static_cast<float>(nAround);
            const float z = z0 + (z1 - z0) * static_cast<float>(r) / static_cast<float>(nRings - 1);
            vecPositions.emplace_back(fRadius * std::cos(f), fRadius * std::sin(f), z);
            vecTexCoords.emplace_back(static_cast<float>(a) / static_cast<float>(nAround), z);
        }
    for (int r = 0; r + 1 < nRings; ++r)
        for (int a = 0; a < nAround; ++a)
        {
            const auto at = [nAround](int rr, int aa) { return static_cast<uint32_t>(rr * nAround + aa % nAround); };
            vecIndices.insert(vecIndices.end(),
                              {at(r, a), at(r, a + 1), at(r + 1, a + 1), at(r, a), at(r + 1, a + 1), at(r + 1, a)});
        }
    LoadStitchTestSkin(skin, vecPositions, vecIndices, vecTexCoords);
    for (size_t i = 0; i < vecPositions.size(); ++i)
    {
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec3 vecOut = OxaVec3(vecPositions[i].x, vecPositions[i].y, 0.0f).Normalized();
        v.in_vNormal = OxaVec4(vecOut, 0.0f);
        v.in_vTangent = OxaVec3(-vecOut.y, vecOut.x, 0.0f);
        v.in_vBinormal = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

// A straight region spine of nPoints points from a to b, every cross-section of radius fRadius; the frames
// turn the Z axis onto the direction and keep X across it when they can.
inline std::vector<SRegionSpinePoint> MakeStraightRegionSpine(const OxaVec3& a, const OxaVec3& b, float fRadius,
                                                              int nPoints)
{
    std::vector<SRegionSpinePoint> vecSpine;
    const OxaVec3 d = (b - a).Normalized();
    const OxaVec3 x = std::fabs(d.x) < 0.9f ? Cross(OxaVec3(0.0f, 1.0f, 0.0f), d).Normalized()
                                             : Cross(OxaVec3(0.0f, 0.0f, 1.0f), d).Normalized();
    const float fLength = (b - a).Length();
    for (int i = 0; i < nPoints; ++i)
    {
        const float f = static_cast<float>(i) / static_cast<float>(nPoints - 1);
        SRegionSpinePoint s;
        s.m_vecPosition = a + (b - a) * f;
        s.m_vecDirection = d;
        s.m_vecPlaneNormal = d;
        s.m_fPlaneOffset = -Dot(d, s.m_vecPosition);
        s.m_fRadius = s.m_fMinHalfWidth = s.m_fMaxHalfWidth = fRadius;
        s.m_fArcLength = fLength * f;
        s.m_fArcFraction = f;
        s.m_matFrame = OxaMatrix3::FromColumns(x, Cross(d, x), d);
        vecSpine.push_back(s);
    }
    return vecSpine;
}

// A Band stitch as placement would leave it between a parent tube (radius 1, nRings rings from z = -1.3 to 1.7,
// nParentAround round) that it opens at its blend plane z = 0 and a child tube (radius 0.5, nRings rings from
// z = -0.8 to 2.2, nChildAround round) that it cuts at its clip plane z = 0.5: P0 and the stitch point at the
// origin, P1 at (0, 0, 0.5), the identity frame, radii 1, a two-record spine, its first placement frame just
// below P0. The neighbours get fresh skins for nLevels levels, their backups the level-0 skins. The stitch's
// "Blend Region:Height" must be 0.5 for the planes to agree with it.
inline void PlaceBandOnTestTubes(CStitchNode& stitch, CStitchParent& parent, CStitchParent& child, int nLevels,
                                 int nParentAround, int nChildAround, int nRings)
{
    stitch.SetStitchValid(true);
    stitch.m_eStyle = CStitchNode::eStyleBand;
    stitch.m_matFrame.SetIdentity();
    stitch.m_fMaxRadius = stitch.m_fMinRadius = 1.0f;
    stitch.m_vStitchPoint = stitch.m_vAxisStart = OxaVec3(0.0f, 0.0f, 0.0f);
    stitch.m_vAxisEnd = OxaVec3(0.0f, 0.0f, 0.5f);
    stitch.m_planeBlend = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
    stitch.m_planeClip = OxaVec4(0.0f, 0.0f, 1.0f, -0.5f);
    stitch.m_planeCut = OxaVec4(0.0f, 0.0f, -1.0f, 0.5f);
    stitch.m_vecPlacementFrames.assign(2, SFrameVertex());
    stitch.m_vecPlacementFrames[0].m_vecPosition = OxaVec3(0.0f, 0.0f, -0.05f);
    stitch.m_vecSpine.assign(2, SFrameVertex());
    stitch.m_vecSpine[1].m_vecPosition = stitch.m_vAxisEnd;
    stitch.m_vecSpine[1].m_fDistance = 0.5f;
    stitch.m_vecSpine[1].m_fT = 1.0f;
    stitch.m_vecHintSegments.clear();
    stitch.m_lod0 = SStitchLodGeometry();
    parent.m_vecSkins.assign(static_cast<size_t>(nLevels), CSkin());
    child.m_vecSkins.assign(static_cast<size_t>(nLevels), CSkin());
    for (size_t k = 0; k < static_cast<size_t>(nLevels); ++k)
    {
        BuildStitchTestTube(parent.m_vecSkins[k], 1.0f, -1.3f, 1.7f, nRings, nParentAround);
        BuildStitchTestTube(child.m_vecSkins[k], 0.5f, -0.8f, 2.2f, nRings, nChildAround);
    }
    parent.m_backup = parent.m_vecSkins[0];
    child.m_backup = child.m_vecSkins[0];
    parent.m_vecRemovedCounts.clear();
    child.m_vecRemovedCounts.clear();
}
