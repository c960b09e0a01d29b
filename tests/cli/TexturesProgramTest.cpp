// The textures program: two runs write the same bytes, the committed pictures are a fresh run's, and the pictures
// are what the samples rely on (sizes, alpha where a leaf needs it, bark that tiles, normal maps facing out).
#include "TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace TexturesProgramTestKit
{
const char* const c_aszPictures[] = {"bark_rough.png", "bark_rough_normal.png", "bark_pale.png",
                                     "bark_pale_normal.png", "leaf_broad.png", "needles.png",
                                     "palm_leaflet.png"};

struct STexturesRun
{
        int nExitCode = -1;
        QString strErrors;
};

STexturesRun RunMakeTextures(const QString& strFolder)
{
    QProcess process;
    process.start(GROVANITH_MAKE_TEXTURES_PROGRAM, {strFolder});
    STexturesRun run;
    if (!process.waitForFinished(120000))
    {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.strErrors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

float Luma(QRgb c)
{
    return 0.299f * static_cast<float>(qRed(c)) + 0.587f * static_cast<float>(qGreen(c)) +
           0.114f * static_cast<float>(qBlue(c));
}

// The mean colour difference of neighbouring pixels across the picture's wrap edges (the last column against the
// first, the last row against the first), over that of all neighbouring pixels inside: about 1 for a tiling
// picture, several times that for one with a seam.
double SeamRatio(const QImage& image)
{
    const auto fnDifference = [](QRgb a, QRgb b)
    { return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)); };
    const int w = image.width();
    const int h = image.height();
    double fSeam = 0.0;
    double fInside = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double fAcross = fnDifference(image.pixel(x, y), image.pixel((x + 1) % w, y));
            const double fAlong = fnDifference(image.pixel(x, y), image.pixel(x, (y + 1) % h));
            (x == w - 1 ? fSeam : fInside) += fAcross / h;
            (y == h - 1 ? fSeam : fInside) += fAlong / w;
        }
    // Two edges against the (w - 1) + (h - 1) lines of neighbours inside.
    return fInside > 0.0 ? (fSeam / 2.0) / (fInside / double(w - 1 + h - 1)) : 1e9;
}
} // namespace TexturesProgramTestKit

using TexturesProgramTestKit::c_aszPictures;
using TexturesProgramTestKit::Luma;
using TexturesProgramTestKit::RunMakeTextures;
using TexturesProgramTestKit::SeamRatio;
using TexturesProgramTestKit::STexturesRun;

TEST(TexturesProgramTest, TwoRunsWriteTheCommittedBytes)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    for (const char* szRun : {"first", "second"})
    {
        const STexturesRun run = RunMakeTextures(folder.FilePath(szRun));
        ASSERT_EQ(run.nExitCode, 0) << run.strErrors.toStdString();
        EXPECT_TRUE(run.strErrors.isEmpty()) << run.strErrors.toStdString();
    }
    QStringList listExpected;
    for (const char* szName : c_aszPictures)
        listExpected += QString("samples/textures/") + szName;
    listExpected.sort();
    EXPECT_EQ(CTempFolder::FilesBelow(folder.FilePath("first")), listExpected);
    EXPECT_EQ(CTempFolder::FilesBelow(folder.FilePath("second")), listExpected);
    for (const QString& strFile : listExpected)
    {
        const QByteArray aFirst = CTempFolder::ReadFile(folder.FilePath("first/" + strFile));
        EXPECT_FALSE(aFirst.isEmpty()) << strFile.toStdString();
        EXPECT_EQ(aFirst, CTempFolder::ReadFile(folder.FilePath("second/" + strFile))) << strFile.toStdString();
        EXPECT_EQ(aFirst, CTempFolder::ReadFile(QString(GROVANITH_SOURCE_DIR) + "/" + strFile))
            << strFile.toStdString() << " differs from a fresh make_textures run: run ./dev samples";
    }
}

TEST(TexturesProgramTest, PicturesAreWhatTheSamplesUse)
{
    const QString strFolder = QString(GROVANITH_SOURCE_DIR) + "/samples/textures/";
    for (const char* szName : c_aszPictures)
    {
        SCOPED_TRACE(szName);
        const QImage image(strFolder + szName);
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(image.width(), 512);
        EXPECT_LE(image.height(), 512);
        const bool bBark = QString(szName).startsWith("bark_");
        EXPECT_EQ(image.hasAlphaChannel(), !bBark);
        if (bBark)
        {
            // Bark wraps round a trunk and repeats along it: no seam at the picture's edges.
            EXPECT_LT(SeamRatio(image), 1.5);
            continue;
        }
        // A leaf card shows the leaf alone: clear at the corners, opaque along the middle.
        const int w = image.width();
        const int h = image.height();
        for (const QPoint& corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
        EXPECT_EQ(qAlpha(image.pixel(w / 2, h / 2)), 255);
        // Green where it is opaque, and the clear pixels keep a green, so that filtering at the edge does not
        // darken it.
        const QRgb cMiddle = image.pixel(w / 2 + w / 16, h / 2);
        EXPECT_GT(qGreen(cMiddle), qRed(cMiddle));
        EXPECT_GT(qGreen(cMiddle), qBlue(cMiddle));
        EXPECT_GT(qGreen(image.pixel(0, 0)), qRed(image.pixel(0, 0)));
    }

    // The two barks: dark and furrowed against pale with dark bands.
    const QImage rough(strFolder + "bark_rough.png");
    const QImage pale(strFolder + "bark_pale.png");
    ASSERT_FALSE(rough.isNull());
    ASSERT_FALSE(pale.isNull());
    const auto fnShares = [](const QImage& image, float& fMean, float& fDark)
    {
        double fSum = 0.0;
        int nDark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const float f = Luma(image.pixel(x, y));
                fSum += f;
                nDark += f < 60.0f ? 1 : 0;
            }
        const double fCount = static_cast<double>(image.width()) * image.height();
        fMean = static_cast<float>(fSum / fCount);
        fDark = static_cast<float>(nDark / fCount);
    };
    float fRoughMean = 0.0f, fRoughDark = 0.0f, fPaleMean = 0.0f, fPaleDark = 0.0f;
    fnShares(rough, fRoughMean, fRoughDark);
    fnShares(pale, fPaleMean, fPaleDark);
    EXPECT_LT(fRoughMean, 100.0f);
    EXPECT_GT(fRoughDark, 0.05f); // the furrows
    EXPECT_GT(fPaleMean, 150.0f);
    EXPECT_GT(fPaleDark, 0.02f); // the bands
    EXPECT_LT(fPaleDark, 0.3f);

    // The normal maps point out of the surface everywhere (blue above its middle) and lean on the furrows.
    for (const char* szName : {"bark_rough_normal.png", "bark_pale_normal.png"})
    {
        SCOPED_TRACE(szName);
        const QImage normals(strFolder + szName);
        ASSERT_FALSE(normals.isNull());
        int nOut = 0;
        int nLeaning = 0;
        for (int y = 0; y < normals.height(); ++y)
            for (int x = 0; x < normals.width(); ++x)
            {
                const QRgb c = normals.pixel(x, y);
                nOut += qBlue(c) > 128 ? 1 : 0;
                nLeaning += std::abs(qRed(c) - 128) > 20 ? 1 : 0;
            }
        EXPECT_EQ(nOut, normals.width() * normals.height());
        EXPECT_GT(nLeaning, normals.width() * normals.height() / 100);
    }
}

// A folder that cannot be made: the program says so and fails.
TEST(TexturesProgramTest, UnwritableFolderFails)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString strFile = folder.WriteFile("not-a-folder", "x");
    const STexturesRun run = RunMakeTextures(strFile);
    EXPECT_NE(run.nExitCode, 0);
    EXPECT_TRUE(run.strErrors.startsWith("make_textures: ")) << run.strErrors.toStdString();
}
