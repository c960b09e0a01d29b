#pragma once
// Exporter of the raw XML document (root "GrovanithRaw"), regular and for games.
#include "geoexport/TreeGeometryExporter.h"

class CTreeGeometryRawExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryRawExporter();
        ~CTreeGeometryRawExporter();
        std::string GetExtension() const override { return "xml"; }
        std::string GetDescription() const override { return "Grovanith Raw XML"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        bool IsWriterBuilt() const override { return false; }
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
        bool IsWriterBuilt() const override { return false; }
        void GetUsedOptions(std::set<int>& setOptions) const override;
};
