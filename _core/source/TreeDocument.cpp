#include "TreeDocument.h"

#include "OxaXMLInterface.h"

#include <cstring>
#include <map>

struct CTreeDocument::SUndoRecord
{
        CNode* m_pObject = nullptr;
        std::string m_strLabel;
        bool m_bFlag = false;
        // The object's XML, compressed.
        std::vector<unsigned char> m_vecSnapshot;
        // Blocks parked in memory while the snapshot was written, by handle.
        std::map<uint64_t, std::vector<unsigned char>> m_mapChunks;
};

namespace
{

// Sets a document flag for one scope and puts the previous value back.
class CFlagScope
{
    public:
        CFlagScope(bool& bFlag) : m_bFlag(bFlag), m_bPrevious(bFlag) { m_bFlag = true; }
        ~CFlagScope() { m_bFlag = m_bPrevious; }
        CFlagScope(const CFlagScope&) = delete;
        CFlagScope& operator=(const CFlagScope&) = delete;

    private:
        bool& m_bFlag;
        bool m_bPrevious;
};

} // namespace

CTreeDocument::CTreeDocument() = default;

CTreeDocument::~CTreeDocument() = default;

std::string CTreeDocument::GetNewestLabel(const UndoStack& stack)
{
    return stack.empty() ? std::string() : stack.back()->m_strLabel;
}

uint64_t CTreeDocument::StoreUndoRamChunk(const void* pBytes, size_t nLength)
{
    SUndoRecord* pRecord = m_pRecordBeingWritten;
    if (!pRecord && !m_stackUndo.empty())
        pRecord = m_stackUndo.back().get();
    if (!pRecord)
        return 0;
    std::vector<unsigned char> vecBlock(nLength);
    if (nLength > 0)
        std::memcpy(vecBlock.data(), pBytes, nLength);
    // Handles are never reused, so a handle of a freed record cannot name a newer block.
    const uint64_t uiHandle = ++m_uiLastChunkHandle;
    pRecord->m_mapChunks.emplace(uiHandle, std::move(vecBlock));
    return uiHandle;
}

const std::vector<unsigned char>* CTreeDocument::FindUndoRamChunk(uint64_t uiHandle) const
{
    if (uiHandle == 0)
        return nullptr;
    auto find = [uiHandle](const SUndoRecord* pRecord) -> const std::vector<unsigned char>* {
        if (!pRecord)
            return nullptr;
        auto it = pRecord->m_mapChunks.find(uiHandle);
        return it == pRecord->m_mapChunks.end() ? nullptr : &it->second;
    };
    for (const SUndoRecord* pRecord : {m_pRecordBeingWritten, m_pRecordBeingRestored})
        if (const std::vector<unsigned char>* pBlock = find(pRecord))
            return pBlock;
    for (const UndoStack* pStack : {&m_stackUndo, &m_stackRedo})
        for (const std::unique_ptr<SUndoRecord>& pRecord : *pStack)
            if (const std::vector<unsigned char>* pBlock = find(pRecord.get()))
                return pBlock;
    return nullptr;
}
