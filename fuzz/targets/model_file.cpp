// Fuzz target: model files (gzip or plain XML), through CTreeDocument::OpenModelFile with computing suspended, into a
// new document each time. Each generator it made may hold its own memory on top of the input's bound. A file that is
// refused leaves the model as it was. A model's rule script runs under a time limit of one second a call here, so
// that both reads of a file whose script runs on stay inside libFuzzer's timeout.
#include "document/TreeDocument.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "fuzz/ModelSummary.h"
#include "scripts/RuleScript.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    CRuleScript::SetRunTimeLimit(1.0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strPath = grovanith_fuzz::WriteScratchFile("tree.gvm", pData, nSize);
    size_t nGenerators = 0;
    const auto fnRead = [&] {
        CFuzzHost& host = CFuzzHost::Install();
        host.Reset();
        auto pDocument = std::make_unique<CTreeDocument>();
        host.SetActiveDocument(pDocument.get());
        const std::string strBefore = grovanith_fuzz::ModelSummary(pDocument->GetModel());
        const bool bOpened = pDocument->OpenModelFile(strPath, true);
        const std::string strAfter = grovanith_fuzz::ModelSummary(pDocument->GetModel());
        if (!bOpened && strAfter != strBefore)
            grovanith_fuzz::FailCheck("refused file left the model changed", strBefore + "\nbecame\n" + strAfter);
        nGenerators = pDocument->GetModel().m_vecGenerators.size();
        host.SetActiveDocument(nullptr);
        pDocument.reset();
        return "opened " + std::to_string(bOpened) + "\n" + strAfter;
    };
    return grovanith_fuzz::CheckReader(pData, nSize, fnRead,
                                       [&] { return nGenerators * grovanith_fuzz::c_nBytesPerGenerator; });
}
