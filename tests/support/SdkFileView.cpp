#include "SdkFileView.h"

#include <cmath>
#include <cstring>

namespace
{
uint32_t SdkComponentSize(uint32_t uiType)
{
    static const uint32_t c_auiSizes[9] = {1, 1, 2, 2, 4, 4, 2, 4, 8};
    return uiType < 9 ? c_auiSizes[uiType] : 1;
}

template <class T> T ReadSdkValue(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}
} // namespace

double DecodeHalf(uint16_t uiHalf)
{
    const int nSign = (uiHalf >> 15) != 0 ? -1 : 1;
    const int nExponent = (uiHalf >> 10) & 0x1F;
    const int nMantissa = uiHalf & 0x3FF;
    if (nExponent == 0)
        return nSign * std::ldexp(double(nMantissa), -24);
    if (nExponent == 31)
        return nMantissa == 0 ? nSign * INFINITY : NAN;
    return nSign * std::ldexp(double(1024 + nMantissa), nExponent - 25);
}

std::vector<SSdkAttribute> ReadSdkAttributes(const SDataBufferNode& sTables)
{
    std::vector<SSdkAttribute> vecAttributes;
    std::vector<uint32_t> vecStreamBytes;
    for (const SDataBufferNode& sTable : sTables.Children)
    {
        SSdkAttribute& s = vecAttributes.emplace_back();
        s.Type = sTable.Children.at(0).U32();
        s.Count = sTable.Children.at(1).U32();
        s.Normalize = sTable.Children.at(2).Bytes.at(0) != 0;
        s.Stream = sTable.Children.at(3).U32();
        s.StreamName = sTable.Children.at(4).Text();
        s.Description = sTable.Children.at(5).Text();
        if (vecStreamBytes.size() <= s.Stream)
            vecStreamBytes.resize(s.Stream + 1, 0);
        s.Offset = vecStreamBytes[s.Stream];
        vecStreamBytes[s.Stream] += s.Count * SdkComponentSize(s.Type);
    }
    return vecAttributes;
}

SSdkLevel ReadSdkLevel(const SDataBufferNode& sRoot, size_t nLevel)
{
    SSdkLevel sLevel;
    const SDataBufferNode& sInfos = sRoot.Children.at(31);
    const SDataBufferNode& sData = sRoot.Children.at(40);
    const bool bBillboards = sRoot.Children.at(30).Children.at(0).Bytes.at(0) != 0;
    const bool bBillboardLevel = bBillboards && nLevel + 1 == sInfos.Children.size();
    sLevel.Attributes = ReadSdkAttributes(sRoot.Children.at(bBillboardLevel ? 25 : 22));
    const SDataBufferNode& sInfo = sInfos.Children.at(nLevel);
    const SDataBufferNode& sLevelData = sData.Children.at(nLevel);
    const SDataBufferNode& sStreamInfos = sInfo.Children.at(0);
    const SDataBufferNode& sStreamData = sLevelData.Children.at(0);
    for (size_t k = 0; k < sStreamInfos.Children.size(); ++k)
    {
        SSdkStream& sStream = sLevel.Streams.emplace_back();
        const SDataBufferNode& sDescription = sStreamInfos.Children[k];
        sStream.Name = sDescription.Children.at(0).Text();
        sStream.Stride = sDescription.Children.at(1).U32();
        sStream.VertexCount = sDescription.Children.at(2).U32();
        if (k < sStreamData.Children.size())
        {
            const SDataBufferNode& sBytes = sStreamData.Children[k];
            if (sBytes.Children.at(0).Text() != sStream.Name)
                sStream.Name += " (data: " + sBytes.Children.at(0).Text() + ")";
            sStream.DataStride = sBytes.Children.at(1).ElementSize;
            sStream.Bytes = sBytes.Children.at(1).Bytes;
        }
    }
    const SDataBufferNode& sIndices = sLevelData.Children.at(1);
    sLevel.IndexSize = sIndices.ElementSize;
    for (uint32_t i = 0; sLevel.IndexSize != 0 && i < sIndices.Count; ++i)
        sLevel.Indices.push_back(sLevel.IndexSize == 2 ? ReadSdkValue<uint16_t>(&sIndices.Bytes[2 * i])
                                                       : ReadSdkValue<uint32_t>(&sIndices.Bytes[4 * i]));
    const SDataBufferNode& sDraws = sInfo.Children.at(1);
    for (uint32_t r = 0; r < sDraws.Count; ++r)
    {
        std::array<uint32_t, 4> a;
        for (size_t w = 0; w < 4; ++w)
            a[w] = ReadSdkValue<uint32_t>(&sDraws.Bytes[16 * r + 4 * w]);
        sLevel.Draws.push_back(a);
    }
    return sLevel;
}

std::vector<double> SSdkLevel::Decode(uint32_t nVertex, size_t nAttribute) const
{
    const SSdkAttribute& s = Attributes.at(nAttribute);
    const SSdkStream& sStream = Streams.at(s.Stream);
    const uint8_t* p = &sStream.Bytes.at(size_t(nVertex) * sStream.Stride + s.Offset);
    std::vector<double> vec;
    for (uint32_t c = 0; c < s.Count; ++c, p += SdkComponentSize(s.Type))
        switch (s.Type)
        {
            case 0: vec.push_back(ReadSdkValue<int8_t>(p)); break;
            case 1: vec.push_back(ReadSdkValue<uint8_t>(p)); break;
            case 2: vec.push_back(ReadSdkValue<int16_t>(p)); break;
            case 3: vec.push_back(ReadSdkValue<uint16_t>(p)); break;
            case 4: vec.push_back(ReadSdkValue<int32_t>(p)); break;
            case 5: vec.push_back(ReadSdkValue<uint32_t>(p)); break;
            case 6: vec.push_back(DecodeHalf(ReadSdkValue<uint16_t>(p))); break;
            case 7: vec.push_back(ReadSdkValue<float>(p)); break;
            case 8: vec.push_back(ReadSdkValue<double>(p)); break;
            default: vec.push_back(ReadSdkValue<int8_t>(p)); break;
        }
    return vec;
}

std::vector<std::string> CheckSdkLevel(const SSdkLevel& sLevel, bool bForce32bitIndices)
{
    std::vector<std::string> vecProblems;
    auto problem = [&vecProblems](const std::string& strText) { vecProblems.push_back(strText); };
    const uint32_t uiVertices = sLevel.Streams.empty() ? 0 : sLevel.Streams[0].VertexCount;
    for (size_t k = 0; k < sLevel.Streams.size(); ++k)
    {
        const SSdkStream& s = sLevel.Streams[k];
        uint32_t uiAttributeBytes = 0;
        for (const SSdkAttribute& sAttribute : sLevel.Attributes)
            if (sAttribute.Stream == k)
                uiAttributeBytes += sAttribute.Count * SdkComponentSize(sAttribute.Type);
        if (s.Stride != s.DataStride || s.Stride != uiAttributeBytes || s.Stride == 0)
            problem("stream " + s.Name + ": stride " + std::to_string(s.Stride) + ", data " +
                    std::to_string(s.DataStride) + ", attributes " + std::to_string(uiAttributeBytes));
        if (s.VertexCount != uiVertices || uint64_t(s.VertexCount) * s.Stride != s.Bytes.size())
            problem("stream " + s.Name + ": " + std::to_string(s.VertexCount) + " vertices in " +
                    std::to_string(s.Bytes.size()) + " bytes");
    }
    if (sLevel.IndexSize == 0)
    {
        if (!sLevel.Indices.empty() || !sLevel.Draws.empty() || uiVertices != 0)
            problem("a level without index size holds geometry");
        return vecProblems;
    }
    const uint32_t uiExpectedSize = uiVertices <= 65534 && !bForce32bitIndices ? 2 : 4;
    if (sLevel.IndexSize != uiExpectedSize)
        problem("index size " + std::to_string(sLevel.IndexSize) + " for " + std::to_string(uiVertices) + " vertices");
    uint32_t uiNext = 0;
    for (uint32_t uiIndex : sLevel.Indices)
    {
        if (uiIndex > uiNext || uiIndex >= uiVertices)
        {
            problem("index " + std::to_string(uiIndex) + " out of first-use order or outside");
            break;
        }
        if (uiIndex == uiNext)
            ++uiNext;
    }
    if (uiNext != uiVertices)
        problem(std::to_string(uiVertices - uiNext) + " vertices unused");
    uint64_t uiPrevious = 0;
    uint32_t uiFirst = 0;
    for (size_t r = 0; r < sLevel.Draws.size(); ++r)
    {
        const auto& a = sLevel.Draws[r];
        const uint64_t uiKey = (uint64_t(a[0]) << 32) | a[1];
        if ((r > 0 && uiKey <= uiPrevious) || a[3] == 0 || a[3] % 3 != 0 || a[2] != uiFirst)
            problem("draw record " + std::to_string(r) + " out of order, empty or not following");
        uiPrevious = uiKey;
        uiFirst += a[3];
    }
    if (uiFirst != sLevel.Indices.size())
        problem("draw records cover " + std::to_string(uiFirst) + " of " + std::to_string(sLevel.Indices.size()) +
                " indices");
    return vecProblems;
}
