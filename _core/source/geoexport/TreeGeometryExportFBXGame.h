#pragma once
// Exporter of FBX scenes laid out for game engines.
#include "geoexport/TreeGeometryExporter.h"

class CTreeGeometryFBXGameExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryFBXGameExporter();
        ~CTreeGeometryFBXGameExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "fbx"; }
        std::string GetDescription() const override { return "  Autodesk FBX"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        bool IsWriterBuilt() const override { return false; }
        void GetUsedOptions(std::set<int>& setOptions) const override;
};
