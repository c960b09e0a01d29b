// The Alembic layer written and read back: every schema and parameter the exporters use, the conventions files
// of the reference library carry, the throwing policy, how an archive is finished or dropped, and de-duplication.
#include "alembic/AlembicGeom.h"
#include "alembic/AlembicReader.h"
#include "alembic/BlockIndex.h"
#include "alembic/MurmurHash3.h"

#include "AlembicSampleArchive.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>

using namespace Alembic::AbcGeom;

namespace
{
const Alembic::AbcCoreOgawa::WriteArchive OGAWA;

// Reads an archive with the layer's reader, failing the test with its error text.
bool Read(CAlembicReader& reader, const std::string& strPath)
{
    // EXPECT records the reader's error text without leaving the function, and the result goes
    // back to the caller. A test can so wrap the call in ASSERT_TRUE and stop before it looks into
    // the reader.
    const bool bRead = reader.ReadFile(strPath);
    EXPECT_TRUE(bRead) << reader.GetError();
    return bRead;
}

// Looks up the object first and the property in it second, so a wrong object path and a wrong
// property path both end in the same failure with both names printed. A miss returns a shared
// empty property, since a reference must point at something that outlives the call. The reference
// on success belongs to the reader, which has to stay alive and unread while it is used.
const SAlembicProperty& Prop(const CAlembicReader& reader, const std::string& strObject, const std::string& strPath)
{
    static const SAlembicProperty MISSING;
    const SAlembicObject* pObject = reader.FindObject(strObject);
    const SAlembicProperty* p = pObject ? pObject->Property(strPath) : nullptr;
    EXPECT_TRUE(p) << strObject << " " << strPath;
    return p ? *p : MISSING;
}

// The names keep the order in which the compound holds its children, so comparing the result with
// a list checks the order as well as the names.
std::vector<std::string> ChildNames(const SAlembicProperty& compound)
{
    std::vector<std::string> aNames;
    for (const SAlembicProperty& child : compound.aChildren)
        aNames.push_back(child.strName);
    return aNames;
}

// Hidden files are listed too: a temporary file with a leading dot would otherwise go unnoticed in
// the tests that expect none to be left.
QStringList FilesIn(const CTempFolder& folder)
{
    return QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Takes numbers rather than a string literal because the expected bytes contain zeros, which would
// end a C string. The text is appended without its terminator, so Bytes({1, 4}, ".ops") gives six
// bytes.
std::string Bytes(std::initializer_list<int> aValues, const char* szText = nullptr)
{
    std::string str;
    for (int n : aValues)
        str += char(n);
    if (szText)
        str += szText;
    return str;
}

// Turns bytes into text so that a failed comparison prints something readable; 0xb1 0x0d becomes
// "b1 0d ".
std::string Hex(std::string_view sv)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string str;
    // The loop variable must be unsigned: with a signed char a byte from 0x80 up is negative, and
    // the shift by 4 would give a negative index into DIGITS.
    for (unsigned char c : sv)
    {
        str += DIGITS[c >> 4];
        str += DIGITS[c & 15];
        str += ' ';
    }
    return str;
}

// Gives every test its own folder with a newly written sample archive, already read into m_reader.
// The folder is declared first and therefore destroyed last, after the reader.
class CAlembicSampleTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_strPath = m_folder.FilePathUtf8("sample.abc");
            // Write answers an error text, empty when it worked. A fatal failure in SetUp makes
            // the test framework skip the test body, so the tests can rely on a filled reader.
            ASSERT_EQ(AlembicSampleArchive::Write(m_strPath), "");
            ASSERT_TRUE(Read(m_reader, m_strPath));
        }

        CTempFolder m_folder;
        std::string m_strPath;
        CAlembicReader m_reader;
};
} // namespace

TEST_F(CAlembicSampleTest, ArchiveTimeSamplingAndTransforms)
{
    EXPECT_EQ(m_reader.GetArchiveVersion(), 0);
    EXPECT_EQ(m_reader.GetLibraryVersion(), 10803);
    EXPECT_EQ(m_reader.GetArchiveMetaDataMap().count("_ai_AlembicVersion"), 1u);
    const std::vector<SAlembicTimeSampling>& aSamplings = m_reader.GetTimeSamplings();
    // The position in this list is the number that a property's uiTimeSampling refers to: 0 is the
    // default sampling, present without being asked for, and 1 is the one the sample archive adds.
    // The size is asserted because the next lines index both.
    ASSERT_EQ(aSamplings.size(), 2u);
    EXPECT_EQ(aSamplings[0].dTimePerCycle, 1.0);
    EXPECT_EQ(aSamplings[0].aStoredTimes, std::vector<double>{0.0});
    EXPECT_EQ(aSamplings[1].dTimePerCycle, 1.0 / 30.0); // exactly the double given
    EXPECT_EQ(aSamplings[1].aStoredTimes, std::vector<double>{0.0});
    // The count stored with a sampling is the largest among the properties that use it: the
    // ".vals" of "/moved" has two samples in sampling 1, while the mesh in the same sampling has
    // MESH_SAMPLES.
    EXPECT_EQ(aSamplings[1].uiMaxSamples, uint32_t(AlembicSampleArchive::MESH_SAMPLES));

    const SAlembicObject& top = m_reader.GetTop();
    ASSERT_EQ(top.aChildren.size(), 2u);
    EXPECT_EQ(top.aChildren[0].strName, "moved");
    EXPECT_EQ(top.aChildren[1].strFullName, "/points");

    // Translation: .vals per sample, .ops once, the changing channel (z) listed.
    const SAlembicProperty& vals = Prop(m_reader, "/moved", ".xform/.vals");
    EXPECT_EQ(vals.uiNumSamples, 2u);
    EXPECT_EQ(vals.uiTimeSampling, 1u);
    EXPECT_FALSE(vals.IsConstant());
    // Between the two samples the third value alone changes, from 3 to 4. That is why ".animChans"
    // below holds the single channel index 2.
    EXPECT_EQ(vals.Numbers(0), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(vals.Numbers(1), (std::vector<double>{1, 2, 4}));
    // One operation is stored as one number: 0x10 for this translation, 0x30 for the matrix of
    // "/moved/placed" further down. It has no sample per frame and stays in the default sampling
    // 0.
    EXPECT_EQ(Prop(m_reader, "/moved", ".xform/.ops").Integers(0), std::vector<int64_t>{0x10});
    EXPECT_EQ(Prop(m_reader, "/moved", ".xform/.ops").uiTimeSampling, 0u);
    const SAlembicProperty& inherits = Prop(m_reader, "/moved", ".xform/.inherits");
    // A property can count two samples and still be constant. Asking for sample 1 then has to give
    // the value of the stored first one.
    EXPECT_EQ(inherits.uiNumSamples, 2u);
    EXPECT_TRUE(inherits.IsConstant());
    EXPECT_EQ(inherits.Integers(1), std::vector<int64_t>{1});
    EXPECT_EQ(Prop(m_reader, "/moved", ".xform/.animChans").Integers(0), std::vector<int64_t>{2});
    EXPECT_EQ(Prop(m_reader, "/moved", ".xform/isNotConstantIdentity").Integers(0), std::vector<int64_t>{1});

    // Matrix: 16 values row by row, in the default sampling, nothing animated.
    const SAlembicProperty& matrix = Prop(m_reader, "/moved/placed", ".xform/.vals");
    // The whole matrix is one item of extent 16, not 16 items. The translation 5, 6, 7 stands at
    // indices 12 to 14, in the last row.
    EXPECT_EQ(matrix.uiExtent, 16);
    EXPECT_EQ(matrix.uiTimeSampling, 0u);
    EXPECT_EQ(matrix.Numbers(0), (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 5, 6, 7, 1}));
    EXPECT_EQ(Prop(m_reader, "/moved/placed", ".xform/.ops").Integers(0), std::vector<int64_t>{0x30});
    // Asks the object directly instead of through Prop, which would report the absent property as
    // a failure; here its absence is what is expected.
    EXPECT_EQ(m_reader.FindObject("/moved/placed")->Property(".xform/.animChans"), nullptr);
}

TEST_F(CAlembicSampleTest, MeshWithPositionOnlySamplesAndParameters)
{
    const int N = AlembicSampleArchive::MESH_SAMPLES;
    const SAlembicProperty& positions = Prop(m_reader, "/moved/mesh", ".geom/P");
    EXPECT_EQ(positions.uiNumSamples, uint32_t(N));
    EXPECT_FALSE(positions.IsConstant());
    // The positions differ from sample to sample, so as many are stored as are counted. The
    // constant properties below show the opposite case.
    EXPECT_EQ(positions.aStored.size(), size_t(N));
    // Five points of three numbers make 15. Index 2 is the z of the first point and index 12 (4 *
    // 3) the x of the fifth; the size is asserted so that both exist.
    ASSERT_EQ(positions.Numbers(3).size(), 15u);
    EXPECT_EQ(positions.Numbers(3)[2], 1.5);
    EXPECT_EQ(positions.Numbers(3)[12], 2.0);
    // A box is its minimum followed by its maximum. The mesh is flat in z, so both z values are
    // equal: 2 at sample 4, one step of 0.5 after the 1.5 that the positions have at sample 3.
    EXPECT_EQ(Prop(m_reader, "/moved/mesh", ".geom/.selfBnds").Numbers(4), (std::vector<double>{0, 0, 2, 2, 1, 2}));

    // Topology, UVs and normals were given once: five samples each, all equal.
    struct
    {
            const char* szPath;
            // The face counts 4 and 3 add up to the seven entries of the index lists: a quad with
            // corners 3, 2, 1, 0 and a triangle with corners 4, 2, 1. Indexed UVs and normals use
            // the same seven corners.
            std::vector<double> aFirstValues;
    } const CONSTANT[] = {{".geom/.faceIndices", {3, 2, 1, 0, 4, 2, 1}},
                          {".geom/.faceCounts", {4, 3}},
                          {".geom/uv/.indices", {3, 2, 1, 0, 4, 2, 1}},
                          {".geom/uv/.vals", {0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5}},
                          {".geom/N/.indices", {3, 2, 1, 0, 4, 2, 1}}};
    for (const auto& entry : CONSTANT)
    {
        SCOPED_TRACE(entry.szPath);
        const SAlembicProperty& p = Prop(m_reader, "/moved/mesh", entry.szPath);
        EXPECT_EQ(p.uiNumSamples, uint32_t(N));
        EXPECT_TRUE(p.IsConstant());
        // A repeated value is kept once while the sample count still says N, so Numbers(N - 1)
        // below has to lead back to the first stored sample.
        EXPECT_EQ(p.aStored.size(), 1u);
        EXPECT_EQ(p.Numbers(N - 1), entry.aFirstValues);
        EXPECT_EQ(p.uiTimeSampling, 1u);
    }
    EXPECT_EQ(Prop(m_reader, "/moved/mesh", ".geom/uv").mapMetaData.at("geoScope"), "fvr");
    const SAlembicProperty& velocities = Prop(m_reader, "/moved/mesh", ".geom/.velocities");
    EXPECT_EQ(velocities.uiNumSamples, uint32_t(N));
    // The points move 0.5 in z per sample, and samples are 1/30 s apart, which makes 0.5 * 30 = 15
    // units per second.
    EXPECT_EQ(velocities.Numbers(N - 1)[2], 15.0);

    // The exporters' parameters: kind, type, scope, values and indices.
    const SAlembicProperty& blendAo = Prop(m_reader, "/moved/mesh", ".geom/.arbGeomParams/blend_ao");
    // An indexed parameter is a compound with the children ".vals" and ".indices"; a plain one,
    // such as hierarchy_level below, is a single array property. The tests tell the two forms
    // apart by this kind.
    EXPECT_EQ(blendAo.eKind, EAlembicPropertyKind::Compound);
    EXPECT_EQ(blendAo.mapMetaData.at("interpretation"), "rgb");
    // Colours have three channels, so index 3 is the first channel of the second colour.
    EXPECT_EQ(blendAo.Child(".vals")->Numbers(0)[3], 0.5);
    EXPECT_EQ(blendAo.Child(".indices")->Integers(0), (std::vector<int64_t>{3, 2, 1, 0, 4, 2, 1}));
    const SAlembicProperty& geomType = Prop(m_reader, "/moved/mesh", ".geom/.arbGeomParams/geom_type");
    EXPECT_EQ(geomType.Child(".vals")->Strings(0), (std::vector<std::string>{"Branch", "Leaf"}));
    EXPECT_EQ(geomType.Child(".vals")->Dimensions(0), std::vector<uint64_t>{2});
    EXPECT_EQ(geomType.Child(".vals")->aStored[0].svDimensions.size(), 8u); // texts store their count
    // With the scope "uni" there is one index per face: face 0 takes value 1, "Leaf", and face 1
    // takes value 0, "Branch".
    EXPECT_EQ(geomType.Child(".indices")->Integers(0), (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(geomType.mapMetaData.at("geoScope"), "uni");
    const SAlembicProperty& level = Prop(m_reader, "/moved/mesh", ".geom/.arbGeomParams/hierarchy_level");
    EXPECT_EQ(level.eKind, EAlembicPropertyKind::Array);
    EXPECT_EQ(level.uiPod, Alembic::Util::kUint16POD);
    // 65535 is the largest 16-bit unsigned value. It would come back as -1 if the reader took the
    // data for signed numbers.
    EXPECT_EQ(level.Integers(0), (std::vector<int64_t>{1, 65535}));
    const SAlembicProperty& anchor = Prop(m_reader, "/moved/mesh", ".geom/.arbGeomParams/anchor/.vals");
    EXPECT_EQ(anchor.uiExtent, 16);
    EXPECT_EQ(anchor.Numbers(0)[16 + 12], 1.0); // the second matrix's translation, row 3
    EXPECT_EQ(anchor.mapMetaData.at("interpretation"), "matrix");
    const SAlembicProperty& name = Prop(m_reader, "/moved/mesh", ".geom/.arbGeomParams/name");
    EXPECT_EQ(name.Strings(0), std::vector<std::string>{"tree"});
    EXPECT_EQ(name.mapMetaData.at("geoScope"), "con");

    // One float parameter per scope, plain and indexed.
    const struct
    {
            const char* szScope;
            // The item count follows from the mesh: one for the whole object, two faces, five
            // points for both "var" and "vtx", and seven face corners.
            size_t nItems;
    } SCOPES[] = {{"con", 1}, {"uni", 2}, {"var", 5}, {"vtx", 5}, {"fvr", 7}};
    for (const auto& scope : SCOPES)
    {
        SCOPED_TRACE(scope.szScope);
        const SAlembicProperty& plain =
            Prop(m_reader, "/moved/mesh", std::string(".geom/.arbGeomParams/plain_") + scope.szScope);
        EXPECT_EQ(plain.eKind, EAlembicPropertyKind::Array);
        EXPECT_EQ(plain.mapMetaData.at("geoScope"), scope.szScope);
        EXPECT_EQ(plain.Numbers(0).size(), scope.nItems);
        // Item i of a plain parameter holds i + 0.25, so the last of the seven "fvr" items is
        // 6.25. Checking the last one shows that the array is complete and in order at its end.
        EXPECT_EQ(plain.Numbers(0).back(), double(scope.nItems - 1) + 0.25);
        const SAlembicProperty& indexed =
            Prop(m_reader, "/moved/mesh", std::string(".geom/.arbGeomParams/indexed_") + scope.szScope);
        EXPECT_EQ(indexed.eKind, EAlembicPropertyKind::Compound);
        EXPECT_EQ(indexed.mapMetaData.at("geoScope"), scope.szScope);
        EXPECT_EQ(indexed.Child(".vals")->Numbers(0), (std::vector<double>{10, 20}));
        // The indexed form stores two values whatever the scope; it is the number of indices that
        // has to match the scope's item count.
        EXPECT_EQ(indexed.Child(".indices")->Integers(0).size(), scope.nItems);
    }
}

TEST_F(CAlembicSampleTest, FaceSetsMaterialsCurvesAndPoints)
{
    const struct
    {
            const char* szFaceSet;
            // A face number of -1 stands for a face set without faces. The check below then
            // expects an empty list, not a list holding -1.
            int nFace;
            const char* szMaterial;
    } FACE_SETS[] = {{"/moved/mesh/MatASG", 0, "/Materials/MatA"},
                     {"/moved/mesh/MatBSG", 1, "/Materials/MatB"},
                     {"/moved/mesh/MatCSG", -1, "/Materials/MatC"}};
    for (const auto& faceSet : FACE_SETS)
    {
        SCOPED_TRACE(faceSet.szFaceSet);
        const SAlembicObject* pFaceSet = m_reader.FindObject(faceSet.szFaceSet);
        ASSERT_TRUE(pFaceSet);
        EXPECT_EQ(pFaceSet->mapMetaData.at("schema"), "AbcGeom_FaceSet_v1");
        EXPECT_EQ(Prop(m_reader, faceSet.szFaceSet, ".faceset/.faces").Integers(0),
                  faceSet.nFace < 0 ? std::vector<int64_t>() : std::vector<int64_t>{faceSet.nFace});
        EXPECT_EQ(Prop(m_reader, faceSet.szFaceSet, ".faceset/.faces").uiTimeSampling, 1u);
        EXPECT_EQ(Prop(m_reader, faceSet.szFaceSet, ".material.assign").Strings(0),
                  std::vector<std::string>{faceSet.szMaterial});
    }

    // A linear spine: n + 1 positions, one curve of n vertices, a width per position.
    EXPECT_EQ(Prop(m_reader, "/moved/spine", ".geom/P").Numbers(0).size(), 12u);
    EXPECT_EQ(Prop(m_reader, "/moved/spine", ".geom/nVertices").Integers(0), std::vector<int64_t>{3});
    EXPECT_EQ(Prop(m_reader, "/moved/spine", ".geom/curveBasisAndType").Integers(0),
              (std::vector<int64_t>{kLinear, kNonPeriodic, kBezierBasis, kBezierBasis}));
    const SAlembicProperty& width = Prop(m_reader, "/moved/spine", ".geom/width");
    EXPECT_EQ(width.mapMetaData.at("geoScope"), "vtx");
    // The expected values are written as floats on purpose. The file holds floats that the reader
    // widens to double, and 0.4f widened is not equal to the double 0.4.
    EXPECT_EQ(width.Numbers(0), (std::vector<double>{0.5f, 0.4f, 0.3f, 0.3f}));
    EXPECT_EQ(width.uiTimeSampling, 1u);

    EXPECT_EQ(Prop(m_reader, "/points", ".geom/.pointIds").Integers(0), (std::vector<int64_t>{0, 1, 2}));
    // Index 8 is the z of the third point.
    EXPECT_EQ(Prop(m_reader, "/points", ".geom/P").Numbers(0)[8], 1.0);
    EXPECT_EQ(Prop(m_reader, "/points", ".geom/P").uiTimeSampling, 0u); // made without a sampling
    const SAlembicProperty& transform = Prop(m_reader, "/points", ".geom/.arbGeomParams/transform");
    // A 3 x 3 matrix per point is one item of extent 9, so three points give the 27 numbers
    // asserted below.
    EXPECT_EQ(transform.uiExtent, 9);
    EXPECT_EQ(transform.mapMetaData.at("geoScope"), "var");
    ASSERT_EQ(transform.Numbers(0).size(), 27u);
    // Offset 9 is the start of the second point's matrix. Its entries 1 (row 0, column 1) and 3
    // (row 1, column 0) are 1 and -1: a quarter turn about z. Swapped rows and columns would
    // exchange the two signs.
    EXPECT_EQ(transform.Numbers(0)[9 + 1], 1.0);
    EXPECT_EQ(transform.Numbers(0)[9 + 3], -1.0);
}

// The names, metadata and header bits of what the layer writes, as files written by the reference library hold
// them (their header bytes and keys as published from such files).
TEST(AlembicConventions, NamesMetaDataAndHeaderBitsMatchReferenceFiles)
{
    CTempFolder folder;
    CAlembicReader reader;
    ASSERT_EQ(AlembicSampleArchive::Write(folder.FilePathUtf8("sample.abc")), "");
    ASSERT_TRUE(Read(reader, folder.FilePathUtf8("sample.abc")));
    const struct
    {
            const char* szObject;
            const char* szMetaData;
            std::vector<std::string> aSchemaChildren;
    } OBJECTS[] = {
        {"/moved",
         "schema=AbcGeom_Xform_v3;schemaObjTitle=AbcGeom_Xform_v3:.xform",
         {".inherits", ".ops", ".vals", ".animChans", "isNotConstantIdentity"}},
        {"/moved/mesh",
         "schema=AbcGeom_PolyMesh_v1;schemaBaseType=AbcGeom_GeomBase_v1;schemaObjTitle=AbcGeom_PolyMesh_v1:.geom",
         {".selfBnds", "P", ".faceIndices", ".faceCounts", ".arbGeomParams", ".velocities", "uv", "N"}},
        {"/moved/mesh/MatASG",
         "schema=AbcGeom_FaceSet_v1;schemaBaseType=AbcGeom_GeomBase_v1;schemaObjTitle=AbcGeom_FaceSet_v1:.faceset",
         {".selfBnds", ".faces"}},
        {"/moved/spine",
         "schema=AbcGeom_Curve_v2;schemaBaseType=AbcGeom_GeomBase_v1;schemaObjTitle=AbcGeom_Curve_v2:.geom",
         {".selfBnds", "P", "nVertices", "curveBasisAndType", "width"}},
        {"/points",
         "schema=AbcGeom_Points_v1;schemaBaseType=AbcGeom_GeomBase_v1;schemaObjTitle=AbcGeom_Points_v1:.geom",
         {".selfBnds", "P", ".pointIds", ".arbGeomParams"}},
    };
    for (const auto& object : OBJECTS)
    {
        SCOPED_TRACE(object.szObject);
        const SAlembicObject* p = reader.FindObject(object.szObject);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->strMetaData, object.szMetaData);
        // The face set has a second top-level property, ".material.assign", which lies beside its
        // schema compound and not in it. The other objects have the schema compound alone. The
        // left side of the comparison is a pointer, so the right one is made a std::string to
        // compare text rather than addresses.
        ASSERT_EQ(p->properties.aChildren.size(), object.szObject == std::string("/moved/mesh/MatASG") ? 2u : 1u);
        const SAlembicProperty& schema = p->properties.aChildren[0];
        // The order of the children is part of the expectation, because they are compared as a
        // list.
        EXPECT_EQ(ChildNames(schema), object.aSchemaChildren);
        // The schema compound carries the object's metadata without its last entry. For "/moved"
        // the text is cut before ";schemaObjTitle", which leaves "schema=AbcGeom_Xform_v3".
        EXPECT_EQ(schema.strMetaData,
                  std::string(object.szMetaData).substr(0, std::string(object.szMetaData).find(";schemaObjTitle")));
    }
    const struct
    {
            const char* szObject;
            const char* szProperty;
            const char* szMetaData;
            uint32_t uiInfoBits; // kind, data type, homogeneous and extent (what does not depend on the values)
    } PROPERTIES[] = {
        {"/moved/mesh", ".geom/.selfBnds", "interpretation=box", 0x064b1},
        {"/moved/mesh", ".geom/P", "geoScope=vtx;interpretation=point", 0x030a2},
        {"/moved/mesh", ".geom/.faceIndices", "", 0x01462},
        {"/moved/mesh", ".geom/.velocities", "interpretation=vector", 0x030a2},
        {"/moved/mesh", ".geom/N",
         "arrayExtent=1;geoScope=fvr;interpretation=normal;isGeomParam=true;podExtent=3;podName=float32_t", 0},
        {"/moved/mesh", ".geom/N/.vals",
         "arrayExtent=1;geoScope=fvr;interpretation=normal;isGeomParam=true;podExtent=3;podName=float32_t", 0x030a2},
        {"/moved/mesh", ".geom/N/.indices", "", 0x01452},
        {"/moved/spine", ".geom/width", "arrayExtent=1;geoScope=vtx;isGeomParam=true;podExtent=1;podName=float32_t",
         0x014a2},
        {"/points", ".geom/P", "geoScope=var;interpretation=point", 0x030a2},
        {"/points", ".geom/.pointIds", "geoScope=var", 0x01472},
        {"/moved/mesh/MatASG", ".material.assign", "", 0x014c1},
    };
    for (const auto& property : PROPERTIES)
    {
        SCOPED_TRACE(std::string(property.szObject) + " " + property.szProperty);
        const SAlembicProperty& p = Prop(reader, property.szObject, property.szProperty);
        EXPECT_EQ(p.strMetaData, property.szMetaData);
        // The mask clears the bits of 0x00b0c, which can differ with the samples, and keeps those
        // that are fixed for a property. The row for ".geom/N" expects 0 because an indexed normal
        // is a compound and has none of the remaining bits set; its data type and extent appear on
        // ".vals" instead.
        EXPECT_EQ(p.uiInfo & 0xff4f3, property.uiInfoBits);
    }

    // A transform of one identity matrix in sampling 1: the header block and sample keys byte for byte.
    OArchive archive(OGAWA, folder.FilePathUtf8("identity.abc"));
    // addTimeSampling answers the index of the sampling it added, 1 here as 0 is the default one,
    // and the object's constructor takes that index.
    OXform xform(archive.getTop(), "Cube", archive.addTimeSampling(TimeSampling(1.0 / 24.0, 1.0 / 24.0)));
    XformSample sample;
    // A default-constructed M44d is the identity.
    sample.setMatrix(M44d());
    xform.getSchema().set(sample);
    // The file has to be finished before it can be read, and the handles still live in this scope,
    // so finish is called explicitly instead of leaving it to their release.
    archive.finish();
    ASSERT_TRUE(Read(reader, folder.FilePathUtf8("identity.abc")));
    const SAlembicProperty& compound = *reader.FindObject("/Cube")->Property(".xform");
    EXPECT_EQ(Hex(compound.svHeaderBlock),
              Hex(Bytes({0x01, 0x1d, 0, 0, 1, 1, 9}, ".inherits") + Bytes({0x11, 0x1c, 0, 0, 1, 4}, ".ops") +
                  Bytes({0xb1, 0x0d, 0x01, 0, 1, 1, 5}, ".vals")));
    // The keys are compared whole. A change to the digest function, or to the bytes handed to it,
    // shows up here even when the archive still reads back with the right values.
    const std::array<uint8_t, 16> OPS_KEY = {0x80, 0xa3, 0x46, 0xd5, 0xbe, 0xde, 0xc9, 0x2a,
                                             0x09, 0x5e, 0x87, 0x3c, 0xe5, 0xe9, 0x8d, 0x3a};
    const std::array<uint8_t, 16> IDENTITY_KEY = {0x09, 0x05, 0x38, 0x70, 0xb0, 0xb9, 0x83, 0x66,
                                                  0x16, 0x15, 0x1d, 0x2f, 0xe8, 0xc2, 0x3d, 0xb9};
    EXPECT_EQ(compound.Child(".ops")->aStored[0].aKey, OPS_KEY);
    EXPECT_EQ(compound.Child(".vals")->aStored[0].aKey, IDENTITY_KEY);
}

// Points of 250 frames with velocities and widths, in a 1/24 s sampling from 1/24: the header block of ".geom" and
// the time sampling as the reference library writes them.
TEST(AlembicConventions, AnimatedPointsHeaderBytesMatchReferenceFiles)
{
    CTempFolder folder;
    {
        // The inner block releases the points and then the archive, and this release is what
        // finishes the file. Reading must come after the closing brace.
        OArchive archive(OGAWA, folder.FilePathUtf8("points.abc"));
        OPoints points(archive.getTop(), "Liquid", archive.addTimeSampling(TimeSampling(1.0 / 24.0, 1.0 / 24.0)));
        for (int f = 0; f < 250; ++f)
        {
            // Frame f has f + 1 points, all at (f, f, f), so both the number and the values of the
            // points change from frame to frame and no sample equals another.
            std::vector<V3f> aPositions(size_t(f + 1), V3f(float(f)));
            std::vector<uint64_t> aIds(aPositions.size());
            std::vector<float> aWidths(aPositions.size(), 0.05f);
            for (size_t i = 0; i < aIds.size(); ++i)
                aIds[i] = i;
            // The positions are passed a second time as velocities, which sets up the check of
            // shared blocks at the end of the test.
            points.getSchema().set(
                OPointsSchema::Sample(aPositions, aIds, aPositions, OFloatGeomParam::Sample(aWidths, kVertexScope)));
        }
    }
    CAlembicReader reader;
    ASSERT_TRUE(Read(reader, folder.FilePathUtf8("points.abc")));
    EXPECT_EQ(Hex(reader.FindObject("/Liquid")->Property(".geom")->svHeaderBlock),
              Hex(Bytes({0xb1, 0x65, 0x10, 0, 0xfa, 1, 9}, ".selfBnds") +
                  Bytes({0xa2, 0x31, 0x20, 0, 0xfa, 1, 1}, "P") +
                  Bytes({0x72, 0x15, 0x30, 0, 0xfa, 1, 9}, ".pointIds") +
                  Bytes({0xa2, 0x31, 0x40, 0, 0xfa, 1, 11}, ".velocities") +
                  Bytes({0xa2, 0x15, 0x50, 0, 0xfa, 1, 7}, ".widths")));
    ASSERT_EQ(reader.GetTimeSamplings().size(), 2u);
    EXPECT_EQ(reader.GetTimeSamplings()[1].uiMaxSamples, 250u);
    EXPECT_EQ(reader.GetTimeSamplings()[1].dTimePerCycle, 1.0 / 24.0);
    // The velocities repeat the positions: their samples share the positions' blocks.
    EXPECT_EQ(reader.FindObject("/Liquid")->Property(".geom/.velocities")->aStored[7].uiPosition,
              reader.FindObject("/Liquid")->Property(".geom/P")->aStored[7].uiPosition);
}

// A parameter takes samples of the other form: an indexed one gets the indices 0 .. n - 1, a plain one the
// values spelled out; a sample without values repeats the one before.
TEST(AlembicGeomParam, SamplesOfTheOtherFormAndRepeats)
{
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("params.abc");
    {
        OArchive archive(OGAWA, strPath);
        OPoints points(archive.getTop(), "p");
        OCompoundProperty arb = points.getSchema().getArbGeomParams();
        const std::vector<std::string> aValues = {"x", "y"};
        const std::vector<uint32_t> aIndices = {1, 1, 0};
        // The third argument chooses the form of the property for good: true makes the compound
        // with indices, false the single array. The samples given later are converted to it.
        OStringGeomParam indexed(arb, "indexed", true, kVaryingScope, 1);
        indexed.set(OStringGeomParam::Sample(aValues, kVaryingScope));
        // An empty sample adds one to the count of the values and of the indices alike, so the two
        // stay in step; both are checked to be 2 below.
        indexed.set(OStringGeomParam::Sample());
        OStringGeomParam plain(arb, "plain", false, kVaryingScope, 1);
        plain.set(OStringGeomParam::Sample(aValues, aIndices, kVaryingScope));
    }
    CAlembicReader reader;
    ASSERT_TRUE(Read(reader, strPath));
    const SAlembicProperty& indices = Prop(reader, "/p", ".geom/.arbGeomParams/indexed/.indices");
    // This is the second, empty sample. It repeats the indices 0, 1 that were made up for the two
    // values of the first.
    EXPECT_EQ(indices.Integers(1), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(indices.uiNumSamples, 2u);
    EXPECT_EQ(Prop(reader, "/p", ".geom/.arbGeomParams/indexed/.vals").uiNumSamples, 2u);
    // The indices 1, 1, 0 into "x", "y" are spelled out as "y", "y", "x".
    EXPECT_EQ(Prop(reader, "/p", ".geom/.arbGeomParams/plain").Strings(0), (std::vector<std::string>{"y", "y", "x"}));
}

TEST(AlembicPolicy, FailingCallsThrowWithTheirReason)
{
    CTempFolder folder;
    OArchive archive(OGAWA, folder.FilePathUtf8("policy.abc"));
    OObject parent(archive.getTop(), "parent");
    OObject a(parent, "a");
    // Runs a call and gives back the text of the exception it threw, so that each check can look
    // for the part that names the cause. A call that does not throw answers "no exception", which
    // contains none of the texts looked for, and so fails its check. Exceptions of another type
    // are not caught and fail the test.
    auto Message = [](const std::function<void()>& call) {
        try
        {
            call();
        }
        catch (const Alembic::Util::Exception& e)
        {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    // The parent already has a child "a". Names are unique among siblings even when the schemas
    // differ.
    EXPECT_NE(Message([&] { OXform second(parent, "a"); }).find("\"a\""), std::string::npos);
    // A slash separates the parts of an object's path, so it cannot be part of a name.
    EXPECT_NE(Message([&] { OObject slashed(parent, "b/c"); }).find("\"b/c\""), std::string::npos);

    OPolyMesh mesh(parent, "mesh");
    const std::vector<Alembic::Util::int32_t> aIndices = {0, 1, 2};
    const std::vector<Alembic::Util::int32_t> aCounts = {3};
    OPolyMeshSchema::Sample noPositions;
    noPositions.setFaceIndices(aIndices);
    noPositions.setFaceCounts(aCounts);
    EXPECT_NE(Message([&] { mesh.getSchema().set(noPositions); }).find("positions"), std::string::npos);
    // The refused sample must not be counted: checking happens before anything is added to the
    // schema.
    EXPECT_EQ(mesh.getSchema().getNumSamples(), 0u);

    OCompoundProperty arb = mesh.getSchema().getArbGeomParams();
    OC3fGeomParam color(arb, "color", true, kVaryingScope, 1);
    // The name is taken although the second parameter would be plain and the first is indexed.
    EXPECT_NE(Message([&] { OC3fGeomParam twin(arb, "color", false, kVaryingScope, 1); }).find("\"color\""),
              std::string::npos);
    const std::vector<C3f> aColors(2);
    // Two colours allow the indices 0 and 1; 2 is the first one past the end.
    const std::vector<uint32_t> aPastEnd = {0, 2};
    EXPECT_NE(Message([&] { color.set(OC3fGeomParam::Sample(aColors, aPastEnd, kVaryingScope)); }).find("index 2"),
              std::string::npos);
    // The archive holds the default sampling alone, so index 7 refers to nothing.
    EXPECT_NE(Message([&] { OXform late(parent, "late", 7); }).find("time sampling 7"), std::string::npos);
    mesh.getSchema().createFaceSet("skin");
    EXPECT_NE(Message([&] { mesh.getSchema().createFaceSet("skin"); }).find("\"skin\""), std::string::npos);
    EXPECT_TRUE(mesh.getSchema().hasFaceSet("skin"));
    EXPECT_FALSE(mesh.getSchema().hasFaceSet("bark"));

    // A target in a missing folder: throwing policy throws, the others give an archive that is not valid.
    const std::string strMissing = folder.FilePathUtf8("missing/tree.abc");
    EXPECT_NE(
        Message([&] { OArchive missing(OGAWA, strMissing, MetaData(), ErrorHandler::kThrowPolicy); }).find(strMissing),
        std::string::npos);
    EXPECT_FALSE(OArchive(OGAWA, strMissing, MetaData(), ErrorHandler::kQuietNoopPolicy).valid());
    // The failed attempts must leave no trace: neither the file nor the missing folder may have
    // been created.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(strMissing)));
    EXPECT_FALSE(QDir(folder.FilePath("missing")).exists());

    archive.finish();
    // The parent handle outlives finish, but using it to add an object is an error from then on.
    EXPECT_NE(Message([&] { OObject after(parent, "after"); }).find("finished"), std::string::npos);
}

TEST(AlembicFinish, ReleasedDroppedAndFailedArchives)
{
    // Stands in the target's place before the write. Finding it unchanged proves that a dropped or
    // failed archive did not touch the target.
    const QByteArray OLD("an older file");
    // Writes a mesh of 2000 points; answers the exception text of the write ("" when none).
    auto WriteMesh = [](const std::string& strPath, bool bDrop) {
        std::string strError;
        try
        {
            // Archive and mesh live inside the try block, so without a drop the archive is
            // finished by their release at its end, before the function returns the text.
            OArchive archive(OGAWA, strPath);
            OPolyMesh mesh(archive.getTop(), "mesh");
            std::vector<V3f> aPositions(2000, V3f(1, 2, 3));
            const std::vector<Alembic::Util::int32_t> aIndices = {0, 1, 2};
            const std::vector<Alembic::Util::int32_t> aCounts = {3};
            mesh.getSchema().set(OPolyMeshSchema::Sample(aPositions, aIndices, aCounts));
            if (bDrop)
                archive.drop();
        }
        catch (const Alembic::Util::Exception& e)
        {
            strError = e.what();
        }
        return strError;
    };
    const struct
    {
            const char* szCase;
            bool bDrop;
            // The limit is in bytes; ~0ull, the largest value, means no limit.
            uint64_t uiWriteLimit;
            bool bExpectFile;
    } CASES[] = {{"released", false, ~0ull, true},
                 {"dropped", true, ~0ull, false},
                 {"write fails while sampling", false, 4096, false},
                 {"write fails while finishing", false, 24300, false}};
    for (const auto& entry : CASES)
    {
        SCOPED_TRACE(entry.szCase);
        CTempFolder folder;
        const QString strTarget = folder.WriteFile("tree.abc", OLD);
        // The limit is shared state outside the archive. It is lifted right after the write,
        // before any check can leave the test and pass it on to the next one.
        Alembic::AbcCoreOgawa::SetWriteLimitForTests(entry.uiWriteLimit);
        const std::string strError = WriteMesh(strTarget.toStdString(), entry.bDrop);
        Alembic::AbcCoreOgawa::SetWriteLimitForTests(~0ull);
        // Of the four cases, the limit of 4096 alone yields an exception text, because it fails
        // inside set. The failure at 24300 happens while the handles are released and is not
        // thrown, so the old file that stays in place is what shows it. Code that needs to know
        // has to call finish itself, as the last part of this test does.
        EXPECT_EQ(strError.empty(), entry.uiWriteLimit != 4096) << strError;
        EXPECT_EQ(FilesIn(folder), QStringList{"tree.abc"}); // no temporary stays
        const QByteArray aBytes = CTempFolder::ReadFile(strTarget);
        if (!entry.bExpectFile)
        {
            EXPECT_EQ(aBytes, OLD);
            continue;
        }
        ASSERT_GE(aBytes.size(), 16);
        // The length is given because the expected bytes include a zero, at which a plain C string
        // would end.
        EXPECT_EQ(aBytes.left(8), QByteArray("Ogawa\xff\x00\x01", 8));
        CAlembicReader reader;
        EXPECT_TRUE(reader.ReadBytes(aBytes.toStdString())) << reader.GetError();
    }

    // Dropping leaves nothing, also while handles still live; later writes throw.
    {
        CTempFolder folder;
        OArchive archive(OGAWA, folder.FilePathUtf8("dropped.abc"));
        OXform xform(archive.getTop(), "x");
        archive.drop();
        EXPECT_TRUE(FilesIn(folder).isEmpty());
        // The handle to the transform is still there, but its archive is gone, so a sample can no
        // longer go anywhere.
        EXPECT_THROW(xform.getSchema().set(XformSample()), Alembic::Util::Exception);
    }

    // A failure found by finish itself is reported there.
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("finish.abc");
    OArchive archive(OGAWA, strPath);
    OXform xform(archive.getTop(), "x");
    XformSample sample;
    sample.setTranslation(V3d(1, 2, 3));
    xform.getSchema().set(sample);
    // The limit is set after the sample was accepted, so it is finish that runs into it when it
    // writes the rest.
    Alembic::AbcCoreOgawa::SetWriteLimitForTests(200);
    EXPECT_THROW(archive.finish(), Alembic::Util::Exception);
    Alembic::AbcCoreOgawa::SetWriteLimitForTests(~0ull);
    // The limit is lifted by now, and the write still throws: a failed finish ends the archive for
    // good and is not something to retry.
    EXPECT_THROW(xform.getSchema().set(sample), Alembic::Util::Exception);
    EXPECT_TRUE(FilesIn(folder).isEmpty());
}

TEST(AlembicFinish, SameCallsWriteSameBytes)
{
    CTempFolder folder;
    ASSERT_EQ(AlembicSampleArchive::Write(folder.FilePathUtf8("a.abc")), "");
    ASSERT_EQ(AlembicSampleArchive::Write(folder.FilePathUtf8("b.abc")), "");
    const QByteArray aFirst = CTempFolder::ReadFile(folder.FilePath("a.abc"));
    // Guards the comparison below, which two empty results would pass as well.
    EXPECT_GT(aFirst.size(), 1000);
    EXPECT_EQ(aFirst, CTempFolder::ReadFile(folder.FilePath("b.abc")));
}

TEST(AlembicDeduplication, EqualSamplesAreStoredOnce)
{
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("dedup.abc");
    std::vector<V3f> aPositions(1000);
    // Every position is different, so sharing can come only from whole samples being equal.
    for (size_t i = 0; i < aPositions.size(); ++i)
        aPositions[i] = V3f(float(i), 0.5f, -float(i));
    {
        OArchive archive(OGAWA, strPath);
        const std::vector<Alembic::Util::int32_t> aIndices = {0, 1, 2};
        const std::vector<Alembic::Util::int32_t> aCounts = {3};
        OPolyMesh still(archive.getTop(), "still");
        for (int i = 0; i < 100; ++i)
            still.getSchema().set(OPolyMeshSchema::Sample(aPositions, aIndices, aCounts));
        OPolyMesh twin(archive.getTop(), "twin");
        twin.getSchema().set(OPolyMeshSchema::Sample(aPositions, aIndices, aCounts));
        OPolyMesh moving(archive.getTop(), "moving");
        moving.getSchema().set(OPolyMeshSchema::Sample(aPositions, aIndices, aCounts));
        // One coordinate of one point is enough to make a new block. It is read back at index 999
        // * 3 + 1, the y of the last point.
        aPositions[999].y = 2.0f;
        // A sample with positions alone repeats the topology of the one before.
        moving.getSchema().set(OPolyMeshSchema::Sample(aPositions));
    }
    const qint64 nOneSample = qint64(aPositions.size() * sizeof(V3f));
    // One sample takes 12000 bytes, so the limit is 36000. The two different position blocks use
    // 24000 of it, which leaves 12000 for all else; a third copy of the positions would break the
    // limit.
    EXPECT_LT(QFile(QString::fromStdString(strPath)).size(), 3 * nOneSample); // the still one and "moving"'s second
    CAlembicReader reader;
    ASSERT_TRUE(Read(reader, strPath));
    const SAlembicProperty& still = Prop(reader, "/still", ".geom/P");
    EXPECT_EQ(still.uiNumSamples, 100u);
    EXPECT_TRUE(still.IsConstant());
    EXPECT_EQ(still.aStored.size(), 1u);
    EXPECT_EQ(still.Numbers(99)[3], 1.0);
    EXPECT_EQ(Prop(reader, "/still", ".geom/.selfBnds").uiNumSamples, 100u);
    // Equal positions share a block across objects, not just within one property.
    EXPECT_EQ(Prop(reader, "/twin", ".geom/P").aStored[0].uiPosition, still.aStored[0].uiPosition);
    const SAlembicProperty& moving = Prop(reader, "/moving", ".geom/P");
    EXPECT_FALSE(moving.IsConstant());
    EXPECT_EQ(moving.aStored.size(), 2u);
    EXPECT_EQ(moving.Numbers(1)[999 * 3 + 1], 2.0);
}

// Digests of bytes handed over in pieces: every split of inputs around the 16-byte block size gives the digest of
// the whole, which the object headers store.
TEST(AlembicDeduplication, PiecewiseDigestsMatchTheWholeOnes)
{
    std::string strBytes;
    // The factor makes neighbouring bytes differ, so bytes taken from the wrong place change the
    // digest.
    for (int i = 0; i < 50; ++i)
        strBytes += char(i * 37 + 11);
    // The lengths lie below, at and just above one block of 16, then one byte past two blocks and
    // two past three, so whole blocks occur with and without a rest.
    for (const size_t nLength : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(33), size_t(50)})
        for (size_t nFirst = 0; nFirst <= nLength; ++nFirst)
            for (size_t nSecond = nFirst; nSecond <= nLength; nSecond += 7)
            {
                uint8_t aWhole[16];
                uint8_t aPieces[16];
                Alembic::Util::MurmurHash3_x64_128(strBytes.data(), nLength, 0, aWhole);
                Alembic::Util::CMurmurHash3_x64_128 hash;
                hash.Add(strBytes.data(), nFirst);
                hash.Add(strBytes.data() + nFirst, nSecond - nFirst);
                hash.Add(strBytes.data() + nSecond, nLength - nSecond);
                hash.Finish(aPieces);
                ASSERT_EQ(std::memcmp(aWhole, aPieces, 16), 0) << nLength << " " << nFirst << " " << nSecond;
            }
}

// An archive written frame by frame for many frames: the positions of the samples held in memory stay a short
// run per property however many frames there are, and nothing that left memory is lost. A table of written
// blocks that starts at two slots grows many times on the way, out of memory into its file, and equal bytes still
// share one block: a sample that repeats the first frame, hundreds of frames on, points at the first frame's block.
TEST(AlembicDeduplication, LongArchivesHoldAShortRunOfPositionsAndShareBlocksAcrossFrames)
{
    struct SSmallTable
    {
            // The sizes are shared settings, so an object sets them and its destructor puts the
            // defaults back with (0, 0), also when an ASSERT leaves the test early. It has to
            // exist before the archive is opened. The first number is the slots to start with, the
            // second the most that are kept in memory.
            SSmallTable() { Alembic::Detail::CBlockIndex::SetSlotsForTests(2, 256); }
            ~SSmallTable() { Alembic::Detail::CBlockIndex::SetSlotsForTests(0, 0); }
    } smallTable;
    constexpr int c_nFrames = 600;
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("long.abc");
    auto positions = [](int nMesh, int nFrame) {
        std::vector<V3f> aPositions(3);
        // The mesh number goes into y and the frame number into z, so samples of different meshes
        // or frames are never equal by accident. The checks below use z to recognise the frame.
        for (size_t i = 0; i < aPositions.size(); ++i)
            aPositions[i] = V3f(float(i), float(nMesh), float(nFrame));
        return aPositions;
    };
    std::vector<size_t> aHeld;
    {
        OArchive archive(OGAWA, strPath);
        const uint32_t uiSampling = archive.addTimeSampling(TimeSampling(1.0 / 30.0, 0.0));
        const std::vector<Alembic::Util::int32_t> aIndices = {0, 1, 2};
        const std::vector<Alembic::Util::int32_t> aCounts = {3};
        std::vector<OPolyMesh> aMeshes;
        for (const char* szName : {"a", "b", "c"})
            aMeshes.emplace_back(archive.getTop(), szName, uiSampling);
        for (int f = 0; f < c_nFrames; ++f)
        {
            for (int m = 0; m < 3; ++m)
            {
                // "c" takes "a"'s first frame at its last.
                const bool bRepeat = m == 2 && f == c_nFrames - 1;
                const std::vector<V3f> aPositions = bRepeat ? positions(0, 0) : positions(m, f);
                // The first frame has to bring the topology; later ones give positions alone and
                // repeat it.
                if (f == 0)
                    aMeshes[m].getSchema().set(OPolyMeshSchema::Sample(aPositions, aIndices, aCounts));
                else
                    aMeshes[m].getSchema().set(OPolyMeshSchema::Sample(aPositions));
            }
            // Taken once per frame, after all three meshes have their sample.
            aHeld.push_back(archive.getHeldPositionCount());
        }
    }
    // Positions of changing samples pile up to a run per property, then leave: the count comes back down.
    const size_t nEarly = *std::max_element(aHeld.begin(), aHeld.begin() + c_nFrames / 2);
    const size_t nLate = *std::max_element(aHeld.begin() + c_nFrames / 2, aHeld.end());
    EXPECT_GT(nEarly, 0u);
    EXPECT_LE(nLate, nEarly);
    // A single property that kept a position for each of its 600 changing samples would already
    // reach this number.
    EXPECT_LT(nLate, size_t(c_nFrames));

    CAlembicReader reader;
    ASSERT_TRUE(Read(reader, strPath));
    for (const char* szMesh : {"/a", "/b"})
    {
        SCOPED_TRACE(szMesh);
        const SAlembicProperty& points = Prop(reader, szMesh, ".geom/P");
        ASSERT_EQ(points.uiNumSamples, uint32_t(c_nFrames));
        // Index 8 is the z of the third point, which equals the frame number. The frames are taken
        // from both ends, the middle and a group of neighbours, so a position that was lost or
        // moved by one shows as a wrong number.
        for (const int f : {0, 1, 63, 64, 65, 299, c_nFrames - 1})
            EXPECT_EQ(points.Numbers(uint32_t(f)).at(8), double(f)) << f;
        // Index 5 is the largest z of the box. All points of a frame have the same z, so it is the
        // frame number too.
        EXPECT_EQ(Prop(reader, szMesh, ".geom/.selfBnds").Numbers(uint32_t(c_nFrames - 1)).at(5),
                  double(c_nFrames - 1));
    }
    const SAlembicProperty& last = Prop(reader, "/c", ".geom/P");
    ASSERT_EQ(last.uiNumSamples, uint32_t(c_nFrames));
    // The frame before the repeat still has its own values, so the shared block checked next
    // belongs to the last frame alone.
    EXPECT_EQ(last.Numbers(uint32_t(c_nFrames - 2)).at(8), double(c_nFrames - 2));
    EXPECT_EQ(last.Sample(uint32_t(c_nFrames - 1)).uiPosition, Prop(reader, "/a", ".geom/P").Sample(0).uiPosition);
}

// The table of written blocks on its own: thousands of keys through many doublings, in memory and in its file,
// every one found again with its block, keys that differ only in their size or their text flag kept apart, a key
// added twice stored once, and a table whose file cannot be made says why.
TEST(AlembicDeduplication, TheBlockTableFindsEveryKeyItWasGivenThroughItsGrowth)
{
    using Alembic::Detail::CBlockIndex;
    struct SSlots
    {
            // Same purpose as in the test above: the destructor restores the defaults on every way
            // out, and the object is made before the table it applies to.
            SSlots(uint64_t uiInitial, uint64_t uiInMemory) { CBlockIndex::SetSlotsForTests(uiInitial, uiInMemory); }
            ~SSlots() { CBlockIndex::SetSlotsForTests(0, 0); }
    };
    const auto key = [](uint32_t n, bool bString, uint64_t uiBytes) {
        CBlockIndex::SKey sKey;
        sKey.bString = bString;
        sKey.uiBytes = uiBytes;
        // Digests that share their low bits in runs, so that probe runs meet and wrap round the table's end.
        const uint64_t uiLow = uint64_t(n) * 0x10000ull;
        // The multiplier is odd, so different n give different products even after the overflow of
        // 64 bits.
        const uint64_t uiHigh = uint64_t(n) * 0x9e3779b97f4a7c15ull;
        std::memcpy(sKey.aDigest.data(), &uiLow, 8);
        std::memcpy(sKey.aDigest.data() + 8, &uiHigh, 8);
        return sKey;
    };
    CTempFolder folder;
    // With one slot allowed in memory the table lives in its file from the start, with 64 it moves
    // there on the way, and 0 selects the default size.
    for (const uint64_t uiInMemory : {uint64_t(1), uint64_t(64), uint64_t(0)})
    {
        SCOPED_TRACE(uiInMemory);
        const SSlots tableSlots(2, uiInMemory);
        CBlockIndex index;
        ASSERT_TRUE(index.Open(folder.FilePathUtf8("table.abc")));
        constexpr uint32_t c_nKeys = 3000;
        for (uint32_t n = 0; n < c_nKeys; ++n)
        {
            CBlockIndex::SBlock sBlock;
            // The miss comes first on purpose: Find followed by Insert of the same key is the
            // usual order, and the key must not seem present before it was added.
            ASSERT_FALSE(index.Find(key(n, false, 8), sBlock)) << n;
            ASSERT_TRUE(index.Insert(key(n, false, 8), {2 * uint64_t(n) + 1, n}));
            // The same digest as text, and with another size: other keys.
            if (n % 3 == 0)
            {
                // The three blocks of one n get different positions, 2n + 1, 2n + 2 and 2n + 3, so
                // a lookup that mixed up the keys would return a wrong number.
                ASSERT_TRUE(index.Insert(key(n, true, 8), {2 * uint64_t(n) + 2, n + 1}));
                ASSERT_TRUE(index.Insert(key(n, false, 16), {2 * uint64_t(n) + 3, n + 2}));
            }
        }
        const uint64_t uiCount = index.GetCount();
        // Of the numbers 0 to 2999, 1000 are divisible by 3 and add two keys more: 3000 + 2 *
        // (3002 / 3) = 5000, with the division rounding down.
        EXPECT_EQ(uiCount, c_nKeys + 2 * ((c_nKeys + 2) / 3));
        // Added again without a Find first: found on the way and not stored twice.
        ASSERT_TRUE(index.Insert(key(7, false, 8), {99, 99}));
        EXPECT_EQ(index.GetCount(), uiCount);
        // A Find that found its key leaves the next Insert, of another key, to look for its own place.
        CBlockIndex::SBlock sFound;
        // The hit on key 8 must not serve as the place for the new key. If it did, key 8 would be
        // overwritten; it is therefore looked up again below and expected at 2 * 8 + 1 = 17.
        ASSERT_TRUE(index.Find(key(8, false, 8), sFound));
        ASSERT_TRUE(index.Insert(key(c_nKeys, false, 8), {1, 2}));
        EXPECT_EQ(index.GetCount(), uiCount + 1);
        ASSERT_TRUE(index.Find(key(c_nKeys, false, 8), sFound));
        EXPECT_EQ(sFound.uiPosition, 1u);
        ASSERT_TRUE(index.Find(key(8, false, 8), sFound));
        EXPECT_EQ(sFound.uiPosition, 17u);
        for (uint32_t n = 0; n < c_nKeys; ++n)
        {
            CBlockIndex::SBlock sBlock;
            ASSERT_TRUE(index.Find(key(n, false, 8), sBlock)) << n;
            EXPECT_EQ(sBlock.uiPosition, 2 * uint64_t(n) + 1);
            EXPECT_EQ(sBlock.uiValues, n);
            if (n % 3 == 0)
            {
                ASSERT_TRUE(index.Find(key(n, true, 8), sBlock)) << n;
                EXPECT_EQ(sBlock.uiPosition, 2 * uint64_t(n) + 2);
                EXPECT_EQ(sBlock.uiValues, n + 1);
                ASSERT_TRUE(index.Find(key(n, false, 16), sBlock)) << n;
                EXPECT_EQ(sBlock.uiPosition, 2 * uint64_t(n) + 3);
                EXPECT_EQ(sBlock.uiValues, n + 2);
            }
            else
                EXPECT_FALSE(index.Find(key(n, true, 8), sBlock)) << n;
        }
        EXPECT_FALSE(index.HasFailed());
    }

    // A table kept in its file from the start, beside a folder that is not there.
    const SSlots tableSlots(2, 1);
    CBlockIndex missing;
    // With one slot allowed in memory and two to start with, Open needs the file at once and fails
    // itself. A table that starts in memory opens beside the same missing folder, as the next test
    // shows.
    EXPECT_FALSE(missing.Open(folder.FilePathUtf8("no/such/folder/table.abc")));
    EXPECT_TRUE(missing.HasFailed());
    EXPECT_FALSE(missing.GetError().empty());
}

// A table that cannot go on says so: it stays in memory up to its in-memory size exactly (beside a folder that is
// not there, only a table past that size fails), a file that cannot grow fails the growth and keeps the table as
// it was, and once a slot could not be written no later call finds or adds anything.
TEST(AlembicDeduplication, TheBlockTableTellsWhereItCannotGoOn)
{
    using Alembic::Detail::CBlockIndex;
    struct SSlots
    {
            SSlots(uint64_t uiInitial, uint64_t uiInMemory) { CBlockIndex::SetSlotsForTests(uiInitial, uiInMemory); }
            ~SSlots() { CBlockIndex::SetSlotsForTests(0, 0); }
    };
    const auto key = [](uint32_t n) {
        CBlockIndex::SKey sKey;
        sKey.uiBytes = 8;
        const uint64_t uiDigest = uint64_t(n) * 0x9e3779b97f4a7c15ull;
        std::memcpy(sKey.aDigest.data(), &uiDigest, 8);
        return sKey;
    };
    CTempFolder folder;
    const std::string strMissing = folder.FilePathUtf8("no/such/folder/table.abc");
    {
        // The sizes the program keeps by default stay in memory.
        const SSlots defaults(0, 0);
        CBlockIndex index;
        // Open succeeds although its file could not be created, and so do the 100 insertions: the
        // file is made when the table has to leave memory, not before.
        ASSERT_TRUE(index.Open(strMissing));
        for (uint32_t n = 0; n < 100; ++n)
            ASSERT_TRUE(index.Insert(key(n), {n + 1, n})) << n;
    }
    for (const uint64_t uiInMemory : {uint64_t(2), uint64_t(64)})
    {
        SCOPED_TRACE(uiInMemory);
        const SSlots tableSlots(2, uiInMemory);
        CBlockIndex index;
        ASSERT_TRUE(index.Open(strMissing));
        uint32_t nAdded = 0;
        // Stops at the first key that is refused; the bound of 1000 ends the loop if none is.
        while (nAdded < 1000 && index.Insert(key(nAdded), {nAdded + 1, nAdded}))
            ++nAdded;
        // With two slots the table is half full after one key, and the second needs four slots,
        // which are past the limit. With 64 it doubles in memory up to 64 slots and fails after 32
        // keys.
        EXPECT_EQ(nAdded, uiInMemory / 2) << "a table half full grows, and past its in-memory size it needs its file";
        EXPECT_TRUE(index.HasFailed());
        EXPECT_NE(index.GetError().find("cannot create"), std::string::npos) << index.GetError();
    }

    // A table kept in its file, under a file size limit: growing it, or writing a slot, fails.
    rlimit sLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &sLimit), 0);
    const rlimit sOld = sLimit;
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the table can report.
    const auto pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const rlim_t uiLimit : {rlim_t(100), rlim_t(1)})
    {
        SCOPED_TRACE(uiLimit);
        // The sizes choose which step fails. Two slots let the first key in and make the second
        // grow the table beyond 100 bytes. Eight slots have room for both keys without growing, so
        // at a limit of one byte the writing of the first slot itself fails.
        const SSlots tableSlots(uiLimit == 1 ? 8 : 2, 1);
        CBlockIndex index;
        // Opened before the limit is set, so that making the file is not what fails.
        ASSERT_TRUE(index.Open(folder.FilePathUtf8("limited.abc")));
        // Lowers the soft limit alone; the hard one stays as it was, so the process may raise the
        // soft limit again.
        sLimit.rlim_cur = uiLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &sLimit), 0);
        const bool bFirst = index.Insert(key(1), {2, 1});
        const bool bSecond = index.Insert(key(2), {3, 2});
        // The limit holds for the whole process, so it is lifted before the checks, whose output
        // might go to a file as well. The results are kept in variables until then.
        setrlimit(RLIMIT_FSIZE, &sOld);
        EXPECT_EQ(bFirst, uiLimit == 100) << "the first slot fits within 100 bytes";
        EXPECT_FALSE(bSecond);
        EXPECT_TRUE(index.HasFailed());
        EXPECT_NE(index.GetError().find("cannot write"), std::string::npos) << index.GetError();
        // A growth that failed leaves the table as it was, to grow once the file can; a slot that could not be
        // written fails the table for good.
        CBlockIndex::SBlock sBlock;
        EXPECT_EQ(index.Find(key(1), sBlock), uiLimit == 100);
        // The limit is gone by now. After the failed growth the table can grow and takes the key;
        // after the failed slot write it refuses it, though the file could be written again.
        EXPECT_EQ(index.Insert(key(3), {4, 3}), uiLimit == 100);
        // In the first case the two keys are 1 and 3: key 2 was refused and is not counted. In the
        // second case none was added.
        EXPECT_EQ(index.GetCount(), uiLimit == 100 ? 2u : 0u);
    }
    // Put back after the loop, since both rounds need the signal ignored.
    std::signal(SIGXFSZ, pOldHandler);
}
