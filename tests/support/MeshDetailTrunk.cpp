#include "MeshDetailTrunk.h"

#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"

#include <cmath>
#include <numbers>

int32_t AddCupMesh(CTreeModel& model, int nSlices, int nRings)
{
    std::string strName = "cup";
    CAssets& assets = model.GetAssets();
    CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
    sMesh.Embedded = true;
    SMeshLod sLevel;
    // Ring j at elevation phi = j / nRings x 90 degrees; the top is one vertex.
    for (int j = 0; j < nRings; ++j)
    {
        const float phi = static_cast<float>(j) / static_cast<float>(nRings) * 0.5f * std::numbers::pi_v<float>;
        for (int i = 0; i < nSlices; ++i)
        {
            const float theta = static_cast<float>(i) / static_cast<float>(nSlices) * 2.0f * std::numbers::pi_v<float>;
            SMeshVertex v;
            const OxaVec3 d(std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta));
            v.Position = OxaVec3(c_fCupRadius * d.x, c_fCupHeight * d.y, c_fCupRadius * d.z);
            v.Normal = d;
            v.Tangent = OxaVec3(-std::sin(theta), 0.0f, std::cos(theta));
            v.Binormal = Cross(v.Normal, v.Tangent);
            v.TexCoord = OxaVec2(static_cast<float>(i) / static_cast<float>(nSlices),
                                 static_cast<float>(j) / static_cast<float>(nRings));
            sLevel.Vertices.push_back(v);
        }
    }
    SMeshVertex top;
    top.Position = OxaVec3(0.0f, c_fCupHeight, 0.0f);
    top.Normal = OxaVec3(0.0f, 1.0f, 0.0f);
    top.Tangent = OxaVec3(1.0f, 0.0f, 0.0f);
    top.Binormal = OxaVec3(0.0f, 0.0f, -1.0f);
    top.TexCoord = OxaVec2(0.5f, 1.0f);
    sLevel.Vertices.push_back(top);
    const int nTop = nRings * nSlices;
    // Counter-clockwise seen from outside.
    for (int j = 0; j < nRings; ++j)
        for (int i = 0; i < nSlices; ++i)
        {
            const int a = j * nSlices + i;
            const int b = j * nSlices + (i + 1) % nSlices;
            if (j + 1 == nRings)
            {
                sLevel.Indices.insert(sLevel.Indices.end(), {a, nTop, b});
                continue;
            }
            const int c = a + nSlices;
            const int d = b + nSlices;
            sLevel.Indices.insert(sLevel.Indices.end(), {a, c, b, b, c, d});
        }
    for (const SMeshVertex& v : sLevel.Vertices)
    {
        sLevel.Extents.ExpandToInclude(v.Position);
        sLevel.OrigExtents.ExpandToInclude(v.Position);
    }
    sMesh.Lods.assign(3, sLevel);
    return sMesh.ID;
}

CGenerator* AddTrunkMeshDetails(CSampleTreeKit& kit, int nCount, float fSize, int32_t nMesh)
{
    CGenerator* pDetails = kit.AddChildGenerator("MeshDetail", kit.Trunk(), 2, nCount);
    if (pDetails == nullptr)
        return nullptr;
    kit.Set(pDetails, "Mesh:Scale:Absolute", fSize);
    kit.Set(pDetails, "Generation:First", 0.2f);
    kit.Set(pDetails, "Generation:Last", 0.5f);
    std::string strName = "mesh detail";
    CAssets& assets = kit.Model().GetAssets();
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    const int32_t nId = sMaterial.ID;
    const int32_t nCup = nMesh != 0 ? nMesh : AddCupMesh(kit.Model());
    assets.FindMaterial(nId)->CutoutMeshID = nCup;
    auto* pList = dynamic_cast<OxaMultiProperty*>(pDetails->FindProperty("Mesh:Material"));
    if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
        return nullptr;
    kit.Model().RefreshMaterialReferences(true, true);
    pList->GetChildProperty(0, 0)->SetClampedInt(nId);
    return kit.GetErrors().empty() ? pDetails : nullptr;
}

bool WriteMeshDetailTrunkModelFile(const std::string& strPath, std::string& strError, int nCount, float fSize)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    kit.SpreadForViewing();
    const CGenerator* pDetails = AddTrunkMeshDetails(kit, nCount, fSize);
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (pDetails == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}
