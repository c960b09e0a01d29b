/*
 * Turns a tree geometry into one runtime-SDK file, built up in m_treeWriter and written in a
 * single save at the end. Control runs from Export through ExportSteps and
 * ExportWithTexturePacker, which fill the tree-wide records, to ExportLevelsAndSave, which packs
 * the levels one by one through the loaded vertex-packer program. One static object serves every
 * export, so the tables, the packer state and the error flag live in members and have to be reset
 * between exports. Failures travel as false results or through m_bLuaError, which the level
 * packing sets instead of returning a value.
 */
#include "geoexport/TreeGeometryExportCustomGame.h"

#include "geoexport/ExportFileNames.h"
#include "geoexport/RuntimeSdkLevelPacking.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/SdkUserData.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "scripts/LuaSandbox.h"

#include <algorithm>

CTreeGeometryCustomGameExporter::CTreeGeometryCustomGameExporter()
{
    // The key has to stay the same text as GetExtension's answer and the key the destructor
    // removes.
    Register("gvsdk", this);
}

CTreeGeometryCustomGameExporter::~CTreeGeometryCustomGameExporter()
{
    Unregister("gvsdk", this);
}

void CTreeGeometryCustomGameExporter::ResetTables()
{
    // Closed before the rest because the sandbox holds a pointer to m_sPackerState, which is reset
    // further down.
    CloseVertexPacker();
    GrovanithDataBuffer::GrovanithSDK::CTreeWriter& w = m_treeWriter;
    w.Reset();
    // These numbers only stand until ExportWithTexturePacker replaces 8.2 with 10.1.
    w.m_nVersionMajor = 8;
    w.m_nVersionMinor = 2;
    w.m_strUserData.clear();
    std::fill(std::begin(w.m_boxBounds), std::end(w.m_boxBounds), 0.0f);
    w.m_cTreeInfo.m_nSwapYZ = 0;
    w.m_cTreeInfo.m_fMetersPerUnit = 1.0f;
    w.m_cTreeInfo.m_vecItems.clear();
    w.m_nLightmapResolution = 0;
    w.m_vecMaterials.clear();
    w.m_vecCollisionObjects.clear();
    w.m_vecBones.clear();
    w.m_strVertexPackerName.clear();
    w.m_strVertexPackerDescriptor.clear();
    // LoadVertexPacker appends its attributes without clearing the list, so a second export would
    // otherwise list those of the first one as well.
    w.m_vecVertexAttributes.clear();
    w.m_strBillboardPackerName.clear();
    w.m_strBillboardPackerDescriptor.clear();
    w.m_vecBillboardAttributes.clear();
    w.m_strTexturePacking.clear();
    w.m_strTexturePackingDescriptor.clear();
    w.m_cBillboardInfo = {};
    w.m_vecLodInfos.clear();
    w.m_vecLodData.clear();
    m_mapMaterialIndex.clear();
    m_boxTreeExtents.SetEmpty();
    m_vecPackerStreams.clear();
    m_bForce32bitIndices = false;
    m_bLuaError = false;
    m_strLuaError.clear();
    m_sPackerState.ResetForLevel();
    m_cCancel.Reset();
}

bool CTreeGeometryCustomGameExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    // Set before the steps run, since they reach the geometry through this member. It is cleared
    // afterwards so that no pointer to the caller's geometry outlives the export; LoadVertexPacker
    // answers false while it is null.
    m_pGeometry = pGeometry;
    const bool bResult =
        RunGameExport(pGeometry, strFilename, [this] { ResetTables(); }, [this] { return ExportSteps(); });
    m_pGeometry = nullptr;
    return bResult;
}

bool CTreeGeometryCustomGameExporter::LoadTexturePacker(OxaMasterXMLInterface& xmlTexturePacker) const
{
    const std::string& strName = m_pGeometry->ExportSettings.TexturePacking;
    // A name reaching out of the folder is refused like a missing description.
    if (IsPlainFileName(strName) &&
        xmlTexturePacker.LoadFile(g_pSysApp->GetTexturePackingDir() + "/" + strName + ".xml") &&
        xmlTexturePacker.GetRootName() == "GrovanithTexturePacker")
        return true;
    if (!g_pSysApp->IsStateFlagSet())
        g_pSysApp->Print("Could not load texture packer %s\n", strName.c_str());
    return false;
}

bool CTreeGeometryCustomGameExporter::ExportSteps()
{
    OxaMasterXMLInterface xmlTexturePacker;
    if (!LoadTexturePacker(xmlTexturePacker))
        return false;
    // The result is kept instead of returned at once, so that a failure at any later step still
    // comes past the error message and the closing of the packer.
    const bool bResult = ExportWithTexturePacker(xmlTexturePacker);
    // A cancel that stopped the program is no program error.
    if (m_bLuaError && m_pSandbox != nullptr && !m_cCancel.IsCancelled())
        g_pSysApp->Print("<error> LUA: %s\n", MakeConsoleSafeText(m_strLuaError).c_str());
    CloseVertexPacker();
    return bResult;
}

bool CTreeGeometryCustomGameExporter::ExportWithTexturePacker(const OxaMasterXMLInterface& xmlTexturePacker)
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportSettings& sSettings = geometry.ExportSettings;
    m_treeWriter.m_nVersionMajor = 10;
    m_treeWriter.m_nVersionMinor = 1;
    m_treeWriter.m_strUserData = GetSdkUserData(geometry.Model != nullptr ? geometry.Model->m_pRootNode : nullptr);
    GrovanithDataBuffer::SharedRecords::FillTreeInfo(m_treeWriter.m_cTreeInfo, geometry, g_pSysApp->GetSizeIndicator(),
                                                     GetGameTreeInfo(geometry.Model));
    m_treeWriter.m_strTexturePacking = StripLeadingUnderscores(sSettings.TexturePacking);
    m_treeWriter.m_strTexturePackingDescriptor = xmlTexturePacker.SaveToString();

    // Loading the ordinary packer this early makes a missing descriptor or a program that does not
    // compile end the export before any level is prepared or texture packed.
    if (!LoadVertexPacker(false) || m_bLuaError)
        return false;
    if (!PrepareGameLevels(geometry, m_strFilename, m_cCancel))
        return false;
    // Has to be filled before ExportLevelsAndSave, which reads m_bBillboards from it to decide
    // whether the last level needs the billboard packer.
    GrovanithDataBuffer::SharedRecords::FillBillboardInfo(m_treeWriter.m_cBillboardInfo, sSettings);

    // The material listing is made ahead of the levels because it is given m_mapMaterialIndex,
    // where AppendBatchTriangles looks up each draw record's material. A material ID that is not
    // in the map gets index 0.
    g_pSysApp->SetExportProgress("Packing textures", 0.0f);
    // The packed files are written while the levels are made; the materials are listed before the save.
    CGameMaterialListing materials(geometry, m_strFilename, m_mapMaterialIndex,
                                   [](size_t nVisited, size_t nTotal)
                                   { g_pSysApp->SetExportProgress("Packing textures", float(nVisited) / float(nTotal)); });
    g_pSysApp->SetExportProgress("Packing textures", 1.0f);

    m_treeWriter.m_nLightmapResolution = uint32_t(geometry.LightmapResolution);
    GrovanithDataBuffer::GrovanithSDK::FillWindConfig(m_treeWriter.m_cWindConfig, GetGameWindConfig(geometry.Model),
                                                      geometry.ExportScale());

    g_pSysApp->SetExportProgress("Exporting geometry", 0.0f);
    const bool bResult = ExportLevelsAndSave(materials);
    g_pSysApp->SetExportProgress("Exporting geometry", 1.0f);
    return bResult;
}

// Makes one level from each child of the root batch, in order, then adds bounds, collision
// objects, bones and materials. The file is saved only by the last statement, so every earlier
// return leaves without saving.
bool CTreeGeometryCustomGameExporter::ExportLevelsAndSave(CGameMaterialListing& materials)
{
    CTreeGeometry& geometry = *m_pGeometry;
    const auto& vecLevels = geometry.RootBatch.Children;
    m_treeWriter.m_vecLodInfos.reserve(vecLevels.size());
    m_treeWriter.m_vecLodData.reserve(vecLevels.size());
    // Every process_vertex call gets the tree's box; with no vertex at all it stays empty and the file's
    // bounds stay six zeros.
    m_boxTreeExtents = TransformGameBox(AccumulateBounds(geometry.RootBatch, m_cCancel.AsPoll()), geometry.AxisMatrix);

    const bool bBillboardLevel = m_treeWriter.m_cBillboardInfo.m_bBillboards;
    // Stands in for a null child, which thus still gets its entry in both level tables and keeps
    // later levels at their own index.
    static const STreeGeometryBatch s_emptyLevel;
    for (size_t i = 0; i < vecLevels.size(); ++i)
    {
        // A cancelled export writes nothing: a file of the levels finished so far would replace the user's
        // previous export with an incomplete one.
        if (m_cCancel.Poll() || m_bLuaError)
            return false;
        g_pSysApp->SetExportProgress("Exporting geometry", float(i) / float(vecLevels.size()));
        // The billboard level is the last one: with four levels, 0 to 2 use the ordinary packer
        // and 3 the billboard packer. Both packers stay recorded in the file, as their names,
        // descriptors and attributes go to separate fields.
        if (bBillboardLevel && i + 1 == vecLevels.size())
        {
            // Drops the per-thread states along with the sandbox. The parallel packing reuses any
            // thread state it finds, so one left open would run the ordinary program on the
            // billboard level.
            CloseVertexPacker();
            // Without its packer the file would claim a billboard level it lacks.
            if (!LoadVertexPacker(true) || m_bLuaError)
                return false;
        }
        ExportLevelOfDetail(int(i), vecLevels[i] != nullptr ? *vecLevels[i] : s_emptyLevel);
    }
    // The check at the top of the loop does not see what happened in the last level, and
    // ExportLevelOfDetail returns nothing, so a failure or cancel there is caught here.
    if (m_bLuaError || m_cCancel.IsCancelled())
        return false;

    if (m_boxTreeExtents.IsValid())
    {
        const float afBounds[6] = {m_boxTreeExtents.m_vecMin.x, m_boxTreeExtents.m_vecMin.y, m_boxTreeExtents.m_vecMin.z,
                                   m_boxTreeExtents.m_vecMax.x, m_boxTreeExtents.m_vecMax.y, m_boxTreeExtents.m_vecMax.z};
        std::copy(std::begin(afBounds), std::end(afBounds), m_treeWriter.m_boxBounds);
    }
    GrovanithDataBuffer::SharedRecords::FillCollisionObjects(m_treeWriter.m_vecCollisionObjects, geometry);
    m_treeWriter.m_vecBones = ListBones();
    materials.FinishInto<GrovanithDataBuffer::GrovanithSDK::CMaterialWriter>(m_treeWriter.m_vecMaterials, nullptr);
    return m_treeWriter.Save(m_strFilename.c_str());
}

std::vector<GrovanithDataBuffer::GrovanithSDK::SBone> CTreeGeometryCustomGameExporter::ListBones() const
{
    std::vector<GrovanithDataBuffer::GrovanithSDK::SBone> vecBones;
    const std::map<int32_t, STreeGeometrySpine>& mapSpines = m_pGeometry->Spines;
    for (const GrovanithDataBuffer::SharedRecords::SBone& sShared : ListGameBones(*m_pGeometry))
    {
        GrovanithDataBuffer::GrovanithSDK::SBone& sBone = vecBones.emplace_back();
        sBone.m_uiId = sShared.m_uiId;
        // A parent without a spine becomes 0: if a bone names parent 7 and Spines has no key 7, it
        // is written with parent 0. The casts are needed because the map is keyed by signed IDs
        // while the records hold unsigned ones.
        sBone.m_uiParentId = mapSpines.count(int32_t(sShared.m_uiParentId)) != 0 ? sShared.m_uiParentId : 0u;
        std::copy(std::begin(sShared.m_vecStart), std::end(sShared.m_vecStart), sBone.m_vecStart);
        std::copy(std::begin(sShared.m_vecEnd), std::end(sShared.m_vecEnd), sBone.m_vecEnd);
        sBone.m_fRadius = sShared.m_fRadius;
        // The shared record is not used for the mass, which comes from the spine itself. at()
        // throws for an unknown ID, so every bone listed must have its entry in Spines.
        sBone.m_fMass = mapSpines.at(int32_t(sShared.m_uiId)).Mass;
    }
    return vecBones;
}

void CTreeGeometryCustomGameExporter::ExportLevelOfDetail(int nLevel, const STreeGeometryBatch& batch)
{
    // Packing adds one entry per vertex to g_vecVertexBatchChoices, so each level has to start
    // from a reset state for the entries to match its own vertices.
    m_sPackerState.ResetForLevel();
    GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo = m_treeWriter.m_vecLodInfos.emplace_back();
    GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData = m_treeWriter.m_vecLodData.emplace_back();
    // Info and data streams are created in the packer's stream order because WritePackedVertex
    // finds a stream's data by that same index. A level without vertices gets its streams too.
    for (const SVertexPackerStream& sStream : m_vecPackerStreams)
    {
        GrovanithDataBuffer::GrovanithSDK::CVertexStreamInfoWriter& cStreamInfo = cInfo.m_vecStreamInfos.emplace_back();
        cStreamInfo.m_strName = sStream.m_strName;
        cStreamInfo.m_uiStride = uint32_t(sStream.m_nStride);
        GrovanithDataBuffer::GrovanithSDK::CVertexStreamDataWriter& cStreamData = cData.m_vecStreamData.emplace_back();
        cStreamData.m_strName = sStream.m_strName;
        cStreamData.m_uiStride = uint32_t(sStream.m_nStride);
    }
    PackBatchVertices(batch, cInfo, cData);
    // After a failure the choices may cover fewer vertices than the streams hold, so the steps
    // below are skipped; the caller then gives up the export.
    if (m_bLuaError)
        return;
    // The order matters: regrouping takes the choices, which follow the vertices as packed, so it
    // runs before compaction changes them. Narrowing comes last, once the vertex numbers are
    // final; until then each index takes 4 bytes.
    GrovanithDataBuffer::GrovanithSDK::RegroupDrawRecords(cInfo, cData, m_sPackerState.g_vecVertexBatchChoices);
    GrovanithDataBuffer::GrovanithSDK::CompactVertexStreams(cInfo, cData);
    GrovanithDataBuffer::GrovanithSDK::NarrowIndices(cData, m_bForce32bitIndices);
}

void CTreeGeometryCustomGameExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    // Only adds to the set, so options the caller already collected stay in it.
    setOptions.insert({5,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                       24, 25, 26, 28, 31, 32, 33, 34, 35, 36, 37, 38, 57, 58});
}

// Registered before main, removed again at exit.
static CTreeGeometryCustomGameExporter s_customGameExporter;
