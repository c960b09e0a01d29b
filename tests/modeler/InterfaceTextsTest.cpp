#include "widgets/InterfaceTexts.h"

#include "TempFolder.h"

#include <QDateTime>
#include <QSettings>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(InterfaceTexts, MeshFilterHasTheDialogSyntax)
{
    EXPECT_EQ(g_strMeshFileFilter.size(), 165u);
    EXPECT_EQ(g_strMeshFileFilter.rfind("Supported meshes (*.gvh *.obj *.gvr *.fbx *.xml);;", 0), 0u);
    EXPECT_EQ(g_strMeshFileFilter.substr(g_strMeshFileFilter.size() - 17), ";;All files (*.*)");
}

TEST(InterfaceTexts, MeshDragAcceptsOnlyWholeListedExtensions)
{
    const struct
    {
            const char* szPath;
            bool bAccepted;
    } aCases[] = {
        {"/models/leaf.obj", true},         {"/models/LEAF.OBJ", true}, // lower-cased before the comparison
        {"C:/meshes/frond.gvh", true},      {"/models/tree.fbx", true}, {"/models/dump.xml", true},
        {"/models/picture.png", false},     {"/models/README", false}, // no extension: "*." is no pattern
        {"/models/part.x", false},                                     // only the start of "*.xml"
        {"/models/part.ob", false},                                    // only the start of "*.obj"
        {"/models/any.*", false},                                      // the catch-all entry admits no file by itself
        {"/folder.obj/notes", false},                                  // a dot in a folder name is no extension
        {"/models/archive.obj.zip", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(FileFilterAcceptsFile(g_strMeshFileFilter, QString::fromUtf8(c.szPath)), c.bAccepted) << c.szPath;
}

TEST(InterfaceTexts, FileDateUsesEnglishNamesAndTwoBlanks)
{
    const QDateTime afternoon(QDate(2024, 3, 3), QTime(21, 5), QTimeZone::utc());
    EXPECT_EQ(FormatFileDate(afternoon), QStringLiteral("9:05PM  3 Mar 2024"));
    const QDateTime morning(QDate(2023, 12, 25), QTime(0, 30), QTimeZone::utc());
    EXPECT_EQ(FormatFileDate(morning), QStringLiteral("12:30AM  25 Dec 2023"));
}

TEST(InterfaceTexts, FixedSettingsAndForceNames)
{
    EXPECT_EQ(g_strFavoritesSettingsGroup, "PropertyFavorites");
    EXPECT_EQ(g_strFavoritesTabName, "Favorites");
    EXPECT_EQ(g_astrSketchForceNames[0], "Down");
    EXPECT_EQ(g_astrSketchForceNames[1], "Return");
    EXPECT_EQ(g_astrSketchForceNames[2], "Up");
}

TEST(InterfaceTexts, PropertyFavoritesRoundTripWithoutEmptyTabs)
{
    CTempFolder folder;
    const QString strFile = folder.FilePath("settings.ini");
    {
        QSettings settings(strFile, QSettings::IniFormat);
        WritePropertyFavorites(settings, {{"CBranchNode", {"Favorites", "Spine:Length|Skin:Radius", "", ""}},
                                          {"CLeafNode", {"Favorites", "Leaves:Size", "", ""}}});
        settings.setValue("PropertyFavorites/CFrondNode", "");
        settings.setValue("Other/CCapNode", "Cap:Size"); // outside the group
    }
    QSettings settings(strFile, QSettings::IniFormat);
    const std::map<std::string, SPropertyGroup> mapFavorites = ReadPropertyFavorites(settings);
    ASSERT_EQ(mapFavorites.size(), 2u);
    const SPropertyGroup& branch = mapFavorites.at("CBranchNode");
    EXPECT_EQ(branch.m_strLabel, "Favorites");
    EXPECT_EQ(branch.m_strFilter, "Spine:Length|Skin:Radius");
    EXPECT_TRUE(branch.m_strIcon.empty());
    EXPECT_EQ(mapFavorites.at("CLeafNode").m_strFilter, "Leaves:Size");
    EXPECT_EQ(settings.group(), QString()); // the group is left again
}

TEST(InterfaceTexts, VertexColorPackingText)
{
    const struct
    {
            int anSources[4];
            const char* szText;
    } aCases[] = {
        {{2, 3, 4, 5}, "RGB,Blend"}, {{0, 1, 2, 1}, "0,1,R,1"},       {{6, 6, 6, 0}, "AO,0"},
        {{7, 8, 9, 6}, "RGB*AO,AO"}, {{2, 3, 9, 8}, "R,G,B*AO,G*AO"}, {{4, 3, 2, 1}, "B,G,R,1"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(ComposeVertexColorPacking(c.anSources[0], c.anSources[1], c.anSources[2], c.anSources[3]),
                  QString::fromUtf8(c.szText))
            << c.szText;
    EXPECT_EQ(VertexColorChannelSource(7), QStringLiteral("R*AO"));
    EXPECT_TRUE(VertexColorChannelSource(10).isEmpty());
    EXPECT_TRUE(VertexColorChannelSource(-1).isEmpty());
}
