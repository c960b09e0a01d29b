#include "usd/TfDiagnostics.h"

#include <cstdio>

TfDiagnosticMgr& TfDiagnosticMgr::GetInstance()
{
    static TfDiagnosticMgr s_manager;
    return s_manager;
}

void TfDiagnosticMgr::SetQuiet(bool bQuiet)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bQuiet = bQuiet;
}

bool TfDiagnosticMgr::IsQuiet() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_bQuiet;
}

void TfDiagnosticMgr::PostWarning(const std::string& strText)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nCount;
    if (m_vecDiagnostics.size() < c_nKeptDiagnostics)
        m_vecDiagnostics.push_back(strText);
    if (!m_bQuiet)
        std::fprintf(stderr, "USD warning: %s\n", strText.c_str());
}

std::vector<std::string> TfDiagnosticMgr::GetRecordedDiagnostics() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecDiagnostics;
}

size_t TfDiagnosticMgr::GetRecordedCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_nCount;
}

void TfDiagnosticMgr::ClearRecordedDiagnostics()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_vecDiagnostics.clear();
    m_nCount = 0;
}

void TfWarn(const std::string& strText)
{
    TfDiagnosticMgr::GetInstance().PostWarning(strText);
}
