#include "geometry/UnwrapSettings.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"

#include <algorithm>
#include <cmath>

namespace
{
SUnwrapSettings& UnwrapSettingsInstance()
{
    static SUnwrapSettings s_settings;
    return s_settings;
}

constexpr const char* c_aszGeometryTypeRows[] = {"Branches", "SubD branches", "Caps", "Fronds",
                                                 "Leaves",   "Facing leaves", "Meshes"};
} // namespace

SUnwrapSettings& GetUnwrapSettings()
{
    return UnwrapSettingsInstance();
}

void ResetUnwrapSettings()
{
    UnwrapSettingsInstance() = SUnwrapSettings();
}

void SUnwrapSettings::SetTreeModel(CTreeModel* pModel, int nRenderbufferLimit, bool bRefill)
{
    const bool bFirst = m_pTreeModel == nullptr;
    m_pTreeModel = pModel;
    if (bFirst)
        UpdateType();
    if (nRenderbufferLimit > 0)
    {
        m_nMaximumSize = std::max(nRenderbufferLimit, c_nMinimumSize);
        SetSize(m_nSize);
    }
    if (bRefill)
        RefillControls();
}

void SUnwrapSettings::ForgetTreeModel(const CTreeModel* pModel)
{
    if (pModel == nullptr || pModel != m_pTreeModel)
        return;
    m_pTreeModel = nullptr;
    m_mapGeneratorRows.clear();
}

void SUnwrapSettings::SetSize(double fSize)
{
    if (std::isnan(fSize))
        fSize = c_nMinimumSize;
    m_nSize = static_cast<int>(std::clamp(fSize, double(c_nMinimumSize), double(m_nMaximumSize)));
}

void SUnwrapSettings::UpdateType()
{
    SetSize(m_bAtlas ? double(m_nSize) * 4.0 : double(m_nSize / 4));
}

void SUnwrapSettings::SetLayout(bool bAtlas)
{
    if (bAtlas == m_bAtlas)
        return;
    m_bAtlas = bAtlas;
    UpdateType();
}

void SUnwrapSettings::RefillControls()
{
    m_vecRows.clear();
    auto add = [this](const std::string& strName) {
        SRow row;
        row.m_strName = strName;
        m_vecRows.push_back(row);
    };
    switch (m_eControlMode)
    {
        case eControlMaterial:
            if (m_pTreeModel != nullptr)
                for (const CAssets::SMaterial& material : m_pTreeModel->GetAssets().m_asMaterials)
                    add(material.Name);
            break;
        case eControlGenerator:
            if (m_pTreeModel != nullptr && m_pTreeModel->m_pRootNode != nullptr &&
                m_pTreeModel->m_pRootNode->GetGenerator() != nullptr)
            {
                std::vector<CGenerator*> vecGenerators;
                m_pTreeModel->GetDescendantGenerators(m_pTreeModel->m_pRootNode->GetGenerator(), vecGenerators);
                for (CGenerator* pGenerator : vecGenerators)
                {
                    m_mapGeneratorRows[pGenerator] = static_cast<int>(m_vecRows.size());
                    add(pGenerator->GetName());
                }
            }
            break;
        default:
            for (const char* szName : c_aszGeometryTypeRows)
                add(szName);
            break;
    }
}

void SUnwrapSettings::SetControlMode(int eMode)
{
    m_eControlMode = eMode;
    RefillControls();
}

void SUnwrapSettings::ResetForAtlas(double fSize, bool bFavorTexture, bool bRefill)
{
    m_nFavorSlider = bFavorTexture ? 100 : 50;
    m_bAtlas = true;
    SetSize(fSize);
    m_eControlMode = eControlMaterial;
    if (bRefill)
        RefillControls();
}

float SUnwrapSettings::GetFavorFraction(bool bGame) const
{
    if (bGame)
        return m_nFavorSlider == 100 ? 1.0f : 0.1f;
    return static_cast<float>(m_nFavorSlider) / 100.0f;
}

int SUnwrapSettings::GetGroup(int eGeometryKind, int nMaterialId, CGenerator* pGenerator)
{
    int nGroup = 0;
    switch (m_eControlMode)
    {
        case eControlMaterial:
        {
            const int nId = nMaterialId > 999 ? nMaterialId % 1000 : nMaterialId;
            if (m_pTreeModel != nullptr)
            {
                const std::vector<CAssets::SMaterial>& vecMaterials = m_pTreeModel->GetAssets().m_asMaterials;
                const auto it = std::find_if(vecMaterials.begin(), vecMaterials.end(),
                                             [nId](const CAssets::SMaterial& material) { return material.ID == nId; });
                nGroup = it != vecMaterials.end() ? static_cast<int>(it - vecMaterials.begin()) : 0;
            }
            break;
        }
        case eControlGenerator:
            // operator[] enters a generator without a row at row 0, as the unwrap expects.
            nGroup = m_mapGeneratorRows[pGenerator];
            break;
        default:
            nGroup = eGeometryKind;
            break;
    }
    return nGroup;
}

SUnwrapSettings::SEntry SUnwrapSettings::GetEntry(int eGeometryKind, int nMaterialId, CGenerator* pGenerator, bool bGame)
{
    const int nGroup = GetGroup(eGeometryKind, nMaterialId, pGenerator);
    SEntry entry;
    if (bGame && m_nFavorSlider != 100)
        return entry;
    if (nGroup < 0 || nGroup >= static_cast<int>(m_vecRows.size()))
        return entry;
    entry.m_bUnwrapped = m_vecRows[nGroup].m_bUnwrapped;
    entry.m_fScale = static_cast<float>(m_vecRows[nGroup].m_nScale) / 1000.0f;
    return entry;
}

std::string SUnwrapSettings::UnwrappedTextureName(const std::string& strBase, int nTile) const
{
    if (m_bAtlas)
        return strBase + ".tif";
    return strBase + "." + (nTile < 0 ? std::string("<UDIM>") : std::to_string(1001 + nTile)) + ".tif";
}
