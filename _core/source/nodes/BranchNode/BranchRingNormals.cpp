#include "BranchNode.h"

#include "BranchSkinRecord.h"

void CBranchNode::ComputeRingNormals(SBranchSkinRecord& sRecord)
{
    CSkin& skin = sRecord.m_cSkin;
    for (const SFrameVertex& sRing : sRecord.m_vecRings)
    {
        if (sRing.m_nVertexCount <= 0 || sRing.m_nFirstVertex < 0)
            continue;
        const auto uiEnd = static_cast<uint32_t>(sRing.m_nFirstVertex + sRing.m_nVertexCount);
        for (auto v = static_cast<uint32_t>(sRing.m_nFirstVertex); v < uiEnd && v < skin.m_uiNumVertices; ++v)
        {
            SSkinVertex& sVertex = skin.m_pVertices[v];
            const OxaVec3 vecPosition(sVertex.in_vPosition.x, sVertex.in_vPosition.y, sVertex.in_vPosition.z);
            OxaVec3 vecNormal = vecPosition - sRing.m_vecPosition;
            const float fLength = vecNormal.Length();
            vecNormal = fLength > 0.0f ? vecNormal / fLength : sRing.m_vecAxisA;
            const OxaVec3 vecBinormal = Cross(vecNormal, sRing.m_vecAxisC);
            sVertex.in_vNormal = OxaVec4(vecNormal, sVertex.in_vNormal.w);
            sVertex.in_vTangent = sRing.m_vecAxisC;
            sVertex.in_vBinormal = OxaVec4(vecBinormal, sVertex.in_vBinormal.w);
        }
    }
}
