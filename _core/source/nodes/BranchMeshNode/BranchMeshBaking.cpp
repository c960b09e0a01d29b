// The branch mesh node's buttons: baking the stitches below a mesh into maps of the mesh's own texture layout, and
// making a material of the baked maps; with them the reset of the node's lightmap weight and its default curve.
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/StitchBaking.h"
#include "model/TreeModel.h"
#include "nodes/ConversionToolsNode/MaterialFromMaps.h"
#include "nodes/core/PresetCurves.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

namespace
{
constexpr const char* c_szBakeMapsOneAtATime =
    "<alert> This operation must be done one mesh at a time.  Please go into 'node' mode, select a mesh, and then "
    "generate the maps for it.";
constexpr const char* c_szBakeMaterialOneAtATime =
    "<alert> This operation must be done one mesh at a time.  Please go into 'node' mode, select a mesh, and then "
    "generate the materials for it.";

OxaProperty* GeneratorRecord(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)] : nullptr;
}

// The buttons wait while a document is read or an undo snapshot is put back: the nodes are not what they will be.
bool AreBakeButtonsBlocked()
{
    return g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot();
}

// Sets the material column of the list's first entry.
void SetFirstRenderMaterial(OxaMultiProperty& list, int32_t nMaterial)
{
    if (OxaProperty* pMaterial = list.GetChildProperty(0, 0))
        pMaterial->SetClampedInt(nMaterial);
}

size_t CountNodeInstances(const CGenerator& generator)
{
    size_t nCount = 0;
    for (const CNode* pNode : generator.m_vecNodes)
        nCount += pNode != nullptr ? 1 : 0;
    return nCount;
}
} // namespace

bool CBranchMeshNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    return pProperty != nullptr &&
           (pProperty == GeneratorRecord(vecProperties, eBranchMeshRecordBakeStitchToolsExportMapsOnly) ||
            pProperty == GeneratorRecord(vecProperties, eBranchMeshRecordBakeStitchToolsCreateAndAssignNewMaterial));
}

void CBranchMeshNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    if (!IsActionTarget(pProperty, vecProperties) || AreBakeButtonsBlocked())
        return;
    const bool bMaps = pProperty == GeneratorRecord(vecProperties, eBranchMeshRecordBakeStitchToolsExportMapsOnly);
    // A bake lays out one mesh's maps: with a whole generator selected the user must pick the mesh.
    if (m_pGenerator != nullptr && m_pGenerator->IsSelected() && CountNodeInstances(*m_pGenerator) > 1)
    {
        g_pSysApp->Print("%s\n", bMaps ? c_szBakeMapsOneAtATime : c_szBakeMaterialOneAtATime);
        return;
    }
    if (bMaps)
    {
        BakeStitchMaps();
        return;
    }
    const int32_t nMaterial = CreateStitchMaterial();
    auto* pList = dynamic_cast<OxaMultiProperty*>(GeneratorRecord(vecProperties, eBranchMeshRecordMeshRenderMaterial));
    if (nMaterial == 0 || pList == nullptr)
        return;
    if (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr)
        return;
    SetFirstRenderMaterial(*pList, nMaterial);
}

bool CBranchMeshNode::IsActionProperty(OxaProperty* pProperty)
{
    return CNode::IsActionProperty(pProperty) ||
           (pProperty != nullptr && (pProperty == GetRecordEditProperty(eBranchMeshRecordBakeStitchToolsExportMapsOnly) ||
                                     pProperty == GetRecordEditProperty(
                                                      eBranchMeshRecordBakeStitchToolsCreateAndAssignNewMaterial)));
}

void CBranchMeshNode::OnPropertyAction(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    if (pProperty == GetRecordEditProperty(eBranchMeshRecordBakeStitchToolsExportMapsOnly))
    {
        if (!AreBakeButtonsBlocked())
            BakeStitchMaps();
        return;
    }
    if (pProperty == GetRecordEditProperty(eBranchMeshRecordBakeStitchToolsCreateAndAssignNewMaterial))
    {
        if (AreBakeButtonsBlocked())
            return;
        const int32_t nMaterial = CreateStitchMaterial();
        auto* pList = dynamic_cast<OxaMultiProperty*>(GetRecordEditProperty(eBranchMeshRecordMeshRenderMaterial));
        if (nMaterial != 0 && pList != nullptr && pList->GetEntryCount() == 1)
            SetFirstRenderMaterial(*pList, nMaterial);
        return;
    }
    CNode::OnPropertyAction(pProperty);
}

void CBranchMeshNode::GetStitchBakeSize(float& fWidth, float& fHeight) const
{
    fWidth = fHeight = 0.0f;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CAssets::SMaterial* pMaterial = pModel != nullptr ? pModel->GetAssets().FindMaterial(m_nMaterialId) : nullptr;
    if (pMaterial != nullptr)
        for (const SMaterialMap& sMap : pMaterial->Maps)
            if (sMap.TexSizeX > fWidth)
            {
                fWidth = sMap.TexSizeX;
                fHeight = sMap.TexSizeY;
            }
    // "Original", "Half", "Quarter", "Eighth".
    constexpr float c_afScales[] = {1.0f, 0.5f, 0.25f, 0.125f};
    const int nResolution = GetNodeEffectiveOption(*this, eBranchMeshRecordToolsResolution);
    const float fScale = nResolution >= 0 && nResolution < 4 ? c_afScales[nResolution] : 1.0f;
    fWidth *= fScale;
    fHeight *= fScale;
}

std::string CBranchMeshNode::BakeStitchMaps()
{
    g_pSysApp->Print("\nBaking stitches...\n");
    std::string strFileName;
    {
        // Cleared again on every way out, so the export geometry never stays in baking state.
        CStitchBakingScope scope;
        float fWidth = 0.0f, fHeight = 0.0f;
        GetStitchBakeSize(fWidth, fHeight);
        if (!(fWidth >= 1.0f) || !(fHeight >= 1.0f))
            g_pSysApp->Print("<warning> The mesh's material has no map with a size to bake the stitches at; nothing "
                             "was baked.\n");
        else
        {
            std::vector<CNode*> vecNodes = {this};
            const size_t nChildren = GetChildObjectCount();
            for (size_t i = 0; i < nChildren; ++i)
                if (CNode* pChild = GetChildNode(i); pChild != nullptr && pChild->IsStitchBaked())
                    vecNodes.push_back(pChild);
            scope.SetNodes(vecNodes);
            strFileName = g_pSysApp->SaveNodeListTextures(vecNodes, fWidth, fHeight);
            scope.ReleaseNodes();
        }
    }
    g_pSysApp->Print("Done.\n\n");
    return strFileName;
}

void CBranchMeshNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eBranchMeshRecordLightmapWeight});
    CNode::ResetLightmapScalars();
}

void CBranchMeshNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    ResetLightmapWeightPreset(vecProperties);
}

int32_t CBranchMeshNode::CreateStitchMaterial()
{
    const std::string strFileName = BakeStitchMaps();
    if (strFileName.empty())
        return 0;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    // The baked height map goes into the material's own height channel.
    const int32_t nMaterial =
        CreateMaterialFromMaps(strFileName, pModel != nullptr ? &pModel->GetAssets() : nullptr, false);
    if (nMaterial != -1)
        g_pSysApp->RefreshMaterialPanes();
    g_pSysApp->SelectAssetInPane(1, nMaterial, true);
    return nMaterial;
}
