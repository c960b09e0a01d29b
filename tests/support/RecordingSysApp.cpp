#include "RecordingSysApp.h"

#include "model/TreeModel.h"

#include <QString>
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
    m_vecCallLog.push_back("undo " + m_vecUndoSteps.back().m_strDescription);
}

void CRecordingSysApp::RequestRedrawAll()
{
    ++m_nRedrawAlls;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecCallLog.push_back("redraw all");
}

void CRecordingSysApp::RefreshPropertyBar(bool bRebuild, bool bNow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecPropertyBarRefreshes.emplace_back(bRebuild, bNow);
    m_vecCallLog.push_back(std::string("refresh ") + (bRebuild ? "true" : "false") + (bNow ? " true" : " false"));
}

void CRecordingSysApp::SetEditMode(int nMode, float fValue)
{
    m_nEditMode = nMode;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecEditModeSwitches.emplace_back(nMode, fValue);
    m_vecCallLog.push_back("edit mode " + std::to_string(nMode));
}

std::vector<std::pair<bool, bool>> CRecordingSysApp::GetPropertyBarRefreshes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecPropertyBarRefreshes;
}

std::vector<std::pair<int, float>> CRecordingSysApp::GetEditModeSwitches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecEditModeSwitches;
}

std::vector<std::string> CRecordingSysApp::GetCallLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecCallLog;
}

bool CRecordingSysApp::UseVertexBuffers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nVertexBufferCallsLeft == 0)
        m_bUseVertexBuffers = false;
    if (m_nVertexBufferCallsLeft > 0)
        --m_nVertexBufferCallsLeft;
    return m_bUseVertexBuffers;
}

void CRecordingSysApp::ReportRenderFailure(const std::string& strReason)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecRenderFailures.push_back(strReason);
    m_bUseVertexBuffers = false;
    m_nVertexBufferCallsLeft = -1;
}

void CRecordingSysApp::SetUseVertexBuffers(bool bUse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bUseVertexBuffers = bUse;
    m_nVertexBufferCallsLeft = -1;
}

void CRecordingSysApp::FailVertexBuffersAfter(int nCalls)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bUseVertexBuffers = true;
    m_nVertexBufferCallsLeft = nCalls;
}

std::vector<std::string> CRecordingSysApp::GetRenderFailures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecRenderFailures;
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
    m_vecMessageBoxes.clear();
    m_vecRenderFailures.clear();
    m_nRedraws = 0;
    m_nRedrawAlls = 0;
    m_vecPropertyBarRefreshes.clear();
    m_vecEditModeSwitches.clear();
    m_vecCallLog.clear();
    m_vecExportProgress.clear();
    m_nCancelPolls = 0;
    m_nCancelFromPoll = 0;
    m_vecConfirmRequests.clear();
    m_vecServiceCalls.clear();
}

bool CRecordingSysApp::ConfirmNodeEditLoss(int nCount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecConfirmRequests.push_back(nCount);
    if (m_queConfirmAnswers.empty())
        return true;
    const bool bAnswer = m_queConfirmAnswers.front();
    m_queConfirmAnswers.pop_front();
    return bAnswer;
}

void CRecordingSysApp::ScriptConfirmAnswers(const std::vector<bool>& vecAnswers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queConfirmAnswers.assign(vecAnswers.begin(), vecAnswers.end());
}

std::vector<int> CRecordingSysApp::GetConfirmRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecConfirmRequests;
}

void CRecordingSysApp::RecordServiceCall(std::string strCall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecServiceCalls.push_back(std::move(strCall));
}

void CRecordingSysApp::SelectAll(bool bSelected)
{
    RecordServiceCall(bSelected ? "SelectAll(1)" : "SelectAll(0)");
    if (m_pSelectionModel != nullptr)
        m_pSelectionModel->SelectAll(bSelected);
}

void CRecordingSysApp::InvalidateGeneration(bool bRedrawAll, bool bRefreshEditor)
{
    RecordServiceCall(std::string("InvalidateGeneration(") + (bRedrawAll ? "1," : "0,") +
                      (bRefreshEditor ? "1)" : "0)"));
}

void CRecordingSysApp::ActivateTreeWindow(CTreeWindow* /*pWindow*/)
{
    RecordServiceCall("ActivateTreeWindow");
}

void CRecordingSysApp::MarkActiveTreeWindow()
{
    RecordServiceCall("MarkActiveTreeWindow");
}

void CRecordingSysApp::MakeViewContextCurrent()
{
    RecordServiceCall("MakeViewContextCurrent");
}

void CRecordingSysApp::ScheduleMeshPaneRefresh(bool bMarkPreviewDirty)
{
    RecordServiceCall(bMarkPreviewDirty ? "ScheduleMeshPaneRefresh(1)" : "ScheduleMeshPaneRefresh(0)");
}

std::vector<std::string> CRecordingSysApp::GetServiceCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecServiceCalls;
}

int CRecordingSysApp::CountServiceCalls(const std::string& strCall) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int nCount = 0;
    for (const std::string& strEntry : m_vecServiceCalls)
        nCount += strEntry == strCall ? 1 : 0;
    return nCount;
}

bool CRecordingSysApp::CheckExportCancel()
{
    const int nPoll = ++m_nCancelPolls;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nCancelFromPoll > 0 && nPoll >= m_nCancelFromPoll;
}

void CRecordingSysApp::SetExportProgress(const char* szText, float fFraction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecExportProgress.emplace_back(szText != nullptr ? szText : "", fFraction);
}

void CRecordingSysApp::CancelExportFromPoll(int nPoll)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nCancelFromPoll = nPoll;
    m_nCancelPolls = 0;
}

std::vector<std::pair<std::string, float>> CRecordingSysApp::GetExportProgress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecExportProgress;
}

CSysAppScope::CSysAppScope(OxaSysApp& sysApp) : m_pPrevious(g_pSysApp)
{
    g_pSysApp = &sysApp;
}

CSysAppScope::~CSysAppScope()
{
    g_pSysApp = m_pPrevious;
}

int CRecordingSysApp::RecordMessageBox(const char* szKind, const QString& strText, int nButtons, int nDefault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecMessageBoxes.push_back({szKind, strText.toStdString(), nButtons, nDefault});
    return m_nMessageBoxAnswer;
}

int CRecordingSysApp::MessageBoxInformation(const QString& strText, int nButtons, int nDefault)
{
    return RecordMessageBox("information", strText, nButtons, nDefault);
}

int CRecordingSysApp::MessageBoxQuestion(const QString& strText, int nButtons, int nDefault)
{
    return RecordMessageBox("question", strText, nButtons, nDefault);
}

int CRecordingSysApp::MessageBoxWarning(const QString& strText, int nButtons, int nDefault)
{
    return RecordMessageBox("warning", strText, nButtons, nDefault);
}

int CRecordingSysApp::MessageBoxError(const QString& strText, int nButtons, int nDefault)
{
    return RecordMessageBox("error", strText, nButtons, nDefault);
}

std::vector<CRecordingSysApp::SMessageBox> CRecordingSysApp::GetMessageBoxes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecMessageBoxes;
}
