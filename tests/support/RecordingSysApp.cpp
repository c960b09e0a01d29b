#include "RecordingSysApp.h"

#include <QUuid>

QUuid CNeutralSysApp::CreateUuid()
{
    return QUuid::createUuid();
}

void CRecordingSysApp::PrintToConsole(const std::string& strText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecPrints.push_back(strText);
}

void CRecordingSysApp::SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecUndoSteps.push_back({pObject, szDescription ? szDescription : "", bFlag});
}

std::vector<std::string> CRecordingSysApp::GetPrints() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecPrints;
}

std::string CRecordingSysApp::GetPrintedText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string strAll;
    for (const std::string& strText : m_vecPrints)
        strAll += strText;
    return strAll;
}

std::vector<CRecordingSysApp::SUndoStep> CRecordingSysApp::GetUndoSteps() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecUndoSteps;
}

void CRecordingSysApp::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecPrints.clear();
    m_vecUndoSteps.clear();
    m_nRedraws = 0;
    m_nRedrawAlls = 0;
}

CSysAppScope::CSysAppScope(OxaSysApp& sysApp) : m_pPrevious(g_pSysApp)
{
    g_pSysApp = &sysApp;
}

CSysAppScope::~CSysAppScope()
{
    g_pSysApp = m_pPrevious;
}
