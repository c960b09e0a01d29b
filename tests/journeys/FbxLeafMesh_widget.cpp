// A user opens, with File > Open, a model whose leaf material cuts its leaves from a mesh asset whose High level
// is a part of an FBX file (the textured quad "TRUNK" of the mesh fixtures, which also takes the "Twig" below
// it): the leaves show along the branches in the leaf material, where the same model with an empty level shows
// the background, and the output pane names no import problem. A copy whose level names a truncated FBX file
// opens too, without those leaves, and the output pane names the file.
#include "JourneyFixture.h"
#include "TestData.h"
#include "assets/Assets.h"
#include "model/TreeModel.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ConsoleView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <zlib.h>

using FbxLeafMeshJourney = CJourneyTest;

namespace
{
bool IsFbxLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}

std::string ReadGzipModel(const QString& strPath)
{
    std::string strText;
    gzFile file = gzopen(strPath.toLocal8Bit().constData(), "rb");
    if (file == nullptr)
        return strText;
    char aBuffer[65536];
    for (int n = gzread(file, aBuffer, sizeof(aBuffer)); n > 0; n = gzread(file, aBuffer, sizeof(aBuffer)))
        strText.append(aBuffer, size_t(n));
    gzclose(file);
    return strText;
}

// The bundled sample tree with a mesh asset of that High level file as its leaf material's cut-out mesh (which
// its leaf-mesh generator then draws instead of the built-in card), written beside the journey's pictures with
// the sample's textures.
QString WriteFbxLeafModel(const char* szName, const std::string& strLevel)
{
    const QString strSamples = QCoreApplication::applicationDirPath() + "/../samples";
    std::string strText = ReadGzipModel(strSamples + "/sample_tree.gvm");
    const std::string strMask = "<Mask ID=\"3\" Name=\"Terrain\">";
    const std::string strCutout = "<CutoutMeshID>-1</CutoutMeshID>";
    const size_t nLeaf = strText.find("<Material_v8 ID=\"3\" Name=\"Leaf\">");
    const size_t nCutout = nLeaf == std::string::npos ? nLeaf : strText.find(strCutout, nLeaf);
    const size_t nMask = strText.find(strMask);
    EXPECT_NE(nCutout, std::string::npos);
    EXPECT_NE(nMask, std::string::npos);
    if (nMask == std::string::npos || nCutout == std::string::npos || nCutout > nMask)
        return {};
    strText.insert(nMask, "<Mesh ID=\"20\" Name=\"FBX leaf\">\n\t\t\t<Filename>" + strLevel +
                              "</Filename>\n\t\t\t<Embedded>false</Embedded>\n\t\t</Mesh>\n\t\t");
    strText.replace(nCutout, strCutout.size(), "<CutoutMeshID>20</CutoutMeshID>");
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/fbx-leaf-model";
    QDir().mkpath(strFolder + "/textures");
    for (const QString& strTexture : QDir(strSamples + "/textures").entryList(QDir::Files))
        if (!QFileInfo::exists(strFolder + "/textures/" + strTexture))
            QFile::copy(strSamples + "/textures/" + strTexture, strFolder + "/textures/" + strTexture);
    const QString strPath = QFileInfo(strFolder + "/" + szName).absoluteFilePath();
    // Compressed, as the program writes its model files.
    gzFile file = gzopen(strPath.toLocal8Bit().constData(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return {};
    EXPECT_EQ(gzwrite(file, strText.data(), unsigned(strText.size())), int(strText.size()));
    gzclose(file);
    return strPath;
}

const CAssets::SMesh* FbxLeafAsset(CTreeModel& model)
{
    for (const CAssets::SMesh& sMesh : model.GetAssets().m_asMeshes)
        if (sMesh.ID == 20)
            return &sMesh;
    return nullptr;
}
} // namespace

TEST_F(FbxLeafMeshJourney, AnFbxPartShowsAsTheTreesLeavesAndADamagedFileIsNamed)
{
    const std::string strFbx = TestDataPath("fbx/mesh_parts.fbx");
    QFile whole(QString::fromStdString(strFbx));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray aWhole = whole.readAll();
    const QString strCutFbx = QCoreApplication::applicationDirPath() + "/../journeys/fbx-leaf-model/cut.fbx";
    QDir().mkpath(QFileInfo(strCutFbx).path());
    QFile cut(strCutFbx);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write(aWhole.left(aWhole.size() / 2));
    cut.close();
    const QString strCutPath = QFileInfo(strCutFbx).absoluteFilePath();

    // The FBX leaf: the asset's level holds the part's triangles, and green leaves line the branches.
    CConsoleView* pConsole = Main().GetConsoleView();
    ASSERT_NE(pConsole, nullptr);
    const QString strConsoleBefore = pConsole->toPlainText();
    ASSERT_NE(OpenModelFile(WriteFbxLeafModel("fbx-leaf.gvm", strFbx + "#TRUNK")), nullptr);
    const CAssets::SMesh* pAsset = FbxLeafAsset(ActiveModel());
    ASSERT_NE(pAsset, nullptr);
    EXPECT_EQ(pAsset->Lods[0].Indices.size(), 9u); // the quad's two triangles and the twig's one
    const QImage leaves = GrabView();
    SaveStep("1-fbx-leaves", leaves);
    SaveStep("1-fbx-leaves-window", GrabWindow());
    const int nLeafPixels = CountPixelsWhere(leaves, IsFbxLeafGreen);
    const QString strConsole = pConsole->toPlainText().mid(strConsoleBefore.size());
    EXPECT_FALSE(strConsole.contains("Mesh [")) << strConsole.toStdString();
    EXPECT_FALSE(strConsole.contains("mesh_parts.fbx")) << strConsole.toStdString();

    // The same model with an empty level: background where the leaves were.
    ASSERT_NE(OpenModelFile(WriteFbxLeafModel("empty-leaf.gvm", "")), nullptr);
    const QImage bare = GrabView();
    SaveStep("2-empty-level", bare);
    const int nBarePixels = CountPixelsWhere(bare, IsFbxLeafGreen);
    EXPECT_GT(nLeafPixels, nBarePixels + 400) << nLeafPixels << " leaf pixels against " << nBarePixels;

    // The truncated file: the model opens, its leaves stay away, and the output pane names the file.
    const int nConsoleBefore = int(pConsole->toPlainText().size());
    ASSERT_NE(OpenModelFile(WriteFbxLeafModel("cut-leaf.gvm", strCutPath.toStdString() + "#TRUNK")), nullptr);
    ASSERT_NE(FbxLeafAsset(ActiveModel()), nullptr);
    EXPECT_TRUE(FbxLeafAsset(ActiveModel())->Lods[0].Indices.empty());
    const QImage damaged = GrabView();
    SaveStep("3-truncated-file", damaged);
    SaveStep("3-truncated-file-window", GrabWindow());
    EXPECT_LT(CountPixelsWhere(damaged, IsFbxLeafGreen), nBarePixels + (nLeafPixels - nBarePixels) / 4);
    const QString strWarning = "Mesh [" + strCutPath + "] failed to load.";
    ASSERT_TRUE(QTest::qWaitFor([&] { return pConsole->toPlainText().mid(nConsoleBefore).contains(strWarning); }, 10000))
        << pConsole->toPlainText().mid(nConsoleBefore).toStdString();
}
