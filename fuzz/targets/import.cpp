// Fuzz target: model files merged into an open tree, through CTreeDocument::ImportFile with every part chosen, into a
// new document each time. Each generator it made may hold its own memory on top of the input's bound. A file that is
// refused merges nothing.
#include "document/TreeDocument.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "fuzz/ModelSummary.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strPath = grovanith_fuzz::WriteScratchFile("imported.gvm", pData, nSize);
    size_t nGenerators = 0;
    const auto fnRead = [&] {
        CFuzzHost& host = CFuzzHost::Install();
        host.Reset();
        auto pDocument = std::make_unique<CTreeDocument>();
        host.SetActiveDocument(pDocument.get());
        const std::string strBefore = grovanith_fuzz::ModelSummary(pDocument->GetModel());
        const bool bImported = pDocument->ImportFile(strPath, STreeImportOptions());
        const std::string strAfter = grovanith_fuzz::ModelSummary(pDocument->GetModel());
        if (!bImported && strAfter != strBefore)
            grovanith_fuzz::FailCheck("refused import changed the model", strBefore + "\nbecame\n" + strAfter);
        nGenerators = pDocument->GetModel().m_vecGenerators.size();
        host.SetActiveDocument(nullptr);
        pDocument.reset();
        return "imported " + std::to_string(bImported) + "\n" + strAfter;
    };
    return grovanith_fuzz::CheckReader(pData, nSize, fnRead,
                                       [&] { return nGenerators * grovanith_fuzz::c_nBytesPerGenerator; });
}
