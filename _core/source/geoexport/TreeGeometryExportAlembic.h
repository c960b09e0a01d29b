#pragma once
// Exporter of Alembic archives (.abc), the visual-effects cache format with animated batches, leaf references and
// spines.
#include "geoexport/TreeGeometryExporter.h"

class CTreeGeometryAlembicExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryAlembicExporter();
        ~CTreeGeometryAlembicExporter();
        std::string GetExtension() const override { return "abc"; }
        std::string GetDescription() const override { return "  Alembic IO"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        bool IsWriterBuilt() const override { return false; }
        void GetUsedOptions(std::set<int>& setOptions) const override;
};
