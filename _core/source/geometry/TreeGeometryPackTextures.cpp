#include "geometry/TreeGeometry.h"

bool CTreeGeometry::PackTextures(const CAssets::SMaterial& material, const std::string& strExportFile,
                                 std::vector<SPackedTexture>& vecResult, int32_t nFlags,
                                 const std::vector<std::string>* pSuffixes)
{
    vecResult.clear();
    if (m_pTexturePacker == nullptr)
        return false;
    return m_pTexturePacker->PackTextures(*this, material, strExportFile, vecResult, nFlags, pSuffixes);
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
