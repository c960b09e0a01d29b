// The "Edit Vertex Color" pop-up: its form as made, and its use by the export dialog: the default export's four
// channels, setting the combos on opening that is no choice of the user's, and a second press while it is open.
#include "ExportDialogTestKit.h"
#include "TestArtifacts.h"
#include "export_dialog/ExportOptionTable.h"
#include "export_dialog/VertexColorPacking.h"
#include "geometry/ExportSettings.h"
#include "oxacommon/OxaProperty.h"

#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

// An export dialog that counts the pop-up's notices before handling them as the dialog does.
class CNoticeCountingExportDialog : public CCountingExportDialog
{
        Q_OBJECT

    public:
        using CCountingExportDialog::CCountingExportDialog;
        int m_nNotices = 0;

    public slots:
        void VertexColorChanged(int nIndex)
        {
            ++m_nNotices;
            CCombinedExportDialog::VertexColorChanged(nIndex);
        }
};

namespace
{
class VertexColorPackingWidget : public CombinedExportDialogTestBase
{
    protected:
        std::unique_ptr<CNoticeCountingExportDialog> MakeCountingDialog()
        {
            std::vector<CTreeModel*> vecTrees;
            for (const auto& pTree : m_vecTrees)
                vecTrees.push_back(pTree.get());
            return std::make_unique<CNoticeCountingExportDialog>(nullptr, vecTrees);
        }
};

TEST_F(VertexColorPackingWidget, TheFormAsMadeIsHiddenWithItsFourLists)
{
    CVertexColorPacking popUp(nullptr);
    EXPECT_FALSE(popUp.isVisible());
    EXPECT_EQ(popUp.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(popUp.windowTitle(), "Edit Vertex Color");
    EXPECT_EQ(popUp.objectName(), "CVertexColorPacking");
    EXPECT_EQ(popUp.size(), QSize(209, 138));
    EXPECT_EQ(popUp.layout()->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(popUp.layout()->spacing(), 4);
    auto* pGroup = popUp.findChild<QGroupBox*>("groupBox");
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->title(), "");
    auto* pForm = qobject_cast<QFormLayout*>(pGroup->layout());
    ASSERT_NE(pForm, nullptr);
    ASSERT_EQ(pForm->rowCount(), 4);
    const QComboBox* const aCombos[4] = {popUp.m_pRed, popUp.m_pGreen, popUp.m_pBlue, popUp.m_pAlpha};
    const char* const aszLabels[4] = {"Red", "Green", "Blue", "Alpha"};
    const QStringList lstItems = {"0.0",   "1.0", "Red",      "Green",      "Blue",
                                  "Blend", "AO",  "Red * AO", "Green * AO", "Blue * AO"};
    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE(r);
        auto* pLabel = qobject_cast<QLabel*>(pForm->itemAt(r, QFormLayout::LabelRole)->widget());
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->text(), aszLabels[r]);
        EXPECT_EQ(pForm->itemAt(r, QFormLayout::FieldRole)->widget(), aCombos[r]);
        QStringList lst;
        for (int i = 0; i < aCombos[r]->count(); ++i)
            lst << aCombos[r]->itemText(i);
        EXPECT_EQ(lst, lstItems);
        EXPECT_EQ(aCombos[r]->currentIndex(), 0);
    }
}

TEST_F(VertexColorPackingWidget, OpeningShowsTheCodesWithoutANoticeAndASecondPressOnlyResetsTheLists)
{
    auto pDialog = MakeCountingDialog();
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
    OxaProperty* pColor = pDialog->GetOption(eOptIncludeVertexColor);
    const std::string strDefault = pColor->GetString();
    pDialog->m_nNotices = 0;
    pColor->SetString(pColor->GetString()); // as its row's button does
    CVertexColorPacking* pPopUp = pDialog->GetVertexColorPacking();
    ASSERT_NE(pPopUp, nullptr);
    EXPECT_EQ(pPopUp->parentWidget(), pDialog.get());
    EXPECT_TRUE(pPopUp->isVisible());
    EXPECT_EQ(pPopUp->GetChannels(), (std::array<int, 4>{2, 3, 4, 1}));
    EXPECT_EQ(pDialog->m_nNotices, 0) << "setting the lists on opening is no choice";
    EXPECT_EQ(pColor->GetString(), strDefault);
    SaveTestArtifact(pPopUp->grab().toImage());

    // The user's choice is heard once.
    pPopUp->m_pRed->setCurrentIndex(6);
    EXPECT_EQ(pDialog->m_nNotices, 1);
    SExportSettings settings;
    pDialog->GetExportSettings(settings);
    EXPECT_EQ(settings.VertexColorRed, 6);

    // A list that shows other than the codes while the pop-up is open is put back by a second press, which
    // leaves the pop-up where it is and is no choice either.
    {
        const QSignalBlocker blocker(pPopUp->m_pGreen);
        pPopUp->m_pGreen->setCurrentIndex(9);
    }
    const QPoint ptOpened = pPopUp->pos();
    QCursor::setPos(ptOpened + QPoint(40, 40));
    pDialog->m_nNotices = 0;
    pColor->SetString(pColor->GetString());
    EXPECT_EQ(pPopUp->GetChannels(), (std::array<int, 4>{6, 3, 4, 1}));
    EXPECT_EQ(pDialog->m_nNotices, 0);
    EXPECT_EQ(pPopUp->pos(), ptOpened);
    EXPECT_TRUE(pPopUp->isVisible());
}
} // namespace

#include "VertexColorPacking_widget.moc"
