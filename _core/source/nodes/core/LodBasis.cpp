// The registry of the generators' level-of-detail basis records. Readers are the compute workers; stores happen
// in the model's serial setup and erases in generator destructors, so a shared lock guards the map itself.
#include "nodes/core/LodBasis.h"

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace
{
struct SLodBasisRegistry
{
        std::shared_mutex m_mutex;
        std::map<const CGenerator*, std::unique_ptr<SLodBasis>> m_mapBasis;
};

// Never destroyed: generators that outlive static destruction order still find it.
SLodBasisRegistry& Registry()
{
    static SLodBasisRegistry* s_pRegistry = new SLodBasisRegistry;
    return *s_pRegistry;
}
} // namespace

void StoreLodBasis(const CGenerator* pGenerator, const SLodBasis& sBasis)
{
    if (pGenerator == nullptr)
        return;
    SLodBasisRegistry& registry = Registry();
    std::unique_lock<std::shared_mutex> lock(registry.m_mutex);
    std::unique_ptr<SLodBasis>& pEntry = registry.m_mapBasis[pGenerator];
    if (!pEntry)
        pEntry = std::make_unique<SLodBasis>();
    *pEntry = sBasis;
}

const SLodBasis* FindLodBasis(const CGenerator* pGenerator)
{
    SLodBasisRegistry& registry = Registry();
    std::shared_lock<std::shared_mutex> lock(registry.m_mutex);
    const auto it = registry.m_mapBasis.find(pGenerator);
    return it != registry.m_mapBasis.end() ? it->second.get() : nullptr;
}

void EraseLodBasis(const CGenerator* pGenerator)
{
    SLodBasisRegistry& registry = Registry();
    std::unique_lock<std::shared_mutex> lock(registry.m_mutex);
    registry.m_mapBasis.erase(pGenerator);
}
