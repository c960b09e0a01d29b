// The OBJ game exporter: one file per level with its own numbering, the packed-texture library, the game
// material side file, the level choice, progress, cancel and failures, and the files read by assimp.
#include "AssimpRunner.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "geoexport/TreeGeometryExporter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Exports small trees through the OBJ game exporter into a temporary folder and checks what lands
// there. Each test makes settings with GameSettings, builds the same three levels with
// BuildLevels, calls Export and then reads the files back as plain lines, as XML through pugixml
// or through assimp. The settings go into the kit's constructor, so the level choice is fixed
// before the geometry is built. The system app inherited from the base fixture records the
// progress and triggers the cancels, and has to be cleared between exports within one test.
class ObjGameExporterTest : public CRecordingSysAppTest
{
    protected:
        // The name passed here only selects the exporter by its extension; the real target path
        // goes to Export. The lookup has to succeed, because its result is dereferenced at once.
        static CTreeGeometryExporter& Exporter() { return *CTreeGeometryExporter::FindGameExporter("tree.obj"); }
        std::string Path(const char* szName) const { return m_folder.FilePathUtf8(szName); }
        std::string ReadText(const char* szName) const
        {
            return CTempFolder::ReadFile(m_folder.FilePath(szName)).toStdString();
        }
        // The lines of a file that start with the prefix.
        std::vector<std::string> Lines(const char* szName, const std::string& strPrefix) const
        {
            // getline drops the line break but keeps trailing blanks, so the expected face lines
            // end in a space. A prefix has to include its own blank: "v " finds positions only,
            // while "v" would also collect the "vt" and "vn" lines.
            std::istringstream stream(ReadText(szName));
            std::vector<std::string> vecLines;
            for (std::string strLine; std::getline(stream, strLine);)
                if (strLine.rfind(strPrefix, 0) == 0)
                    vecLines.push_back(strLine);
            return vecLines;
        }

        CTempFolder m_folder;
};

// The tests below show what the number selects: 0 writes the first level alone, 1 all modelled
// levels, 2 those plus the billboard level, 3 the billboard level alone.
SExportSettings GameSettings(int32_t nGroupingLod)
{
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.GameExport = true;
    sSettings.GroupingLod = nGroupingLod;
    sSettings.TexturePacking = "Standard";
    return sSettings;
}

// Three levels, each a quad on "Bark" (ID 2) and a triangle on "Leaf" (ID 1) over its own points, level n
// shifted by n along x; "Moss" (ID 5) packs nothing, "Broken" (ID 7) fails to pack.
void BuildLevels(CTreeGeometryKit& kit)
{
    // The IDs are added out of order (2, 1, 5, 7), so the library order Leaf, Bark, Moss, Broken
    // can only come from sorting by ID.
    kit.AddMaterial(2, "Bark");
    kit.AddMaterial(1, "Leaf");
    kit.AddMaterial(5, "Moss");
    kit.AddMaterial(7, "Broken");
    SPackedTexture sColor;
    sColor.Used = true;
    sColor.File = "tree_Bark_Color.png";
    SPackedTexture sNormal;
    sNormal.Used = true;
    sNormal.File = "tree_Bark_Normal.png";
    // A used slot without a file stands for a plain colour: in the side file it has an empty File
    // and ColorR 0.5.
    SPackedTexture sColorOnly;
    sColorOnly.Used = true;
    sColorOnly.Color[0] = 0.5f;
    sColorOnly.Color[3] = 1.0f;
    kit.Packer().m_mapSlots["Bark"] = {sColor, sNormal, sColorOnly};
    // Leaf's slot 0 is a default, unused texture, so the library gives Leaf the two bump lines but
    // no map_Kd line.
    kit.Packer().m_mapSlots["Leaf"] = {SPackedTexture(), sNormal};
    kit.Packer().m_setFailing = {"Broken"};
    for (int n = 0; n < 3; ++n)
    {
        STreeGeometryBatch& level = kit.AddBatch("LOD" + std::to_string(n));
        const float x = float(n);
        for (const OxaVec3& vecCorner : {OxaVec3(x, 0, 0), OxaVec3(x + 1, 0, 0), OxaVec3(x + 1, 1, 0),
                                         OxaVec3(x, 1, 0), OxaVec3(x, 0, 1), OxaVec3(x + 1, 0, 1),
                                         OxaVec3(x, 1, 1)})
            kit.AddVertex(level, vecCorner);
        // The quad takes points 0 to 3 and the triangle points 4 to 6. The quad is added first,
        // yet the files list the triangle first because its material has the lower ID.
        kit.AddFace(level, 2, {0, 1, 2, 3});
        kit.AddFace(level, 1, {4, 5, 6});
    }
    kit.Finish();
}

TEST_F(ObjGameExporterTest, OneFilePerLevelEachNumberedFromOne)
{
    CTreeGeometryKit kit(GameSettings(1));
    BuildLevels(kit);
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("tree.obj")));
    for (const char* szName : {"tree.obj", "tree_LOD1.obj", "tree_LOD2.obj"})
    {
        SCOPED_TRACE(szName);
        // The levels share one library, named after the stem without a level suffix.
        EXPECT_EQ(Lines(szName, "mtllib"), std::vector<std::string>{"mtllib tree.mtl"});
        // Indices 4, 5, 6 become 5, 6, 7 in every file. With numbering that ran on across the
        // files, the triangle of the second one would start at 12 instead.
        EXPECT_EQ(Lines(szName, "f "), (std::vector<std::string>{"f 5/5/5 6/6/6 7/7/7 ", "f 1/1/1 2/2/2 3/3/3 4/4/4 "}));
        EXPECT_EQ(Lines(szName, "v ").size(), 7u);
    }
    EXPECT_EQ(Lines("tree_LOD2.obj", "v ").front(), "v 2 0 0");
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("tree_LOD3.obj")));

    // The library: ascending ID, packed slots 0 and 1 only, nothing of the regular library's lines.
    EXPECT_EQ(ReadText("tree.mtl"), "# Wavefront Object Material File\n# Generated using Grovanith tools\n\n"
                                    "newmtl Leaf\nmap_bump tree_Bark_Normal.png\nbump tree_Bark_Normal.png -bm 1\n\n\n"
                                    "newmtl Bark\nmap_Kd tree_Bark_Color.png\nmap_bump tree_Bark_Normal.png\n"
                                    "bump tree_Bark_Normal.png -bm 1\n\n\n"
                                    "newmtl Moss\n\n\n"
                                    "newmtl Broken\n\n\n");

    // The side file: one element per packed material, with its maps.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(Path("tree.gvgmat").c_str()));
    const std::string strSide = ReadText("tree.gvgmat");
    EXPECT_NE(strSide.find("<!-- Generated using Grovanith tools -->"), std::string::npos);
    const pugi::xml_node materials = document.child("Materials");
    // Count covers the four materials chosen for the export, while only three elements follow:
    // Broken fails to pack and gets none, though the library still names it.
    EXPECT_EQ(materials.attribute("Count").as_int(), 4);
    EXPECT_STREQ(materials.attribute("Packer").value(), "Standard");
    std::vector<std::string> vecNames;
    for (const pugi::xml_node& material : materials.children("Material"))
        vecNames.push_back(material.attribute("Name").value());
    EXPECT_EQ(vecNames, (std::vector<std::string>{"Leaf", "Bark", "Moss"}));
    const pugi::xml_node bark = materials.find_child_by_attribute("Material", "Name", "Bark");
    EXPECT_EQ(bark.attribute("ID").as_int(), 2);
    EXPECT_EQ(bark.attribute("TwoSided").as_int(), 0);
    // An ordinary material has no Billboard attribute at all; pugixml turns an absent attribute
    // into false.
    EXPECT_FALSE(bark.attribute("Billboard"));
    std::vector<std::string> vecMaps;
    // Each map is folded into "Index:File:ColorR". Absent attributes read as empty text, so a
    // trailing colon means no colour and a double colon means no file.
    for (const pugi::xml_node& map : bark.children("Map"))
        vecMaps.push_back(std::string(map.attribute("Index").value()) + ":" + map.attribute("File").value() + ":" +
                          map.attribute("ColorR").value());
    EXPECT_EQ(vecMaps, (std::vector<std::string>{"0:tree_Bark_Color.png:", "1:tree_Bark_Normal.png:", "2::0.5"}));

    // Progress: the packing from 0 to 1 over the four materials, then the geometry from 0 to 1.
    const std::vector<std::pair<std::string, float>> vecProgress = m_sysApp.GetExportProgress();
    // The order is an opening 0, one report per material at 0, 0.25, 0.5 and 0.75 (entries 1 to
    // 4), the closing 1 at entry 5, then the geometry. The size check keeps the fixed indices
    // below in range.
    ASSERT_GE(vecProgress.size(), 8u);
    EXPECT_EQ(vecProgress[0], (std::pair<std::string, float>{"Packing textures", 0.0f}));
    EXPECT_EQ(vecProgress[4], (std::pair<std::string, float>{"Packing textures", 0.75f}));
    EXPECT_EQ(vecProgress[5], (std::pair<std::string, float>{"Packing textures", 1.0f}));
    EXPECT_EQ(vecProgress[6], (std::pair<std::string, float>{"Exporting geometry", 0.0f}));
    EXPECT_EQ(vecProgress.back(), (std::pair<std::string, float>{"Exporting geometry", 1.0f}));
}

TEST_F(ObjGameExporterTest, TheLevelChoiceSelectsFilesAndMaterials)
{
    {
        CTreeGeometryKit kit(GameSettings(0));
        BuildLevels(kit);
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("highest.obj")));
        EXPECT_TRUE(QFile::exists(m_folder.FilePath("highest.obj")));
        EXPECT_FALSE(QFile::exists(m_folder.FilePath("highest_LOD1.obj")));
    }
    {
        CTreeGeometryKit kit(GameSettings(3));
        BuildLevels(kit);
        // The mark sits in the middle of this name, with "_2" after it, so a test for the name's
        // ending would miss it.
        kit.AddMaterial(9, "Old_Billboard_Mat_2");
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("board.obj")));
        EXPECT_FALSE(QFile::exists(m_folder.FilePath("board_LOD1.obj")));
        // The billboard level's group, and only billboard materials (a name holding the mark anywhere).
        EXPECT_EQ(Lines("board.obj", "g "), std::vector<std::string>{"g tree_Billboard_LOD3SG"});
        // The four ordinary materials drop out. The material made for the export takes the output
        // stem "board", whereas the group above is named after the tree.
        EXPECT_EQ(Lines("board.mtl", "newmtl"),
                  (std::vector<std::string>{"newmtl Old_Billboard_Mat_2", "newmtl board_Billboard_Mat"}));
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(Path("board.gvgmat").c_str()));
        const pugi::xml_node billboard =
            document.child("Materials").find_child_by_attribute("Material", "Name", "board_Billboard_Mat");
        EXPECT_EQ(billboard.attribute("Billboard").as_int(), 1);
        EXPECT_EQ(document.child("Materials").attribute("Count").as_int(), 2);
    }
    {
        CTreeGeometryKit kit(GameSettings(2));
        BuildLevels(kit);
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("all.obj")));
        EXPECT_TRUE(QFile::exists(m_folder.FilePath("all_LOD3.obj")));
        // The four materials of the levels plus the billboard's own.
        EXPECT_EQ(Lines("all.mtl", "newmtl").size(), 5u);
    }
}

TEST_F(ObjGameExporterTest, CancelAndFailuresLeaveNoFilesOfTheExport)
{
    // tree_LOD2.obj is left out on purpose of this list: the loop checks both that older files
    // keep their content and that no new file appears.
    for (const char* szName : {"tree.obj", "tree.mtl", "tree.gvgmat", "tree_LOD1.obj"})
        m_folder.WriteFile(szName, "old");
    // Polls: one per material (four), one before the levels, then the body writer's.
    for (const int nPoll : {1, 4, 5, 6, 8, 12})
    {
        // Polls 1 and 4 stop at the first and last material, 5 just before the levels, and 6, 8
        // and 12 while level files are being written.
        SCOPED_TRACE(nPoll);
        m_sysApp.Clear();
        m_sysApp.CancelExportFromPoll(nPoll);
        CTreeGeometryKit kit(GameSettings(1));
        BuildLevels(kit);
        EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("tree.obj")));
        for (const char* szName : {"tree.obj", "tree.mtl", "tree.gvgmat", "tree_LOD1.obj"})
            EXPECT_EQ(ReadText(szName), "old") << szName;
        EXPECT_FALSE(QFile::exists(m_folder.FilePath("tree_LOD2.obj")));
    }
    m_sysApp.Clear();
    // Exactly the four older files remain, so no temporary file has been left behind either.
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files).size(), 4);

    CTreeGeometryKit kit(GameSettings(1));
    BuildLevels(kit);
    // The folder "missing" does not exist, so the target cannot be created.
    EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("missing/tree.obj")));

    // A level file that cannot be made ends the levels: the ones before it are written. The stem is as long as
    // a file name allows for "<stem>.obj" and its temporary, but not for "<stem>_LOD1.obj".
    const std::string strStem(240, 's');
    // The names are 244 and 249 characters long. Where a name may have 255 bytes both would fit by
    // themselves; it is the longer name of the temporary that goes over for the second level.
    CTreeGeometryKit blocked(GameSettings(1));
    BuildLevels(blocked);
    EXPECT_FALSE(Exporter().Export(&blocked.Geometry(), m_folder.FilePathUtf8(QString::fromStdString(strStem + ".obj"))));
    // Unlike a cancel, this failure keeps what was finished: the first level, the library and the
    // side file stay although Export answers false.
    EXPECT_TRUE(QFile::exists(m_folder.FilePath(QString::fromStdString(strStem + ".obj"))));
    EXPECT_TRUE(QFile::exists(m_folder.FilePath(QString::fromStdString(strStem + ".mtl"))));
    EXPECT_TRUE(QFile::exists(m_folder.FilePath(QString::fromStdString(strStem + ".gvgmat"))));
    EXPECT_NE(m_sysApp.GetPrintedText().find("_LOD1.obj"), std::string::npos);

    // No billboard level could be made: nothing is written.
    CTreeGeometryKit billboard(GameSettings(3));
    BuildLevels(billboard);
    // With level choice 3 the billboard is the only level, so nothing is left to export once it
    // cannot be rendered.
    billboard.Packer().m_bRendersBillboards = false;
    EXPECT_FALSE(Exporter().Export(&billboard.Geometry(), Path("nobillboard.obj")));
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("nobillboard.obj")));
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("nobillboard.mtl")));
}

TEST_F(ObjGameExporterTest, AnExternalReaderReadsEveryLevel)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";
    CTreeGeometryKit kit(GameSettings(1));
    BuildLevels(kit);
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("tree.obj")));
    for (const char* szName : {"tree.obj", "tree_LOD1.obj", "tree_LOD2.obj"})
    {
        SCOPED_TRACE(szName);
        const SAssimpReport sReport = ReadWithAssimp(strAssimp, m_folder.FilePath(szName));
        // The counts mean nothing unless assimp ran, so this check ends the test while the ones
        // below merely record a failure.
        ASSERT_TRUE(sReport.bRan) << sReport.strText;
        // One mesh per material; corners counted per face (a quad and a triangle).
        EXPECT_EQ(sReport.nMeshes, 2) << sReport.strText;
        // Four corners of the quad plus three of the triangle.
        EXPECT_EQ(sReport.nVertices, 7) << sReport.strText;
        EXPECT_EQ(sReport.nFaces, 2) << sReport.strText;
    }
}
} // namespace
