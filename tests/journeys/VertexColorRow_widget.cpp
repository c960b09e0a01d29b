// A user sets what the exported vertex colour carries: File > Export mesh... (Ctrl+E), a file type that includes it,
// the "Include:Vertex color" row's button opens "Edit Vertex Color" showing Red, Green, Blue and 1.0; "AO" for red
// changes the row's text and the export settings carry the ambient occlusion (6) in red.
#include "JourneyFixture.h"
#include "ModalAnswers.h"
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportOptionTable.h"
#include "export_dialog/VertexColorPacking.h"
#include "geometry/ExportSettings.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiSimpleRows.h"
#include "shell/mainwindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace
{
// The two helpers are static and get everything they work on as arguments, so the modal callback
// in the test can call them with just the dialog's widgets.
class VertexColorRowJourney : public CJourneyTest
{
    protected:
        // The toolbox's button row of the option; null when it shows none.
        static CStiButton* OptionButtonRow(const CScrollableToolbox& toolbox, const OxaProperty* pOption)
        {
            // The lambda calls itself for nested items, so it needs a named type: with auto it
            // could not refer to itself in its own body. Capturing by reference is enough because
            // it runs only before this function returns.
            std::function<CStiButton*(const QList<CScrollableToolboxItem*>&)> find =
                [&](const QList<CScrollableToolboxItem*>& lstItems) -> CStiButton* {
                for (CScrollableToolboxItem* pItem : lstItems)
                {
                    // A row matches by the address of its first property, not by its text; the
                    // emptiness test has to come before front().
                    if (auto* pRow = qobject_cast<CStiButton*>(pItem))
                        if (!pRow->m_vecProperties.empty() && pRow->m_vecProperties.front() == pOption)
                            return pRow;
                    // Depth first: an item's own sub-items are searched before its next sibling,
                    // so rows inside nested groups are found too.
                    if (CStiButton* pFound = find(pItem->m_lstSubItems))
                        return pFound;
                }
                return nullptr;
            };
            return find(toolbox.GetItems());
        }
        static void ClickComboEntry(QComboBox& combo, const QString& strEntry)
        {
            // The order matters: the list is opened first, then scrolled, and only then is the
            // entry's rectangle read, since scrolling moves it within the viewport. The entry must
            // exist, because findText gives -1 for an unknown text and the index is then invalid.
            combo.showPopup();
            QAbstractItemView* pList = combo.view();
            const QModelIndex index = pList->model()->index(combo.findText(strEntry), 0);
            pList->scrollTo(index);
            QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualRect(index).center());
        }
};

TEST_F(VertexColorRowJourney, AmbientOcclusionInRedReachesTheRowAndTheExportSettings)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    bool bDialogSeen = false;
    // Registered before the key press below, so that it is in place when the dialog opens. It
    // captures the test's locals by reference, which the wait at the end keeps alive meanwhile.
    WhenModalOpens<CCombinedExportDialog>([&](CCombinedExportDialog* pDialog) {
        bDialogSeen = true;
        OxaProperty* pOption = pDialog->GetOption(eOptIncludeVertexColor);
        // The user picks the first file type, of either mode, whose options include the vertex colour.
        for (QPushButton* pMode : {pDialog->m_pVFX, pDialog->m_pGame})
        {
            // Tested before the click, so a row that already shows leaves mode and file type as
            // they are. It also ends the search when the first mode had a fitting type.
            if (OptionButtonRow(*pDialog->m_pToolbox, pOption) != nullptr)
                break;
            pMode->click();
            Pause(300);
            // The row is looked for again after each change and its pause, so the loop stops with
            // the fitting type still selected.
            for (int i = 0;
                 i < pDialog->m_pFileType->count() && OptionButtonRow(*pDialog->m_pToolbox, pOption) == nullptr; ++i)
            {
                pDialog->m_pFileType->setCurrentIndex(i);
                Pause(200);
            }
        }
        SaveStep("0-file-type", pDialog->grab().toImage());
        QWidget* pControl = nullptr;
        EXPECT_TRUE(ScrollToControl(*pDialog->m_pToolbox, pControl, [&]() -> QWidget* {
            CStiButton* pRow = OptionButtonRow(*pDialog->m_pToolbox, pOption);
            return pRow != nullptr ? pRow->m_pWidget : nullptr;
        })) << "the export dialog shows no vertex colour button";
        auto* pButton = qobject_cast<QPushButton*>(pControl);
        // The cast gives null both for a missing control and for one of another class. Each early
        // exit rejects the dialog first; left open, it would hold the final wait until its
        // timeout.
        if (pButton == nullptr)
        {
            ADD_FAILURE() << "the vertex colour row has no push button";
            pDialog->reject();
            return;
        }
        const QString strTextBefore = pButton->text();
        SaveStep("1-export-dialog", pDialog->grab().toImage());
        QTest::mouseClick(pButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return pDialog->GetVertexColorPacking() != nullptr && pDialog->GetVertexColorPacking()->isVisible();
            },
            5000))
            << "no \"Edit Vertex Color\" pop-up";
        CVertexColorPacking* pPopUp = pDialog->GetVertexColorPacking();
        if (pPopUp == nullptr)
        {
            pDialog->reject();
            return;
        }
        EXPECT_EQ(pPopUp->m_pRed->currentText(), "Red");
        EXPECT_EQ(pPopUp->m_pGreen->currentText(), "Green");
        EXPECT_EQ(pPopUp->m_pBlue->currentText(), "Blue");
        EXPECT_EQ(pPopUp->m_pAlpha->currentText(), "1.0");
        EXPECT_EQ(QApplication::focusWidget(), pPopUp->m_pRed);
        SaveStep("2-edit-vertex-color", pPopUp->grab().toImage());

        ClickComboEntry(*pPopUp->m_pRed, QStringLiteral("AO"));
        EXPECT_EQ(pPopUp->m_pRed->currentText(), "AO");
        // Read while the dialog is still open, so the choice must reach the settings without the
        // dialog being accepted.
        SExportSettings settings;
        pDialog->GetExportSettings(settings);
        EXPECT_EQ(settings.VertexColorRed, 6);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Looked up anew on every poll instead of reusing pButton, so the check holds even
                // if the toolbox has replaced its rows.
                CStiButton* pRow = OptionButtonRow(*pDialog->m_pToolbox, pOption);
                auto* pShown = pRow != nullptr ? qobject_cast<QPushButton*>(pRow->m_pWidget) : nullptr;
                return pShown != nullptr && pShown->text() != strTextBefore;
            },
            5000))
            << "the row still reads " << strTextBefore.toStdString();
        SaveStep("3-ao-in-red", pDialog->grab().toImage());
        pDialog->reject();
    });
    QTest::keyClick(&Main(), Qt::Key_E, Qt::ControlModifier);
    // The flag is needed besides the modal check: before the dialog opens there is no modal widget
    // either, and that test alone would pass at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bDialogSeen && QApplication::activeModalWidget() == nullptr; }, 60000))
        << "Ctrl+E opened no export dialog";
}
} // namespace
