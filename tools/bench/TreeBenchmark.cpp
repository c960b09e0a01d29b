// The benchmark of whole trees: builds the sample tree recipes, computes each (ComputeSynchronously), builds its
// export geometry as the export driver does, writes the OBJ file, then writes the same geometry through the FBX
// exporter, once still and once with a baked wind animation (30 fps x 5 s into PC2 point caches), to a temporary
// folder, on 1 thread and on all cores (or the --threads count); then it saves the computed model as a model file and
// opens that file into a fresh document, and records 1,000 edits of the trunk generator as undo steps and undoes them
// all (the bytes the records held: "undo_bytes"), then times one Undo of a trunk edit on the computed tree alone
// (before its recompute, the fastest of a few: "undo one"); last it writes the export geometry as the engine formats gv and
// gv9 (one pass over the vertices, packed in parallel) and as the runtime-SDK format gvsdk through the shipped
// default packers (a Lua call per vertex, then the levels regrouped, compacted and narrowed). Last, one row of
// the runtime-SDK vertex packer: 10^6
// vertices through a one-stream packer program (position, normal, texcoord, colour), and one of the collision
// generator's sphere merge (5,000 leaf candidates down to three). For each phase it prints
// wall and CPU seconds, output vertices and triangles, vertices per second, the written file's MB/s, the peak
// resident memory and the bytes per output vertex; then the speed-up. One table for people, one JSON line per run
// for scripts (with the sizes of the files). Meaningful in an optimised build only (./dev bench).
// On the runs at the most threads the program itself runs too, as users run it: "GrovanithModeler -export" of the
// recipe's model file (samples/benchmark/, written by make_samples) to OBJ and FBX, "-export_game" to gvsdk and
// gv9, and the wind-animated FBX and USD (30 fps for 2 s: 60 frames, through an options file), and "-export" to OBJ
// of the model file the run saved of its own tree (the very tree of the in-process rows, with all its nodes),
// each a whole process (start, open, compute, export) timed by wall, CPU of all its threads and its own peak
// memory; the bundled sample (samples/sample_tree.gvm) goes through "-export_game" to gvsdk and gv9 once, after
// the sizes.
// Then the batched leaves: 100 branches with 1,000 batched leaves each, the batch computation timed alone on the
// same thread counts, then the preparation of its buffers and its export geometry ("batched" lines and JSON
// "batched" records: wall and CPU seconds, leaves per second, the export's items).
//
// With --draw only the draw phase runs (DrawPhase.h): the large tree drawn --frames times (200 by default) through
// the 3D view into a 1280 x 720 framebuffer, from buffer objects and from client arrays; it needs a display
// (xvfb-run -a tree_benchmark --draw). With --window as well the large tree is drawn as a whole tree window frame
// (the overlay on, depth shadows at "Shadows:Quality" 2) and the share of its depth pass is printed.
//
// With --samples and --model FILE (repeatable) only the model-file rows run (ModelFileRows.h): the bundled
// samples, or any model file, opened, computed and exported to OBJ as the program does.
//
//   tree_benchmark [--size small|medium|large|x-large|all] [--threads N] [--repeat R] [--json-only]
//   tree_benchmark --draw [--window] [--frames N] [--json-only]
//   tree_benchmark [--samples] [--model FILE]... [--threads N] [--repeat R] [--json-only]
#include "DrawPhase.h"
#include "GeneratorGroupSysApp.h"
#include "ModelFileRows.h"
#include "ProcessMeasures.h"
#include "ProgramRuns.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "export_dialog/ExportManager.h"
#include "geoexport/TreeGeometryExportCustomGame.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TreeGeometry.h"
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"
#include "oxacommon/ProcessDefaults.h"
#include "oxacommon/RandomTable.h"
#include "tree_window/CollisionGeneration.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <malloc.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct SPhase
{
        double m_dWall = 0.0;
        double m_dCpu = 0.0;
        double m_dPeakBytes = 0.0; // of the process, during the phase
};

// The host of the benchmark: the document being built, saved or opened is the active one, as in the
// application.
class CBenchmarkSysApp : public CNeutralSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDocument; }
        std::string GetVertexPackingDir() override { return m_strVertexPackingDir; }
        std::string GetTexturePackingDir() override { return m_strTexturePackingDir; }
        CTreeDocument* m_pDocument = nullptr;
        std::string m_strVertexPackingDir;
        std::string m_strTexturePackingDir;
};

CBenchmarkSysApp* g_pBenchmarkSysApp = nullptr;

// Makes a document the active one for its lifetime.
class CActiveDocument
{
    public:
        CActiveDocument() : m_pPrevious(g_pBenchmarkSysApp->m_pDocument)
        {
            g_pBenchmarkSysApp->m_pDocument = &m_cDocument;
        }
        ~CActiveDocument() { g_pBenchmarkSysApp->m_pDocument = m_pPrevious; }
        CActiveDocument(const CActiveDocument&) = delete;
        CActiveDocument& operator=(const CActiveDocument&) = delete;
        CTreeDocument& Get() { return m_cDocument; }

    private:
        CTreeDocument* m_pPrevious;
        CTreeDocument m_cDocument;
};

// The command lines of the program each run at the most threads times (c_asProgramRows below).
constexpr int c_nProgramRows = 7;

struct SRun
{
        std::string m_strSize;
        int m_nThreads = 1;
        int m_nRepeat = 0;
        size_t m_nVertices = 0;
        size_t m_nTriangles = 0;
        double m_dObjBytes = 0.0;
        double m_dFbxBytes = 0.0;
        double m_dFbxWindBytes = 0.0; // the scene and its point caches
        double m_dModelFileBytes = 0.0;
        double m_dUndoBytes = 0.0; // the undo records of the undo phase, at their largest
        double m_dGvBytes = 0.0;
        double m_dGv9Bytes = 0.0;
        double m_dGvsdkBytes = 0.0;
        double m_dBaseBytes = 0.0; // resident before the tree was made
        uint64_t m_uiObjHash = 0;
        uint64_t m_uiDigest = 0;
        bool m_bOk = false;
        // compute, export geometry, OBJ write, FBX write, FBX wind; model file (write and read) and undo (1,000
        // generator edits recorded, then undone), gv write, gv9 write, gvsdk write and one undo of a trunk edit,
        // not in the totals
        SPhase m_aPhases[11];
        // The program as users run it on the model file (the rows of c_asProgramRows), each a whole process (on
        // all cores, as the program runs); only on the runs at the most threads.
        bool m_bProgram = false;
        SProgramRun m_aProgram[c_nProgramRows];
        double m_adProgramBytes[c_nProgramRows] = {};

        double Wall() const
        {
            double d = 0.0;
            for (int i = 0; i < 5; ++i)
                d += m_aPhases[i].m_dWall;
            return d;
        }
        double Cpu() const
        {
            double d = 0.0;
            for (int i = 0; i < 5; ++i)
                d += m_aPhases[i].m_dCpu;
            return d;
        }
        double Peak() const
        {
            double d = 0.0;
            for (int i = 0; i < 5; ++i)
                d = std::max(d, m_aPhases[i].m_dPeakBytes);
            return d;
        }
        // The tree's own bytes per output vertex: the peak above what the process held before the tree.
        double BytesPerVertex(double dPeak) const
        {
            return m_nVertices > 0 ? std::max(0.0, dPeak - m_dBaseBytes) / double(m_nVertices) : 0.0;
        }
};

constexpr int c_nPhases = 11;
const char* const c_aszPhaseNames[c_nPhases] = {"compute",    "export geometry", "OBJ write", "FBX write",
                                                "FBX wind",   "model file",      "undo",      "gv write",
                                                "gv9 write",  "gvsdk write",     "undo one"};
const char* const c_aszPhaseKeys[c_nPhases] = {"compute",    "export_geometry", "obj_write", "fbx_write",
                                               "fbx_wind",   "model_file",      "undo",      "gv_write",
                                               "gv9_write",  "gvsdk_write",     "undo_one"};
constexpr int c_nUndoOnePhase = 10;

// One command line of the program: its export option, the target's extension, whether the export is the wind
// animation of c_szAnimationOptions, its names in the JSON line and the table, and whether it exports the model
// file the run saved of its own tree instead of the recipe's bundled one.
struct SProgramRow
{
        const char* m_szOption;
        const char* m_szExtension;
        bool m_bAnimated;
        const char* m_szKey;
        const char* m_szName;
        bool m_bSavedTree = false;
};
const SProgramRow c_asProgramRows[c_nProgramRows] = {
    {"-export", ".obj", false, "program_obj", "program OBJ"},
    {"-export", ".fbx", false, "program_fbx", "program FBX"},
    {"-export_game", ".gvsdk", false, "program_gvsdk", "program gvsdk"},
    {"-export_game", ".gv9", false, "program_gv9", "program gv9"},
    {"-export", ".fbx", true, "program_fbx_wind60", "program FBX 60f"},
    {"-export", ".usd", true, "program_usd_wind60", "program USD 60f"},
    // The bundled file's tree has seeds and leaf cut-outs of its own (more vertices than the recipe); this row
    // is the very tree of the in-process rows, the one to set against them.
    {"-export", ".obj", false, "program_obj_same_tree", "OBJ same tree", true}};
// The bundled sample's rows: its game exports.
constexpr int c_nSampleRows = 2;
const SProgramRow c_asSampleRows[c_nSampleRows] = {
    {"-export_game", ".gvsdk", false, "program_gvsdk", "program gvsdk"},
    {"-export_game", ".gv9", false, "program_gv9", "program gv9"}};
// The wind animation of the animated rows: 2 s at 30 fps, 60 frames; FBX into PC2 point caches.
const char* const c_szAnimationOptions =
    "[Options]\nAnimationWind=1\nAnimationFPS=30\nAnimationLength=2\nFBXCacheFormat=2\n";

template <typename F> SPhase TimePhase(F&& fnWork)
{
    ResetPeakMemory();
    SPhase sPhase;
    const double dCpu = CpuSeconds();
    const double dWall = WallSeconds();
    fnWork();
    sPhase.m_dWall = WallSeconds() - dWall;
    sPhase.m_dCpu = CpuSeconds() - dCpu;
    sPhase.m_dPeakBytes = ReadStatusBytes("VmHWM");
    return sPhase;
}

// Writes the geometry through the FBX exporter, still or with the wind animation baked into PC2 point caches
// (30 frames per second for 5 seconds, rest positions: the cost is the frame loop and the cache files).
bool WriteFbx(CTreeGeometry& geometry, const std::string& strPath, bool bWind)
{
    CTreeGeometryExporter* pExporter = CTreeGeometryExporter::FindExporter(strPath);
    if (pExporter == nullptr)
        return false;
    SExportSettings& sSettings = geometry.ExportSettings;
    const SExportSettings sKept = sSettings;
    const int32_t nKeptFrames = geometry.FrameCount;
    if (bWind)
    {
        sSettings.AnimationWind = true;
        sSettings.AnimationFPS = 30.0f;
        sSettings.AnimationLength = 5.0f;
        sSettings.FBXCacheFormat = 2;
        geometry.FrameCount = 150;
    }
    const bool bOk = pExporter->Export(&geometry, strPath);
    sSettings = sKept;
    geometry.FrameCount = nKeptFrames;
    if (!bOk)
        std::fprintf(stderr, "the FBX write failed: %s\n", strPath.c_str());
    return bOk;
}

// Writes the geometry through a game exporter (gv, gv9 or gvsdk); the geometry keeps its levels ("GroupingLod" 1).
bool WriteGame(CTreeGeometry& geometry, const std::string& strPath)
{
    CTreeGeometryExporter* pExporter = CTreeGeometryExporter::FindGameExporter(strPath);
    const bool bOk = pExporter != nullptr && pExporter->Export(&geometry, strPath);
    if (!bOk)
        std::fprintf(stderr, "the game write failed: %s\n", strPath.c_str());
    return bOk;
}

// The bytes of a file and of every file below a folder (a missing one counts 0).
double FileTreeBytes(const std::filesystem::path& path)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return double(std::filesystem::file_size(path, error));
    double dBytes = 0.0;
    if (std::filesystem::is_directory(path, error))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
            if (entry.is_regular_file(error))
                dBytes += double(entry.file_size(error));
    return dBytes;
}

// One command line of the program on a model file, into a folder of its own (removed after): the run and the
// bytes it wrote (an FBX's point caches with it). Not ok when the program failed or wrote no file.
SProgramRun RunProgramRow(const SProgramRow& sRow, const std::string& strName, const std::string& strModelPath,
                          const std::filesystem::path& folder, double& dBytes)
{
    const std::string strProgram = QCoreApplication::applicationDirPath().toStdString() + "/GrovanithModeler";
    const std::filesystem::path out = folder / ("program_" + strName);
    std::filesystem::create_directories(out);
    // The USD exporter writes its file under the stem made a valid prim name ("x-large" becomes "x_large"): a
    // stem that is one already is the file every exporter writes.
    std::string strStem = "tree_" + strName;
    std::replace(strStem.begin(), strStem.end(), '-', '_');
    const std::string strTarget = (out / (strStem + sRow.m_szExtension)).string();
    std::vector<std::string> vecArguments{sRow.m_szOption, strTarget};
    if (sRow.m_bAnimated)
    {
        const std::string strOptions = (out / "wind60.ini").string();
        std::ofstream(strOptions) << c_szAnimationOptions;
        vecArguments.insert(vecArguments.end(), {"-export_options", strOptions});
    }
    vecArguments.push_back(strModelPath);
    SProgramRun sProgram = RunProgram(strProgram, vecArguments);
    std::error_code error;
    dBytes = double(std::filesystem::file_size(strTarget, error)) + FileTreeBytes(out / (strStem + "_fpc"));
    sProgram.m_bOk = sProgram.m_bOk && !error;
    if (!sProgram.m_bOk)
    {
        std::string strLine;
        for (const std::string& strArgument : vecArguments)
            strLine += " " + strArgument;
        std::fprintf(stderr, "the program's export failed: %s%s\n", strProgram.c_str(), strLine.c_str());
    }
    std::filesystem::remove_all(out);
    return sProgram;
}

// The program's exports of the recipe's bundled model file ("samples/benchmark/<size>.gvm" beside the executables,
// written by make_samples; else the model file the run saved), and of the model file the run saved.
void RunProgramRows(SRun& sRun, const std::string& strSavedPath, const std::filesystem::path& folder)
{
    std::string strBundled =
        QCoreApplication::applicationDirPath().toStdString() + "/../samples/benchmark/" + sRun.m_strSize + ".gvm";
    if (!std::filesystem::is_regular_file(strBundled))
        strBundled = strSavedPath;
    sRun.m_bProgram = true;
    for (int i = 0; i < c_nProgramRows; ++i)
        sRun.m_aProgram[i] = RunProgramRow(c_asProgramRows[i], sRun.m_strSize,
                                           c_asProgramRows[i].m_bSavedTree ? strSavedPath : strBundled, folder,
                                           sRun.m_adProgramBytes[i]);
}

// The bundled sample's game exports through the program, once.
struct SSampleRuns
{
        bool m_bRun = false;
        SProgramRun m_aProgram[c_nSampleRows];
        double m_adBytes[c_nSampleRows] = {};
};

SSampleRuns RunSampleRows(const std::filesystem::path& folder)
{
    SSampleRuns sRuns;
    const std::string strModel = QCoreApplication::applicationDirPath().toStdString() + "/../samples/sample_tree.gvm";
    if (!std::filesystem::is_regular_file(strModel))
    {
        std::fprintf(stderr, "the bundled sample is missing: %s\n", strModel.c_str());
        return sRuns;
    }
    sRuns.m_bRun = true;
    for (int i = 0; i < c_nSampleRows; ++i)
        sRuns.m_aProgram[i] = RunProgramRow(c_asSampleRows[i], "sample", strModel, folder, sRuns.m_adBytes[i]);
    return sRuns;
}

SRun RunOnce(const SSampleTreeRecipe& sRecipe, int nThreads, int nRepeat, const std::filesystem::path& folder,
             bool bProgram)
{
    SRun sRun;
    sRun.m_strSize = sRecipe.m_strName;
    sRun.m_nThreads = nThreads;
    sRun.m_nRepeat = nRepeat;
    omp_set_num_threads(nThreads);
    // What an earlier run freed goes back first, so that the baseline is the process without a tree.
    malloc_trim(0);
    sRun.m_dBaseBytes = ReadStatusBytes("VmRSS");
    const std::string strPath = (folder / ("tree_" + sRecipe.m_strName + ".obj")).string();
    const std::string strFbxPath = (folder / ("tree_" + sRecipe.m_strName + ".fbx")).string();
    const std::string strFbxWindPath = (folder / ("wind_" + sRecipe.m_strName + ".fbx")).string();
    const std::string strModelPath = (folder / ("tree_" + sRecipe.m_strName + ".gvm")).string();
    bool bModelFileOk = false;
    {
        // The tree is built in a document's model, so that it can be saved as a model file.
        CActiveDocument document;
        CSampleTreeKit kit(sRecipe, document.Get().GetModel());
        if (!kit.GetErrors().empty())
        {
            std::fprintf(stderr, "the %s recipe could not be set up: %s\n", sRecipe.m_strName.c_str(),
                         kit.GetErrors().front().c_str());
            return sRun;
        }
        sRun.m_aPhases[0] = TimePhase([&] { kit.Model().ComputeSynchronously(1); });
        kit.CountOutput();
        sRun.m_nVertices = kit.GetOutputVertexCount();
        sRun.m_nTriangles = kit.GetOutputTriangleCount();

        CExportManager manager;
        bool bPrepared = false;
        sRun.m_aPhases[1] = TimePhase([&] {
            auto pGeometry = std::make_unique<CTreeGeometry>(&kit.Model(), SExportSettings());
            kit.Model().BuildGeometry(*pGeometry);
            pGeometry->BuildMaterialTable();
            manager.SetCurrentExport(&kit.Model(), std::move(pGeometry), QString::fromStdString(strPath));
            bPrepared = manager.PrepareExport();
        });
        bool bWritten = false;
        sRun.m_aPhases[2] = TimePhase([&] { bWritten = bPrepared && manager.WriteExport(); });
        bool bFbxWritten = false;
        sRun.m_aPhases[3] = TimePhase([&] { bFbxWritten = bPrepared && WriteFbx(*manager.GetGeometry(), strFbxPath, false); });
        bool bFbxWindWritten = false;
        sRun.m_aPhases[4] =
            TimePhase([&] { bFbxWindWritten = bPrepared && WriteFbx(*manager.GetGeometry(), strFbxWindPath, true); });
        sRun.m_bOk = bWritten && bFbxWritten && bFbxWindWritten;
        if (bPrepared)
            sRun.m_uiDigest = DigestTreeGeometryBatches(manager.GetGeometry()->RootBatch);
        // The engine formats, from the same geometry.
        const std::string strGvPath = (folder / ("tree_" + sRecipe.m_strName + ".gv")).string();
        const std::string strGv9Path = (folder / ("tree_" + sRecipe.m_strName + ".gv9")).string();
        bool bGameWritten = false;
        sRun.m_aPhases[7] = TimePhase([&] { bGameWritten = bPrepared && WriteGame(*manager.GetGeometry(), strGvPath); });
        sRun.m_aPhases[8] = TimePhase(
            [&] { bGameWritten = bGameWritten && bPrepared && WriteGame(*manager.GetGeometry(), strGv9Path); });
        // The runtime-SDK format through the shipped default vertex packer and texture-packing description.
        const std::string strGvsdkPath = (folder / ("tree_" + sRecipe.m_strName + ".gvsdk")).string();
        if (bPrepared)
        {
            manager.GetGeometry()->ExportSettings.SDKVertexPacking = "Default";
            manager.GetGeometry()->ExportSettings.TexturePacking = "Default";
        }
        sRun.m_aPhases[9] = TimePhase(
            [&] { bGameWritten = bGameWritten && bPrepared && WriteGame(*manager.GetGeometry(), strGvsdkPath); });
        sRun.m_bOk = sRun.m_bOk && bGameWritten;
        if (bGameWritten)
        {
            sRun.m_dGvBytes = double(std::filesystem::file_size(strGvPath));
            sRun.m_dGv9Bytes = double(std::filesystem::file_size(strGv9Path));
            sRun.m_dGvsdkBytes = double(std::filesystem::file_size(strGvsdkPath));
        }

        // The model file: written from the computed model, then read into a fresh document (which reads
        // every node and computes nothing).
        sRun.m_aPhases[5] = TimePhase([&] {
            if (!document.Get().SaveModelFile(strModelPath))
                return;
            CActiveDocument opened;
            bModelFileOk = opened.Get().OpenModelFile(strModelPath, false);
        });

        // Undo: 1,000 edits of the trunk generator, each its own step, then every step undone.
        sRun.m_aPhases[6] = TimePhase([&] {
            CTreeDocument& edited = document.Get();
            for (int i = 0; i < 1000; ++i)
            {
                edited.PushUndoSnapshot(kit.Trunk(), "property change", false);
                kit.SetTrunk("Generation:Frequency", static_cast<float>(1 + i % 7));
                edited.CloseUndoStep();
            }
            sRun.m_dUndoBytes = double(edited.GetUndoMemoryBytes());
            while (edited.Undo())
            {
            }
        });

        // One Undo of a trunk edit on the computed tree, as a user meets it: the edit, its recompute, then the
        // Undo timed alone (the recompute it asks for follows on the next frame, not timed); the fastest of three.
        for (int r = 0; r < 3; ++r)
        {
            CTreeDocument& edited = document.Get();
            edited.PushUndoSnapshot(kit.Trunk(), "property change", false);
            // A new noise seed bends the trunk but keeps the tree's size (a new count would make more trunks).
            kit.SetTrunk("Spine:Noise:Seed", static_cast<float>(101 + r));
            edited.CloseUndoStep();
            kit.Model().ComputeSynchronously(1);
            bool bUndone = false;
            const SPhase sPhase = TimePhase([&] { bUndone = edited.Undo(); });
            sRun.m_bOk = sRun.m_bOk && bUndone;
            if (r == 0 || sPhase.m_dWall < sRun.m_aPhases[c_nUndoOnePhase].m_dWall)
                sRun.m_aPhases[c_nUndoOnePhase] = sPhase;
        }
        kit.Model().ComputeSynchronously(1);
    }
    sRun.m_bOk = sRun.m_bOk && bModelFileOk;
    if (bModelFileOk)
        sRun.m_dModelFileBytes = double(std::filesystem::file_size(strModelPath));
    if (bModelFileOk && bProgram)
    {
        RunProgramRows(sRun, strModelPath, folder);
        for (const SProgramRun& sProgram : sRun.m_aProgram)
            sRun.m_bOk = sRun.m_bOk && sProgram.m_bOk;
    }
    std::filesystem::remove(strModelPath);
    if (sRun.m_bOk)
    {
        sRun.m_dObjBytes = double(std::filesystem::file_size(strPath));
        sRun.m_uiObjHash = HashFileBytes(strPath);
        sRun.m_dFbxBytes = double(std::filesystem::file_size(strFbxPath));
        sRun.m_dFbxWindBytes = FileTreeBytes(strFbxWindPath) + FileTreeBytes(folder / ("wind_" + sRecipe.m_strName + "_fpc"));
    }
    for (const char* szExtension : {".obj", ".mtl", ".gvmat", ".fbx", ".gv", ".gv9", ".gvsdk"})
        std::filesystem::remove(folder / ("tree_" + sRecipe.m_strName + szExtension));
    for (const char* szExtension : {".fbx", ".gvmat"})
        std::filesystem::remove(folder / ("wind_" + sRecipe.m_strName + szExtension));
    std::filesystem::remove_all(folder / ("wind_" + sRecipe.m_strName + "_fpc"));
    return sRun;
}

void PrintJson(const SRun& sRun)
{
    std::printf("{\"size\":\"%s\",\"threads\":%d,\"repeat\":%d,\"ok\":%s,\"vertices\":%zu,\"triangles\":%zu,"
                "\"obj_bytes\":%.0f,\"fbx_bytes\":%.0f,\"fbx_wind_bytes\":%.0f,\"model_file_bytes\":%.0f,"
                "\"obj_hash\":\"%016llx\","
                "\"geometry_digest\":\"%016llx\",\"base_rss\":%.0f,\"undo_bytes\":%.0f,\"gv_bytes\":%.0f,\"gv9_bytes\":%.0f,"
                "\"gvsdk_bytes\":%.0f,",
                sRun.m_strSize.c_str(), sRun.m_nThreads, sRun.m_nRepeat, sRun.m_bOk ? "true" : "false",
                sRun.m_nVertices, sRun.m_nTriangles, sRun.m_dObjBytes, sRun.m_dFbxBytes, sRun.m_dFbxWindBytes,
                sRun.m_dModelFileBytes,
                (unsigned long long)sRun.m_uiObjHash, (unsigned long long)sRun.m_uiDigest, sRun.m_dBaseBytes,
                sRun.m_dUndoBytes, sRun.m_dGvBytes, sRun.m_dGv9Bytes, sRun.m_dGvsdkBytes);
    for (int i = 0; i < c_nPhases; ++i)
        std::printf("\"%s\":{\"wall\":%.6f,\"cpu\":%.6f,\"peak_rss\":%.0f},", c_aszPhaseKeys[i],
                    sRun.m_aPhases[i].m_dWall, sRun.m_aPhases[i].m_dCpu, sRun.m_aPhases[i].m_dPeakBytes);
    if (sRun.m_bProgram)
        for (int i = 0; i < c_nProgramRows; ++i)
            std::printf("\"%s\":{\"wall\":%.6f,\"cpu\":%.6f,\"peak_rss\":%.0f,\"bytes\":%.0f},", c_asProgramRows[i].m_szKey,
                        sRun.m_aProgram[i].m_dWall, sRun.m_aProgram[i].m_dCpu, sRun.m_aProgram[i].m_dPeakBytes,
                        sRun.m_adProgramBytes[i]);
    std::printf("\"total\":{\"wall\":%.6f,\"cpu\":%.6f,\"peak_rss\":%.0f,\"bytes_per_vertex\":%.1f}}\n", sRun.Wall(),
                sRun.Cpu(), sRun.Peak(), sRun.BytesPerVertex(sRun.Peak()));
    std::fflush(stdout);
}

void PrintSampleJson(const SSampleRuns& sSample)
{
    std::printf("{\"sample\":\"sample_tree\",\"ok\":%s,", sSample.m_bRun &&
                    std::all_of(std::begin(sSample.m_aProgram), std::end(sSample.m_aProgram),
                                [](const SProgramRun& s) { return s.m_bOk; }) ? "true" : "false");
    for (int i = 0; i < c_nSampleRows; ++i)
        std::printf("\"%s\":{\"wall\":%.6f,\"cpu\":%.6f,\"peak_rss\":%.0f,\"bytes\":%.0f}%s", c_asSampleRows[i].m_szKey,
                    sSample.m_aProgram[i].m_dWall, sSample.m_aProgram[i].m_dCpu, sSample.m_aProgram[i].m_dPeakBytes,
                    sSample.m_adBytes[i], i + 1 < c_nSampleRows ? "," : "}\n");
    std::fflush(stdout);
}

void PrintRow(const SRun& sRun, const char* szPhase, const SPhase& sPhase, double dFileBytes)
{
    const double dWall = std::max(sPhase.m_dWall, 1e-9);
    std::printf("| %-7s | %3d | %-15s | %8.3f | %8.3f | %5.2f | %9zu | %9zu | %7.2f | %8s | %8.0f | %6.0f |\n",
                sRun.m_strSize.c_str(), sRun.m_nThreads, szPhase, sPhase.m_dWall, sPhase.m_dCpu,
                sPhase.m_dCpu / (dWall * sRun.m_nThreads), sRun.m_nVertices, sRun.m_nTriangles,
                double(sRun.m_nVertices) / dWall / 1e6,
                dFileBytes > 0.0 ? std::to_string(int(dFileBytes / dWall / 1e6)).c_str() : "",
                sPhase.m_dPeakBytes / 1e6, sRun.BytesPerVertex(sPhase.m_dPeakBytes));
}

void PrintProgramRow(const char* szSize, int nCores, const char* szName, const SProgramRun& sProgram,
                     size_t nVertices, double dBytes)
{
    const double dWall = std::max(sProgram.m_dWall, 1e-9);
    std::printf("| %-7s | %3d | %-15s | %8.3f | %8.3f | %5.2f | %9s | %7s | %8.0f | %8.0f | %6s | %-3s |\n", szSize,
                nCores, szName, sProgram.m_dWall, sProgram.m_dCpu, sProgram.m_dCpu / (dWall * nCores),
                nVertices > 0 ? std::to_string(nVertices).c_str() : "",
                nVertices > 0 ? QString::number(double(nVertices) / dWall / 1e6, 'f', 2).toUtf8().constData() : "",
                dBytes / dWall / 1e6, sProgram.m_dPeakBytes / 1e6,
                nVertices > 0 ? std::to_string(int(sProgram.m_dPeakBytes / double(nVertices))).c_str() : "",
                sProgram.m_bOk ? "yes" : "no");
}

void PrintTable(const std::vector<SRun>& vecBest, const SSampleRuns& sSample)
{
    std::printf("\n| size    | thr | phase           |   wall s |    cpu s | cpu/(wall*thr) |  vertices | triangles "
                "| Mvert/s |     MB/s |  peak MB |  B/vert |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const SRun& sRun : vecBest)
    {
        const double adFileBytes[5] = {0.0, 0.0, sRun.m_dObjBytes, sRun.m_dFbxBytes, sRun.m_dFbxWindBytes};
        for (int i = 0; i < 5; ++i)
            PrintRow(sRun, c_aszPhaseNames[i], sRun.m_aPhases[i], adFileBytes[i]);
        SPhase sTotal;
        sTotal.m_dWall = sRun.Wall();
        sTotal.m_dCpu = sRun.Cpu();
        sTotal.m_dPeakBytes = sRun.Peak();
        PrintRow(sRun, "all phases", sTotal, 0.0);
        PrintRow(sRun, c_aszPhaseNames[5], sRun.m_aPhases[5], sRun.m_dModelFileBytes);
        PrintRow(sRun, c_aszPhaseNames[6], sRun.m_aPhases[6], sRun.m_dUndoBytes);
        PrintRow(sRun, c_aszPhaseNames[7], sRun.m_aPhases[7], sRun.m_dGvBytes);
        PrintRow(sRun, c_aszPhaseNames[8], sRun.m_aPhases[8], sRun.m_dGv9Bytes);
        PrintRow(sRun, c_aszPhaseNames[9], sRun.m_aPhases[9], sRun.m_dGvsdkBytes);
        PrintRow(sRun, c_aszPhaseNames[c_nUndoOnePhase], sRun.m_aPhases[c_nUndoOnePhase], 0.0);
    }
    // One Undo of a trunk edit before its recompute, in milliseconds (the table above rounds it to a few).
    std::printf("\n| size    | thr | one undo ms | cpu ms |\n|---|---|---|---|\n");
    for (const SRun& sRun : vecBest)
        std::printf("| %-7s | %3d | %11.2f | %6.2f |\n", sRun.m_strSize.c_str(), sRun.m_nThreads,
                    sRun.m_aPhases[c_nUndoOnePhase].m_dWall * 1e3, sRun.m_aPhases[c_nUndoOnePhase].m_dCpu * 1e3);
    // The program as users run it: each row a whole process (start, open, compute, export), on all cores; its
    // peak is the process's own, so bytes per vertex count everything the process held.
    std::printf("\n| size    | thr | command line    |   wall s |    cpu s | cpu/(wall*thr) |  vertices | Mvert/s "
                "|     MB/s |  peak MB |  B/vert | ok |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    const int nCores = std::max(1, omp_get_num_procs());
    for (const SRun& sRun : vecBest)
        for (int i = 0; sRun.m_bProgram && i < c_nProgramRows; ++i)
            PrintProgramRow(sRun.m_strSize.c_str(), nCores, c_asProgramRows[i].m_szName, sRun.m_aProgram[i],
                            sRun.m_nVertices, sRun.m_adProgramBytes[i]);
    for (int i = 0; sSample.m_bRun && i < c_nSampleRows; ++i)
        PrintProgramRow("sample", nCores, c_asSampleRows[i].m_szName, sSample.m_aProgram[i], 0, sSample.m_adBytes[i]);
    // Speed-up of every phase from one thread to the most threads run, per size.
    std::printf("\n| size    | threads | compute | export geometry | OBJ write | FBX write | FBX wind | all phases "
                "|\n|---|---|---|---|---|---|---|---|\n");
    std::map<std::string, std::vector<const SRun*>> mapBySize;
    for (const SRun& sRun : vecBest)
        mapBySize[sRun.m_strSize].push_back(&sRun);
    for (const SRun& sRun : vecBest)
    {
        auto it = mapBySize.find(sRun.m_strSize);
        if (it == mapBySize.end() || it->second.size() < 2)
            continue;
        const SRun& sOne = *it->second.front();
        const SRun& sMany = *it->second.back();
        std::printf("| %-7s | 1 -> %-2d | %6.2fx | %14.2fx | %8.2fx | %8.2fx | %7.2fx | %9.2fx |\n", sRun.m_strSize.c_str(),
                    sMany.m_nThreads, sOne.m_aPhases[0].m_dWall / std::max(1e-9, sMany.m_aPhases[0].m_dWall),
                    sOne.m_aPhases[1].m_dWall / std::max(1e-9, sMany.m_aPhases[1].m_dWall),
                    sOne.m_aPhases[2].m_dWall / std::max(1e-9, sMany.m_aPhases[2].m_dWall),
                    sOne.m_aPhases[3].m_dWall / std::max(1e-9, sMany.m_aPhases[3].m_dWall),
                    sOne.m_aPhases[4].m_dWall / std::max(1e-9, sMany.m_aPhases[4].m_dWall),
                    sOne.Wall() / std::max(1e-9, sMany.Wall()));
        mapBySize.erase(it);
    }
}

// The batch computation of 100,000 batched leaves on nThreads threads, the preparation of their buffers and their
// export geometry, each the fastest of nRepeat runs, after one full computation of the tree. Prints one JSON line
// and lines for people; false when the tree has no batch.
bool RunBatchedLeaves(int nThreads, int nRepeat, bool bJsonOnly)
{
    omp_set_num_threads(nThreads);
    // A host that makes the curve columns of "Leaves:Type" rows, as the application does.
    CGeneratorGroupSysApp sysApp;
    CSysAppScope sysAppScope(sysApp);
    CSampleTreeKit kit(SSampleTreeRecipe{"batched", 100, 0, 1000, "Branch", "BatchedLeaf"});
    kit.Model().ComputeSynchronously(1);
    auto* pBatch = kit.Leaves() != nullptr ? dynamic_cast<CBatchedLeafNode*>(kit.Leaves()->m_pBatchedTemplate) : nullptr;
    if (!kit.GetErrors().empty() || pBatch == nullptr)
    {
        std::fprintf(stderr, "the batched recipe could not be set up\n");
        return false;
    }
    SPhase sBest;
    for (int r = 0; r < nRepeat; ++r)
    {
        const SPhase sPhase = TimePhase([&] { pBatch->ComputeBatch(); });
        if (r == 0 || sPhase.m_dWall < sBest.m_dWall)
            sBest = sPhase;
    }
    long long nLeaves = 0;
    for (const SLeafBatch& batch : pBatch->m_vecBatches)
        for (const auto& pSlot : batch.m_vecSlots)
            nLeaves += pSlot->m_nPlacedLeaves;
    // The buffer preparation (no GL context here: the slot buffers made to draw their skins, without the upload),
    // and the export geometry of the batch: the skins rebuilt with their instances and one item per leaf and side.
    SPhase sBuffers;
    SPhase sExport;
    size_t nItems = 0;
    for (int r = 0; r < nRepeat; ++r)
    {
        const SPhase sBuffersRun = TimePhase([&] { pBatch->BuildBatchVertexBuffers(); });
        CTreeGeometry geometry(&kit.Model(), SExportSettings());
        geometry.CurrentLod = 0;
        const SPhase sExportRun = TimePhase([&] { pBatch->AddToGeometry(&geometry); });
        nItems = geometry.Items.size();
        if (r == 0 || sBuffersRun.m_dWall < sBuffers.m_dWall)
            sBuffers = sBuffersRun;
        if (r == 0 || sExportRun.m_dWall < sExport.m_dWall)
            sExport = sExportRun;
    }
    const double dRate = double(nLeaves) / std::max(1e-9, sBest.m_dWall);
    const double dBufferRate = double(nLeaves) / std::max(1e-9, sBuffers.m_dWall);
    const double dExportRate = double(nLeaves) / std::max(1e-9, sExport.m_dWall);
    std::printf("{\"batched\":{\"threads\":%d,\"leaves\":%lld,\"compute_batch\":{\"wall\":%.6f,\"cpu\":%.6f,"
                "\"leaves_per_s\":%.0f},\"buffers\":{\"wall\":%.6f,\"cpu\":%.6f,\"leaves_per_s\":%.0f},"
                "\"export_geometry\":{\"wall\":%.6f,\"cpu\":%.6f,\"leaves_per_s\":%.0f,\"items\":%zu}}}\n",
                nThreads, nLeaves, sBest.m_dWall, sBest.m_dCpu, dRate, sBuffers.m_dWall, sBuffers.m_dCpu, dBufferRate,
                sExport.m_dWall, sExport.m_dCpu, dExportRate, nItems);
    if (!bJsonOnly)
    {
        std::printf("batched leaves, %d thread(s): ComputeBatch %.4f s wall, %.4f s CPU, %lld leaves, %.0f leaves/s\n",
                    nThreads, sBest.m_dWall, sBest.m_dCpu, nLeaves, dRate);
        std::printf("batched leaves, %d thread(s): buffers %.4f s wall, %.4f s CPU, %.0f leaves/s; export geometry "
                    "%.4f s wall, %.4f s CPU, %.0f leaves/s, %zu items\n",
                    nThreads, sBuffers.m_dWall, sBuffers.m_dCpu, dBufferRate, sExport.m_dWall, sExport.m_dCpu,
                    dExportRate, nItems);
    }
    return true;
}

// 10^6 vertices through a one-stream vertex packer (position, normal, texcoord, colour): one Lua call each.
void RunVertexPackerRow(const std::filesystem::path& folder)
{
    const std::filesystem::path packing = folder / "vertex_packing";
    std::filesystem::create_directories(packing);
    std::ofstream(packing / "bench.xml") << R"(<GrovanithVertexPacker Program="bench.lua"><Stream Name="main">)"
                                            R"(<Attribute Type="float" Count="3"/><Attribute Type="half" Count="3"/>)"
                                            R"(<Attribute Type="half" Count="2"/><Attribute Type="ubyte" Count="4"/>)"
                                            R"(</Stream></GrovanithVertexPacker>)";
    std::ofstream(packing / "bench.lua")
        << "for i = 1, 3 do set_attribute(1, i, in_anchor[i] + in_offset[i]) set_attribute(2, i, in_normal[i]) end\n"
           "set_attribute(3, 1, in_texcoord[1]) set_attribute(3, 2, in_texcoord[2])\n"
           "for i = 1, 3 do set_attribute(4, i, in_vertex_color[i]) end set_attribute(4, 4, in_vertex_alpha)\n";
    g_pBenchmarkSysApp->m_strVertexPackingDir = packing.string() + "/";
    auto* pExporter = static_cast<CTreeGeometryCustomGameExporter*>(CTreeGeometryExporter::FindGameExporter("x.gvsdk"));
    SExportSettings sSettings;
    sSettings.SDKVertexPacking = "bench";
    CTreeGeometry geometry(nullptr, sSettings);
    STreeGeometryBatch& batch = geometry.RootBatch.AddChild("LOD0", 0);
    constexpr size_t c_nVertices = 1000000;
    batch.Vertices.resize(c_nVertices);
    for (size_t i = 0; i < c_nVertices; ++i)
    {
        STreeGeometryVertex& v = batch.Vertices[i];
        v.Anchor[0] = float(i % 1000);
        v.Anchor[1] = float(i / 1000);
        v.Normal[2] = 1.0f;
        v.Texcoord[0] = float(i % 7) / 7.0f;
        v.VertexColor[0] = 0.5f;
    }
    pExporter->m_pGeometry = &geometry;
    GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter cInfo;
    GrovanithDataBuffer::GrovanithSDK::CLodDataWriter cData;
    const bool bLoaded = pExporter->LoadVertexPacker(false);
    if (bLoaded)
    {
        cData.m_vecStreamData.emplace_back().m_uiStride = uint32_t(pExporter->m_vecPackerStreams.at(0).m_nStride);
        pExporter->m_sPackerState.ResetForLevel();
    }
    const SPhase sPhase = TimePhase([&] {
        if (bLoaded)
            pExporter->PackBatchVertices(batch, cInfo, cData);
    });
    const bool bOk = bLoaded && !pExporter->m_bLuaError;
    std::printf("\n| vertex packer | vertices | wall s | Mvert/s | ok |\n|---|---|---|---|---|\n");
    std::printf("| one stream (position, normal, texcoord, colour) | %zu | %.3f | %.3f | %s |\n", c_nVertices,
                sPhase.m_dWall, double(c_nVertices) / std::max(sPhase.m_dWall, 1e-9) / 1e6, bOk ? "yes" : "no");
    pExporter->ResetTables();
    pExporter->m_pGeometry = nullptr;
}

// The collision generator's merge of leaf spheres: 5,000 candidates scattered through a crown (centres and radii
// from RandomTable) merged down to three spheres, the closest pair first, as "Generate collision objects" merges
// the leaves of a large tree.
void RunCollisionMergeRow()
{
    constexpr int c_nCandidates = 5000;
    constexpr int c_nSpheres = 3;
    std::vector<SSphereCandidate> vecCandidates(c_nCandidates);
    unsigned uiCursor = 0;
    for (SSphereCandidate& sCandidate : vecCandidates)
    {
        const float x = RandomTableDraw(uiCursor) * 20.0f - 10.0f;
        const float y = RandomTableDraw(uiCursor) * 20.0f - 10.0f;
        const float z = RandomTableDraw(uiCursor) * 15.0f + 5.0f;
        sCandidate.m_vecCentre = OxaVec3(x, y, z);
        sCandidate.m_fRadius = 0.1f + RandomTableDraw(uiCursor) * 0.4f;
    }
    const SPhase sPhase = TimePhase([&] { MergeSphereCandidates(vecCandidates, c_nSpheres); });
    const bool bOk = vecCandidates.size() == size_t(c_nSpheres);
    std::printf("\n| collision merge | candidates | spheres | wall s | ok |\n|---|---|---|---|---|\n");
    std::printf("| leaf spheres, closest pair first | %d | %d | %.3f | %s |\n", c_nCandidates, c_nSpheres,
                sPhase.m_dWall, bOk ? "yes" : "no");
}

int Usage()
{
    std::fprintf(stderr, "usage: tree_benchmark [--size small|medium|large|x-large|all] [--threads N] [--repeat R] "
                         "[--json-only]\n       tree_benchmark --draw [--window] [--frames N] [--json-only]\n"
                         "       tree_benchmark [--samples] [--model FILE]... [--threads N] [--repeat R] [--json-only]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    ApplyProcessDefaults(argc, argv);
    // The program's command-line rows start from a process forked now, while this one is small.
    StartProgramLauncher();
    std::string strSize = "all";
    int nThreads = 0;
    int nRepeat = 1;
    bool bJsonOnly = false;
    bool bDraw = false;
    bool bWindow = false;
    int nFrames = 200;
    bool bSamples = false;
    std::vector<std::string> vecModels;
    for (int i = 1; i < argc; ++i)
    {
        const std::string strArg = argv[i];
        const bool bValue = i + 1 < argc;
        if (strArg == "--size" && bValue)
            strSize = argv[++i];
        else if (strArg == "--threads" && bValue)
            nThreads = std::atoi(argv[++i]);
        else if (strArg == "--repeat" && bValue)
            nRepeat = std::atoi(argv[++i]);
        else if (strArg == "--json-only")
            bJsonOnly = true;
        else if (strArg == "--draw")
            bDraw = true;
        else if (strArg == "--window")
            bWindow = true;
        else if (strArg == "--frames" && bValue)
            nFrames = std::atoi(argv[++i]);
        else if (strArg == "--samples")
            bSamples = true;
        else if (strArg == "--model" && bValue)
            vecModels.emplace_back(argv[++i]);
        else
            return Usage();
    }
    if (bDraw || bWindow)
    {
        if (nFrames < 1 || !bDraw)
            return Usage();
        QGuiApplication app(argc, argv);
        return (bWindow ? RunWindowDrawPhase(nFrames, bJsonOnly) : RunDrawPhase(nFrames, bJsonOnly)) ? 0 : 1;
    }
    std::vector<SSampleTreeRecipe> vecRecipes;
    for (const SSampleTreeRecipe& sRecipe : SSampleTreeRecipe::BenchmarkSizes())
        if (strSize == "all" || strSize == sRecipe.m_strName)
            vecRecipes.push_back(sRecipe);
    if (vecRecipes.empty() || nRepeat < 1 || nThreads < 0)
        return Usage();
    const int nCores = std::max(1, omp_get_num_procs());
    std::vector<int> vecThreads{1};
    if (nThreads == 0 && nCores > 1)
        vecThreads.push_back(nCores);
    else if (nThreads > 1)
        vecThreads.push_back(nThreads);
    if (bSamples || !vecModels.empty())
        return RunModelFileBenchmark(argc, argv, bSamples, vecModels, vecThreads, nRepeat, bJsonOnly);

    QCoreApplication app(argc, argv);
    CBenchmarkSysApp sysApp;
    // The packers shipped beside the executables, as the application finds them.
    const std::string strApplicationDir = QCoreApplication::applicationDirPath().toStdString();
    sysApp.m_strVertexPackingDir = strApplicationDir + "/../vertex_packing/";
    sysApp.m_strTexturePackingDir = strApplicationDir + "/../texture_packing/";
    g_pBenchmarkSysApp = &sysApp;
    CSysAppScope sysAppScope(sysApp);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("grovanith_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    // Of the repeats, the fastest (least wall time over the phases) goes into the table: on a shared
    // machine the other runs measure the neighbours as much as the code.
    std::vector<SRun> vecBest;
    bool bAllOk = true;
    for (const SSampleTreeRecipe& sRecipe : vecRecipes)
        for (int nCount : vecThreads)
        {
            SRun sBest;
            for (int r = 0; r < nRepeat; ++r)
            {
                const SRun sRun = RunOnce(sRecipe, nCount, r, folder, nCount == vecThreads.back());
                bAllOk = bAllOk && sRun.m_bOk;
                PrintJson(sRun);
                if (r == 0 || sRun.Wall() < sBest.Wall())
                    sBest = sRun;
            }
            vecBest.push_back(sBest);
        }
    const SSampleRuns sSample = RunSampleRows(folder);
    PrintSampleJson(sSample);
    bAllOk = bAllOk && sSample.m_bRun &&
             std::all_of(std::begin(sSample.m_aProgram), std::end(sSample.m_aProgram),
                         [](const SProgramRun& s) { return s.m_bOk; });
    if (!bJsonOnly)
    {
        PrintTable(vecBest, sSample);
        RunVertexPackerRow(folder);
        RunCollisionMergeRow();
    }
    std::filesystem::remove_all(folder);
    for (int nCount : vecThreads)
        bAllOk = RunBatchedLeaves(nCount, nRepeat, bJsonOnly) && bAllOk;
    return bAllOk ? 0 : 1;
}
