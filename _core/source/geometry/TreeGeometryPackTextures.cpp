#include "geometry/TreeGeometry.h"

#include <algorithm>

bool CTreeGeometry::PackTextures(const CAssets::SMaterial& material, const std::string& strExportFile,
                                 std::vector<SPackedTexture>& vecResult, int32_t nFlags,
                                 std::vector<std::string>* pSuffixes)
{
    vecResult.clear();
    if (pSuffixes != nullptr)
        pSuffixes->clear();
    if (m_pTexturePacker == nullptr)
        return false;
    if (!m_pTexturePacker->PackTextures(*this, material, strExportFile, vecResult, nFlags, pSuffixes))
    {
        if (pSuffixes != nullptr)
            pSuffixes->clear();
        return false;
    }
    // Every slot has its text, so that a caller may read suffix i for any slot record i it got.
    if (pSuffixes != nullptr)
        pSuffixes->resize(std::max(c_nPackedTextureSlots, vecResult.size()));
    return true;
}

bool CTreeGeometry::AddBillboardLod(const std::string& strBaseName, const std::vector<int32_t>& vecChannels)
{
    if (m_pTexturePacker == nullptr)
        return false;
    // Only a level that is really there counts: a file must never claim a billboard level it lacks.
    const size_t nLevelsBefore = RootBatch.Children.size();
    const bool bAdded = m_pTexturePacker->AddBillboardLod(*this, strBaseName, vecChannels);
    return bAdded && RootBatch.Children.size() > nLevelsBefore && RootBatch.Children.back() != nullptr;
}
