// The vertex packer of the runtime-SDK exporter: loading a descriptor and its program, and packing a level's
// batches through the program, on one state in order or on one state per thread.
#include "geoexport/ExportFileNames.h"
#include "geoexport/GameEngineBatchPacking.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/TreeGeometryExportCustomGame.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "scripts/LuaSandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <lua.hpp>
#include <memory>
#include <omp.h>
#include <pugixml.hpp>
#include <strings.h>

namespace
{
// The instructions one process_vertex call (or the program's chunk) may run.
constexpr uint64_t c_nVertexPackerBudget = 10000000;

bool IsTrueText(const char* szText)
{
    return strcasecmp(szText, "true") == 0;
}

// The descriptor's streams; false when one cannot be packed: a stream without attributes (its stride
// divides) or more attributes than the program can address.
bool ReadPackerStreams(const pugi::xml_node& root, std::vector<SVertexPackerStream>& vecStreams)
{
    vecStreams.clear();
    int32_t nIndex = 0;
    for (const pugi::xml_node& stream : root.children())
    {
        if (stream.type() != pugi::node_element || std::strcmp(stream.name(), "Stream") != 0)
            continue;
        SVertexPackerStream& sStream = vecStreams.emplace_back();
        sStream.m_strName = stream.attribute("Name").value();
        for (const pugi::xml_node& attribute : stream.children())
        {
            if (attribute.type() != pugi::node_element || std::strcmp(attribute.name(), "Attribute") != 0)
                continue;
            SVertexPackerAttribute& sAttribute = sStream.m_vecAttributes.emplace_back();
            const pugi::xml_attribute count = attribute.attribute("Count");
            sAttribute.m_nCount = ParseVertexAttributeCount(count.value(), bool(count));
            sAttribute.m_bNormalize = IsTrueText(attribute.attribute("Normalize").value());
            sAttribute.m_strDescription = attribute.attribute("Description").value();
            sAttribute.m_eType = ParseVertexAttributeType(attribute.attribute("Type").value());
            sAttribute.m_nIndex = nIndex++;
            sStream.m_nStride += sAttribute.m_nCount * GetVertexAttributeSize(sAttribute.m_eType);
        }
        if (sStream.m_vecAttributes.empty())
            return false;
    }
    return nIndex <= c_nVertexPackerAttributeSlots;
}

// ---- What a packer state keeps between calls
//
// The serial packer runs every vertex through one state, so a program could carry a value from one call to the
// next: a global it sets, a change to a library table, a local of its chunk it closes over, a key it adds to an
// argument table, the random generator it seeds. States of several threads would each carry their own, and the
// bytes would depend on which thread ran which vertex. So the threads' states are watched: a program packs in
// parallel only while every run of vertices leaves its state as the state was after loading (checked after each
// run), and a program whose chunk does more than define process_vertex, or that seeds the random generator, asks
// the collector about memory or makes a table with a finalizer or weak entries (whose effects follow the state's
// history), packs on one state in order. Randomness from an unseeded generator already differs from run to run.

// The vertices one task of the parallel packing runs: long enough that the checks after a task cost nothing
// beside its calls, short enough that a level of a few batches spreads over the threads.
constexpr size_t c_nPackerTaskVertices = 1024;

// Pushes the tables a program reaches without being given them, as one sequence: the globals, every table among
// them (the libraries, the globals again) and the strings' metatable.
void PushPackerReachableTables(lua_State* pState)
{
    lua_newtable(pState);
    const int nList = lua_gettop(pState);
    lua_Integer nCount = 0;
    lua_pushglobaltable(pState);
    lua_pushvalue(pState, -1);
    lua_rawseti(pState, nList, ++nCount);
    lua_pushnil(pState);
    while (lua_next(pState, -2) != 0)
    {
        if (lua_type(pState, -1) == LUA_TTABLE)
        {
            lua_pushvalue(pState, -1);
            lua_rawseti(pState, nList, ++nCount);
        }
        lua_pop(pState, 1);
    }
    lua_pop(pState, 1);
    lua_pushliteral(pState, "");
    if (lua_getmetatable(pState, -1) != 0)
        lua_rawseti(pState, nList, ++nCount);
    lua_pop(pState, 1);
}

// Protected: a snapshot of those tables into the registry, its reference returned: per table {the table, a copy
// of its entries, its metatable or false, its entry count}.
int TakePackerSnapshotCall(lua_State* pState)
{
    PushPackerReachableTables(pState);
    const int nList = lua_gettop(pState);
    const lua_Integer nTables = lua_Integer(lua_rawlen(pState, nList));
    lua_createtable(pState, int(nTables), 0);
    const int nSnapshot = lua_gettop(pState);
    for (lua_Integer i = 1; i <= nTables; ++i)
    {
        lua_createtable(pState, 4, 0);
        const int nEntry = lua_gettop(pState);
        lua_rawgeti(pState, nList, i);
        const int nTable = lua_gettop(pState);
        lua_pushvalue(pState, nTable);
        lua_rawseti(pState, nEntry, 1);
        lua_newtable(pState);
        const int nCopy = lua_gettop(pState);
        lua_Integer nEntries = 0;
        lua_pushnil(pState);
        while (lua_next(pState, nTable) != 0)
        {
            lua_pushvalue(pState, -2);
            lua_insert(pState, -2);
            lua_rawset(pState, nCopy);
            ++nEntries;
        }
        lua_rawseti(pState, nEntry, 2);
        if (lua_getmetatable(pState, nTable) == 0)
            lua_pushboolean(pState, 0);
        lua_rawseti(pState, nEntry, 3);
        lua_pushinteger(pState, nEntries);
        lua_rawseti(pState, nEntry, 4);
        lua_settop(pState, nEntry);
        lua_rawseti(pState, nSnapshot, i);
    }
    lua_pushinteger(pState, luaL_ref(pState, LUA_REGISTRYINDEX));
    return 1;
}

// Protected: whether every table of the snapshot (argument 1) holds the same entries and metatable as then; the
// key named by argument 2 (a string, or nil for none) is left out of the globals on both sides.
int PackerSnapshotHoldsCall(lua_State* pState)
{
    const char* szSkipped = lua_tostring(pState, 2);
    lua_rawgeti(pState, LUA_REGISTRYINDEX, lua_Integer(lua_tointeger(pState, 1)));
    const int nSnapshot = lua_gettop(pState);
    lua_pushglobaltable(pState);
    const int nGlobals = lua_gettop(pState);
    const lua_Integer nTables = lua_Integer(lua_rawlen(pState, nSnapshot));
    bool bHolds = true;
    for (lua_Integer i = 1; bHolds && i <= nTables; ++i)
    {
        lua_rawgeti(pState, nSnapshot, i);
        const int nEntry = lua_gettop(pState);
        lua_rawgeti(pState, nEntry, 1);
        const int nTable = lua_gettop(pState);
        lua_rawgeti(pState, nEntry, 2);
        const int nCopy = lua_gettop(pState);
        lua_rawgeti(pState, nEntry, 3);
        if (lua_getmetatable(pState, nTable) == 0)
            lua_pushboolean(pState, 0);
        bHolds = lua_rawequal(pState, -1, -2) != 0;
        lua_settop(pState, nCopy);
        const bool bSkip = szSkipped != nullptr && lua_rawequal(pState, nTable, nGlobals) != 0;
        lua_Integer nEntries = 0;
        lua_pushnil(pState);
        while (bHolds && lua_next(pState, nTable) != 0)
        {
            if (bSkip && lua_type(pState, -2) == LUA_TSTRING && std::strcmp(lua_tostring(pState, -2), szSkipped) == 0)
            {
                lua_pop(pState, 1);
                continue;
            }
            ++nEntries;
            lua_pushvalue(pState, -2);
            lua_rawget(pState, nCopy);
            bHolds = lua_rawequal(pState, -1, -2) != 0;
            lua_pop(pState, 2);
        }
        if (!bHolds)
            break;
        lua_rawgeti(pState, nEntry, 4);
        lua_Integer nRecorded = lua_tointeger(pState, -1);
        if (bSkip)
        {
            lua_pushstring(pState, szSkipped);
            if (lua_rawget(pState, nCopy) != LUA_TNIL)
                --nRecorded;
            lua_pop(pState, 1);
        }
        bHolds = nEntries == nRecorded;
        lua_settop(pState, nGlobals);
    }
    lua_pushboolean(pState, bHolds ? 1 : 0);
    return 1;
}

// The snapshot's reference; LUA_NOREF when it did not fit into the state's memory.
int TakePackerSnapshot(lua_State* pState)
{
    if (lua_checkstack(pState, 2) == 0)
        return LUA_NOREF;
    lua_pushcfunction(pState, &TakePackerSnapshotCall);
    if (lua_pcall(pState, 0, 1, 0) != LUA_OK)
    {
        lua_pop(pState, 1);
        return LUA_NOREF;
    }
    const int nRef = int(lua_tointeger(pState, -1));
    lua_pop(pState, 1);
    return nRef;
}

bool PackerSnapshotHolds(lua_State* pState, int nSnapshot, const char* szSkipped)
{
    if (lua_checkstack(pState, 3) == 0)
        return false;
    lua_pushcfunction(pState, &PackerSnapshotHoldsCall);
    lua_pushinteger(pState, nSnapshot);
    if (szSkipped != nullptr)
        lua_pushstring(pState, szSkipped);
    else
        lua_pushnil(pState);
    const bool bHolds = lua_pcall(pState, 2, 1, 0) == LUA_OK && lua_toboolean(pState, -1) != 0;
    lua_pop(pState, 1);
    return bHolds;
}

// Whether process_vertex is a Lua function that closes over nothing but the globals: a chunk-level local it
// closed over would live from call to call.
bool ProgramKeepsNothingFromItsChunk(lua_State* pState)
{
    if (lua_checkstack(pState, 3) == 0)
        return false;
    CLuaSandbox::PushRawGlobal(pState, "process_vertex");
    bool bNothing = lua_isfunction(pState, -1) && !lua_iscfunction(pState, -1);
    for (int n = 1; bNothing && lua_getupvalue(pState, -1, n) != nullptr; ++n)
    {
        lua_pushglobaltable(pState);
        bNothing = lua_rawequal(pState, -1, -2) != 0;
        lua_pop(pState, 2);
    }
    lua_pop(pState, 1);
    return bNothing;
}

} // namespace

// One state per thread of the parallel packing, loaded with the program, and what the running task collects.
struct SPackerThreads
{
        struct SThread
        {
                SVertexPackerState sState; // the callbacks' values; its choices are the running task's
                std::unique_ptr<CLuaSandbox> pSandbox;
                int nSnapshot = LUA_NOREF;  // what the program reaches, as loaded
                int nArguments = LUA_NOREF; // the running task's argument tables, by argument number
                std::vector<std::string>* pPrints = nullptr; // the running task's prints, made console safe
                bool bUsedHistory = false; // the running task called a function whose effect follows the history
        };
        std::vector<std::unique_ptr<SThread>> vecThreads;
        std::atomic<bool> bStop{false}; // a cancel, a kept value or a state that did not load ends every task
};

void CTreeGeometryCustomGameExporter::SPackerThreadsDeleter::operator()(SPackerThreads* pThreads) const
{
    delete pThreads;
}

namespace
{
using SPackerThread = SPackerThreads::SThread;

SPackerThread& PackerThreadOf(lua_State* pState)
{
    return *static_cast<SPackerThread*>(lua_touserdata(pState, lua_upvalueindex(1)));
}

// The packer print of a thread's state: the text the serial print would print, kept for the task.
int PackerThreadPrint(lua_State* pState)
{
    const int nType = lua_gettop(pState) >= 1 ? lua_type(pState, 1) : LUA_TNONE;
    if (nType != LUA_TSTRING && nType != LUA_TNUMBER)
        return 0;
    size_t nLength = 0;
    const char* szText = lua_tolstring(pState, 1, &nLength);
    SPackerThread& sThread = PackerThreadOf(pState);
    if (szText != nullptr && sThread.pPrints != nullptr)
        sThread.pPrints->push_back(MakeConsoleSafeText(std::string(szText, nLength)));
    return 0;
}

// A library function (upvalue 2) whose effect follows the state's history: a call marks the task (upvalue 3
// true: only a metatable with a finalizer or weak entries does), then runs it. A failure marks the task too: the
// serial packing gives its message, which names the function as called from the program.
int PackerThreadWatchedCall(lua_State* pState)
{
    SPackerThread& sThread = PackerThreadOf(pState);
    bool bMark = lua_toboolean(pState, lua_upvalueindex(3)) == 0;
    if (!bMark && lua_type(pState, 2) == LUA_TTABLE)
        for (const char* szKey : {"__gc", "__mode"})
        {
            lua_pushstring(pState, szKey);
            bMark = bMark || lua_rawget(pState, 2) != LUA_TNIL;
            lua_pop(pState, 1);
        }
    sThread.bUsedHistory = sThread.bUsedHistory || bMark;
    lua_pushvalue(pState, lua_upvalueindex(2));
    lua_insert(pState, 1);
    if (lua_pcall(pState, lua_gettop(pState) - 1, LUA_MULTRET, 0) != LUA_OK)
    {
        sThread.bUsedHistory = true;
        return lua_error(pState);
    }
    return lua_gettop(pState);
}

// Protected, with the thread (light userdata): the print that collects, the watched library functions, the
// holder of a task's argument tables and the snapshot of what the program reaches.
int SetUpPackerThreadCall(lua_State* pState)
{
    SPackerThread& sThread = *static_cast<SPackerThread*>(lua_touserdata(pState, 1));
    lua_pushglobaltable(pState);
    const int nGlobals = lua_gettop(pState);
    lua_pushlightuserdata(pState, &sThread);
    lua_pushcclosure(pState, &PackerThreadPrint, 1);
    lua_setfield(pState, nGlobals, "print");
    struct SWatched
    {
            const char* szTable; // null: the globals
            const char* szName;
            bool bOnlyLastingMetatables;
    };
    for (const SWatched& sWatched : {SWatched{"math", "randomseed", false}, SWatched{nullptr, "collectgarbage", false},
                                     SWatched{nullptr, "setmetatable", true}})
    {
        if (sWatched.szTable != nullptr)
            lua_getfield(pState, nGlobals, sWatched.szTable);
        else
            lua_pushvalue(pState, nGlobals);
        const int nTable = lua_gettop(pState);
        if (lua_type(pState, nTable) == LUA_TTABLE && lua_getfield(pState, nTable, sWatched.szName) == LUA_TFUNCTION)
        {
            lua_pushlightuserdata(pState, &sThread);
            lua_insert(pState, -2);
            lua_pushboolean(pState, sWatched.bOnlyLastingMetatables ? 1 : 0);
            lua_pushcclosure(pState, &PackerThreadWatchedCall, 3);
            lua_setfield(pState, nTable, sWatched.szName);
        }
        lua_settop(pState, nGlobals);
    }
    lua_createtable(pState, 25, 0);
    sThread.nArguments = luaL_ref(pState, LUA_REGISTRYINDEX);
    const int nSnapshot = TakePackerSnapshot(pState);
    if (nSnapshot == LUA_NOREF)
        return luaL_error(pState, "not enough memory");
    sThread.nSnapshot = nSnapshot;
    return 0;
}

// Keeps the argument tables of the task's first call (on the stack above the function at nFunction) with their
// lengths, as the inputs just filled them.
void HoldPackerArguments(lua_State* pState, const SPackerThread& sThread, int nFunction,
                         std::array<lua_Unsigned, 25>& aLengths)
{
    lua_rawgeti(pState, LUA_REGISTRYINDEX, sThread.nArguments);
    for (int i = 1; i <= 25; ++i)
    {
        const bool bTable = lua_type(pState, nFunction + i) == LUA_TTABLE;
        aLengths[size_t(i - 1)] = bTable ? lua_rawlen(pState, nFunction + i) : 0;
        if (bTable)
            lua_pushvalue(pState, nFunction + i);
        else
            lua_pushboolean(pState, 0);
        lua_rawseti(pState, -2, i);
    }
    lua_pop(pState, 1);
}

// Whether the held argument tables hold only what the inputs put there: their elements, no other key and no
// metatable (the next task's fresh tables hold the same then). Lets the tables go.
bool PackerArgumentsHoldOnlyInputs(lua_State* pState, const SPackerThread& sThread,
                                   const std::array<lua_Unsigned, 25>& aLengths)
{
    if (lua_checkstack(pState, 6) == 0)
        return false;
    lua_rawgeti(pState, LUA_REGISTRYINDEX, sThread.nArguments);
    const int nHolder = lua_gettop(pState);
    bool bOnly = true;
    for (int i = 1; i <= 25; ++i)
    {
        if (lua_rawgeti(pState, nHolder, i) == LUA_TTABLE)
        {
            const int nTable = lua_gettop(pState);
            if (lua_getmetatable(pState, nTable) != 0)
            {
                bOnly = false;
                lua_pop(pState, 1);
            }
            lua_pushnil(pState);
            while (bOnly && lua_next(pState, nTable) != 0)
            {
                lua_Integer nKey = 0;
                bOnly = lua_type(pState, -2) == LUA_TNUMBER && lua_isinteger(pState, -2) &&
                        (nKey = lua_tointeger(pState, -2)) >= 1 && lua_Unsigned(nKey) <= aLengths[size_t(i - 1)];
                lua_pop(pState, bOnly ? 1 : 2);
            }
        }
        lua_settop(pState, nHolder);
        lua_pushboolean(pState, 0);
        lua_rawseti(pState, nHolder, i);
    }
    lua_pop(pState, 1);
    return bOnly;
}

// Starts the state's instruction count afresh: the count hook fires every 1,000 instructions of the state, and
// a call must meet its budget (and its polls) at the same instruction whichever calls the state ran before.
void RestartInstructionCount(lua_State* pState)
{
    lua_sethook(pState, lua_gethook(pState), lua_gethookmask(pState), lua_gethookcount(pState));
}

// Writes the packed vertex nVertex of the level from the state's values into each stream.
void WritePackedVertex(const std::vector<SVertexPackerStream>& vecStreams, const SVertexPackerState& sState,
                       size_t nVertex, GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData)
{
    for (size_t s = 0; s < vecStreams.size(); ++s)
    {
        const SVertexPackerStream& sStream = vecStreams[s];
        uint8_t* pOut = cData.m_vecStreamData[s].m_vecVertexData.data() + nVertex * size_t(sStream.m_nStride);
        for (const SVertexPackerAttribute& sAttribute : sStream.m_vecAttributes)
            for (int c = 0; c < sAttribute.m_nCount; ++c)
            {
                WriteVertexAttributeComponent(sState.g_aAttributeValues[sAttribute.m_nIndex][c], sAttribute.m_eType,
                                              pOut);
                pOut += GetVertexAttributeSize(sAttribute.m_eType);
            }
    }
}

// A batch of the level as the parallel packing plans it, in pre-order: where its vertices go when every batch
// is packed, the tasks that run them, and the end of its subtree among the planned batches.
struct SPlannedPackerBatch
{
        const STreeGeometryBatch* pBatch = nullptr;
        bool bPacks = false;
        size_t nPlannedBase = 0;
        size_t nFirstTask = 0;
        size_t nTasks = 0;
        size_t nSubtreeEnd = 0;
};

// A run of one batch's vertices and what it brought: a task the stop skipped, or left before its end, counts
// as not run; a failing call ends it at that vertex with its message.
struct SPackerTask
{
        size_t nBatch = 0;
        size_t nBegin = 0;
        size_t nEnd = 0;
        bool bRun = false;
        size_t nFailedAt = SIZE_MAX;
        std::string strError;
        std::vector<std::string> vecPrints;
        std::vector<SVertexBatchChoice> vecChoices;
};

void PlanPackerBatches(const STreeGeometryBatch& batch, bool bPacking, size_t& nVertices,
                       std::vector<SPlannedPackerBatch>& vecBatches, std::vector<SPackerTask>& vecTasks)
{
    const size_t nIndex = vecBatches.size();
    SPlannedPackerBatch& sPlanned = vecBatches.emplace_back();
    sPlanned.pBatch = &batch;
    sPlanned.bPacks = bPacking && !batch.Vertices.empty();
    sPlanned.nFirstTask = vecTasks.size();
    if (sPlanned.bPacks)
    {
        sPlanned.nPlannedBase = nVertices;
        nVertices += batch.Vertices.size();
        for (size_t nBegin = 0; nBegin < batch.Vertices.size(); nBegin += c_nPackerTaskVertices)
        {
            SPackerTask& sTask = vecTasks.emplace_back();
            sTask.nBatch = nIndex;
            sTask.nBegin = nBegin;
            sTask.nEnd = std::min(batch.Vertices.size(), nBegin + c_nPackerTaskVertices);
        }
        sPlanned.nTasks = vecTasks.size() - sPlanned.nFirstTask;
    }
    for (const auto& pChild : batch.Children)
        if (pChild != nullptr)
            PlanPackerBatches(*pChild, bPacking, nVertices, vecBatches, vecTasks);
    vecBatches[nIndex].nSubtreeEnd = vecBatches.size();
}
} // namespace

void CTreeGeometryCustomGameExporter::CloseVertexPacker()
{
    m_pPackerThreads.reset();
    m_pSandbox.reset();
    m_pLuaState = nullptr;
}

bool CTreeGeometryCustomGameExporter::LoadVertexPacker(bool bBillboard)
{
    if (m_pGeometry == nullptr)
        return false;
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    const std::string& strName = bBillboard ? sSettings.SDKBillboardVertexPacking : sSettings.SDKVertexPacking;
    auto reportLoadFailure = [&strName]
    {
        if (!g_pSysApp->IsStateFlagSet())
            g_pSysApp->Print("Could not load vertex packer \"%s\"\n", strName.c_str());
        return false;
    };
    if (!IsPlainFileName(strName))
        return reportLoadFailure();
    const std::string strFolder = g_pSysApp->GetVertexPackingDir();
    OxaMasterXMLInterface xml;
    if (!xml.LoadFile(strFolder + strName + ".xml") || !xml.IsUsable())
        return reportLoadFailure();
    pugi::xml_node root;
    for (const pugi::xml_node& node : xml.GetCurrentElement().root().children())
        if (node.type() == pugi::node_element)
        {
            root = node;
            break;
        }
    if (std::strcmp(root.name(), "GrovanithVertexPacker") != 0)
        return reportLoadFailure();
    std::vector<SVertexPackerStream> vecStreams;
    if (!ReadPackerStreams(root, vecStreams))
        return reportLoadFailure();

    // The descriptor is in: its records replace the packer's.
    std::string& strRecordName = bBillboard ? m_treeWriter.m_strBillboardPackerName : m_treeWriter.m_strVertexPackerName;
    std::string& strRecordText =
        bBillboard ? m_treeWriter.m_strBillboardPackerDescriptor : m_treeWriter.m_strVertexPackerDescriptor;
    auto& vecAttributes = bBillboard ? m_treeWriter.m_vecBillboardAttributes : m_treeWriter.m_vecVertexAttributes;
    strRecordName = StripLeadingUnderscores(strName);
    strRecordText = xml.SaveToString();
    m_bForce32bitIndices = IsTrueText(root.attribute("Force32bitIndices").value());
    m_vecPackerStreams = std::move(vecStreams);
    for (size_t nStream = 0; nStream < m_vecPackerStreams.size(); ++nStream)
        for (const SVertexPackerAttribute& sAttribute : m_vecPackerStreams[nStream].m_vecAttributes)
        {
            GrovanithDataBuffer::GrovanithSDK::CVertexAttributeWriter& cWriter = vecAttributes.emplace_back();
            cWriter.m_eType = uint32_t(sAttribute.m_eType);
            cWriter.m_nCount = uint32_t(sAttribute.m_nCount);
            cWriter.m_bNormalize = sAttribute.m_bNormalize;
            cWriter.m_nStream = uint32_t(nStream);
            cWriter.m_strStreamName = m_vecPackerStreams[nStream].m_strName;
            cWriter.m_strDescription = sAttribute.m_strDescription;
        }

    m_bLuaError = false;
    m_strLuaError.clear();
    const std::string strProgram = root.attribute("Program").value();
    auto reportProgramFailure = [&strProgram]
    {
        g_pSysApp->Print("Could not open lua file \"%s\"\n", strProgram.c_str());
        return false;
    };
    if (!IsPlainFileName(strProgram))
        return reportProgramFailure();
    // A link may not lead the program out of the folder.
    const QString strCanonicalFolder = QFileInfo(QString::fromStdString(strFolder)).canonicalFilePath();
    const QString strCanonicalProgram = QFileInfo(QString::fromStdString(strFolder + strProgram)).canonicalFilePath();
    if (strCanonicalFolder.isEmpty() || strCanonicalProgram.isEmpty() ||
        !strCanonicalProgram.startsWith(strCanonicalFolder + "/"))
        return reportProgramFailure();
    QFile file(strCanonicalProgram);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return reportProgramFailure();
    // Decoded and encoded again: bytes that are no UTF-8 become U+FFFD.
    const std::string strText = QString::fromUtf8(file.readAll()).toStdString();

    CloseVertexPacker();
    m_pSandbox = std::make_unique<CLuaSandbox>(&m_sPackerState);
    m_pLuaState = m_pSandbox->GetState();
    m_pSandbox->SetInstructionBudget(c_nVertexPackerBudget);
    m_pSandbox->SetPoll([this] { return m_cCancel.Poll(); });
    m_strPackerChunk = BuildVertexPackerChunk(strText);
    m_strPackerProgram = strProgram;
    // What the chunk may do besides defining process_vertex is what the states of several threads would not
    // share: a program that does more packs in order.
    const int nBeforeChunk = TakePackerSnapshot(m_pLuaState);
    if (!m_pSandbox->RunText(m_strPackerChunk, strProgram, m_strLuaError))
    {
        m_bLuaError = true;
        return false;
    }
    m_bPackInOrder = nBeforeChunk == LUA_NOREF || !PackerSnapshotHolds(m_pLuaState, nBeforeChunk, "process_vertex") ||
                     !ProgramKeepsNothingFromItsChunk(m_pLuaState);
    luaL_unref(m_pLuaState, LUA_REGISTRYINDEX, nBeforeChunk);
    RegisterVertexPackerCallbacks(m_pLuaState);
    return true;
}

void CTreeGeometryCustomGameExporter::PackBatchVertices(const STreeGeometryBatch& batch,
                                                        GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo,
                                                        GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData)
{
    if (!m_bPackInOrder && m_pSandbox != nullptr && omp_get_max_threads() > 1 &&
        PackBatchVerticesInParallel(batch, cInfo, cData))
        return;
    PackBatchVerticesInOrder(batch, cInfo, cData);
}

void CTreeGeometryCustomGameExporter::PackBatchVerticesInOrder(const STreeGeometryBatch& batch,
                                                               GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo,
                                                               GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData)
{
    if (!batch.Vertices.empty() && !m_vecPackerStreams.empty() && m_pSandbox != nullptr &&
        cData.m_vecStreamData.size() >= m_vecPackerStreams.size())
    {
        // The state now carries whatever these calls leave in it: later levels see it as the serial packer did.
        m_bPackInOrder = true;
        const float(&afMatrix)[3][3] = m_pGeometry->AxisMatrix;
        const uint32_t uiStride0 = uint32_t(m_vecPackerStreams[0].m_nStride);
        const uint32_t uiBase = uint32_t(cData.m_vecStreamData[0].m_vecVertexData.size()) / uiStride0;
        const size_t nCount = batch.Vertices.size();
        for (size_t s = 0; s < m_vecPackerStreams.size(); ++s)
            cData.m_vecStreamData[s].m_vecVertexData.resize((size_t(uiBase) + nCount) * size_t(m_vecPackerStreams[s].m_nStride));
        const float afExtents[6] = {m_boxTreeExtents.m_vecMin.x, m_boxTreeExtents.m_vecMin.y, m_boxTreeExtents.m_vecMin.z,
                                    m_boxTreeExtents.m_vecMax.x, m_boxTreeExtents.m_vecMax.y, m_boxTreeExtents.m_vecMax.z};
        lua_State* pState = m_pLuaState;
        CVertexPackerInputs inputs(pState);
        for (size_t l = 0; l < nCount; ++l)
        {
            // Calls shorter than the count hook's interval never poll from inside.
            if (l % 64 == 0 && m_cCancel.Poll())
                return;
            const STreeGeometryVertex& v = batch.Vertices[l];
            m_sPackerState.ResetValues();
            m_sPackerState.g_vecVertexBatchChoices.emplace_back();
            // The function and its 25 arguments; a table needs one more slot while it is filled.
            if (!m_pSandbox->CheckStack(28))
            {
                m_bLuaError = true;
                m_strLuaError = "stack overflow";
                return;
            }
            CLuaSandbox::PushRawGlobal(pState, "process_vertex");
            inputs.Push(afMatrix, v, uint32_t(batch.TypeCode), afExtents);
            RestartInstructionCount(pState);
            if (!m_pSandbox->Call(25, 0, m_strLuaError))
            {
                m_bLuaError = true;
                return;
            }
            WritePackedVertex(m_vecPackerStreams, m_sPackerState, size_t(uiBase) + l, cData);
        }
        AppendBatchTriangles(batch, uiBase, cInfo, cData);
    }
    for (const auto& pChild : batch.Children)
    {
        if (m_cCancel.Poll())
            return;
        if (pChild != nullptr)
            PackBatchVerticesInOrder(*pChild, cInfo, cData);
    }
}

void CTreeGeometryCustomGameExporter::AppendBatchTriangles(const STreeGeometryBatch& batch, uint32_t uiBase,
                                                           GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo,
                                                           GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData)
{
    cData.m_uiIndexSize = 4;
    size_t nTriangles = 0;
    for (const auto& [nId, vecTriangles] : batch.TrianglesByMaterial)
        nTriangles += vecTriangles.size();
    std::vector<std::pair<uint32_t, const std::vector<STreeGeometryTriangle>*>> vecGroups;
    for (const auto& [nId, vecTriangles] : batch.TrianglesByMaterial)
        vecGroups.emplace_back(uint32_t(nId), &vecTriangles);
    std::sort(vecGroups.begin(), vecGroups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t nByte = cData.m_vecIndexData.size();
    cData.m_vecIndexData.resize(nByte + 12 * nTriangles);
    uint32_t uiFirst = uint32_t(nByte / 4);
    for (const auto& [uiId, pTriangles] : vecGroups)
    {
        GrovanithDataBuffer::GrovanithSDK::SDrawRecord& sRecord = cInfo.m_vecDrawRecords.emplace_back();
        const auto itIndex = m_mapMaterialIndex.find(uiId);
        sRecord.m_uiMaterialIndex = itIndex != m_mapMaterialIndex.end() ? itIndex->second : 0u;
        sRecord.m_uiBatchType = uint32_t(batch.TypeCode);
        sRecord.m_uiFirstIndex = uiFirst;
        sRecord.m_uiIndexCount = uint32_t(3 * pTriangles->size());
        for (const STreeGeometryTriangle& aTriangle : *pTriangles)
            for (uint32_t uiCorner : aTriangle)
            {
                const uint32_t uiIndex = uiCorner + uiBase;
                std::memcpy(cData.m_vecIndexData.data() + nByte, &uiIndex, 4);
                nByte += 4;
            }
        uiFirst += sRecord.m_uiIndexCount;
    }
}

bool CTreeGeometryCustomGameExporter::PackBatchVerticesInParallel(
    const STreeGeometryBatch& batch, GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo,
    GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData)
{
    const bool bPacking = !m_vecPackerStreams.empty() && cData.m_vecStreamData.size() >= m_vecPackerStreams.size();
    std::vector<SPlannedPackerBatch> vecBatches;
    std::vector<SPackerTask> vecTasks;
    const size_t nStartVertex =
        bPacking ? cData.m_vecStreamData[0].m_vecVertexData.size() / size_t(uint32_t(m_vecPackerStreams[0].m_nStride))
                 : 0;
    size_t nPlannedEnd = nStartVertex;
    PlanPackerBatches(batch, bPacking, nPlannedEnd, vecBatches, vecTasks);
    if (vecTasks.empty())
    {
        // No vertex to pack: only the walk's cancel polls, and no state is touched.
        PackBatchVerticesInOrder(batch, cInfo, cData);
        return true;
    }
    std::vector<size_t> vecStartSizes;
    for (size_t s = 0; s < m_vecPackerStreams.size(); ++s)
    {
        std::vector<uint8_t>& vecData = cData.m_vecStreamData[s].m_vecVertexData;
        vecStartSizes.push_back(vecData.size());
        vecData.resize(nPlannedEnd * size_t(m_vecPackerStreams[s].m_nStride));
    }
    auto restoreStreams = [&]
    {
        for (size_t s = 0; s < vecStartSizes.size(); ++s)
            cData.m_vecStreamData[s].m_vecVertexData.resize(vecStartSizes[s]);
    };

    // The tasks, each on its thread's state.
    {
        if (m_pPackerThreads == nullptr)
            m_pPackerThreads.reset(new SPackerThreads);
        // The states keep their polls from level to level: the polls hold the threads by pointer.
        SPackerThreads* const pThreads = m_pPackerThreads.get();
        SPackerThreads& sThreads = *pThreads;
        const int nThreads = int(std::min<size_t>(size_t(omp_get_max_threads()), vecTasks.size()));
        if (sThreads.vecThreads.size() < size_t(nThreads))
            sThreads.vecThreads.resize(size_t(nThreads));
        sThreads.bStop = false;
        std::atomic<bool> bKeptValues{false};
        const float(&afMatrix)[3][3] = m_pGeometry->AxisMatrix;
        const OxaBox& box = m_boxTreeExtents;
        const float afExtents[6] = {box.m_vecMin.x, box.m_vecMin.y, box.m_vecMin.z,
                                    box.m_vecMax.x, box.m_vecMax.y, box.m_vecMax.z};
        // The thread that runs the export (thread 0) polls for a cancel, the others follow it through bStop: the
        // host's services belong to that thread. Thread 0 runs the same tasks on every run (a static schedule), so
        // its polls come at the same calls each time.
        auto pollOnCallingThread = [this, pThreads]
        {
            if (pThreads->bStop.load(std::memory_order_relaxed))
                return true;
            if (!m_cCancel.Poll())
                return false;
            pThreads->bStop = true;
            return true;
        };
#pragma omp parallel num_threads(nThreads)
        {
            const int nThread = omp_get_thread_num();
            std::unique_ptr<SPackerThread>& pThread = sThreads.vecThreads[size_t(nThread)];
            if (pThread == nullptr)
            {
                pThread = std::make_unique<SPackerThread>();
                pThread->pSandbox = std::make_unique<CLuaSandbox>(&pThread->sState);
                CLuaSandbox& sandbox = *pThread->pSandbox;
                sandbox.SetInstructionBudget(c_nVertexPackerBudget);
                if (nThread == 0)
                    sandbox.SetPoll(pollOnCallingThread);
                else
                    sandbox.SetPoll([pThreads] { return pThreads->bStop.load(std::memory_order_relaxed); });
                std::string strError;
                lua_State* pState = sandbox.GetState();
                bool bLoaded = sandbox.RunText(m_strPackerChunk, m_strPackerProgram, strError);
                if (bLoaded)
                {
                    RegisterVertexPackerCallbacks(pState);
                    lua_pushcfunction(pState, &SetUpPackerThreadCall);
                    lua_pushlightuserdata(pState, pThread.get());
                    bLoaded = lua_pcall(pState, 1, 0, 0) == LUA_OK;
                    lua_settop(pState, 0);
                }
                if (!bLoaded)
                {
                    // The same chunk ran on m_pSandbox: only a cancel or a lack of memory gets here.
                    pThread.reset();
                    bKeptValues = true;
                    sThreads.bStop = true;
                }
            }
#pragma omp for schedule(static, 1)
            for (size_t t = 0; t < vecTasks.size(); ++t)
            {
                if (pThread == nullptr || sThreads.bStop.load(std::memory_order_relaxed))
                    continue;
                SPackerTask& sTask = vecTasks[t];
                const SPlannedPackerBatch& sPlanned = vecBatches[sTask.nBatch];
                const STreeGeometryBatch& sBatch = *sPlanned.pBatch;
                SPackerThread& sThread = *pThread;
                CLuaSandbox& sandbox = *sThread.pSandbox;
                lua_State* pState = sandbox.GetState();
                sThread.pPrints = &sTask.vecPrints;
                sThread.bUsedHistory = false;
                sThread.sState.g_vecVertexBatchChoices.clear();
                std::array<lua_Unsigned, 25> aLengths{};
                bool bHeld = false;
                bool bFinished = true;
                {
                    // Fresh argument tables for each task, as the serial packer has for each batch.
                    CVertexPackerInputs inputs(pState);
                    for (size_t l = sTask.nBegin; l < sTask.nEnd; ++l)
                    {
                        if (sThreads.bStop.load(std::memory_order_relaxed) ||
                            (nThread == 0 && (l - sTask.nBegin) % 64 == 0 && pollOnCallingThread()))
                        {
                            bFinished = false;
                            break;
                        }
                        sThread.sState.ResetValues();
                        sThread.sState.g_vecVertexBatchChoices.emplace_back();
                        if (!sandbox.CheckStack(28))
                        {
                            sTask.nFailedAt = l;
                            sTask.strError = "stack overflow";
                            break;
                        }
                        CLuaSandbox::PushRawGlobal(pState, "process_vertex");
                        const int nFunction = lua_gettop(pState);
                        inputs.Push(afMatrix, sBatch.Vertices[l], uint32_t(sBatch.TypeCode), afExtents);
                        if (!bHeld)
                        {
                            HoldPackerArguments(pState, sThread, nFunction, aLengths);
                            bHeld = true;
                        }
                        RestartInstructionCount(pState);
                        if (!sandbox.Call(25, 0, sTask.strError))
                        {
                            sTask.nFailedAt = l;
                            break;
                        }
                        WritePackedVertex(m_vecPackerStreams, sThread.sState, sPlanned.nPlannedBase + l, cData);
                    }
                }
                sThread.pPrints = nullptr;
                sTask.vecChoices.swap(sThread.sState.g_vecVertexBatchChoices);
                sTask.bRun = bFinished;
                const bool bHolds = !sThread.bUsedHistory &&
                                    (!bHeld || PackerArgumentsHoldOnlyInputs(pState, sThread, aLengths)) &&
                                    PackerSnapshotHolds(pState, sThread.nSnapshot, nullptr);
                if (!bHolds)
                {
                    // The state is no longer as loaded: it cannot run another task, and its program packs in order.
                    pThread.reset();
                    bKeptValues = true;
                    sThreads.bStop = true;
                }
            }
        }
        if (bKeptValues)
        {
            sThreads.vecThreads.clear();
            restoreStreams();
            if (!m_cCancel.IsCancelled())
            {
                m_bPackInOrder = true;
                return false;
            }
            return true;
        }
    }

    // Everything as the serial packing lays it out: batches in pre-order, the children of a failing batch
    // skipped (its later vertices zero, no triangles), the last failure's message kept.
    size_t nVertex = nStartVertex;
    bool bStopped = false;
    std::function<size_t(size_t)> assemble = [&](size_t nIndex) -> size_t
    {
        const SPlannedPackerBatch& sPlanned = vecBatches[nIndex];
        const STreeGeometryBatch& sBatch = *sPlanned.pBatch;
        if (sPlanned.bPacks)
        {
            const size_t nBase = nVertex;
            const size_t nCount = sBatch.Vertices.size();
            nVertex += nCount;
            size_t nFailedAt = SIZE_MAX;
            for (size_t t = sPlanned.nFirstTask; t < sPlanned.nFirstTask + sPlanned.nTasks; ++t)
            {
                SPackerTask& sTask = vecTasks[t];
                if (!sTask.bRun)
                {
                    bStopped = true;
                    break;
                }
                m_sPackerState.g_vecVertexBatchChoices.insert(m_sPackerState.g_vecVertexBatchChoices.end(),
                                                              sTask.vecChoices.begin(), sTask.vecChoices.end());
                if (g_pSysApp != nullptr)
                    for (const std::string& strPrint : sTask.vecPrints)
                        g_pSysApp->Print("[lua] %s", strPrint.c_str());
                if (sTask.nFailedAt != SIZE_MAX)
                {
                    nFailedAt = sTask.nFailedAt;
                    m_bLuaError = true;
                    m_strLuaError = sTask.strError;
                    break;
                }
            }
            const size_t nWritten = bStopped ? 0 : std::min(nFailedAt, nCount);
            for (size_t s = 0; s < m_vecPackerStreams.size(); ++s)
            {
                const size_t nStride = size_t(m_vecPackerStreams[s].m_nStride);
                uint8_t* pData = cData.m_vecStreamData[s].m_vecVertexData.data();
                if (nBase != sPlanned.nPlannedBase)
                    std::memmove(pData + nBase * nStride, pData + sPlanned.nPlannedBase * nStride, nWritten * nStride);
                std::memset(pData + (nBase + nWritten) * nStride, 0, (nCount - nWritten) * nStride);
            }
            if (bStopped || nFailedAt != SIZE_MAX)
                return sPlanned.nSubtreeEnd;
            AppendBatchTriangles(sBatch, uint32_t(nBase), cInfo, cData);
        }
        size_t nNext = nIndex + 1;
        for (const auto& pChild : sBatch.Children)
        {
            if (bStopped || m_cCancel.Poll())
            {
                bStopped = true;
                return sPlanned.nSubtreeEnd;
            }
            if (pChild != nullptr)
                nNext = assemble(nNext);
        }
        return nNext;
    };
    assemble(0);
    for (size_t s = 0; s < m_vecPackerStreams.size(); ++s)
        cData.m_vecStreamData[s].m_vecVertexData.resize(nVertex * size_t(m_vecPackerStreams[s].m_nStride));
    return true;
}
