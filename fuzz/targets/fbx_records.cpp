// Fuzz target: binary FBX record trees, through CFbxRecordReader::ReadBytes, then the objects and connections
// every importer asks of the tree.
#include "fbx/FbxRecordReader.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"

#include <functional>
#include <string>

// Parses the same bytes with a new reader on each call and reduces the outcome to text. A refusal
// must carry an error text and stops there, so the tree is walked only after a successful read.
// The walk counts records at every depth, then the object and connection lookups run over the same
// tree.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string aBytes(reinterpret_cast<const char*>(pData), nSize);
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        CFbxRecordReader reader;
        const bool bRead = reader.ReadBytes(aBytes);
        std::string strResult = "read " + std::to_string(bRead) + " version " + std::to_string(reader.GetVersion()) +
                                " error " + reader.GetError();
        if (!bRead)
        {
            if (reader.GetError().empty())
                grovanith_fuzz::FailCheck("failure without an error text", "ReadBytes answered false");
            return strResult;
        }
        size_t nRecords = 0;
        // Adds one for each record and then descends: a top record with two childless children
        // counts as 3.
        std::function<void(const std::vector<SFbxRecord>&)> count = [&](const std::vector<SFbxRecord>& aRecords) {
            for (const SFbxRecord& record : aRecords)
            {
                ++nRecords;
                count(record.aChildren);
            }
        };
        count(reader.GetRecords());
        strResult += " records " + std::to_string(nRecords) + " objects " + std::to_string(reader.Objects().size()) +
                     " connections " + std::to_string(reader.Connections().size());
        // Runs the property lookup on each object, so that code is exercised too; only the number
        // of properties enters the result.
        for (const auto& [nId, pObject] : reader.Objects())
            strResult += " " + std::to_string(CFbxRecordReader::Properties70(*pObject).size());
        return strResult;
    });
}
