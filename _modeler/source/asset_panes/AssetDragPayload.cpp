/*
 * Packs an asset's kind, list index and ID into drag data, unpacks them at the drop, and runs the
 * drag between the two. MakeAssetMimeData builds what RunAssetDrag takes over, and
 * ReadAssetPayload undoes MakeAssetPayload.
 */
#include "asset_panes/AssetDragPayload.h"

#include "oxacommon/OxaSysApp.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstring>

namespace
{
AssetDragRunner& DragRunner()
{
    // Created on first use, so it is ready even for calls during static initialisation. An empty
    // runner selects the QDrag path.
    static AssetDragRunner s_runner;
    return s_runner;
}

// Lowest byte first on every machine: 300 becomes 2C 01 00 00, and -1 becomes four FF bytes.
void PutInt32(char* pBytes, int32_t nValue)
{
    const uint32_t uiValue = static_cast<uint32_t>(nValue);
    for (int i = 0; i < 4; ++i)
        pBytes[i] = static_cast<char>((uiValue >> (8 * i)) & 0xff);
}

int32_t GetInt32(const char* pBytes)
{
    uint32_t uiValue = 0;
    // The cast to unsigned char comes first because a signed char FF would widen to FFFFFFFF and
    // overwrite the higher bytes.
    for (int i = 0; i < 4; ++i)
        uiValue |= static_cast<uint32_t>(static_cast<unsigned char>(pBytes[i])) << (8 * i);
    return static_cast<int32_t>(uiValue);
}
} // namespace

const char* AssetFormatForKind(int nKind)
{
    switch (nKind)
    {
        case 1:
            return c_szAssetFormatMaterial;
        case 2:
            return c_szAssetFormatMesh;
        case 3:
            return c_szAssetFormatRoughness;
        case 4:
            return c_szAssetFormatMask;
        default:
            return nullptr;
    }
}

QByteArray MakeAssetPayload(int32_t nKind, int32_t nIndex, int32_t nId)
{
    QByteArray data(c_nAssetPayloadSize, '\0');
    PutInt32(data.data(), nKind);
    PutInt32(data.data() + 4, nIndex);
    PutInt32(data.data() + 8, nId);
    return data;
}

QMimeData* MakeAssetMimeData(int32_t nKind, int32_t nIndex, int32_t nId)
{
    const char* szFormat = AssetFormatForKind(nKind);
    if (szFormat == nullptr)
        return nullptr;
    auto* pData = new QMimeData;
    pData->setData(QString::fromLatin1(szFormat), MakeAssetPayload(nKind, nIndex, nId));
    return pData;
}

bool ReadAssetPayload(const QByteArray& data, SAssetDrop& drop)
{
    if (data.size() != c_nAssetPayloadSize)
        return false;
    drop.m_nKind = GetInt32(data.constData());
    drop.m_nLibraryIndex = GetInt32(data.constData() + 4);
    drop.m_nAssetId = GetInt32(data.constData() + 8);
    return true;
}

void RunAssetDrag(QWidget* pSource, QMimeData* pData)
{
    // Accepts the null that MakeAssetMimeData returns for an unknown kind.
    if (pData == nullptr)
        return;
    if (DragRunner())
    {
        DragRunner()(pSource, pData);
        return;
    }
    auto* pDrag = new QDrag(pSource);
    const std::string strCursor =
        (g_pSysApp != nullptr ? g_pSysApp->GetApplicationDir() : std::string()) + "/../app_data/Cursors/dragdrop_true.png";
    // A missing picture leaves the pixmap empty, and the platform's own cursor shows.
    pDrag->setDragCursor(QPixmap(QString::fromStdString(strCursor)), Qt::CopyAction);
    pDrag->setMimeData(pData);
    pDrag->exec(Qt::MoveAction);
    pDrag->deleteLater();
}

void SetAssetDragRunner(AssetDragRunner runner)
{
    DragRunner() = std::move(runner);
}
