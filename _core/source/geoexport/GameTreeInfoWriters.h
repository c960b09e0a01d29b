#pragma once

// The tree-information and collision-object tables that the three game and runtime formats share. One
// definition serves all three: the namespaces GrovanithSDK, GameEngine8 and GameEngine9 name the same classes,
// so the formats cannot drift apart.

#include "geoexport/GrovanithDataBuffer.h"
#include "oxacommon/OxaVector.h"

#include <map>
#include <string>
#include <vector>

class CTreeGeometry;
struct STreeGeometryCollision;

namespace GrovanithDataBuffer
{
namespace SharedRecords
{
// One key/value pair of the tree information: the key, then the value, as strings.
class CTreeInfoItemWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        std::string m_strKey;
        std::string m_strValue;
};

// How the exported coordinates are oriented and scaled, and the artist's key/value information.
class CTreeInfoWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        int32_t m_nSwapYZ = 0;         // 1 when the export swapped Y and Z
        float m_fMetersPerUnit = 1.0f; // metres in one exported unit
        std::vector<CTreeInfoItemWriter> m_vecItems; // in ascending byte order of their keys
};

// One collision sphere or capsule.
class CCollisionObjectWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        OxaVec3 m_vecPosition;  // a sphere's centre, a capsule's first end
        OxaVec3 m_vecPosition2; // a capsule's second end; a sphere's centre again
        float m_fRadius = 0.0f;
        std::string m_strUserData;
};

// Fills the tree information of an export: the axis swap, the metres per exported unit (from the unit
// conversion or the scene unit the size indicator suggests) and one item per pair of the map, in key order.
void FillTreeInfo(CTreeInfoWriter& cWriter, const CTreeGeometry& geometry, float fSizeIndicator,
                  const std::map<std::string, std::string>& mapTreeInfo);
// Replaces the collision writers by one per collision record of the geometry, in its order.
void FillCollisionObjects(std::vector<CCollisionObjectWriter>& vecWriters, const CTreeGeometry& geometry);
} // namespace SharedRecords

namespace GrovanithSDK
{
using SharedRecords::CCollisionObjectWriter;
using SharedRecords::CTreeInfoItemWriter;
using SharedRecords::CTreeInfoWriter;
} // namespace GrovanithSDK
namespace GameEngine8
{
using SharedRecords::CCollisionObjectWriter;
using SharedRecords::CTreeInfoItemWriter;
using SharedRecords::CTreeInfoWriter;
} // namespace GameEngine8
namespace GameEngine9
{
using SharedRecords::CCollisionObjectWriter;
using SharedRecords::CTreeInfoItemWriter;
using SharedRecords::CTreeInfoWriter;
} // namespace GameEngine9
} // namespace GrovanithDataBuffer
