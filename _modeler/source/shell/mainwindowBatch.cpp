// MainWindow: the command-line batch jobs on the loaded tree: the export, the test data and the training data.
// Each computes the tree once (ComputeSynchronously with the job's number: 1 export, 2 test data, 3 training),
// prints its progress lines and answers whether it succeeded; every failure is printed.
#include "shell/mainwindow.h"

#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportManager.h"
#include "generators/Generator.h"
#include "geoexport/ExportFileNames.h"
#include "geoexport/ExportTextWriter.h"
#include "geoexport/TreeGeometryExportOBJ.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaAtomicFile.h"
#include "oxacommon/OxaMessageOutput.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "scripts/RuleScript.h"
#include "shell/BatchFramebuffer.h"
#include "shell/BatchGlContext.h"
#include "tables/MessageReaders.h"
#include "tree_window/TreeWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>
#include <omp.h>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Batch jobs' numbers, kept by the model as the value of its last synchronous computation.
constexpr int c_nBatchExportJob = 1;
constexpr int c_nBatchTestDataJob = 2;
constexpr int c_nBatchTrainingJob = 3;
// A training configuration is a small ini file: anything larger is not one.
constexpr qint64 c_nTrainingConfigLimit = qint64(1) << 20;
// The training images' size when the configuration gives none, and the largest it may ask for.
constexpr int c_nTrainingImageSize = 256;
constexpr int c_nTrainingImageLimit = 4096;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every batch job works on the loaded tree: after a failed open there is none, and the job says so.
CTreeWindow* FindBatchJobTree(MainWindow& window)
{
    CTreeWindow* pWindow = window.FindActiveTreeWindow(true);
    if (pWindow == nullptr)
        window.Print("<grovanith error> Tree not loaded\n");
    return pWindow;
}

// The messages of the message table that a batch run prints: every error and warning (failed welds among them)
// and the notes that tell of a node left out of the tree. The window lists them in its messages; a batch run has
// no other way to tell them.
bool IsPrintedInBatch(int nId)
{
    constexpr int c_anLeftOutNotes[] = {37, 38, 97}; // removed by a geometry force, blown away by the wind
    const SMessageDefinition* pDefinition = GetMessageDefinition(nId);
    if (pDefinition == nullptr)
        return false;
    return pDefinition->m_eKind <= 2 ||
           std::find(std::begin(c_anLeftOutNotes), std::end(c_anLeftOutNotes), nId) != std::end(c_anLeftOutNotes);
}

// One warning per generator and message the computation left, in compute order, each with its count of nodes;
// on standard error too.
void PrintComputeMessages(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecComputeOrder)
    {
        if (pGenerator == nullptr)
            continue;
        TOrderedMessages mapMessages;
        GatherMessages(pGenerator->m_sMessageCollector.m_vecMergedMessages, mapMessages);
        for (const auto& [nId, setReporters] : mapMessages)
            if (IsPrintedInBatch(nId))
                PrintForUser("<warning>Generator '%s': %s.\n", pGenerator->GetName().c_str(),
                             FormatMessageRowText(nId, setReporters.size()).c_str());
    }
}

// No batch job reads the ambient-occlusion grid of a synchronous compute: only the tree window turns it into
// vertex values, and a game export renders its own grid as it builds its geometry. Rendering it drew the whole
// tree 64 times for nothing.
constexpr bool c_bBatchAmbientOcclusion = false;

// Every batch job computes the tree the same way: with the batch context when there is one and the job may
// render (without, the compute builds no shaders, textures or display buffers, as on a machine without OpenGL).
// False when the tree asked for more than its budget of nodes or vertices: the computation printed why, and the
// job writes nothing.
bool ComputeForBatchJob(MainWindow& window, CTreeWindow& tree, int nJob)
{
    window.PrepareBatchGraphics();
    window.Print("Computing [%s] on %d threads\n", tree.GetFilePath().c_str(), omp_get_max_threads());
    const auto start = std::chrono::steady_clock::now();
    tree.GetModel().ComputeSynchronously(nJob, c_bBatchAmbientOcclusion);
    if (tree.GetModel().m_cComputeBudget.IsExceeded())
        return false;
    window.Print("Computed in %.2f s\n", SecondsSince(start));
    PrintComputeMessages(tree.GetModel());
    return true;
}

// ---- Test data

std::string TestDataNumber(float fValue)
{
    char acNumber[32];
    return std::string(acNumber, FormatExportFloat(acNumber, acNumber + sizeof(acNumber), fValue));
}

// The counts, bounds and hash of a set of skin vertices, in the order they are added.
class CTestDataTally
{
    public:
        void AddPositions(const CSkin& skin, uint32_t uiBegin, uint32_t uiEnd)
        {
            uiEnd = std::min(uiEnd, skin.m_uiNumVertices);
            for (uint32_t i = uiBegin; i < uiEnd; ++i)
            {
                const OxaVec4& vecPosition = skin.m_pVertices[i].in_vPosition;
                const float afPosition[3] = {vecPosition.x, vecPosition.y, vecPosition.z};
                const auto* pBytes = reinterpret_cast<const unsigned char*>(afPosition);
                for (size_t n = 0; n < sizeof(afPosition); ++n)
                    m_uiHash = (m_uiHash ^ pBytes[n]) * 1099511628211ull;
                for (int n = 0; n < 3; ++n)
                {
                    m_afMin[n] = std::min(m_afMin[n], afPosition[n]);
                    m_afMax[n] = std::max(m_afMax[n], afPosition[n]);
                }
                ++m_nVertices;
            }
        }
        void AddTriangles(size_t nTriangles) { m_nTriangles += nTriangles; }
        void AddNodes(size_t nNodes) { m_nNodes += nNodes; }

        // "nodes <n> vertices <v> triangles <t> min <x y z> max <x y z> hash <16 hex>"; without vertices the
        // bounds read 0 0 0.
        std::string Text() const
        {
            std::string strText = "nodes " + std::to_string(m_nNodes) + " vertices " + std::to_string(m_nVertices) +
                                  " triangles " + std::to_string(m_nTriangles);
            for (const auto& [szLabel, pafValues] : {std::pair{" min", &m_afMin}, std::pair{" max", &m_afMax}})
            {
                strText += szLabel;
                for (float fValue : *pafValues)
                {
                    strText += ' ';
                    strText += TestDataNumber(m_nVertices > 0 ? fValue : 0.0f);
                }
            }
            char szHash[32];
            std::snprintf(szHash, sizeof(szHash), " hash %016" PRIx64, m_uiHash);
            return strText + szHash;
        }

    private:
        size_t m_nNodes = 0;
        size_t m_nVertices = 0;
        size_t m_nTriangles = 0;
        float m_afMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float m_afMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        uint64_t m_uiHash = 14695981039346656037ull; // FNV-1a's offset basis
};

// The test data of a computed tree: one line per generator in compute order over the skins of its level-0
// items of the export geometry, each skin once (an item that covers part of a skin adds its part), then the
// total. Positions as the skins hold them; nothing that depends on threads, times or the graphics context.
std::string ComposeTestData(CTreeModel& model, const std::string& strName)
{
    CTreeGeometry geometry(&model, SExportSettings());
    model.BuildGeometry(geometry);
    std::string strText = "tree " + strName + "\n";
    CTestDataTally total;
    for (CGenerator* pGenerator : model.m_vecComputeOrder)
    {
        if (pGenerator == nullptr)
            continue;
        CTestDataTally tally;
        tally.AddNodes(pGenerator->m_vecNodes.size());
        total.AddNodes(pGenerator->m_vecNodes.size());
        std::set<const CSkin*> setWholeSkins;
        for (const auto& pItem : geometry.Items)
        {
            if (pItem->Generator != pGenerator || pItem->Skin == nullptr || pItem->Lod != 0)
                continue;
            const CSkin& skin = *pItem->Skin;
            for (CTestDataTally* pTally : {&tally, &total})
                pTally->AddTriangles(size_t(std::max(pItem->GetIndexCount(), 0)) / 3);
            if (pItem->VertexStart >= 0 && pItem->VertexEnd > pItem->VertexStart)
                for (CTestDataTally* pTally : {&tally, &total})
                    pTally->AddPositions(skin, uint32_t(pItem->VertexStart), uint32_t(pItem->VertexEnd));
            else if (setWholeSkins.insert(&skin).second)
                for (CTestDataTally* pTally : {&tally, &total})
                    pTally->AddPositions(skin, 0, skin.m_uiNumVertices);
        }
        strText += "generator \"" + pGenerator->GetName() + "\" " + tally.Text() + "\n";
    }
    return strText + "total " + total.Text() + "\n";
}

bool WriteBatchTextFile(const std::string& strPath, const std::string& strText)
{
    return WriteBlocksAtomically(strPath, {{strText.data(), strText.size()}});
}

// ---- Training data

struct STrainingConfig
{
        std::string m_strOutput; // absolute
        int m_nSteps = 0;
        // One image per render mode and step: the render-mode files as the render-modes folders name them.
        std::vector<std::string> m_vecRenderModes;
        int m_nWidth = c_nTrainingImageSize;
        int m_nHeight = c_nTrainingImageSize;
};

// Whether the render-mode file is one the model's shaders can be built from: a file of the application's
// render-modes folder or of the user's.
bool IsRenderModeFile(const QString& strMode)
{
    const QString strUserFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/render_modes/");
    for (const QString& strFolder : {QString::fromUtf8(g_pSysApp->GetRenderModesDir().c_str()), strUserFolder})
        if (QFileInfo(strFolder + strMode).isFile())
            return true;
    return false;
}

// The group "Training" of the configuration, its output folder taken relative to the configuration's folder.
// Empty when it is valid; otherwise why not.
std::string ReadTrainingConfig(const QString& strFile, STrainingConfig& sConfig)
{
    const QFileInfo file(strFile);
    if (!file.isFile() || !file.isReadable())
        return "the file cannot be read";
    if (file.size() > c_nTrainingConfigLimit)
        return "the file is larger than 1 MiB";
    QSettings ini(strFile, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return "it is no ini file";
    if (!ini.childGroups().contains(QStringLiteral("Training")))
        return "it has no group [Training]";
    ini.beginGroup(QStringLiteral("Training"));
    const QDir folder = file.absoluteDir();

    const QString strOutput = ini.value(QStringLiteral("Output")).toString().trimmed();
    if (strOutput.isEmpty())
        return "\"Output\" names no folder";
    const QString strOutputPath = QDir::cleanPath(folder.absoluteFilePath(strOutput));
    if (QFileInfo(strOutputPath).exists() && !QFileInfo(strOutputPath).isDir())
        return "\"Output\" is no folder";
    sConfig.m_strOutput = strOutputPath.toStdString();

    bool bNumber = false;
    const int nSteps = ini.value(QStringLiteral("Steps")).toString().trimmed().toInt(&bNumber);
    if (!bNumber || nSteps < 2)
        return "\"Steps\" must be a whole number of at least 2";
    sConfig.m_nSteps = nSteps;

    // A list (commas) or one name, each a render mode as the view's render-mode menu lists it ("Lit.fx").
    const QVariant renderModes = ini.value(QStringLiteral("RenderModes"));
    QStringList listModes = renderModes.typeId() == QMetaType::QStringList ? renderModes.toStringList()
                                                                           : QStringList{renderModes.toString()};
    for (QString strMode : listModes)
    {
        strMode = strMode.trimmed();
        if (strMode.isEmpty())
            continue;
        if (!strMode.endsWith(QStringLiteral(".fx"), Qt::CaseInsensitive) || strMode.contains(QStringLiteral("..")) ||
            QDir::isAbsolutePath(strMode) || !IsRenderModeFile(strMode))
            return "the render mode [" + strMode.toStdString() + "] is no \".fx\" file of the render modes";
        sConfig.m_vecRenderModes.push_back(strMode.toStdString());
    }

    // The images' size in pixels.
    for (const auto& [szKey, pnValue] :
         {std::pair{"Width", &sConfig.m_nWidth}, std::pair{"Height", &sConfig.m_nHeight}})
    {
        const QString strKey = QString::fromLatin1(szKey);
        if (!ini.contains(strKey))
            continue;
        bool bSize = false;
        const int nSize = ini.value(strKey).toString().trimmed().toInt(&bSize);
        if (!bSize || nSize < 1 || nSize > c_nTrainingImageLimit)
            return "\"" + std::string(szKey) + "\" must be a whole number from 1 to " +
                   std::to_string(c_nTrainingImageLimit);
        *pnValue = nSize;
    }
    return {};
}

// A rule the training steps through: Real or Integer, shown, with a finite range.
bool IsSteppedRule(OxaPropertyContainer& rules, OxaProperty& rule)
{
    if (rule.GetType() != OxaProperty::eTypeReal && rule.GetType() != OxaProperty::eTypeInteger)
        return false;
    const float fMinimum = rule.GetMinimum();
    const float fMaximum = rule.GetMaximum();
    return rules.IsPropertyVisible(&rule) && std::isfinite(fMinimum) && std::isfinite(fMaximum) &&
           fMinimum > -FLT_MAX && fMaximum < FLT_MAX && fMinimum <= fMaximum;
}

// "name = value" per shown rule, in the script's order.
std::string ComposeRuleValues(OxaPropertyContainer& rules)
{
    std::string strText;
    for (int i = 0; i < rules.GetPropertyCount(); ++i)
    {
        OxaProperty* pRule = rules.GetProperty(i);
        if (pRule == nullptr || !rules.IsPropertyVisible(pRule))
            continue;
        std::string strValue;
        switch (pRule->GetType())
        {
            case OxaProperty::eTypeBoolean:
                strValue = pRule->GetClampedBool() ? "true" : "false";
                break;
            case OxaProperty::eTypeInteger:
                strValue = std::to_string(pRule->GetClampedInt());
                break;
            case OxaProperty::eTypeReal:
                strValue = TestDataNumber(float(pRule->GetFloat()));
                break;
            case OxaProperty::eTypeString:
            case OxaProperty::eTypeFilename:
            case OxaProperty::eTypeFolder:
                strValue = pRule->GetString();
                break;
            default:
                continue;
        }
        strText += pRule->GetName() + " = " + strValue + "\n";
    }
    return strText;
}

// The training images of one step: the tree's active view in each render mode of the configuration, written
// beside the step's rule values as "image_<step>_<render mode>.png". The view's background, ground and shadows
// are the tree's own. False, the failure printed, when an image cannot be rendered or written.
bool WriteTrainingImages(MainWindow& window, CTreeWindow& tree, const STrainingConfig& sConfig, int nStep)
{
    if (sConfig.m_vecRenderModes.empty())
        return true;
    // The batch context: the job asked for it before it computed.
    CBatchFramebuffer framebuffer;
    if (!window.PrepareBatchGraphics() || !framebuffer.Create(sConfig.m_nWidth, sConfig.m_nHeight))
    {
        window.Print("<grovanith error> Training images cannot be rendered: no OpenGL framebuffer of %d x %d.\n",
                     sConfig.m_nWidth, sConfig.m_nHeight);
        return false;
    }
    const float afClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (const std::string& strMode : sConfig.m_vecRenderModes)
    {
        char szStep[16];
        std::snprintf(szStep, sizeof(szStep), "%04d", nStep);
        const std::string strPath = sConfig.m_strOutput + "/image_" + szStep + "_" +
                                    QFileInfo(QString::fromUtf8(strMode.c_str())).completeBaseName().toStdString() +
                                    ".png";
        if (!tree.RenderImage(sConfig.m_nWidth, sConfig.m_nHeight, true, true, strMode, false, afClear,
                              framebuffer.GetId()))
        {
            window.Print("<grovanith error> Could not render [%s].\n", strPath.c_str());
            return false;
        }
        // Opaque pictures: what the view shows, whatever alpha its blending left.
        const QImage image = framebuffer.ReadImage().convertToFormat(QImage::Format_RGB888);
        if (!image.save(QString::fromUtf8(strPath.c_str()), "PNG"))
        {
            window.Print("<grovanith error> Could not write [%s].\n", strPath.c_str());
            return false;
        }
    }
    return true;
}

// The tree window of a batch job has no view widget that would set up its graphics: the training images do it
// once, in the batch context. Its first frame would render the ambient-occlusion grid, which no batch job reads.
void PrepareTrainingView(CTreeWindow& tree)
{
    if (tree.m_DisplaySystem.m_uiBlankTexture != 0)
        return;
    tree.OnGraphicsReady();
    tree.InitGraphics();
    tree.m_bGraphicsReadyRequest = false;
}
} // namespace

bool MainWindow::CommandLineExportMayRender(const std::string& strTarget, const std::string& strOptionsFile,
                                            bool bGame)
{
    // An options file may ask for unwrapped textures, which are rendered; other formats may read what the compute
    // prepares for drawing (the games wind's bounds among them). Only the case known to need nothing is named.
    return bGame || !strOptionsFile.empty() ||
           dynamic_cast<const CTreeGeometryOBJExporter*>(CTreeGeometryExporter::FindExporter(strTarget)) == nullptr;
}

bool MainWindow::ExportCommandLineTree(const std::string& strTarget, const std::string& strOptionsFile, bool bGame)
{
    CTreeWindow* pWindow = FindBatchJobTree(*this);
    if (pWindow == nullptr)
        return false;
    // Nothing is computed for a target no exporter takes.
    const CTreeGeometryExporter* pExporter = bGame ? CTreeGeometryExporter::FindGameExporter(strTarget)
                                                   : CTreeGeometryExporter::FindExporter(strTarget);
    if (pExporter == nullptr)
    {
        if (bGame)
            Print("<grovanith error> No game exporter found for file [%s].\n", strTarget.c_str());
        else
            Print("<grovanith error> No exporter found for file [%s].\n", strTarget.c_str());
        return false;
    }

    // Nor for a folder that cannot take the files.
    if (CExportManager::ReportUnwritableFolder(strTarget))
        return false;

    // A tree pruned by shade prunes against a render. An export that renders nothing makes no context for itself
    // (the driver's start, its threads and the shaders took most of the program's time before the compute), and
    // nothing it calls makes one on the way: the job runs as on a machine without OpenGL. A context an earlier
    // job made is used as before.
    CTreeModel& model = pWindow->GetModel();
    const bool bGraphics = CommandLineExportMayRender(strTarget, strOptionsFile, bGame) || model.m_bShadePruning ||
                           (m_pBatchGl && m_pBatchGl->Exists());
    struct SForgoneContext
    {
            bool& m_bForgone;
            ~SForgoneContext() { m_bForgone = false; }
    } forgone{m_bBatchContextForgone};
    m_bBatchContextForgone = !bGraphics;
    // The export's settings are read through the export dialog, whose widgets measure their texts: the first
    // measurement reads the system's font configuration, several milliseconds of a small export. Qt's font
    // database may be filled from any thread, so it is filled while the tree computes.
    std::jthread fonts([] { QFontDatabase::families(); });
    if (!ComputeForBatchJob(*this, *pWindow, c_nBatchExportJob))
        return false;
    fonts.join();

    // The options file's warnings come before the export's own lines, which the window's export prints alike.
    const QString strTargetPath = QString::fromUtf8(strTarget.c_str());
    auto pDialog = std::make_unique<CCombinedExportDialog>(this, std::vector<CTreeModel*>{&model});
    pDialog->LoadOptionsFile(bGame, strTargetPath, QString::fromUtf8(strOptionsFile.c_str()));
    const bool bExported = ExportFromDialog(*pDialog, model, strTargetPath, bGame);
    pDialog.reset();
    return bExported;
}

bool MainWindow::ExportTestData(const std::string& strDirectory)
{
    CTreeWindow* pWindow = FindBatchJobTree(*this);
    if (pWindow == nullptr)
        return false;
    if (!QFileInfo(QString::fromUtf8(strDirectory.c_str())).isDir())
    {
        Print("<grovanith error> Directory [%s] not found.\n", strDirectory.c_str());
        return false;
    }

    // One thread for "-test", all for "-testMT" (the multithreading preference); the run's own count after.
    const int nPreviousThreads = omp_get_max_threads();
    SetMultithreading(true);
    if (!ComputeForBatchJob(*this, *pWindow, c_nBatchTestDataJob))
        return false;
    const std::string strStem = GetExportFileStem(GetExportBaseName(pWindow->GetFilePath()));
    const std::string strPath = strDirectory + "/" + strStem + ".testdata.txt";
    Print("Exporting [%s]\n", strPath.c_str());
    const auto start = std::chrono::steady_clock::now();
    const bool bWritten = WriteBatchTextFile(strPath, ComposeTestData(pWindow->GetModel(), strStem));
    omp_set_num_threads(nPreviousThreads);
    if (!bWritten)
    {
        Print("<grovanith error> Could not write [%s].\n", strPath.c_str());
        return false;
    }
    Print("Exported [%s] in %.2f s\n", strPath.c_str(), SecondsSince(start));
    return true;
}

bool MainWindow::ExportTrainingData(const std::string& strConfigFile)
{
    CTreeWindow* pWindow = FindBatchJobTree(*this);
    if (pWindow == nullptr)
        return false;
    STrainingConfig sConfig;
    std::string strProblem = ReadTrainingConfig(QString::fromUtf8(strConfigFile.c_str()), sConfig);
    if (strProblem.empty() && !QDir().mkpath(QString::fromStdString(sConfig.m_strOutput)))
        strProblem = "\"Output\" [" + sConfig.m_strOutput + "] cannot be made";
    if (!strProblem.empty())
    {
        Print("<grovanith error> Training configuration [%s] is invalid: %s.\n", strConfigFile.c_str(),
              strProblem.c_str());
        return false;
    }

    CTreeModel& model = pWindow->GetModel();
    if (!ComputeForBatchJob(*this, *pWindow, c_nBatchTrainingJob))
        return false;
    Print("Exporting [%s]\n", sConfig.m_strOutput.c_str());
    const auto start = std::chrono::steady_clock::now();
    if (!sConfig.m_vecRenderModes.empty() && PrepareBatchGraphics())
        PrepareTrainingView(*pWindow);

    // One rule at a time goes through its range while the others keep their values; each gets its own value back
    // (as stored: unclamped) before the next, and the script runs once more at the end for the values as they were.
    CRuleScript& script = model.m_cRuleScript;
    script.Run();
    std::vector<OxaProperty*> vecRules;
    for (int i = 0; i < script.GetPropertyCount(); ++i)
        if (OxaProperty* pRule = script.GetProperty(i); pRule != nullptr && IsSteppedRule(script, *pRule))
            vecRules.push_back(pRule);

    // The values as stored, read while nothing is pending: a read after a put-back value would run the script
    // once more on its own.
    std::vector<uint32_t> vecStored;
    for (OxaProperty* pRule : vecRules)
    {
        pRule->PrepareForRead();
        vecStored.push_back(pRule->GetValueWord());
    }

    bool bWritten = true;
    int nFile = 0;
    for (size_t nRule = 0; nRule < vecRules.size(); ++nRule)
    {
        OxaProperty* pRule = vecRules[nRule];
        const uint32_t uiValue = vecStored[nRule];
        const bool bInteger = pRule->GetType() == OxaProperty::eTypeInteger;
        const double dMinimum = pRule->GetMinimum();
        const double dMaximum = pRule->GetMaximum();
        for (int nStep = 0; nStep < sConfig.m_nSteps && bWritten; ++nStep)
        {
            const double dValue = dMinimum + (dMaximum - dMinimum) * nStep / (sConfig.m_nSteps - 1);
            if (bInteger)
                pRule->SetClampedInt(static_cast<int>(std::lround(dValue)));
            else
                pRule->SetAsFloat(dValue);
            script.Run();
            model.ComputeSynchronously(c_nBatchTrainingJob, c_bBatchAmbientOcclusion);
            if (model.m_cComputeBudget.IsExceeded())
            {
                bWritten = false;
                break;
            }
            char szName[32];
            std::snprintf(szName, sizeof(szName), "rules_%04d.txt", nFile++);
            const std::string strPath = sConfig.m_strOutput + "/" + szName;
            if (!WriteBatchTextFile(strPath, ComposeRuleValues(script)))
            {
                Print("<grovanith error> Could not write [%s].\n", strPath.c_str());
                bWritten = false;
            }
            else if (!WriteTrainingImages(*this, *pWindow, sConfig, nFile - 1))
                bWritten = false;
        }
        if (bInteger)
            pRule->SetInt(static_cast<int>(uiValue));
        else
            pRule->SetAsFloat(std::bit_cast<float>(uiValue));
    }
    if (!vecRules.empty())
        script.Run();
    if (!bWritten)
        return false;
    Print("Exported [%s] in %.2f s\n", sConfig.m_strOutput.c_str(), SecondsSince(start));
    Print("Training data finished.\n");
    return true;
}
