// The atlas maker's model file shows the atlas it wrote: its one material takes the atlas image as its colour and
// as its opacity (read from the image's alpha), every further map the render wrote beside the atlas under its
// suffix, and keeps what it took over from the first material where no image was written; with "GVM file" its UV
// areas hold their cells' corners.
#include "SampleTreeShellFixture.h"
#include "export_dialog/AtlasMakerDialog.h"
#include "export_dialog/AtlasPreview.h"
#include "geometry/TreeGeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>

namespace
{
using AtlasMaterialImagesTest = CSampleTreeShellTest;
} // namespace

TEST_F(AtlasMaterialImagesTest, TheAtlasMaterialNamesTheImagesTheRenderWrote)
{
    m_pDialog = std::make_unique<CAtlasMakerDialog>();
    CAtlasMakerDialog& dialog = *m_pDialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !dialog.m_pAtlasPreview->m_mapEntries.empty(); }, 30000));
    for (CAtlasMaterialChildWidget* pRow : dialog.m_vecRows)
        pRow->m_pUpdateCutouts->setChecked(false);
    const QString strImage = m_folder.FilePath("trees/leaves.png");
    m_listChosen.append(QStringList{strImage});
    m_listAnswers = {MessageBoxFlags::c_nNo}; // the atlas tree is not opened
    dialog.Export();
    ASSERT_FALSE(dialog.isVisible());
    ASSERT_TRUE(QFileInfo::exists(strImage));

    CTreeWindow atlas;
    atlas.AddDisplayObject(&atlas.GetModel());
    ASSERT_TRUE(atlas.OpenModelFile(m_folder.FilePathUtf8("trees/leaves.gvm"), true));
    const CAssets& assets = atlas.GetTreeModel().GetAssets();
    ASSERT_EQ(assets.m_asMaterials.size(), 1u);
    const CAssets::SMaterial& material = assets.m_asMaterials.front();
    EXPECT_EQ(material.Name, "leaves");
    for (const int nChannel : {int(eChannelColor), int(eChannelOpacity)})
    {
        const SMaterialMap& map = material.Maps[size_t(nChannel)];
        EXPECT_EQ(QFileInfo(QString::fromStdString(map.TexFilename)).fileName(), QStringLiteral("leaves.png"))
            << nChannel;
        EXPECT_TRUE(map.TexEnabled) << nChannel;
    }
    EXPECT_EQ(material.Maps[size_t(eChannelOpacity)].TexSource, 4); // the image's alpha
    EXPECT_NE(material.Maps[size_t(eChannelColor)].TexSource, 4);
    const std::pair<int, const char*> aFurther[] = {{eChannelNormal, "leaves_Normal.png"},
                                                    {eChannelGloss, "leaves_Gloss.png"},
                                                    {eChannelSpecular, "leaves_Specular.png"},
                                                    {eChannelSubsurfaceColor, "leaves_SubsurfaceColor.png"}};
    int nWritten = 0;
    for (const auto& [nChannel, szFile] : aFurther)
    {
        const bool bWritten = QFileInfo::exists(m_folder.FilePath(QStringLiteral("trees/") + szFile));
        nWritten += bWritten ? 1 : 0;
        const QString strNamed =
            QFileInfo(QString::fromStdString(material.Maps[size_t(nChannel)].TexFilename)).fileName();
        EXPECT_EQ(strNamed == QString::fromLatin1(szFile), bWritten) << szFile << " named " << strNamed.toStdString();
    }
    EXPECT_GT(nWritten, 0); // the sample's materials have maps beyond colour and opacity
}

// "GVM file" with two rows making UV areas: each area of the atlas material holds the four corners of its
// material's cell, in order, as the render placed it.
TEST_F(AtlasMaterialImagesTest, EachUvAreaHoldsItsCellsFourCorners)
{
    m_pDialog = std::make_unique<CAtlasMakerDialog>();
    CAtlasMakerDialog& dialog = *m_pDialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !dialog.m_pAtlasPreview->m_mapEntries.empty(); }, 30000));
    ASSERT_GE(dialog.m_vecRows.size(), 2u);
    for (size_t i = 0; i < dialog.m_vecRows.size(); ++i)
    {
        dialog.m_vecRows[i]->m_pBox->setChecked(i < 2);
        dialog.m_vecRows[i]->m_pUVArea->setChecked(i < 2);
        dialog.m_vecRows[i]->m_pUpdateCutouts->setChecked(false);
    }
    dialog.RecomputeAtlas();
    m_listChosen.append(QStringList{m_folder.FilePath("trees/areas.png")});
    m_listAnswers = {MessageBoxFlags::c_nNo};
    dialog.Export();
    ASSERT_FALSE(dialog.isVisible());

    CTreeWindow atlas;
    atlas.AddDisplayObject(&atlas.GetModel());
    ASSERT_TRUE(atlas.OpenModelFile(m_folder.FilePathUtf8("trees/areas.gvm"), true));
    const CAssets::SMaterial& material = atlas.GetTreeModel().GetAssets().m_asMaterials.front();
    ASSERT_EQ(material.UVAreas.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const SUnwrapEntry* pEntry = nullptr;
        for (const auto& [key, entry] : dialog.m_pAtlasPreview->m_mapEntries)
            if (key.MaterialID == dialog.m_vecMaterials[i].ID)
                pEntry = &entry;
        ASSERT_NE(pEntry, nullptr);
        float afExpected[8] = {};
        CAtlasMakerDialog::UvAreaCorners(*pEntry, afExpected);
        const auto& area = material.UVAreas[i];
        EXPECT_EQ(area.Name, dialog.m_vecMaterials[i].Name);
        const float afSeen[8] = {area.Corner0X, area.Corner0Y, area.Corner1X, area.Corner1Y,
                                 area.Corner2X, area.Corner2Y, area.Corner3X, area.Corner3Y};
        for (int k = 0; k < 8; ++k)
            EXPECT_FLOAT_EQ(afSeen[k], afExpected[k]) << k;
    }
}
