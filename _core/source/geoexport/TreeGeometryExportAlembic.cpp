/*
 * Runs an Alembic export from start to end: it checks the frame rate, opens the side file and the
 * archive, walks the frames and then finishes or discards both. Export hands over to ExportBody,
 * which builds frame 0 and then asks the geometry for further frames until it reports none or the
 * export is cancelled. Objects made on one frame are found again and sampled on the later ones, so
 * frames must come in ascending order. The tables are members filled for one export and emptied by
 * CleanUp, and a static instance registers the exporter for "abc".
 */
#include "geoexport/TreeGeometryExportAlembic.h"

#include "geoexport/ExportFileNames.h"
#include "geoexport/GameExportFlow.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The order matters: a vertex's GeometryType is written as a row number into this table, so type 4
// reads back as "Leaf". Reordering the names would relabel the faces without any error.
const char* const c_aszGeometryTypeNames[7] = {"Branch", "SubDBranch", "Cap", "Frond", "Leaf", "FacingLeaf", "Mesh"};
// Without animation there is only frame 0; its sampling still needs a time per sample.
constexpr double c_dStaticTimePerSample = 1.0 / 30.0;
} // namespace

// With "Leaf" already taken, a second "Leaf" becomes "Leaf_2" and a third "Leaf_3". "a/b" is first
// turned into "a_b", and uniqueness is tested on that cleaned name.
std::string TakeUniqueAlembicName(std::set<std::string>& setTaken, const std::string& strName)
{
    // Alembic names are one level of a path: no "/" and never empty.
    std::string strBase = strName.empty() ? std::string("_") : strName;
    std::replace(strBase.begin(), strBase.end(), '/', '_');
    std::string strUnique = strBase;
    // Each candidate is tested as well, since a sibling may really be called "Leaf_2".
    for (int n = 2; setTaken.count(strUnique) != 0; ++n)
    {
        char acSuffix[16];
        std::snprintf(acSuffix, sizeof(acSuffix), "_%d", n);
        strUnique = strBase + acSuffix;
    }
    setTaken.insert(strUnique);
    return strUnique;
}

std::string CollapseAlembicWhiteSpace(const std::string& strName)
{
    std::string strOut;
    for (const char c : strName)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
        {
            // The test looks at the last character written, so a run gives one "_" and white space
            // after an existing underscore adds none: "a_ b" becomes "a_b". An underscore in the
            // input is always copied, so "a _b" becomes "a__b".
            if (strOut.empty() || strOut.back() != '_')
                strOut += '_';
        }
        else
            strOut += c;
    }
    return strOut;
}

CTreeGeometryAlembicExporter::CTreeGeometryAlembicExporter()
{
    Register("abc", this);
}

CTreeGeometryAlembicExporter::~CTreeGeometryAlembicExporter()
{
    Unregister("abc", this);
}

bool CTreeGeometryAlembicExporter::IsIdle() const
{
    // Tests the same members that CleanUp empties. A new table that lives for one export has to be
    // added in both places.
    return !m_archive.valid() && !m_oTop.valid() && m_setTopNames.empty() && m_vecFramePositions.empty() &&
           m_vecFrameReference.empty() && m_vecPositions.empty() && m_vecPrevPositions.empty() &&
           m_vecVelocities.empty() && m_vecSpinePoints.empty() && m_mapBatchObjects.empty() &&
           m_mapHierarchy.Entries().empty() && m_vecHierarchyPaths.empty() && m_vecGeometryTypeNames.empty() &&
           m_vecHierarchyMatrices.empty() && m_vecHierarchySpines.empty() && m_vecLeafMeshNames.empty() &&
           m_mapLeafMeshes.empty() && m_mapLeafMeshIndex.empty() && !m_bCancelled;
}

bool CTreeGeometryAlembicExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    m_pGeometry = pGeometry;
    // ExportBody dereferences the pointer at once, so null has to be turned away here.
    if (pGeometry == nullptr)
        return FailMissingGameGeometry(strFilename);
    return ExportBody();
}

bool CTreeGeometryAlembicExporter::IsCancelled()
{
    // The answer latches: once cancelled, the application is not asked again and every later call
    // returns true until CleanUp resets the flag. The batch recursion and the frame loop can
    // therefore unwind separately and still agree.
    if (!m_bCancelled && g_pSysApp->CheckExportCancel())
        m_bCancelled = true;
    return m_bCancelled;
}

std::string CTreeGeometryAlembicExporter::MaterialName(int32_t nMaterialId) const
{
    // Uses find because operator[] would insert a record, and ExportBatchMesh makes one face set
    // per record of this table. An unknown ID gives an empty name.
    const auto it = m_pGeometry->Materials.find(nMaterialId);
    return it != m_pGeometry->Materials.end() ? it->second.Name : std::string();
}

const SExportHierarchyEntry& CTreeGeometryAlembicExporter::FindHierarchyEntry(uintptr_t uiKey)
{
    return m_mapHierarchy.Find(uiKey);
}

void CTreeGeometryAlembicExporter::BuildHierarchyTables()
{
    // Every item, vertex and batch owner gets a numbered entry, so that no face points past the tables.
    m_mapHierarchy.Build(*m_pGeometry, true);
    // The three tables grow together, one row per entry, because the mesh code uses a single entry
    // index to address the path, the anchor matrix and the spine.
    for (const SExportHierarchyEntry* pEntry : m_mapHierarchy.Numbered())
    {
        m_vecHierarchyPaths.push_back(pEntry->Path);
        Alembic::Abc::M44f matAnchor;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                matAnchor[r][c] = float(pEntry->Frame[r][c]);
        m_vecHierarchyMatrices.push_back(matAnchor);
        m_vecHierarchySpines.push_back(pEntry->Spine);
    }
}

bool CTreeGeometryAlembicExporter::ExportBody()
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportSettings& sSettings = geometry.ExportSettings;

    // A frame rate that is no positive number gives no sample times: refused before any file is written.
    const bool bAnimated = sSettings.AnimationWind || sSettings.AnimationGrowth;
    const bool bRateValid = std::isfinite(sSettings.AnimationFPS) && sSettings.AnimationFPS > 0.0f;
    if (bAnimated && !bRateValid)
    {
        g_pSysApp->Print("<warning> Alembic export: the animation frame rate %g is not above 0; nothing was written.\n",
                         double(sSettings.AnimationFPS));
        return false;
    }

    // The side file stays open until the archive is finished, so that a cancelled or failed export leaves neither.
    OxaXMLFileWriter sideFile;
    const std::string strSideFile = GetExportFileStem(m_strFilename) + ".gvmat";
    // The second call runs only if the file could be opened. Leaving here needs no CleanUp, as no
    // table has been filled yet.
    if (!sideFile.Open(strSideFile.c_str(), "Generated using Grovanith tools", false) ||
        !geometry.WriteMaterialsFile(strSideFile, m_strFilename, &sideFile, false))
    {
        sideFile.Discard();
        return false;
    }

    g_pSysApp->SetExportProgress("Exporting geometry", 0.0f);
    for (const char* szName : c_aszGeometryTypeNames)
        m_vecGeometryTypeNames.push_back(szName);
    // Has to come before the first batch, whose faces and spine look up their owners in these
    // tables.
    if (sSettings.CacheExtraAttributes)
        BuildHierarchyTables();

    bool bResult = false;
    try
    {
        // With the throw policy a failed Alembic call raises an exception, so the calls below need
        // no result checks and all failures end in the one handler.
        m_archive = Alembic::Abc::OArchive(Alembic::AbcCoreOgawa::WriteArchive(), m_strFilename,
                                           Alembic::Abc::MetaData(), Alembic::Abc::ErrorHandler::kThrowPolicy);
        m_oTop = m_archive.getTop();
        // Sample n lies at n times this step: 25 frames per second give 0.04 s, so sample 10 is at
        // 0.4 s. A static export with an unusable rate falls back to the constant.
        const double dTimePerSample = bRateValid ? 1.0 / double(sSettings.AnimationFPS) : c_dStaticTimePerSample;
        const uint32_t uiTimeSampling = m_archive.addTimeSampling(Alembic::Abc::TimeSampling(dTimePerSample, 0.0));

        if (sSettings.IncludeLeafReferences)
            ExportLeafRefMeshes();

        geometry.PrepareWindAnimation();
        // The result is not tested here, so frame 0 is exported in any case. In the loop below
        // each further call builds the next frame, and false ends the animation.
        geometry.BuildGeometry();
        // Used for the progress display alone, and at least 1 so that the division holds. It does
        // not bound the frame loop.
        const float fFrames = float(std::max(uint32_t(geometry.FrameCount), 1u));
        if (!IsCancelled())
        {
            g_pSysApp->SetExportProgress("Exporting geometry", 0.0f);
            ExportBatchRecursive(&geometry.RootBatch, m_oTop, m_setTopNames, "/" + geometry.RootBatch.Name, uiTimeSampling,
                                 false, 0);
            for (int nFrame = 1; !m_bCancelled; ++nFrame)
            {
                if (!geometry.BuildGeometry() || IsCancelled())
                    break;
                g_pSysApp->SetExportProgress("Exporting animation", float(nFrame) / fFrames);
                // The root key must be the one used for frame 0, or the batches would be taken for
                // new ones. Growth can change the faces, so it writes full meshes on every frame.
                ExportBatchRecursive(&geometry.RootBatch, m_oTop, m_setTopNames, "/" + geometry.RootBatch.Name,
                                     uiTimeSampling, !sSettings.AnimationGrowth, nFrame);
            }
        }

        // A cancelled export passes for no export: a partial cache would play as the whole animation.
        if (!m_bCancelled)
        {
            // The object handles are released before the archive is finished, because Alembic
            // writers complete their data when the last handle to them goes.
            m_mapBatchObjects.clear();
            m_mapLeafMeshes.clear();
            m_oTop = Alembic::Abc::OObject();
            m_archive.finish();
            bResult = sideFile.Close();
        }
    }
    catch (const std::exception& e)
    {
        g_pSysApp->Print("<error> Alembic export of \"%s\" failed: %s\n", m_strFilename.c_str(), e.what());
        bResult = false;
    }

    if (!bResult)
    {
        sideFile.Discard();
        if (m_archive.valid())
        {
            // Has its own handler because an exception leaving this block would skip CleanUp and
            // leave the tables filled for the next export.
            try
            {
                m_archive.drop();
            }
            catch (const std::exception&)
            {
                // Dropping an archive whose writes failed has nothing left to report.
            }
        }
    }
    CleanUp();
    g_pSysApp->SetExportProgress("Exporting geometry", 1.0f);
    return bResult;
}

void CTreeGeometryAlembicExporter::CleanUp()
{
    m_vecFramePositions.clear();
    m_vecFrameReference.clear();
    m_vecPositions.clear();
    m_vecPrevPositions.clear();
    m_vecVelocities.clear();
    m_vecSpinePoints.clear();
    m_mapHierarchy.Clear();
    m_vecHierarchyPaths.clear();
    m_vecGeometryTypeNames.clear();
    m_mapBatchObjects.clear();
    m_vecHierarchyMatrices.clear();
    m_vecHierarchySpines.clear();
    m_vecLeafMeshNames.clear();
    m_mapLeafMeshes.clear();
    m_mapLeafMeshIndex.clear();
    m_setTopNames.clear();
    m_oTop = Alembic::Abc::OObject();
    // Goes after the objects made under it, which were released above.
    m_archive = Alembic::Abc::OArchive();
    // Without this reset the next export would count as cancelled at its first check.
    m_bCancelled = false;
}

void CTreeGeometryAlembicExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    // Adds to the caller's set and keeps what is already in it.
    setOptions.insert({4,  6,  7,  9,  10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24,
                       27, 28, 29, 30, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50});
}

// Registered before main, removed again at exit.
static CTreeGeometryAlembicExporter s_alembicExporter;
