#pragma once

// The vertex packer of the runtime-SDK format: a descriptor ("GrovanithVertexPacker" XML) declares vertex
// streams and their attributes and names a Lua program, the body of process_vertex, which sets the attribute
// values of one vertex through callbacks. This file holds the descriptor records, the value conversions into
// stream bytes and the packing state the callbacks reach through their sandbox's owner pointer.

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;
struct STreeGeometryVertex;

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

// Raises "line %d: %s" with the line of the calling program; does not return. The callbacks of every packer
// program (vertex and mesh packers) report wrong arguments through it.
[[noreturn]] void RaiseVertexPackerError(lua_State* pState, const char* szMessage);
// The packer programs' print: the first argument, when a string or a number, as "[lua] %s" on the console,
// made console safe; nothing else.
int VertexPackerPrint(lua_State* pState);

// The 25 inputs of process_vertex for one vertex, shared by the runtime-SDK vertex packer and the mesh packer:
// positions and directions in export space (directions unit), the rest as stored, then the batch's geometry
// type and the tree's six extents. The argument tables are made once for a run of calls and refilled for each
// vertex: a new table per argument and vertex made the packing mostly allocation and garbage collection. Every
// element is set again on each call, so a program that writes into an argument sees the next vertex's values in
// it. Needs 27 free stack slots besides the function.
class CVertexPackerInputs
{
    public:
        explicit CVertexPackerInputs(lua_State* pState) : m_pState(pState) {}
        ~CVertexPackerInputs();
        CVertexPackerInputs(const CVertexPackerInputs&) = delete;
        CVertexPackerInputs& operator=(const CVertexPackerInputs&) = delete;

        // Pushes the vertex's 25 arguments, in process_vertex's order.
        void Push(const float (&afMatrix)[3][3], const STreeGeometryVertex& v, uint32_t uiGeometryType,
                  const float (&afExtents)[6]);

    private:
        void PushNumbers(const float* pValues, int nCount);
        void PushPoint(const float (&afMatrix)[3][3], const float* pIn);
        void PushDirection(const float (&afMatrix)[3][3], const float* pIn);

        lua_State* m_pState;
        std::vector<int> m_vecRefs;
        size_t m_nNext = 0;
};
