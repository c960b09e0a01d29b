// The frond's mesh skins: a level of the mesh asset bent along the sections' ribs.
#include "nodes/FrondNode/FrondNode.h"

void CFrondNode::BuildMeshSkins(SFrondLod& sLod, int /*nLod*/, float /*fLodValue*/)
{
    sLod.m_cFront.m_uiNumVertices = 0;
    sLod.m_cFront.m_uiNumIndices = 0;
    sLod.m_cFront.m_uiNumQuadIndices = 0;
    sLod.m_cBack.m_uiNumVertices = 0;
    sLod.m_cBack.m_uiNumIndices = 0;
    sLod.m_cBack.m_uiNumQuadIndices = 0;
    m_uiFrondFlags = static_cast<uint8_t>(m_uiFrondFlags & ~c_uiFrondHasBackSkin);
}
