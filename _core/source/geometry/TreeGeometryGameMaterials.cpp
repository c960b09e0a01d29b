// The game material side file (gvgmat) that the game exporters write beside their files: its header and one
// element per packed material.
#include "geoexport/GameExportFlow.h"
#include "geoexport/GameMaterialWriters.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaXMLFileWriter.h"

// Writes the game material XML in two steps that share one writer. The header opens the file and
// leaves its Materials element open, so that later WriteGameMaterial calls nest inside it and the
// caller has to end it. If opening fails, it returns false before any element is begun.
bool CTreeGeometry::WriteGameMaterialsHeader(OxaXMLFileWriter& writer, const std::string& strPath) const
{
    if (!writer.Open(strPath.c_str(), "Generated using Grovanith tools", false))
        return false;
    // Count is written ahead of the materials, so it is worked out by name here; WriteGameMaterial
    // has no such filter, and its caller must skip the same names.
    int nCount = 0;
    for (const auto& [nId, material] : Materials)
        nCount += IsGameListedMaterialName(material.Name, ExportSettings.GroupingLod) ? 1 : 0;
    writer.BeginElement("Materials");
    writer.AddAttribute("Count", nCount);
    writer.AddAttribute("Packer", ExportSettings.TexturePacking);
    return true;
}

void CTreeGeometry::WriteGameMaterial(OxaXMLFileWriter& writer, const CAssets::SMaterial& material,
                                      const std::vector<SPackedTexture>& vecPacked, bool bBillboard) const
{
    writer.BeginElement("Material");
    writer.AddAttribute("ID", material.ID);
    writer.AddAttribute("Name", material.Name);
    writer.AddAttribute("TwoSided", material.TwoSided ? 1 : 0);
    writer.AddAttribute("UserData", material.UserData);
    // Both blend modes, 1 and 2, come out as 1.
    writer.AddAttribute("VertexOpacity", ExportSettings.IncludeVertexBlends != 0 ? 1 : 0);
    writer.AddAttribute("FlipNormalsOnBackside", GetGameFlipBacksideNormals(Model) ? 1 : 0);
    if (bBillboard)
        writer.AddAttribute("Billboard", 1);
    for (size_t n = 0; n < vecPacked.size(); ++n)
    {
        const SPackedTexture& packed = vecPacked[n];
        if (!packed.Used)
            continue;
        writer.BeginElement("Map");
        // The slot's place in vecPacked, not a running number: with only slots 0 and 2 used, the
        // maps get 0 and 2.
        writer.AddAttribute("Index", int(n));
        // A used slot without a file carries one constant colour instead.
        if (!packed.File.empty())
            writer.AddAttribute("File", packed.File);
        else
        {
            writer.AddAttribute("ColorR", double(packed.Color[0]));
            writer.AddAttribute("ColorG", double(packed.Color[1]));
            writer.AddAttribute("ColorB", double(packed.Color[2]));
            writer.AddAttribute("ColorA", double(packed.Color[3]));
        }
        writer.EndElement();
    }
    writer.EndElement();
}
