#include "fbx/FbxCacheReader.h"

#include <QFile>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>

namespace FbxCacheReaderDetail
{
bool ReadPc2Header(QFile& file, SFbxCacheDescription& description, std::string& strError)
{
    char aHeader[32];
    if (file.read(aHeader, sizeof(aHeader)) != qint64(sizeof(aHeader)))
    {
        strError = "the PC2 file " + description.strPath + " is shorter than its 32-byte header";
        return false;
    }
    if (std::memcmp(aHeader, "POINTCACHE2\0", 12) != 0)
    {
        strError = description.strPath + " is not a PC2 file (no \"POINTCACHE2\" signature)";
        return false;
    }
    int32_t nVersion, nPoints, nSamples;
    float fStart, fStep;
    std::memcpy(&nVersion, aHeader + 12, 4);
    std::memcpy(&nPoints, aHeader + 16, 4);
    std::memcpy(&fStart, aHeader + 20, 4);
    std::memcpy(&fStep, aHeader + 24, 4);
    std::memcpy(&nSamples, aHeader + 28, 4);
    if (nPoints < 0 || nSamples < 1 || !std::isfinite(fStart) || !std::isfinite(fStep) || fStep <= 0.0f)
    {
        strError = "the PC2 file " + description.strPath + " has an unusable header (points " +
                   std::to_string(nPoints) + ", samples " + std::to_string(nSamples) + ", start frame " +
                   std::to_string(fStart) + ", sample step " + std::to_string(fStep) + ")";
        return false;
    }
    // The samples the header counts must be in the file: a header that promises more describes no cache.
    const int64_t nNeeded = 32 + int64_t(nSamples) * int64_t(nPoints) * 12;
    if (nNeeded > file.size())
    {
        strError = "the PC2 file " + description.strPath + " counts " + std::to_string(nSamples) + " samples of " +
                   std::to_string(nPoints) + " points, more than its " + std::to_string(file.size()) + " bytes hold";
        return false;
    }
    description.dStartFrame = fStart;
    description.dSampleStep = fStep;
    description.nSamples = nSamples;
    description.nPoints = nPoints;
    return true;
}

// "start-stop" in ticks; either may be negative.
bool ParseRange(const char* sz, int64_t& nStart, int64_t& nStop)
{
    char* pEnd = nullptr;
    const long long nFirst = std::strtoll(sz, &pEnd, 10);
    if (pEnd == sz || *pEnd != '-')
        return false;
    const char* szSecond = pEnd + 1;
    const long long nSecond = std::strtoll(szSecond, &pEnd, 10);
    if (pEnd == szSecond || *pEnd != '\0' || nSecond < nFirst)
        return false;
    nStart = nFirst;
    nStop = nSecond;
    return true;
}

bool ReadMayaDescription(QFile& file, SFbxCacheDescription& description, std::string& strError)
{
    if (file.size() > SFbxCacheDescription::MAX_DESCRIPTION_BYTES)
    {
        strError = "the Maya cache description " + description.strPath + " is larger than 1 MiB";
        return false;
    }
    const QByteArray aXml = file.read(SFbxCacheDescription::MAX_DESCRIPTION_BYTES);
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(aXml.constData(), size_t(aXml.size()));
    const pugi::xml_node root = document.child("Autodesk_Cache_File");
    if (!result || !root)
    {
        strError = "the Maya cache description " + description.strPath + " is not a cache description (" +
                   result.description() + ")";
        return false;
    }
    if (!ParseRange(root.child("time").attribute("Range").as_string(), description.nStart, description.nStop))
    {
        strError = "the Maya cache description " + description.strPath + " has no usable time range";
        return false;
    }
    description.nTimePerFrame = root.child("cacheTimePerFrame").attribute("TimePerFrame").as_llong(0);
    if (description.nTimePerFrame <= 0)
    {
        strError = "the Maya cache description " + description.strPath + " has no time per frame";
        return false;
    }
    for (const pugi::xml_node channel : root.child("Channels").children())
    {
        SFbxCacheChannel& entry = description.aChannels.emplace_back();
        entry.strName = channel.attribute("ChannelName").as_string();
        entry.nStart = channel.attribute("StartTime").as_llong(description.nStart);
        entry.nStop = channel.attribute("EndTime").as_llong(description.nStop);
        if (entry.nStop < entry.nStart || entry.nStart < description.nStart || entry.nStop > description.nStop)
        {
            strError = "the Maya cache description " + description.strPath + " gives channel \"" + entry.strName +
                       "\" a range that ends before it starts or lies outside the cache's";
            return false;
        }
    }
    return true;
}
} // namespace FbxCacheReaderDetail
using namespace FbxCacheReaderDetail;

bool ReadFbxCacheDescription(const std::string& strPath, bool bPc2, SFbxCacheDescription& description,
                             std::string& strError)
{
    description = SFbxCacheDescription();
    description.bPc2 = bPc2;
    description.strPath = strPath;
    QFile file(QString::fromStdString(strPath));
    if (strPath.empty() || !file.open(QIODevice::ReadOnly))
    {
        strError = "cannot open the cache file " + (strPath.empty() ? std::string("(no name)") : strPath) +
                   (strPath.empty() ? std::string() : ": " + file.errorString().toStdString());
        return false;
    }
    return bPc2 ? ReadPc2Header(file, description, strError) : ReadMayaDescription(file, description, strError);
}
