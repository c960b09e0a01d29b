#include "nodes/core/SkinKnockOut.h"

#include "nodes/core/Skin.h"

void KnockOutSkinTriangles(CSkin& skin)
{
    for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
    {
        const uint32_t v = skin.m_pIndices[i];
        if (v >= skin.m_uiNumVertices)
            continue;
        SSkinVertex& s = skin.m_pVertices[v];
        s.in_vPosition.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
        s.in_vNormal.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
        s.in_vTexCoords.z = 0.0f;
        s.in_vTexCoords.w = 0.0f;
        for (int w = 0; w < 12; ++w)
            s.SetWind(w, 0.0f);
        s.in_vAnchor.w = 0.0f;
    }
}
