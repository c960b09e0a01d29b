#pragma once
// Exporter of USD stages for visual effects.
#include "geoexport/TreeGeometryExporter.h"

class CTreeGeometryUSDExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryUSDExporter();
        ~CTreeGeometryUSDExporter();
        std::string GetExtension() const override { return "usd"; }
        std::string GetDescription() const override { return "  Universal Scene Description"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        bool IsWriterBuilt() const override { return false; }
        void GetUsedOptions(std::set<int>& setOptions) const override;
};
