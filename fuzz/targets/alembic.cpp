// Fuzz target: Ogawa archives, through CAlembicReader::ReadBytes, then a walk of the object tree it built.
#include "alembic/AlembicReader.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"

#include <functional>
#include <string>

// Turns one input into a line of text that CheckReader can judge. The bytes are copied once, and
// the lambda builds a new reader on each call, so no parse state passes from one read to the next.
// A refused input ends with its error text, which must not be empty; an accepted one gives its
// object names, counts and metadata.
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
        CAlembicReader reader;
        const bool bRead = reader.ReadBytes(aBytes);
        std::string strResult = "read " + std::to_string(bRead) + " error " + reader.GetError();
        if (!bRead)
        {
            if (reader.GetError().empty())
                grovanith_fuzz::FailCheck("failure without an error text", "ReadBytes answered false");
            return strResult;
        }
        size_t nObjects = 0;
        // Held in a std::function because the lambda has to call itself. A parent is named before
        // its children, so the text records order as well as content.
        std::function<void(const SAlembicObject&)> walk = [&](const SAlembicObject& object) {
            ++nObjects;
            strResult += " " + object.strFullName;
            for (const SAlembicObject& child : object.aChildren)
                walk(child);
        };
        walk(reader.GetTop());
        strResult += " objects " + std::to_string(nObjects) + " samplings " +
                     std::to_string(reader.GetTimeSamplings().size()) + " metadata " + reader.GetArchiveMetaData();
        return strResult;
    });
}
