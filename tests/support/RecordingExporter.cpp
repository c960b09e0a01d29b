#include "RecordingExporter.h"

#include "geometry/TreeGeometry.h"

CRecordingExporter::CRecordingExporter(bool bGames, std::string strExtension, bool bGamePacking)
    : m_bGames(bGames), m_strExtension(std::move(strExtension)), m_bGamePacking(bGamePacking)
{
    Register(m_strExtension, this);
}

CRecordingExporter::~CRecordingExporter()
{
    Unregister(m_strExtension, this);
}

bool CRecordingExporter::Export(CTreeGeometry* pGeometry, const std::string& strFile)
{
    ++m_nCalls;
    m_strFile = strFile;
    m_sSettings = pGeometry->ExportSettings;
    m_nLightmapResolution = pGeometry->LightmapResolution;
    m_nFrameCount = pGeometry->FrameCount;
    if (m_pfnDuring)
        m_pfnDuring();
    return m_bResult;
}
