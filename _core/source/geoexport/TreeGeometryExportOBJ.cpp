#include "TreeGeometryExportOBJ.h"

CTreeGeometryOBJExporter::CTreeGeometryOBJExporter()
{
    Register("obj", this);
}

CTreeGeometryOBJExporter::~CTreeGeometryOBJExporter()
{
    Unregister("obj", this);
}

bool CTreeGeometryOBJExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    return ReportWriterNotBuilt("Wavefront OBJ", strFilename);
}

void CTreeGeometryOBJExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({4, 6, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 29, 30});
}

CTreeGeometryOBJGameExporter::CTreeGeometryOBJGameExporter()
{
    Register("obj", this);
}

CTreeGeometryOBJGameExporter::~CTreeGeometryOBJGameExporter()
{
    Unregister("obj", this);
}

bool CTreeGeometryOBJGameExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    return ReportWriterNotBuilt("Wavefront OBJ game", strFilename);
}

void CTreeGeometryOBJGameExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({5, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 31, 32, 33, 34, 35, 36, 37, 38});
}

// Registered before main, removed again at exit.
static CTreeGeometryOBJExporter s_objExporter;
static CTreeGeometryOBJGameExporter s_objGameExporter;
