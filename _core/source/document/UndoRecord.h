#pragma once
// The undo records and steps of a tree document: what one object's state before a change is kept as.
#include "document/TreeDocument.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CTreeDocument::SUndoRecord
{
        std::string m_strLabel;
        bool m_bAdded = false;
        EUndoKind m_eKind = EUndoKind::eGenerator;
        SGuid m_guid;
        // The object's XML, compressed.
        std::vector<unsigned char> m_vecSnapshot;
        // Blocks parked in memory while the snapshot was written, by handle.
        std::map<uint64_t, std::vector<unsigned char>> m_mapChunks;

        size_t GetBytes() const
        {
            size_t nBytes = sizeof(*this) + m_strLabel.size() + m_vecSnapshot.size();
            for (const auto& [uiHandle, vecBlock] : m_mapChunks)
                nBytes += vecBlock.size();
            return nBytes;
        }
};

struct CTreeDocument::SUndoStep
{
        std::vector<std::unique_ptr<SUndoRecord>> m_vecRecords;

        size_t GetBytes() const
        {
            size_t nBytes = sizeof(*this);
            for (const auto& pRecord : m_vecRecords)
                nBytes += pRecord->GetBytes();
            return nBytes;
        }
};
