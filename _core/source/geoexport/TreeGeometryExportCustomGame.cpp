#include "geoexport/TreeGeometryExportCustomGame.h"

#include "scripts/LuaSandbox.h"

CTreeGeometryCustomGameExporter::CTreeGeometryCustomGameExporter()
{
    Register("gvsdk", this);
}

CTreeGeometryCustomGameExporter::~CTreeGeometryCustomGameExporter()
{
    Unregister("gvsdk", this);
}

bool CTreeGeometryCustomGameExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    return ReportWriterNotBuilt("Grovanith Runtime SDK", strFilename);
}

void CTreeGeometryCustomGameExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({5,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                       24, 25, 26, 28, 31, 32, 33, 34, 35, 36, 37, 38, 57, 58});
}

// Registered before main, removed again at exit.
static CTreeGeometryCustomGameExporter s_customGameExporter;
