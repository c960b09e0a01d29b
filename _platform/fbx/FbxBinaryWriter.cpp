#include "fbx/FbxBinaryWriter.h"

#include <QSaveFile>
#include <zlib.h>

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace FbxBinaryWriterDetail
{
constexpr size_t FLUSH_BYTES = size_t(1) << 20;
constexpr uint64_t NO_LIMIT = std::numeric_limits<uint64_t>::max();
uint64_t g_uiWriteLimit = NO_LIMIT;
uint64_t g_uiOffsetLimit = 0xFFFFFFFFull;
const char WRITER_MAGIC[23] = {'K', 'a', 'y', 'd', 'a', 'r', 'a', ' ', 'F', 'B', 'X', ' ', 'B', 'i', 'n', 'a', 'r', 'y', ' ', ' ', 0, 0x1a, 0};
// The fixed bytes that end every binary FBX file.
const uint8_t FOOTER_MAGIC[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e, 0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};

// Arrays are deflated at level 1: several times faster than zlib's default for a few more bytes, and any level
// reads the same. A large array is cut into blocks of a fixed size, deflated side by side, each primed with the
// window before it and ended on a byte boundary (a sync flush), so that the blocks join into one zlib stream; the
// bytes depend on the block size only, never on the thread count.
constexpr int DEFLATE_LEVEL = 1;
constexpr size_t DEFLATE_BLOCK_BYTES = size_t(1) << 18;
constexpr size_t DEFLATE_WINDOW_BYTES = size_t(1) << 15;

// One block as raw deflate data; false when zlib fails.
bool DeflateBlock(const Bytef* pData, size_t nBytes, const Bytef* pWindow, size_t nWindow, bool bLast,
                  std::vector<Bytef>& aOut)
{
    z_stream stream = {};
    if (deflateInit2(&stream, DEFLATE_LEVEL, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    bool bOk = nWindow == 0 || deflateSetDictionary(&stream, pWindow, uInt(nWindow)) == Z_OK;
    // A sync flush adds an empty stored block (at most 5 bytes and the bits to the byte boundary).
    aOut.resize(deflateBound(&stream, uLong(nBytes)) + 16);
    stream.next_in = const_cast<Bytef*>(pData);
    stream.avail_in = uInt(nBytes);
    stream.next_out = aOut.data();
    stream.avail_out = uInt(aOut.size());
    if (bOk)
    {
        const int nResult = deflate(&stream, bLast ? Z_FINISH : Z_SYNC_FLUSH);
        bOk = (bLast ? nResult == Z_STREAM_END : nResult == Z_OK) && stream.avail_in == 0;
    }
    aOut.resize(bOk ? aOut.size() - stream.avail_out : 0);
    deflateEnd(&stream);
    return bOk;
}

// The zlib stream of the bytes (header, the blocks' deflate data, the Adler-32 of the whole), in pieces to be
// written in order; false when zlib fails.
bool DeflateArray(const Bytef* pData, size_t nBytes, std::vector<std::vector<Bytef>>& aPieces)
{
    const size_t nBlocks = std::max<size_t>(1, (nBytes + DEFLATE_BLOCK_BYTES - 1) / DEFLATE_BLOCK_BYTES);
    aPieces.assign(nBlocks + 2, {});
    aPieces.front() = {0x78, 0x01}; // deflate with a 32 KiB window, the fastest level, no dictionary
    std::vector<uLong> aAdlers(nBlocks, 0);
    std::vector<char> aOk(nBlocks, 1);
    const int64_t nCount = int64_t(nBlocks);
#pragma omp parallel for schedule(dynamic, 1) if (nCount > 1)
    for (int64_t i = 0; i < nCount; ++i)
    {
        const size_t nBegin = size_t(i) * DEFLATE_BLOCK_BYTES;
        const size_t nSize = std::min(DEFLATE_BLOCK_BYTES, nBytes - nBegin);
        const size_t nWindow = std::min(nBegin, DEFLATE_WINDOW_BYTES);
        const bool bLast = size_t(i) + 1 == nBlocks;
        aOk[size_t(i)] =
            DeflateBlock(pData + nBegin, nSize, pData + nBegin - nWindow, nWindow, bLast, aPieces[size_t(i) + 1]);
        aAdlers[size_t(i)] = adler32(adler32(0L, Z_NULL, 0), pData + nBegin, uInt(nSize));
    }
    if (std::find(aOk.begin(), aOk.end(), 0) != aOk.end())
        return false;
    uLong uiAdler = aAdlers[0];
    for (size_t i = 1; i < nBlocks; ++i)
        uiAdler = adler32_combine(uiAdler, aAdlers[i],
                                  z_off_t(std::min(DEFLATE_BLOCK_BYTES, nBytes - i * DEFLATE_BLOCK_BYTES)));
    aPieces.back() = {Bytef(uiAdler >> 24), Bytef(uiAdler >> 16), Bytef(uiAdler >> 8), Bytef(uiAdler)};
    return true;
}
} // namespace FbxBinaryWriterDetail
using namespace FbxBinaryWriterDetail;

void CFbxBinaryWriter::SetWriteLimitForTests(uint64_t uiBytes) { g_uiWriteLimit = uiBytes; }
void CFbxBinaryWriter::SetOffsetLimitForTests(uint64_t uiBytes) { g_uiOffsetLimit = uiBytes; }

CFbxBinaryWriter::CFbxBinaryWriter() = default;

CFbxBinaryWriter::~CFbxBinaryWriter()
{
    Abort();
}

bool CFbxBinaryWriter::Open(const std::string& strPath, uint32_t uiVersion)
{
    Abort();
    m_strError.clear();
    m_uiVersion = uiVersion;
    m_bPiece = false;
    m_pFile = std::make_unique<QSaveFile>(QString::fromStdString(strPath));
    // Never write in place: a failed export must not leave a truncated file under the target name.
    m_pFile->setDirectWriteFallback(false);
    if (!m_pFile->open(QIODevice::WriteOnly))
    {
        Fail("cannot create " + strPath + ": " + m_pFile->errorString().toStdString());
        m_pFile.reset();
        return false;
    }
    m_aBuffer.clear();
    m_aBuffer.reserve(FLUSH_BYTES + 4096);
    m_uiFlushed = 0;
    m_aOpen.clear();
    Put(WRITER_MAGIC, sizeof(WRITER_MAGIC));
    PutValue<uint32_t>(uiVersion);
    return !HasFailed();
}

void CFbxBinaryWriter::Abort()
{
    if (m_pFile)
    {
        m_pFile->cancelWriting();
        m_pFile.reset(); // QSaveFile removes its temporary file when it is not committed
    }
    m_aBuffer.clear();
    m_aOpen.clear();
}

void CFbxBinaryWriter::OpenPiece(uint32_t uiVersion)
{
    Abort();
    m_strError.clear();
    m_uiVersion = uiVersion;
    m_bPiece = true;
    m_uiFlushed = 0;
    m_aEndFields.clear();
}

void CFbxBinaryWriter::AppendPiece(CFbxBinaryWriter& piece)
{
    if (piece.HasFailed())
        Fail(piece.GetError());
    else if (!piece.m_aOpen.empty())
        Fail("internal: a piece was appended with open records");
    if (!HasFailed() && !piece.m_aBuffer.empty())
    {
        if (!m_aOpen.empty())
        {
            CloseProperties();
            m_aOpen.back().bHasChildren = true;
        }
        const uint64_t uiBase = Tell();
        for (uint64_t uiAt : piece.m_aEndFields)
        {
            uint32_t uiEnd = 0;
            std::memcpy(&uiEnd, piece.m_aBuffer.data() + uiAt, sizeof(uiEnd));
            // Beyond the offset limit Put refuses the piece, so a wrapped value is never written.
            uiEnd = uint32_t(uiEnd + uiBase);
            std::memcpy(piece.m_aBuffer.data() + uiAt, &uiEnd, sizeof(uiEnd));
        }
        Put(piece.m_aBuffer.data(), piece.m_aBuffer.size());
    }
    piece.m_aBuffer.clear();
    piece.m_aBuffer.shrink_to_fit();
    piece.m_aEndFields.clear();
}

void CFbxBinaryWriter::Fail(const std::string& strError)
{
    if (m_strError.empty())
        m_strError = strError;
}

void CFbxBinaryWriter::Put(const void* pData, size_t n)
{
    if (HasFailed() || (!m_pFile && !m_bPiece))
        return;
    const uint64_t uiEnd = Tell() + n;
    // Every record holds absolute 32-bit offsets: refuse instead of wrapping them.
    if (uiEnd > g_uiOffsetLimit)
    {
        Fail("the file would pass 4 GiB, which the 32-bit offsets of FBX " + std::to_string(m_uiVersion / 1000) + "." +
             std::to_string(m_uiVersion / 100 % 10) + " records cannot address");
        return;
    }
    const char* p = static_cast<const char*>(pData);
    m_aBuffer.insert(m_aBuffer.end(), p, p + n);
    if (m_aBuffer.size() >= FLUSH_BYTES)
        Flush();
}

void CFbxBinaryWriter::Flush()
{
    if (HasFailed() || !m_pFile || m_aBuffer.empty())
        return;
    if (m_uiFlushed + m_aBuffer.size() > g_uiWriteLimit)
    {
        Fail("cannot write " + m_pFile->fileName().toStdString() + ": No space left on device");
        return;
    }
    if (m_pFile->write(m_aBuffer.data(), qint64(m_aBuffer.size())) != qint64(m_aBuffer.size()))
    {
        Fail("cannot write " + m_pFile->fileName().toStdString() + ": " + m_pFile->errorString().toStdString());
        return;
    }
    m_uiFlushed += m_aBuffer.size();
    m_aBuffer.clear();
}

void CFbxBinaryWriter::Patch(uint64_t uiAt, const void* pData, size_t n)
{
    if (HasFailed() || (!m_pFile && !m_bPiece))
        return;
    if (uiAt >= m_uiFlushed)
    {
        std::memcpy(m_aBuffer.data() + (uiAt - m_uiFlushed), pData, n);
        return;
    }
    // The field was flushed already: rewrite it in the file and come back to the end.
    if (!m_pFile->seek(qint64(uiAt)) || m_pFile->write(static_cast<const char*>(pData), qint64(n)) != qint64(n) ||
        !m_pFile->seek(qint64(m_uiFlushed)))
        Fail("cannot write " + m_pFile->fileName().toStdString() + ": " + m_pFile->errorString().toStdString());
}

void CFbxBinaryWriter::BeginNode(const std::string& strName)
{
    if (!m_aOpen.empty())
    {
        CloseProperties();
        m_aOpen.back().bHasChildren = true;
    }
    SOpenNode node;
    node.uiStart = Tell();
    if (m_bPiece)
        m_aEndFields.push_back(node.uiStart);
    const uint32_t aZero[3] = {0, 0, 0};
    Put(aZero, sizeof(aZero));
    const size_t nLength = std::min<size_t>(strName.size(), 255); // the name length is one byte
    PutValue<uint8_t>(uint8_t(nLength));
    Put(strName.data(), nLength);
    node.uiPropertiesStart = Tell();
    m_aOpen.push_back(node);
}

void CFbxBinaryWriter::CloseProperties()
{
    SOpenNode& node = m_aOpen.back();
    if (node.bPropertiesClosed)
        return;
    node.bPropertiesClosed = true;
    const uint32_t aCounts[2] = {node.uiPropertyCount, uint32_t(Tell() - node.uiPropertiesStart)};
    Patch(node.uiStart + 4, aCounts, sizeof(aCounts));
}

void CFbxBinaryWriter::EndNode()
{
    if (m_aOpen.empty())
    {
        Fail("internal: a record was closed that was never opened");
        return;
    }
    CloseProperties();
    const SOpenNode node = m_aOpen.back();
    if (node.bHasChildren || node.uiPropertyCount == 0)
    {
        const char aNull[13] = {};
        Put(aNull, sizeof(aNull));
    }
    const uint32_t uiEnd = uint32_t(Tell());
    Patch(node.uiStart, &uiEnd, sizeof(uiEnd));
    m_aOpen.pop_back();
}

void CFbxBinaryWriter::BeginProperty(char cType)
{
    if (m_aOpen.empty() || m_aOpen.back().bPropertiesClosed)
    {
        Fail("internal: a property was written outside its record's property list");
        return;
    }
    ++m_aOpen.back().uiPropertyCount;
    Put(&cType, 1);
}

void CFbxBinaryWriter::AddBool(bool b)
{
    BeginProperty('C');
    PutValue<uint8_t>(b ? 1 : 0);
}
void CFbxBinaryWriter::AddInt16(int16_t n)
{
    BeginProperty('Y');
    PutValue(n);
}
void CFbxBinaryWriter::AddInt32(int32_t n)
{
    BeginProperty('I');
    PutValue(n);
}
void CFbxBinaryWriter::AddFloat(float f)
{
    BeginProperty('F');
    PutValue(f);
}
void CFbxBinaryWriter::AddDouble(double d)
{
    BeginProperty('D');
    PutValue(d);
}
void CFbxBinaryWriter::AddInt64(int64_t n)
{
    BeginProperty('L');
    PutValue(n);
}
void CFbxBinaryWriter::AddString(const std::string& str)
{
    BeginProperty('S');
    PutValue<uint32_t>(uint32_t(str.size()));
    Put(str.data(), str.size());
}
void CFbxBinaryWriter::AddRaw(const void* pData, uint32_t uiSize)
{
    BeginProperty('R');
    PutValue<uint32_t>(uiSize);
    Put(pData, uiSize);
}
void CFbxBinaryWriter::AddInt32Array(const int32_t* p, size_t n) { AddArray('i', p, n, 4); }
void CFbxBinaryWriter::AddInt64Array(const int64_t* p, size_t n) { AddArray('l', p, n, 8); }
void CFbxBinaryWriter::AddFloatArray(const float* p, size_t n) { AddArray('f', p, n, 4); }
void CFbxBinaryWriter::AddDoubleArray(const double* p, size_t n) { AddArray('d', p, n, 8); }
void CFbxBinaryWriter::AddBoolArray(const uint8_t* p, size_t n) { AddArray('b', p, n, 1); }

void CFbxBinaryWriter::AddArray(char cType, const void* pData, size_t nCount, size_t nElementSize)
{
    BeginProperty(cType);
    const uint64_t uiBytes = uint64_t(nCount) * nElementSize;
    if (nCount > 0xFFFFFFFFull || uiBytes > 0xFFFFFFFFull)
    {
        Fail("an array of " + std::to_string(nCount) + " values does not fit in a 32-bit FBX record");
        return;
    }
    PutValue<uint32_t>(uint32_t(nCount));
    if (uiBytes <= COMPRESS_ABOVE_BYTES)
    {
        PutValue<uint32_t>(0);
        PutValue<uint32_t>(uint32_t(uiBytes));
        Put(pData, size_t(uiBytes));
        return;
    }
    std::vector<std::vector<Bytef>> aPieces;
    if (!DeflateArray(static_cast<const Bytef*>(pData), size_t(uiBytes), aPieces))
    {
        Fail("zlib could not compress an array");
        return;
    }
    uint64_t uiCompressed = 0;
    for (const std::vector<Bytef>& aPiece : aPieces)
        uiCompressed += aPiece.size();
    if (uiCompressed > 0xFFFFFFFFull)
    {
        Fail("a compressed array of " + std::to_string(uiCompressed) + " bytes does not fit in a 32-bit FBX record");
        return;
    }
    PutValue<uint32_t>(1);
    PutValue<uint32_t>(uint32_t(uiCompressed));
    for (const std::vector<Bytef>& aPiece : aPieces)
        Put(aPiece.data(), aPiece.size());
}

bool CFbxBinaryWriter::Finish(const uint8_t aFooterId[16])
{
    if (!m_aOpen.empty())
        Fail("internal: the file was closed with open records");
    const char aNull[13] = {};
    Put(aNull, sizeof(aNull));
    Put(aFooterId, 16);
    // Zero padding up to a multiple of 16 (a full 16 when already aligned), the version, 120 zero bytes and the
    // fixed closing bytes.
    size_t nPad = size_t((16 - Tell() % 16) % 16);
    if (nPad == 0)
        nPad = 16;
    const char aZero[120] = {};
    Put(aZero, nPad);
    PutValue<uint32_t>(0);
    PutValue<uint32_t>(m_uiVersion);
    Put(aZero, sizeof(aZero));
    Put(FOOTER_MAGIC, sizeof(FOOTER_MAGIC));
    Flush();
    if (HasFailed() || !m_pFile)
    {
        Abort();
        return false;
    }
    if (!m_pFile->commit())
    {
        Fail("cannot write " + m_pFile->fileName().toStdString() + ": " + m_pFile->errorString().toStdString());
        m_pFile.reset();
        return false;
    }
    m_pFile.reset();
    return true;
}
