#include "alembic/StoredSpill.h"

namespace Alembic
{
namespace Detail
{
bool CStoredSpill::Append(SStoredList& list, uint64_t uiPosition)
{
    list.aTail.push_back(uiPosition);
    ++list.uiCount;
    ++m_nHeld;
    if (list.aTail.size() < CHUNK)
        return true;
    if (!m_file.IsOpen() && !m_file.Open(m_strBeside))
        return false;
    const uint64_t aHead[2] = {list.uiLastRecord, uint64_t(list.aTail.size())};
    const uint64_t uiAt = m_file.Append(aHead, sizeof(aHead));
    m_file.Append(list.aTail.data(), list.aTail.size() * sizeof(uint64_t));
    if (m_file.HasFailed())
        return false;
    list.uiLastRecord = uiAt;
    m_nHeld -= list.aTail.size();
    list.aTail.clear();
    return true;
}

bool CStoredSpill::Visit(const SStoredList& list, const std::function<void(const uint64_t*, size_t)>& fnVisit)
{
    // The records link backwards: their positions first, then the records in the order they were written.
    m_aRecords.clear();
    for (uint64_t uiRecord = list.uiLastRecord; uiRecord != UINT64_MAX;)
    {
        m_aRecords.push_back(uiRecord);
        if (!m_file.ReadAt(uiRecord, &uiRecord, sizeof(uiRecord)))
            return false;
    }
    for (auto it = m_aRecords.rbegin(); it != m_aRecords.rend(); ++it)
    {
        uint64_t aHead[2] = {};
        if (!m_file.ReadAt(*it, aHead, sizeof(aHead)))
            return false;
        m_aRun.resize(size_t(aHead[1]));
        if (!m_file.ReadAt(*it + sizeof(aHead), m_aRun.data(), m_aRun.size() * sizeof(uint64_t)))
            return false;
        fnVisit(m_aRun.data(), m_aRun.size());
    }
    if (!list.aTail.empty())
        fnVisit(list.aTail.data(), list.aTail.size());
    return true;
}
} // namespace Detail
} // namespace Alembic
