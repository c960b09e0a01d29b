// The messages dialog: its rows in the message order with their counts and icons, the text of the selected row,
// the message style it sets and the reporters it selects; nothing changes in batch mode.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "TestPropertyContainer.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/MessageCollector.h"
#include "widgets/ErrorDialog.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace
{
class CReportingObject : public CTestPropertyContainer, public CGrovanithBaseObject
{
    public:
        SMessageCollector* GetMessageCollector() override { return &m_collector; }
        SMessageCollector m_collector;
};

class CMessagesSysApp : public CRecordingSysApp
{
    public:
        bool IsBatchMode() override { return m_bBatch; }
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        bool m_bBatch = false;
        std::string m_strApplicationDir;
};

class ErrorDialogWidget : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            // The error icon in red; no note icon.
            QDir(m_folder.Path()).mkpath("bin");
            QDir(m_folder.Path()).mkpath("app_data/Property Bar");
            QImage icon(16, 16, QImage::Format_RGB32);
            icon.fill(Qt::red);
            ASSERT_TRUE(icon.save(m_folder.FilePath("app_data/Property Bar/error.png")));
            m_sysApp.m_strApplicationDir = m_folder.FilePathUtf8("bin");
            m_first.m_collector.m_vecMergedMessages = {{3, {&m_first}}, {70, {&m_first}}};
            m_second.m_collector.m_vecMergedMessages = {{70, {&m_second}}, {12, {&m_second}}, {500, {&m_second}}};
        }
        void TearDown() override
        {
            g_eWindowMessageStyle = m_eStyle;
            g_bWindowMessageFull = true;
        }

        static QList<int> RowIds(const CErrorDialog& dialog)
        {
            QList<int> aIds;
            for (int i = 0; i < dialog.m_pwList->count(); ++i)
                aIds << dialog.m_pwList->item(i)->data(Qt::UserRole).toInt();
            return aIds;
        }

        CTempFolder m_folder;
        CMessagesSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CReportingObject m_first;
        CReportingObject m_second;
        int m_eStyle = g_eWindowMessageStyle;
};

TEST_F(ErrorDialogWidget, RowsFollowTheMessageOrderWithTheirCounts)
{
    CErrorDialog dialog(nullptr, nullptr);
    dialog.SetObjects({&m_first, &m_second});
    dialog.UpdateMessages();
    // Sort keys 1400, 1500, 3500; the id without a record is left out.
    EXPECT_EQ(RowIds(dialog), (QList<int>{12, 70, 3}));
    EXPECT_EQ(dialog.m_pwList->item(0)->text(), "Parent generator must have exactly one node");
    EXPECT_EQ(dialog.m_pwList->item(1)->text(), "Stitch is invalid here (2 nodes)");
    EXPECT_EQ(dialog.GetFirstMessage(), 12);
    EXPECT_EQ(dialog.GetFirstMessageReporterCount(), 1);
    EXPECT_EQ(dialog.GetMessageCount(), 3);
    EXPECT_EQ(dialog.GetTotalCount(), 2);
    EXPECT_EQ(dialog.m_pwList->item(0)->icon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_TRUE(dialog.m_pwList->item(2)->icon().pixmap(16).isNull()); // the note icon is missing here

    // A selected row shows its record's text.
    dialog.m_pwList->setCurrentRow(1);
    EXPECT_TRUE(dialog.m_pwHint->toPlainText().startsWith("A stitch joins a child"));
    dialog.m_pwList->clearSelection();
    EXPECT_TRUE(dialog.m_pwHint->toPlainText().isEmpty());

    // Batch mode changes nothing.
    m_sysApp.m_bBatch = true;
    dialog.SetObjects({&m_first});
    dialog.UpdateMessages();
    EXPECT_EQ(RowIds(dialog), (QList<int>{12, 70, 3}));
    m_sysApp.m_bBatch = false;
    dialog.UpdateMessages();
    EXPECT_EQ(RowIds(dialog), (QList<int>{70, 3}));
    EXPECT_EQ(dialog.m_pwList->item(0)->text(), "Stitch is invalid here");
}

TEST_F(ErrorDialogWidget, ChoicesSetTheStyleAndSelectTheReporters)
{
    g_eWindowMessageStyle = 1;
    CErrorDialog dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.m_pwWindowStyle->currentIndex(), 1);
    EXPECT_EQ(dialog.m_pwWindowStyle->count(), 4);
    EXPECT_EQ(dialog.m_pwWindowStyle->itemText(2), "Errors only");
    dialog.m_pwWindowStyle->setCurrentIndex(2);
    EXPECT_EQ(g_eWindowMessageStyle, 2);
    dialog.m_pwWindowStyle->setCurrentIndex(3);
    EXPECT_EQ(g_eWindowMessageStyle, 3);
    dialog.m_pwIconOnly->click();
    EXPECT_FALSE(g_bWindowMessageFull);
    dialog.m_pwFullMessage->click();
    EXPECT_TRUE(g_bWindowMessageFull);

    dialog.SetObjects({&m_first, &m_second});
    dialog.UpdateMessages();
    dialog.m_pwList->setCurrentRow(1); // id 70, reported by both
    dialog.SelectAll();
    EXPECT_TRUE(m_first.IsSelected());
    EXPECT_TRUE(m_second.IsSelected());
    dialog.SelectOne();
    EXPECT_NE(m_first.IsSelected(), m_second.IsSelected());
    dialog.m_pwList->setCurrentRow(0); // id 12: only the second
    dialog.SelectAll();
    EXPECT_FALSE(m_first.IsSelected());
    EXPECT_TRUE(m_second.IsSelected());
}

TEST_F(ErrorDialogWidget, Screenshot)
{
    CErrorDialog dialog(nullptr, nullptr);
    dialog.resize(386, 426);
    dialog.setWindowTitle("Messages");
    dialog.SetObjects({&m_first, &m_second});
    dialog.UpdateMessages();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    dialog.m_pwList->setCurrentRow(0);
    QTest::qWait(30);
    const QImage grab = dialog.grab().toImage();
    SaveTestArtifact(grab);
    // The rows sit inside the list, the first above the second.
    const QRect rectFirst = dialog.m_pwList->visualItemRect(dialog.m_pwList->item(0));
    const QRect rectSecond = dialog.m_pwList->visualItemRect(dialog.m_pwList->item(1));
    EXPECT_TRUE(dialog.m_pwList->viewport()->rect().contains(rectFirst));
    EXPECT_LT(rectFirst.bottom(), rectSecond.top() + 1);
    EXPECT_FALSE(dialog.m_pwHint->toPlainText().isEmpty());
}
} // namespace
