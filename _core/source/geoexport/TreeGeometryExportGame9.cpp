#include "geoexport/TreeGeometryExportGame9.h"

#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"


CTreeGeometryGameExporter9::CTreeGeometryGameExporter9()
{
    Register("gv9", this);
}

CTreeGeometryGameExporter9::~CTreeGeometryGameExporter9()
{
    Unregister("gv9", this);
}

void CTreeGeometryGameExporter9::ResetTreeWriter()
{
    m_treeWriter.Reset();
    m_treeWriter.m_vecLods.clear();
    m_treeWriter.m_vecCollisionObjects.clear();
    m_treeWriter.m_vecMaterials.clear();
    m_treeWriter.m_vecBones.clear();
    m_treeWriter.m_cTreeInfo.m_vecItems.clear();
    m_treeWriter.m_cTreeInfo.m_nSwapYZ = 0;
    m_treeWriter.m_cTreeInfo.m_fMetersPerUnit = 1.0f;
    m_treeWriter.m_cBillboardInfo = {};
    m_treeWriter.m_strTexturePacking.clear();
    m_treeWriter.m_nLightmapResolution = 0;
    for (float& f : m_treeWriter.m_boxBounds)
        f = 0.0f;
    m_mapMaterialIndex.clear();
    m_boxTreeExtents.SetEmpty();
    m_cCancel.Reset();
}

bool CTreeGeometryGameExporter9::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    m_pGeometry = pGeometry;
    return RunGameExport(pGeometry, strFilename, [this] { ResetTreeWriter(); }, [this] { return ExportSteps(); });
}

bool CTreeGeometryGameExporter9::ExportSteps()
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportSettings& sSettings = geometry.ExportSettings;
    m_treeWriter.m_nVersionMajor = 10;
    m_treeWriter.m_nVersionMinor = 1;
    GrovanithDataBuffer::SharedRecords::FillTreeInfo(m_treeWriter.m_cTreeInfo, geometry, g_pSysApp->GetSizeIndicator(),
                                GetGameTreeInfo(geometry.Model));

    if (!PrepareGameLevels(geometry, m_strFilename, m_cCancel))
        return false;
    GrovanithDataBuffer::SharedRecords::FillBillboardInfo(m_treeWriter.m_cBillboardInfo, sSettings);

    g_pSysApp->SetExportProgress("Packing textures", 0.0f);
    m_treeWriter.m_strTexturePacking = StripLeadingUnderscores(sSettings.TexturePacking);
    const bool bFlipBackside = GetGameFlipBacksideNormals(geometry.Model);
    // The packed files are written while the levels are made; the materials are listed before the save.
    CGameMaterialListing materials(geometry, m_strFilename, m_mapMaterialIndex,
                                   [](size_t nVisited, size_t nTotal)
                                   { g_pSysApp->SetExportProgress("Packing textures", float(nVisited) / float(nTotal)); });
    g_pSysApp->SetExportProgress("Packing textures", 1.0f);

    // The bounds come first: the wind branch positions are packed relative to them.
    m_boxTreeExtents = TransformGameBox(AccumulateBounds(geometry.RootBatch, m_cCancel.AsPoll()), geometry.AxisMatrix);
    if (m_boxTreeExtents.IsValid())
    {
        const float afBounds[6] = {m_boxTreeExtents.m_vecMin.x, m_boxTreeExtents.m_vecMin.y, m_boxTreeExtents.m_vecMin.z,
                                   m_boxTreeExtents.m_vecMax.x, m_boxTreeExtents.m_vecMax.y, m_boxTreeExtents.m_vecMax.z};
        std::copy(std::begin(afBounds), std::end(afBounds), m_treeWriter.m_boxBounds);
    }
    m_treeWriter.m_nLightmapResolution = uint32_t(geometry.LightmapResolution);
    GrovanithDataBuffer::GameEngine9::FillWindConfig(m_treeWriter.m_cWindConfig, GetGameWindConfig(geometry.Model), geometry.ExportScale());

    g_pSysApp->SetExportProgress("Exporting geometry", 0.0f);
    auto& vecLevels = geometry.RootBatch.Children;
    m_treeWriter.m_vecLods.reserve(vecLevels.size());
    for (size_t i = 0; i < vecLevels.size() && !m_cCancel.Poll(); ++i)
    {
        g_pSysApp->SetExportProgress("Exporting geometry", float(i) / float(vecLevels.size()));
        GrovanithDataBuffer::GameEngine9::CLodWriter& cLod = m_treeWriter.m_vecLods.emplace_back();
        if (vecLevels[i] != nullptr)
            AddBatchGeometry(*vecLevels[i], cLod);
    }
    // A cancelled export writes nothing: a file of the levels finished so far would replace the user's
    // previous export with an incomplete one.
    if (m_cCancel.IsCancelled())
        return false;
    GrovanithDataBuffer::SharedRecords::FillCollisionObjects(m_treeWriter.m_vecCollisionObjects, geometry);
    m_treeWriter.m_vecBones = ListGameBones(geometry);
    materials.FinishInto<GrovanithDataBuffer::GameEngine9::CMaterialWriter>(
        m_treeWriter.m_vecMaterials,
        [&geometry, bFlipBackside](GrovanithDataBuffer::GameEngine9::CMaterialWriter& cWriter, int32_t nId)
        {
            cWriter.m_bTwoSided = geometry.Materials.at(nId).TwoSided;
            cWriter.m_bFlipNormalsOnBackside = bFlipBackside;
        });
    const bool bSaved = m_treeWriter.Save(m_strFilename.c_str());
    g_pSysApp->SetExportProgress("Exporting geometry", 1.0f);
    return bSaved;
}

void CTreeGeometryGameExporter9::AddBatchGeometry(const STreeGeometryBatch& batch, GrovanithDataBuffer::GameEngine9::CLodWriter& cLod)
{
    AddGameBatchGeometry(batch, cLod, m_pGeometry->AxisMatrix, m_boxTreeExtents, m_mapMaterialIndex,
                         m_cCancel.AsPoll());
}

void CTreeGeometryGameExporter9::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert(
        {5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 31, 32, 33, 34, 35, 36, 37, 38});
}

// Registered before main, removed again at exit.
static CTreeGeometryGameExporter9 s_game9Exporter;
