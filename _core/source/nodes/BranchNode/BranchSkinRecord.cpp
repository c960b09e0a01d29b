#include "nodes/BranchNode/BranchSkinRecord.h"

void EmptySkinInPlace(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
    skin.m_uiBufferIndexStart = 0;
    skin.m_uiBufferIndexEnd = 0;
    skin.m_uiBufferVertexStart = 0;
    skin.m_uiBufferVertexEnd = 0;
}

void SBranchSkinRecord::Empty()
{
    m_vecRings.clear();
    EmptySkinInPlace(m_cSkin);
    EmptySkinInPlace(m_cSkin2);
    m_vecFeatures.clear();
}
