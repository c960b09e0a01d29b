#include "alembic/OgawaStream.h"

#include "alembic/AlembicFoundation.h"

#include <QSaveFile>

#include <limits>

namespace OgawaStreamDetail
{
constexpr size_t FLUSH_BYTES = size_t(1) << 20;
uint64_t g_uiWriteLimit = std::numeric_limits<uint64_t>::max();
const char HEADER[16] = {'O', 'g', 'a', 'w', 'a', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
} // namespace OgawaStreamDetail
using namespace OgawaStreamDetail;

namespace Alembic
{
namespace Detail
{
void COgawaStream::SetWriteLimitForTests(uint64_t uiBytes)
{
    g_uiWriteLimit = uiBytes;
}

COgawaStream::COgawaStream() = default;

COgawaStream::~COgawaStream()
{
    Drop();
}

bool COgawaStream::Open(const std::string& strPath)
{
    Drop();
    m_strError.clear();
    m_strPath = strPath;
    m_pFile = std::make_unique<QSaveFile>(QString::fromStdString(strPath));
    // Never write in place: an archive that is not finished must not stand under the target name.
    m_pFile->setDirectWriteFallback(false);
    if (!m_pFile->open(QIODevice::WriteOnly))
    {
        Fail("cannot create the archive \"" + strPath + "\": " + m_pFile->errorString().toStdString());
        m_pFile.reset();
        return false;
    }
    m_aBuffer.clear();
    m_aBuffer.reserve(FLUSH_BYTES + 4096);
    m_uiFlushed = 0;
    Put(HEADER, sizeof(HEADER));
    return !HasFailed();
}

void COgawaStream::Drop()
{
    if (m_pFile)
    {
        m_pFile->cancelWriting();
        m_pFile.reset(); // QSaveFile removes its temporary file when it is not committed
    }
    m_aBuffer.clear();
}

void COgawaStream::Fail(const std::string& strError)
{
    if (m_strError.empty())
        m_strError = strError;
}

void COgawaStream::Put(const void* pData, size_t n)
{
    if (HasFailed() || !m_pFile || n == 0)
        return;
    if (Tell() + n > g_uiWriteLimit)
    {
        Fail("cannot write the archive \"" + m_strPath + "\": No space left on device");
        return;
    }
    const char* p = static_cast<const char*>(pData);
    m_aBuffer.insert(m_aBuffer.end(), p, p + n);
    if (m_aBuffer.size() >= FLUSH_BYTES)
        Flush();
}

void COgawaStream::Flush()
{
    if (HasFailed() || !m_pFile || m_aBuffer.empty())
        return;
    if (m_pFile->write(m_aBuffer.data(), qint64(m_aBuffer.size())) != qint64(m_aBuffer.size()))
    {
        Fail("cannot write the archive \"" + m_strPath + "\": " + m_pFile->errorString().toStdString());
        return;
    }
    m_uiFlushed += m_aBuffer.size();
    m_aBuffer.clear();
}

uint64_t COgawaStream::AddData(const void* pFirst, size_t nFirst, const void* pSecond, size_t nSecond)
{
    const uint64_t uiSize = uint64_t(nFirst) + nSecond;
    if (uiSize == 0)
        return EMPTY_DATA;
    const uint64_t uiAt = Tell();
    Put(&uiSize, sizeof(uiSize));
    Put(pFirst, nFirst);
    Put(pSecond, nSecond);
    return uiAt | DATA_FLAG;
}

uint64_t COgawaStream::AddGroup(const std::vector<uint64_t>& aChildren)
{
    if (aChildren.empty())
        return EMPTY_GROUP;
    const uint64_t uiAt = Tell();
    const uint64_t uiCount = aChildren.size();
    Put(&uiCount, sizeof(uiCount));
    Put(aChildren.data(), aChildren.size() * sizeof(uint64_t));
    return uiAt;
}

uint64_t COgawaStream::BeginGroup(uint64_t uiCount)
{
    if (uiCount == 0)
        return EMPTY_GROUP;
    const uint64_t uiAt = Tell();
    Put(&uiCount, sizeof(uiCount));
    return uiAt;
}

void COgawaStream::PutChildren(const uint64_t* pChildren, size_t nChildren)
{
    Put(pChildren, nChildren * sizeof(uint64_t));
}

bool COgawaStream::Finish(uint64_t uiRootGroup)
{
    if (!m_pFile)
        return false;
    Flush();
    const char cFrozen = char(0xFF);
    if (!HasFailed() && (!m_pFile->seek(8) || m_pFile->write(reinterpret_cast<const char*>(&uiRootGroup), 8) != 8 ||
                         !m_pFile->seek(5) || m_pFile->write(&cFrozen, 1) != 1))
        Fail("cannot write the archive \"" + m_strPath + "\": " + m_pFile->errorString().toStdString());
    if (!HasFailed() && !m_pFile->commit())
        Fail("cannot write the archive \"" + m_strPath + "\": " + m_pFile->errorString().toStdString());
    if (HasFailed())
    {
        Drop();
        return false;
    }
    m_pFile.reset();
    return true;
}
} // namespace Detail

void AbcCoreOgawa::SetWriteLimitForTests(uint64_t uiBytes)
{
    Detail::COgawaStream::SetWriteLimitForTests(uiBytes);
}
} // namespace Alembic
