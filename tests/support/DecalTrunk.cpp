/*
 * Puts decals on a sample trunk and can save the result as a model file. WriteDecalTrunkModelFile
 * builds a kit on a document's model, AddTrunkDecals adds the generator and its material, and
 * AddSquareGridMesh supplies the cut-out mesh when the caller names none. Generator, material and
 * mesh are tied together by asset IDs, so the assets are made before the IDs are handed on.
 */
#include "DecalTrunk.h"

#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"

// n must be at least 1, since the coordinates are divided by it. With n = 8 each level has 81
// vertices and 128 triangles.
int32_t AddSquareGridMesh(CTreeModel& model, int n)
{
    std::string strName = "square grid";
    CAssets& assets = model.GetAssets();
    CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
    sMesh.Embedded = true;
    SMeshLod sLevel;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
        {
            SMeshVertex v;
            const float u = static_cast<float>(i) / static_cast<float>(n);
            const float w = static_cast<float>(j) / static_cast<float>(n);
            v.Position = OxaVec3(u - 0.5f, w - 0.5f, 0.0f);
            v.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
            v.Binormal = OxaVec3(0.0f, 1.0f, 0.0f);
            v.Tangent = OxaVec3(1.0f, 0.0f, 0.0f);
            v.TexCoord = OxaVec2(u, w);
            sLevel.Vertices.push_back(v);
            sLevel.Extents.ExpandToInclude(v.Position);
            sLevel.OrigExtents.ExpandToInclude(v.Position);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            // A row holds n + 1 vertices, so the vertex above a is a + n + 1. For n = 8, i = 2, j
            // = 1 the corners are a = 11, b = 12, c = 21, d = 20. Both triangles run
            // counter-clockwise seen from +z, in agreement with the normals.
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            sLevel.Indices.insert(sLevel.Indices.end(), {a, b, c, a, c, d});
        }
    sMesh.Lods.assign(3, sLevel);
    return sMesh.ID;
}

CGenerator* AddTrunkDecals(CSampleTreeKit& kit, int nCount, float fSize, int32_t nCutoutMesh)
{
    CGenerator* pDecals = kit.AddChildGenerator("Decal", kit.Trunk(), 2, nCount);
    if (pDecals == nullptr)
        return nullptr;
    kit.Set(pDecals, "Mesh:Scale:Absolute", fSize);
    kit.Set(pDecals, "Generation:First", 0.2f);
    kit.Set(pDecals, "Generation:Last", 0.5f);
    std::string strName = "decal";
    CAssets& assets = kit.Model().GetAssets();
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    // The ID is kept and the material looked up again by it below, so sMaterial is not used after
    // the mesh has been added.
    const int32_t nId = sMaterial.ID;
    const int32_t nMesh = nCutoutMesh != 0 ? nCutoutMesh : AddSquareGridMesh(kit.Model(), 8);
    assets.FindMaterial(nId)->CutoutMeshID = nMesh;
    auto* pList = dynamic_cast<OxaMultiProperty*>(pDecals->FindProperty("Mesh:Material"));
    // An empty list gets its first entry here; a list that already has entries has the first one
    // reused.
    if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
        return nullptr;
    kit.Model().RefreshMaterialReferences(true, true);
    pList->GetChildProperty(0, 0)->SetClampedInt(nId);
    // The results of the Set calls are not looked at one by one; a name the kit did not find turns
    // the answer to null here.
    return kit.GetErrors().empty() ? pDecals : nullptr;
}

bool WriteDecalTrunkModelFile(const std::string& strPath, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    kit.SpreadForViewing();
    const CGenerator* pDecals = AddTrunkDecals(kit, 1, 0.3f);
    // Cleared before the errors are gathered, because text left over from an earlier call would
    // count as a failure below.
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (pDecals == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}
