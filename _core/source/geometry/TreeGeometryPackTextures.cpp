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
