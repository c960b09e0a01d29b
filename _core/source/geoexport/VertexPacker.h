#pragma once

// The vertex packer of the runtime-SDK format: a descriptor ("GrovanithVertexPacker" XML) declares vertex
// streams and their attributes and names a Lua program, the body of process_vertex, which sets the attribute
// values of one vertex through callbacks. This file holds the descriptor records, the value conversions into
// stream bytes and the packing state the callbacks reach through their sandbox's owner pointer.

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

// Attribute component types; the codes are what the files store.
enum EVertexAttributeType : int32_t
{
    eVertexAttributeByte = 0,
    eVertexAttributeUByte = 1,
    eVertexAttributeShort = 2,
    eVertexAttributeUShort = 3,
    eVertexAttributeInt = 4,
    eVertexAttributeUInt = 5,
    eVertexAttributeHalf = 6,
    eVertexAttributeFloat = 7,
    eVertexAttributeDouble = 8,
};

// Bytes of one component of the type (1 for an unknown code, as for "byte").
int32_t GetVertexAttributeSize(int32_t eType);
// The type of a type word, letter case ignored; any other word (or none) is "byte".
int32_t ParseVertexAttributeType(const std::string& strWord);
// "Count" as a component count: a missing value or one below 2 gives 1, one above 4 gives 4.
int32_t ParseVertexAttributeCount(const std::string& strCount, bool bPresent);

struct SVertexPackerAttribute
{
        int32_t m_eType = eVertexAttributeByte;
        int32_t m_nCount = 1;
        bool m_bNormalize = false;
        std::string m_strDescription;
        int32_t m_nIndex = 0; // over every stream's attributes; the program addresses it as m_nIndex + 1
};

struct SVertexPackerStream
{
        std::string m_strName;
        int32_t m_nStride = 0; // bytes per vertex: the attributes' components back to back
        std::vector<SVertexPackerAttribute> m_vecAttributes;
};

// The attribute slots a packer program can address.
constexpr int c_nVertexPackerAttributeSlots = 16;

// One component value of the current vertex: a number from set_attribute or an integer from
// set_attribute_integer (integer 0 when nothing set it).
struct SAttributeValueSlot
{
        double m_dNumber = 0.0;
        int64_t m_nInteger = 0;
        bool m_bIsNumber = false;
};

// What the program chose for one packed vertex.
struct SVertexBatchChoice
{
        int32_t m_nBatchType = 0;
        float m_fPriority = 0.0f;
        bool m_bKilled = false;
};

// The values and choices of one packing, owned by the exporter and reached by the callbacks through their
// sandbox: nothing is shared between exports, exporters or tests.
struct SVertexPackerState
{
        SAttributeValueSlot g_aAttributeValues[c_nVertexPackerAttributeSlots][4];
        std::vector<SVertexBatchChoice> g_vecVertexBatchChoices; // one per vertex of the level, in order

        // Before each vertex: every slot back to integer 0.
        void ResetValues();
        // Before each level: the choices emptied, the values reset.
        void ResetForLevel();
};

// Writes the slot as one component of the type, little-endian; saturates before every conversion to an
// integer, so no value (1e300, NaN) converts outside its type.
void WriteVertexAttributeComponent(const SAttributeValueSlot& sSlot, int32_t eType, uint8_t* pOut);
// binary32 to binary16 by truncation (the value is clamped to ±65500 before).
uint16_t ConvertFloatToHalfTruncating(float fValue);

// The six callbacks, registered into the program's globals after its chunk ran.
void RegisterVertexPackerCallbacks(lua_State* pState);
// The chunk around a program: the head text (no line break, so line n of the program is line n of the
// chunk), the program, then "\n\nend".
std::string BuildVertexPackerChunk(const std::string& strProgram);
