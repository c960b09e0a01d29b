#include "BranchMeshTube.h"

#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"

#include <cmath>
#include <numbers>

int32_t AddTubeMesh(CTreeModel& model, int nSides, int nRings, float fBaseRadius, float fTipRadius, float fLength)
{
    std::string strName = "tube";
    CAssets& assets = model.GetAssets();
    CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
    sMesh.Embedded = true;
    SMeshLod sLevel;
    const float fSlope = (fBaseRadius - fTipRadius) / fLength;
    for (int j = 0; j <= nRings; ++j)
    {
        const float t = static_cast<float>(j) / static_cast<float>(nRings);
        const float r = fBaseRadius + (fTipRadius - fBaseRadius) * t;
        for (int i = 0; i <= nSides; ++i)
        {
            const float theta = static_cast<float>(i % nSides) / static_cast<float>(nSides) * 2.0f *
                                std::numbers::pi_v<float>;
            SMeshVertex v;
            v.Position = OxaVec3(r * std::cos(theta), fLength * t, r * std::sin(theta));
            v.Normal = OxaVec3(std::cos(theta), fSlope, std::sin(theta)).Normalized();
            v.Tangent = OxaVec3(-std::sin(theta), 0.0f, std::cos(theta));
            v.Binormal = Cross(v.Normal, v.Tangent);
            v.TexCoord = OxaVec2(static_cast<float>(i) / static_cast<float>(nSides), t);
            v.SecondTexCoord = v.TexCoord;
            sLevel.Vertices.push_back(v);
        }
    }
    // Counter-clockwise seen from outside.
    const int nRow = nSides + 1;
    for (int j = 0; j < nRings; ++j)
        for (int i = 0; i < nSides; ++i)
        {
            const int a = j * nRow + i, b = a + 1, c = a + nRow, d = b + nRow;
            sLevel.Indices.insert(sLevel.Indices.end(), {a, c, b, b, c, d});
        }
    float fFarthest = 0.0f;
    for (const SMeshVertex& v : sLevel.Vertices)
    {
        sLevel.Extents.ExpandToInclude(v.Position);
        sLevel.OrigExtents.ExpandToInclude(v.Position);
        fFarthest = std::max(fFarthest, v.Position.Length());
    }
    for (const SMeshVertex& v : sLevel.Vertices)
        sLevel.VertexDistances.push_back(v.Position.Length() / fFarthest);
    sMesh.Lods.assign(1, sLevel);
    return sMesh.ID;
}

int32_t UseTubeMaterial(CSampleTreeKit& kit, CGenerator* pGenerator, int32_t nMesh)
{
    std::string strName = "tube";
    CAssets& assets = kit.Model().GetAssets();
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    const int32_t nId = sMaterial.ID;
    const int32_t nTube = nMesh != 0 ? nMesh : AddTubeMesh(kit.Model());
    assets.FindMaterial(nId)->CutoutMeshID = nTube;
    auto* pList = dynamic_cast<OxaMultiProperty*>(pGenerator->FindProperty("Mesh:Material"));
    if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
        return -1;
    // The choice keeps only values its options hold: offer the new material first.
    kit.Model().RefreshMaterialReferences(true, true);
    pList->GetChildProperty(0, 0)->SetClampedInt(nId);
    return nId;
}

CGenerator* AddBranchMeshes(CSampleTreeKit& kit, CGenerator* pParent, int32_t nMesh)
{
    CGenerator* pMeshes = kit.AddChildGenerator("BranchMesh", pParent, 2, 1);
    if (pMeshes == nullptr || UseTubeMaterial(kit, pMeshes, nMesh) < 0)
        return nullptr;
    return kit.GetErrors().empty() ? pMeshes : nullptr;
}

bool WriteBranchMeshTreeModelFile(const std::string& strPath, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Small(), document.GetModel());
    kit.SpreadForViewing();
    const CGenerator* pMeshes = AddBranchMeshes(kit, kit.Branches());
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (pMeshes == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}
