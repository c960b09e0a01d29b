#include "model/ComputeBudget.h"

#include "oxacommon/OxaSysApp.h"

// Nearly twice the benchmark's largest tree (x-large: about 53,000 nodes) and more than ten times its output
// vertices (about 740,000), and far below what exhausts a 24 GB machine: a tree holds about 1.1 KB per output
// vertex at the export's peak. One generation mode's cap per parent (100,000 children) does not fit: a count
// without bounds is refused at its first parent, before any of its nodes is made.
const uint64_t CComputeBudget::c_nDefaultMaxNodes = 100000;
const uint64_t CComputeBudget::c_nDefaultMaxVertices = 8000000;

namespace
{
std::atomic<uint64_t> g_nMaxNodes{CComputeBudget::c_nDefaultMaxNodes};
std::atomic<uint64_t> g_nMaxVertices{CComputeBudget::c_nDefaultMaxVertices};
// The budget of the computation that runs now; skins charge it from any thread.
std::atomic<CComputeBudget*> g_pActiveBudget{nullptr};

// Adds n to the count unless the sum passes the limit; false (count unchanged) then.
bool ChargeWithin(std::atomic<uint64_t>& nCount, uint64_t n, uint64_t nLimit)
{
    uint64_t nCurrent = nCount.load(std::memory_order_relaxed);
    do
    {
        if (n > nLimit || nCurrent > nLimit - n)
            return false;
    } while (!nCount.compare_exchange_weak(nCurrent, nCurrent + n, std::memory_order_relaxed));
    return true;
}
} // namespace

void CComputeBudget::Begin()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nNodes.store(0);
    m_nVertices.store(0);
    m_bExceeded.store(false);
    m_strError.clear();
    m_strComputing.clear();
}

bool CComputeBudget::ChargeNodes(uint64_t nNodes, const std::string& strGenerator)
{
    if (IsExceeded())
        return false;
    const uint64_t nLimit = GetMaxNodes();
    if (ChargeWithin(m_nNodes, nNodes, nLimit))
        return true;
    Exceed("Generator '" + strGenerator + "' asks for more nodes than a tree may have (" + std::to_string(nLimit) +
           "); the computation stopped and the nodes were not made.");
    return false;
}

void CComputeBudget::ChargeVertices(uint64_t nVertices)
{
    if (IsExceeded())
        return;
    const uint64_t nLimit = GetMaxVertices();
    if (ChargeWithin(m_nVertices, nVertices, nLimit))
        return;
    std::string strGenerator;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        strGenerator = m_strComputing;
    }
    Exceed("Generator '" + strGenerator + "' makes more vertices than a tree may have (" + std::to_string(nLimit) +
           "); the computation stopped and no more geometry was computed.");
}

void CComputeBudget::SetComputingGenerator(const std::string& strGenerator)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strComputing = strGenerator;
}

std::string CComputeBudget::GetErrorText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strError;
}

void CComputeBudget::Exceed(const std::string& strText)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bExceeded.load())
            return;
        m_strError = strText;
        m_bExceeded.store(true);
    }
    g_pSysApp->Print("<error>%s\n", strText.c_str());
}

void CComputeBudget::SetLimits(uint64_t nMaxNodes, uint64_t nMaxVertices)
{
    g_nMaxNodes.store(nMaxNodes != 0 ? nMaxNodes : c_nDefaultMaxNodes);
    g_nMaxVertices.store(nMaxVertices != 0 ? nMaxVertices : c_nDefaultMaxVertices);
}

uint64_t CComputeBudget::GetMaxNodes()
{
    return g_nMaxNodes.load(std::memory_order_relaxed);
}

uint64_t CComputeBudget::GetMaxVertices()
{
    return g_nMaxVertices.load(std::memory_order_relaxed);
}

void CComputeBudget::ChargeActiveVertices(uint64_t nVertices)
{
    if (CComputeBudget* pBudget = g_pActiveBudget.load(std::memory_order_relaxed))
        pBudget->ChargeVertices(nVertices);
}

CComputeBudget::CActiveScope::CActiveScope(CComputeBudget& budget) : m_pPrevious(g_pActiveBudget.exchange(&budget))
{
}

CComputeBudget::CActiveScope::~CActiveScope()
{
    g_pActiveBudget.store(m_pPrevious);
}
