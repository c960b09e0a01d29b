// Fuzz target: rule scripts, through CRuleScript::Compile and then Run on a new document's model each time,
// within the script's own budgets: its sandbox's memory cap (granted on top of the input's bound) and a time
// limit of one second a call here, so that both reads of an input stay inside libFuzzer's timeout.
#include "document/TreeDocument.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "model/TreeModel.h"
#include "scripts/LuaSandbox.h"
#include "scripts/RuleScript.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    CRuleScript::SetRunTimeLimit(1.0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strScript(reinterpret_cast<const char*>(pData), nSize);
    return grovanith_fuzz::CheckReader(
        pData, nSize,
        [&] {
            CFuzzHost& host = CFuzzHost::Install();
            host.Reset();
            auto pDocument = std::make_unique<CTreeDocument>();
            host.SetActiveDocument(pDocument.get());
            CRuleScript& script = pDocument->GetModel().m_cRuleScript;
            script.Compile(strScript);
            std::string strResult = "compiled rules " + std::to_string(script.GetPropertyCount());
            script.Run();
            strResult += " ran rules " + std::to_string(script.GetPropertyCount());
            for (const std::string& strMessage : script.m_setMessages)
            {
                // Where a script was when its time ran out depends on the machine's speed, not on the bytes.
                if (strMessage.find("stopped: the rule script ran longer than") != std::string::npos)
                    strResult = "stopped by its time limit";
                else if (strResult != "stopped by its time limit")
                    strResult += "\n" + strMessage;
            }
            host.SetActiveDocument(nullptr);
            pDocument.reset();
            return strResult;
        },
        CLuaSandbox::c_nDefaultMemoryCap);
}
