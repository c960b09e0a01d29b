#include "UsdTestKit.h"

#include "usd/TfDiagnostics.h"

void CUsdLayerTest::SetUp()
{
    TfDiagnosticMgr::GetInstance().SetQuiet(true);
    TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();
}

void CUsdLayerTest::TearDown()
{
    TfDiagnosticMgr::GetInstance().ClearRecordedDiagnostics();
    TfDiagnosticMgr::GetInstance().SetQuiet(false);
}

size_t CUsdLayerTest::Diagnostics()
{
    return TfDiagnosticMgr::GetInstance().GetRecordedCount();
}

std::string CUsdLayerTest::DiagnosticsText()
{
    std::string strText;
    for (const std::string& strDiagnostic : TfDiagnosticMgr::GetInstance().GetRecordedDiagnostics())
        strText += strDiagnostic + "\n";
    return strText;
}

bool CUsdLayerTest::ReadBack(CUsdaFileView& view, const std::string& strPath)
{
    const bool bRead = view.ReadFile(strPath);
    EXPECT_TRUE(bRead) << strPath << ": " << view.GetError();
    return bRead;
}

std::vector<SNodeUsdReport> ReadWithNodeOracles(const std::vector<std::string>& vecFiles, std::string& strSkip)
{
    const QString strModules = FindNodeUsdOracles(strSkip);
    if (strModules.isEmpty())
        return {};
    QStringList aFiles;
    for (const std::string& strFile : vecFiles)
        aFiles << QString::fromStdString(strFile);
    std::string strError;
    std::vector<SNodeUsdReport> vecReports = RunNodeUsdOracles(strModules, aFiles, strError);
    EXPECT_EQ(strError, "");
    return vecReports;
}

void ExpectReadByTinyusdz(const std::vector<std::string>& vecFiles)
{
    std::string strSkip;
    const std::vector<SNodeUsdReport> vecReports = ReadWithNodeOracles(vecFiles, strSkip);
    if (vecReports.empty())
        GTEST_SKIP() << strSkip;
    for (const SNodeUsdReport& sReport : vecReports)
        EXPECT_TRUE(sReport.bTinyusdzRead) << sReport.strFile << ": " << sReport.strTinyusdzError;
}
