/*
 * Copies the export settings, key/value information and collision records of a tree into table
 * writers, and fixes the order in which those writers emit their entries. The Fill functions load
 * the members first; WriteTable reads them later, when a parent table takes the writer in through
 * AddTable or AddTableArray.
 */
#include "geoexport/GameTreeInfoWriters.h"

#include "geometry/TreeGeometry.h"

namespace GrovanithDataBuffer::SharedRecords
{
void CTreeInfoItemWriter::WriteTable()
{
    AddString(m_strKey);
    AddString(m_strValue);
}

void CTreeInfoWriter::WriteTable()
{
    AddValue(m_nSwapYZ);
    AddValue(m_fMetersPerUnit);
    // Readers find an entry by its position, so these three zeros hold places 3 to 5 and keep the
    // items at entry 6.
    AddEmptyEntry();
    AddEmptyEntry();
    AddEmptyEntry();
    // Without items this still writes entry 6, as a table whose count is 0.
    AddTableArray(m_vecItems);
}

void CCollisionObjectWriter::WriteTable()
{
    AddValue(m_vecPosition);
    AddValue(m_vecPosition2);
    AddValue(m_fRadius);
    AddString(m_strUserData);
}

void FillTreeInfo(CTreeInfoWriter& cWriter, const CTreeGeometry& geometry, float fSizeIndicator,
                  const std::map<std::string, std::string>& mapTreeInfo)
{
    const SExportSettings& sSettings = geometry.ExportSettings;
    cWriter.m_nSwapYZ = sSettings.TransformSwapYZ ? 1 : 0;
    cWriter.m_fMetersPerUnit =
        GetExportUnitMetresAt(GetExportUnitIndex(sSettings.TransformConvertUnit, fSizeIndicator));
    cWriter.m_vecItems.clear();
    // std::map orders its keys by byte value, which is the order the files list them in.
    for (const auto& [strKey, strValue] : mapTreeInfo)
    {
        CTreeInfoItemWriter cItem;
        cItem.m_strKey = strKey;
        cItem.m_strValue = strValue;
        cWriter.m_vecItems.push_back(cItem);
    }
}

void FillCollisionObjects(std::vector<CCollisionObjectWriter>& vecWriters, const CTreeGeometry& geometry)
{
    // Lets a list that was filled before be filled again without keeping the old records.
    vecWriters.clear();
    for (const STreeGeometryCollision& sCollision : geometry.CollisionObjects)
    {
        CCollisionObjectWriter cObject;
        cObject.m_vecPosition = OxaVec3(sCollision.Pos1[0], sCollision.Pos1[1], sCollision.Pos1[2]);
        cObject.m_vecPosition2 = OxaVec3(sCollision.Pos2[0], sCollision.Pos2[1], sCollision.Pos2[2]);
        cObject.m_fRadius = sCollision.Radius;
        cObject.m_strUserData = sCollision.UserData;
        vecWriters.push_back(cObject);
    }
}
} // namespace GrovanithDataBuffer::SharedRecords
