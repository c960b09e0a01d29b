// The CGF chunk writer: chunk headers and bodies in memory, every field written one by one, little-endian,
// then the file assembled from its header, the chunk table and the bodies.
#include "geoexport/TreeGeometryExportCGF.h"

#include "oxacommon/OxaAtomicFile.h"
#include "oxacommon/OxaSysApp.h"

#include <bit>
#include <cstring>
#include <limits>

namespace
{
void PutCgfU8(std::vector<uint8_t>& vecData, uint8_t n)
{
    vecData.push_back(n);
}

void PutCgfU16(std::vector<uint8_t>& vecData, uint16_t n)
{
    // The low byte goes first through shifts and masks, so the result does not depend on the byte
    // order of the machine: 0x0802 is stored as 02 08.
    vecData.push_back(uint8_t(n & 0xFF));
    vecData.push_back(uint8_t(n >> 8));
}

void PutCgfU32(std::vector<uint8_t>& vecData, uint32_t n)
{
    // Byte i holds bits 8*i to 8*i + 7, so the file version 0x746 is stored as 46 07 00 00.
    for (int i = 0; i < 4; ++i)
        vecData.push_back(uint8_t((n >> (8 * i)) & 0xFF));
}

void PutCgfI32(std::vector<uint8_t>& vecData, int32_t n)
{
    // The conversion to unsigned keeps the two's complement bits, so -1 is stored as FF FF FF FF.
    PutCgfU32(vecData, uint32_t(n));
}

void PutCgfF32(std::vector<uint8_t>& vecData, float f)
{
    // The bit pattern is copied, not the value converted: 1.0f is 0x3F800000 and is stored as 00
    // 00 80 3F.
    PutCgfU32(vecData, std::bit_cast<uint32_t>(f));
}

// A fixed text field: at most nField - 1 characters, then zeros to its end.
void PutCgfFixedText(std::vector<uint8_t>& vecData, const std::string& strText, size_t nField)
{
    // One byte stays back for the closing zero, so a 130-character name in a 128-byte field is cut
    // to 127. The field size must be at least 1, or the subtraction wraps around.
    const size_t nCopied = std::min(strText.size(), nField - 1);
    vecData.insert(vecData.end(), strText.begin(), strText.begin() + std::ptrdiff_t(nCopied));
    vecData.insert(vecData.end(), nField - nCopied, uint8_t(0));
}

constexpr uint32_t c_nCgfFileVersion = 0x746;
// Four 4-byte fields: signature, version, chunk count and table offset. WriteFile also writes this
// value as the table offset, since the table follows the header directly.
constexpr uint32_t c_nCgfFileHeaderSize = 16;
// Two 2-byte fields (type, version) and three 4-byte ones (ID, size, offset). It has to match what
// WriteFile writes per entry, or every body offset is wrong.
constexpr uint32_t c_nCgfTableEntrySize = 16;
} // namespace

// Starts an empty chunk file. The texture prefix is cleared too, so it has to be set after this
// call; the geometry pointer and a held material file are left as they are.
void CTreeGeometryCGFExporter::ResetWriter()
{
    m_nNextChunkId = 0;
    m_vecChunkHeaders.clear();
    m_vecChunkData.clear();
    m_mapMaterialChunks.clear();
    m_strTexturePrefix.clear();
}

void CTreeGeometryCGFExporter::BeginChunk(uint16_t nType, uint16_t nVersion)
{
    SChunkHeader sHeader;
    sHeader.Type = nType;
    sHeader.Version = nVersion;
    // IDs count up from 0 in table order, so a chunk's ID is also its index in the header list.
    sHeader.Id = uint32_t(m_nNextChunkId++);
    // The body starts where the data ends now. This is a multiple of 4 because EndChunk padded the
    // chunk before it; Size stays 0 until EndChunk.
    sHeader.Offset = m_vecChunkData.size();
    m_vecChunkHeaders.push_back(sHeader);
}

void CTreeGeometryCGFExporter::InitMaterialNameChunk(SMaterialNameChunkDesc& sDesc, const std::string& strName)
{
    sDesc = SMaterialNameChunkDesc();
    sDesc.Name = strName.substr(0, 127);
}

void CTreeGeometryCGFExporter::BeginMaterialNameChunk(const SMaterialNameChunkDesc& sDesc)
{
    BeginChunk(c_nMaterialNameChunk, c_nMaterialNameVersion);
    // These two writes make up the 132 fixed bytes. The caller appends the physics types and
    // names, then calls EndChunk.
    PutCgfFixedText(m_vecChunkData, sDesc.Name, 128);
    PutCgfI32(m_vecChunkData, sDesc.SubMaterialCount);
}

void CTreeGeometryCGFExporter::BeginMeshChunk(const SMeshChunkDesc& sDesc)
{
    BeginChunk(c_nMeshChunk, c_nMeshVersion);
    PutCgfU8(m_vecChunkData, sDesc.Flags1);
    PutCgfU8(m_vecChunkData, sDesc.Flags2);
    // Two filler bytes bring the counts that follow to offset 4 of the body.
    PutCgfU16(m_vecChunkData, 0);
    PutCgfI32(m_vecChunkData, sDesc.VertexCount);
    PutCgfI32(m_vecChunkData, sDesc.TexVertexCount);
    PutCgfI32(m_vecChunkData, sDesc.FaceCount);
    PutCgfI32(m_vecChunkData, sDesc.VertexAnimationChunkId);
}

void CTreeGeometryCGFExporter::InitNodeChunk(SNodeChunkDesc& sDesc, const std::string& strName)
{
    sDesc = SNodeChunkDesc();
    sDesc.Name = strName.substr(0, 63);
}

int32_t CTreeGeometryCGFExporter::AddNodeChunk(SNodeChunkDesc& sDesc, const std::string& strProperty)
{
    // The descriptor is changed in place, so the caller sees the resolved material. The lookup
    // gives 0 and adds the key when it is absent, so the material chunks have to exist before the
    // first node.
    if (sDesc.MaterialChunkId == 0)
        sDesc.MaterialChunkId = m_mapMaterialChunks[c_nTreeMaterialKey];
    // The length counts the zero byte AppendString adds: a 6-character property gives 7. Without a
    // property the caller's value is written, which is 0 after InitNodeChunk; a descriptor reused
    // without that call would keep the old length.
    if (!strProperty.empty())
        sDesc.PropertyLength = int32_t(strProperty.size() + 1);
    BeginChunk(c_nNodeChunk, c_nNodeVersion);
    PutCgfFixedText(m_vecChunkData, sDesc.Name, 64);
    PutCgfI32(m_vecChunkData, sDesc.ObjectChunkId);
    PutCgfI32(m_vecChunkData, sDesc.ParentChunkId);
    PutCgfI32(m_vecChunkData, sDesc.ChildCount);
    PutCgfI32(m_vecChunkData, sDesc.MaterialChunkId);
    PutCgfU32(m_vecChunkData, 0); // reserved
    // The 16 floats of the identity matrix, 64 of the 204 fixed bytes. The property text comes
    // after those 204 and counts towards the chunk's size.
    for (int nRow = 0; nRow < 4; ++nRow)
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            PutCgfF32(m_vecChunkData, nRow == nColumn ? 1.0f : 0.0f);
    for (int i = 0; i < 10; ++i)
        PutCgfF32(m_vecChunkData, 0.0f); // reserved
    PutCgfI32(m_vecChunkData, 0);         // position, rotation and scale controllers
    PutCgfI32(m_vecChunkData, 0);
    PutCgfI32(m_vecChunkData, 0);
    PutCgfI32(m_vecChunkData, sDesc.PropertyLength);
    if (!strProperty.empty())
        AppendString(strProperty);
    return EndChunk();
}

void CTreeGeometryCGFExporter::AppendArray(const std::vector<SMeshVertex>& vecRecords)
{
    // Six floats of 4 bytes per record. Fields are written singly, so the layout of the struct in
    // memory does not reach the file.
    m_vecChunkData.reserve(m_vecChunkData.size() + vecRecords.size() * 24);
    for (const SMeshVertex& s : vecRecords)
    {
        for (float f : s.Position)
            PutCgfF32(m_vecChunkData, f);
        for (float f : s.Normal)
            PutCgfF32(m_vecChunkData, f);
    }
}

void CTreeGeometryCGFExporter::AppendArray(const std::vector<SMeshFace>& vecRecords)
{
    m_vecChunkData.reserve(m_vecChunkData.size() + vecRecords.size() * 16);
    for (const SMeshFace& s : vecRecords)
    {
        for (int32_t n : s.Vertices)
            PutCgfI32(m_vecChunkData, n);
        PutCgfI32(m_vecChunkData, s.Material);
    }
}

void CTreeGeometryCGFExporter::AppendArray(const std::vector<int32_t>& vecRecords)
{
    m_vecChunkData.reserve(m_vecChunkData.size() + vecRecords.size() * 4);
    for (int32_t n : vecRecords)
        PutCgfI32(m_vecChunkData, n);
}

void CTreeGeometryCGFExporter::AppendArray(const std::vector<STexCoord>& vecRecords)
{
    m_vecChunkData.reserve(m_vecChunkData.size() + vecRecords.size() * 8);
    for (const STexCoord& s : vecRecords)
    {
        PutCgfF32(m_vecChunkData, s.U);
        PutCgfF32(m_vecChunkData, s.V);
    }
}

void CTreeGeometryCGFExporter::AppendBytes(const std::vector<uint8_t>& vecBytes)
{
    // No count or padding is added: the next stream of the chunk starts at the very next byte, and
    // EndChunk pads the whole body once.
    m_vecChunkData.insert(m_vecChunkData.end(), vecBytes.begin(), vecBytes.end());
}

void CTreeGeometryCGFExporter::AppendString(const std::string& strText)
{
    // Zero bytes inside the text are kept, which lets WriteMaterials pass a whole list of
    // zero-terminated names as one string.
    m_vecChunkData.insert(m_vecChunkData.end(), strText.begin(), strText.end());
    m_vecChunkData.push_back(0);
}

int32_t CTreeGeometryCGFExporter::EndChunk()
{
    SChunkHeader& sHeader = m_vecChunkHeaders.back();
    // Measured before padding, so a 5-byte body records a size of 5 while taking up 8 bytes. A
    // second call for the same chunk would count the padding as content.
    const uint64_t nSize = m_vecChunkData.size() - sHeader.Offset;
    // A size that does not fit its field is caught by WriteFile, which refuses the file.
    sHeader.Size = nSize > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                  : uint32_t(nSize);
    // One byte here makes the loop below fill up to 4, so an empty chunk does not share its offset
    // with the next one. Its recorded size stays 0.
    if (nSize == 0)
        m_vecChunkData.push_back(0);
    while (m_vecChunkData.size() % 4 != 0)
        m_vecChunkData.push_back(0);
    return int32_t(sHeader.Id);
}

bool CTreeGeometryCGFExporter::WriteFile(const std::string& strFilename)
{
    // With 3 chunks the bodies start at 16 + 16 * 3 = 64. The sum is a multiple of 16, so adding
    // it keeps the bodies aligned to 4.
    const uint64_t nBodyStart = c_nCgfFileHeaderSize + uint64_t(c_nCgfTableEntrySize) * m_vecChunkHeaders.size();
    // Every offset and size is a 32-bit field: a file that does not fit is refused, never wrapped.
    if (nBodyStart + m_vecChunkData.size() > std::numeric_limits<uint32_t>::max())
    {
        g_pSysApp->Print("<error> The CGF file [%s] would be larger than 4 GiB; nothing was written.\n",
                         strFilename.c_str());
        return false;
    }
    std::vector<uint8_t> vecHead;
    vecHead.reserve(size_t(nBodyStart));
    vecHead.insert(vecHead.end(), {'G', 'V', 'C', 'h'});
    PutCgfU32(vecHead, c_nCgfFileVersion);
    PutCgfU32(vecHead, uint32_t(m_vecChunkHeaders.size()));
    PutCgfU32(vecHead, c_nCgfFileHeaderSize);
    for (const SChunkHeader& sHeader : m_vecChunkHeaders)
    {
        PutCgfU16(vecHead, sHeader.Type);
        PutCgfU16(vecHead, sHeader.Version);
        PutCgfU32(vecHead, sHeader.Id);
        PutCgfU32(vecHead, sHeader.Size);
        // The cast cannot wrap, because the whole file was checked against the 32-bit limit above.
        // The stored offset stays relative to the chunk data, so another call would not add the
        // start twice.
        PutCgfU32(vecHead, uint32_t(sHeader.Offset + nBodyStart));
    }
    // The bodies are handed over as a second block straight from the writer's buffer, without
    // joining them to the head in another copy.
    return WriteBlocksAtomically(strFilename, {{vecHead.data(), vecHead.size()},
                                               {m_vecChunkData.data(), m_vecChunkData.size()}});
}
