#include "geoexport/VertexPacker.h"

#include "geoexport/GameEngineBatchPacking.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "scripts/LuaSandbox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <lua.hpp>
#include <strings.h>

int32_t GetVertexAttributeSize(int32_t eType)
{
    switch (eType)
    {
        case eVertexAttributeShort:
        case eVertexAttributeUShort:
        case eVertexAttributeHalf: return 2;
        case eVertexAttributeInt:
        case eVertexAttributeUInt:
        case eVertexAttributeFloat: return 4;
        case eVertexAttributeDouble: return 8;
        default: return 1;
    }
}

int32_t ParseVertexAttributeType(const std::string& strWord)
{
    static const char* const c_aszWords[] = {"byte", "ubyte", "short", "ushort", "int",
                                              "uint", "half",  "float", "double"};
    for (int32_t i = 0; i < int32_t(std::size(c_aszWords)); ++i)
        if (strcasecmp(strWord.c_str(), c_aszWords[i]) == 0)
            return i;
    return eVertexAttributeByte;
}

int32_t ParseVertexAttributeCount(const std::string& strCount, bool bPresent)
{
    if (!bPresent)
        return 1;
    // A text that is no number reads as 0; the value is clamped before it becomes an int.
    const long long nValue = std::strtoll(strCount.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(nValue, 1, 4));
}

void SVertexPackerState::ResetValues()
{
    for (auto& asComponents : g_aAttributeValues)
        for (SAttributeValueSlot& sSlot : asComponents)
            sSlot = SAttributeValueSlot();
}

void SVertexPackerState::ResetForLevel()
{
    g_vecVertexBatchChoices.clear();
    ResetValues();
}

uint16_t ConvertFloatToHalfTruncating(float fValue)
{
    uint32_t uiBits = 0;
    std::memcpy(&uiBits, &fValue, 4);
    const uint32_t uiSign = uiBits >> 31;
    const uint32_t uiExponent = (uiBits >> 23) & 0xFF;
    const uint32_t uiMantissa = uiBits & 0x7FFFFF;
    uint32_t uiHalf = uiSign << 15;
    if (uiExponent > 112)
        uiHalf |= ((uiExponent - 112) << 10) | (uiMantissa >> 13);
    else
    {
        const uint32_t uiShift = 126 - uiExponent;
        if (uiShift < 24)
            uiHalf |= (0x800000u + uiMantissa) >> uiShift;
    }
    return uint16_t(uiHalf);
}

namespace
{
// [0, 1] with a NaN sent to 1.
double ClampUnit(double x)
{
    return std::isnan(x) ? 1.0 : std::clamp(x, 0.0, 1.0);
}

template <class T>
void Store(uint8_t* pOut, T value)
{
    std::memcpy(pOut, &value, sizeof(T));
}

void StoreHalf(uint8_t* pOut, double x)
{
    const double dClamped = std::isnan(x) ? 65500.0 : std::clamp(x, -65500.0, 65500.0);
    Store(pOut, ConvertFloatToHalfTruncating(float(dClamped)));
}

void StoreFloat(uint8_t* pOut, double x)
{
    const double dMax = double(FLT_MAX);
    Store(pOut, float(std::isnan(x) ? dMax : std::clamp(x, -dMax, dMax)));
}
} // namespace

void WriteVertexAttributeComponent(const SAttributeValueSlot& sSlot, int32_t eType, uint8_t* pOut)
{
    const int64_t k = sSlot.m_nInteger;
    if (sSlot.m_bIsNumber)
    {
        const double x = sSlot.m_dNumber;
        switch (eType)
        {
            case eVertexAttributeUByte: Store(pOut, uint8_t(std::trunc(ClampUnit(x) * 255.0))); return;
            case eVertexAttributeShort: Store(pOut, int16_t(std::trunc(ClampUnit(x) * 65535.0 - 32768.0))); return;
            case eVertexAttributeUShort: Store(pOut, uint16_t(std::trunc(ClampUnit(x) * 65535.0))); return;
            case eVertexAttributeInt:
                Store(pOut, int32_t(std::trunc(ClampUnit(x) * 4294967295.0 - 2147483648.0)));
                return;
            case eVertexAttributeUInt: Store(pOut, uint32_t(std::trunc(ClampUnit(x) * 4294967295.0))); return;
            case eVertexAttributeHalf: StoreHalf(pOut, x); return;
            case eVertexAttributeFloat: StoreFloat(pOut, x); return;
            case eVertexAttributeDouble: Store(pOut, x); return;
            default: Store(pOut, int8_t(std::trunc(ClampUnit(x) * 255.0 - 128.0))); return;
        }
    }
    switch (eType)
    {
        case eVertexAttributeUByte: Store(pOut, uint8_t(std::clamp<int64_t>(k, 0, 255))); return;
        case eVertexAttributeShort: Store(pOut, int16_t(std::clamp<int64_t>(k, -32768, 32767))); return;
        case eVertexAttributeUShort: Store(pOut, uint16_t(std::clamp<int64_t>(k, 0, 65535))); return;
        case eVertexAttributeInt: Store(pOut, int32_t(std::clamp<int64_t>(k, INT32_MIN, INT32_MAX))); return;
        case eVertexAttributeUInt: Store(pOut, uint32_t(std::clamp<int64_t>(k, 0, UINT32_MAX))); return;
        case eVertexAttributeHalf: StoreHalf(pOut, double(k)); return;
        case eVertexAttributeFloat: StoreFloat(pOut, double(k)); return;
        case eVertexAttributeDouble: Store(pOut, double(k)); return;
        default: Store(pOut, int8_t(std::clamp<int64_t>(k, -128, 127))); return;
    }
}

std::string BuildVertexPackerChunk(const std::string& strProgram)
{
    static const char* const c_szHead =
        "function process_vertex(in_anchor, in_offset, in_lod_offset, in_texcoord, in_lightmap_texcoord, in_normal, "
        "in_binormal, in_tangent, in_vertex_color, in_vertex_alpha, in_ambient_occlusion, in_wind_branch1_position, "
        "in_wind_branch1_direction, in_wind_branch1_weight, in_wind_branch1_origin, in_wind_branch2_position, "
        "in_wind_branch2_direction, in_wind_branch2_weight, in_wind_branch2_origin, in_wind_ripple, in_bone_id, "
        "in_two_sided, in_geometry_type, in_original_geometry_type, in_tree_extents) ";
    return c_szHead + strProgram + "\n\nend";
}

void RaiseVertexPackerError(lua_State* pState, const char* szMessage)
{
    lua_Debug sDebug{};
    int nLine = 0;
    if (lua_getstack(pState, 1, &sDebug) != 0 && lua_getinfo(pState, "nSl", &sDebug) != 0)
        nLine = sDebug.currentline;
    lua_pushfstring(pState, "line %d: %s", nLine, szMessage);
    lua_error(pState);
    std::abort(); // lua_error never returns
}

int VertexPackerPrint(lua_State* pState)
{
    const int nType = lua_gettop(pState) >= 1 ? lua_type(pState, 1) : LUA_TNONE;
    if (nType != LUA_TSTRING && nType != LUA_TNUMBER)
        return 0;
    size_t nLength = 0;
    const char* szText = lua_tolstring(pState, 1, &nLength);
    if (szText != nullptr && g_pSysApp != nullptr)
        g_pSysApp->Print("[lua] %s", MakeConsoleSafeText(std::string(szText, nLength)).c_str());
    return 0;
}

namespace
{
SVertexPackerState& PackerState(lua_State* pState)
{
    return *static_cast<SVertexPackerState*>(CLuaSandbox::GetOwner(pState));
}

// The integer of a value, or 0 when it has none (lua_tointeger: 3.0 is 3, 3.5 none).
lua_Integer IntegerOf(lua_State* pState, int nIndex)
{
    return lua_tointegerx(pState, nIndex, nullptr);
}

// set_attribute and set_attribute_integer: the checks in order, the last failing one reported.
int SetAttribute(lua_State* pState, bool bInteger)
{
    const char* const szName = bInteger ? "set_attribute_integer" : "set_attribute";
    std::string strMessage;
    if (lua_gettop(pState) != 3)
        strMessage = std::string("Incorrect number of arguments to ") + szName + " (should be 3)";
    if (!lua_isinteger(pState, 1))
        strMessage = std::string("Incorrect type of argument 1 to ") + szName + " (should be integer)";
    if (!lua_isinteger(pState, 2))
        strMessage = std::string("Incorrect type of argument 2 to ") + szName + " (should be integer)";
    if (!lua_isnumber(pState, 3))
        strMessage = std::string("Incorrect type of argument 3 to ") + szName + " (should be number or integer)";
    const lua_Integer nAttribute = IntegerOf(pState, 1);
    const lua_Integer nComponent = IntegerOf(pState, 2);
    if (nAttribute < 1 || nAttribute > (bInteger ? 10 : c_nVertexPackerAttributeSlots))
        strMessage = "Attribute index out of bounds";
    if (nComponent < 1 || nComponent > 4)
        strMessage = "Swizzle index out of bounds";
    // Lua is built as C++: the error unwinds this frame and frees the text after it was copied.
    if (!strMessage.empty())
        RaiseVertexPackerError(pState, strMessage.c_str());
    SAttributeValueSlot& sSlot = PackerState(pState).g_aAttributeValues[nAttribute - 1][nComponent - 1];
    if (!bInteger)
    {
        sSlot.m_dNumber = double(lua_tonumber(pState, 3));
        sSlot.m_bIsNumber = true;
        return 0;
    }
    if (lua_isinteger(pState, 3))
        sSlot.m_nInteger = int64_t(lua_tointeger(pState, 3));
    else
    {
        // A number becomes an integer by adding 1/256 and truncating, saturated to 64 bits.
        const double x = std::trunc(double(lua_tonumber(pState, 3)) + 0.00390625);
        constexpr double c_dLimit = 9223372036854775808.0; // 2^63
        sSlot.m_nInteger = std::isnan(x) ? 0 : x >= c_dLimit ? INT64_MAX : x < -c_dLimit ? INT64_MIN : int64_t(x);
    }
    sSlot.m_bIsNumber = false;
    return 0;
}

int LuaSetAttribute(lua_State* pState)
{
    return SetAttribute(pState, false);
}

int LuaSetAttributeInteger(lua_State* pState)
{
    return SetAttribute(pState, true);
}

SVertexBatchChoice* CurrentChoice(lua_State* pState)
{
    std::vector<SVertexBatchChoice>& vecChoices = PackerState(pState).g_vecVertexBatchChoices;
    return vecChoices.empty() ? nullptr : &vecChoices.back();
}

int LuaSetBatchType(lua_State* pState)
{
    const char* szMessage = nullptr;
    if (lua_gettop(pState) != 1)
        szMessage = "Incorrect number of arguments to set_batch_type (should be 1)";
    if (!lua_isinteger(pState, 1))
        szMessage = "Incorrect type of argument 1 to set_batch_type (should be integer)";
    if (szMessage != nullptr)
        RaiseVertexPackerError(pState, szMessage);
    if (SVertexBatchChoice* pChoice = CurrentChoice(pState))
        pChoice->m_nBatchType = int32_t(uint32_t(uint64_t(lua_tointeger(pState, 1)) & 0xFFFFFFFFu));
    return 0;
}

int LuaSetBatchPriority(lua_State* pState)
{
    const char* szMessage = nullptr;
    if (lua_gettop(pState) != 1)
        szMessage = "Incorrect number of arguments to set_batch_priority (should be 1)";
    if (!lua_isnumber(pState, 1))
        szMessage = "Incorrect type of argument 1 to set_batch_priority (should be number or integer)";
    if (szMessage != nullptr)
        RaiseVertexPackerError(pState, szMessage);
    if (SVertexBatchChoice* pChoice = CurrentChoice(pState))
        pChoice->m_fPriority = float(lua_tonumber(pState, 1));
    return 0;
}

int LuaKill(lua_State* pState)
{
    if (lua_gettop(pState) != 0)
        RaiseVertexPackerError(pState, "Incorrect number of arguments to kill (should be 0)");
    if (SVertexBatchChoice* pChoice = CurrentChoice(pState))
        pChoice->m_bKilled = true;
    return 0;
}

const luaL_Reg c_aVertexPackerCallbacks[] = {
    {"set_attribute", &LuaSetAttribute},
    {"set_attribute_integer", &LuaSetAttributeInteger},
    {"set_batch_type", &LuaSetBatchType},
    {"set_batch_priority", &LuaSetBatchPriority},
    {"kill", &LuaKill},
    {"print", &VertexPackerPrint},
    {nullptr, nullptr},
};
} // namespace

void RegisterVertexPackerCallbacks(lua_State* pState)
{
    lua_getglobal(pState, LUA_GNAME);
    luaL_setfuncs(pState, c_aVertexPackerCallbacks, 0);
    lua_pop(pState, 1);
}

CVertexPackerInputs::~CVertexPackerInputs()
{
    for (int nRef : m_vecRefs)
        luaL_unref(m_pState, LUA_REGISTRYINDEX, nRef);
}

void CVertexPackerInputs::PushNumbers(const float* pValues, int nCount)
{
    if (m_nNext == m_vecRefs.size())
    {
        lua_createtable(m_pState, nCount, 0);
        lua_pushvalue(m_pState, -1);
        m_vecRefs.push_back(luaL_ref(m_pState, LUA_REGISTRYINDEX));
    }
    else
        lua_rawgeti(m_pState, LUA_REGISTRYINDEX, m_vecRefs[m_nNext]);
    ++m_nNext;
    for (int i = 0; i < nCount; ++i)
    {
        lua_pushnumber(m_pState, lua_Number(pValues[i]));
        lua_rawseti(m_pState, -2, i + 1);
    }
}

void CVertexPackerInputs::PushPoint(const float (&afMatrix)[3][3], const float* pIn)
{
    float afOut[3];
    TransformGamePoint(afMatrix, pIn, afOut);
    PushNumbers(afOut, 3);
}

void CVertexPackerInputs::PushDirection(const float (&afMatrix)[3][3], const float* pIn)
{
    float afOut[3];
    TransformGameDirection(afMatrix, pIn, afOut);
    PushNumbers(afOut, 3);
}

void CVertexPackerInputs::Push(const float (&afMatrix)[3][3], const STreeGeometryVertex& v, uint32_t uiGeometryType,
                               const float (&afExtents)[6])
{
    lua_State* pState = m_pState;
    const float* w = v.WindWords();
    m_nNext = 0;
    PushPoint(afMatrix, v.Anchor);
    PushPoint(afMatrix, v.Offset);
    PushPoint(afMatrix, v.LodOffset);
    PushNumbers(v.Texcoord, 2);
    PushNumbers(v.Lightmap, 2);
    PushDirection(afMatrix, v.Normal);
    PushDirection(afMatrix, v.Binormal);
    PushDirection(afMatrix, v.Tangent);
    PushNumbers(v.VertexColor, 3);
    lua_pushnumber(pState, lua_Number(v.Blend));
    lua_pushnumber(pState, lua_Number(v.AO));
    PushPoint(afMatrix, w + 0);
    PushDirection(afMatrix, w + 3);
    lua_pushnumber(pState, lua_Number(w[6]));
    PushPoint(afMatrix, v.WindBranch1Origin);
    PushPoint(afMatrix, w + 7);
    PushDirection(afMatrix, w + 10);
    lua_pushnumber(pState, lua_Number(w[13]));
    PushPoint(afMatrix, v.WindBranch2Origin);
    lua_pushnumber(pState, lua_Number(w[14]));
    lua_pushinteger(pState, lua_Integer(uint32_t(v.BoneID)));
    lua_pushboolean(pState, v.TwoSided != 0);
    lua_pushinteger(pState, lua_Integer(uiGeometryType));
    lua_pushinteger(pState, lua_Integer(v.GeometryType));
    PushNumbers(afExtents, 6);
}
