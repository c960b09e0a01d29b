// Fuzz target: node templates, through CTreeDocument::LoadTemplateFile into a new document each time, as a
// user adds a template under the root generator. A file that is refused adds nothing. Each generator it made
// may hold its own memory on top of the input's bound.
#include "document/TreeDocument.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "fuzz/ModelSummary.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strPath = grovanith_fuzz::WriteScratchFile("template.gvt", pData, nSize);
    size_t nGenerators = 0;
    const auto fnRead = [&] {
        CFuzzHost& host = CFuzzHost::Install();
        host.Reset();
        auto pDocument = std::make_unique<CTreeDocument>();
        host.SetActiveDocument(pDocument.get());
        const std::string strBefore = grovanith_fuzz::ModelSummary(pDocument->GetModel());
        std::vector<CGenerator*> vecAdded;
        const bool bLoaded = pDocument->LoadTemplateFile(strPath, false, false, &vecAdded);
        const std::string strAfter = grovanith_fuzz::ModelSummary(pDocument->GetModel());
        if (!bLoaded && (strAfter != strBefore || !vecAdded.empty()))
            grovanith_fuzz::FailCheck("refused template added to the model", strBefore + "\nbecame\n" + strAfter);
        nGenerators = pDocument->GetModel().m_vecGenerators.size();
        host.SetActiveDocument(nullptr);
        pDocument.reset();
        return "loaded " + std::to_string(bLoaded) + " added " + std::to_string(vecAdded.size()) + "\n" + strAfter;
    };
    return grovanith_fuzz::CheckReader(pData, nSize, fnRead,
                                       [&] { return nGenerators * grovanith_fuzz::c_nBytesPerGenerator; });
}
