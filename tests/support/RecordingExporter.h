#pragma once
// CRecordingExporter: a file type under an extension of the test's choosing, registered for its lifetime, that
// records what the export driver hands it (the file, the settings, the geometry's lightmap size and frame count)
// and answers as told.
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/ExportSettings.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

class CRecordingExporter : public CTreeGeometryExporter
{
    public:
        CRecordingExporter(bool bGames, std::string strExtension, bool bGamePacking = false);
        ~CRecordingExporter();

        bool IsGameExporter() const override { return m_bGames; }
        std::string GetExtension() const override { return m_strExtension; }
        std::string GetDescription() const override { return "Recording"; }
        bool UsesGamePacking() const override { return m_bGamePacking; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFile) override;
        void GetUsedOptions(std::set<int>& setOptions) const override
        {
            setOptions.insert(m_setUsedOptions.begin(), m_setUsedOptions.end());
        }

        bool m_bGames;
        std::string m_strExtension;
        bool m_bGamePacking;
        bool m_bResult = true;
        std::set<int> m_setUsedOptions; // the export dialog's rows whose values reach the settings
        std::function<void()> m_pfnDuring; // run inside Export
        int m_nCalls = 0;
        std::string m_strFile;
        SExportSettings m_sSettings; // the geometry's copy
        int32_t m_nLightmapResolution = -1;
        int32_t m_nFrameCount = -1;
};
