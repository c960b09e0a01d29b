// The Alembic reader: the reference library's files, our writer's files against them, and damaged input that must
// end in an error text, never a crash (under the sanitizers), a hang or a runaway allocation.
#include "alembic/AlembicReader.h"
#include "alembic/AlembicGeom.h"

#include "AlembicSampleArchive.h"
#include "TempFolder.h"
#include "TestData.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace
{
constexpr uint64_t DATA_FLAG = 0x8000000000000000ull;

template <class T> T Get(const std::string& a, uint64_t n)
{
    T value;
    std::memcpy(&value, a.data() + n, sizeof(T));
    return value;
}

template <class T> void Put(std::string& a, uint64_t n, T value)
{
    std::memcpy(a.data() + n, &value, sizeof(T));
}

// The reference library's files (tests/data/alembic, with its licence); the tests that need them skip without.
std::string ReferenceFile(const std::string& strName)
{
    return TestDataPath("alembic/" + strName);
}

#define REQUIRE_REFERENCE(NAME)                                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!QFile::exists(QString::fromStdString(ReferenceFile(NAME))))                                               \
            GTEST_SKIP() << "reference file " << NAME << " is not in tests/data/alembic";                              \
    } while (false)

std::string SampleArchiveBytes()
{
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("sample.abc");
    EXPECT_EQ(AlembicSampleArchive::Write(strPath), "");
    return CTempFolder::ReadFile(QString::fromStdString(strPath)).toStdString();
}

// Touches every stored sample's values, as a consumer would.
size_t TouchEverything(const SAlembicObject& object)
{
    size_t nValues = 0;
    std::function<void(const SAlembicProperty&)> touch = [&](const SAlembicProperty& property) {
        for (const SAlembicProperty& child : property.aChildren)
            touch(child);
        if (property.uiNumSamples == 0)
            return;
        for (uint32_t uiSample : {0u, property.uiFirstChanged, property.uiLastChanged, property.uiNumSamples - 1})
        {
            nValues += property.Numbers(uiSample).size() + property.Strings(uiSample).size();
            nValues += property.Integers(uiSample).size() + property.Dimensions(uiSample).size();
        }
    };
    touch(object.properties);
    for (const SAlembicObject& child : object.aChildren)
        nValues += TouchEverything(child);
    return nValues;
}
} // namespace

TEST(AlembicReferenceFiles, HeaderAndContentOfEachFile)
{
    for (const char* szName : {"polyMesh1.abc", "curves1.abc", "particlesOut2.abc", "xform1.abc",
                               "MaterialAssignment.abc", "facesetSubD1.abc"})
    {
        SCOPED_TRACE(szName);
        REQUIRE_REFERENCE(szName);
        const QByteArray aBytes = CTempFolder::ReadFile(QString::fromStdString(ReferenceFile(szName)));
        EXPECT_EQ(aBytes.left(8), QByteArray("Ogawa\xff\x00\x01", 8));
        CAlembicReader reader;
        EXPECT_TRUE(reader.ReadBytes(aBytes.toStdString())) << reader.GetError();
        EXPECT_GT(TouchEverything(reader.GetTop()), 0u);
    }
}

TEST(AlembicReferenceFiles, PolyMeshCurvesAndMaterialAssignments)
{
    REQUIRE_REFERENCE("polyMesh1.abc");
    REQUIRE_REFERENCE("curves1.abc");
    REQUIRE_REFERENCE("MaterialAssignment.abc");
    CAlembicReader reader;
    ASSERT_TRUE(reader.ReadFile(ReferenceFile("polyMesh1.abc"))) << reader.GetError();
    ASSERT_EQ(reader.GetTop().aChildren.size(), 1u);
    const SAlembicObject& meshy = reader.GetTop().aChildren[0];
    EXPECT_EQ(meshy.strName, "meshy");
    EXPECT_EQ(meshy.mapMetaData.at("schema"), "AbcGeom_PolyMesh_v1");
    const SAlembicProperty* pPositions = meshy.Property(".geom/P");
    ASSERT_TRUE(pPositions);
    EXPECT_EQ(pPositions->uiNumSamples, 2u);
    EXPECT_EQ(pPositions->Numbers(1).size(), 7u * 3);
    EXPECT_EQ(meshy.Property(".geom/.faceCounts")->Integers(0), std::vector<int64_t>(6, 4));
    EXPECT_EQ(meshy.Property(".geom/.faceIndices")->Integers(0).size(), 24u);
    for (const char* szParam : {".geom/N", ".geom/uv"})
    {
        SCOPED_TRACE(szParam);
        const SAlembicProperty* p = meshy.Property(szParam);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->eKind, EAlembicPropertyKind::Array); // not indexed
        EXPECT_EQ(p->Numbers(0).size(), 24u * p->uiExtent);
    }
    bool bSourceName = false;
    for (const auto& [strKey, strValue] : meshy.Property(".geom/uv")->mapMetaData)
        bSourceName = bSourceName || strValue == "NienNunb";
    EXPECT_TRUE(bSourceName);

    ASSERT_TRUE(reader.ReadFile(ReferenceFile("curves1.abc"))) << reader.GetError();
    const SAlembicObject* pCurves = reader.FindObject("/really_long_curves_name");
    ASSERT_TRUE(pCurves);
    EXPECT_EQ(pCurves->Property(".geom/P")->uiNumSamples, 5u);
    EXPECT_EQ(pCurves->Property(".geom/P")->Numbers(4).size(), 12u * 3);
    EXPECT_EQ(pCurves->Property(".geom/width")->Numbers(0).size(), 12u);
    EXPECT_EQ(pCurves->Property(".geom/width")->mapMetaData.at("geoScope"), "vtx");
    EXPECT_EQ(pCurves->Property(".geom/.knots")->Numbers(0), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(pCurves->Property(".geom/.orders")->Integers(0), (std::vector<int64_t>{0, 1, 2}));

    ASSERT_TRUE(reader.ReadFile(ReferenceFile("MaterialAssignment.abc"))) << reader.GetError();
    ASSERT_EQ(reader.GetTop().aChildren.size(), 2u);
    EXPECT_EQ(reader.GetTop().aChildren[0].strName, "materials");
    EXPECT_EQ(reader.GetTop().aChildren[1].strName, "geometry");
    EXPECT_EQ(reader.FindObject("/geometry/geoA")->Property(".material.assign")->Strings(0),
              std::vector<std::string>{"/materials/materialA"});
    EXPECT_EQ(reader.FindObject("/geometry/geoB")->Property(".material.assign")->Strings(0),
              std::vector<std::string>{"/materials/materialA/materialB"});
}

TEST(AlembicReferenceFiles, PointsTransformsAndFaceSets)
{
    REQUIRE_REFERENCE("particlesOut2.abc");
    REQUIRE_REFERENCE("xform1.abc");
    REQUIRE_REFERENCE("facesetSubD1.abc");
    CAlembicReader reader;
    ASSERT_TRUE(reader.ReadFile(ReferenceFile("particlesOut2.abc"))) << reader.GetError();
    const SAlembicObject* pPoints = reader.FindObject("/somePoints");
    ASSERT_TRUE(pPoints);
    const SAlembicProperty* pPositions = pPoints->Property(".geom/P");
    ASSERT_TRUE(pPositions);
    EXPECT_EQ(pPositions->uiNumSamples, 100u);
    ASSERT_EQ(pPositions->Numbers(99).size(), 300u);
    EXPECT_EQ(pPositions->Numbers(99)[150], 50.0); // point j is (j, j, j) once written
    EXPECT_EQ(pPoints->Property(".geom/.pointIds")->Integers(99)[50], 500);

    ASSERT_TRUE(reader.ReadFile(ReferenceFile("xform1.abc"))) << reader.GetError();
    const SAlembicObject* pDeepest = reader.FindObject("/a/b/c/d/e/f/g");
    ASSERT_TRUE(pDeepest);
    EXPECT_EQ(pDeepest->mapMetaData.at("schema"), "AbcGeom_Xform_v3");

    ASSERT_TRUE(reader.ReadFile(ReferenceFile("facesetSubD1.abc"))) << reader.GetError();
    const SAlembicObject* pFaceSet = reader.FindObject("/subd/testing_faceset");
    ASSERT_TRUE(pFaceSet);
    EXPECT_EQ(pFaceSet->Property(".faceset/.faces")->Integers(0), (std::vector<int64_t>{1, 2, 3}));
}

// Our writer against the reference files, schema by schema: the same object metadata, and for every property both
// hold the same kind, data type, extent and metadata; only values differ.
TEST(AlembicReferenceFiles, OurSchemasMatchTheirs)
{
    const struct
    {
            const char* szFile;
            const char* szTheirs;
            const char* szOurs;
    } PAIRS[] = {{"polyMesh1.abc", "/meshy", "/moved/mesh"},
                 {"curves1.abc", "/really_long_curves_name", "/moved/spine"},
                 {"particlesOut2.abc", "/somePoints", "/points"},
                 {"xform1.abc", "/a", "/moved"},
                 {"facesetSubD1.abc", "/subd/testing_faceset", "/moved/mesh/MatASG"},
                 {"MaterialAssignment.abc", "/geometry/geoA", "/moved/mesh/MatASG"}};
    CAlembicReader ours;
    ASSERT_TRUE(ours.ReadBytes(SampleArchiveBytes())) << ours.GetError();
    for (const auto& pair : PAIRS)
    {
        SCOPED_TRACE(pair.szFile);
        REQUIRE_REFERENCE(pair.szFile);
        CAlembicReader theirs;
        ASSERT_TRUE(theirs.ReadFile(ReferenceFile(pair.szFile))) << theirs.GetError();
        const SAlembicObject* pTheirs = theirs.FindObject(pair.szTheirs);
        const SAlembicObject* pOurs = ours.FindObject(pair.szOurs);
        ASSERT_TRUE(pTheirs && pOurs);
        if (!pTheirs->mapMetaData.empty())
        {
            EXPECT_EQ(pTheirs->mapMetaData, pOurs->mapMetaData);
        }
        size_t nCompared = 0;
        std::function<void(const SAlembicProperty&, const SAlembicProperty&, const std::string&)> compare =
            [&](const SAlembicProperty& their, const SAlembicProperty& our, const std::string& strPath) {
                for (const SAlembicProperty& child : their.aChildren)
                {
                    const SAlembicProperty* pOur = our.Child(child.strName);
                    if (!pOur)
                        continue;
                    SCOPED_TRACE(strPath + "/" + child.strName);
                    ++nCompared;
                    EXPECT_EQ(child.uiInfo & 0xff0f3, pOur->uiInfo & 0xff0f3);
                    auto mapTheirs = child.mapMetaData;
                    mapTheirs.erase("sourceName"); // set by the script, never by the exporters
                    EXPECT_EQ(mapTheirs, pOur->mapMetaData);
                    compare(child, *pOur, strPath + "/" + child.strName);
                }
            };
        compare(pTheirs->properties, pOurs->properties, pair.szOurs);
        EXPECT_GT(nCompared, 0u);
    }
}

TEST(AlembicDamagedInput, EachDamageEndsInAnErrorText)
{
    const std::string aGood = SampleArchiveBytes();
    CAlembicReader reader;
    ASSERT_TRUE(reader.ReadBytes(aGood)) << reader.GetError();
    // Where the damage goes, found through a reading of the intact file.
    const uint64_t uiRoot = Get<uint64_t>(aGood, 8);
    const uint64_t uiTop = Get<uint64_t>(aGood, uiRoot + 8 + 2 * 8);
    const uint64_t uiMetaData = Get<uint64_t>(aGood, uiRoot + 8 + 3 * 8) & ~DATA_FLAG;
    const SAlembicProperty* pGeom = reader.FindObject("/moved/mesh")->Property(".geom");
    const uint64_t uiGeomHeaders = uint64_t(pGeom->svHeaderBlock.data() - reader.GetBytes().data());
    const uint64_t uiPositions = pGeom->Child("P")->aStored[0].uiPosition & ~DATA_FLAG;
    const uint32_t uiBoundsInfo = Get<uint32_t>(aGood, uiGeomHeaders); // ".selfBnds" comes first

    const struct
    {
            const char* szCase;
            std::function<void(std::string&)> damage;
            const char* szError;
    } CASES[] = {
        {"frozen byte 0", [](std::string& a) { a[5] = 0; }, "not finished"},
        {"not Ogawa", [](std::string& a) { a[0] = 'o'; }, "not an Ogawa"},
        {"group count past the file", [&](std::string& a) { Put<uint64_t>(a, uiRoot, 1ull << 40); },
         "more than the file"},
        {"data size past the file", [&](std::string& a) { Put<uint64_t>(a, uiMetaData, 1ull << 40); },
         "more than the file"},
        {"group position at an ancestor", [&](std::string& a) { Put<uint64_t>(a, uiTop + 8 + 8, uiTop); },
         "second time"},
        {"group position at a data block",
         [&](std::string& a) { Put<uint64_t>(a, uiTop + 8 + 8, uiMetaData | DATA_FLAG); }, "data block stands"},
        {"root inside the header", [](std::string& a) { Put<uint64_t>(a, 8, 3); }, "outside the file"},
        {"metadata index past its table",
         [&](std::string& a) { Put<uint32_t>(a, uiGeomHeaders, (uiBoundsInfo & ~0x0ff00000u) | (200u << 20)); },
         "lies past the table"},
        {"unknown data type",
         [&](std::string& a) { Put<uint32_t>(a, uiGeomHeaders, (uiBoundsInfo & ~0xf0u) | (14u << 4)); },
         "unknown data type"},
        {"extent 0", [&](std::string& a) { Put<uint32_t>(a, uiGeomHeaders, uiBoundsInfo & ~0xff000u); }, "extent 0"},
        {"size hint 3", [&](std::string& a) { Put<uint32_t>(a, uiGeomHeaders, uiBoundsInfo | 0xcu); }, "size hint 3"},
        {"sample size no multiple of its element",
         [&](std::string& a) { Put<uint64_t>(a, uiPositions, Get<uint64_t>(a, uiPositions) - 1); }, "no whole number"},
        {"sample size one byte past whole elements",
         [&](std::string& a) { Put<uint64_t>(a, uiPositions, Get<uint64_t>(a, uiPositions) + 1); }, "no whole number"},
        {"sample block shorter than its key", [&](std::string& a) { Put<uint64_t>(a, uiPositions, 9); },
         "cannot hold its key"},
    };
    for (const auto& entry : CASES)
    {
        SCOPED_TRACE(entry.szCase);
        std::string aBad = aGood;
        entry.damage(aBad);
        EXPECT_FALSE(reader.ReadBytes(aBad));
        EXPECT_NE(reader.GetError().find(entry.szError), std::string::npos) << reader.GetError();
    }

    // Cut anywhere: every shorter file is refused with a text.
    for (size_t n = 0; n < aGood.size(); ++n)
    {
        ASSERT_FALSE(reader.ReadBytes(aGood.substr(0, n))) << n;
        ASSERT_FALSE(reader.GetError().empty()) << n;
    }
}

TEST(AlembicDamagedInput, NestingPastTheCapIsRefused)
{
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("deep.abc");
    {
        Alembic::Abc::OArchive archive(Alembic::AbcCoreOgawa::WriteArchive(), strPath);
        Alembic::Abc::OObject object = archive.getTop();
        for (int i = 0; i < CAlembicReader::MAX_DEPTH + 1; ++i)
            object = Alembic::Abc::OObject(object, "o");
    }
    CAlembicReader reader;
    EXPECT_FALSE(reader.ReadFile(strPath));
    EXPECT_NE(reader.GetError().find("nest deeper"), std::string::npos) << reader.GetError();
}

// A bounded mutation run over our files and the reference files: every mutant is read or refused with a text.
TEST(AlembicDamagedInput, MutantsNeverCrash)
{
    std::vector<std::string> aSeeds = {SampleArchiveBytes()};
    for (const char* szName : {"polyMesh1.abc", "curves1.abc", "particlesOut2.abc", "xform1.abc",
                               "MaterialAssignment.abc", "facesetSubD1.abc"})
        if (QFile::exists(QString::fromStdString(ReferenceFile(szName))))
            aSeeds.push_back(CTempFolder::ReadFile(QString::fromStdString(ReferenceFile(szName))).toStdString());
    std::mt19937_64 random(171);
    const uint64_t BOUNDARIES[] = {
        0, 1, 7, 0xff, 0xffffffffull, 1ull << 32, DATA_FLAG, DATA_FLAG | 16, ~0ull, 0x7fffffffffffffffull};
    CAlembicReader reader;
    int nRead = 0;
    for (int i = 0; i < 3000; ++i)
    {
        std::string a = aSeeds[size_t(i) % aSeeds.size()];
        const int nEdits = 1 + int(random() % 3);
        for (int e = 0; e < nEdits && a.size() > 24; ++e)
        {
            const size_t nAt = size_t(random() % (a.size() - 8));
            switch (random() % 6)
            {
            case 0:
                a[nAt] = char(a[nAt] ^ (1 << (random() % 8)));
                break;
            case 1:
                Put<uint64_t>(a, nAt, BOUNDARIES[random() % std::size(BOUNDARIES)]);
                break;
            case 2:
                Put<uint32_t>(a, nAt, uint32_t(BOUNDARIES[random() % std::size(BOUNDARIES)]));
                break;
            case 3:
                Put<uint64_t>(a, nAt, Get<uint64_t>(a, size_t(random() % (a.size() - 8)))); // a position elsewhere
                break;
            case 4:
                a.insert(nAt, size_t(1 + random() % 16), char(random()));
                break;
            default:
                a.erase(nAt, size_t(1 + random() % 16));
                break;
            }
        }
        if (i % 2 == 0 && a.size() >= 8)
            a.replace(0, 8, std::string("Ogawa\xff\x00\x01", 8)); // reach past the header
        if (reader.ReadBytes(a))
        {
            ++nRead;
            TouchEverything(reader.GetTop());
        }
        else
        {
            ASSERT_FALSE(reader.GetError().empty()) << i;
        }
    }
    EXPECT_GT(nRead, 0); // some edits land in values and leave the structure whole
}
