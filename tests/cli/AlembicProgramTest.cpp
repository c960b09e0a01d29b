// The bundled sample exported to Alembic from the command line, read back with the layer's reader (nothing else
// here reads the format): the root batch's transform over the levels, the trunk's mesh standing on the origin and
// rising along +Z as high as the same tree's OBJ export says, and a file the reader's damage checks accept.
#include "ModelerRun.h"
#include "TempFolder.h"
#include "alembic/AlembicReader.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cfloat>
#include <gtest/gtest.h>

namespace AlembicProgramTestKit
{
int RunProgram(const CTempFolder& folder, const QStringList& listArguments, QString& strOutput)
{
    const SModelerRun run = RunModeler(folder, listArguments);
    strOutput = run.strOutput;
    return run.nExitCode;
}

// The lowest and highest up-axis value (y: the OBJ file is Y up) of the object's vertices; the vertices of an
// object are the "v" lines before its "g <name>SG" line.
bool ObjectHeight(const QString& strObj, const QString& strObject, float& fLow, float& fHigh)
{
    QFile file(strObj);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    std::vector<float> vecHeights;
    while (!stream.atEnd())
    {
        const QString strLine = stream.readLine();
        if (strLine.startsWith("v "))
            vecHeights.push_back(strLine.split(' ', Qt::SkipEmptyParts).value(2).toFloat());
        else if (strLine.startsWith("g "))
        {
            if (strLine == "g " + strObject + "SG" && !vecHeights.empty())
            {
                fLow = *std::min_element(vecHeights.begin(), vecHeights.end());
                fHigh = *std::max_element(vecHeights.begin(), vecHeights.end());
                return true;
            }
            vecHeights.clear();
        }
    }
    return false;
}
} // namespace AlembicProgramTestKit

using namespace AlembicProgramTestKit;

TEST(AlembicProgram, BundledSampleStandsOnTheOriginAlongZ)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString strModel = QStringLiteral(GROVANITH_SOURCE_DIR "/samples/sample_tree.gvm");
    QString strOutput;
    ASSERT_EQ(RunProgram(folder, {"-export", folder.FilePath("tree.abc"), strModel}, strOutput), 0)
        << strOutput.toStdString();
    ASSERT_EQ(RunProgram(folder, {"-export", folder.FilePath("tree.obj"), strModel}, strOutput), 0)
        << strOutput.toStdString();
    float fLow = 0.0f, fHigh = 0.0f;
    ASSERT_TRUE(ObjectHeight(folder.FilePath("tree.obj"), "Trunk", fLow, fHigh));
    const float fLength = fHigh - fLow;
    ASSERT_GT(fLength, 1.0f);

    CAlembicReader reader;
    ASSERT_TRUE(reader.ReadFile(folder.FilePathUtf8("tree.abc"))) << reader.GetError();
    const SAlembicObject& top = reader.GetTop();
    ASSERT_FALSE(top.aChildren.empty());
    const SAlembicObject& root = top.aChildren.front();
    // The chain of transforms down to the trunk, their translations summed.
    double adOffset[3] = {0, 0, 0};
    const SAlembicObject* pTrunk = nullptr;
    const SAlembicObject* pObject = &root;
    for (const char* szChild : std::initializer_list<const char*>{"LOD0", "Trunk", nullptr})
    {
        const SAlembicProperty* pVals = pObject->Property(".xform/.vals");
        ASSERT_NE(pVals, nullptr) << pObject->strFullName;
        const std::vector<double> vecTranslation = pVals->Numbers(0);
        ASSERT_EQ(vecTranslation.size(), 3u) << pObject->strFullName;
        for (int i = 0; i < 3; ++i)
            adOffset[i] += vecTranslation[size_t(i)];
        if (szChild == nullptr)
            pTrunk = pObject;
        else
        {
            pObject = pObject->Child(szChild);
            ASSERT_NE(pObject, nullptr) << szChild;
        }
    }
    const SAlembicObject* pShape = pTrunk->Child("Trunk_Shape");
    ASSERT_NE(pShape, nullptr);
    const std::vector<double> vecPoints = pShape->Property(".geom/P")->Numbers(0);
    ASSERT_FALSE(vecPoints.empty());
    double adMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, adMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (size_t i = 0; i + 2 < vecPoints.size(); i += 3)
        for (int a = 0; a < 3; ++a)
        {
            adMin[a] = std::min(adMin[a], vecPoints[i + size_t(a)] + adOffset[a]);
            adMax[a] = std::max(adMax[a], vecPoints[i + size_t(a)] + adOffset[a]);
        }
    // Standing on the origin, rising along +Z as high as the trunk is long; narrow across.
    EXPECT_NEAR(adMin[2], 0.0, 0.01 * fLength);
    EXPECT_NEAR(adMax[2] - adMin[2], double(fLength), 0.01 * fLength);
    EXPECT_LT(adMax[0] - adMin[0], 0.5 * double(fLength));
    EXPECT_LT(adMax[1] - adMin[1], 0.5 * double(fLength));
    EXPECT_NEAR(0.5 * (adMin[0] + adMax[0]), 0.0, 0.05 * fLength);
    EXPECT_NEAR(0.5 * (adMin[1] + adMax[1]), 0.0, 0.05 * fLength);
}

namespace AlembicProgramTestKit
{
// Every sample of each property below the compound, as a reader that follows the headers asks for it: a property
// that says its samples are all equal gives sample 0 for each, any other stores one sample for its first one and
// each changed one; every sample's values are those of a whole sample (a point list as long as the first).
void ExpectEverySampleStored(const SAlembicProperty& compound, const std::string& strWhere, size_t& nMeshes,
                             size_t& nStill)
{
    for (const SAlembicProperty& property : compound.aChildren)
    {
        const std::string strPath = strWhere + "/" + property.strName;
        if (property.eKind == EAlembicPropertyKind::Compound)
        {
            ExpectEverySampleStored(property, strPath, nMeshes, nStill);
            continue;
        }
        const size_t nDeclared = property.uiNumSamples == 0 ? 0
                                 : property.IsConstant()   ? 1
                                                           : size_t(property.uiLastChanged - property.uiFirstChanged) + 2;
        EXPECT_EQ(property.aStored.size(), nDeclared) << strPath;
        if (property.strName != "P" || property.uiNumSamples == 0)
            continue;
        ++nMeshes;
        nStill += property.IsConstant() ? 1 : 0;
        const size_t nValues = property.Numbers(0).size();
        EXPECT_GT(nValues, 0u) << strPath;
        for (uint32_t uiSample = 1; uiSample < property.uiNumSamples; ++uiSample)
            EXPECT_EQ(property.Numbers(uiSample).size(), nValues) << strPath << " sample " << uiSample;
    }
}

void ExpectEverySampleStored(const SAlembicObject& object, size_t& nMeshes, size_t& nStill)
{
    ExpectEverySampleStored(object.properties, object.strFullName, nMeshes, nStill);
    for (const SAlembicObject& child : object.aChildren)
        ExpectEverySampleStored(child, nMeshes, nStill);
}
} // namespace AlembicProgramTestKit

// Wind over 60 frames, read as a reader that follows the headers does: every property stores the samples its
// header declares. In the force sample the wood sways with the leaves, so the trunk's points are a sample per
// frame; the bundled trunk has no wind, so its points are one sample whose header says all 60 are equal.
TEST(AlembicProgram, WindArchivesStoreEverySampleTheirHeadersDeclare)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString strOptions = folder.WriteFile("wind.ini", "[Options]\nAnimationWind=1\nAnimationFPS=30\nAnimationLength=2\n");
    struct SCase
    {
            const char* m_szSample;
            const char* m_szTrunk;
            bool m_bTrunkMoves;
    };
    const SCase aCases[] = {
        {"sample_tree_force", "/sample_tree_force/LOD0/Trunk/Trunk_Shape", true},
        {"sample_trunk", "/sample_trunk/LOD0/Trunk/Trunk_Shape", false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szSample);
        const QString strArchive = folder.FilePath(QString(c.m_szSample) + ".abc");
        QString strOutput;
        ASSERT_EQ(RunProgram(folder,
                             {"-export_options", strOptions, "-export", strArchive,
                              QStringLiteral(GROVANITH_SOURCE_DIR "/samples/") + c.m_szSample + ".gvm"},
                             strOutput),
                  0)
            << strOutput.toStdString();
        CAlembicReader reader;
        ASSERT_TRUE(reader.ReadFile(strArchive.toStdString())) << reader.GetError();
        size_t nMeshes = 0, nStill = 0;
        ExpectEverySampleStored(reader.GetTop(), nMeshes, nStill);
        EXPECT_GE(nMeshes, 1u);
        const SAlembicObject* pTrunk = reader.FindObject(c.m_szTrunk);
        ASSERT_NE(pTrunk, nullptr);
        const SAlembicProperty* pPoints = pTrunk->Property(".geom/P");
        ASSERT_NE(pPoints, nullptr);
        EXPECT_EQ(pPoints->uiNumSamples, 60u);
        EXPECT_EQ(pPoints->IsConstant(), !c.m_bTrunkMoves);
        // "All samples equal" stands in the header itself.
        EXPECT_EQ((pPoints->uiInfo & 0x800u) != 0u, !c.m_bTrunkMoves);
        if (c.m_bTrunkMoves)
            EXPECT_LT(nStill, nMeshes);
        else
            EXPECT_EQ(nStill, nMeshes);
    }
}
