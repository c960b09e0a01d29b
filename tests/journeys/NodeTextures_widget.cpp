// A user opens a model whose trunk carries a Band stitch with File > Open, selects the stitch generator in the
// generation editor and presses the "Generate textures..." row in the "Properties" dock; the save question
// answered with "band.png", the band's maps are written beside it as PNG images whose band texels are opaque,
// and the program is idle again afterwards.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "StitchedTrunk.h"
#include "assets/Assets.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StitchNode/StitchNode.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolboxItem.h"
#include "shell/mainwindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

using NodeTexturesJourney = CJourneyTest;

namespace
{
// The stitched trunk of the test kit with a Band stitch, its branch and trunk on library materials of their own
// (a flat colour each) and the band's smallest texture size, which keeps the render short on a software
// rasteriser.
bool WriteBandedModel(const std::string& strPath, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    const SStitchedTrunk sTrunk = AddTrunkStitch(kit, CStitchNode::eStyleBand, 0.0f);
    if (sTrunk.m_pStitches != nullptr)
    {
        // The branch green, the trunk brown: the band's maps show what the stitch drew from.
        const auto colour = [&](int32_t nId, float r, float g, float b) {
            if (CAssets::SMaterial* pMaterial = document.GetModel().GetAssets().FindMaterial(nId))
            {
                pMaterial->Maps[0].ColorX = r;
                pMaterial->Maps[0].ColorY = g;
                pMaterial->Maps[0].ColorZ = b;
            }
        };
        colour(kit.AddBranchMaterial(sTrunk.m_pChildren, "twig", {}), 0.1f, 0.7f, 0.1f);
        colour(kit.AddBranchMaterial(kit.Trunk(), "bark", {}), 0.5f, 0.3f, 0.1f);
        kit.Set(sTrunk.m_pStitches, "Band Region:Band Material:Texture size", 3.0f);
    }
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (sTrunk.m_pStitches == nullptr || !strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

int OpaqueTexels(const QImage& image)
{
    int nOpaque = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            nOpaque += qAlpha(argb.pixel(x, y)) == 255 ? 1 : 0;
    return nOpaque;
}
} // namespace

TEST_F(NodeTexturesJourney, GenerateTexturesWritesTheBandsMaps)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/node-textures";
    QDir(strFolder).removeRecursively();
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/banded.gvm").absoluteFilePath();
    std::string strError;
    ASSERT_TRUE(WriteBandedModel(strModel.toStdString(), strError)) << strError;
    ASSERT_NE(OpenModelFile(strModel), nullptr);
    SaveStep("1-opened", GrabWindow());

    CGenerator* pStitches = FindStitchGenerator(ActiveModel());
    ASSERT_NE(pStitches, nullptr);
    ASSERT_EQ(pStitches->m_vecNodes.size(), 1u);
    auto* pStitch = dynamic_cast<CStitchNode*>(pStitches->m_vecNodes.front());
    ASSERT_NE(pStitch, nullptr);
    ASSERT_GT(pStitch->m_lod0.m_skinBand.m_uiNumIndices, 0u) << "the band has no geometry";

    ASSERT_TRUE(SelectGeneratorInEditor(pStitches));
    ASSERT_TRUE(WaitUntilSettled());

    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    for (QAbstractButton* pButton : pPane->m_pTabGroup->buttons())
        if (pButton->isVisible() && pButton->text().trimmed() == "All")
            pButton->click();
    const auto generateButton = [&]() -> QWidget* {
        for (const auto& [strPath, pItem] : pPane->m_mapRows)
            if (strPath.ends_with("Band Material:Generate textures..."))
                if (pItem != nullptr && pItem->m_pWidget != nullptr)
                    return pItem->m_pWidget;
        return nullptr;
    };
    pPane->ShowProperty("Band:Band Material:Generate textures...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return generateButton() != nullptr; }, 10000)) << "no Generate textures row";
    QWidget* pControl = nullptr;
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, generateButton));
    SaveStep("2-band-rows", GrabWindow());

    const QString strImage = QFileInfo(strFolder + "/band.png").absoluteFilePath();
    ChooseFiles({strImage});
    auto* pButton = qobject_cast<QAbstractButton*>(pControl);
    if (pButton != nullptr)
        pButton->click();
    else
        Click(pControl, pControl->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(strImage); }, 120000)) << "no band.png";
    EXPECT_FALSE(Main().IsBusy());
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-generated", GrabWindow());

    for (const char* szMap : {"band.png", "band_Normal.png", "band_Gloss.png"})
    {
        const QImage image(strFolder + "/" + szMap);
        ASSERT_FALSE(image.isNull()) << szMap;
        EXPECT_EQ(image.width(), 512) << szMap;
        EXPECT_GT(OpaqueTexels(image), image.width() * image.height() / 4) << szMap;
        SaveStep((std::string("4-") + szMap).c_str(), image);
    }
    // The colour map holds the branch material's green, which the band was drawn from.
    const QImage colour(strImage);
    const int nGreen = CountPixelsWhere(colour, [](QRgb c) {
        return qAlpha(c) == 255 && qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 60;
    });
    EXPECT_GT(nGreen, colour.width() * colour.height() / 10);
    EXPECT_TRUE(m_vecBoxTexts.empty()) << m_vecBoxTexts.front().toStdString();
}
