#include "CgfFileView.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
uint32_t CgfU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t CgfU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// Reads along one chunk body; a read past its end records a problem once and answers zeros.
class CCgfCursor
{
    public:
        CCgfCursor(const std::vector<uint8_t>& vecBytes, std::vector<std::string>& vecProblems, const char* szKind)
            : m_vecBytes(vecBytes), m_vecProblems(vecProblems), m_szKind(szKind)
        {
        }
        bool Has(size_t n)
        {
            if (m_nAt + n <= m_vecBytes.size())
                return true;
            if (!m_bFailed)
                m_vecProblems.push_back(std::string(m_szKind) + " body too short");
            m_bFailed = true;
            return false;
        }
        uint32_t U32()
        {
            if (!Has(4))
                return 0;
            m_nAt += 4;
            return CgfU32(&m_vecBytes[m_nAt - 4]);
        }
        int32_t I32() { return int32_t(U32()); }
        float F32()
        {
            const uint32_t n = U32();
            float f = 0.0f;
            std::memcpy(&f, &n, 4);
            return f;
        }
        uint8_t U8()
        {
            if (!Has(1))
                return 0;
            return m_vecBytes[m_nAt++];
        }
        std::vector<uint8_t> Bytes(size_t n)
        {
            if (!Has(n))
                return std::vector<uint8_t>(n, 0);
            m_nAt += n;
            return std::vector<uint8_t>(m_vecBytes.begin() + std::ptrdiff_t(m_nAt - n),
                                        m_vecBytes.begin() + std::ptrdiff_t(m_nAt));
        }
        size_t Left() const { return m_vecBytes.size() - m_nAt; }
        void End()
        {
            if (Left() != 0)
                m_vecProblems.push_back(std::string(m_szKind) + " body has " + std::to_string(Left()) +
                                        " bytes left over");
        }

    private:
        const std::vector<uint8_t>& m_vecBytes;
        std::vector<std::string>& m_vecProblems;
        const char* m_szKind;
        size_t m_nAt = 0;
        bool m_bFailed = false;
};

std::string FixedText(const std::vector<uint8_t>& vecField)
{
    size_t n = 0;
    while (n < vecField.size() && vecField[n] != 0)
        ++n;
    return std::string(vecField.begin(), vecField.begin() + std::ptrdiff_t(n));
}
} // namespace

bool CCgfFileView::ReadFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
    {
        m_vecProblems.push_back("cannot open " + strPath);
        return false;
    }
    return Read(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

bool CCgfFileView::Read(const std::vector<uint8_t>& vecFile)
{
    Chunks.clear();
    if (vecFile.size() < 16 || std::memcmp(vecFile.data(), "GVCh", 4) != 0)
    {
        m_vecProblems.push_back("no CGF signature");
        return false;
    }
    Version = CgfU32(&vecFile[4]);
    const uint32_t nCount = CgfU32(&vecFile[8]);
    TableOffset = CgfU32(&vecFile[12]);
    if (uint64_t(TableOffset) + 16ull * nCount > vecFile.size())
    {
        m_vecProblems.push_back("chunk table past the end");
        return false;
    }
    uint64_t nExpected = uint64_t(TableOffset) + 16ull * nCount;
    for (uint32_t i = 0; i < nCount; ++i)
    {
        const uint8_t* p = &vecFile[TableOffset + 16 * i];
        SCgfChunk sChunk;
        sChunk.Type = CgfU16(p);
        sChunk.Version = CgfU16(p + 2);
        sChunk.Id = CgfU32(p + 4);
        sChunk.Size = CgfU32(p + 8);
        sChunk.Offset = CgfU32(p + 12);
        if (sChunk.Offset % 4 != 0)
            m_vecProblems.push_back("chunk " + std::to_string(i) + " not at a multiple of 4");
        if (sChunk.Offset != nExpected)
            m_vecProblems.push_back("chunk " + std::to_string(i) + " does not follow the one before");
        const uint64_t nPadded = std::max<uint64_t>(4, (uint64_t(sChunk.Size) + 3) / 4 * 4);
        if (uint64_t(sChunk.Offset) + nPadded > vecFile.size())
        {
            m_vecProblems.push_back("chunk " + std::to_string(i) + " past the end");
            return false;
        }
        for (uint64_t b = sChunk.Offset + sChunk.Size; b < sChunk.Offset + nPadded; ++b)
            if (vecFile[b] != 0)
                m_vecProblems.push_back("chunk " + std::to_string(i) + " padding not zero");
        sChunk.Body.assign(vecFile.begin() + sChunk.Offset, vecFile.begin() + sChunk.Offset + sChunk.Size);
        nExpected = sChunk.Offset + nPadded;
        Chunks.push_back(std::move(sChunk));
    }
    if (nExpected != vecFile.size())
        m_vecProblems.push_back("bytes after the last chunk");
    return m_vecProblems.empty();
}

std::string CCgfFileView::ProblemText() const
{
    std::string strText;
    for (const std::string& str : m_vecProblems)
        strText += str + "\n";
    return strText;
}

int CCgfFileView::Find(uint32_t nId) const
{
    for (size_t i = 0; i < Chunks.size(); ++i)
        if (Chunks[i].Id == nId)
            return int(i);
    return -1;
}

SCgfMaterialName CCgfFileView::MaterialName(size_t nChunk)
{
    SCgfMaterialName s;
    if (nChunk >= Chunks.size() || Chunks[nChunk].Type != 0x1014)
    {
        m_vecProblems.push_back("not a material-name chunk");
        return s;
    }
    CCgfCursor c(Chunks[nChunk].Body, m_vecProblems, "material-name");
    s.Name = FixedText(c.Bytes(128));
    s.SubMaterialCount = c.I32();
    const int32_t nTypes = s.SubMaterialCount == 0 ? 1 : s.SubMaterialCount;
    for (int32_t i = 0; i < nTypes && c.Left() >= 4; ++i)
        s.PhysicsTypes.push_back(c.I32());
    s.NameListBytes = c.Left();
    const std::vector<uint8_t> vecNames = c.Bytes(c.Left());
    // A multi-material's names each end in a zero byte, and one more zero byte ends the list.
    std::string strName;
    for (size_t i = 0; i + 1 < vecNames.size(); ++i)
    {
        if (vecNames[i] == 0)
        {
            s.SubMaterials.push_back(strName);
            strName.clear();
        }
        else
            strName.push_back(char(vecNames[i]));
    }
    return s;
}

SCgfMesh CCgfFileView::Mesh(size_t nChunk)
{
    SCgfMesh s;
    if (nChunk >= Chunks.size() || Chunks[nChunk].Type != 0x1000)
    {
        m_vecProblems.push_back("not a mesh chunk");
        return s;
    }
    CCgfCursor c(Chunks[nChunk].Body, m_vecProblems, "mesh");
    s.Flags1 = c.U8();
    s.Flags2 = c.U8();
    c.U8();
    c.U8();
    s.VertexCount = c.I32();
    s.TexVertexCount = c.I32();
    s.FaceCount = c.I32();
    s.VertexAnimationChunkId = c.I32();
    const size_t v = size_t(std::max(0, s.VertexCount));
    for (size_t i = 0; i < v && c.Has(24); ++i)
    {
        s.Positions.push_back({c.F32(), c.F32(), c.F32()});
        s.Normals.push_back({c.F32(), c.F32(), c.F32()});
    }
    for (int32_t i = 0; i < s.FaceCount && c.Has(16); ++i)
        s.Faces.push_back({c.I32(), c.I32(), c.I32(), c.I32()});
    if (s.Flags2 & 4)
        for (size_t i = 0; i < v && c.Has(4); ++i)
            s.Topology.push_back(c.I32());
    for (size_t i = 0; i < v && c.Has(8); ++i)
        s.Texcoords.push_back({c.F32(), c.F32()});
    if (s.Flags2 & 1)
        for (size_t i = 0; i < v && c.Has(3); ++i)
            s.Colors.push_back({c.U8(), c.U8(), c.U8()});
    if (s.Flags2 & 2)
        for (size_t i = 0; i < v && c.Has(1); ++i)
            s.Alpha.push_back(c.U8());
    c.End();
    return s;
}

SCgfNode CCgfFileView::Node(size_t nChunk)
{
    SCgfNode s;
    if (nChunk >= Chunks.size() || Chunks[nChunk].Type != 0x100B)
    {
        m_vecProblems.push_back("not a node chunk");
        return s;
    }
    CCgfCursor c(Chunks[nChunk].Body, m_vecProblems, "node");
    s.NameField = c.Bytes(64);
    s.Name = FixedText(s.NameField);
    s.ObjectChunkId = c.I32();
    s.ParentChunkId = c.I32();
    s.ChildCount = c.I32();
    s.MaterialChunkId = c.I32();
    c.U32();
    for (float& f : s.Transform)
        f = c.F32();
    for (int i = 0; i < 10; ++i)
        c.F32();
    for (int i = 0; i < 3; ++i)
        c.I32();
    s.PropertyLength = c.I32();
    if (s.PropertyLength > 0)
    {
        const std::vector<uint8_t> vecText = c.Bytes(size_t(s.PropertyLength));
        if (vecText.back() != 0)
            m_vecProblems.push_back("node property text without its zero byte");
        s.Property = FixedText(vecText);
    }
    c.End();
    return s;
}

std::vector<std::string> CCgfFileView::NodeNames()
{
    std::vector<std::string> vecNames;
    for (size_t i = 0; i < Chunks.size(); ++i)
        if (Chunks[i].Type == 0x100B)
            vecNames.push_back(Node(i).Name);
    return vecNames;
}
