// The thumbnail browser over real folders: what its scans list, its search over names and model information,
// selection by mouse, its item menu, and its worker threads ending with it.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "TestPictures.h"
#include "widgets/DirectoryView.h"
#include "widgets/IconLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace
{
QByteArray ModelBytes(const char* szAuthor, int nPadTo = 0)
{
    QByteArray aBytes =
        QByteArray("<?xml version=\"1.0\"?><GrovanithModel><Preview><Info><Item><Key>Author</Key><Value>") + szAuthor +
        "</Value></Item></Info></Preview></GrovanithModel>";
    return aBytes.leftJustified(nPadTo, '\n');
}

// Trailing bytes after the image data are ignored by readers: they fix the file's size.
QByteArray Padded(QByteArray aBytes, int nSize)
{
    return aBytes.leftJustified(nSize, '\0');
}

QStringList Names(const QStringList& astrPaths)
{
    QStringList astrNames;
    for (const QString& strPath : astrPaths)
        astrNames << QFileInfo(strPath).fileName();
    return astrNames;
}

class DirectoryViewWidget : public CRecordingSysAppTest
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            const QString strRoot = m_folder.Path();
            QDir(strRoot).mkpath("sub/inner");
            QDir(strRoot).mkpath(".hiddendir");
            // Sizes: notes.txt 10, a.png 500, maple.gvm 1000, White_oak.gvm 2000, b.jpg 3000.
            m_folder.WriteFile("White_oak.gvm", ModelBytes("A. Jones", 2000));
            m_folder.WriteFile("maple.gvm", ModelBytes("J. Smith", 1000));
            m_folder.WriteFile("a.png", Padded(PngBytes(40, 20, Qt::red), 500));
            m_folder.WriteFile("b.jpg", QByteArray(3000, 'j'));
            m_folder.WriteFile("notes.txt", QByteArray(10, 'n'));
            m_folder.WriteFile(".hidden", "h");
            m_folder.WriteFile(".hiddendir/seen.png", "h");
            m_folder.WriteFile("Thumb_leaf.png", PngBytes(4, 4, Qt::green));
            m_folder.WriteFile("sub/deep.png", PngBytes(8, 8, Qt::blue));
            m_folder.WriteFile("sub/inner/x.gvm", ModelBytes("Nobody"));
            m_folder.WriteFile("sub/Thumb_deep.png", "t");
            // A link back to the top: a scan that followed it would never end.
            QFile::link(strRoot, m_folder.FilePath("sub/loop"));
            // Distinct modification times: notes oldest, a.png newest.
            const QDateTime base(QDate(2024, 1, 1), QTime(8, 0), QTimeZone::utc());
            int nDay = 0;
            for (const char* szName : {"notes.txt", "b.jpg", "maple.gvm", "White_oak.gvm", "a.png"})
            {
                QFile file(m_folder.FilePath(szName));
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.setFileTime(base.addDays(nDay++), QFileDevice::FileModificationTime);
            }
        }

        static void WaitForItems(CDirectoryView& view)
        {
            ASSERT_TRUE(QTest::qWaitFor([&]() { return !view.IsLoading(); }, 10000));
        }

        CTempFolder m_folder;
};

TEST_F(DirectoryViewWidget, ScansListWhatTheViewAndFilterAsk)
{
    CDirectoryView view;
    view.resize(400, 300);
    EXPECT_EQ(view.m_nSort, 1);
    EXPECT_EQ(view.m_nIconSize, 32);
    EXPECT_EQ(view.m_nViewMode, 1);

    view.SetDirectory(m_folder.Path(), QString());
    WaitForItems(view);
    EXPECT_EQ(view.GetCurrentDirectory(), m_folder.Path());
    // Icons, "Name Asc": the subfolder first, then the files; nothing hidden, no thumbnail files.
    EXPECT_EQ(Names(view.GetItemPaths(false)),
              (QStringList{"sub", "a.png", "b.jpg", "maple.gvm", "notes.txt", "White_oak.gvm"}));
    EXPECT_GT(view.GetRowCount(), 0);

    view.m_nViewMode = 0;
    view.SetDirectory(m_folder.Path(), QString());
    WaitForItems(view);
    QStringList astrAll = view.GetItemPaths(false);
    EXPECT_EQ(Names(astrAll),
              (QStringList{"a.png", "b.jpg", "deep.png", "maple.gvm", "notes.txt", "White_oak.gvm", "x.gvm"}));
    EXPECT_TRUE(astrAll.filter("/loop/").isEmpty());

    view.SetDirectory(m_folder.Path(), "Models (*.gvm);;Images (*.png *.jpg)");
    WaitForItems(view);
    EXPECT_EQ(Names(view.GetItemPaths(false)),
              (QStringList{"a.png", "b.jpg", "deep.png", "maple.gvm", "White_oak.gvm", "x.gvm"}));

    // The orders, over the five files of the top folder.
    view.m_nViewMode = 1;
    const struct
    {
            int nSort;
            QStringList astrOrder;
    } aOrders[] = {
        {3, {"sub", "notes.txt", "a.png", "maple.gvm", "White_oak.gvm", "b.jpg"}},
        {0, {"sub", "White_oak.gvm", "notes.txt", "maple.gvm", "b.jpg", "a.png"}},
        {4, {"sub", "a.png", "White_oak.gvm", "maple.gvm", "b.jpg", "notes.txt"}},
    };
    for (const auto& order : aOrders)
    {
        view.m_nSort = order.nSort;
        view.SetDirectory(m_folder.Path(), QString());
        WaitForItems(view);
        EXPECT_EQ(Names(view.GetItemPaths(false)), order.astrOrder) << "sort " << order.nSort;
    }

    // A second folder right after the first: nothing of the first shows.
    view.SetDirectory(m_folder.Path(), QString());
    view.SetDirectory(m_folder.FilePath("sub/inner"), QString());
    WaitForItems(view);
    EXPECT_EQ(Names(view.GetItemPaths(false)), QStringList{"x.gvm"});
}

TEST_F(DirectoryViewWidget, SearchReadsNamesAndTheModelInformation)
{
    CDirectoryView view;
    view.resize(400, 300);
    view.SetDirectory(m_folder.Path(), "Models (*.gvm)");
    WaitForItems(view);

    auto visible = [&](const QString& strSearch, std::initializer_list<int> listFields) {
        std::fill(std::begin(view.m_abSearchFields), std::end(view.m_abSearchFields), false);
        for (int eField : listFields)
            view.m_abSearchFields[eField] = true;
        view.m_strSearch = strSearch;
        view.RecomputeTimer();
        return Names(view.GetItemPaths(true));
    };
    EXPECT_EQ(visible("white oak", {eSearchFilename}), QStringList{"White_oak.gvm"});
    EXPECT_EQ(visible("Smith", {eSearchFilename}), QStringList());
    EXPECT_EQ(visible("Smith", {eSearchFilename, eSearchAuthor}), QStringList{"maple.gvm"});
    EXPECT_EQ(visible("sub", {eSearchFilename, eSearchAuthor}), QStringList{"sub"}); // a folder by its name
    EXPECT_EQ(visible("maple", {}), QStringList());
    EXPECT_EQ(visible("", {}), (QStringList{"sub", "maple.gvm", "White_oak.gvm"}));
    // Hidden items take no place in the layout.
    visible("Smith", {eSearchAuthor});
    EXPECT_TRUE(view.GetItemRect(m_folder.FilePath("White_oak.gvm")).isEmpty());
    EXPECT_EQ(view.GetRowCount(), 1);
}

TEST_F(DirectoryViewWidget, MouseSelectsOpensAndOffersTheItemMenu)
{
    CTempFolder three;
    three.WriteFile("one.png", PngBytes(64, 32, QColor("#3070d0")));
    three.WriteFile("two.gvm", ModelBytes("x"));
    three.WriteFile("three.txt", "t");
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* pView = new CDirectoryView();
    area.setWidget(pView);
    area.resize(420, 240);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, 30000));
    pView->m_nIconSize = 64;
    pView->SetDirectory(three.Path(), QString());
    WaitForItems(*pView);
    const QStringList astrPaths = pView->GetItemPaths(true);
    ASSERT_EQ(Names(astrPaths), (QStringList{"one.png", "three.txt", "two.gvm"}));
    EXPECT_FALSE(pView->GetItemImage(astrPaths[0]).isNull());
    EXPECT_TRUE(pView->GetItemImage(astrPaths[1]).isNull());

    // Three items side by side, none overlapping, each tall enough for its name under the icon.
    for (int i = 0; i < 3; ++i)
    {
        const QRect rect = pView->GetItemRect(astrPaths[i]);
        EXPECT_GE(rect.height(), pView->m_nIconSize + pView->fontMetrics().height()) << i;
        for (int j = i + 1; j < 3; ++j)
            EXPECT_FALSE(rect.intersects(pView->GetItemRect(astrPaths[j]))) << i << " " << j;
    }
    QTest::qWait(50);
    const QImage grab = area.grab().toImage();
    SaveTestArtifact(grab);
    // The thumbnail's blue shows at the middle of the first icon.
    const QRect rectFirst = pView->GetItemRect(astrPaths[0]);
    const QPoint ptIcon = pView->mapTo(&area, QPoint(rectFirst.center().x(), rectFirst.top() + 6 + 32));
    EXPECT_EQ(grab.pixelColor(ptIcon * grab.devicePixelRatio()).name(), QString("#3070d0"));

    QSignalSpy spySelection(pView, SIGNAL(SelectionChanged()));
    QSignalSpy spyPath(pView, SIGNAL(SetPath(QString)));
    auto centre = [&](int i) { return pView->GetItemRect(astrPaths[i]).center(); };
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, centre(2));
    EXPECT_EQ(spySelection.count(), 1);
    EXPECT_EQ(pView->GetSelectedFiles(), QStringList{astrPaths[2]});
    // Without multi-selection Control changes nothing of the rule.
    QTest::mouseClick(pView, Qt::LeftButton, Qt::ControlModifier, centre(0));
    EXPECT_EQ(pView->GetSelectedFiles(), QStringList{astrPaths[0]});
    pView->m_bMultiSelection = true;
    QTest::mouseClick(pView, Qt::LeftButton, Qt::ControlModifier, centre(2));
    EXPECT_EQ(pView->GetSelectedFiles(), (QStringList{astrPaths[0], astrPaths[2]}));
    QTest::mouseClick(pView, Qt::LeftButton, Qt::ControlModifier, centre(0));
    EXPECT_EQ(pView->GetSelectedFiles(), QStringList{astrPaths[2]});
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, centre(1));
    EXPECT_EQ(pView->GetSelectedFiles(), QStringList{astrPaths[1]});
    EXPECT_EQ(spySelection.count(), 5);

    QTest::mouseDClick(pView, Qt::LeftButton, Qt::NoModifier, centre(1));
    ASSERT_EQ(spyPath.count(), 1);
    EXPECT_EQ(spyPath.takeFirst().at(0).toString(), astrPaths[1]);
    std::unique_ptr<QMenu> pMenu(pView->CreateItemMenu(astrPaths[1], nullptr));
    ASSERT_EQ(pMenu->actions().size(), 2);
    EXPECT_EQ(pMenu->actions()[0]->text(), "Open");
    EXPECT_EQ(pMenu->actions()[1]->text(), "Go to directory");
    pMenu->actions()[1]->trigger();
    pMenu->actions()[0]->trigger();
    ASSERT_EQ(spyPath.count(), 2);
    EXPECT_EQ(spyPath[0].at(0).toString(), QFileInfo(astrPaths[1]).absolutePath());
    EXPECT_EQ(spyPath[1].at(0).toString(), astrPaths[1]);
}

TEST_F(DirectoryViewWidget, WorkersEndWithTheViewAndItsNextFolder)
{
    CTempFolder large;
    const QByteArray aPng = PngBytes(512, 512, Qt::darkGreen);
    for (int i = 0; i < 5000; ++i)
        large.WriteFile(QString("f%1.%2").arg(i, 4, 10, QChar('0')).arg(i % 4 == 0 ? "png" : "txt"),
                        i % 4 == 0 ? aPng : QByteArray("x"));

    for (int nViewMode : {1, 0})
    {
        auto pView = std::make_unique<CDirectoryView>();
        pView->m_nViewMode = nViewMode;
        pView->SetDirectory(large.Path(), QString());
        QTest::qWait(300); // scanning and loading thumbnails under way
        QElapsedTimer timer;
        timer.start();
        pView.reset();
        EXPECT_LT(timer.elapsed(), 1000) << "view " << nViewMode;
        QTest::qWait(250); // a result posted after the view went would crash here under the sanitizer
    }

    CDirectoryView view;
    for (int i = 0; i < 10; ++i)
        view.SetDirectory(i % 2 == 0 ? large.Path() : m_folder.FilePath("sub"), QString());
    WaitForItems(view);
    EXPECT_EQ(Names(view.GetItemPaths(false)), (QStringList{"inner", "loop", "deep.png"}));
}

TEST_F(DirectoryViewWidget, BrokenFilesGetTheGenericIcon)
{
    const QByteArray aPng = PngBytes(64, 64, Qt::red);
    const QString strCorrupt = m_folder.WriteFile("corrupt.png", aPng.left(aPng.size() / 2));
    const QString strGarbage = m_folder.WriteFile("garbage.png", QByteArray(500, '\x7f'));
    const QByteArray aModel = ModelBytes("Someone");
    const QString strTruncated = m_folder.WriteFile("truncated.gvm", aModel.left(aModel.size() - 30));
    for (const QString& strPath : {strCorrupt, strGarbage, strTruncated})
    {
        const SIconResult result = CIconLoader::LoadIcon(strPath, 32);
        EXPECT_TRUE(result.m_image.isNull()) << strPath.toStdString();
        EXPECT_TRUE(result.m_mapInfo.empty()) << strPath.toStdString();
    }
    const SIconResult good = CIconLoader::LoadIcon(m_folder.FilePath("a.png"), 32);
    EXPECT_EQ(good.m_image.size(), QSize(32, 16)); // scaled to fit, aspect kept

    CDirectoryView view;
    view.resize(400, 300);
    view.show();
    view.SetDirectory(m_folder.Path(), "Broken (corrupt.png garbage.png truncated.gvm)");
    WaitForItems(view);
    // Folders are listed whatever the filter.
    ASSERT_EQ(Names(view.GetItemPaths(false)), (QStringList{"sub", "corrupt.png", "garbage.png", "truncated.gvm"}));
    for (const QString& strPath : view.GetItemPaths(false))
        EXPECT_TRUE(view.GetItemImage(strPath).isNull()) << strPath.toStdString();
    view.repaint(); // the generic icons paint
}
} // namespace
