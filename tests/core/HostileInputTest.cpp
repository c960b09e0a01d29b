// Damaged and hostile files met so far (tests/data/bad-input), each read by the reader it was made for: each is
// refused or read within its limits, and none makes the process hold more than a bounded amount of memory
// while it is read (a few bytes once declared gigabytes).
#include "AllocationMeter.h"
#include "RecordingSysApp.h"
#include "TestData.h"
#include "assets/Assets.h"
#include "assets/MeshFileReaders.h"
#include "assets/MeshRecords.h"
#include "document/TreeDocument.h"
#include "oxacommon/OxaImage.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SearchExpression.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr size_t c_nMaxHeldBytes = size_t(64) << 20;

size_t TestDataBytes(const std::string& strName)
{
    return static_cast<size_t>(QFileInfo(QString::fromStdString(TestDataPath(strName))).size());
}

void ExpectRawMeshWithinItsText(const std::string& strPath, size_t nTextBytes)
{
    SMeshLod lod;
    lod.Filename = strPath;
    ReadXmlMesh(lod);
    // Every entry is spelled out by at least one character of the file's text.
    EXPECT_LE(lod.Vertices.size(), nTextBytes);
    EXPECT_LE(lod.Vertices.capacity(), 2 * nTextBytes);
    EXPECT_LE(lod.Indices.size() + lod.QuadIndices.size() + lod.LeafReferences.size(), nTextBytes);
}

void ExpectImageRefused(const std::string& strPath)
{
    OxaImage image;
    EXPECT_FALSE(image.LoadFromFile(strPath));
    EXPECT_EQ(image.GetPixels(), nullptr);
}

void ExpectSearchWithinBound(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString strExpression = QString::fromUtf8(file.readAll());
    ASSERT_GT(strExpression.size(), 40);
    const CSearchExpression expression = CompileSearchExpression(strExpression, false);
    EXPECT_TRUE(expression.IsValid());
    const QString strName = QStringLiteral("Leaf Mesh/Branch 07 (copy) ") + QString(37, QLatin1Char('x'));
    ASSERT_EQ(strName.size(), 64);
    size_t nSteps = 0;
    expression.Matches(strName, &nSteps);
    EXPECT_LE(nSteps, 3 * static_cast<size_t>(strExpression.size() + 1) * 65);
}

// A file read as an XML document and saved again: the saved text stays about the size of the file's text.
void ExpectXmlSavedInItsOwnSize(const std::string& strPath, size_t nMaxText)
{
    OxaMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFile(strPath));
    EXPECT_LT(xml.SaveToString().size(), nMaxText);
}
} // namespace

TEST(HostileInput, EachFileIsRefusedOrReadWithinItsLimitsAndBoundedMemory)
{
    CRecordingSysApp sysApp;
    CSysAppScope sysAppScope(sysApp);
    const struct
    {
            const char* szFile;
            std::function<void(const std::string&)> fnRead;
    } aCases[] = {
        {"mesh-xml-counts-per-object.xml",
         [](const std::string& strPath) { ExpectRawMeshWithinItsText(strPath, 4171); }},
        {"mesh-xml-counts-per-object-gzip.xml", // 17459 bytes of text once inflated
         [](const std::string& strPath) { ExpectRawMeshWithinItsText(strPath, 17459); }},
        {"asset-library-same-names.xml",
         [](const std::string& strPath) {
             OxaMasterXMLInterface xml;
             ASSERT_TRUE(xml.LoadFile(strPath));
             CAssets cAssets(nullptr);
             SImportIdMaps sMaps;
             cAssets.LoadLibrary(xml, &sMaps, nullptr);
             ASSERT_EQ(cAssets.m_asMaterials.size(), 1000u);
             EXPECT_EQ(cAssets.m_asMaterials.front().Name, "M");
             EXPECT_EQ(cAssets.m_asMaterials.back().Name, "M 1000");
         }},
        {"tga-huge-declared-36b.tga", ExpectImageRefused},
        {"tga-no-pixels-17b.tga", ExpectImageRefused},
        {"tga-rle-huge-36b.tga", ExpectImageRefused},
        {"ico-heap-overflow-142b.ico", ExpectImageRefused},
        // Sixteen thousand face elements of one triangle each in one object.
        {"mesh-xml-many-faces-gzip.xml",
         [](const std::string& strPath) {
             const CAllocationMeter meter;
             ExpectRawMeshWithinItsText(strPath, 1104152);
             // Copying the face list again for every element allocated gigabytes over the read.
             EXPECT_LT(meter.GetTotalBytes(), c_nMaxHeldBytes);
         }},
        {"tga-huge-declared.tga", ExpectImageRefused},
        {"dds-huge-fallback.dds", ExpectImageRefused},
        {"dds-width-overflow.dds", ExpectImageRefused},
        {"ico-huge-declared.ico", ExpectImageRefused},
        {"search-wildcards-groups.txt", ExpectSearchWithinBound},
        {"search-negation-chain.txt", ExpectSearchWithinBound},
        {"search-slow.txt", ExpectSearchWithinBound},
        {"search-deep-nesting.txt", ExpectSearchWithinBound},
        {"xml-deep-nesting.xml", [](const std::string& strPath) { ExpectXmlSavedInItsOwnSize(strPath, 1100000); }},
        // A node's settings nested three thousand levels deep (what reads it is tested with the nodes).
        {"node-nan-seed.xml",
         [](const std::string& strPath) {
             ExpectXmlSavedInItsOwnSize(strPath, 2 * TestDataBytes("bad-input/node-nan-seed.xml"));
         }},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szFile);
        const std::string strName = std::string("bad-input/") + c.szFile;
        ASSERT_GT(TestDataBytes(strName), 0u);
        const CAllocationMeter meter;
        c.fnRead(TestDataPath(strName));
        EXPECT_LT(meter.GetPeakBytes(), c_nMaxHeldBytes);
    }
    if (!CAllocationMeter::IsMeasuring())
        GTEST_SKIP() << "memory is only measured in sanitized builds; the readers' own limits were checked";
}
