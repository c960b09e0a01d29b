#pragma once
// Exporter of CGF chunk files with their material file, for the Lumberyard engine.
#include "geoexport/TreeGeometryExporter.h"

class CTreeGeometryCGFExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryCGFExporter();
        ~CTreeGeometryCGFExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "cgf"; }
        std::string GetDescription() const override { return "   Lumberyard"; }
        int GetExpectedWindAlgorithm() const override { return 3; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        bool IsWriterBuilt() const override { return false; }
        void GetUsedOptions(std::set<int>& setOptions) const override;
};
