#pragma once
// Exporter of Wavefront OBJ files with their material library, regular and for games.
#include "TreeGeometryExporter.h"

class CTreeGeometryOBJExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryOBJExporter();
        ~CTreeGeometryOBJExporter();
        std::string GetExtension() const override { return "obj"; }
        std::string GetDescription() const override { return "   Wavefront OBJ"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;
};

class CTreeGeometryOBJGameExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryOBJGameExporter();
        ~CTreeGeometryOBJGameExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "obj"; }
        std::string GetDescription() const override { return "  Wavefront OBJ"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;
};
