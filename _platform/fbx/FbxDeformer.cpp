#include "fbx/FbxDeformer.h"
#include "fbx/FbxCacheReader.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxMayaCacheWriter.h"
#include "fbx/FbxScene.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

bool FbxSkin::AddCluster(FbxCluster* pCluster)
{
    if (!pCluster || std::find(m_aClusters.begin(), m_aClusters.end(), pCluster) != m_aClusters.end())
        return false;
    m_aClusters.push_back(pCluster);
    return true;
}

FbxBlendShapeChannel::FbxBlendShapeChannel(FbxManager* pManager, const char* szName) : FbxObject(pManager, szName)
{
    DeformPercent = AddProperty("DeformPercent", "Number", "", "A", EFbxValueKind::Double);
}

bool FbxBlendShapeChannel::AddTargetShape(FbxShape* pShape, double dFullWeight)
{
    if (!pShape || std::find(m_aShapes.begin(), m_aShapes.end(), pShape) != m_aShapes.end())
        return false;
    m_aShapes.push_back(pShape);
    m_aFullWeights.push_back(dFullWeight);
    return true;
}

bool FbxBlendShape::AddBlendShapeChannel(FbxBlendShapeChannel* pChannel)
{
    if (!pChannel || std::find(m_aChannels.begin(), m_aChannels.end(), pChannel) != m_aChannels.end())
        return false;
    m_aChannels.push_back(pChannel);
    pChannel->SetBlendShapeDeformer(this);
    return true;
}

FbxVertexCacheDeformer::FbxVertexCacheDeformer(FbxManager* pManager, const char* szName) : FbxDeformer(pManager, szName)
{
    Channel = AddProperty("Channel", "KString", "", "", EFbxValueKind::String, true);
    Type = AddProperty("Type", "enum", "", "", EFbxValueKind::Enum, true);
    Active = AddProperty("Active", "bool", "", "", EFbxValueKind::Bool, true);
}

FbxCache::FbxCache(FbxManager* pManager, const char* szName) : FbxObject(pManager, szName)
{
}

FbxCache::~FbxCache() = default;

bool FbxCache::Report(bool bOk, FbxStatus* pStatus) const
{
    if (pStatus)
    {
        if (bOk)
            pStatus->Clear();
        else
            pStatus->SetCode(FbxStatus::eFailure, m_pWriter && !m_pWriter->GetError().empty() ? m_pWriter->GetError() : "the cache is not open for writing");
    }
    return bOk;
}

bool FbxCache::OpenFileForWrite(EMCFileCount eFileCount, double dFrameRate, const char* szChannelName, EMCBinaryFormat eBinaryFormat,
                                EMCDataType eType, const char* szInterpretation, FbxStatus* pStatus)
{
    m_pWriter = std::make_unique<CFbxMayaCacheWriter>();
    m_pWriter->SetWriteInPlace(m_bWriteInPlace);
    m_strChannel = szChannelName ? szChannelName : "";
    m_bInSample = false;
    if (m_eFormat != eMayaCache || eType != eFloatVectorArray)
    {
        if (pStatus)
            pStatus->SetCode(FbxStatus::eFailure, "only float vector channels of a Maya cache are written");
        m_pWriter.reset();
        return false;
    }
    const bool bOk = m_pWriter->Open(m_strAbsolute, eFileCount == eMCOneFilePerFrame, eBinaryFormat == eMCX, dFrameRate, m_strChannel,
                                     szInterpretation ? szInterpretation : "");
    Report(bOk, pStatus);
    if (!bOk)
        m_pWriter.reset();
    return bOk;
}

int FbxCache::GetChannelIndex(const char* szChannelName, FbxStatus* pStatus) const
{
    if (m_pRead)
    {
        int nIndex = m_pRead->bPc2 ? 0 : -1;
        for (size_t n = 0; n < m_pRead->aChannels.size() && nIndex < 0; ++n)
            if (szChannelName && m_pRead->aChannels[n].strName == szChannelName)
                nIndex = int(n);
        if (pStatus)
            pStatus->SetCode(nIndex < 0 ? FbxStatus::eFailure : FbxStatus::eSuccess,
                             nIndex < 0 ? "the cache has no channel \"" + std::string(szChannelName ? szChannelName : "") + "\"" : "");
        return nIndex;
    }
    const bool bFound = m_pWriter && szChannelName && m_strChannel == szChannelName;
    Report(bFound, pStatus);
    return bFound ? 0 : -1;
}

bool FbxCache::OpenFileForRead(FbxStatus* pStatus)
{
    m_pRead.reset();
    if (m_pWriter)
    {
        if (pStatus)
            pStatus->SetCode(FbxStatus::eFailure, "the cache is open for writing");
        return false;
    }
    if (m_eFormat != eMaxPointCacheV2 && m_eFormat != eMayaCache)
    {
        if (pStatus)
            pStatus->SetCode(FbxStatus::eFailure, "the cache has no known file format (" + std::to_string(int(m_eFormat)) + ")");
        return false;
    }
    // The relative name beside the FBX file first: a scene moved with its cache folder still finds it.
    std::string strPath = m_strAbsolute;
    if (!m_strRelative.empty() && !m_strBaseFolder.empty())
    {
        const QString strBeside = QDir(QString::fromStdString(m_strBaseFolder)).filePath(QString::fromStdString(m_strRelative));
        if (QFileInfo(strBeside).isFile() || m_strAbsolute.empty())
            strPath = QDir::cleanPath(strBeside).toStdString();
    }
    auto pRead = std::make_unique<SFbxCacheDescription>();
    std::string strError;
    if (!ReadFbxCacheDescription(strPath, m_eFormat == eMaxPointCacheV2, *pRead, strError))
    {
        if (pStatus)
            pStatus->SetCode(FbxStatus::eFailure, strError);
        return false;
    }
    m_pRead = std::move(pRead);
    if (pStatus)
        pStatus->Clear();
    return true;
}

int FbxCache::GetChannelCount() const
{
    if (m_pRead)
        return m_pRead->bPc2 ? 1 : int(m_pRead->aChannels.size());
    return m_pWriter ? 1 : 0;
}

bool FbxCache::GetAnimationRange(int nChannel, FbxTime& start, FbxTime& stop, FbxStatus* pStatus) const
{
    const bool bChannel = m_pRead && nChannel >= 0 && nChannel < GetChannelCount();
    if (!bChannel)
    {
        if (pStatus)
            pStatus->SetCode(FbxStatus::eFailure, m_pRead ? "the cache has no channel " + std::to_string(nChannel) : "the cache is not open for reading");
        return false;
    }
    if (m_pRead->bPc2)
    {
        // Frames at the rate of the scene the cache belongs to (the global rate for a cache outside a scene).
        const double dRate = GetScene() ? GetScene()->GetGlobalSettings().GetFrameRate() : FbxTime::GetFrameRate(FbxTime::eDefaultMode);
        if (!(dRate > 0.0))
        {
            if (pStatus)
                pStatus->SetCode(FbxStatus::eFailure, "the scene has no frame rate for the PC2 frames");
            return false;
        }
        const double dStart = m_pRead->dStartFrame / dRate;
        const double dStop = dStart + double(m_pRead->nSamples - 1) * m_pRead->dSampleStep / dRate;
        // Times beyond the tick range (a start frame near the float limit) have no time to stand for.
        constexpr double SECONDS_LIMIT = double(FbxTime::INFINITE_TICKS / FbxTime::TICKS_PER_SECOND);
        if (!(std::fabs(dStart) < SECONDS_LIMIT) || !(std::fabs(dStop) < SECONDS_LIMIT))
        {
            if (pStatus)
                pStatus->SetCode(FbxStatus::eFailure, "the cache's time range is out of bounds");
            return false;
        }
        start.SetSecondDouble(dStart);
        stop.SetSecondDouble(dStop);
    }
    else
    {
        constexpr int64_t TICKS_PER_CACHE_TICK = FbxTime::TICKS_PER_SECOND / SFbxCacheDescription::MAYA_TICKS_PER_SECOND;
        const SFbxCacheChannel& channel = m_pRead->aChannels[size_t(nChannel)];
        // Beyond this a time in ticks would overflow; no real cache comes near it (about 38 years).
        constexpr int64_t LIMIT = FbxTime::INFINITE_TICKS / TICKS_PER_CACHE_TICK;
        if (channel.nStart < -LIMIT || channel.nStop > LIMIT)
        {
            if (pStatus)
                pStatus->SetCode(FbxStatus::eFailure, "the cache's time range is out of bounds");
            return false;
        }
        start.Set(channel.nStart * TICKS_PER_CACHE_TICK);
        stop.Set(channel.nStop * TICKS_PER_CACHE_TICK);
    }
    if (pStatus)
        pStatus->Clear();
    return true;
}

bool FbxCache::ConvertFromMCToPC2(double, unsigned int, FbxStatus* pStatus)
{
    if (pStatus)
        pStatus->SetCode(FbxStatus::eFailure, "Maya caches are not converted to PC2: the cache is read as it is, and no file is written during an import");
    return false;
}

bool FbxCache::BeginWriteAt(const FbxTime&, FbxStatus* pStatus)
{
    m_bInSample = m_pWriter && m_pWriter->IsOpen();
    return Report(m_bInSample, pStatus);
}

bool FbxCache::Write(int nChannel, const FbxTime& time, const float* pValues, unsigned int nPointCount, FbxStatus* pStatus)
{
    if (!m_bInSample || nChannel != 0 || (!pValues && nPointCount > 0))
        return Report(false, pStatus);
    return Report(m_pWriter->WriteSample(time.GetSecondDouble(), pValues, nPointCount), pStatus);
}

bool FbxCache::EndWriteAt(FbxStatus* pStatus)
{
    const bool bWas = m_bInSample;
    m_bInSample = false;
    return Report(bWas, pStatus);
}

bool FbxCache::CloseFile(FbxStatus* pStatus)
{
    if (m_pRead)
    {
        m_pRead.reset();
        if (pStatus)
            pStatus->Clear();
        return true;
    }
    const bool bOk = m_pWriter && m_pWriter->Close();
    Report(bOk, pStatus);
    m_pWriter.reset();
    return bOk;
}
