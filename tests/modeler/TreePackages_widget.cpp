// Tree packages from the main window: the support package's name and options, archives written exactly where the
// user chose with nothing else of the user's touched, failed writes, baking, and an uncompressed package opened.
#include "MainWindowTestKit.h"
#include "ModalAnswers.h"
#include "TestPictures.h"
#include "assets/Assets.h"
#include "document/PackageOptions.h"
#include "oxacommon/OxaXMLInterface.h"
#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <minizip/unzip.h>

namespace
{
bool FailEveryPackageBlock(size_t)
{
    return false;
}

// The names of the files in a zip archive; empty when it cannot be read.
std::vector<std::string> ZipEntries(const QString& strPath)
{
    std::vector<std::string> vecNames;
    unzFile pZip = unzOpen(strPath.toUtf8().constData());
    if (pZip == nullptr)
        return vecNames;
    for (int nResult = unzGoToFirstFile(pZip); nResult == UNZ_OK; nResult = unzGoToNextFile(pZip))
    {
        char szName[1024];
        unz_file_info info;
        if (unzGetCurrentFileInfo(pZip, &info, szName, sizeof(szName), nullptr, 0, nullptr, 0) == UNZ_OK)
            vecNames.push_back(szName);
    }
    unzClose(pZip);
    return vecNames;
}

// One file of a zip archive; empty when it is not there.
QByteArray ZipEntry(const QString& strPath, const char* szName)
{
    QByteArray data;
    unzFile pZip = unzOpen(strPath.toUtf8().constData());
    if (pZip == nullptr)
        return data;
    if (unzLocateFile(pZip, szName, 1) == UNZ_OK && unzOpenCurrentFile(pZip) == UNZ_OK)
    {
        char aBuffer[4096];
        for (int nRead = unzReadCurrentFile(pZip, aBuffer, sizeof(aBuffer)); nRead > 0;
             nRead = unzReadCurrentFile(pZip, aBuffer, sizeof(aBuffer)))
            data.append(aBuffer, nRead);
        unzCloseCurrentFile(pZip);
    }
    unzClose(pZip);
    return data;
}

// Answers the "Package Options" form: the check boxes named on, then OK (or Cancel).
void AnswerPackageOptions(const std::vector<const char*>& vecChecked, bool bAccept = true)
{
    WhenModalOpens<QDialog>([vecChecked, bAccept](QDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Package Options");
        for (const char* szName : vecChecked)
            pDialog->findChild<QCheckBox*>(szName)->setChecked(true);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")
            ->button(bAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
    });
}

class TreePackagesTest : public MainWindowShellTest
{
    protected:
        void TearDown() override
        {
            MainWindow::SetPackageDateOverride(QDate());
            MainWindowShellTest::TearDown();
        }
};
} // namespace

TEST_F(TreePackagesTest, SupportPackageIsNamedWithTheDateAndWrittenWhereChosen)
{
    MainWindow& window = Build();
    const QString strOak = SaveModel("oak.gvm");
    CTreeWindow* pTree = Open(strOak);
    ASSERT_NE(pTree, nullptr);
    MainWindow::SetPackageDateOverride(QDate(2026, 12, 16));

    // Cancelled: nothing is written.
    window.SlotSupportPackage();
    ASSERT_EQ(m_vecChoices.size(), 1u);
    EXPECT_EQ(m_vecChoices[0].m_strCaption, "Save Grovanith Package");
    EXPECT_EQ(m_vecChoices[0].m_strFilter, "Grovanith Package (*.zip)");
    EXPECT_EQ(QFileInfo(m_vecChoices[0].m_strStart).fileName(), "oak_16-12-2026");
    EXPECT_EQ(QDir(m_folder.FilePath("trees")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"oak.gvm"});

    // A user's folder and archive named like the tree stay as they are.
    ASSERT_TRUE(QDir(m_folder.FilePath("trees")).mkpath("oak"));
    m_folder.WriteFile("trees/oak/keep.txt", "mine");
    m_folder.WriteFile("trees/oak.zip", "mine too");
    const QString strChosen = m_folder.FilePath("trees/oak.v2.zip");
    m_listChosen = {{strChosen}};
    window.SlotSupportPackage();
    EXPECT_EQ(ZipEntries(strChosen), std::vector<std::string>{"oak.v2.gvm"});
    EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("trees/oak/keep.txt")), "mine");
    EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("trees/oak.zip")), "mine too");
    QStringList listLeft = QDir(m_folder.FilePath("trees")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    listLeft.sort();
    EXPECT_EQ(listLeft, (QStringList{"oak", "oak.gvm", "oak.v2.zip", "oak.zip"}));
    EXPECT_EQ(pTree->GetFilePath(), strOak.toStdString());
    EXPECT_TRUE(m_vecBoxes.empty());
}

TEST_F(TreePackagesTest, AFailedWriteLeavesNoArchive)
{
    MainWindow& window = Build();
    CTreeWindow* pTree = Open(SaveModel("oak.gvm"));
    ASSERT_NE(pTree, nullptr);
    const QString strChosen = m_folder.FilePath("trees/blocked.zip");
    m_listChosen = {{strChosen}};
    AnswerPackageOptions({"m_pCompress"});
    const auto pfnPrevious = OxaMasterXMLInterface::SetWriteBlockHook(&FailEveryPackageBlock);
    window.SlotPackage();
    OxaMasterXMLInterface::SetWriteBlockHook(pfnPrevious);
    EXPECT_FALSE(QFileInfo::exists(strChosen));
    QStringList listLeft = QDir(m_folder.FilePath("trees")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    EXPECT_EQ(listLeft, QStringList{"oak.gvm"});
}

TEST_F(TreePackagesTest, OptionsFormCancelledChangesNothing)
{
    MainWindow& window = Build();
    Open(SaveModel("oak.gvm"));
    AnswerPackageOptions({"m_pCompress"}, false);
    window.SlotPackage();
    EXPECT_TRUE(m_vecChoices.empty());
}

TEST_F(TreePackagesTest, AnUncompressedPackageIsOfferedForOpeningInASecondTab)
{
    MainWindow& window = Build();
    const QString strOak = SaveModel("oak.gvm");
    CTreeWindow* pTree = Open(strOak);
    ASSERT_NE(pTree, nullptr);
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("packaged"));
    const QString strChosen = m_folder.FilePath("packaged/oak-package.gvm");
    m_listChosen = {{strChosen}};
    m_listAnswers = {MessageBoxFlags::c_nYes};
    AnswerPackageOptions({});
    window.SlotPackage();
    ASSERT_EQ(m_vecChoices.size(), 1u);
    EXPECT_EQ(m_vecChoices[0].m_strCaption, "Save Grovanith Model File");
    EXPECT_EQ(m_vecChoices[0].m_strStart, m_folder.FilePath("trees/oak"));
    EXPECT_TRUE(QFileInfo::exists(strChosen));
    ASSERT_EQ(m_vecBoxes.size(), 1u);
    EXPECT_EQ(m_vecBoxes[0].m_strText, "Do you wish to open the packaged tree now?");
    ASSERT_EQ(SubWindows().size(), 2);
    EXPECT_EQ(TreeWindowOf(SubWindows()[0])->GetFilePath(), strOak.toStdString());
    EXPECT_EQ(TreeWindowOf(SubWindows()[1])->GetFilePath(), strChosen.toStdString());
}

TEST_F(TreePackagesTest, TheOptionsFormOffersItsDefaultsAndEnablesSizeAndFormatWithTheirSwitches)
{
    MainWindow& window = Build();
    Open(SaveModel("oak.gvm"));
    bool bSeen = false;
    WhenModalOpens<QDialog>([&bSeen](QDialog* pDialog) {
        bSeen = true;
        auto check = [pDialog](const char* szName) { return pDialog->findChild<QCheckBox*>(szName); };
        for (const char* szName : {"m_pCompress", "m_pBake", "m_pMaintainSubdirectories", "m_pClamp", "m_pFormat"})
            EXPECT_NE(check(szName), nullptr) << szName;
        EXPECT_FALSE(check("m_pCompress")->isChecked());
        EXPECT_FALSE(check("m_pBake")->isChecked());
        EXPECT_TRUE(check("m_pMaintainSubdirectories")->isChecked());
        EXPECT_FALSE(check("m_pClamp")->isChecked());
        EXPECT_FALSE(check("m_pFormat")->isChecked());
        auto* pSize = pDialog->findChild<CDoubleSpinBox*>("m_pClampSize");
        auto* pFormat = pDialog->findChild<QComboBox*>("m_pFormatType");
        EXPECT_DOUBLE_EQ(pSize->value(), 1024.0);
        EXPECT_DOUBLE_EQ(pSize->minimum(), 128.0);
        EXPECT_DOUBLE_EQ(pSize->maximum(), 8192.0);
        EXPECT_FALSE(pSize->isEnabled());
        EXPECT_EQ(pFormat->currentText(), "PNG");
        EXPECT_EQ(pFormat->count(), 6);
        EXPECT_FALSE(pFormat->isEnabled());
        check("m_pClamp")->setChecked(true);
        EXPECT_TRUE(pSize->isEnabled());
        EXPECT_FALSE(pFormat->isEnabled());
        check("m_pFormat")->setChecked(true);
        EXPECT_TRUE(pFormat->isEnabled());
        check("m_pClamp")->setChecked(false);
        EXPECT_FALSE(pSize->isEnabled());
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    window.SlotPackage();
    EXPECT_TRUE(bSeen);
    EXPECT_TRUE(m_vecChoices.empty());
}

TEST_F(TreePackagesTest, TheSupportPackageKeepsTheTexturesFolderAndClampsTexturesTo128)
{
    MainWindow& window = Build();
    CTreeWindow* pTree = Open(SaveModel("oak.gvm"));
    ASSERT_NE(pTree, nullptr);
    ASSERT_TRUE(WriteTestPicture(m_folder.FilePath("trees/textures/bark.png"), 512, 256));
    CAssets& assets = pTree->GetModel().GetAssets();
    std::string strName = "Bark";
    const int nMaterial = assets.AddMaterial(strName, -1);
    assets.m_asMaterials[static_cast<size_t>(nMaterial)].Maps[0].TexFilename =
        m_folder.FilePath("trees/textures/bark.png").toStdString();
    MainWindow::SetPackageDateOverride(QDate(2026, 12, 16));
    const QString strChosen = m_folder.FilePath("trees/support.zip");
    m_listChosen = {{strChosen}};
    window.SlotSupportPackage();
    const std::vector<std::string> vecEntries = ZipEntries(strChosen);
    EXPECT_NE(std::find(vecEntries.begin(), vecEntries.end(), "textures/bark.png"), vecEntries.end());
    const QImage image = QImage::fromData(ZipEntry(strChosen, "textures/bark.png"));
    EXPECT_EQ(image.width(), 128);
    EXPECT_EQ(image.height(), 64);
}
