/*
 * Runs a Lua packing script over a batch's vertices and collects what the script sets into an
 * SPackedData record. Open finds the script named in the export settings, wraps it as the body of
 * process_vertex and loads it into a sandbox. PackVertex calls that function vertex by vertex, and
 * the callbacks write into the record m_pData points to during the pass. Until Open has succeeded,
 * PackVertex returns without touching its record. The geometry is kept as a plain pointer, so it
 * must outlive the packing. CheckPackedData needs no sandbox and compares a record with its batch.
 */
#include "geometry/MeshPacker.h"

#include "geoexport/ExportFileNames.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/VertexPacker.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "scripts/LuaSandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <lua.hpp>

namespace
{
// The instructions one process_vertex call (or the script's chunk) may run.
constexpr uint64_t c_nMeshPackerBudget = 10000000;
// A packing script holds a few values per vertex; more than this is a runaway script.
constexpr size_t c_nMeshPackerMemoryCap = size_t(64) << 20;

// The error can quote text of the script, so it is made console safe before printing.
void PrintLuaError(const std::string& strError)
{
    g_pSysApp->Print("<error> Lua error: \"%s\"\n", MakeConsoleSafeText(strError).c_str());
}

// The script file of a packing name: a plain name whose file, links followed, lies inside the folder; empty
// otherwise.
QString FindMeshPackingScript(const std::string& strName)
{
    if (!IsPlainFileName(strName))
        return {};
    const std::string strFolder = g_pSysApp->GetMeshPackingDir();
    if (strFolder.empty())
        return {};
    // canonicalFilePath resolves links and ".." and gives an empty string for a path that does not
    // exist, so a missing folder or script ends in the empty result below.
    const QString strCanonicalFolder = QFileInfo(QString::fromStdString(strFolder)).canonicalFilePath();
    const QString strCanonicalScript =
        QFileInfo(QString::fromStdString(strFolder + "/" + strName + ".lua")).canonicalFilePath();
    // The "/" after the folder matters: without it a script in "/packers/mesh2" would pass as
    // lying inside "/packers/mesh".
    if (strCanonicalFolder.isEmpty() || strCanonicalScript.isEmpty() ||
        !strCanonicalScript.startsWith(strCanonicalFolder + "/"))
        return {};
    return strCanonicalScript;
}
} // namespace

// The callbacks reach the packer through their sandbox's owner and fill the record of the running pass.
struct SMeshPackerCallbacks
{
        // The cast holds because Open hands the sandbox its own this pointer as the owner.
        static CMeshPacker& Packer(lua_State* pState) { return *static_cast<CMeshPacker*>(CLuaSandbox::GetOwner(pState)); }

        // The record and the vertex being packed; null outside a pass.
        static SPackedData* Record(lua_State* pState, size_t& nVertex, size_t& nCount)
        {
            SPackedData* pData = Packer(pState).m_pData;
            if (pData == nullptr)
                return nullptr;
            // PackVertex sizes Positions to four floats per vertex before the pass, so the size
            // tells the vertex count: 12 floats are 3 vertices.
            nCount = pData->Positions.size() / 4;
            nVertex = pData->VertexIndex;
            return nVertex < nCount ? pData : nullptr;
        }

        // The checks of a callback, in order; the last failing one is raised as "line %d: %s".
        static void CheckArguments(lua_State* pState, const char* szName, int nNames, int nMin, int nMax)
        {
            // A later failure overwrites an earlier one: set_uv(1, 2) fails the count first, but
            // the message raised is the one about argument 1 not being a string.
            const int nArgs = lua_gettop(pState);
            std::string strMessage;
            if (nArgs < nMin || nArgs > nMax)
                strMessage = nMin == nMax ? FormatCount(szName, nMin) : FormatRange(szName, nMin, nMax);
            for (int i = 1; i <= std::min(nArgs, nMax); ++i)
            {
                // Names must be real strings, so a number is refused there, while lua_isnumber
                // also accepts a numeric string such as "2.5" for a value.
                const bool bName = i <= nNames;
                if (bName ? lua_type(pState, i) != LUA_TSTRING : !lua_isnumber(pState, i))
                    strMessage = "Incorrect type of argument " + std::to_string(i) + " to " + szName +
                                 (bName ? " (should be string)" : " (should be number or integer)");
            }
            if (!strMessage.empty())
                RaiseVertexPackerError(pState, strMessage.c_str());
        }
        static std::string FormatCount(const char* szName, int n)
        {
            return std::string("Incorrect number of arguments to ") + szName + " (should be " + std::to_string(n) + ")";
        }
        static std::string FormatRange(const char* szName, int nMin, int nMax)
        {
            return std::string("Incorrect number of arguments to ") + szName + " (should be " + std::to_string(nMin) +
                   " to " + std::to_string(nMax) + ")";
        }

        // Numbers from argument nFirst on into afOut, missing ones left as they are.
        static void ReadNumbers(lua_State* pState, int nFirst, float* pOut, int nCount)
        {
            // Stops at the last argument given, so the caller's initial values act as defaults:
            // set_position(1, 2) leaves the third and fourth value at 0.
            const int nArgs = lua_gettop(pState);
            for (int i = 0; i < nCount && nFirst + i <= nArgs; ++i)
                pOut[i] = float(lua_tonumber(pState, nFirst + i));
        }

        static int SetPosition(lua_State* pState)
        {
            CheckArguments(pState, "set_position", 0, 2, 4);
            size_t nVertex = 0, nCount = 0;
            if (SPackedData* pData = Record(pState, nVertex, nCount))
            {
                float afValues[4] = {};
                ReadNumbers(pState, 1, afValues, 4);
                // Four floats per vertex, back to back: vertex 2 fills elements 8 to 11.
                std::copy(afValues, afValues + 4, pData->Positions.begin() + std::ptrdiff_t(4 * nVertex));
            }
            return 0;
        }

        // Shared by the three direction callbacks; pList picks the record's list. A list stays
        // empty until its callback is first called, which CheckPackedData accepts as "not set". A
        // first call at vertex 5 of 8 makes 32 zeros and then fills elements 20 to 23, so the
        // vertices before it read as zero.
        static int SetDirection(lua_State* pState, const char* szName, std::vector<float> SPackedData::*pList)
        {
            CheckArguments(pState, szName, 0, 3, 4);
            size_t nVertex = 0, nCount = 0;
            if (SPackedData* pData = Record(pState, nVertex, nCount))
            {
                std::vector<float>& vecList = pData->*pList;
                if (vecList.size() != 4 * nCount)
                    vecList.assign(4 * nCount, 0.0f); // set for the first time: one entry per vertex
                float afValues[4] = {};
                ReadNumbers(pState, 1, afValues, 4);
                std::copy(afValues, afValues + 4, vecList.begin() + std::ptrdiff_t(4 * nVertex));
            }
            return 0;
        }
        static int SetNormal(lua_State* pState) { return SetDirection(pState, "set_normal", &SPackedData::Normals); }
        static int SetBinormal(lua_State* pState) { return SetDirection(pState, "set_binormal", &SPackedData::Binormals); }
        static int SetTangent(lua_State* pState) { return SetDirection(pState, "set_tangent", &SPackedData::Tangents); }

        // The index of the named set, appended in first-use order.
        static size_t FindSet(std::vector<std::string>& vecNames, const std::string& strName, bool& bNew)
        {
            // Names and sets are parallel lists. When bNew comes back true the name is already
            // appended, so the caller must append the matching set at once or the returned index
            // points past the sets.
            const auto it = std::find(vecNames.begin(), vecNames.end(), strName);
            bNew = it == vecNames.end();
            if (!bNew)
                return size_t(it - vecNames.begin());
            vecNames.push_back(strName);
            return vecNames.size() - 1;
        }

        static int SetUv(lua_State* pState)
        {
            CheckArguments(pState, "set_uv", 1, 3, 3);
            size_t nVertex = 0, nCount = 0;
            if (SPackedData* pData = Record(pState, nVertex, nCount))
            {
                bool bNew = false;
                // CheckArguments has made sure that argument 1 is a string, so lua_tostring gives
                // no null here.
                const size_t nSet = FindSet(pData->UvSetNames, lua_tostring(pState, 1), bNew);
                // The new set gets an entry for each vertex of the batch, so vertices that do not
                // name it keep (0, 0).
                if (bNew)
                    pData->UvSets.emplace_back(nCount, OxaVec2(0.0f, 0.0f));
                pData->UvSets[nSet][nVertex] = OxaVec2(float(lua_tonumber(pState, 2)), float(lua_tonumber(pState, 3)));
            }
            return 0;
        }

        // Takes the set's name and three or four components; a missing alpha counts as 1.
        static int SetColor(lua_State* pState)
        {
            CheckArguments(pState, "set_color", 1, 4, 5);
            size_t nVertex = 0, nCount = 0;
            if (SPackedData* pData = Record(pState, nVertex, nCount))
            {
                bool bNew = false;
                const size_t nSet = FindSet(pData->ColorSetNames, lua_tostring(pState, 1), bNew);
                if (bNew)
                {
                    SPackedData::SColorSet& sSet = pData->ColorSets.emplace_back();
                    sSet.Values.assign(4 * nCount, 0.0f);
                    for (size_t v = 0; v < nCount; ++v)
                        sSet.Values[4 * v + 3] = 1.0f; // alpha 1 where none is given
                }
                SPackedData::SColorSet& sSet = pData->ColorSets[nSet];
                float afValues[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                ReadNumbers(pState, 2, afValues, 4);
                for (int c = 0; c < 4; ++c)
                {
                    // Values are stored unclamped. InUnitRange and HasAlpha describe the whole
                    // set: a single component of 1.2 at one vertex clears InUnitRange, and later
                    // vertices do not restore it.
                    sSet.Values[4 * nVertex + size_t(c)] = afValues[c];
                    if (!(afValues[c] >= 0.0f && afValues[c] <= 1.0f)) // a NaN is outside too
                        sSet.InUnitRange = false;
                }
                // An alpha of exactly 1, given or defaulted, does not count as alpha.
                if (afValues[3] != 1.0f)
                    sSet.HasAlpha = true;
            }
            return 0;
        }

        static void Register(lua_State* pState)
        {
            static const luaL_Reg c_aCallbacks[] = {
                {"set_position", &SetPosition}, {"set_normal", &SetNormal}, {"set_binormal", &SetBinormal},
                {"set_tangent", &SetTangent},   {"set_uv", &SetUv},         {"set_color", &SetColor},
                {"print", &VertexPackerPrint},  {nullptr, nullptr},
            };
            // luaL_setfuncs writes into the table on top of the stack, here the globals, so print
            // is replaced along with the setters being added.
            lua_getglobal(pState, LUA_GNAME);
            luaL_setfuncs(pState, c_aCallbacks, 0);
            lua_pop(pState, 1);
        }
};

namespace
{
// What a call that failed midway stored for its vertex is dropped: the vertex keeps the zeros (and the colours'
// alpha 1) of a vertex the script never reached.
void ClearPackedVertex(SPackedData& sData, size_t nVertex)
{
    // A list the script never set is empty and fails the size test, so it is skipped; clearing
    // vertex 3 needs at least 16 floats.
    for (std::vector<float>* pList : {&sData.Positions, &sData.Normals, &sData.Binormals, &sData.Tangents})
        if (pList->size() >= 4 * (nVertex + 1))
            std::fill_n(pList->begin() + std::ptrdiff_t(4 * nVertex), 4, 0.0f);
    for (std::vector<OxaVec2>& vecSet : sData.UvSets)
        if (nVertex < vecSet.size())
            vecSet[nVertex] = OxaVec2(0.0f, 0.0f);
    for (SPackedData::SColorSet& sSet : sData.ColorSets)
        if (sSet.Values.size() >= 4 * (nVertex + 1))
        {
            std::fill_n(sSet.Values.begin() + std::ptrdiff_t(4 * nVertex), 3, 0.0f);
            sSet.Values[4 * nVertex + 3] = 1.0f;
        }
}
} // namespace

CMeshPacker::CMeshPacker() = default;

CMeshPacker::~CMeshPacker() = default;

void CMeshPacker::Close()
{
    m_pSandbox.reset();
    m_pData = nullptr;
}

// Replaces whatever was open before. m_pSandbox is assigned only at the very end, so after any
// failure the packer stays closed. A null geometry fails silently; the script and sandbox failures
// print an error, except when the export was cancelled.
bool CMeshPacker::Open(CTreeGeometry* pGeometry)
{
    Close();
    m_pGeometry = pGeometry;
    m_bCancelled = false;
    m_boxTreeExtents.SetEmpty();
    if (pGeometry == nullptr)
        return false;
    // The box goes through the same axis matrix that PackVertex passes for the vertices, so the
    // extents and positions a script receives share one space.
    m_boxTreeExtents = TransformGameBox(AccumulateBounds(pGeometry->RootBatch, nullptr), pGeometry->AxisMatrix);

    const std::string& strName = pGeometry->ExportSettings.MeshPacking;
    const QString strScript = FindMeshPackingScript(strName);
    QFile file(strScript);
    if (strScript.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        g_pSysApp->Print("<error> Could not open mesh packer \"%s\"\n", MakeConsoleSafeText(strName).c_str());
        return false;
    }
    // Decoded and encoded again: bytes that are no UTF-8 become U+FFFD.
    const std::string strText = QString::fromUtf8(file.readAll()).toStdString();

    auto pSandbox = std::make_unique<CLuaSandbox>(this, CLuaSandbox::eLibrariesAll, c_nMeshPackerMemoryCap);
    if (!pSandbox->IsOpen())
    {
        PrintLuaError("not enough memory");
        return false;
    }
    pSandbox->SetInstructionBudget(c_nMeshPackerBudget);
    // The cancel answer latches: once it is true the callback is not asked again, and later
    // PackVertex calls return early until the next Open. The lambda and the owner pointer both
    // hold this, so the packer must keep its address while the sandbox lives.
    pSandbox->SetPoll([this] {
        if (!m_bCancelled && m_fnCancelled && m_fnCancelled())
            m_bCancelled = true;
        return m_bCancelled;
    });
    std::string strError;
    // Running the chunk only defines process_vertex; the script's body first runs in PackVertex.
    if (!pSandbox->RunText(BuildVertexPackerChunk(strText), strName + ".lua", strError))
    {
        if (!m_bCancelled)
            PrintLuaError(strError);
        return false;
    }
    // Registered after the chunk, so the callbacks replace globals of the same names that the
    // chunk may have set.
    SMeshPackerCallbacks::Register(pSandbox->GetState());
    m_pSandbox = std::move(pSandbox);
    return true;
}

// Starts from a fresh record, so nothing from an earlier batch remains. Positions are sized before
// the cancel test, which leaves a cancelled pass with one zero position per vertex rather than a
// record of the wrong size.
void CMeshPacker::PackVertex(const STreeGeometryBatch& batch, SPackedData& sData)
{
    if (m_pSandbox == nullptr || m_pGeometry == nullptr)
        return;
    sData = SPackedData();
    const size_t nCount = batch.Vertices.size();
    sData.Positions.assign(4 * nCount, 0.0f);
    if (m_bCancelled)
        return;
    lua_State* pState = m_pSandbox->GetState();
    // The script can see this global during the pass, but the callbacks do not read it; they find
    // the record through m_pData.
    lua_pushlightuserdata(pState, &sData);
    lua_setglobal(pState, "SPackedData");
    m_pData = &sData;
    const float afExtents[6] = {m_boxTreeExtents.m_vecMin.x, m_boxTreeExtents.m_vecMin.y, m_boxTreeExtents.m_vecMin.z,
                                m_boxTreeExtents.m_vecMax.x, m_boxTreeExtents.m_vecMax.y, m_boxTreeExtents.m_vecMax.z};
    {
        CVertexPackerInputs inputs(pState);
        std::string strError;
        for (size_t l = 0; l < nCount; ++l)
        {
            // This is how the callbacks know which vertex they write to; process_vertex itself is
            // not given the index.
            sData.VertexIndex = uint32_t(l);
            // The function and its 25 arguments; a table needs one more slot while it is filled.
            if (!m_pSandbox->CheckStack(28))
            {
                PrintLuaError("stack overflow");
                break;
            }
            CLuaSandbox::PushRawGlobal(pState, "process_vertex");
            inputs.Push(m_pGeometry->AxisMatrix, batch.Vertices[l], uint32_t(batch.TypeCode), afExtents);
            // No results are taken, since the script answers through the callbacks. The first
            // failure ends the pass, giving one message per batch instead of one per vertex: if
            // vertex 40 of 100 fails, 0 to 39 stay packed and 40 to 99 hold the defaults.
            if (!m_pSandbox->Call(25, 0, strError))
            {
                if (!m_bCancelled)
                    PrintLuaError(strError);
                ClearPackedVertex(sData, l);
                break;
            }
        }
    }
    // The record belongs to the caller and may be gone after the return, so neither the packer nor
    // the script's globals may keep its address.
    m_pData = nullptr;
    lua_pushnil(pState);
    lua_setglobal(pState, "SPackedData");
}

// Returns an empty string when the record fits the batch, otherwise the first mismatch found as
// text.
std::string CheckPackedData(const SPackedData& sData, const STreeGeometryBatch& batch)
{
    const size_t nVertices = batch.Vertices.size();
    const size_t nPoints = batch.PointIndices.size();
    if (sData.Positions.size() != 4 * nVertices)
        return "the packed positions are not one per vertex";
    // An empty list passes: the script did not set that direction.
    const auto checkDirections = [&](const std::vector<float>& vecList, const char* szWhat) -> std::string {
        if (!vecList.empty() && vecList.size() != 4 * nVertices)
            return std::string("the packed ") + szWhat + " are not one per vertex";
        return {};
    };
    for (const auto& [pList, szWhat] : {std::pair{&sData.Normals, "normals"}, std::pair{&sData.Binormals, "binormals"},
                                        std::pair{&sData.Tangents, "tangents"}})
        if (std::string strReason = checkDirections(*pList, szWhat); !strReason.empty())
            return strReason;
    // Tested before the loops below because they use a set's index to look up its name for the
    // message.
    if (sData.UvSets.size() != sData.UvSetNames.size() || sData.ColorSets.size() != sData.ColorSetNames.size())
        return "the packed sets do not match their names";
    for (size_t i = 0; i < sData.UvSets.size(); ++i)
        if (sData.UvSets[i].size() != nVertices)
            return "the packed texture coordinates \"" + sData.UvSetNames[i] + "\" are not one per vertex";
    for (size_t i = 0; i < sData.ColorSets.size(); ++i)
        if (sData.ColorSets[i].Values.size() != 4 * nVertices)
            return "the packed colours \"" + sData.ColorSetNames[i] + "\" are not one per vertex";
    // PointIndices maps each point to a vertex, so its entries are bounded by the vertex count,
    // while a face's Points are bounded by the number of points.
    for (uint32_t uiVertex : batch.PointIndices)
        if (uiVertex >= nVertices)
            return "a point names a vertex the batch does not have";
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
        for (const SFace& sFace : vecFaces)
            for (int c = 0; c < 4; ++c)
            {
                // A -1 in either fourth index marks a triangle, and that corner is skipped. The
                // first three corners have no such exception: a -1 there is reported.
                const bool bCorner = c < 3 || (sFace.Points[3] != -1 && sFace.Vertices[3] != -1);
                if (bCorner && (sFace.Points[c] < 0 || size_t(sFace.Points[c]) >= nPoints || sFace.Vertices[c] < 0 ||
                                size_t(sFace.Vertices[c]) >= nVertices))
                    return "a face names a point or vertex the batch does not have";
            }
    return {};
}
