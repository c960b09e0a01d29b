#pragma once
// Exporter of the raw XML document (root "GrovanithRaw"), regular and for games.
#include "geoexport/TreeGeometryExporter.h"

#include <string>

class CTreeGeometryRawExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryRawExporter();
        ~CTreeGeometryRawExporter();
        std::string GetExtension() const override { return "xml"; }
        std::string GetDescription() const override { return "Grovanith Raw XML"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;
};

class CTreeGeometryRawExporterGame : public CTreeGeometryExporter
{
    public:
        CTreeGeometryRawExporterGame();
        ~CTreeGeometryRawExporterGame();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "xml"; }
        std::string GetDescription() const override { return "Grovanith Raw XML"; }
        bool UsesGamePacking() const override { return true; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;
};

// Prints that the document could not be written and answers false.
bool ReportRawXmlWriteFailure(const std::string& strFilename);
