// A user looks at the material pane's pictures on the bundled sample tree: with "Leaf" chosen in the "Materials"
// dock the material preview shows the leaf on the sample mesh (leaf-green pixels), and the map slots show their
// maps: the Color map's button holds the leaf texture, not an empty grey box.
#include "JourneyFixture.h"
#include "asset_panes/AssetMaterialPane.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OpenGLPushButton.h"
#include "model/TreeModel.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"

#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using MaterialPreviewsJourney = CJourneyTest;

namespace
{
QAction* WindowEntry(MainWindow& main, const QString& strText)
{
    for (QAction* pAction : main.menuWindow->actions())
        if (pAction->text().remove('&') == strText)
            return pAction;
    return nullptr;
}

bool IsPreviewLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > 50 && qGreen(rgb) > qRed(rgb) + 12 && qGreen(rgb) > qBlue(rgb) + 12;
}

// Neither the background (56) nor the checker (76) nor any other grey.
bool IsColoured(QRgb rgb)
{
    return std::abs(qRed(rgb) - qGreen(rgb)) > 12 || std::abs(qGreen(rgb) - qBlue(rgb)) > 12;
}
} // namespace

TEST_F(MaterialPreviewsJourney, LeafOnTheSampleMeshAndItsColorMapSlot)
{
    ASSERT_NE(nullptr, OpenSample("sample_tree.gvm"));
    CTreeModel& model = ActiveModel();
    CAssetMaterialPane* pPane = Main().GetMaterialPane();
    ASSERT_NE(pPane, nullptr);
    QAction* pEntry = WindowEntry(Main(), "Materials");
    ASSERT_NE(pEntry, nullptr);
    if (!pEntry->isChecked())
        pEntry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible() && pPane->GetAssets() == &model.GetAssets(); }, 10000));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("1-materials-dock", GrabWindow());

    // "Leaf" chosen in the dock.
    const int nLeaf = pPane->m_pwNameCombo->findText("Leaf");
    ASSERT_GE(nLeaf, 0);
    pPane->m_pwNameCombo->setCurrentIndex(nLeaf);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pPane->GetCurrentMaterial() != nullptr && pPane->GetCurrentMaterial()->Name == "Leaf"; }, 5000));
    const CAssets::SMaterial* pLeaf = pPane->GetCurrentMaterial();
    EXPECT_EQ(pPane->m_pwPreview->m_pData, pLeaf);
    EXPECT_EQ(pPane->m_pwPreview->m_eMode, COpenGLPreview::eMaterial);

    // The material preview: the leaf on the sample mesh.
    QImage preview;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            preview = pPane->m_pwPreview->grabFramebuffer();
            return CountPixelsWhere(preview, IsPreviewLeafGreen) > preview.width() * preview.height() / 20;
        },
        20000))
        << CountPixelsWhere(preview, IsPreviewLeafGreen) << " leaf-green pixels of " << preview.width() * preview.height();
    SaveStep("2-leaf-preview", preview);
    SaveStep("3-leaf-pane", GrabWindow());

    // The Color map's slot shows the leaf texture.
    COpenGLPushButton* pColorSlot = pPane->m_apMapTextures[0];
    ASSERT_TRUE(pLeaf->Maps[0].TexEnabled);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pColorSlot->IsPreviewShown() && pColorSlot->m_pPreview->isValid(); }, 10000));
    EXPECT_EQ(pColorSlot->m_pPreview->m_pData, pLeaf);
    EXPECT_EQ(pColorSlot->m_pPreview->m_eMode, COpenGLPreview::eMaterialMap);
    QImage slot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            slot = pColorSlot->m_pPreview->grabFramebuffer();
            return CountPixelsWhere(slot, IsColoured) > slot.width() * slot.height() / 10;
        },
        20000))
        << CountPixelsWhere(slot, IsColoured) << " coloured pixels of " << slot.width() * slot.height();
    EXPECT_GT(CountPixelsWhere(slot, IsPreviewLeafGreen), 0);
    SaveStep("4-color-map-slot", slot);
    // The map's enable switch sits on the face's top-left corner and leaves most of the picture in view.
    const QToolButton* pEnabled = pPane->m_apMapEnabled[0];
    EXPECT_EQ(pEnabled->pos(), pColorSlot->pos());
    EXPECT_LT(pEnabled->width() * pEnabled->height() * 4, pColorSlot->width() * pColorSlot->height())
        << pEnabled->width() << " x " << pEnabled->height() << " over " << pColorSlot->width() << " x "
        << pColorSlot->height();

    // A slot of a disabled map shows no picture.
    for (int nMap = 0; nMap < 12; ++nMap)
        if (!pLeaf->Maps[nMap].TexEnabled)
        {
            EXPECT_FALSE(pPane->m_apMapTextures[static_cast<size_t>(nMap)]->IsPreviewShown()) << "map " << nMap;
            break;
        }
}
