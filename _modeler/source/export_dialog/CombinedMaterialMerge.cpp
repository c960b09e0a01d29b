#include "export_dialog/CombinedMaterialMerge.h"

#include "assets/MeshRecords.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"

#include <array>
#include <cfloat>
#include <climits>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{
// The value of a word that is a whole decimal number within 32 bits (a leading sign allowed).
bool ReadInt32Word(const std::string& strWord, long long& nValue)
{
    size_t i = strWord.empty() || (strWord[0] != '+' && strWord[0] != '-') ? 0 : 1;
    if (i == strWord.size() || strWord.size() - i > 10)
        return false;
    long long n = 0;
    for (; i < strWord.size(); ++i)
    {
        if (strWord[i] < '0' || strWord[i] > '9')
            return false;
        n = n * 10 + (strWord[i] - '0');
    }
    n = strWord[0] == '-' ? -n : n;
    if (n < INT_MIN || n > INT_MAX)
        return false;
    nValue = n;
    return true;
}

std::vector<std::string> SplitAtBlanks(const std::string& strName)
{
    std::vector<std::string> vecWords(1);
    for (char c : strName)
        if (c == ' ')
            vecWords.emplace_back();
        else
            vecWords.back().push_back(c);
    return vecWords;
}

std::string JoinWithBlanks(const std::vector<std::string>& vecWords)
{
    std::string strJoined;
    for (size_t i = 0; i < vecWords.size(); ++i)
        strJoined += (i == 0 ? "" : " ") + vecWords[i];
    return strJoined;
}

// Texture-coordinate extents (min u, min v, max u, max v), equal when every component lies within 1e-5.
using TExtent = std::array<float, 4>;
struct SExtentOrder
{
        bool operator()(const TExtent& a, const TExtent& b) const
        {
            for (size_t i = 0; i < 4; ++i)
                if (std::fabs(a[i] - b[i]) > 1e-5f)
                    return a[i] < b[i];
            return false;
        }
};

TExtent FirstLevelExtent(const CAssets::SMesh& sMesh)
{
    TExtent extent{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const SMeshVertex& sVertex : sMesh.Lods[0].Vertices)
    {
        extent[0] = std::min(extent[0], sVertex.TexCoord.x);
        extent[1] = std::min(extent[1], sVertex.TexCoord.y);
        extent[2] = std::max(extent[2], sVertex.TexCoord.x);
        extent[3] = std::max(extent[3], sVertex.TexCoord.y);
    }
    return extent;
}

// The merged material made for a new (library, ID) pair: the resolved material's settings and packed textures
// under ID n, its name made unique.
CAssets::SMaterial MakeMergedMaterial(const CAssets::SMaterial& sSource, int n,
                                      const std::map<int, CAssets::SMaterial>& mapMerged)
{
    CAssets::SMaterial sMerged;
    sMerged.CopySettings(sSource);
    for (size_t i = 0; i < 6; ++i)
    {
        sMerged.PackedTextures[i] = sSource.PackedTextures[i];
        sMerged.PackedTextureSizes[i] = sSource.PackedTextureSizes[i];
    }
    sMerged.Name = sSource.Name;
    MakeUniqueName(sMerged.Name, mapMerged);
    sMerged.ID = n;
    return sMerged;
}

// The three colour variations of a merged material as materials of their own, IDs n + 1000 k, each keeping only
// its own colour; the merged material itself then keeps none.
void AddVariationMaterials(int n, std::map<int, CAssets::SMaterial>& mapMerged)
{
    CAssets::SMaterial& sBase = mapMerged.at(n);
    for (int k = 1; k <= 3; ++k)
    {
        CAssets::SMaterial sVariation;
        sVariation.CopySettings(sBase);
        char szSuffix[16];
        std::snprintf(szSuffix, sizeof(szSuffix), "_v%d", k + 1);
        sVariation.Name = sBase.Name + szSuffix;
        sVariation.ID = n + 1000 * k;
        float* aColours[3][3] = {{&sVariation.R1, &sVariation.G1, &sVariation.B1},
                                 {&sVariation.R2, &sVariation.G2, &sVariation.B2},
                                 {&sVariation.R3, &sVariation.G3, &sVariation.B3}};
        for (int c = 0; c < 3; ++c)
            if (c != k - 1)
                for (float* pComponent : aColours[c])
                    *pComponent = -1.0f;
        mapMerged[sVariation.ID] = std::move(sVariation);
    }
    CAssets::SMaterial& sMerged = mapMerged.at(n);
    for (float* pComponent : {&sMerged.R1, &sMerged.G1, &sMerged.B1, &sMerged.R2, &sMerged.G2, &sMerged.B2,
                              &sMerged.R3, &sMerged.G3, &sMerged.B3})
        *pComponent = -1.0f;
}
} // namespace

void MakeUniqueName(std::string& strName, const std::map<int, CAssets::SMaterial>& mapMerged)
{
    std::vector<std::string> vecWords = SplitAtBlanks(strName);
    for (bool bTaken = true; bTaken;)
    {
        bTaken = false;
        const std::string strJoined = JoinWithBlanks(vecWords);
        for (const auto& [nId, sMaterial] : mapMerged)
            if (sMaterial.Name == strJoined)
            {
                bTaken = true;
                break;
            }
        if (!bTaken)
            break;
        long long nValue = 0;
        // Counting past the largest 32-bit number leaves the 32-bit range: that word then reads as text.
        if (ReadInt32Word(vecWords.back(), nValue))
            vecWords.back() = std::to_string(nValue + 1);
        else
            vecWords.emplace_back("2");
    }
    strName = JoinWithBlanks(vecWords);
}

std::map<int, CAssets::SMaterial> MergeTreeMaterials(const std::vector<CTreeGeometry*>& vecGeometries,
                                                     bool bIncludeVariations)
{
    std::map<int, CAssets::SMaterial> mapMerged;
    std::map<std::pair<const CAssets*, int32_t>, int32_t> mapMaterialKeys;
    int nNextId = 1;
    const auto mergeMaterial = [&](const CAssets& assets, int32_t nMaterialId) {
        const auto [itKey, bNew] = mapMaterialKeys.emplace(std::make_pair(&assets, nMaterialId), 0);
        if (!bNew)
            return;
        int32_t& nKey = itKey->second;
        const CAssets::SMaterial* pResolved = assets.FindMaterial(nMaterialId);
        const CAssets::SMaterial& sResolved = pResolved != nullptr ? *pResolved : assets.m_sDefaultMaterial;
        for (const auto& [nId, sMerged] : mapMerged)
            if (sMerged.IsEquivalent(sResolved))
            {
                nKey = nId;
                return;
            }
        const int n = nNextId++;
        nKey = n;
        mapMerged[n] = MakeMergedMaterial(sResolved, n, mapMerged);
        if (bIncludeVariations && sResolved.VariationAmount > 0.0f)
            AddVariationMaterials(n, mapMerged);
    };
    for (CTreeGeometry* pGeometry : vecGeometries)
    {
        if (pGeometry->Model == nullptr)
            continue;
        const CAssets& assets = pGeometry->Model->GetAssets();
        for (const auto& pItem : pGeometry->Items)
        {
            mergeMaterial(assets, pItem->MaterialID);
            if (pItem->BlendSkin != nullptr)
                mergeMaterial(assets, pItem->BlendMaterialID);
        }
    }

    std::map<TExtent, int32_t, SExtentOrder> mapExtents;
    std::map<std::pair<const CAssets*, int32_t>, int32_t> mapMeshKeys;
    for (CTreeGeometry* pGeometry : vecGeometries)
    {
        if (pGeometry->Model == nullptr)
            continue;
        const CAssets& assets = pGeometry->Model->GetAssets();
        for (const CAssets::SMesh& sMesh : assets.m_asMeshes)
        {
            const auto [it, bNew] =
                mapExtents.emplace(FirstLevelExtent(sMesh), static_cast<int32_t>(mapExtents.size() + 1));
            mapMeshKeys[{&assets, sMesh.ID}] = it->second;
        }
    }

    const auto lookUp = [](const auto& mapKeys, const CAssets* pAssets, int32_t nId) {
        const auto it = mapKeys.find({pAssets, nId});
        return it != mapKeys.end() ? it->second : 0;
    };
    for (CTreeGeometry* pGeometry : vecGeometries)
    {
        const CAssets* pAssets = pGeometry->Model != nullptr ? &pGeometry->Model->GetAssets() : nullptr;
        for (const auto& pItem : pGeometry->Items)
        {
            pItem->MaterialID = lookUp(mapMaterialKeys, pAssets, pItem->MaterialID);
            if (pItem->BlendSkin != nullptr)
                pItem->BlendMaterialID = lookUp(mapMaterialKeys, pAssets, pItem->BlendMaterialID);
            pItem->AtlasMeshID = lookUp(mapMeshKeys, pAssets, pItem->MeshID);
        }
        pGeometry->BuildMaterialTable(&mapMerged);
    }
    return mapMerged;
}
