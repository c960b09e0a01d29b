/*
 * Passes an export's texture packing and billboard requests on to the texture packer set on the
 * geometry, and answers false or null when there is none. Packing has two halves: beginning yields
 * a pending object, finishing takes the textures and suffix texts out of it. The default beginning
 * does the whole work at once and keeps the answer in the pending object, while a packer that
 * overrides it may finish later. PackTextures simply runs both halves in a row.
 */
#include "geometry/TreeGeometry.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace
{
// The answer of a packing that was done whole when it began.
class CPackedAtOnce : public CPendingTexturePack
{
    public:
        // The packing runs inside the initialiser list, so its full cost falls on the beginning
        // and the references are not kept afterwards.
        CPackedAtOnce(CTreeGeometryTexturePacker& packer, CTreeGeometry& geometry, const CAssets::SMaterial& material,
                      const std::string& strExportFile, int32_t nFlags, bool bSuffixes) :
            m_bPacked(packer.PackTextures(geometry, material, strExportFile, m_vecResult, nFlags,
                                          bSuffixes ? &m_vecSuffixes : nullptr))
        {
        }

        // Moves the stored vectors out, so it gives the results only once.
        bool Finish(std::vector<SPackedTexture>& vecResult, std::vector<std::string>* pSuffixes) override
        {
            vecResult = std::move(m_vecResult);
            if (pSuffixes != nullptr)
                *pSuffixes = std::move(m_vecSuffixes);
            return m_bPacked;
        }

    private:
        // Declared before the answer, which the constructor's packing fills them for.
        std::vector<SPackedTexture> m_vecResult;
        std::vector<std::string> m_vecSuffixes;
        const bool m_bPacked;
};
} // namespace

std::unique_ptr<CPendingTexturePack> CTreeGeometryTexturePacker::BeginPackTextures(CTreeGeometry& geometry,
                                                                                   const CAssets::SMaterial& material,
                                                                                   const std::string& strExportFile,
                                                                                   int32_t nFlags, bool bSuffixes)
{
    return std::make_unique<CPackedAtOnce>(*this, geometry, material, strExportFile, nFlags, bSuffixes);
}

// Suffix texts are asked for only when the caller has somewhere to put them. Without a packer the
// pending pointer is null, which the finishing half turns into false.
bool CTreeGeometry::PackTextures(const CAssets::SMaterial& material, const std::string& strExportFile,
                                 std::vector<SPackedTexture>& vecResult, int32_t nFlags,
                                 std::vector<std::string>* pSuffixes)
{
    const std::unique_ptr<CPendingTexturePack> pPending =
        BeginPackTextures(material, strExportFile, nFlags, pSuffixes != nullptr);
    return FinishPackTextures(pPending.get(), vecResult, pSuffixes);
}

std::unique_ptr<CPendingTexturePack> CTreeGeometry::BeginPackTextures(const CAssets::SMaterial& material,
                                                                      const std::string& strExportFile,
                                                                      int32_t nFlags, bool bSuffixes)
{
    if (m_pTexturePacker == nullptr)
        return nullptr;
    return m_pTexturePacker->BeginPackTextures(*this, material, strExportFile, nFlags, bSuffixes);
}

// Both outputs are emptied first, so nothing of an earlier call survives a null pending pack. On
// every false return the suffixes are empty; on success there are at least as many as texture
// records.
bool CTreeGeometry::FinishPackTextures(CPendingTexturePack* pPending, std::vector<SPackedTexture>& vecResult,
                                       std::vector<std::string>* pSuffixes)
{
    vecResult.clear();
    if (pSuffixes != nullptr)
        pSuffixes->clear();
    if (pPending == nullptr)
        return false;
    // A failed packing may already have handed over some texts, so they are cleared again.
    if (!pPending->Finish(vecResult, pSuffixes))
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
    // The count before this call is what shows whether the packer appended a level.
    const bool bAdded = m_pTexturePacker->AddBillboardLod(*this, strBaseName, vecChannels);
    // The packer's own yes is not enough: the root batch must have grown and its last child must
    // exist.
    return bAdded && RootBatch.Children.size() > nLevelsBefore && RootBatch.Children.back() != nullptr;
}
