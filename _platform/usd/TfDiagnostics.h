#pragma once
// The layer's diagnostics: every refused call (an ill-formed path, a prim defined at an invalid path, a value of the
// wrong type) posts one warning. Warnings are kept in memory, where tests read them, and printed on standard error
// unless the manager is quiet. The list keeps the first c_nKeptDiagnostics warnings of the process (or since the
// last clear) and counts the rest.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class TfDiagnosticMgr
{
    public:
        static constexpr size_t c_nKeptDiagnostics = 1000;

        static TfDiagnosticMgr& GetInstance();

        void SetQuiet(bool bQuiet);
        bool IsQuiet() const;

        void PostWarning(const std::string& strText);

        std::vector<std::string> GetRecordedDiagnostics() const;
        // Every warning posted since the last clear, kept or not.
        size_t GetRecordedCount() const;
        void ClearRecordedDiagnostics();

    private:
        TfDiagnosticMgr() = default;

        mutable std::mutex m_mutex;
        bool m_bQuiet = false;
        std::vector<std::string> m_vecDiagnostics;
        size_t m_nCount = 0;
};

// Posts a warning through the manager.
void TfWarn(const std::string& strText);
