// The game twin of the raw XML exporter: the levels of detail chosen for a game, packed materials, the wind
// set-up, collision objects, bones and branch spines.
#include "geoexport/TreeGeometryExportRaw.h"

#include "document/TreeDocument.h"
#include "geoexport/ExportSpace.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/GameMaterialWriters.h"
#include "geoexport/RawXmlDocument.h"
#include "geometry/TreeGeometry.h"
#include "nodes/core/FrameVertex.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace RawXmlGame
{
constexpr const char* c_szPackingText = "Packing textures";
constexpr const char* c_szGeometryText = "Exporting geometry";

const char* const c_aszChannelNames[12] = {"Color",    "Opacity",          "Normal",           "Gloss",
                                           "Specular", "Metallic",         "SubsurfaceColor",  "SubsurfaceAmount",
                                           "AO",       "Height",           "Custom",           "Custom2"};

// Whether the game document lists the material under the level choice: billboard materials with the billboard
// level (2 and 3), the others unless only the billboard is kept (3).
bool ListsMaterial(const CAssets::SMaterial& material, int32_t nGroupingLod)
{
    return IsGameListedMaterialName(material.Name, nGroupingLod);
}

void WriteGameMaterial(CRawXmlDocument& document, CTreeGeometry& geometry, const CAssets::SMaterial& material,
                       const std::string& strFilename)
{
    OxaXMLFileWriter& w = document.Writer();
    w.BeginElement("Material");
    w.AddAttribute("ID", material.ID < 1 ? 0 : material.ID);
    w.AddAttribute("Name", material.Name);
    w.AddAttribute("TwoSided", material.TwoSided ? 1 : 0);
    w.AddAttribute("UserData", material.UserData);
    w.AddAttribute("VertexOpacity", geometry.ExportSettings.IncludeVertexBlends != 0 ? 1 : 0);
    std::vector<SPackedTexture> vecPacked;
    if (geometry.PackTextures(material, strFilename, vecPacked, 0))
        for (size_t j = 0; j < vecPacked.size(); ++j)
        {
            const SPackedTexture& packed = vecPacked[j];
            if (!packed.Used)
                continue;
            w.BeginElement("Map");
            w.AddAttribute("Index", int(j));
            if (!packed.File.empty())
                w.AddAttribute("File", packed.File);
            else
            {
                w.AddAttribute("ColorR", double(packed.Color[0]));
                w.AddAttribute("ColorG", double(packed.Color[1]));
                w.AddAttribute("ColorB", double(packed.Color[2]));
                w.AddAttribute("ColorA", double(packed.Color[3]));
            }
            w.EndElement();
        }
    // The source images of the material's channels, for engines that repack them.
    w.BeginElement("SourceAssets");
    for (int c = 0; c < 12; ++c)
    {
        const std::string& strSource = material.Maps[c].TexFilename;
        if (strSource.empty())
            continue;
        w.BeginElement("Map");
        w.AddAttribute("Name", std::string(c_aszChannelNames[c]));
        w.AddAttribute("Source", strSource);
        w.EndElement();
    }
    w.EndElement();
    w.EndElement();
}
} // namespace RawXmlGame

using namespace RawXmlGame;

CTreeGeometryRawExporterGame::CTreeGeometryRawExporterGame()
{
    Register("xml", this);
}

CTreeGeometryRawExporterGame::~CTreeGeometryRawExporterGame()
{
    Unregister("xml", this);
}

bool CTreeGeometryRawExporterGame::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    if (pGeometry == nullptr)
        return FailMissingGameGeometry(strFilename);
    CTreeGeometry& geometry = *pGeometry;
    const SExportSettings& sSettings = geometry.ExportSettings;
    const int32_t nGroupingLod = sSettings.GroupingLod;
    CRawXmlDocument document(geometry, false);
    // The levels: a billboard level that cannot be made fails with its error line and no file.
    if (!PrepareGameLevels(geometry, strFilename, document.Cancel()))
        return false;
    if (!document.Open(strFilename))
        return ReportRawXmlWriteFailure(strFilename);
    g_pSysApp->SetExportProgress(c_szPackingText, 0.0f);
    // The active tree window's document path, written even when it is empty; none without a window.
    CTreeDocument* pTreeDocument = g_pSysApp->GetActiveTreeDocument();
    const std::string strSource = pTreeDocument != nullptr ? pTreeDocument->GetFilePath() : std::string();
    document.BeginRoot(pTreeDocument != nullptr ? &strSource : nullptr);
    const auto cancelled = [&document] {
        if (!document.PollCancel())
            return false;
        document.Discard();
        return true;
    };

    OxaXMLFileWriter& w = document.Writer();
    {
        int nCount = 0;
        int n = 0;
        const float fMaterials = float(std::max<size_t>(geometry.Materials.size(), 1));
        for (const auto& [nId, material] : geometry.Materials)
        {
            g_pSysApp->SetExportProgress(c_szPackingText, float(n++) / fMaterials);
            nCount += ListsMaterial(material, nGroupingLod) ? 1 : 0;
        }
        w.BeginElement("Materials");
        w.AddAttribute("Count", nCount);
        for (const auto& [nId, material] : geometry.Materials)
        {
            if (!ListsMaterial(material, nGroupingLod))
                continue;
            WriteGameMaterial(document, geometry, material, strFilename);
            if (cancelled())
                return false;
        }
        w.EndElement();
    }
    if (sSettings.IncludeLeafReferences)
        document.WriteRawMeshes();
    if (cancelled())
        return false;
    document.WriteRawWind(GetGameWindConfig(geometry.Model));
    if (cancelled())
        return false;

    g_pSysApp->SetExportProgress(c_szGeometryText, 0.0f);
    {
        // The distances at which an engine switches levels, from the size of the whole tree.
        const OxaBox& box = geometry.Bounds[1];
        float afMin[3];
        float afMax[3];
        TransformExportPoint(geometry.AxisMatrix, &box.m_vecMin.x, afMin);
        TransformExportPoint(geometry.AxisMatrix, &box.m_vecMax.x, afMax);
        const float fDistance = std::sqrt((afMax[0] - afMin[0]) * (afMax[0] - afMin[0]) +
                                          (afMax[1] - afMin[1]) * (afMax[1] - afMin[1]) +
                                          (afMax[2] - afMin[2]) * (afMax[2] - afMin[2]));
        const std::pair<float, float> pairLod{2.0f * fDistance, 8.0f * fDistance};
        document.BeginObjects(box, &pairLod);
    }
    const auto& vecLevels = geometry.RootBatch.Children;
    for (size_t i = 0; i < vecLevels.size(); ++i)
    {
        if (cancelled())
            return false;
        g_pSysApp->SetExportProgress(c_szGeometryText, float(i) / float(vecLevels.size()));
        document.WriteRawObject(*vecLevels[i], nullptr, true, true);
    }
    if (document.IsCancelled())
    {
        document.Discard();
        return false;
    }
    w.EndElement();
    g_pSysApp->SetExportProgress(c_szGeometryText, 1.0f);

    w.BeginElement("CollisionObjects");
    w.AddAttribute("Count", int(geometry.CollisionObjects.size()));
    for (const STreeGeometryCollision& collision : geometry.CollisionObjects)
    {
        float fDistanceSquared = 0.0f;
        for (int c = 0; c < 3; ++c)
            fDistanceSquared += (collision.Pos2[c] - collision.Pos1[c]) * (collision.Pos2[c] - collision.Pos1[c]);
        w.BeginElement("CollisionObject");
        w.AddAttribute("Type", std::string(fDistanceSquared < 0.00001f ? "Sphere" : "Capsule"));
        w.AddAttribute("Pos1X", double(collision.Pos1[0]));
        w.AddAttribute("Pos1Y", double(collision.Pos1[1]));
        w.AddAttribute("Pos1Z", double(collision.Pos1[2]));
        w.AddAttribute("Pos2X", double(collision.Pos2[0]));
        w.AddAttribute("Pos2Y", double(collision.Pos2[1]));
        w.AddAttribute("Pos2Z", double(collision.Pos2[2]));
        w.AddAttribute("Radius", double(collision.Radius));
        w.AddAttribute("UserData", collision.UserData);
        w.EndElement();
    }
    w.EndElement();

    document.WriteRawBones();

    w.BeginElement("Spines");
    const float fScale = sSettings.TransformScale;
    for (const std::unique_ptr<STreeGeometryItem>& pItem : geometry.Items)
    {
        const STreeGeometryItem& item = *pItem;
        if (item.Lod != 0 || (item.Kind != eTreeGeometryBranches && item.Kind != eTreeGeometrySubDivBranches) ||
            item.SpinePoints == nullptr)
            continue;
        const std::vector<SFrameVertex>& vecPoints = *item.SpinePoints;
        std::vector<std::array<float, 3>> vecPositions(vecPoints.size());
        for (size_t i = 0; i < vecPoints.size(); ++i)
        {
            float afOut[3];
            TransformExportPoint(geometry.AxisMatrix, &vecPoints[i].m_vecPosition.x, afOut);
            vecPositions[i] = {afOut[0], afOut[1], afOut[2]};
        }
        w.BeginElement("Spine");
        w.AddAttribute("Count", int(vecPoints.size()));
        document.WriteRealList("X", vecPositions.size(), [&](size_t i) { return vecPositions[i][0]; });
        document.WriteRealList("Y", vecPositions.size(), [&](size_t i) { return vecPositions[i][1]; });
        document.WriteRealList("Z", vecPositions.size(), [&](size_t i) { return vecPositions[i][2]; });
        document.WriteRealList("Radius", vecPoints.size(), [&](size_t i) { return vecPoints[i].m_fRadius * fScale; });
        w.EndElement();
    }
    w.EndElement();

    if (!document.Finish())
        return ReportRawXmlWriteFailure(strFilename);
    g_pSysApp->SetExportProgress(c_szPackingText, 1.0f);
    return true;
}

void CTreeGeometryRawExporterGame::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert(
        {5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 31, 32, 33, 34, 35, 36, 37, 38});
}

// Registered before main, removed again at exit.
static CTreeGeometryRawExporterGame s_rawGameExporter;
