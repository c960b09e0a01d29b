#include "ModelFileRows.h"
#include "ProcessMeasures.h"

#include "SampleTreeKit.h"
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportManager.h"
#include "geometry/ExportSettings.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
struct SStage
{
        double m_dWall = 0.0;
        double m_dCpu = 0.0;
        double m_dPeakBytes = 0.0;
};

template <typename F> SStage TimeStage(F&& fnWork)
{
    ResetPeakMemory();
    SStage sStage;
    const double dCpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    fnWork();
    sStage.m_dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sStage.m_dCpu = CpuSeconds() - dCpu;
    sStage.m_dPeakBytes = ReadStatusBytes("VmHWM");
    return sStage;
}

constexpr int c_nStages = 3;
const char* const c_aszStageNames[c_nStages] = {"open", "compute", "export OBJ"};
const char* const c_aszStageKeys[c_nStages] = {"open", "compute", "export"};

struct SModelRun
{
        std::string m_strName;
        int m_nThreads = 1;
        int m_nRepeat = 0;
        bool m_bOk = false;
        bool m_bGl = false;
        size_t m_nVertices = 0;
        size_t m_nTriangles = 0;
        double m_dObjBytes = 0.0;
        uint64_t m_uiObjHash = 0;
        SStage m_aStages[c_nStages];

        double Wall() const
        {
            double d = 0.0;
            for (const SStage& s : m_aStages)
                d += s.m_dWall;
            return d;
        }
};

// The vertex positions and triangles of an OBJ file as a reader takes them (a face of n corners is n - 2
// triangles).
void CountObj(const std::string& strPath, size_t& nVertices, size_t& nTriangles)
{
    nVertices = nTriangles = 0;
    std::ifstream file(strPath);
    std::string strLine;
    while (std::getline(file, strLine))
        if (strLine.rfind("v ", 0) == 0)
            ++nVertices;
        else if (strLine.rfind("f ", 0) == 0)
        {
            std::istringstream corners(strLine.substr(2));
            size_t nCorners = 0;
            for (std::string strCorner; corners >> strCorner;)
                ++nCorners;
            nTriangles += nCorners >= 3 ? nCorners - 2 : 0;
        }
}

SModelRun RunModel(MainWindow& window, const std::string& strModel, int nThreads, int nRepeat, const QString& strFolder)
{
    SModelRun sRun;
    sRun.m_strName = QFileInfo(QString::fromStdString(strModel)).completeBaseName().toStdString();
    sRun.m_nThreads = nThreads;
    sRun.m_nRepeat = nRepeat;
    omp_set_num_threads(nThreads);
    const std::string strObj = QDir(strFolder).filePath(QString::fromStdString(sRun.m_strName) + ".obj").toStdString();

    CTreeModel* pModel = nullptr;
    sRun.m_aStages[0] = TimeStage([&]() {
        window.LoadTreeFile(QString::fromStdString(strModel), false, false);
        sRun.m_bGl = window.PrepareBatchGraphics();
        pModel = window.GetActiveTreeModel(true);
    });
    if (pModel == nullptr)
        return sRun;
    sRun.m_aStages[1] = TimeStage([&]() { pModel->ComputeSynchronously(1); });
    bool bExported = false;
    sRun.m_aStages[2] = TimeStage([&]() {
        // The settings the program's export takes without an options file.
        CCombinedExportDialog dialog(&window, std::vector<CTreeModel*>{pModel});
        dialog.LoadOptionsFile(false, QString::fromStdString(strObj), QString());
        SExportSettings sSettings;
        dialog.GetExportSettings(sSettings);
        bExported = window.GetExportManager()->Export(pModel, sSettings, QString::fromStdString(strObj),
                                                      pModel->m_mapAtlasAdjustments);
    });
    CountObj(strObj, sRun.m_nVertices, sRun.m_nTriangles);
    sRun.m_dObjBytes = double(QFileInfo(QString::fromStdString(strObj)).size());
    sRun.m_uiObjHash = HashFileBytes(strObj);
    sRun.m_bOk = bExported && sRun.m_nVertices > 0;
    return sRun;
}

void PrintModelJson(const SModelRun& sRun)
{
    std::printf("{\"model\":\"%s\",\"threads\":%d,\"repeat\":%d,\"ok\":%s,\"gl\":%s,\"vertices\":%zu,\"triangles\":%zu,"
                "\"obj_bytes\":%.0f,\"obj_hash\":\"%016llx\",",
                sRun.m_strName.c_str(), sRun.m_nThreads, sRun.m_nRepeat, sRun.m_bOk ? "true" : "false",
                sRun.m_bGl ? "true" : "false", sRun.m_nVertices, sRun.m_nTriangles, sRun.m_dObjBytes,
                static_cast<unsigned long long>(sRun.m_uiObjHash));
    for (int i = 0; i < c_nStages; ++i)
        std::printf("\"%s\":{\"wall\":%.6f,\"cpu\":%.6f,\"peak_rss\":%.0f},", c_aszStageKeys[i],
                    sRun.m_aStages[i].m_dWall, sRun.m_aStages[i].m_dCpu, sRun.m_aStages[i].m_dPeakBytes);
    std::printf("\"total\":{\"wall\":%.6f}}\n", sRun.Wall());
    std::fflush(stdout);
}

void PrintModelTable(const std::vector<SModelRun>& vecBest)
{
    std::printf("\n| model             | thr | stage      |   wall s |    cpu s |  vertices | triangles |  Mvert/s |"
                "    MB/s |  peak MB |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const SModelRun& sRun : vecBest)
        for (int i = 0; i < c_nStages; ++i)
        {
            const SStage& sStage = sRun.m_aStages[i];
            const double dWall = std::max(sStage.m_dWall, 1e-9);
            const bool bExport = i == 2;
            std::printf("| %-17s | %3d | %-10s | %8.3f | %8.3f | %9zu | %9zu | %8.3f | %7s | %8.0f |\n",
                        sRun.m_strName.c_str(), sRun.m_nThreads, c_aszStageNames[i], sStage.m_dWall, sStage.m_dCpu,
                        sRun.m_nVertices, sRun.m_nTriangles, double(sRun.m_nVertices) / dWall / 1e6,
                        bExport ? QString::number(sRun.m_dObjBytes / dWall / 1e6, 'f', 1).toUtf8().constData() : "",
                        sStage.m_dPeakBytes / 1e6);
        }
    const bool bGl = std::all_of(vecBest.begin(), vecBest.end(), [](const SModelRun& s) { return s.m_bGl; });
    std::printf("OpenGL: %s\n", bGl ? "the batch context ran (EGL)"
                                    : "no OpenGL context: shaders, ambient occlusion and renders were skipped");
}
std::vector<std::string> BundledSampleModels()
{
    std::vector<std::string> vecModels;
    const QDir folder(QCoreApplication::applicationDirPath() + "/../samples");
    for (const QString& strName : folder.entryList({"*.gvm"}, QDir::Files, QDir::Name))
        vecModels.push_back(QDir::cleanPath(folder.absoluteFilePath(strName)).toStdString());
    return vecModels;
}

bool RunModelFileRows(const std::vector<std::string>& vecModels, const std::vector<int>& vecThreads, int nRepeat,
                      bool bJsonOnly)
{
    if (vecModels.empty())
    {
        std::fprintf(stderr, "tree_benchmark: no model files to run\n");
        return false;
    }
    // A settings store of its own: the user's recent files and export choices stay as they are.
    QTemporaryDir settings;
    QTemporaryDir output;
    if (!settings.isValid() || !output.isValid())
        return false;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    MainWindow window(false, false);

    std::vector<SModelRun> vecBest;
    bool bAllOk = true;
    for (const std::string& strModel : vecModels)
        for (int nThreads : vecThreads)
        {
            SModelRun sBest;
            for (int r = 0; r < nRepeat; ++r)
            {
                const SModelRun sRun = RunModel(window, strModel, nThreads, r, output.path());
                bAllOk = bAllOk && sRun.m_bOk;
                PrintModelJson(sRun);
                if (r == 0 || sRun.Wall() < sBest.Wall())
                    sBest = sRun;
            }
            vecBest.push_back(sBest);
        }
    if (!bJsonOnly)
        PrintModelTable(vecBest);
    return bAllOk;
}
} // namespace

int RunModelFileBenchmark(int argc, char** argv, bool bSamples, const std::vector<std::string>& vecModels,
                          const std::vector<int>& vecThreads, int nRepeat, bool bJsonOnly)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<std::string> vecAll = bSamples ? BundledSampleModels() : std::vector<std::string>();
    for (const std::string& strModel : vecModels)
        vecAll.push_back(QFileInfo(QString::fromStdString(strModel)).absoluteFilePath().toStdString());
    return RunModelFileRows(vecAll, vecThreads, nRepeat, bJsonOnly) ? 0 : 1;
}
