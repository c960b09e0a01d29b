// make_samples: writes the bundled sample models (samples/, with the benchmark's recipes in samples/benchmark/),
// the start page's new-tree templates (app_data/new_trees/) and the node templates the program's own commands
// load (internal_templates/) below a folder, from the sample tree recipes, over
// a batch main window. The files are saved before any compute (a model file then holds the root node; instances
// are generated on open), and a second run writes the same bytes: every object gets a name-based identifier when
// it is made, every seed is set explicitly, asset paths are stored relative to the model file, and nothing of the
// machine enters a file.
//
//   make_samples FOLDER     (./dev samples runs it on the checkout)
#include "PlantRecipes.h"
#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "document/TreeDocument.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaUuidGuid.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <FreeImage.h>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The namespace of the samples' name-based identifiers.
const QUuid c_uuidSamples = QUuid::fromString(QStringLiteral("{6f1c2a4e-83d5-4b7a-9e10-5a2d7c3b9f61}"));

// A name-based identifier of an object's kind and name within one file.
QUuid NamedUuid(const QString& strFile, const QString& strKind, const QString& strName)
{
    return QUuid::createUuidV5(c_uuidSamples, strFile + "/" + strKind + "/" + strName);
}

// The batch main window as the host, with two changes: an identifier asked for while an object is being made is
// the name-based one of the object announced (numbered after the first), and asset paths are stored relative to
// the folder of the model being written.
class CSamplesMainWindow : public MainWindow
{
    public:
        CSamplesMainWindow() : MainWindow(false, false) {}

        void Announce(const QString& strFile, const QString& strKind, const QString& strName)
        {
            m_strFile = strFile;
            m_strKind = strKind;
            m_strName = strName;
            m_nAsked = 0;
        }
        QUuid CreateUuid() override
        {
            const int n = m_nAsked++;
            return NamedUuid(m_strFile, m_strKind, n == 0 ? m_strName : m_strName + "#" + QString::number(n));
        }
        std::string MakePathRelativeToTree(const std::string& strPath) override
        {
            if (strPath.empty())
                return {};
            return QDir(m_strModelFolder).relativeFilePath(QString::fromStdString(strPath)).toStdString();
        }
        // While a thumbnail is rendered, the tree window it shows.
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pThumbnailSource; }
        std::string MakePathAbsoluteFromTree(const std::string& strPath) override
        {
            if (strPath.empty())
                return {};
            return QDir::cleanPath(QDir(m_strModelFolder).absoluteFilePath(QString::fromStdString(strPath))).toStdString();
        }

        QString m_strModelFolder;
        CTreeWindow* m_pThumbnailSource = nullptr;

    private:
        QString m_strFile;
        QString m_strKind = "object";
        QString m_strName = "unnamed";
        int m_nAsked = 0;
};

CSamplesMainWindow* g_pHost = nullptr;

// Gives the object the name-based identifier of its kind and name.
void Identify(OxaSandboxIcon* pObject, const QString& strFile, const QString& strKind, const QString& strName)
{
    if (pObject != nullptr)
        pObject->GetGuid() = GuidFromUuid(NamedUuid(strFile, strKind, strName));
}

// Every seed of the generator ("Random Seeds:" integers but the style and the randomise switch) set from its
// name, so that no seed comes from the clock.
void SetSeeds(CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return;
    for (int i = 0; i < pGenerator->GetPropertyCount(); ++i)
    {
        OxaProperty* pProperty = pGenerator->GetProperty(i);
        const std::string strName = pProperty != nullptr ? pProperty->GetName() : std::string();
        if (strName.rfind("Random Seeds:", 0) != 0 || pProperty->GetType() != OxaProperty::eTypeInteger ||
            strName == "Random Seeds:Style")
            continue;
        const QByteArray aKey = QString::fromStdString(pGenerator->GetName() + "/" + strName).toUtf8();
        pProperty->SetInt(static_cast<int>(qHash(aKey, 0u) % 100000u) + 1);
    }
}

// The leaf picture: a pointed oval leaf with a midrib, opaque green inside, fully transparent around it.
bool WriteLeafPicture(const QString& strPath)
{
    constexpr int nSize = 64;
    FIBITMAP* pBitmap = FreeImage_Allocate(nSize, nSize, 32);
    if (pBitmap == nullptr)
        return false;
    for (int y = 0; y < nSize; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
        for (int x = 0; x < nSize; ++x)
        {
            // Leaf space: v from the stem (0) to the tip (1), u across; the half width follows sin(pi v).
            const float v = (static_cast<float>(y) + 0.5f) / nSize;
            const float u = ((static_cast<float>(x) + 0.5f) / nSize - 0.5f) * 2.0f;
            const float fHalfWidth = 0.8f * std::sin(3.14159265f * std::clamp((v - 0.04f) / 0.92f, 0.0f, 1.0f));
            const bool bInside = std::fabs(u) < fHalfWidth;
            const bool bRib = std::fabs(u) < 0.05f && v > 0.04f && v < 0.9f;
            BYTE* p = pLine + 4 * x;
            p[FI_RGBA_RED] = static_cast<BYTE>(bRib ? 150 : 60 + static_cast<int>(40.0f * v));
            p[FI_RGBA_GREEN] = static_cast<BYTE>(bRib ? 190 : 120 + static_cast<int>(50.0f * v));
            p[FI_RGBA_BLUE] = static_cast<BYTE>(bRib ? 90 : 30);
            p[FI_RGBA_ALPHA] = static_cast<BYTE>(bInside ? 255 : 0);
        }
    }
    const QByteArray aPath = QFile::encodeName(strPath);
    const bool bSaved = FreeImage_Save(FIF_PNG, pBitmap, aPath.constData(), PNG_DEFAULT) != 0;
    FreeImage_Unload(pBitmap);
    return bSaved;
}

// One bundled file: the recipe of its tree (shaped as a tree, CSampleTreeKit::ShapeAsTree; the recipe's name
// becomes the file's base name) and what the scene holds besides.
struct SSample
{
        const char* szFile; // below the output folder
        SSampleTreeRecipe sRecipe;
        bool bForce = false;       // a Direction force that bends "Branches"
        bool bWindApplied = false; // the wind moves every branch generator (their "Apply" switches of every mode)
        int nWindMode = -1;        // "Settings:Mode" of the wind; -1 leaves the new model's
        bool bShaped = true;       // shaped as a tree; the benchmark's recipes are written as they are
        // Shapes the recipe into a plant with materials of its own instead (PlantRecipes.h).
        bool (*pfnShape)(CSampleTreeKit& kit, const QString& strFolder) = nullptr;
};

// The model file's thumbnail, as the program saves one: the file opened in a second tree window and computed,
// that window's view rendered while the file is saved again from the uncomputed document. A file without an
// OpenGL context keeps no thumbnail (the note says so).
bool AddThumbnail(CTreeWindow& document, const QString& strFile, const QString& strPath)
{
    g_pHost->Announce(strFile, "thumbnail", "Tree");
    CTreeWindow view;
    view.AddDisplayObject(&view.GetModel());
    view.SetFilePath(strPath.toStdString());
    if (!view.OpenModelFile(strPath.toStdString(), false))
    {
        std::fprintf(stderr, "make_samples: %s does not open again\n", qPrintable(strPath));
        return false;
    }
    if (!g_pHost->PrepareBatchGraphics())
        return true;
    view.GetModel().ComputeSynchronously(1, false);
    g_pHost->m_pThumbnailSource = &view;
    g_pHost->Announce(strFile, "saved", "object");
    const bool bSaved = document.SaveModelFile(strPath.toStdString());
    g_pHost->m_pThumbnailSource = nullptr;
    if (!bSaved)
        std::fprintf(stderr, "make_samples: %s not written with its thumbnail\n", qPrintable(strPath));
    return bSaved;
}

// The bundled trees: the bark trunk alone, or with nBranches branches of nLeaves leaf meshes each.
SSampleTreeRecipe BundledRecipe(int nBranches, int nLeaves)
{
    SSampleTreeRecipe sRecipe = SSampleTreeRecipe::BarkTrunk();
    sRecipe.m_nBranches = nBranches;
    sRecipe.m_nLeavesPerTwig = nLeaves;
    return sRecipe;
}

// The force of the force sample: a Direction force (down, -Z) that "Branches" follow at a tenth of its
// strength, enough to bend them over visibly; it does not turn their start frames (they keep their places
// around the trunk: a force along the upright trunk would otherwise roll them all to one side).
bool AddBendingForce(CSampleTreeKit& kit, const QString& strFile)
{
    g_pHost->Announce(strFile, "force", "Force");
    CForceObject* pForce = CreateForceObject(&kit.Model(), CForceObject::eForceDirection);
    auto* pRow = pForce != nullptr && kit.Branches() != nullptr
                     ? dynamic_cast<CSplineProperty*>(kit.Branches()->FindProperty("Forces:" + pForce->GetName()))
                     : nullptr;
    if (pRow == nullptr)
    {
        std::fprintf(stderr, "make_samples: %s: no force row on \"Branches\"\n", qPrintable(strFile));
        return false;
    }
    pRow->SetOption(CSplineProperty::eOptionEnabled, true);
    pRow->NotifyValuesChanged();
    return kit.Set(kit.Branches(), pRow->GetName(), 0.1f) && kit.Set(kit.Branches(), "Forces:Align:Amount", 0.0f);
}

// The wind reaches every branch generator in every wind mode (a new generator keeps it off).
bool ApplyWind(CSampleTreeKit& kit)
{
    bool bGood = true;
    for (CGenerator* pGenerator : {kit.Trunk(), kit.Branches(), kit.Twigs()})
        if (pGenerator != nullptr)
            for (const char* szName : {"Wind:Apply", "Wind:VFX:Apply", "Wind:Games:Apply",
                                       "Wind:Legacy UE4/Zelmo:Apply", "Wind:Lumberyard:Apply"})
                bGood = kit.Set(pGenerator, szName, 1.0f) && bGood;
    return bGood;
}

// The library material "Bark" of the recipe's trunk: the rough bark pictures of samples/textures (colour and
// normal map), on the branches, the twigs and the caps' domes too.
bool UseBarkTextures(CSampleTreeKit& kit, const std::vector<CGenerator*>& vecCaps, const QString& strFolder)
{
    CAssets& assets = kit.Model().GetAssets();
    for (CAssets::SMaterial& sMaterial : assets.m_asMaterials)
    {
        if (sMaterial.Name != "Bark")
            continue;
        const QDir textures(QDir(strFolder).filePath("samples/textures"));
        sMaterial.Maps[eChannelColor].ResetToFile(eChannelColor, textures.filePath("bark_rough.png").toStdString());
        sMaterial.Maps[eChannelNormal].ResetToFile(eChannelNormal,
                                                   textures.filePath("bark_rough_normal.png").toStdString());
        bool bGood = true;
        for (CGenerator* pGenerator : {kit.Branches(), kit.Twigs()})
            if (pGenerator != nullptr)
                bGood = kit.UseBranchMaterial(pGenerator, sMaterial.ID) && bGood;
        for (CGenerator* pCaps : vecCaps)
        {
            // The dome's material list: its first entry.
            auto* pList = dynamic_cast<OxaMultiProperty*>(pCaps->FindProperty("Cap:Material"));
            if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
            {
                std::fprintf(stderr, "make_samples: the caps have no \"Cap:Material\" list\n");
                bGood = false;
                continue;
            }
            pList->GetChildProperty(0, 0)->SetInt(sMaterial.ID);
        }
        return bGood;
    }
    return true; // a recipe without bark
}

bool WriteSample(const SSample& sSample, const QString& strFolder)
{
    const QString strFile = QString::fromUtf8(sSample.szFile);
    const QString strPath = QDir(strFolder).filePath(strFile);
    if (!QDir().mkpath(QFileInfo(strPath).absolutePath()))
        return false;
    g_pHost->m_strModelFolder = QFileInfo(strPath).absolutePath();
    // Material maps draw their noise seeds from the C generator.
    std::srand(1);

    // A tree window, as the program saves: the file then holds the window's view settings too.
    g_pHost->Announce(strFile, "document", "Tree");
    CTreeWindow document;
    document.AddDisplayObject(&document.GetModel());
    CTreeModel& model = document.GetModel();
    SSampleTreeRecipe sRecipe = sSample.sRecipe;
    sRecipe.m_strName = QFileInfo(strFile).completeBaseName().toStdString();
    g_pHost->Announce(strFile, "generator", "Trunk");
    CSampleTreeKit kit(sRecipe, model);
    bool bGood = true;
    if (sSample.pfnShape != nullptr)
        bGood = sSample.pfnShape(kit, strFolder);
    else if (sSample.bShaped)
        kit.ShapeAsTree();
    bGood = kit.GetErrors().empty() && bGood;
    for (const std::string& strName : kit.GetErrors())
        std::fprintf(stderr, "make_samples: %s: not found: %s\n", sSample.szFile, strName.c_str());

    // The bundled trees' ends close as grown bark does: a tip radius and a cap, not a point. The plants' recipes
    // close their own ends (a second cap would lie on the first).
    std::vector<CGenerator*> vecCaps;
    if (sSample.bShaped && sSample.pfnShape == nullptr)
    {
        g_pHost->Announce(strFile, "generator", "Caps");
        vecCaps = kit.CloseTips(0.3f);
    }
    bGood = UseBarkTextures(kit, vecCaps, strFolder) && bGood;

    CGenerator* pRoot = model.m_pRootNode->GetGenerator();
    Identify(model.m_pRootNode, strFile, "node", "Tree");
    Identify(pRoot, strFile, "generator", "Tree");
    pRoot->SetName("Tree");
    const std::pair<CGenerator*, const char*> aGenerators[] = {
        {kit.Trunk(), "Trunk"}, {kit.Branches(), "Branches"}, {kit.Twigs(), "Twigs"}, {kit.Leaves(), "Leaves"}};
    for (const auto& [pGenerator, szName] : aGenerators)
        if (pGenerator != nullptr)
        {
            Identify(pGenerator, strFile, "generator", szName);
            pGenerator->SetName(szName);
        }
    // The caps, named after the generators whose ends they close (in the kit's order): "Trunk Cap",
    // "Branches Cap", "Twigs Cap".
    std::vector<const char*> vecClosed;
    for (const auto& [pGenerator, szName] : aGenerators)
        if (pGenerator != nullptr && pGenerator != kit.Leaves())
            vecClosed.push_back(szName);
    for (size_t i = 0; i < vecCaps.size() && i < vecClosed.size(); ++i)
    {
        const QString strName = QString::fromUtf8(vecClosed[i]) + " Cap";
        Identify(vecCaps[i], strFile, "generator", strName);
        vecCaps[i]->SetName(strName.toStdString());
    }
    for (CGenerator* pGenerator : model.m_vecGenerators)
        SetSeeds(pGenerator);

    if (kit.Leaves() != nullptr && sSample.pfnShape == nullptr)
    {
        g_pHost->Announce(strFile, "material", "Leaf");
        const int32_t nLeaf = kit.UseLeafMaterial(kit.Leaves(), "Leaf", -1);
        CAssets& assets = model.GetAssets();
        for (CAssets::SMaterial& sMaterial : assets.m_asMaterials)
            if (sMaterial.ID == nLeaf)
            {
                // A leaf picture of samples/textures, wherever the model lies: the bundled trees show the broad
                // leaf on both its sides; the benchmark's recipes keep the small leaf they were measured with.
                const char* szPicture = sSample.bShaped ? "samples/textures/leaf_broad.png" : "samples/textures/leaf.png";
                const std::string strTexture = QDir(strFolder).filePath(szPicture).toStdString();
                sMaterial.Maps[eChannelColor].ResetToFile(eChannelColor, strTexture);
                sMaterial.Maps[eChannelOpacity].ResetToFile(eChannelOpacity, strTexture);
                sMaterial.Maps[eChannelOpacity].TexSource = 4; // the picture's alpha
                sMaterial.TwoSided = sSample.bShaped;
            }
        bGood = bGood && kit.GetErrors().empty();
    }
    if (sSample.bForce)
        bGood = AddBendingForce(kit, strFile) && bGood;
    if (sSample.bWindApplied && !ApplyWind(kit))
    {
        std::fprintf(stderr, "make_samples: %s: the wind's switches not found\n", sSample.szFile);
        bGood = false;
    }
    if (sSample.nWindMode >= 0)
    {
        OxaProperty* pMode = model.m_pFan != nullptr ? model.m_pFan->FindProperty("Settings:Mode") : nullptr;
        if (pMode == nullptr)
        {
            std::fprintf(stderr, "make_samples: %s: the wind has no \"Settings:Mode\"\n", sSample.szFile);
            bGood = false;
        }
        else
            pMode->SetClampedInt(sSample.nWindMode);
    }
    g_pHost->Announce(strFile, "saved", "object");
    if (!bGood)
        return false;
    if (!document.SaveModelFile(strPath.toStdString()))
    {
        std::fprintf(stderr, "make_samples: %s not written\n", qPrintable(strPath));
        return false;
    }
    // The samples the start page lists carry their thumbnail.
    if (strFile.startsWith("samples/") && strFile.count('/') == 1 && !AddThumbnail(document, strFile, strPath))
        return false;
    std::printf("%s\n", sSample.szFile);
    return true;
}
// One generator of an internal template: its node type, name and level, the generator above it (an index into the
// template's list, -1 for a top generator), whether its nodes are drawn by hand, and integer rows by record.
struct STemplateGenerator
{
        const char* szType;
        const char* szName;
        int nLevel;
        int nParent;
        bool bHandDrawn;
        std::vector<std::pair<int, int>> vecIntegers;
        std::vector<std::pair<const char*, float>> vecCurveValues; // curve properties by name: their value
};

// Writes a template of the generators (and the links between them) as the generation editor saves one.
bool WriteInternalTemplate(const char* szFile, const std::vector<STemplateGenerator>& vecGenerators,
                           const QString& strFolder, const char* szSubfolder = "internal_templates/")
{
    const QString strFile = QString::fromUtf8(szSubfolder) + QString::fromUtf8(szFile);
    const QString strPath = QDir(strFolder).filePath(strFile);
    if (!QDir().mkpath(QFileInfo(strPath).absolutePath()))
        return false;
    g_pHost->m_strModelFolder = QFileInfo(strPath).absolutePath();
    std::srand(1);
    g_pHost->Announce(strFile, "document", "Template");
    CTreeWindow document;
    document.AddDisplayObject(&document.GetModel());
    CTreeModel& model = document.GetModel();

    std::vector<CGenerator*> vecMade;
    std::vector<CLink*> vecLinks;
    bool bGood = true;
    for (const STemplateGenerator& sGenerator : vecGenerators)
    {
        const QString strName = QString::fromUtf8(sGenerator.szName);
        g_pHost->Announce(strFile, "generator", strName);
        CGenerator* pGenerator = CreateGenerator(&model, model.GetNodeTemplate(sGenerator.szType));
        Identify(pGenerator, strFile, "generator", strName);
        pGenerator->SetName(sGenerator.szName);
        pGenerator->SetLevel(sGenerator.nLevel);
        if (sGenerator.nParent >= 0 && static_cast<size_t>(sGenerator.nParent) < vecMade.size())
        {
            g_pHost->Announce(strFile, "link", strName);
            vecLinks.push_back(LinkGenerators(&model, vecMade[static_cast<size_t>(sGenerator.nParent)], pGenerator));
        }
        if (sGenerator.bHandDrawn && pGenerator->m_pTemplateNode != nullptr)
        {
            pGenerator->m_bHandDrawn = true;
            pGenerator->m_pTemplateNode->PrepareHandDrawnGenerator(pGenerator->GetDerivedProperties());
        }
        for (const auto& [nRecord, nValue] : sGenerator.vecIntegers)
        {
            OxaProperty* pProperty = pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord));
            if (pProperty == nullptr)
            {
                std::fprintf(stderr, "make_samples: %s: %s has no record %d\n", szFile, sGenerator.szName, nRecord);
                bGood = false;
                continue;
            }
            pProperty->SetClampedInt(nValue);
        }
        for (const auto& [szProperty, fValue] : sGenerator.vecCurveValues)
        {
            auto* pCurve = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szProperty));
            if (pCurve == nullptr)
            {
                std::fprintf(stderr, "make_samples: %s: %s has no curve %s\n", szFile, sGenerator.szName, szProperty);
                bGood = false;
                continue;
            }
            pCurve->SetValue(fValue);
        }
        SetSeeds(pGenerator);
        vecMade.push_back(pGenerator);
    }
    if (!bGood)
        return false;

    OxaMasterXMLInterface xml;
    document.SetSerializing(true);
    CTreeDocument::WriteFileHeader(xml);
    document.SetSerializing(false);
    for (CGenerator* pGenerator : vecMade)
        bGood = document.SerializeObjects(pGenerator, xml, 0, true) && bGood;
    for (CLink* pLink : vecLinks)
        bGood = pLink != nullptr && document.SerializeObjects(pLink, xml, 0, true) && bGood;
    if (!bGood || !xml.SaveCompressedFile(strPath.toStdString()))
    {
        std::fprintf(stderr, "make_samples: %s not written\n", qPrintable(strPath));
        return false;
    }
    std::printf("%s\n", qPrintable(strFile));
    return true;
}

// The templates behind the mesh helper's "Send spine..." and the mesh converter's conversions: a hand-drawn
// spine; a trunk and a branch; and a Band stitch on the converted mesh's existing maps with its branch below.
// The view's click placing grows a child generator of one branch from its own template.
bool WriteInternalTemplates(const QString& strFolder)
{
    bool bGood = WriteInternalTemplate("spine.gvt", {{"Branch", "Spine", 1, -1, true, {}}}, strFolder);
    bGood = WriteInternalTemplate("convert_to_trunk.gvt", {{"Branch", "Trunk", 1, -1, false, {}}}, strFolder) && bGood;
    bGood = WriteInternalTemplate("convert_to_branch.gvt", {{"Branch", "Branch", 1, -1, false, {}}}, strFolder) && bGood;
    bGood = WriteInternalTemplate("click_place.gvt", {{"Branch", "Branch", 1, -1, false, {}}}, strFolder) && bGood;
    // A stroke drawn from a node grows a hand-drawn generator from one of these: a trunk from the ground, a
    // branch from a branch, a subdivision branch from a subdivision skin, a branch from a branch mesh.
    bGood = WriteInternalTemplate("hand_drawn_trunk.gvt", {{"Branch", "Hand Drawn Trunk", 1, -1, true, {}}}, strFolder) &&
            bGood;
    bGood = WriteInternalTemplate("hand_drawn_branch.gvt", {{"Branch", "Hand Drawn Branch", 1, -1, true, {}}}, strFolder) &&
            bGood;
    bGood = WriteInternalTemplate("hand_drawn_subd_branch.gvt",
                                  {{"Branch", "Hand Drawn SubD Branch", 1, -1, true, {{BranchProperty::eSkinType, 1}}}}, strFolder) &&
            bGood;
    bGood = WriteInternalTemplate("hand_drawn_target.gvt", {{"Branch", "Hand Drawn Target", 1, -1, true, {}}}, strFolder) &&
            bGood;
    bGood = WriteInternalTemplate("convert_in_place.gvt",
                                  {{"Stitch", "Stitch", 1, -1, false, {{StitchProperty::eStyle, 1}, {StitchProperty::eBandUvStyle, 1}}},
                                   {"Branch", "Branch", 2, 0, false, {}}},
                                  strFolder) &&
            bGood;
    // The sketch dialog builds one generator per drawn level from these and sets their generation, length,
    // angle, droop and noise itself; the templates give a slender trunk and thinner branches, so that the drawn
    // branches show beside their trunk.
    bGood = WriteInternalTemplate("trunk.gvt", {{"Branch", "Trunk", 1, -1, false, {},
                                   {{"Skin:Radius:Absolute", 1.0f}, {"Skin:Radius:+ % of parent", 0.0f}}}},
                                  strFolder, "app_data/sketch/") &&
            bGood;
    bGood = WriteInternalTemplate("branch.gvt",
                                  {{"Branch", "Branches", 1, -1, false, {},
                                    {{"Skin:Radius:Absolute", 0.4f}, {"Skin:Radius:+ % of parent", 0.0f}}}},
                                  strFolder, "app_data/sketch/") &&
            bGood;
    return bGood;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
        return 2;
    }
    // No display and no settings of the user: nothing of the machine may reach the files.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir settings;
    if (!settings.isValid())
        return 1;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QString strFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    CSamplesMainWindow host;
    g_pHost = &host;
    // The wind of sample_tree moves it in the mode a new model starts in (Visual Effects, with the default wind a
    // new model gets); sample_tree_force's wood and the trunk of the VFX template move in it too, so that their
    // baked wind frames move. The wind's "Settings:Enabled" is never saved: every model opens with it off.
    const SSample aSamples[] = {
        {"samples/sample_trunk.gvm", BundledRecipe(0, 0)},
        {"samples/sample_tree.gvm", BundledRecipe(12, 16), false, true, 0},
        {"samples/sample_tree_force.gvm", BundledRecipe(12, 16), true, true, 0},
        {"app_data/new_trees/Games.gvm", BundledRecipe(0, 0), false, false, 1},
        {"app_data/new_trees/VFX.gvm", BundledRecipe(0, 0), false, true, 0},
        // The benchmark's recipes, which it exports through the program as users run it.
        {"samples/benchmark/small.gvm", SSampleTreeRecipe::Small(), false, false, -1, false},
        {"samples/benchmark/medium.gvm", SSampleTreeRecipe::Medium(), false, false, -1, false},
        {"samples/benchmark/large.gvm", SSampleTreeRecipe::Large(), false, false, -1, false},
        {"samples/benchmark/x-large.gvm", SSampleTreeRecipe::ExtraLarge(), false, false, -1, false},
    };
    bool bGood = QDir().mkpath(QDir(strFolder).filePath("samples/textures")) &&
                 WriteLeafPicture(QDir(strFolder).filePath("samples/textures/leaf.png"));
    if (!bGood)
        std::fprintf(stderr, "make_samples: samples/textures/leaf.png not written\n");
    else
        std::printf("samples/textures/leaf.png\n");
    for (const SSample& sSample : aSamples)
        bGood = WriteSample(sSample, strFolder) && bGood;
    for (const SPlantSample& sPlant : PlantSamples())
    {
        SSample sSample{sPlant.szFile, sPlant.sRecipe};
        sSample.pfnShape = sPlant.pfnShape;
        bGood = WriteSample(sSample, strFolder) && bGood;
    }
    bGood = WriteInternalTemplates(strFolder) && bGood;
    g_pHost = nullptr;
    return bGood ? 0 : 1;
}
