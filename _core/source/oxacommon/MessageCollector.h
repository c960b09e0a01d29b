#pragma once
// Structured messages reported while a tree computes: an id into the message table and the object the
// message is about. Reports from OpenMP workers are appended without a lock to one list per thread and
// merged afterwards, on the GUI thread, into one reporter set per id in the order ids were first met.
// Readers put merged messages into the message order themselves.
#include <cstdint>
#include <set>
#include <vector>

struct SMessageReporterObject;

// The id that withdraws every message of a reporter (sent when a node recomputes or is destroyed).
constexpr int32_t c_nMessageWithdrawal = -1;

struct SMessageReport
{
        int32_t m_nId;
        SMessageReporterObject* m_pReporter;
};

struct SMergedMessage
{
        int32_t m_nId;
        std::set<SMessageReporterObject*> m_setReporters; // ordered by address; may become empty by withdrawals
};

// Does not own the reporters: a reporter withdraws itself before it is destroyed.
struct SMessageCollector
{
        std::vector<std::vector<SMessageReport>> m_vecThreadReports; // one list per thread slot
        std::vector<SMergedMessage> m_vecMergedMessages;
        // Reports from threads whose number has no slot of its own (a team larger than the slots, a nested
        // region), appended under a lock.
        std::vector<SMessageReport> m_vecOverflowReports;
};

// Empties the collector and gives it one slot per possible thread.
void InitMessageCollector(SMessageCollector* pCollector);
// Records one report; any thread. Dropped while the application's state flag is set or without a collector.
void ReportMessage(SMessageCollector* pCollector, int32_t nId, SMessageReporterObject* pReporter);
// Folds every report into the merged messages; GUI thread, after the parallel regions have ended.
void MergeMessages(SMessageCollector* pCollector);
