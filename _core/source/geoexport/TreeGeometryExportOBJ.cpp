#include "geoexport/TreeGeometryExportOBJ.h"

#include "geoexport/ExportFileNames.h"
#include "geoexport/ExportSpace.h"
#include "geoexport/ExportTextWriter.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/GameMaterialWriters.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <memory>
#include <omp.h>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr const char* c_szObjProgressText = "Exporting geometry";
constexpr const char* c_szObjPackingText = "Packing textures";

void ReportObjWriteFailure(const std::string& strPath)
{
    g_pSysApp->Print("<error>Could not write [%s].\n", strPath.c_str());
}

// The OBJ shininess of a material: from its gloss, rising steeply towards a mirror, kept within 1 to 128.
float ObjShininess(const CAssets::SMaterial& sMaterial)
{
    const float fRoughness = std::max(1.0f - sMaterial.Maps[eChannelGloss].ColorX, 0.001f);
    const float fShininess = ((1.0f / (fRoughness * fRoughness) - 1.0f) * 2.0f) * 126.0f + 1.0f;
    return std::max(std::min(fShininess, 128.0f), 1.0f);
}

void WriteObjMapLine(CExportTextWriter& file, const char* szKeyword, const SMaterialMap& sMap)
{
    file.Write(szKeyword);
    file.Write(sMap.File);
    file.Write('\n');
}

// The text of a run of OBJ lines, made apart from the file: the characters CExportTextWriter writes for the
// same calls. Each on a cache line of its own: the threads formatting neighbouring runs append to them all
// the time.
class alignas(64) CObjLineText
{
    public:
        void Write(std::string_view strText) { m_strText.append(strText); }
        void Write(char c) { m_strText.push_back(c); }
        void WriteFloat(float fValue)
        {
            char acNumber[32];
            m_strText.append(acNumber, FormatExportFloat(acNumber, acNumber + sizeof(acNumber), fValue));
        }
        void WriteInt(int64_t nValue)
        {
            char acNumber[32];
            m_strText.append(acNumber, std::to_chars(acNumber, acNumber + sizeof(acNumber), nValue).ptr);
        }
        const std::string& Text() const { return m_strText; }
        void Clear()
        {
            m_strText.clear();
            m_vecEnds.clear();
        }
        // Ends a piece of the text (one batch's); Piece(n) answers the nth.
        void MarkEnd() { m_vecEnds.push_back(m_strText.size()); }
        std::string_view Piece(size_t n) const
        {
            const size_t nBegin = n == 0 ? 0 : m_vecEnds[n - 1];
            return std::string_view(m_strText).substr(nBegin, m_vecEnds[n] - nBegin);
        }

    private:
        std::string m_strText;
        std::vector<size_t> m_vecEnds;
};

void WriteObjVector(CObjLineText& text, const char* szKeyword, const float (&afValue)[3])
{
    text.Write(szKeyword);
    for (float f : afValue)
    {
        text.Write(' ');
        text.WriteFloat(f);
    }
    text.Write('\n');
}

// Formats nUnits pieces of text (fnFormat(text, u) makes piece u) and hands them to fnWrite(text, u) in their
// order. Formatting numbers is most of an OBJ's cost and the pieces are independent, so they are formatted a
// group at a time on all threads while this thread writes the group before in order, then helps with the
// formatting: the writing overlaps the formatting, and two groups of text bound the memory. fnWrite runs on
// this thread only (it may poll the application); false from it stops the writing (false answered). Threads
// that run out of work wait at the step's barrier, sleeping under a passive wait policy.
template <typename FFormat, typename FWrite> bool FormatInOrder(size_t nUnits, FFormat&& fnFormat, FWrite&& fnWrite)
{
    const int nThreads = std::max(1, omp_get_max_threads());
    if (nThreads == 1 || nUnits <= 1 || omp_in_parallel())
    {
        CObjLineText text;
        for (size_t u = 0; u < nUnits; ++u)
        {
            text.Clear();
            fnFormat(text, u);
            if (!fnWrite(text, u))
                return false;
        }
        return true;
    }

    // Group g is formatted in step g and written in step g + 1; the two groups in flight take turns in two
    // sets of texts.
    const size_t nGroup = size_t(nThreads) * 4;
    const size_t nGroups = (nUnits + nGroup - 1) / nGroup;
    std::vector<CObjLineText> avecTexts[2] = {std::vector<CObjLineText>(nGroup), std::vector<CObjLineText>(nGroup)};
    std::atomic<size_t> anNext[2] = {0, 0}; // the next unit of the group being formatted, per set
    std::atomic<bool> bStopped{false};
#pragma omp parallel num_threads(nThreads)
    {
        const bool bWriter = omp_get_thread_num() == 0;
        for (size_t nStep = 0; nStep <= nGroups; ++nStep)
        {
            if (bWriter)
            {
                // The counter of the next step's group starts again while nobody uses it.
                anNext[(nStep + 1) % 2].store(0);
                if (nStep > 0 && !bStopped.load())
                {
                    const size_t nGroupFirst = (nStep - 1) * nGroup;
                    const std::vector<CObjLineText>& vecTexts = avecTexts[(nStep - 1) % 2];
                    for (size_t r = 0; r < nGroup && nGroupFirst + r < nUnits; ++r)
                        if (!fnWrite(vecTexts[r], nGroupFirst + r))
                        {
                            bStopped.store(true);
                            break;
                        }
                }
            }
            if (nStep < nGroups)
            {
                const size_t nGroupFirst = nStep * nGroup;
                std::vector<CObjLineText>& vecTexts = avecTexts[nStep % 2];
                for (size_t r = anNext[nStep % 2]++; r < nGroup && nGroupFirst + r < nUnits && !bStopped.load();
                     r = anNext[nStep % 2]++)
                {
                    vecTexts[r].Clear();
                    fnFormat(vecTexts[r], nGroupFirst + r);
                }
            }
#pragma omp barrier
        }
    }
    return !bStopped.load();
}

// Writes nCount lines (fnFormat(text, i) makes line i) in their order, runs of c_nObjRunLines lines formatted
// side by side. fnWritten(nLines) follows every run written, on this thread; false from it stops the writing
// (false answered).
constexpr size_t c_nObjRunLines = 2048;

template <typename FFormat, typename FWritten>
bool WriteObjLines(CExportTextWriter& file, size_t nCount, FFormat&& fnFormat, FWritten&& fnWritten)
{
    const size_t nRuns = (nCount + c_nObjRunLines - 1) / c_nObjRunLines;
    return FormatInOrder(
        nRuns,
        [&](CObjLineText& text, size_t nRun) {
            const size_t nEnd = std::min(nCount, (nRun + 1) * c_nObjRunLines);
            for (size_t i = nRun * c_nObjRunLines; i < nEnd; ++i)
                fnFormat(text, i);
        },
        [&](const CObjLineText& text, size_t nRun) {
            file.Write(text.Text());
            return fnWritten(std::min(nCount, (nRun + 1) * c_nObjRunLines) - nRun * c_nObjRunLines);
        });
}

// One batch of the tree in file order, with the OBJ numbers of its first point and first normal.
struct SObjBatchEntry
{
        const STreeGeometryBatch* Batch = nullptr;
        int64_t PointBase = 0;
        int64_t VertexBase = 0;
        size_t Lines = 0; // its point, normal and face lines
        size_t Faces = 0;
};

// The batches below and with batch, parents first, numbered on from the state's bases. The material records
// the faces name are looked up here, on one thread: a lookup of a missing ID adds its (empty) record.
void ListObjBatches(const STreeGeometryBatch& batch, CTreeGeometry& geometry, int64_t& nPointBase, int64_t& nVertexBase,
                    std::vector<SObjBatchEntry>& vecEntries)
{
    SObjBatchEntry sEntry;
    sEntry.Batch = &batch;
    sEntry.PointBase = nPointBase;
    sEntry.VertexBase = nVertexBase;
    if (!batch.Vertices.empty())
    {
        for (const auto& [nMaterialId, vecFaces] : batch.FacesByMaterial)
        {
            geometry.Materials[nMaterialId];
            sEntry.Faces += vecFaces.size();
        }
        sEntry.Lines = batch.PointIndices.size() + batch.Vertices.size() + sEntry.Faces;
        nPointBase += int64_t(batch.PointIndices.size());
        nVertexBase += int64_t(batch.Vertices.size());
    }
    vecEntries.push_back(sEntry);
    for (const auto& pChild : batch.Children)
        ListObjBatches(*pChild, geometry, nPointBase, nVertexBase, vecEntries);
}

void FormatObjPoints(CObjLineText& text, const SObjBatchEntry& sEntry, const CTreeGeometry& geometry, size_t i)
{
    const STreeGeometryBatch& batch = *sEntry.Batch;
    const STreeGeometryVertex& sVertex = batch.Vertices[batch.PointIndices[i]];
    const float afPosition[3] = {sVertex.Anchor[0] + sVertex.Offset[0], sVertex.Anchor[1] + sVertex.Offset[1],
                                 sVertex.Anchor[2] + sVertex.Offset[2]};
    float afOut[3];
    TransformExportPoint(geometry.AxisMatrix, afPosition, afOut);
    WriteObjVector(text, "v", afOut);
}

void FormatObjVertex(CObjLineText& text, const SObjBatchEntry& sEntry, const CTreeGeometry& geometry, size_t i)
{
    const STreeGeometryVertex& sVertex = sEntry.Batch->Vertices[i];
    float afOut[3];
    TransformExportDirection(geometry.AxisMatrix, sVertex.Normal, afOut);
    WriteObjVector(text, "vn", afOut);
    text.Write("vt ");
    text.WriteFloat(sVertex.Texcoord[0]);
    text.Write(' ');
    text.WriteFloat(sVertex.Texcoord[1]);
    text.Write('\n');
}

void FormatObjFace(CObjLineText& text, const SObjBatchEntry& sEntry, const SFace& sFace)
{
    const int nCorners = (sFace.Points[3] != -1 && sFace.Vertices[3] != -1) ? 4 : 3;
    text.Write("f ");
    for (int j = 0; j < nCorners; ++j)
    {
        text.WriteInt(sEntry.PointBase + sFace.Points[j]);
        text.Write('/');
        const int64_t nVertex = sEntry.VertexBase + sFace.Vertices[j];
        text.WriteInt(nVertex);
        text.Write('/');
        text.WriteInt(nVertex);
        text.Write(' ');
    }
    text.Write('\n');
}

template <typename FText> void FormatObjGroupHeader(FText& text, const STreeGeometryBatch& batch)
{
    text.Write("g ");
    text.Write(batch.Name);
    text.Write("SG\n");
}

template <typename FText> void FormatObjMaterialHeader(FText& text, const CTreeGeometry& geometry, int32_t nMaterialId)
{
    text.Write("usemtl ");
    text.Write(geometry.Materials.find(nMaterialId)->second.Name);
    text.Write("\ns 1\n\n");
}

// The whole text of a batch with vertices, on one thread.
void FormatObjBatch(CObjLineText& text, const SObjBatchEntry& sEntry, const CTreeGeometry& geometry)
{
    const STreeGeometryBatch& batch = *sEntry.Batch;
    for (size_t i = 0; i < batch.PointIndices.size(); ++i)
        FormatObjPoints(text, sEntry, geometry, i);
    for (size_t i = 0; i < batch.Vertices.size(); ++i)
        FormatObjVertex(text, sEntry, geometry, i);
    FormatObjGroupHeader(text, batch);
    for (const auto& [nMaterialId, vecFaces] : batch.FacesByMaterial)
    {
        FormatObjMaterialHeader(text, geometry, nMaterialId);
        for (const SFace& sFace : vecFaces)
            FormatObjFace(text, sEntry, sFace);
        text.Write('\n');
    }
    text.Write("\n\n");
}

// The export can be cancelled after every face.
bool PollObjFaces(size_t nFaces)
{
    for (size_t i = 0; i < nFaces; ++i)
        if (g_pSysApp->CheckExportCancel())
            return false;
    return true;
}

// A batch of more lines than this is split into runs formatted side by side; smaller ones are formatted whole,
// many of them at once.
constexpr size_t c_nObjLargeBatchLines = 2 * c_nObjRunLines;

// A large batch, each of its parts split into runs of lines.
bool WriteLargeObjBatch(CExportTextWriter& file, const SObjBatchEntry& sEntry, const CTreeGeometry& geometry)
{
    const STreeGeometryBatch& batch = *sEntry.Batch;
    const auto always = [](size_t) { return true; };
    WriteObjLines(
        file, batch.PointIndices.size(),
        [&](CObjLineText& text, size_t i) { FormatObjPoints(text, sEntry, geometry, i); }, always);
    WriteObjLines(
        file, batch.Vertices.size(), [&](CObjLineText& text, size_t i) { FormatObjVertex(text, sEntry, geometry, i); },
        always);
    FormatObjGroupHeader(file, batch);
    for (const auto& materialFaces : batch.FacesByMaterial)
    {
        // Named references, not a structured binding: the lambdas below capture them (clang 14 cannot).
        const auto& nMaterialId = materialFaces.first;
        const auto& vecFaces = materialFaces.second;
        FormatObjMaterialHeader(file, geometry, nMaterialId);
        if (!WriteObjLines(
                file, vecFaces.size(), [&](CObjLineText& text, size_t i) { FormatObjFace(text, sEntry, vecFaces[i]); },
                PollObjFaces))
            return false;
        file.Write('\n');
    }
    file.Write("\n\n");
    return true;
}
} // namespace

bool WriteObjBatch(SObjWriterState& sState, const STreeGeometryBatch& batch, CTreeGeometry& geometry)
{
    std::vector<SObjBatchEntry> vecEntries;
    int64_t nPointBase = sState.PointBase;
    int64_t nVertexBase = sState.VertexBase;
    ListObjBatches(batch, geometry, nPointBase, nVertexBase, vecEntries);
    CExportTextWriter& file = *sState.File;

    // Before each batch's text: a poll and its progress report (an empty batch has only these).
    const auto beginBatch = [&]() {
        if (g_pSysApp->CheckExportCancel())
            return false;
        // An empty batch tree has no count to divide by.
        const float fFraction =
            geometry.BatchCount > 0 ? float(sState.BatchCounter) / float(geometry.BatchCount) : 0.0f;
        g_pSysApp->SetExportProgress(c_szObjProgressText, fFraction);
        ++sState.BatchCounter;
        return true;
    };
    const auto endBatch = [&](const SObjBatchEntry& sEntry) {
        sState.PointBase += int32_t(sEntry.Batch->PointIndices.size());
        sState.VertexBase += int32_t(sEntry.Batch->Vertices.size());
    };

    std::vector<size_t> vecUnitStarts; // the first entry of each unit of a run of small batches
    for (size_t nFirst = 0; nFirst < vecEntries.size();)
    {
        if (vecEntries[nFirst].Lines > c_nObjLargeBatchLines)
        {
            const SObjBatchEntry& sEntry = vecEntries[nFirst++];
            if (!beginBatch() || !WriteLargeObjBatch(file, sEntry, geometry))
                return false;
            endBatch(sEntry);
            continue;
        }
        // The small batches up to the next large one, in units of about a run of lines each.
        size_t nEnd = nFirst;
        vecUnitStarts.clear();
        size_t nUnitLines = c_nObjRunLines;
        for (; nEnd < vecEntries.size() && vecEntries[nEnd].Lines <= c_nObjLargeBatchLines; ++nEnd)
        {
            if (nUnitLines >= c_nObjRunLines)
            {
                vecUnitStarts.push_back(nEnd);
                nUnitLines = 0;
            }
            nUnitLines += vecEntries[nEnd].Lines;
        }
        vecUnitStarts.push_back(nEnd);
        const bool bComplete = FormatInOrder(
            vecUnitStarts.size() - 1,
            [&](CObjLineText& text, size_t u) {
                for (size_t e = vecUnitStarts[u]; e < vecUnitStarts[u + 1]; ++e)
                {
                    if (vecEntries[e].Lines > 0)
                        FormatObjBatch(text, vecEntries[e], geometry);
                    text.MarkEnd();
                }
            },
            [&](const CObjLineText& text, size_t u) {
                for (size_t e = vecUnitStarts[u]; e < vecUnitStarts[u + 1]; ++e)
                {
                    if (!beginBatch())
                        return false;
                    if (vecEntries[e].Lines > 0)
                    {
                        file.Write(text.Piece(e - vecUnitStarts[u]));
                        if (!PollObjFaces(vecEntries[e].Faces))
                            return false;
                        endBatch(vecEntries[e]);
                    }
                }
                return true;
            });
        if (!bComplete)
            return false;
        nFirst = nEnd;
    }
    return true;
}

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
    m_strFilename = strFilename;
    m_pGeometry = pGeometry;
    m_sWriter = SObjWriterState();
    if (pGeometry == nullptr)
    {
        ReportObjWriteFailure(strFilename);
        return false;
    }

    const std::string strStem = GetExportFileStem(strFilename);
    const std::string strSideFile = strStem + ".gvmat";
    if (!pGeometry->WriteMaterialsFile(strSideFile, strFilename))
    {
        ReportObjWriteFailure(strSideFile);
        return false;
    }
    const std::string strLibrary = strStem + ".mtl";
    if (!WriteMaterialLibrary(strLibrary) || g_pSysApp->CheckExportCancel())
        return false;

    g_pSysApp->SetExportProgress(c_szObjProgressText, 0.0f);
    CExportTextWriter file;
    if (!file.Open(strFilename))
    {
        ReportObjWriteFailure(strFilename);
        return false;
    }
    file.Write("# Wavefront Object File\n# Generated using Grovanith tools\n\nmtllib ");
    file.Write(GetExportBaseName(strLibrary));
    file.Write("\n\n");

    m_sWriter.File = &file;
    const bool bComplete = WriteObjBatch(m_sWriter, pGeometry->RootBatch, *pGeometry);
    m_sWriter.File = nullptr;
    // A cancelled or failed body would pass for a whole tree: it never reaches the target.
    if (!bComplete)
    {
        file.Discard();
        return false;
    }
    if (!file.Close())
    {
        ReportObjWriteFailure(strFilename);
        return false;
    }
    return true;
}

bool CTreeGeometryOBJExporter::WriteMaterialLibrary(const std::string& strPath)
{
    CExportTextWriter file;
    if (!file.Open(strPath))
    {
        ReportObjWriteFailure(strPath);
        return false;
    }
    file.Write("# Wavefront Object Material File\n# Generated using Grovanith tools\n\n");
    bool bCancelled = false;
    for (const auto& [strName, pMaterial] : m_pGeometry->MaterialsByName)
    {
        file.Write("newmtl ");
        file.Write(pMaterial->Name);
        file.Write('\n');
        // The side file has settled which maps carry a texture (TexEnabled) and their file names.
        if (pMaterial->Maps[eChannelColor].TexEnabled)
            WriteObjMapLine(file, "map_Kd ", pMaterial->Maps[eChannelColor]);
        if (pMaterial->Maps[eChannelOpacity].TexEnabled)
            WriteObjMapLine(file, "map_d ", pMaterial->Maps[eChannelOpacity]);
        if (pMaterial->Maps[eChannelNormal].TexEnabled)
        {
            WriteObjMapLine(file, "map_bump ", pMaterial->Maps[eChannelNormal]);
            file.Write("bump ");
            file.Write(pMaterial->Maps[eChannelNormal].File);
            file.Write(" -bm 1\n");
        }
        file.Write("Ns ");
        file.WriteFloat(ObjShininess(*pMaterial));
        file.Write("\nillum 2\n\n\n");
        if (g_pSysApp->CheckExportCancel())
        {
            bCancelled = true;
            break;
        }
    }
    if (bCancelled)
    {
        file.Discard();
        return false;
    }
    if (!file.Close())
    {
        ReportObjWriteFailure(strPath);
        return false;
    }
    return true;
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
    m_strFilename = strFilename;
    m_pGeometry = pGeometry;
    m_sWriter = SObjWriterState();
    if (pGeometry == nullptr)
        return FailMissingGameGeometry(strFilename);
    CTreeGeometry& geometry = *pGeometry;
    const int32_t nGroupingLod = geometry.ExportSettings.GroupingLod;
    CGameExportCancel cancel;
    // The levels: a billboard level that cannot be made fails with its error line and no file.
    if (!PrepareGameLevels(geometry, strFilename, cancel))
        return false;

    // Every file of the export is held until the end: a cancelled export leaves none of them, and the files
    // of an earlier export keep their bytes.
    const std::string strStem = GetExportFileStem(strFilename);
    OxaXMLFileWriter sideFile;
    geometry.WriteGameMaterialsHeader(sideFile, strStem + ".gvgmat");
    const std::string strLibrary = strStem + ".mtl";
    CExportTextWriter library;
    if (!library.Open(strLibrary))
    {
        ReportObjWriteFailure(strLibrary);
        sideFile.Close();
        return false;
    }
    library.Write("# Wavefront Object Material File\n# Generated using Grovanith tools\n\n");
    g_pSysApp->SetExportProgress(c_szObjPackingText, 0.0f);
    const float fMaterials = float(std::max<size_t>(geometry.Materials.size(), 1));
    int n = 0;
    std::vector<SPackedTexture> vecPacked;
    for (const auto& [nId, material] : geometry.Materials)
    {
        g_pSysApp->SetExportProgress(c_szObjPackingText, float(n++) / fMaterials);
        if (!IsGameListedMaterialName(material.Name, nGroupingLod))
            continue;
        library.Write("newmtl ");
        library.Write(material.Name);
        library.Write('\n');
        if (geometry.PackTextures(material, strFilename, vecPacked, 1))
        {
            geometry.WriteGameMaterial(sideFile, material, vecPacked, IsGameBillboardMaterialName(material.Name));
            vecPacked.resize(2);
            if (vecPacked[0].Used)
            {
                library.Write("map_Kd ");
                library.Write(vecPacked[0].File);
                library.Write('\n');
            }
            if (vecPacked[1].Used)
            {
                library.Write("map_bump ");
                library.Write(vecPacked[1].File);
                library.Write("\nbump ");
                library.Write(vecPacked[1].File);
                library.Write(" -bm 1\n");
            }
        }
        library.Write("\n\n");
        if (cancel.Poll())
            break;
    }
    g_pSysApp->SetExportProgress(c_szObjPackingText, 1.0f);
    if (cancel.IsCancelled() || cancel.Poll())
    {
        library.Discard();
        sideFile.Discard();
        return false;
    }

    g_pSysApp->SetExportProgress(c_szObjProgressText, 0.0f);
    bool bResult = true;
    std::vector<std::unique_ptr<CExportTextWriter>> vecLevelFiles;
    const auto& vecLevels = geometry.RootBatch.Children;
    for (size_t i = 0; i < vecLevels.size(); ++i)
    {
        const std::string strLevel = i == 0 ? strFilename : strStem + "_LOD" + std::to_string(i) + ".obj";
        auto pFile = std::make_unique<CExportTextWriter>();
        // A level that cannot be opened ends the levels; the ones before it are complete.
        if (!pFile->Open(strLevel))
        {
            ReportObjWriteFailure(strLevel);
            bResult = false;
            break;
        }
        pFile->Write("# Wavefront Object File\n# Generated using Grovanith tools\n\nmtllib ");
        pFile->Write(GetExportBaseName(strLibrary));
        pFile->Write("\n\n");
        m_sWriter.File = pFile.get();
        m_sWriter.PointBase = 1;
        m_sWriter.VertexBase = 1;
        const bool bComplete = WriteObjBatch(m_sWriter, *vecLevels[i], geometry);
        m_sWriter.File = nullptr;
        vecLevelFiles.push_back(std::move(pFile));
        if (!bComplete)
        {
            // Cancelled: none of the export's files reaches its place.
            for (auto& pLevel : vecLevelFiles)
                pLevel->Discard();
            library.Discard();
            sideFile.Discard();
            return false;
        }
    }
    g_pSysApp->SetExportProgress(c_szObjProgressText, 1.0f);

    const auto closeReporting = [&bResult](CExportTextWriter& file, const std::string& strPath) {
        if (!file.Close())
        {
            ReportObjWriteFailure(strPath);
            bResult = false;
        }
    };
    for (size_t i = 0; i < vecLevelFiles.size(); ++i)
        closeReporting(*vecLevelFiles[i], i == 0 ? strFilename : strStem + "_LOD" + std::to_string(i) + ".obj");
    closeReporting(library, strLibrary);
    if (sideFile.IsOpen() && !sideFile.Close())
    {
        ReportObjWriteFailure(strStem + ".gvgmat");
        bResult = false;
    }
    return bResult;
}

void CTreeGeometryOBJGameExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({5, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 31, 32, 33, 34, 35, 36, 37, 38});
}

// Registered before main, removed again at exit.
static CTreeGeometryOBJExporter s_objExporter;
static CTreeGeometryOBJGameExporter s_objGameExporter;
