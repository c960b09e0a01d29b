// A user opens a model with a branch mesh generator and a mesh converter under it, selects the converter in the
// generation editor and finds its rows: no fixed-region rows, the aspect ratio greyed until the region mode asks
// for it, and the top tiling rows greyed once the blend comes from above. Saved through the program and opened
// again, the converter keeps its three dots.
#include <GL/glew.h>

#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolboxItem.h"
#include "property_pane/StiProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QComboBox>
#include <QOpenGLWidget>
#include <QFile>
#include <QTest>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

using ConversionToolsJourney = CJourneyTest;

namespace
{
const OxaVec3 c_vecTop(0.5f, -0.25f, 7.5f);
const OxaVec3 c_vecBottom(0.0f, 0.125f, 1.5f);
const OxaVec3 c_vecCustom(0.75f, 0.0f, 3.25f);

QString JourneyFolder()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/conversion-tools-model";
    QDir().mkpath(strFolder);
    return strFolder;
}

CGenerator* FindConversionGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsConversionToolsType())
            return pGenerator;
    return nullptr;
}

CConversionToolsNode* OnlyConverter(CTreeModel& model)
{
    return CSampleTreeKit::OnlyNode<CConversionToolsNode>(FindConversionGenerator(model));
}

// A trunk with a branch mesh generator of one node on it and a mesh converter under that, its dots moved.
QString WriteConversionModel()
{
    const QString strPath = QFileInfo(JourneyFolder() + "/conversion.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit tree(SSampleTreeRecipe::Trunk(), document.GetModel());
    CTreeModel& model = document.GetModel();
    CGenerator* pMeshes = tree.AddChildGenerator("BranchMesh", tree.Trunk(), 2, 1);
    tree.AddChildGenerator("Conversion-Tools", pMeshes, 3, 1);
    EXPECT_TRUE(tree.GetErrors().empty());
    tree.ComputeSynchronously();
    CConversionToolsNode* pNode = OnlyConverter(model);
    EXPECT_NE(pNode, nullptr) << "the converter made no node";
    if (pNode != nullptr)
    {
        pNode->m_vecRegionTop = c_vecTop;
        pNode->m_vecRegionBottom = c_vecBottom;
        pNode->m_vecCustomPoint = c_vecCustom;
    }
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

// The pane's row of a property path; null when the pane shows none.
CStiProperty* Row(CPropertyBar& pane, const char* szPath)
{
    const auto it = pane.m_mapRows.find(szPath);
    return it != pane.m_mapRows.end() ? qobject_cast<CStiProperty*>(it->second) : nullptr;
}

// Whether the pane has the row (it may lie below the pane's visible part) and its control takes input.
bool RowShownEnabled(CPropertyBar& pane, const char* szPath)
{
    CStiProperty* pRow = Row(pane, szPath);
    return pRow != nullptr && pRow->m_pWidget != nullptr && pRow->m_pWidget->isEnabled();
}

bool RowShownGreyed(CPropertyBar& pane, const char* szPath)
{
    CStiProperty* pRow = Row(pane, szPath);
    return pRow != nullptr && pRow->m_pWidget != nullptr && !pRow->m_pWidget->isEnabled();
}

// Picks the item of the row's combo as a user does: the combo's current item changes to it.
bool ChooseItem(CPropertyBar& pane, const char* szPath, const QString& strItem)
{
    CStiProperty* pRow = Row(pane, szPath);
    auto* pCombo = pRow != nullptr ? qobject_cast<QComboBox*>(pRow->m_pWidget) : nullptr;
    if (pCombo == nullptr)
        return false;
    const int nItem = pCombo->findText(strItem);
    if (nItem < 0)
        return false;
    pCombo->setCurrentIndex(nItem);
    return true;
}
} // namespace

TEST_F(ConversionToolsJourney, TheConverterRowsFollowTheModeAndTheBlendSource)
{
    const QString strModel = WriteConversionModel();
    Main().SetFileChooser([strModel](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strModel}; });
    Main().actionOpen->trigger();
    ASSERT_NE(ActiveTreeWindow(), nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    SaveStep("1-opened", GrabWindow());

    CGenerator* pConverters = FindConversionGenerator(ActiveModel());
    ASSERT_NE(pConverters, nullptr);
    CConversionToolsNode* pNode = OnlyConverter(ActiveModel());
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->m_vecRegionTop, c_vecTop);

    // The converter's box in the generation editor, clicked: the pane shows its rows.
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    const std::optional<QPoint> ptBox = PointAtGenerator(pConverters, false);
    ASSERT_TRUE(ptBox.has_value()) << "the converter's box was not found under the mouse";
    Click(pEditor->m_pwGL, *ptBox);
    ASSERT_TRUE(QTest::qWaitFor([pConverters] { return pConverters->IsSelected(); }, 5000));
    auto* pPane = Main().findChild<CPropertyBar*>();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return Row(*pPane, "Region:Mode") != nullptr; }, 5000));
    Pause(200);
    const QImage imageFree = GrabWindow();
    SaveStep("2-converter-selected", imageFree);
    // Where the aspect ratio's field is drawn: greyed now, drawn otherwise once it takes input.
    CStiProperty* pAspectRow = Row(*pPane, "Region:Aspect ratio");
    ASSERT_NE(pAspectRow, nullptr);
    ASSERT_NE(pAspectRow->m_pWidget, nullptr);
    const QRect rectAspect(pAspectRow->m_pWidget->mapTo(&Main(), QPoint(0, 0)), pAspectRow->m_pWidget->size());
    ASSERT_TRUE(imageFree.rect().contains(rectAspect));
    for (const char* szFixed : {"Region:Fixed:Enabled", "Region:Fixed:Mode", "Region:Fixed:Aspect ratio",
                                "Region:Fixed:Distance"})
        EXPECT_TRUE(Row(*pPane, szFixed) == nullptr || !Row(*pPane, szFixed)->m_pWidget->isVisible()) << szFixed;
    EXPECT_TRUE(RowShownGreyed(*pPane, "Region:Aspect ratio"));
    EXPECT_TRUE(RowShownEnabled(*pPane, "Region:Tiling:Top:Stretch"));
    // The bottom rows lie below the pane's fold: their properties say how they show.
    OxaProperty* pBottomStretch = pConverters->FindProperty("Region:Tiling:Bottom:Stretch");
    ASSERT_NE(pBottomStretch, nullptr);
    EXPECT_FALSE(pBottomStretch->IsEnabled());

    // "Aspect ratio restricted" makes the aspect ratio editable.
    ASSERT_TRUE(ChooseItem(*pPane, "Region:Mode", "Aspect ratio restricted"));
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return RowShownEnabled(*pPane, "Region:Aspect ratio"); }, 5000));
    Pause(200);
    const QImage imageRestricted = GrabWindow();
    SaveStep("3-aspect-ratio-restricted", imageRestricted);
    EXPECT_GT(CountChangedPixels(imageFree.copy(rectAspect), imageRestricted.copy(rectAspect)), 20);

    // The blend from above greys the top tiling rows and frees the bottom ones.
    ASSERT_TRUE(ChooseItem(*pPane, "Region:Tiling:Blend source", "From above"));
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return RowShownGreyed(*pPane, "Region:Tiling:Top:Stretch"); }, 5000));
    EXPECT_TRUE(pBottomStretch->IsEnabled());
    EXPECT_TRUE(RowShownGreyed(*pPane, "Region:Tiling:Top:Repeat"));
    SaveStep("4-blend-from-above", GrabWindow());

    // Saved through the program and opened again: the dots are as they were.
    const QString strSaved = QFileInfo(JourneyFolder() + "/conversion-saved.gvm").absoluteFilePath();
    QFile::remove(strSaved);
    Main().SetFileChooser([strSaved](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                     const QString&) { return QStringList{strSaved}; });
    Main().SlotSaveAs();
    ASSERT_TRUE(QTest::qWaitFor([strSaved] { return QFileInfo::exists(strSaved); }, 10000));
    Main().actionOpen->trigger();
    ASSERT_TRUE(WaitUntilSettled());
    CConversionToolsNode* pReopened = OnlyConverter(ActiveModel());
    ASSERT_NE(pReopened, nullptr);
    EXPECT_NE(pReopened, pNode);
    EXPECT_EQ(pReopened->m_vecRegionTop, c_vecTop);
    EXPECT_EQ(pReopened->m_vecRegionBottom, c_vecBottom);
    EXPECT_EQ(pReopened->m_vecCustomPoint, c_vecCustom);
    CGenerator* pReopenedGenerator = FindConversionGenerator(ActiveModel());
    ASSERT_NE(pReopenedGenerator, nullptr);
    OxaProperty* pSource = pReopenedGenerator->FindProperty("Region:Tiling:Blend source");
    ASSERT_NE(pSource, nullptr);
    EXPECT_EQ(pSource->GetClampedInt(), CConversionToolsNode::eBlendFromAbove);
    SaveStep("5-reopened", GrabWindow());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
