/*
 * Writes the top-level tables of both formats, where the order of the Add calls is the file
 * layout: an entry without content still needs its AddEmptyEntry, or the later ones would change
 * their number.
 */
#include "geoexport/GameEngineWriters.h"

namespace GrovanithDataBuffer
{
void GameEngine9::CTreeWriter::WriteTable()
{
    AddValue(m_nVersionMajor);
    AddValue(m_nVersionMinor);
    AddValue(m_boxBounds);
    AddTable(m_cTreeInfo);
    AddEmptyEntry();
    AddTableArray(m_vecLods);
    AddTable(m_cBillboardInfo);
    AddTableArray(m_vecCollisionObjects);
    AddEmptyEntry();
    AddEmptyEntry();
    AddTableArray(m_vecMaterials);
    AddValue(m_nLightmapResolution);
    AddString(m_strTexturePacking);
    AddEmptyEntry();
    AddEmptyEntry();
    AddTable(m_cWindConfig);
    // Counted from 1, the wind table is entry 16, these four stay empty and the bones become entry
    // 21.
    for (int i = 17; i <= 20; ++i)
        AddEmptyEntry();
    AddVector(m_vecBones);
}

void GameEngine8::CTreeWriter::WriteTable()
{
    AddValue(m_nVersionMajor);
    AddValue(m_nVersionMinor);
    AddValue(m_bBillboardLod);
    AddTableArray(m_vecLods);
    AddTableArray(m_vecCollisionObjects);
    AddTableArray(m_vecMaterials);
    AddValue(m_nLightmapResolution);
    AddValue(m_sLegacyWind); // 1308 raw bytes, no count
    AddVector(m_vecBones);
    AddTable(m_cTreeInfo);
}
} // namespace GrovanithDataBuffer
