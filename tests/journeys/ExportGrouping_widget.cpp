// A user exports the bundled sample tree to OBJ from File > Export mesh... twice: as the dialog opens, grouped by
// hierarchy, the file holds one group per node of the tree (the trunk, each branch by its generator's name
// counted up, the leaves); with "Grouping:By" switched to "Geometry type" in the options, one group per kind.
#include "JourneyFixture.h"
#include "ModalAnswers.h"
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportOptionTable.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <string>

namespace
{
bool IsGroupingLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}

// The options' "Grouping:By" button of that choice; null when the dialog shows none.
QRadioButton* GroupingButton(CCombinedExportDialog& dialog, const QString& strChoice)
{
    const QStringList listChoices = {"Hierarchy", "Material", "Geometry type", "Generator"};
    for (QRadioButton* pButton : dialog.findChildren<QRadioButton*>())
        if (pButton->isVisible() && pButton->text() == strChoice && listChoices.contains(strChoice))
            return pButton;
    return nullptr;
}

// The "Grouping:By" choice the dialog shows checked; empty when none is.
QString CheckedGrouping(CCombinedExportDialog& dialog)
{
    for (const char* szChoice : {"Hierarchy", "Material", "Geometry type", "Generator"})
        if (QRadioButton* pButton = GroupingButton(dialog, szChoice); pButton != nullptr && pButton->isChecked())
            return szChoice;
    return {};
}

// The OBJ file's group names, each with the number of its "g" lines.
std::map<std::string, int> ObjGroups(const QString& strPath)
{
    std::map<std::string, int> mapGroups;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return mapGroups;
    while (!file.atEnd())
    {
        const QByteArray aLine = file.readLine().trimmed();
        if (aLine.startsWith("g "))
            ++mapGroups[aLine.mid(2).toStdString()];
    }
    return mapGroups;
}
} // namespace

class CExportGroupingJourney : public CJourneyTest
{
    protected:
        // File > Export mesh... to the OBJ target; with strGrouping the user picks that "Grouping:By" entry first.
        // The grouping the dialog showed.
        QString ExportObj(const QString& strTarget, const QString& strGrouping, const char* szStep)
        {
            QString strShown;
            bool bSeen = false;
            WhenModalOpens<CCombinedExportDialog>([&](CCombinedExportDialog* pDialog) {
                bSeen = true;
                const int nType = pDialog->m_pFileType->findText(QStringLiteral("(*.obj)"), Qt::MatchEndsWith);
                ASSERT_GE(nType, 0);
                pDialog->m_pFileType->setCurrentIndex(nType);
                Pause(300);
                // The grouping buttons are among the first options: the user scrolls to them.
                QWidget* pControl = nullptr;
                EXPECT_TRUE(ScrollToControl(*pDialog->m_pToolbox, pControl, [&]() -> QWidget* {
                    return GroupingButton(*pDialog, QStringLiteral("Hierarchy"));
                })) << "no grouping row for OBJ";
                strShown = CheckedGrouping(*pDialog);
                if (QRadioButton* pButton = strGrouping.isEmpty() ? nullptr : GroupingButton(*pDialog, strGrouping))
                {
                    QTest::mouseClick(pButton, Qt::LeftButton, {}, QPoint(6, pButton->height() / 2));
                    EXPECT_TRUE(QTest::qWaitFor([&] { return CheckedGrouping(*pDialog) == strGrouping; }, 5000))
                        << CheckedGrouping(*pDialog).toStdString();
                    EXPECT_EQ(pDialog->GetOption(eOptGrouping)->GetStoredClampedInt(),
                              QStringList({"Hierarchy", "Material", "Geometry type", "Generator"}).indexOf(strGrouping));
                }
                else
                    EXPECT_TRUE(strGrouping.isEmpty()) << "no button " << strGrouping.toStdString();
                SaveStep(szStep, pDialog->grab().toImage());
                ChooseFiles({strTarget});
                pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
            });
            Main().actionExport->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return bSeen && QApplication::activeModalWidget() == nullptr; }, 60000))
                << "File > Export mesh... opened no export dialog";
            return strShown;
        }
};

TEST_F(CExportGroupingJourney, HierarchyGivesOneGroupPerNodeAndGeometryTypeOnePerKind)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    const QImage before = GrabView();
    SaveStep("1-sample", before);
    EXPECT_GT(CountPixelsWhere(before, IsGroupingLeafGreen), 500);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const CTreeModel& model = ActiveModel();
    size_t nBranches = 0;
    size_t nLeaves = 0;
    for (const CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator->GetName() == "Branches")
            nBranches += pGenerator->m_vecNodes.size();
        else if (pGenerator->GetName() == "Leaves")
            nLeaves += pGenerator->m_vecNodes.size();
    }
    ASSERT_GE(nBranches, 2u);

    const QString strNodes = folder.filePath("nodes.obj");
    EXPECT_EQ(ExportObj(strNodes, {}, "2-dialog-hierarchy"), QStringLiteral("Hierarchy"));
    ASSERT_TRUE(QFileInfo::exists(strNodes));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage afterNodes = GrabWindow();
    SaveStep("3-after-hierarchy", afterNodes);
    EXPECT_GT(CountPixelsWhere(afterNodes, IsGroupingLeafGreen), 500);
    const std::map<std::string, int> mapNodes = ObjGroups(strNodes);
    EXPECT_EQ(mapNodes.count("TrunkSG"), 1u);
    // One group per branch, named after the generator and counted up; the leaves below each branch are
    // named the same way among their siblings.
    EXPECT_EQ(mapNodes.count("BranchesSG"), 1u);
    EXPECT_EQ(mapNodes.count("Branches_" + std::to_string(nBranches) + "SG"), 1u);
    EXPECT_EQ(mapNodes.count("Branches_" + std::to_string(nBranches + 1) + "SG"), 0u);
    int nGroups = 0;
    for (const auto& [strName, nCount] : mapNodes)
        nGroups += nCount;
    // The trunk, the branches, the leaves, and the caps on the trunk's and the branches' tips.
    EXPECT_EQ(size_t(nGroups), 1 + nBranches + nLeaves + 1 + nBranches);

    const QString strKinds = folder.filePath("kinds.obj");
    ExportObj(strKinds, QStringLiteral("Geometry type"), "4-dialog-geometry-type");
    ASSERT_TRUE(QFileInfo::exists(strKinds));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("5-after-geometry-type", GrabWindow());
    EXPECT_EQ(ObjGroups(strKinds), (std::map<std::string, int>{{"BranchesSG", 1}, {"CapsSG", 1}, {"LeavesSG", 1}}));
}
