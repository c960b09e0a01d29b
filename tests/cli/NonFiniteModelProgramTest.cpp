// Model files holding values no geometry is made of, exported from the command line by the built program: the
// flare noise curve of 1e39 once read as infinity (the noise lattice's undefined conversions), a decal scale of
// 1e30 (a ray the ray tracer asserts on: the program ended with signal 6) and a cap offset of 1e30 (texture
// coordinates of "inf" in the OBJ file). Each export ends with exit code 0, writes only numbers and reports no
// undefined behaviour; the cap's warning reaches the output.
#include "CappedTrunk.h"
#include "DecalTrunk.h"
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "ModelerRun.h"
#include "TempFolder.h"
#include "generators/Generator.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace NonFiniteModelProgramKit
{
using SRun = SModelerRun;

SRun RunProgram(const CTempFolder& folder, const QStringList& listArguments)
{
    return RunModeler(folder, listArguments);
}

// The first "v", "vn" or "vt" line of the OBJ file holding "inf" or "nan"; empty when there is none.
QString FirstNonNumberLine(const QString& strObj)
{
    QFile file(strObj);
    if (!file.open(QIODevice::ReadOnly))
        return "(no file)";
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(v|vn|vt) .*\\b(inf|nan)\\b.*$"),
                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)
            .match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(0) : QString();
}

// Writes the trunk with fnAdjust's generator as a model file; false with the reason.
bool WriteTrunkModel(const QString& strPath, const std::function<bool(CSampleTreeKit&)>& fnAdjust,
                     std::string& strError)
{
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    bool bShaped = false;
    const bool bWritten =
        WriteSampleTreeModelFile(SSampleTreeRecipe::Trunk(), strPath.toStdString(), strError, [&](CSampleTreeKit& kit) {
            kit.SpreadForViewing();
            bShaped = fnAdjust(kit);
        });
    return bWritten && bShaped;
}
} // namespace NonFiniteModelProgramKit

TEST(NonFiniteModelProgram, ExportsWriteOnlyNumbers)
{
    namespace nf = NonFiniteModelProgramKit;
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::string strError;
    const QString strCapModel = folder.FilePath("cap-offset.gvm");
    ASSERT_TRUE(nf::WriteTrunkModel(
        strCapModel,
        [](CSampleTreeKit& kit) {
            CGenerator* pCaps = AddTrunkCap(kit);
            return pCaps != nullptr && kit.Set(pCaps, "Cap:Offset", 1e30f);
        },
        strError))
        << strError;
    const QString strDecalModel = folder.FilePath("decal-scale.gvm");
    ASSERT_TRUE(nf::WriteTrunkModel(
        strDecalModel,
        [](CSampleTreeKit& kit) {
            CGenerator* pDecals = AddTrunkDecals(kit, 2, 0.3f);
            return pDecals != nullptr && kit.Set(pDecals, "Mesh:Scale:Absolute", 1e30f);
        },
        strError))
        << strError;

    struct SCase
    {
            const char* szName;
            QString strModel;
            const char* szWarning; // printed by the run; empty for none
    };
    const SCase aCases[] = {
        {"flare noise scale 1e39",
         QStringLiteral(GROVANITH_TEST_DATA_DIR "/../../fuzz/regressions/model_file/model-flare-noise-scale-inf.gvm"),
         ""},
        {"decal scale 1e30", strDecalModel, ""},
        {"cap offset 1e30", strCapModel, "the cap's numbers give no finite geometry; the level is left empty."},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.szName);
        ASSERT_TRUE(QFile::exists(sCase.strModel)) << sCase.strModel.toStdString();
        const QString strObj = folder.FilePath(QString::fromLatin1(sCase.szName).replace(' ', '-') + ".obj");
        const nf::SRun run = nf::RunProgram(folder, {"-export", strObj, sCase.strModel});
        ASSERT_EQ(run.nExitCode, 0) << run.strOutput.toStdString();
        EXPECT_FALSE(run.strOutput.contains("runtime error")) << run.strOutput.toStdString();
        EXPECT_TRUE(run.strOutput.contains("Exported [")) << run.strOutput.toStdString();
        EXPECT_EQ(nf::FirstNonNumberLine(strObj).toStdString(), "");
        if (*sCase.szWarning != '\0')
        {
            EXPECT_TRUE(run.strOutput.contains(QString::fromLatin1(sCase.szWarning))) << run.strOutput.toStdString();
        }
    }
}
