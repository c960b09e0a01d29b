#include "assets/Assets.h"

#include <atomic>
#include <filesystem>

namespace
{
std::atomic<uint32_t> g_uiDistanceCacheFills{0};

template <typename TRecord> void FillAssetNames(const std::vector<TRecord>& vecRecords, std::vector<SAssetEntry>& vecNames)
{
    vecNames.resize(vecRecords.size());
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        vecNames[i].Name = vecRecords[i].Name;
        vecNames[i].ID = vecRecords[i].ID;
    }
}

// Whether the level's distances are complete for its vertices. Read without a lock: the stamp is published
// (release) only after the list is complete, and the list is not written while the stamp matches.
bool IsDistanceCacheCurrent(const SMeshLod& sLod)
{
    const size_t nVertices = sLod.Vertices.size();
    return sLod.DistanceCacheStamp.Load() == nVertices && sLod.VertexDistances.size() == nVertices;
}

// Each vertex's distance from the origin over the largest one, and the nearest vertex (the first of equal
// minima). One thread at a time; the others wait and then find the cache complete.
void FillDistanceCache(SMeshLod& sLod)
{
#pragma omp critical(MeshDistanceCache)
    {
        const size_t nVertices = sLod.Vertices.size();
        if (sLod.VertexDistances.size() != nVertices)
        {
            g_uiDistanceCacheFills.fetch_add(1, std::memory_order_relaxed);
            if (nVertices > 0)
                ComputeVertexDistances(sLod);
            else
                sLod.VertexDistances.clear();
        }
        sLod.DistanceCacheStamp.m_uiVertexCount.store(nVertices, std::memory_order_release);
    }
}
} // namespace

uint32_t CAssets::GetDistanceCacheFillCount()
{
    return g_uiDistanceCacheFills.load(std::memory_order_relaxed);
}

const CAssets::SMaterial* CAssets::FindMaterial(int nMaterialId) const
{
    auto it = m_mapMaterialIds.find(nMaterialId);
    if (it == m_mapMaterialIds.end())
        return nullptr;
    return &m_asMaterials[static_cast<size_t>(it->second)];
}

CAssets::SMaterial* CAssets::FindMaterial(int nMaterialId)
{
    return const_cast<SMaterial*>(static_cast<const CAssets*>(this)->FindMaterial(nMaterialId));
}

const CAssets::SMask* CAssets::FindMask(int nMaskId) const
{
    auto it = m_mapMaskIds.find(nMaskId);
    if (it == m_mapMaskIds.end() || static_cast<size_t>(it->second) >= m_asMasks.size())
        return nullptr;
    return &m_asMasks[static_cast<size_t>(it->second)];
}

const CAssets::SMesh* CAssets::FindMesh(int nMeshId) const
{
    auto it = m_mapMeshIds.find(nMeshId);
    if (it == m_mapMeshIds.end() || it->second < 0 || static_cast<size_t>(it->second) >= m_asMeshes.size())
        return nullptr;
    return &m_asMeshes[static_cast<size_t>(it->second)];
}

SMeshInfo* CAssets::GetMeshInfo(int nMeshId)
{
    auto it = m_mapMeshIds.find(nMeshId);
    if (it == m_mapMeshIds.end())
        return nullptr;
    SMesh& sMesh = m_asMeshes[static_cast<size_t>(it->second)];
    SMeshInfo* pInfo = sMesh.CombinedInfo != nullptr ? sMesh.CombinedInfo.Get() : &sMesh;
    for (SMeshLod& sLod : pInfo->Lods)
        if (!IsDistanceCacheCurrent(sLod))
            FillDistanceCache(sLod);
    return pInfo;
}

void CAssets::GetCutoutMeshIds(int nMaterialId, int nSelector, std::vector<int>& vecIds) const
{
    if (const SMaterial* pMaterial = FindMaterial(nMaterialId))
    {
        const std::vector<int32_t>& vecSupplemental = pMaterial->SupplementalCutoutMeshIDs;
        switch (nSelector)
        {
            case -8:
                vecIds.insert(vecIds.end(), vecSupplemental.begin(), vecSupplemental.end());
                break;
            case -9:
                vecIds.push_back(pMaterial->CutoutMeshID);
                break;
            case -10:
                if (pMaterial->CutoutMeshID != -1)
                    vecIds.push_back(pMaterial->CutoutMeshID);
                vecIds.insert(vecIds.end(), vecSupplemental.begin(), vecSupplemental.end());
                break;
            default:
                for (int32_t nId : vecSupplemental)
                    if (nId == nSelector)
                        vecIds.push_back(nId);
                break;
        }
    }
    if (vecIds.empty())
        vecIds.push_back(-3);
}

void CAssets::GetUVAreas(int nMaterialId, std::vector<SUVArea>& vecAreas) const
{
    const SMaterial* pMaterial = FindMaterial(nMaterialId);
    if (pMaterial == nullptr)
        return;
    vecAreas.insert(vecAreas.end(), pMaterial->UVAreas.begin(), pMaterial->UVAreas.end());
}

void CAssets::GetMaterialNames(std::vector<SAssetEntry>& vecNames) const
{
    FillAssetNames(m_asMaterials, vecNames);
}

void CAssets::GetMeshNames(std::vector<SAssetEntry>& vecNames) const
{
    FillAssetNames(m_asMeshes, vecNames);
}

void CAssets::GetRoughnessNames(std::vector<SAssetEntry>& vecNames) const
{
    FillAssetNames(m_asRoughness, vecNames);
}

void CAssets::GetMaskNames(std::vector<SAssetEntry>& vecNames) const
{
    FillAssetNames(m_asMasks, vecNames);
}

float CAssets::GetMaterialAspectRatio(int nMaterialId, int nUvArea) const
{
    const SMaterial* pMaterial = m_asMaterials.empty() ? nullptr : FindMaterial(nMaterialId);
    if (pMaterial == nullptr)
        return 1.0f;
    float fRatio = 1.0f;
    const SMaterialMap& sColor = pMaterial->Maps[eChannelColor];
    const SMaterialMap& sOpacity = pMaterial->Maps[eChannelOpacity];
    if (sColor.TexEnabled && !sColor.LoadFailed)
    {
        if (sColor.TexSizeY != 0.0f)
            fRatio = sColor.TexSizeX / sColor.TexSizeY;
    }
    else if (sOpacity.TexEnabled && !sOpacity.LoadFailed && sOpacity.TexSizeY != 0.0f)
        fRatio = sOpacity.TexSizeX / sOpacity.TexSizeY;
    if (nUvArea >= 0 && static_cast<size_t>(nUvArea) < pMaterial->UVAreas.size())
    {
        const SUVArea& sArea = pMaterial->UVAreas[static_cast<size_t>(nUvArea)];
        const float fFirst = std::hypot(sArea.Corner1X - sArea.Corner0X, sArea.Corner1Y - sArea.Corner0Y);
        const float fSecond = std::hypot(sArea.Corner2X - sArea.Corner1X, sArea.Corner2Y - sArea.Corner1Y);
        if (fSecond > 0.0f)
            fRatio = fRatio * fFirst / fSecond;
    }
    return fRatio;
}

void CAssets::ExpandMaterialGroup(int nMaterialId, std::vector<SWeightedMaterial>& vecCandidates) const
{
    const SMaterial* pMaterial = m_asMaterials.empty() ? nullptr : FindMaterial(nMaterialId);
    if (pMaterial == nullptr)
    {
        vecCandidates.push_back({0, 1.0f, nullptr});
        return;
    }
    if (!pMaterial->IsGroup)
    {
        vecCandidates.push_back({pMaterial->ID, 1.0f, &pMaterial->SeasonCurve});
        return;
    }
    for (const SMaterialMember& sMember : pMaterial->Members)
    {
        const OxaBezierSpline* pCurve = nullptr;
        if (pMaterial->OverrideSeason)
            pCurve = &pMaterial->SeasonCurve;
        else if (const SMaterial* pMemberMaterial = FindMaterial(sMember.ID))
            pCurve = &pMemberMaterial->SeasonCurve;
        vecCandidates.push_back({sMember.ID, sMember.Weight, pCurve});
    }
}

void CAssets::ListMissingMeshFiles(std::vector<std::string>& vecMissing) const
{
    // A '#' separates the file from the part of it that the level uses: the file is what must exist.
    const auto FileExists = [](const std::string& strFilename) {
        std::error_code error;
        if (std::filesystem::exists(strFilename, error))
            return true;
        const size_t nHash = strFilename.rfind('#');
        return nHash != std::string::npos && std::filesystem::exists(strFilename.substr(0, nHash), error);
    };
    for (const SMesh& sMesh : m_asMeshes)
    {
        if (sMesh.Embedded)
            continue;
        for (const SMeshLod& sLod : sMesh.Lods)
            if (!sLod.Loaded && !sLod.Filename.empty() && !FileExists(sLod.Filename))
                vecMissing.push_back(sMesh.Name + ": " + sLod.Filename);
    }
}

bool FindSuffixedTexture(const std::string& strPath, const std::string& strSuffix, CAssets::SMaterial& sMaterial,
                         unsigned nMap)
{
    if (nMap >= c_nMaterialChannelCount)
        return false;
    const size_t nDot = strPath.rfind('.');
    const std::string strBase = nDot == std::string::npos ? strPath : strPath.substr(0, nDot);
    const std::string strExtension = nDot == std::string::npos ? std::string() : strPath.substr(nDot + 1);
    const std::string strCandidate = strBase + strSuffix + "." + strExtension;
    std::error_code error;
    if (!std::filesystem::exists(strCandidate, error))
        return false;
    sMaterial.Maps[nMap].TexFilename = strCandidate;
    sMaterial.Maps[nMap].TextureDirty = true;
    return true;
}
