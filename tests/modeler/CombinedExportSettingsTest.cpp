// The export dialog's record and its files without a display: the settings record of the used and enabled
// options, the options written into a store and read back, and the options file of a command-line export with
// everything a file from outside can hold.
#include "ExportDialogTestKit.h"
#include "export_dialog/ExportOptionTable.h"
#include "geoexport/TreeGeometryExporter.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "wind/Fan.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
// A file type that uses the given options, registered for its lifetime.
class COptionsExporter : public CTreeGeometryExporter
{
    public:
        // Registration is the last step, once the extension and option set are in place, because
        // Register receives a pointer to this object. The file type can be chosen in a dialog only
        // while the object lives.
        COptionsExporter(bool bGames, std::string strExtension, std::set<int> setOptions)
            : m_bGames(bGames), m_strExtension(std::move(strExtension)), m_setOptions(std::move(setOptions))
        {
            Register(m_strExtension, this);
        }
        // Passes the same extension and pointer as the constructor did, so the entry for this
        // object goes away before its members do.
        ~COptionsExporter() { Unregister(m_strExtension, this); }
        bool IsGameExporter() const override { return m_bGames; }
        std::string GetExtension() const override { return m_strExtension; }
        std::string GetDescription() const override { return "Options Test"; }
        // The tests here read the registry entry and the option set; no geometry is ever written
        // through this class.
        bool Export(CTreeGeometry*, const std::string&) override { return false; }
        // Adds to the caller's set without clearing it, so numbers already in there stay.
        void GetUsedOptions(std::set<int>& setOptions) const override
        {
            setOptions.insert(m_setOptions.begin(), m_setOptions.end());
        }
        // Builds the entry's text in the file type list from the description and the extension:
        // "tax" gives "Options Test (*.tax)". It must keep step with GetDescription(), since
        // ChooseFileType looks for this text.
        QString FileType() const { return QString::fromStdString("Options Test (*." + m_strExtension + ")"); }

    private:
        bool m_bGames;
        std::string m_strExtension;
        std::set<int> m_setOptions;
};

// Option numbers run without gaps from 0 to eExportOptionCount - 1, so a file type given this set
// uses each row of the dialog.
std::set<int> EveryOption()
{
    std::set<int> setOptions;
    for (int n = 0; n < eExportOptionCount; ++n)
        setOptions.insert(n);
    return setOptions;
}

// The record's members one by one, as text, for comparing two records.
std::vector<std::string> RecordFields(const SExportSettings& s)
{
    std::vector<std::string> vecFields;
    for (const SExportOptionDef& def : GetExportOptionTable())
    {
        // A table entry names its member by one of four pointers. The text pointer is used without
        // a test when the other three are null, so an entry with none of the four must not reach
        // this loop.
        if (def.m_pBool != nullptr)
            vecFields.push_back(std::string(def.m_szName) + "=" + std::to_string(s.*def.m_pBool));
        else if (def.m_pInt != nullptr)
            vecFields.push_back(std::string(def.m_szName) + "=" + std::to_string(s.*def.m_pInt));
        else if (def.m_pReal != nullptr)
            vecFields.push_back(std::string(def.m_szName) + "=" + std::to_string(s.*def.m_pReal));
        else
            vecFields.push_back(std::string(def.m_szName) + "=" + s.*def.m_pText);
    }
    // The channels and the two mode flags are added by hand because the loop over the table does
    // not reach them. The flags form one pair of digits, such as "games=11" for a Games export.
    for (int32_t n : {s.VertexColorRed, s.VertexColorGreen, s.VertexColorBlue, s.VertexColorAlpha})
        vecFields.push_back("channel=" + std::to_string(n));
    vecFields.push_back("games=" + std::to_string(s.GameExport) + std::to_string(s.GameMode));
    return vecFields;
}

class CombinedExportSettingsTest : public CombinedExportDialogTestBase
{
    protected:
        // Starts from a scale that no test expects, so a GetExportSettings that left the member
        // alone would show up as -7 where a test checks for 1.
        SExportSettings Record(CCombinedExportDialog& dialog)
        {
            SExportSettings sSettings;
            sSettings.TransformScale = -7.0f; // overwritten whole
            dialog.GetExportSettings(sSettings);
            return sSettings;
        }
        // An ini file of the fixture's folder, the keys under the group (none: at the top level).
        QString WriteOptionsFile(const QString& strName, const std::vector<std::pair<QString, QString>>& vecKeys,
                                 const QString& strGroup = QStringLiteral("Options"))
        {
            const QString strPath = m_folder.FilePath(strName);
            QSettings ini(strPath, QSettings::IniFormat);
            // Several tests write the same file name once per case. Without the clear, keys of the
            // previous case would stay in the file and be read along with the new ones.
            ini.clear();
            // With an empty group the keys are stored at the top level, which QSettings puts under
            // [General]. The file then has no [Options] section at all.
            for (const auto& [strKey, strValue] : vecKeys)
                ini.setValue(strGroup.isEmpty() ? strKey : strGroup + "/" + strKey, strValue);
            // Puts the keys on disk before the path is handed out, since the callers open the file
            // anew.
            ini.sync();
            return strPath;
        }
        // Takes the shown text of all rows, whether the file type uses them or not, so comparing
        // two results finds a change in a row the current file type ignores.
        static std::vector<std::string> ShownRows(CCombinedExportDialog& dialog)
        {
            std::vector<std::string> vecRows;
            for (int n = 0; n < eExportOptionCount; ++n)
                vecRows.push_back(Shown(dialog.GetOption(n)));
            return vecRows;
        }
        // Counts the "<warning>" tags printed since the last m_sysApp.Clear(). A test that checks
        // several cases therefore has to clear before each one, or the counts add up.
        size_t WarningCount() const
        {
            size_t nCount = 0;
            const std::string strText = m_sysApp.GetPrintedText();
            for (size_t n = strText.find("<warning>"); n != std::string::npos; n = strText.find("<warning>", n + 1))
                ++nCount;
            return nCount;
        }
};

TEST_F(CombinedExportSettingsTest, RecordHoldsTheUsedEnabledOptionsAndTheModesDefaults)
{
    auto pDialog = MakeDialog();
    pDialog->m_pVFX->click();
    ChooseFileType(*pDialog, "Wavefront OBJ (*.obj)");
    EXPECT_EQ(pDialog->GetUsedOptions(),
              (std::set<int>{4, 6, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 29, 30, 60, 61}));
    pDialog->GetOption(eOptIncludeVertexColor)->PrepareForRead();
    SExportSettings sObj = Record(*pDialog);
    EXPECT_TRUE(sObj.Include3dGeometry);
    EXPECT_EQ(sObj.GroupingLod, 1);
    EXPECT_EQ(Shown(pDialog->GetOption(eOptTextureMaxResolution)), "Original");
    // The record holds the chosen item's value, while the row shows its text: the item shown as
    // "Original" is stored as 99999999.
    EXPECT_EQ(sObj.TextureMaxResolution, 99999999);
    EXPECT_EQ(sObj.MeshPacking, "Default");
    EXPECT_EQ(sObj.TransformScale, 1.0f);
    EXPECT_EQ(sObj.TextureSaveFormat, "PNG");
    EXPECT_EQ(sObj.SceneUnit, "Foot");
    // Compared as one list in the order red, green, blue, alpha, so a swap of two channels fails
    // as surely as a wrong number.
    EXPECT_EQ(
        (std::vector<int32_t>{sObj.VertexColorRed, sObj.VertexColorGreen, sObj.VertexColorBlue, sObj.VertexColorAlpha}),
        (std::vector<int32_t>{2, 3, 4, 1}));
    EXPECT_FALSE(sObj.GameExport || sObj.GameMode);
    // A row outside the used set does not reach the record, whatever it holds.
    pDialog->GetOption(eOptTextureAtlasResolution)->SetInt(512);
    // The atlas resolution is not in the set of used options checked above, so the 512 in the row
    // is passed over and the record keeps 2048.
    EXPECT_EQ(Record(*pDialog).TextureAtlasResolution, 2048);

    // File types that use none of the options: the defaults, with the Games mode's own.
    const COptionsExporter vfx(false, "tvx", {});
    const COptionsExporter games(true, "tgx", {});
    // Both test file types were registered after the dialog was made. The click comes before the
    // choice so that the list can offer them.
    pDialog->m_pVFX->click(); // the mode's file types again
    ChooseFileType(*pDialog, vfx.FileType());
    EXPECT_EQ(Record(*pDialog).TextureMaxResolution, -1);
    pDialog->m_pGame->click();
    ChooseFileType(*pDialog, games.FileType());
    const SExportSettings sGames = Record(*pDialog);
    // With no option in use, no row supplies a value, so the difference comes from the mode alone:
    // -1 under VFX, 2048 under Games.
    EXPECT_EQ(sGames.TextureMaxResolution, 2048);
    EXPECT_FALSE(sGames.TextureVariations);
    EXPECT_TRUE(sGames.AtlasAllowVWrapping);
    EXPECT_TRUE(sGames.GameExport);
    EXPECT_TRUE(sGames.GameMode);
}

// Leaf references switch the animation rows off, and a row switched off is not exported: an options file asking
// for both is told so, once; either alone says nothing.
TEST_F(CombinedExportSettingsTest, WindAnimationWithLeafReferencesIsWarnedOf)
{
    auto pDialog = MakeDialog();
    struct SCase
    {
            const char* m_szReferences;
            const char* m_szWind;
            size_t m_nWarnings;
    };
    // One dialog serves the three cases, so a load must also undo the previous one. In the second
    // case the leaf references that the first case switched on have to be off again, or the wind
    // would be warned of once more.
    for (const SCase& c : {SCase{"true", "true", 1}, SCase{"false", "true", 0}, SCase{"true", "false", 0}})
    {
        SCOPED_TRACE(std::string(c.m_szReferences) + " " + c.m_szWind);
        m_sysApp.Clear();
        pDialog->LoadOptionsFile(false, "tree.fbx",
                                 WriteOptionsFile("both.ini", {{"IncludeLeafReferences", c.m_szReferences},
                                                               {"AnimationWind", c.m_szWind}}));
        EXPECT_EQ(WarningCount(), c.m_nWarnings) << m_sysApp.GetPrintedText();
        if (c.m_nWarnings > 0)
        {
            EXPECT_NE(m_sysApp.GetPrintedText().find("\"AnimationWind\" is not used while \"IncludeLeafReferences\" is on"),
                      std::string::npos);
            // The file asked for the animation, but its row is disabled by the leaf references, so
            // the record keeps it off.
            EXPECT_FALSE(Record(*pDialog).AnimationWind);
        }
    }
}

TEST_F(CombinedExportSettingsTest, RecordFollowsRowsTimelineAndWind)
{
    // The tree's own fan strength, set before any dialog is made. It differs from the 0.1 that the
    // cases put into the row, so the result shows which of the two was taken.
    m_vecTrees.front()->m_pFan->m_pStrength->SetAsFloat(0.75);
    const COptionsExporter every(false, "tax", EveryOption());
    struct SCase
    {
            const char* m_szCase;
            // The rows are set in the listed order, each followed by the dialog's reaction. A row
            // that depends on another comes after it, as the strength does after the choice of
            // where it comes from.
            std::vector<std::pair<int, double>> m_vecRows; // option, value (an item's position or value)
            uint32_t m_uiEndFrame;
            // Exactly one of the two member pointers is set in a case. The check uses the real
            // member if it is there and otherwise dereferences the integer one.
            float SExportSettings::*m_pReal;
            int32_t SExportSettings::*m_pInt;
            double m_dExpected;
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // An animation driven by the timeline lasts end frame / frame rate seconds: 120 / 24 = 5 for
    // growth and 90 / 30 = 3 for timeline wind. No frames, a negative rate or a rate that is not a
    // number give 0 instead of a negative or undefined length. Custom wind ignores the timeline
    // and keeps the 2.5 from its row, even with 120 frames. A disabled row counts as unset:
    // hierarchy level 7 becomes 0 once grouping is set to Material.
    const SCase aCases[] = {
        {"hierarchy level 7",
         {{eOptGroupingHierarchyLevel, 7}},
         0,
         nullptr,
         &SExportSettings::GroupingHierarchyLevel,
         7},
        {"the level is disabled under Material grouping",
         {{eOptGroupingHierarchyLevel, 7}, {eOptGrouping, 1}},
         0,
         nullptr,
         &SExportSettings::GroupingHierarchyLevel,
         0},
        {"strength from Current",
         {{eOptAnimationWindStrength, 0.1}},
         0,
         &SExportSettings::AnimationWindStrength,
         nullptr,
         0.75},
        {"strength from Custom",
         {{eOptAnimationWind, 1}, {eOptAnimationWindStrengthFrom, 1}, {eOptAnimationWindStrength, 0.1}},
         0,
         &SExportSettings::AnimationWindStrength,
         nullptr,
         0.1},
        {"growth over 120 frames at 24 fps",
         {{eOptAnimationGrowth, 1}, {eOptAnimationFPS, 24}},
         120,
         &SExportSettings::AnimationLength,
         nullptr,
         5},
        {"growth without frames",
         {{eOptAnimationGrowth, 1}, {eOptAnimationFPS, 24}},
         0,
         &SExportSettings::AnimationLength,
         nullptr,
         0},
        {"timeline wind at 30 fps",
         {{eOptAnimationWind, 1}, {eOptAnimationWindStrengthFrom, 2}, {eOptAnimationFPS, 30}},
         90,
         &SExportSettings::AnimationLength,
         nullptr,
         3},
        {"growth at a negative frame rate",
         {{eOptAnimationGrowth, 1}, {eOptAnimationFPS, -30}},
         120,
         &SExportSettings::AnimationLength,
         nullptr,
         0},
        {"growth at no frame rate",
         {{eOptAnimationGrowth, 1}, {eOptAnimationFPS, fNaN}},
         120,
         &SExportSettings::AnimationLength,
         nullptr,
         0},
        {"custom wind keeps its length",
         {{eOptAnimationWind, 1}, {eOptAnimationLength, 2.5}},
         120,
         &SExportSettings::AnimationLength,
         nullptr,
         2.5},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szCase);
        // The end frame belongs to the tree, so it is set before the dialog opens. A new dialog
        // for each case keeps rows set by one case out of the next.
        m_vecTrees.front()->m_sTimelineData.m_uiEndFrame = c.m_uiEndFrame;
        auto pDialog = MakeDialog();
        pDialog->m_pVFX->click();
        ChooseFileType(*pDialog, every.FileType());
        for (const auto& [nOption, dValue] : c.m_vecRows)
        {
            OxaProperty* pOption = pDialog->GetOption(nOption);
            // A real row takes the value as it is, including the NaN of the frame rate case. Other
            // rows get it cast to int, which is undefined for NaN, so such a value may be given to
            // real rows only.
            if (pOption->GetType() == OxaProperty::eTypeReal)
                pOption->SetAsFloat(dValue);
            else
                pOption->SetInt(static_cast<int>(dValue));
            pOption->PrepareForRead(); // the dialog's reaction, as after an edit
        }
        const SExportSettings sSettings = Record(*pDialog);
        // The expected value is narrowed to float first, because 0.1 as a double is not equal to
        // 0.1 as a float.
        if (c.m_pReal != nullptr)
            EXPECT_FLOAT_EQ(sSettings.*c.m_pReal, static_cast<float>(c.m_dExpected));
        else
            EXPECT_EQ(sSettings.*c.m_pInt, static_cast<int32_t>(c.m_dExpected));
    }
}

TEST_F(CombinedExportSettingsTest, MeshPackingWithoutScriptsIsEmpty)
{
    // The scripts' folder has to be gone before the dialog is made. The assertion ends the test if
    // the removal fails, as the checks below would then say nothing about an empty folder.
    ASSERT_TRUE(QDir(m_folder.FilePath("mesh_packing")).removeRecursively());
    const COptionsExporter every(false, "tax", EveryOption());
    auto pDialog = MakeDialog();
    pDialog->m_pVFX->click();
    ChooseFileType(*pDialog, every.FileType());
    // The file type uses all options, so the empty text comes from the row, which has no script to
    // offer. Under OBJ the record shows "Default" even though the folder is still gone, so that
    // text does not depend on the scripts.
    EXPECT_EQ(Record(*pDialog).MeshPacking, "");
    ChooseFileType(*pDialog, "Wavefront OBJ (*.obj)");
    EXPECT_EQ(Record(*pDialog).MeshPacking, "Default");
}

TEST_F(CombinedExportSettingsTest, OptionsAreWrittenByKeyAndReadBackToTheSameRecord)
{
    struct SCase
    {
            bool m_bGames;
            const char* m_szFileType;
    };
    for (const SCase& c : {SCase{false, "Wavefront OBJ (*.obj)"}, SCase{true, "Autodesk FBX (*.fbx)"}})
    {
        SCOPED_TRACE(c.m_szFileType);
        auto pDialog = MakeDialog();
        (c.m_bGames ? pDialog->m_pGame : pDialog->m_pVFX)->click();
        ChooseFileType(*pDialog, c.m_szFileType);
        // These values differ from the defaults (scale 1, "PNG", "Original"). A reader that
        // skipped a key would leave the default in place and fail the comparison of the records at
        // the end.
        pDialog->GetOption(eOptTransformScale)->SetAsFloat(2.5);
        pDialog->GetOption(eOptTransformFlipX)->SetInt(1);
        pDialog->GetOption(eOptTextureSaveFormat)->SetInt(2); // "EXR"
        // This row takes an item's value, whereas the save format above takes an item's position:
        // 1024 is the resolution itself, 2 the third format.
        pDialog->GetOption(eOptTextureMaxResolution)->SetInt(1024);
        pDialog->GetOption(eOptTextureMaxResolution)->PrepareForRead();
        pDialog->GetOption(eOptTransformFlipY)->SetEnabled(false);
        // Taken before anything is written, as the reference for the record read back from the
        // file.
        const SExportSettings sWritten = Record(*pDialog);

        const QString strPath = m_folder.FilePath("written.ini");
        // Both cases write to the same name. Removing the file keeps keys of the OBJ case, such as
        // "Grouping", from being counted as written by the FBX case.
        QFile::remove(strPath);
        {
            // The inner block ends the life of the writing QSettings, which saves the file, before
            // a second one opens it for the checks. WriteOptions puts its keys into whatever group
            // is current, so the caller opens "Options" first.
            QSettings ini(strPath, QSettings::IniFormat);
            ini.beginGroup("Options");
            pDialog->WriteOptions(ini);
        }
        QSettings ini(strPath, QSettings::IniFormat);
        ini.beginGroup("Options");
        EXPECT_EQ(ini.value("Type").toString(), c.m_bGames ? "Game" : "VFX");
        EXPECT_EQ(ini.value("Filetype").toString(), c.m_szFileType);
        EXPECT_EQ(ini.value("TransformScale").toString(), "2.5");
        EXPECT_EQ(ini.value("TransformFlipX").toString(), "true");
        EXPECT_EQ(ini.value("TextureSaveFormat").toString(), "EXR");
        EXPECT_EQ(ini.value("TextureMaxResolution").toString(), "1024");
        // Rebuilds the expected keys from the rule itself: the two fixed keys, then the key of
        // each option that is used, enabled and has one. A null key in the table marks an option
        // that is not stored in the file.
        std::set<QString> setExpected = {"Type", "Filetype"};
        for (int n : pDialog->GetUsedOptions())
            if (const char* szKey = GetExportOptionTable()[static_cast<size_t>(n)].m_szKey)
                if (pDialog->GetOption(n)->IsEnabled())
                    setExpected.insert(szKey);
        // The four channel keys belong to no row and are expected in the Games case alone.
        if (c.m_bGames)
            for (const char* szKey : g_aszVertexColorKeys)
                setExpected.insert(szKey);
        const QStringList lstKeys = ini.childKeys();
        // The comparison of whole sets fails on a key too many as well as on one too few.
        EXPECT_EQ(std::set<QString>(lstKeys.begin(), lstKeys.end()), setExpected);
        // A row the other rows disable is not written: the file would otherwise switch it on elsewhere.
        int nDisabled = 0;
        // Counting the disabled rows makes sure the loop has checked something: with none disabled
        // it would pass without a single comparison.
        for (int n : pDialog->GetUsedOptions())
            if (const char* szKey = GetExportOptionTable()[static_cast<size_t>(n)].m_szKey)
                if (!pDialog->GetOption(n)->IsEnabled())
                {
                    ++nDisabled;
                    EXPECT_FALSE(ini.contains(szKey)) << szKey;
                }
        EXPECT_EQ(nDisabled, 1) << "the flip-Y row, switched off above";
        if (!c.m_bGames)
            EXPECT_EQ(ini.value("Grouping").toString(), "Hierarchy");
        else
            EXPECT_EQ(ini.value("VertexColorRed").toString(), "2");

        // Another dialog reads the file back into the same record.
        auto pReader = MakeDialog();
        (c.m_bGames ? pReader->m_pGame : pReader->m_pVFX)->click();
        // The reader sets the mode but picks no file type, so the one checked next must come from
        // the "Filetype" key.
        pReader->ReadOptions(ini, true);
        EXPECT_EQ(pReader->m_pFileType->currentText(), c.m_szFileType);
        EXPECT_EQ(RecordFields(Record(*pReader)), RecordFields(sWritten));
    }
}

TEST_F(CombinedExportSettingsTest, ReadingTakesItemTextsAndNumbersAndClampsChannels)
{
    struct SCase
    {
            std::vector<std::pair<QString, QString>> m_vecKeys;
            int m_nOption; // -1: the red channel
            int m_nExpected;
    };
    // An item can be named by its text or by its number: "All LODs" and "1" both give 1. Channels
    // are limited to 0 through 9, so 12 becomes 9 and -3 becomes 0, while 5 passes unchanged.
    const SCase aCases[] = {
        {{{"GroupingLod", "All LODs"}}, eOptGroupingLod, 1},
        {{{"GroupingLod", "1"}}, eOptGroupingLod, 1},
        {{{"GroupingLod", "Billboard only"}}, eOptGroupingLod, 3},
        {{{"VertexColorRed", "12"}}, -1, 9},
        {{{"VertexColorRed", "-3"}}, -1, 0},
        {{{"VertexColorRed", "5"}}, -1, 5},
    };
    auto pDialog = MakeDialog();
    pDialog->m_pGame->click();
    ChooseFileType(*pDialog, "Autodesk FBX (*.fbx)");
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_vecKeys.front().first.toStdString() + "=" + c.m_vecKeys.front().second.toStdString());
        QSettings ini(WriteOptionsFile("read.ini", c.m_vecKeys), QSettings::IniFormat);
        ini.beginGroup("Options");
        pDialog->ReadOptions(ini, false);
        const SExportSettings sSettings = Record(*pDialog);
        // An option number of 0 or more is checked against GroupingLod whichever option it names,
        // so a case for another option needs its own branch here.
        EXPECT_EQ(c.m_nOption < 0 ? sSettings.VertexColorRed : sSettings.GroupingLod, c.m_nExpected);
    }
    // Nothing is cleared in the loop, so this covers all cases together: limiting a channel
    // happens without a warning.
    EXPECT_EQ(WarningCount(), 0u);
}

TEST_F(CombinedExportSettingsTest, OptionsFileFromOutsideIsCheckedBeforeItIsRead)
{
    auto pDialog = MakeDialog();
    // An empty path stands for no options file. The call still sets the mode and picks the file
    // type from the target's extension, and prints nothing.
    pDialog->LoadOptionsFile(false, "t.obj", "");
    EXPECT_EQ(pDialog->m_pFileType->currentText(), "Wavefront OBJ (*.obj)");
    EXPECT_FALSE(pDialog->IsGameMode());
    // An edit that is neither the default 1 nor the 2 in the files below. A refused file must
    // leave it at 3, so both a partial read and a reset to defaults would be noticed.
    pDialog->GetOption(eOptTransformScale)->SetAsFloat(3.0);
    const std::vector<std::string> vecBefore = ShownRows(*pDialog);
    EXPECT_EQ(WarningCount(), 0u);

    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("folder.ini"));
    QByteArray aBinary;
    // Four runs through all byte values from 0 to 255, starting with a zero byte.
    for (int i = 0; i < 1024; ++i)
        aBinary.append(static_cast<char>(i % 256));
    m_folder.WriteFile("binary.ini", aBinary);
    // The file begins with a proper [Options] group and a readable key, so its size is the one
    // reason to refuse it. If it were read, the scale would change from 3 to 2.
    QByteArray aLarge = "[Options]\nTransformScale=2\n";
    aLarge.append(QByteArray(2 * 1024 * 1024, '#'));
    m_folder.WriteFile("large.ini", aLarge);
    const QString strPreset = WriteOptionsFile("preset.ini", {{"TransformScale", "2"}, {"Description", "x"}}, "");
    struct SCase
    {
            const char* m_szCase;
            QString m_strPath;
            const char* m_szWarning;
    };
    const SCase aCases[] = {
        {"missing", m_folder.FilePath("missing.ini"), "not found."},
        {"a folder", m_folder.FilePath("folder.ini"), "cannot be read"},
        {"binary bytes", m_folder.FilePath("binary.ini"), "is not an ini file"},
        {"2 MiB of text", m_folder.FilePath("large.ini"), "is larger than 1 MiB"},
        {"a preset file", strPreset, "has no [Options] group"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szCase);
        m_sysApp.Clear();
        pDialog->LoadOptionsFile(false, "t.obj", c.m_strPath);
        EXPECT_EQ(ShownRows(*pDialog), vecBefore);
        EXPECT_EQ(WarningCount(), 1u) << m_sysApp.GetPrintedText();
        const std::string strExpected = "<warning>Options file [" + c.m_strPath.toStdString() + "] " + c.m_szWarning;
        // rfind with position 0 can match only at the start, so this is a prefix test. The output
        // must begin with this warning, and what follows the given words is left open.
        EXPECT_EQ(m_sysApp.GetPrintedText().rfind(strExpected, 0), 0u) << m_sysApp.GetPrintedText();
    }
}

TEST_F(CombinedExportSettingsTest, OptionsFileValuesThatCannotBeReadKeepTheirDefaults)
{
    struct SCase
    {
            std::pair<QString, QString> m_bad;
            int m_nOption; // -1: none of the options
            const char* m_szShown;
    };
    const SCase aCases[] = {
        {{"Bogus", "1"}, -1, ""},
        {{"Grouping", "Lots"}, eOptGrouping, "Hierarchy"},
        // Numbers of an option whose items carry no values are positions: the item count itself and negatives
        // name none.
        {{"TransformConvertUnit", "8"}, eOptTransformConvertUnit, "None"},
        {{"TransformConvertUnit", "-1"}, eOptTransformConvertUnit, "None"},
        {{"TextureMaxResolution", "1000"}, eOptTextureMaxResolution, "Original"},
        {{"TransformScale", "nan"}, eOptTransformScale, "1"},
        // The axes' default is the target's: an OBJ file stands up along Y.
        {{"TransformSwapYZ", "maybe"}, eOptTransformSwapYZ, "on"},
        {{"TextureSaveFormat", "WEBP"}, eOptTextureSaveFormat, "PNG"},
        {{"VertexColorGreen", "red"}, -1, ""},
        // The custom exporters' time limit: seconds above 0.
        {{"CustomExporterTimeLimit", "0"}, -1, ""},
        {{"CustomExporterTimeLimit", "-2"}, -1, ""},
        {{"CustomExporterTimeLimit", "soon"}, -1, ""},
    };
    // The dialog is shared by all cases, so each load has to begin from the defaults. The first
    // case leaves Grouping at "Material"; the second gives the unreadable "Lots" and must show
    // "Hierarchy", not the value left over.
    auto pDialog = MakeDialog();
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_bad.first.toStdString());
        // The rest of the file is read; "Filetype" is the target's, not the file's.
        std::vector<std::pair<QString, QString>> vecKeys = {
            c.m_bad, {"TransformFlipX", "true"}, {"Filetype", "Autodesk FBX (*.fbx)"}};
        // In the Grouping case a second entry with the same key would replace the bad value before
        // the file is written, so the good one is left out.
        if (c.m_bad.first != "Grouping")
            vecKeys.push_back({"Grouping", "1"});
        const QString strFile = WriteOptionsFile("bad.ini", vecKeys);
        m_sysApp.Clear();
        pDialog->LoadOptionsFile(false, "t.obj", strFile);
        // Exactly one warning also means that the foreign "Filetype" entry is ignored silently.
        EXPECT_EQ(WarningCount(), 1u) << m_sysApp.GetPrintedText();
        EXPECT_NE(m_sysApp.GetPrintedText().find("\"" + c.m_bad.first.toStdString() + "\""), std::string::npos)
            << m_sysApp.GetPrintedText();
        // The bad value must be quoted in the warning for the dialog's options; for the other keys
        // just the key is checked, as they have no row to look at.
        if (c.m_nOption >= 0)
        {
            EXPECT_NE(m_sysApp.GetPrintedText().find("\"" + c.m_bad.second.toStdString() + "\""), std::string::npos);
            EXPECT_EQ(Shown(pDialog->GetOption(c.m_nOption)), c.m_szShown);
        }
        EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformFlipX)), "on");
        if (c.m_bad.first != "Grouping")
        {
            EXPECT_EQ(Shown(pDialog->GetOption(eOptGrouping)), "Material");
        }
        EXPECT_EQ(pDialog->m_pFileType->currentText(), "Wavefront OBJ (*.obj)");
        // Index 1 is green. Its default of 3 must survive the value "red" as well as the cases
        // that do not touch the channels.
        EXPECT_EQ(pDialog->GetVertexColorChannels()[1], 3);
        SExportSettings record;
        pDialog->GetExportSettings(record);
        // The time limit has no row, so it is checked in the record: after 0, -2 and "soon" it is
        // still the default of 600.
        EXPECT_EQ(record.CustomExporterTimeLimit, 600.0f);
    }
    {
        // A limit it can take is no stray key, and goes into the record.
        const QString strFile = WriteOptionsFile("limit.ini", {{"CustomExporterTimeLimit", "2.5"}});
        m_sysApp.Clear();
        pDialog->LoadOptionsFile(false, "t.obj", strFile);
        EXPECT_EQ(WarningCount(), 0u) << m_sysApp.GetPrintedText();
        SExportSettings record;
        pDialog->GetExportSettings(record);
        EXPECT_EQ(record.CustomExporterTimeLimit, 2.5f);
    }

    // In Games mode the target's extension picks the game file type.
    pDialog->LoadOptionsFile(true, "/out/tree.FBX", "");
    EXPECT_TRUE(pDialog->IsGameMode());
    EXPECT_EQ(pDialog->m_pFileType->currentText(), "Autodesk FBX (*.fbx)");
}
} // namespace
