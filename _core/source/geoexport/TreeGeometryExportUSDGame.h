#pragma once
// Exporter of USD stages laid out for game engines.
#include "geoexport/TreeGeometryExporter.h"

class CTreeGeometryUSDGameExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryUSDGameExporter();
        ~CTreeGeometryUSDGameExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "usd"; }
        std::string GetDescription() const override { return " Universal Scene Description"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        bool IsWriterBuilt() const override { return false; }
        void GetUsedOptions(std::set<int>& setOptions) const override;
};
