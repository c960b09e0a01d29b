// Mesh leaves of the older leaf: the leaf's size, the mesh and its level of detail, the copied indices (winding
// reversed for a flipped leaf) and every vertex mirrored, scaled, turned into the world, jittered along its normal
// and given its wind, occlusion and packed codes. Mesh rows come from asset files: a row whose corners reach past
// its vertices is taken as empty.
#include "nodes/LeafNode/LeafNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafDeformation.h"
#include "nodes/LeafRoutines/MeshLevelCheck.h"
#include "nodes/core/Skin.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

void CLeafNode::SizeLeafMesh(int32_t g)
{
    if (GetEffectiveOption(eLeafRecordMeshesOrientation) == eLeafOrientationCameraFacing)
        m_uiLeafFlags |= c_uiLeafFacing;
    else
        m_uiLeafFlags &= static_cast<uint8_t>(~c_uiLeafFacing);
    float fSize = GetEffectiveFloat(eLeafRecordLeavesSize);
    // A mesh the library does not hold leaves the set size.
    if (g != c_nGeometryBuiltIn && GetEffectiveBool(eLeafRecordLeavesUseActualSize))
        if (const SMeshInfo* pMesh = FindLeafMesh(g); pMesh != nullptr && !pMesh->Lods.empty())
            fSize = pMesh->Lods[0].OrigScale;
    m_fWidth = m_fHeight = fSize * GetEffectiveSizeScalar();
}

bool CLeafNode::BuildLeafMeshSkin(int32_t g, const OxaMatrix3& F, bool bFlipped)
{
    CSkin& skin = *m_vecLods[0].m_pSkin;
    skin.m_uiNumVertices = 0;
    skin.m_uiNumVerticesBuilt = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;

    // 3.
    const SMeshInfo* pMesh = FindLeafMesh(g);
    if (pMesh == nullptr)
        return false;

    // 4. The level: the curve at 0 scales the index (2 the finest-first default, fewer when a level is empty).
    const float r = GetEffectiveFloat(eLeafRecordLodMeshIndex);
    const float c0 = RecordCurveValue(eLeafRecordLodMeshIndex, 0.0f);
    const int nF = std::max(0, static_cast<int>(2.0f * (1.0f - r * c0) + 0.5f));
    int nLevel = 0;
    if (nF != 0)
    {
        nLevel = std::min(nF, 2);
        if (!IsMeshLevelUsable(*pMesh, nLevel))
            nLevel = nF >= 2 && IsMeshLevelUsable(*pMesh, 1) ? 1 : 0;
    }
    if (!IsMeshLevelUsable(*pMesh, nLevel))
        return false;
    const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(nLevel)];

    // 5.
    const float fWidth = m_fWidth;
    const float W = GetEffectiveFloat(eLeafRecordWindScalar);
    const float J = GetEffectiveFloat(eLeafRecordMeshesJitter) * fWidth;
    const float oA = GetEffectiveFloat(eLeafRecordCardsLeafCardOffsetA);
    const float fAoBase = std::clamp(1.0f - GetEffectiveFloat(eLeafRecordAmbientOcclusionDimming), 0.0f, 1.0f) - 1.0f;
    const float fAxisCode =
        PackLeafDirection(TransformByMatrix3x3(OxaVec3(pMesh->WindX, pMesh->WindY, pMesh->WindZ), F));
    const float fFixedCode =
        PackLeafDirection(TransformByMatrix3x3(OxaVec3(pMesh->RippleDirX, pMesh->RippleDirY, pMesh->RippleDirZ), F));
    float afWind[12];
    FillLeafWindData(afWind);
    const float fRandom = GetLeafRandomValue();

    // 6. Storage only grows.
    const uint32_t uiCount = static_cast<uint32_t>(sLevel.Vertices.size());
    skin.SetVertexCount(uiCount);
    skin.SetTriangleIndexCount(static_cast<uint32_t>(sLevel.Indices.size()));
    std::copy(sLevel.Indices.begin(), sLevel.Indices.end(), skin.m_pIndices);
    const CTreeModel* pModel = GetLeafTreeModel();
    if (pModel != nullptr && pModel->m_bQuadLeaves)
    {
        skin.SetQuadIndexCount(static_cast<uint32_t>(sLevel.QuadIndices.size()));
        std::copy(sLevel.QuadIndices.begin(), sLevel.QuadIndices.end(), skin.m_pQuadIndices);
    }
    else
        skin.ReleaseQuadIndices();

    // 7. A mirrored leaf keeps facing forward with its corners in the other order.
    if (bFlipped)
    {
        for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
            std::swap(skin.m_pIndices[i + 1], skin.m_pIndices[i + 2]);
        for (uint32_t i = 0; i + 3 < skin.m_uiNumQuadIndices; i += 4)
            std::swap(skin.m_pQuadIndices[i + 1], skin.m_pQuadIndices[i + 3]);
    }

    // 8.
    skin.m_vecAnchor = m_vecPosition;
    skin.m_uiFlags = static_cast<uint8_t>(skin.m_uiFlags & ~SKIN_FLAG_RELATIVE_TO_ANCHOR);

    // 9.
    const OxaVec3 r0 = F.GetColumn(0);
    const OxaVec3 r1 = F.GetColumn(1);
    const OxaVec3 r2 = F.GetColumn(2);
    const float fMirror = bFlipped ? -1.0f : 1.0f;
    OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
    for (uint32_t k = 0; k < uiCount; ++k)
    {
        const SMeshVertex& sSource = sLevel.Vertices[k];
        const float t = k < sLevel.VertexDistances.size() ? sLevel.VertexDistances[k] : 0.0f;
        const float x = sSource.Position.x * fMirror;
        const float y = sSource.Position.y;
        const float z = sSource.Position.z;
        const auto toWorld = [&](const OxaVec3& v) { return r0 * (v.x * fMirror) + r1 * v.y + r2 * v.z; };
        OxaVec3 vecOffset = r0 * (fWidth * x) + r1 * (fWidth * y) + r2 * (fWidth * z);
        // A vertex on the mesh origin would sit on the leaf's point: it is raised a little.
        if (vecOffset.Length() < 0.001f * fWidth)
            vecOffset.z += 0.001f * fWidth;
        const OxaVec3 vecNormal = toWorld(sSource.Normal);
        if (J != 0.0f)
        {
            const int64_t nSeed = static_cast<int64_t>(std::fabs(x + y + z) * 1000.0f * oA);
            const uint32_t i =
                static_cast<uint32_t>(static_cast<uint64_t>(nSeed) & 0xFFFFFFFFu) % (RandomTableSize - 1);
            const float q = 2.0f * RandomTable[i + 1] - 1.0f;
            vecOffset = vecOffset + vecNormal * (RecordCurveValue(eLeafRecordMeshesJitter, t) * q * J);
        }
        SSkinVertex& s = skin.m_pVertices[k];
        SSkinVertexData& sData = skin.m_pVertexData[k];
        const OxaVec3 vecPosition = m_vecPosition + vecOffset;
        s.in_vPosition.SetXYZ(vecPosition);
        s.in_vLodData.SetXYZ(m_vecPosition);
        s.in_vNormal.SetXYZ(vecNormal);
        s.in_vBinormal.SetXYZ(toWorld(sSource.Binormal));
        s.in_vTangent = toWorld(sSource.Tangent);
        s.in_vTexCoords.x = sSource.TexCoord.x;
        s.in_vTexCoords.y = sSource.TexCoord.y;
        s.in_vTexCoords.z = std::clamp(RecordCurveValue(eLeafRecordWindScalar, t) * W, -10.0f, 10.0f);
        s.in_vTexCoords.w = fAxisCode;
        s.in_vBranchWindAlpha = OxaVec4(afWind[0], afWind[1], afWind[2], afWind[3]);
        s.in_vBranchWindBeta = OxaVec4(afWind[4], afWind[5], afWind[6], afWind[7]);
        s.in_vBranchWindGamma = OxaVec4(afWind[8], afWind[9], afWind[10], afWind[11]);
        s.in_vBinormal.w = fRandom;
        s.in_vLodData.w = 1.0f;
        s.in_vColor = 0u;
        s.in_vAnchor.w = pMesh->RippleDirectionIsNormal ? PackLeafDirection(vecNormal) : fFixedCode;
        sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        sData.vecAmbientOcclusion.w = 1.0f + RecordCurveValue(eLeafRecordAmbientOcclusionDimming, t) * fAoBase;
        sData.vecAux1 = OxaVec2(0.0f, 0.0f);
        sData.afNodeValues0[0] = sData.afNodeValues0[1] = sData.afNodeValues0[2] = 0.0f;
        sData.afNodeValues1[0] = sSource.SecondTexCoord.x;
        sData.afNodeValues1[1] = sSource.SecondTexCoord.y;
        vecSum = vecSum + vecPosition;
    }
    // 10. (the count is never 0 here: a usable level has vertices)
    SmoothLeafMeshNormals(skin, vecSum * (1.0f / static_cast<float>(uiCount)));
    return true;
}
