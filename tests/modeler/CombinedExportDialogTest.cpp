// The export dialog without a display: its option set and the reading of stores into it, the used options of the
// file types, the reactions to option changes, presets, the vertex-colour summary and warnings, the texture-packer
// writer and the dialog in batch work.
#include "ExportDialogTestKit.h"
#include "export_dialog/AtlasPreview.h"
#include "export_dialog/ExportOptionTable.h"
#include "export_dialog/TexturePackerWriter.h"
#include "generators/Generator.h"
#include "geoexport/TreeGeometryExporter.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiSimpleRows.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QOpenGLContext>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>
#include <set>

namespace
{
class CombinedExportDialogTest : public CombinedExportDialogTestBase
{
    protected:
        // An ini file of the fixture's folder with the keys at its root.
        QString WriteIni(const QString& strName, const std::vector<std::pair<QString, QString>>& vecKeys)
        {
            const QString strPath = m_folder.FilePath(strName);
            QSettings ini(strPath, QSettings::IniFormat);
            ini.clear();
            for (const auto& [strKey, strValue] : vecKeys)
                ini.setValue(strKey, strValue);
            return strPath;
        }
        static std::vector<std::string> TopLevelLabels(const CCombinedExportDialog& dialog)
        {
            std::vector<std::string> vecLabels;
            for (const CScrollableToolboxItem* pItem : dialog.m_pToolbox->GetItems())
                vecLabels.push_back(pItem->m_strLabel.toStdString());
            return vecLabels;
        }
        static std::set<int> UsedSet(const CCombinedExportDialog& dialog) { return dialog.GetUsedOptions(); }
        // Processes events until fnDone answers true, at most nMilliseconds; answers its last answer.
        template <typename Fn>
        static bool WaitUntil(Fn fnDone, int nMilliseconds)
        {
            QElapsedTimer timer;
            timer.start();
            while (!fnDone())
            {
                if (timer.elapsed() > nMilliseconds)
                    return fnDone();
                Wait(5);
            }
            return true;
        }
        // The option rows are laid out a moment after the dialog or its file type changes.
        static bool WaitForRows(const CCombinedExportDialog& dialog)
        {
            return WaitUntil([&] { return !dialog.m_pToolbox->GetItems().empty(); }, 5000);
        }
        static std::set<int> Range(int nFirst, int nLast, std::set<int> setMore = {})
        {
            for (int n = nFirst; n <= nLast; ++n)
                setMore.insert(n);
            return setMore;
        }
};

// A game file type that uses no option of its own.
class CNoOptionGameExporter : public CTreeGeometryExporter
{
    public:
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "tgx"; }
        std::string GetDescription() const override { return "Test Game"; }
        bool Export(CTreeGeometry*, const std::string&) override { return false; }
};

TEST_F(CombinedExportDialogTest, OptionTableNamesTypesDefaultsAndKeys)
{
    struct SRow
    {
            const char* m_szName;
            int m_nType;
            const char* m_szShown;
            const char* m_szKey;
    };
    const SRow aRows[eExportOptionCount] = {
        {"Combine:Combine all open trees", 2, "off", "CombinedExport"},
        {"Combine:Atlas filename", 6, "Atlas", "CombinedAtlasFilename"},
        {"Combine:Tree filenames", 3, "Sequential", "CombinedTreeFilenames"},
        {"Grouping:Only selected", 2, "off", "GroupingOnlySelected"},
        {"Grouping:By", 3, "Hierarchy", "Grouping"},
        {"Grouping:LOD", 3, "All LODs", "GroupingLod"},
        {"Grouping:Hierarchy level", 3, "0 - All", "GroupingHierarchyLevel"},
        {"Include:Geometry", 2, "on", "Include3dGeometry"},
        {"Include:Bones/Skeleton", 2, "off", "IncludeBones"},
        {"Include:Leaf references", 2, "off", "IncludeLeafReferences"},
        {"Include:Branch spines", 2, "off", "IncludeBranchSpines"},
        {"Include:Lightmap UVs", 2, "on", "IncludeLightmapUVs"},
        {"Include:Vertex blends", 3, "Include", "IncludeVertexBlends"},
        {"Include:Vertex color", 6, "RGB,1", nullptr},
        {"Transform:Scene unit", 6, "Foot", nullptr},
        {"Transform:Convert to unit", 3, "None", "TransformConvertUnit"},
        {"Transform:+Scale", 4, "1", "TransformScale"},
        {"Transform:Swap YZ", 2, "off", "TransformSwapYZ"},
        {"Transform:Flip X", 2, "off", "TransformFlipX"},
        {"Transform:Flip Y", 2, "off", "TransformFlipY"},
        {"Transform:Flip Z", 2, "off", "TransformFlipZ"},
        {"Transform:Flip V texcoord", 2, "off", "TransformFlipV"},
        {"Textures:Packing", 3, "Leaf", "TexturePacking"},
        {"Textures:Format", 3, "PNG", "TextureSaveFormat"},
        {"Textures:Max resolution", 3, "Original", "TextureMaxResolution"},
        {"Textures:Atlas resolution", 3, "2048", "TextureAtlasResolution"},
        {"Textures:Billboard atlas resolution", 3, "2048", "TextureBillboardResolution"},
        {"Textures:Unwrap UVs", 2, "off", "TextureUnwrapUVs"},
        {"Textures:Include variations", 2, "on", "TextureVariations"},
        {"Textures:Flip opacity", 2, "off", "TextureFlipOpacity"},
        {"Textures:Flip normal G", 2, "off", "TextureFlipNormalG"},
        {"Atlas:Include", 3, "Non-wrapping", "AtlasInclude"},
        {"Textures:Allow separate atlases", 2, "on", "AtlasAllowSeparate"},
        {"Atlas:Allow V wrapping", 2, "off", "AtlasAllowVWrapping"},
        {"Atlas:Separate materials", 2, "off", "AtlasMaterialSeparate"},
        {"Atlas:Ignore smooth LOD", 2, "off", "AtlasMaterialIgnoreSmoothLOD"},
        {"Billboard:Faces", 3, "8", "BillboardCount"},
        {"Billboard:Top down", 2, "on", "BillboardTopDown"},
        {"Billboard:Top down height %", 4, "0.5", "BillboardTopDownHeight"},
        {"Animation:Growth", 2, "off", "AnimationGrowth"},
        {"Animation:Wind", 2, "off", "AnimationWind"},
        {"Animation:Wind looping", 2, "off", "AnimationWindLoop"},
        {"Animation:Wind gusting", 2, "on", "AnimationWindGusting"},
        {"Animation:Wind strength from", 3, "Current", "AnimationWindStrengthFrom"},
        {"Animation:Wind strength", 4, "0", "AnimationWindStrength"},
        {"Animation:Frame rate (fps)", 4, "30", "AnimationFPS"},
        {"Animation:Length (sec)", 4, "5", "AnimationLength"},
        {"Animation:Total frames", 6, "0", nullptr},
        {"Format-specific:Extra attributes", 2, "off", "CacheExtraAttributes"},
        {"Format-specific:Compute velocity", 2, "off", "CacheVelocities"},
        {"Format-specific:Leaf references", 3, "Transforms", "CacheAlembicLeafRefs"},
        {"Format-specific:Axis", 3, "Maya Y-up", "FBXAxis"},
        {"Format-specific:Cache format", 3, "MCX", "FBXCacheFormat"},
        {"Format-specific:Compatible", 2, "off", "FBXCacheCompatible"},
        {"Format-specific:File per frame", 2, "off", "FBXCacheFilePerFrame"},
        {"Format-specific:Smooth bones", 2, "on", "FBXBonesSmooth"},
        {"Format-specific:Root object", 3, "LOD group", "FBXRootObject"},
        {"Format-specific:Vertex packing", 3, "Basic", "SDKVertexPacking"},
        {"Format-specific:Billboard vertex packing", 3, "Basic", "SDKBillboardVertexPacking"},
        {"Format-specific:Mesh packing", 3, "Default", "MeshPacking"},
        {"Extra:Show summary", 2, "off", "ShowSummary"},
        {"Extra:Skip texture save", 2, "off", "TextureSkipWriting"},
    };
    // The fan's strength is the current wind strength the dialog takes while "Current" is chosen.
    m_vecTrees.front()->m_pFan->m_pStrength->SetAsFloat(0.0);
    auto pDialog = MakeDialog();
    ASSERT_EQ(GetExportOptionTable().size(), static_cast<size_t>(eExportOptionCount));
    for (int n = 0; n < eExportOptionCount; ++n)
    {
        SCOPED_TRACE(n);
        OxaProperty* pOption = pDialog->GetOption(n);
        EXPECT_EQ(pOption, pDialog->GetProperty(n)); // the number is the place in the container
        EXPECT_EQ(pOption->GetName(), aRows[n].m_szName);
        EXPECT_EQ(pOption->GetType(), aRows[n].m_nType);
        EXPECT_EQ(Shown(pOption), aRows[n].m_szShown);
        const char* szKey = GetExportOptionTable()[static_cast<size_t>(n)].m_szKey;
        EXPECT_EQ(szKey == nullptr ? std::string("-") : szKey, aRows[n].m_szKey ? aRows[n].m_szKey : "-");
        EXPECT_EQ(pDialog->IsActionProperty(pOption), n == eOptIncludeVertexColor);
    }
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    pDialog->GetOption(eOptTextureMaxResolution)->GetComboLists(vecTexts, vecValues);
    EXPECT_EQ(vecTexts, (std::vector<std::string>{"Original", "8192", "4096", "2048", "1024", "512", "256"}));
    EXPECT_EQ(vecValues, (std::vector<int>{99999999, 8192, 4096, 2048, 1024, 512, 256}));
    EXPECT_EQ(pDialog->GetOption(eOptTextureMaxResolution)->GetClampedInt(), 99999999);
    pDialog->GetOption(eOptTexturePacking)->GetComboLists(vecTexts, vecValues);
    EXPECT_EQ(vecTexts, (std::vector<std::string>{"Leaf", "Standard", "-", "+ New texture packing...",
                                                  "   Manage custom packing..."}));
    EXPECT_EQ(vecValues, (std::vector<int>{0, 1, -1, 998, 999}));
    pDialog->GetOption(eOptBillboardCount)->GetComboLists(vecTexts, vecValues);
    EXPECT_EQ(vecTexts.size(), 14u);
    EXPECT_EQ(vecValues.front(), 3);
    EXPECT_EQ(vecValues.back(), 16);
    EXPECT_EQ(pDialog->GetOption(eOptAnimationWindStrength)->GetMaximum(), 1.0f);
    EXPECT_EQ(pDialog->GetOption(eOptBillboardTopDownHeight)->GetMinimum(), 0.0f);

    // The mode names option 32 and gives option 12 its items.
    pDialog->GetOption(eOptIncludeVertexBlends)->GetComboLists(vecTexts, vecValues);
    EXPECT_EQ(vecTexts, (std::vector<std::string>{"Exclude", "Include", "Separate"}));
    pDialog->m_pGame->click();
    EXPECT_EQ(pDialog->GetOption(eOptAtlasAllowSeparate)->GetName(), "Atlas:Allow separate atlases");
    pDialog->GetOption(eOptIncludeVertexBlends)->GetComboLists(vecTexts, vecValues);
    EXPECT_EQ(vecTexts, (std::vector<std::string>{"Exclude", "Include"}));
    pDialog->m_pVFX->click();
    EXPECT_EQ(pDialog->GetOption(eOptAtlasAllowSeparate)->GetName(), "Textures:Allow separate atlases");
}

TEST_F(CombinedExportDialogTest, ReadOptionsTakesItemTextsNumbersAndDefaults)
{
    struct SCase
    {
            const char* m_szFileType; // VFX file types, or Games ones when marked
            bool m_bGames;
            std::vector<std::pair<QString, QString>> m_vecKeys;
            int m_nOption;
            const char* m_szShown;
    };
    const SCase aCases[] = {
        {"Autodesk FBX (*.fbx)", true, {{"GroupingLod", "LODs + billboard"}}, eOptGroupingLod, "LODs + billboard"},
        {"Autodesk FBX (*.fbx)", true, {{"GroupingLod", "2"}}, eOptGroupingLod, "LODs + billboard"},
        // A value an option cannot take leaves the default (and is warned about).
        {"Autodesk FBX (*.fbx)", true, {{"GroupingLod", "many"}}, eOptGroupingLod, "All LODs"},
        {"Autodesk FBX (*.fbx)", false, {{"TextureMaxResolution", "99999999"}}, eOptTextureMaxResolution, "Original"},
        {"Autodesk FBX (*.fbx)", false, {{"TextureMaxResolution", "1024"}}, eOptTextureMaxResolution, "1024"},
        {"Autodesk FBX (*.fbx)", false, {{"TextureMaxResolution", "Original"}}, eOptTextureMaxResolution, "Original"},
        {"Autodesk FBX (*.fbx)", false, {}, eOptTransformScale, "1"},
        {"Autodesk FBX (*.fbx)", false, {{"TransformScale", "2.5"}}, eOptTransformScale, "2.5"},
        {"Wavefront OBJ (*.obj)", false, {{"AnimationWind", "true"}}, eOptAnimationWind, "off"},
        {"Autodesk FBX (*.fbx)", false, {{"AnimationWind", "true"}}, eOptAnimationWind, "on"},
        {"Autodesk FBX (*.fbx)", false, {{"TransformSwapYZ", ""}}, eOptTransformSwapYZ, "off"},
        {"Autodesk FBX (*.fbx)", false, {{"TransformSwapYZ", "0"}}, eOptTransformSwapYZ, "off"},
        {"Autodesk FBX (*.fbx)", false, {{"TransformSwapYZ", "FALSE"}}, eOptTransformSwapYZ, "off"},
        {"Autodesk FBX (*.fbx)", false, {{"TransformSwapYZ", "1"}}, eOptTransformSwapYZ, "on"},
        {"Autodesk FBX (*.fbx)", false, {{"TransformSwapYZ", "yes"}}, eOptTransformSwapYZ, "off"},
        {"Autodesk FBX (*.fbx)", true, {{"TexturePacking", "Standard"}}, eOptTexturePacking, "Standard"},
        // No key, a text of no item and the command items leave the chosen packing.
        {"Autodesk FBX (*.fbx)", true, {}, eOptTexturePacking, "Standard"},
        {"Autodesk FBX (*.fbx)", true, {{"TexturePacking", "Nowhere"}}, eOptTexturePacking, "Standard"},
        {"Autodesk FBX (*.fbx)", true, {{"TexturePacking", "-"}}, eOptTexturePacking, "Standard"},
        {"Autodesk FBX (*.fbx)",
         true,
         {{"TexturePacking", "+ New texture packing..."}},
         eOptTexturePacking,
         "Standard"},
        {"Autodesk FBX (*.fbx)",
         true,
         {{"TexturePacking", "   Manage custom packing..."}},
         eOptTexturePacking,
         "Standard"},
    };
    auto pDialog = MakeDialog();
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_szFileType) + " option " + std::to_string(c.m_nOption));
        (c.m_bGames ? pDialog->m_pGame : pDialog->m_pVFX)->click();
        ChooseFileType(*pDialog, c.m_szFileType);
        pDialog->GetOption(eOptTransformScale)->SetAsFloat(3.0);
        QSettings ini(WriteIni("case.ini", c.m_vecKeys), QSettings::IniFormat);
        pDialog->ReadOptions(ini, false);
        EXPECT_EQ(Shown(pDialog->GetOption(c.m_nOption)), c.m_szShown);
    }
    // Channel keys are read whatever the file type, clamped into the ten sources.
    QSettings ini(WriteIni("channels.ini", {{"VertexColorRed", "12"}, {"VertexColorGreen", "-3"}}),
                  QSettings::IniFormat);
    pDialog->ReadOptions(ini, false);
    EXPECT_EQ(pDialog->GetVertexColorChannels()[0], 9);
    EXPECT_EQ(pDialog->GetVertexColorChannels()[1], 0);
    EXPECT_EQ(pDialog->GetVertexColorChannels()[3], 1);
    EXPECT_EQ(Shown(pDialog->GetOption(eOptIncludeVertexColor)), "B*AO,0,B,1");

    // With the file type read, "Filetype" chooses the entry first.
    pDialog->m_pVFX->click();
    QSettings withType(WriteIni("type.ini", {{"Filetype", "Wavefront OBJ (*.obj)"}}), QSettings::IniFormat);
    pDialog->ReadOptions(withType, true);
    EXPECT_EQ(pDialog->m_pFileType->currentText(), "Wavefront OBJ (*.obj)");
}

TEST_F(CombinedExportDialogTest, AxesFollowTheFileTypesConvention)
{
    // OBJ readers take Y as up: the swap and the Z flip (Z up turned to Y up, unmirrored) start on for OBJ and off
    // for FBX, which carries its axes.
    auto pDialog = MakeDialog();
    pDialog->m_pVFX->click();
    const auto shown = [&pDialog] {
        return Shown(pDialog->GetOption(eOptTransformSwapYZ)) + " " + Shown(pDialog->GetOption(eOptTransformFlipZ));
    };
    const struct
    {
            const char* m_szFileType;
            bool m_bUserSwaps;
            const char* m_szShown;
    } aSteps[] = {
        {"Autodesk FBX (*.fbx)", false, "off off"},
        {"Wavefront OBJ (*.obj)", false, "on on"},
        {"Autodesk FBX (*.fbx)", false, "off off"},
        // A value the user chose against the type's convention is kept when the type changes.
        {"Autodesk FBX (*.fbx)", true, "on off"},
        {"Wavefront OBJ (*.obj)", false, "on on"},
    };
    for (const auto& step : aSteps)
    {
        SCOPED_TRACE(step.m_szFileType);
        ChooseFileType(*pDialog, step.m_szFileType);
        if (step.m_bUserSwaps)
            pDialog->GetOption(eOptTransformSwapYZ)->SetInt(1);
        EXPECT_EQ(shown(), step.m_szShown);
    }
    ChooseFileType(*pDialog, "Wavefront OBJ (*.obj)");
    pDialog->GetOption(eOptTransformFlipZ)->SetInt(0);
    ChooseFileType(*pDialog, "Autodesk FBX (*.fbx)");
    EXPECT_EQ(shown(), "off off");

    // The command line: an OBJ target starts Y up, and an options file still says otherwise.
    const QString strTarget = m_folder.FilePath("tree.obj");
    for (const auto& [strValue, bYUp] : {std::pair{QString(), true}, std::pair{QStringLiteral("false"), false}})
    {
        SCOPED_TRACE(strValue.toStdString());
        QString strOptions;
        if (!strValue.isEmpty())
        {
            strOptions = m_folder.FilePath("axes.ini");
            QSettings ini(strOptions, QSettings::IniFormat);
            ini.setValue("Options/TransformSwapYZ", strValue);
            ini.setValue("Options/TransformFlipZ", strValue);
        }
        auto pBatch = MakeDialog();
        pBatch->LoadOptionsFile(false, strTarget, strOptions);
        SExportSettings sSettings;
        pBatch->GetExportSettings(sSettings);
        EXPECT_EQ(sSettings.TransformSwapYZ, bYUp);
        EXPECT_EQ(sSettings.TransformFlipZ, bYUp);
    }
}

TEST_F(CombinedExportDialogTest, FileTypesUseTheirOptionsAndResetTheOthers)
{
    CTreeWindow window;
    m_sysApp.m_pTreeWindow = &window;
    auto pDialog = MakeDialog();
    EXPECT_EQ(pDialog->m_pFileType->itemText(0), "Autodesk FBX (*.fbx)");
    pDialog->GetOption(eOptGrouping)->SetInt(2);
    pDialog->GetOption(eOptGroupingHierarchyLevel)->SetInt(3);
    pDialog->GetOption(eOptIncludeVertexColor)->PrepareForRead();
    ChooseFileType(*pDialog, "Grovanith Pipeline SDK (*.gve)");
    EXPECT_EQ(UsedSet(*pDialog), (std::set<int>{23, 24, 29, 30, 60, 61}));
    EXPECT_EQ(Shown(pDialog->GetOption(eOptGrouping)), "Hierarchy");
    EXPECT_EQ(Shown(pDialog->GetOption(eOptGroupingHierarchyLevel)), "0 - All");
    EXPECT_EQ(Shown(pDialog->GetOption(eOptIncludeVertexColor)), "RGB,1"); // the action option keeps its text
    EXPECT_TRUE(pDialog->m_pToolbox->GetItems().isEmpty());                // refilled 10 ms later
    EXPECT_TRUE(WaitUntil(
        [&] { return TopLevelLabels(*pDialog) == std::vector<std::string>{"Textures", "Extra"}; }, 5000));

    // "Only selected" joins OBJ only with a selection in the active tree window.
    ChooseFileType(*pDialog, "Wavefront OBJ (*.obj)");
    EXPECT_EQ(UsedSet(*pDialog), Range(14, 21, {4, 6, 23, 24, 27, 28, 29, 30, 60, 61}));
    ASSERT_FALSE(window.GetModel().m_vecGenerators.empty());
    window.GetModel().m_vecGenerators.front()->SetSelected(true);
    ChooseFileType(*pDialog, "Autodesk FBX (*.fbx)");
    ChooseFileType(*pDialog, "Wavefront OBJ (*.obj)");
    EXPECT_TRUE(UsedSet(*pDialog).count(eOptGroupingOnlySelected));
    ChooseFileType(*pDialog, "Grovanith Pipeline SDK (*.gve)");
    EXPECT_FALSE(UsedSet(*pDialog).count(eOptGroupingOnlySelected));
    m_sysApp.m_pTreeWindow = nullptr;

    // Games: option 5 always, the three "Combine" rows with two trees, never 3.
    pDialog->m_pGame->click();
    ChooseFileType(*pDialog, "Lumberyard (*.cgf)");
    EXPECT_EQ(UsedSet(*pDialog), Range(11, 26, Range(31, 38, {5, 28, 60, 61})));
    m_vecTrees.push_back(std::make_unique<CTreeModel>());
    auto pTwoTrees = MakeDialog();
    pTwoTrees->m_pGame->click();
    ChooseFileType(*pTwoTrees, "Lumberyard (*.cgf)");
    EXPECT_TRUE(UsedSet(*pTwoTrees).count(eOptCombinedExport));
    EXPECT_TRUE(WaitUntil(
        [&] { return !TopLevelLabels(*pTwoTrees).empty() && TopLevelLabels(*pTwoTrees).front() == "Combine"; }, 5000));
    for (const char* szRow : {"Combine:Combine all open trees", "Combine:Atlas filename", "Combine:Tree filenames"})
        EXPECT_NE(pTwoTrees->FindOptionRow(szRow), nullptr) << szRow;

    // A game file type that uses nothing: the additions, and Games mode's own defaults for what it leaves out.
    pTwoTrees.reset();
    m_vecTrees.pop_back();
    CNoOptionGameExporter exporter;
    CTreeGeometryExporter::Register("tgx", &exporter);
    auto pBare = MakeDialog();
    pBare->m_pGame->click();
    pBare->GetOption(eOptTextureVariations)->SetInt(1);
    ChooseFileType(*pBare, "Test Game (*.tgx)");
    EXPECT_EQ(UsedSet(*pBare), (std::set<int>{5, 60, 61}));
    EXPECT_EQ(pBare->GetOption(eOptTextureMaxResolution)->GetClampedInt(), 2048);
    EXPECT_EQ(Shown(pBare->GetOption(eOptTextureVariations)), "off");
    EXPECT_EQ(Shown(pBare->GetOption(eOptAtlasAllowVWrapping)), "on");
    EXPECT_TRUE(WaitUntil(
        [&] { return TopLevelLabels(*pBare) == std::vector<std::string>{"Grouping", "Extra"}; }, 5000));
    CTreeGeometryExporter::Unregister("tgx", &exporter);
}

TEST_F(CombinedExportDialogTest, OptionsPaneRows)
{
    auto pDialog = MakeDialog();
    ASSERT_TRUE(WaitForRows(*pDialog));
    CStiProperty* pGrouping = pDialog->FindOptionRow("Grouping");
    ASSERT_NE(pGrouping, nullptr);
    std::vector<int> vecValues;
    QStringList lstLabels;
    for (CScrollableToolboxItem* pItem : pGrouping->m_lstSubItems)
        if (auto* pRadio = qobject_cast<CStiRadio*>(pItem))
        {
            ASSERT_EQ(pRadio->GetProperty(), pDialog->GetOption(eOptGrouping));
            vecValues.push_back(pRadio->m_nOptionValue);
            lstLabels << pRadio->m_strLabel;
        }
    EXPECT_EQ(vecValues, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(lstLabels, (QStringList{"By", "", "", ""}));
    for (const char* szPath : {"Transform:Scene unit", "Animation:Total frames"})
    {
        auto* pRow = qobject_cast<CStiString*>(pDialog->FindOptionRow(szPath));
        ASSERT_NE(pRow, nullptr) << szPath;
        EXPECT_TRUE(pRow->m_bReadOnly);
    }
    EXPECT_NE(qobject_cast<CStiCheckbox*>(pDialog->FindOptionRow("Include:Geometry")), nullptr);
    EXPECT_EQ(pDialog->FindOptionRow("Include:Geometry")->m_pOwnerObject, pDialog.get());
    EXPECT_EQ(pDialog->FindOptionRow("Include:Vertex color"), nullptr); // not used by the VFX FBX file type
    pDialog->m_pGame->click();
    ChooseFileType(*pDialog, "Lumberyard (*.cgf)");
    EXPECT_TRUE(WaitUntil(
        [&] { return qobject_cast<CStiButton*>(pDialog->FindOptionRow("Include:Vertex color")) != nullptr; }, 5000));
}

TEST_F(CombinedExportDialogTest, ReactionsEnableDependentOptionsAndWriteTheTexts)
{
    auto pDialog = MakeDialog();
    const auto Read = [&](int n) { return Shown(pDialog->GetOption(n)); };
    const auto Enabled = [&](int n) {
        pDialog->GetOption(n)->PrepareForRead();
        return pDialog->GetOption(n)->IsEnabled();
    };
    pDialog->GetOption(eOptGrouping)->SetInt(1);
    EXPECT_FALSE(Enabled(eOptGroupingHierarchyLevel));
    pDialog->GetOption(eOptGrouping)->SetInt(0);
    EXPECT_TRUE(Enabled(eOptGroupingHierarchyLevel));

    pDialog->GetOption(eOptAnimationWind)->SetInt(1);
    pDialog->GetOption(eOptAnimationGrowth)->SetInt(1);
    pDialog->GetOption(eOptIncludeLeafReferences)->SetInt(1);
    for (int n : {39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 52, 53, 54})
        EXPECT_FALSE(Enabled(n)) << n;
    EXPECT_TRUE(Enabled(eOptTextureUnwrapUVs));
    pDialog->GetOption(eOptIncludeLeafReferences)->SetInt(0);
    pDialog->GetOption(eOptAnimationGrowth)->SetInt(0);
    EXPECT_TRUE(Enabled(eOptAnimationLength));
    EXPECT_FALSE(Enabled(eOptAnimationWindStrength)); // "Current"
    EXPECT_FALSE(Enabled(eOptFBXBonesSmooth));
    pDialog->GetOption(eOptIncludeBones)->SetInt(1);
    EXPECT_TRUE(Enabled(eOptFBXBonesSmooth));

    // Wind with a custom strength: the frames are the length at the frame rate, rounded up.
    struct SFrames
    {
            double m_dFps, m_dLength;
            const char* m_szFrames;
    };
    pDialog->GetOption(eOptAnimationWindStrengthFrom)->SetInt(1);
    EXPECT_TRUE(Enabled(eOptAnimationWindStrength));
    for (const SFrames& f : {SFrames{30, 5, "150"}, SFrames{29.97, 2, "60"}, SFrames{30, 0.51, "16"},
                             SFrames{0, 5, "0"}, SFrames{-10, 5, "0"}})
    {
        pDialog->GetOption(eOptAnimationFPS)->SetAsFloat(f.m_dFps);
        pDialog->GetOption(eOptAnimationLength)->SetAsFloat(f.m_dLength);
        EXPECT_EQ(Read(eOptAnimationTotalFrames), f.m_szFrames) << f.m_dFps;
    }
    // "Current" takes the tree's wind strength.
    m_vecTrees.front()->m_pFan->m_pStrength->SetAsFloat(0.75);
    pDialog->GetOption(eOptAnimationWindStrengthFrom)->SetInt(0);
    EXPECT_EQ(Read(eOptAnimationWindStrength), "0.75");

    // Growth follows the timeline: its end frame, the length at the frame rate, not editable.
    m_vecTrees.front()->m_sTimelineData.m_uiEndFrame = 120;
    pDialog->GetOption(eOptAnimationWind)->SetInt(0);
    pDialog->GetOption(eOptAnimationGrowth)->SetInt(1);
    pDialog->GetOption(eOptAnimationFPS)->SetAsFloat(24.0);
    EXPECT_EQ(Read(eOptAnimationTotalFrames), "120");
    EXPECT_FALSE(Enabled(eOptAnimationLength));
    EXPECT_EQ(Read(eOptAnimationLength), "5");
    EXPECT_FALSE(Enabled(eOptTextureUnwrapUVs));
    pDialog->GetOption(eOptAnimationFPS)->SetAsFloat(0.0);
    EXPECT_EQ(Read(eOptAnimationLength), "0");
    EXPECT_EQ(Read(eOptAnimationTotalFrames), "0");

    // The scene unit nearest to the size indicator; a tie goes to the earlier unit.
    const std::pair<float, const char*> aUnits[] = {{1.8f, "Meter"},  {4.0f, "Yard"}, {40.0f, "Inch"},
                                                    {0.001f, "Mile"}, {6.0f, "Foot"}, {150.0f, "Centimeter"}};
    for (const auto& [fIndicator, szUnit] : aUnits)
    {
        m_sysApp.m_fSizeIndicator = fIndicator;
        pDialog->GetOption(eOptTransformScale)->SetAsFloat(fIndicator);
        EXPECT_EQ(Read(eOptSceneUnit), szUnit) << fIndicator;
    }
}

TEST_F(CombinedExportDialogTest, ChangesSelectCustomAndBurstsRecomputeTheAtlasOnce)
{
    WriteIni("bin/../export_presets/Games/Wide.ini", {{"TransformScale", "2"}});
    auto pDialog = MakeDialog();
    pDialog->m_pGame->click();
    ASSERT_EQ(pDialog->m_pPresetList->currentRow(), 2);
    pDialog->GetOption(eOptTransformFlipX)->SetInt(1);
    pDialog->GetOption(eOptTransformFlipX)->PrepareForRead();
    EXPECT_EQ(pDialog->m_pPresetList->currentRow(), 0);
    EXPECT_TRUE(pDialog->m_vecRecomputeTimes.empty()); // the atlas is hidden

    pDialog->m_pShowAtlas->setChecked(true);
    const qint64 nStart = Now();
    for (int i = 0; i < 3; ++i)
    {
        pDialog->AtlasNeedsRecompute();
        Wait(100);
    }
    Wait(600);
    ASSERT_EQ(pDialog->m_vecRecomputeTimes.size(), 1u);
    // Measured from the first request: a restart at each request would give 700.
    EXPECT_GE(pDialog->m_vecRecomputeTimes.front() - nStart, 500);
    EXPECT_LT(pDialog->m_vecRecomputeTimes.front() - nStart, 650);
    // An option of the atlas list asks for one too.
    pDialog->GetOption(eOptAtlasInclude)->SetInt(2);
    pDialog->GetOption(eOptAtlasInclude)->PrepareForRead();
    Wait(600);
    EXPECT_EQ(pDialog->m_vecRecomputeTimes.size(), 2u);
}

TEST_F(CombinedExportDialogTest, PresetListOrdersTitlesAndMarksUserPresets)
{
    for (const char* szName : {"High_Detail.ini", "low.ini", "Alpha.ini", "Ab.ini", "A_b.ini", "_Mobile_.ini"})
        WriteIni(QStringLiteral("export_presets/VFX/") + szName, {{"TransformScale", "4"}});
    WriteIni("export_presets/VFX/Alpha.ini", {{"Description", "Small <b>files</b>"}, {"TransformScale", "2.5"}});
    const QString strUser = UserDataFolder() + "/export_presets/VFX/";
    QSettings(strUser + "Mine.ini", QSettings::IniFormat).setValue("TransformScale", "7");
    auto pDialog = MakeDialog();
    QStringList lstRows;
    for (int i = 0; i < pDialog->m_pPresetList->count(); ++i)
        lstRows << pDialog->m_pPresetList->item(i)->text();
    // "_" sorts like "#", before digits and letters.
    EXPECT_EQ(lstRows, (QStringList{"Custom", "-", "Mobile", "A b", "Ab", "Alpha", "High Detail", "low", "-", "Mine"}));
    EXPECT_EQ(pDialog->m_pPresetList->currentRow(), 0); // no settings stored: "Custom"
    EXPECT_EQ(pDialog->m_pPresetList->item(5)->toolTip(), "<font>Small <b>files</b></font>");
    EXPECT_EQ(pDialog->m_pPresetList->item(9)->data(Qt::UserRole).toString(),
              "&" + QFileInfo(strUser + "Mine.ini").absoluteFilePath());
    EXPECT_TRUE(pDialog->m_pPresetList->item(0)->data(Qt::UserRole).toString().isEmpty());
    pDialog->m_pPresetList->setCurrentRow(9); // a user preset is read without its mark
    EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformScale)), "7");
    pDialog->FillPresetList(); // row 2 is read
    EXPECT_EQ(pDialog->m_pPresetList->currentRow(), 2);
    EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformScale)), "4");

    // Only user presets: no second separator, the first of them is row 2.
    QDir(m_folder.FilePath("export_presets")).removeRecursively();
    pDialog->FillPresetList();
    ASSERT_EQ(pDialog->m_pPresetList->count(), 3);
    EXPECT_EQ(pDialog->m_pPresetList->item(2)->text(), "Mine");
    EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformScale)), "7");
    // A stored preset name is chosen at the next construction.
    QSettings settings;
    settings.setValue("ExportMeshDialogCombined/Preset", "Mine");
    pDialog->m_pPresetList->setCurrentRow(0);
    pDialog.reset();
    pDialog = MakeDialog();
    EXPECT_EQ(pDialog->m_pPresetList->currentRow(), 2);
    EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformScale)), "7");
}

TEST_F(CombinedExportDialogTest, VertexColorSummaryAndWarnings)
{
    auto pDialog = MakeDialog();
    struct SChannels
    {
            int m_anChannels[4];
            const char* m_szSummary;
    };
    for (const SChannels& c : {SChannels{{7, 8, 9, 0}, "RGB*AO,0"}, SChannels{{2, 2, 2, 6}, "R,R,R,AO"},
                               SChannels{{6, 6, 6, 1}, "AO,1"}, SChannels{{2, 3, 4, 1}, "RGB,1"}})
    {
        SExportSettings record;
        record.VertexColorRed = c.m_anChannels[0];
        record.VertexColorGreen = c.m_anChannels[1];
        record.VertexColorBlue = c.m_anChannels[2];
        record.VertexColorAlpha = c.m_anChannels[3];
        pDialog->ApplyExportSettings(record);
        EXPECT_EQ(Shown(pDialog->GetOption(eOptIncludeVertexColor)), c.m_szSummary);
    }
    // A used mesh packing other than the first packs the vertex colour itself.
    pDialog->m_pGame->click();
    ChooseFileType(*pDialog, "Universal Scene Description (*.usd)");
    SExportSettings packed;
    packed.VertexColorRed = 7;
    packed.MeshPacking = "Wide";
    pDialog->ApplyExportSettings(packed);
    EXPECT_EQ(Shown(pDialog->GetOption(eOptIncludeVertexColor)), "RGB,1");
    EXPECT_EQ(pDialog->GetVertexColorChannels()[0], 2);

    // Games: the runtime SDK expects the games wind (1).
    m_vecTrees.push_back(std::make_unique<CTreeModel>());
    const auto WarningFor = [&](int nFirst, int nSecond, bool bCombined) {
        m_vecTrees[0]->m_pFan->m_pMode->SetInt(nFirst);
        m_vecTrees[1]->m_pFan->m_pMode->SetInt(nSecond);
        auto pTwo = MakeDialog();
        pTwo->m_pGame->click();
        ChooseFileType(*pTwo, "Grovanith Runtime SDK (*.gvsdk)");
        pTwo->GetOption(eOptCombinedExport)->SetInt(bCombined ? 1 : 0);
        pTwo->UpdateWarnings();
        return pTwo->m_pWarningBox->isHidden() ? std::string() : pTwo->m_pWarningText->text().toStdString();
    };
    const std::string strExpects = " not set to the 'Games' wind algorithm expected by the 'Grovanith Runtime SDK' "
                                   "file type. Wind effects may not work correctly.</p>";
    EXPECT_EQ(WarningFor(1, 0, false), "");
    EXPECT_EQ(WarningFor(1, 0, true), "<p style=\"line-height:20px;\">One or more trees are" + strExpects);
    EXPECT_EQ(WarningFor(0, 1, false), "<p style=\"line-height:20px;\">This tree is" + strExpects);
    EXPECT_EQ(WarningFor(0, 1, true), "<p style=\"line-height:20px;\">This tree is" + strExpects);
    EXPECT_EQ(WarningFor(1, 1, true), "");

    // VFX: the wind note and the growth warning together, the second tree lacking growth.
    m_vecTrees[0]->m_pFan->m_pMode->SetInt(1);
    m_vecTrees[0]->m_sTimelineData.m_bGrowth = true;
    auto pVfx = MakeDialog();
    ChooseFileType(*pVfx, "Alembic IO (*.abc)");
    pVfx->GetOption(eOptAnimationWind)->SetInt(1);
    pVfx->GetOption(eOptAnimationGrowth)->SetInt(1);
    pVfx->GetOption(eOptAnimationWind)->PrepareForRead();
    EXPECT_FALSE(pVfx->m_pWarningBox->isHidden());
    EXPECT_EQ(pVfx->m_pWarningText->text().toStdString(),
              "<p style=\"line-height:20px;\">This tree is not set to the 'Visual Effects' wind algorithm, which may "
              "provide better results in point cache animations.<br/><br/>Growth is being exported, but one or more "
              "trees is not set up for growth.</p>");
    pVfx->GetOption(eOptAnimationGrowth)->SetInt(0);
    pVfx->GetOption(eOptAnimationWind)->SetInt(0);
    pVfx->GetOption(eOptAnimationWind)->PrepareForRead();
    EXPECT_TRUE(pVfx->m_pWarningBox->isHidden());
}

TEST_F(CombinedExportDialogTest, TexturePackerFilesByteForByte)
{
    STexturePackingTextureSetup color;
    color.m_strSuffix = "_Color";
    color.m_nType = 1;
    color.m_anSource[3] = 3; // "Opacity"
    color.m_bSrgb = true;
    const std::string strFolder = m_folder.FilePathUtf8("packers") + "/";
    ASSERT_TRUE(QDir().mkpath(m_folder.FilePath("packers")));
    const STexturePackerFiles files = WriteTexturePacker(strFolder, "Leaf", {color});
    EXPECT_TRUE(files.m_bWritten);
    EXPECT_EQ(files.m_strName, "Leaf");
    EXPECT_EQ(files.m_strDescriptionPath, strFolder + "Leaf.xml");
    const std::string strHeader = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!-- Grovanith Texture Packer -->\n";
    EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("packers/Leaf.xml")).toStdString(),
              strHeader + "<GrovanithTexturePacker Shader=\"Leaf.fx\">\n"
                          "\t<Texture0 Suffix=\"_Color\" Type=\"Color\" MipGenerationFlag=\"AlphaIsOpacity\" />\n"
                          "</GrovanithTexturePacker>\n");
    const std::string strShaderStart =
        "void TexturePacking(STexturePackingInput sInput, inout STexturePackingOutput sOutput)\n{\n"
        "\tconst float3 vBlack = float3(0,0,0);\n"
        "\tconst float3 vWhite = float3(1,1,1);\n"
        "\tconst float3 vFlippedGreenNormal = float3(sInput.m_vNormal.r, 1.0 - sInput.m_vNormal.g, "
        "sInput.m_vNormal.b);\n"
        "\tconst float3 vCombinedSubsurface = sInput.m_vSubsurfaceColor * sInput.m_fSubsurfaceAmount;\n"
        "\tconst float fNoisyOpacity = sInput.m_fOpacity * (sInput.m_fNoise * 2.0 + 1.0) / 3.0;\n\n";
    EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("packers/Leaf.fx")).toStdString(),
              strShaderStart + "\tsOutput.m_vTexture0.r = sInput.m_vColor.r;\n"
                               "\tsOutput.m_vTexture0.g = sInput.m_vColor.g;\n"
                               "\tsOutput.m_vTexture0.b = sInput.m_vColor.b;\n"
                               "\tsOutput.m_vTexture0.a = sInput.m_fOpacity;\n"
                               "\tsOutput.m_vTexture0 = saturate(sOutput.m_vTexture0);\n"
                               "\tsOutput.m_vTexture0.rgb = LinearTosRgb(sOutput.m_vTexture0.rgb);\n\n}\n");

    // No entries; a normal map with an escaped suffix, no sRGB; a name with an extension of its own.
    WriteTexturePacker(strFolder, "Empty", {});
    EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("packers/Empty.xml")).toStdString(),
              strHeader + "<GrovanithTexturePacker Shader=\"Empty.fx\" />\n");
    EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("packers/Empty.fx")).toStdString(), strShaderStart + "}\n");
    STexturePackingTextureSetup normal;
    normal.m_strSuffix = "_N&G";
    normal.m_nType = 3;
    normal.m_bSrgb = false;
    normal.m_anSource[0] = 5; // "Normal"
    normal.m_anSource[3] = 7; // "Gloss"
    const STexturePackerFiles named = WriteTexturePacker(strFolder, "Bark.v2", {normal, color});
    EXPECT_EQ(named.m_strName, "Bark.v2");
    const std::string strBark = CTempFolder::ReadFile(m_folder.FilePath("packers/Bark.v2.xml")).toStdString();
    EXPECT_NE(strBark.find("Shader=\"Bark.v2.fx\""), std::string::npos);
    EXPECT_NE(strBark.find("\t<Texture0 Suffix=\"_N&amp;G\" Type=\"FullTexture\" MipGenerationFlag=\"RgbIsNormal\" />\n"
                           "\t<Texture1 Suffix=\"_Color\""),
              std::string::npos)
        << strBark;
    const std::string strBarkShader = CTempFolder::ReadFile(m_folder.FilePath("packers/Bark.v2.fx")).toStdString();
    EXPECT_EQ(strBarkShader.find("sOutput.m_vTexture0.rgb = LinearTosRgb"), std::string::npos);
    EXPECT_NE(strBarkShader.find("sOutput.m_vTexture1.rgb = LinearTosRgb"), std::string::npos);

    // A folder that does not exist writes nothing.
    EXPECT_FALSE(WriteTexturePacker(strFolder + "missing/", "Leaf", {color}).m_bWritten);
}

TEST_F(CombinedExportDialogTest, BatchWorkReadsNoStoredStateAndShowsNothing)
{
    const QByteArray aDisplay = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    QSettings settings;
    settings.beginGroup("ExportMeshDialogCombined");
    settings.setValue("Game", true);
    settings.setValue("ShowAtlas", true);
    settings.setValue("TransformScale", "9");
    settings.endGroup();
    m_sysApp.m_bBatch = true;
    {
        auto pDialog = MakeDialog();
        EXPECT_FALSE(pDialog->IsGameMode());
        EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformScale)), "1");
        pDialog->m_pGame->click();
        ChooseFileType(*pDialog, "Grovanith Runtime SDK (*.gvsdk)");
        const QString strOptions = WriteIni("options.ini", {});
        {
            QSettings file(strOptions, QSettings::IniFormat);
            file.setValue("Options/TransformScale", "2");
            file.setValue("Options/TexturePacking", "+ New texture packing...");
        }
        QSettings file(strOptions, QSettings::IniFormat);
        file.beginGroup("Options");
        pDialog->ReadOptions(file, false);
        EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformScale)), "2");
        EXPECT_EQ(Shown(pDialog->GetOption(eOptTexturePacking)), "Leaf");
        // A command item set by hand goes back without a dialog.
        pDialog->GetOption(eOptTexturePacking)->SetInt(CCombinedExportDialog::c_nManagePacking);
        EXPECT_EQ(Shown(pDialog->GetOption(eOptTexturePacking)), "Leaf");
        pDialog->m_pShowAtlas->setChecked(true);
        pDialog->AtlasNeedsRecompute();
        Wait(600);
        EXPECT_TRUE(pDialog->m_vecRecomputeTimes.empty());
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            EXPECT_FALSE(pWidget->isVisible()) << pWidget->objectName().toStdString();
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    if (!aDisplay.isEmpty())
        qputenv("DISPLAY", aDisplay);
}

TEST_F(CombinedExportDialogTest, OwnEditsRecordNoUndoStep)
{
    // The application's undo service records only objects of the active tree's document.
    class CDocumentSysApp : public CNeutralSysApp
    {
        public:
            CTreeDocument* GetActiveTreeDocument() override { return m_pDocument; }
            std::string GetApplicationDir() override { return m_strApplicationDir; }
            CTreeDocument* m_pDocument = nullptr;
            std::string m_strApplicationDir;
    } sysApp;
    CTreeWindow window;
    sysApp.m_pDocument = &window;
    sysApp.m_strApplicationDir = m_sysApp.m_strApplicationDir;
    CSysAppScope scope(sysApp);
    auto pDialog = MakeDialog();
    ASSERT_TRUE(WaitForRows(*pDialog));
    auto* pRow = qobject_cast<CStiCheckbox*>(pDialog->FindOptionRow("Include:Geometry"));
    ASSERT_NE(pRow, nullptr);
    pRow->m_bUpdating = false;
    pRow->Checked(0);
    EXPECT_EQ(Shown(pDialog->GetOption(eOptInclude3dGeometry)), "off");
    EXPECT_TRUE(window.GetUndoStack().empty());
}
} // namespace
