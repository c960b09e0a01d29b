// The model's shader programs: the common define block and the build of every geometry kind's programs from the
// current render mode.
#include <GL/glew.h>

#include "model/TreeModel.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "render/ShaderProgram.h"
#include "wind/Fan.h"

#include <algorithm>
#include <filesystem>

namespace
{
// Wind shader modes, indexed by wind type.
const char* const c_aszShaderWindModeNames[] = {"LEGACY_CUSTOM", "LEGACY_BEST", "LEGACY_BETTER", "LEGACY_FAST",
                                                "LEGACY_FASTEST", "LEGACY_PALM", "SDK", "VFX", "LUMBERYARD", "OFF"};
// The legacy wind options, in the order of SWindLegacyParams::Options.
const char* const c_aszShaderLegacyOptionNames[SWindLegacyParams::OptionCount] = {
    "GLOBAL_WIND",
    "GLOBAL_PRESERVE_SHAPE",
    "BRANCH_1_SIMPLE",
    "BRANCH_1_DIRECTIONAL",
    "BRANCH_1_DIRECTIONAL_FROND",
    "BRANCH_1_TURBULENCE",
    "BRANCH_1_WHIP",
    "BRANCH_1_OSC_COMPLEX",
    "BRANCH_2_SIMPLE",
    "BRANCH_2_DIRECTIONAL",
    "BRANCH_2_DIRECTIONAL_FROND",
    "BRANCH_2_TURBULENCE",
    "BRANCH_2_WHIP",
    "BRANCH_2_OSC_COMPLEX",
    "LEAF_RIPPLE_VERTEX_NORMAL_1",
    "LEAF_RIPPLE_COMPUTED_1",
    "LEAF_TUMBLE_1",
    "LEAF_TWITCH_1",
    "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2",
    "LEAF_RIPPLE_COMPUTED_2",
    "LEAF_TUMBLE_2",
    "LEAF_TWITCH_2",
    "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED",
    "FROND_RIPPLE_TWO_SIDED",
    "FROND_RIPPLE_ADJUST_LIGHTING",
    "ROLLING",
    "VFX",
};

// These fragments are joined end to end with no separator, so each ends in a newline; without it
// the next directive would run on in the same line.
constexpr const char* c_szShaderRenderMode = "#define SHADER_RENDER_MODE\n";
constexpr const char* c_szShaderDepth = "#define SHADER_DEPTH\n";
constexpr const char* c_szShaderSolid = "#define SHADER_SOLID\n";
constexpr const char* c_szShaderBranch = "#define TREE_GEOM_BRANCH\n";

// The single mesh programs; the sixth, the preview, is built only once.
const char* const c_aszShaderMeshDefines[6] = {
    "#define MESH_GEOM\n#define SHADER_RENDER_MODE\n",  "#define MESH_GEOM\n#define SHADER_SOLID\n",
    "#define MESH_GEOM\n#define SHADER_GROUND\n",       "#define MESH_GEOM\n#define SHADER_TEXTURE_PREVIEW\n",
    "#define SHADER_ENVIRONMENT\n",                      "#define MESH_GEOM\n #define SHADER_RENDER_MODE\n"};

// The geometry define of a group's entry; empty for the groups built elsewhere or copied.
std::string ShaderGroupGeometry(int nGroup, int nEntry)
{
    switch (nGroup)
    {
        case 0:
        case 2:
        case 3:
        case 4:
        case 5:
            return c_szShaderBranch;
        case 1:
            // Only entry 0 gets the blend define, and it gets the branch define as well, so the
            // blend program is still built as branch geometry. Entries 1 to 3 are plain branch
            // programs.
            return nEntry == 0 ? std::string("#define TREE_GEOM_BRANCH_BLEND\n") + c_szShaderBranch : c_szShaderBranch;
        case 21:
            return nEntry == 0 ? std::string("#define TREE_GEOM_STITCH_BLEND\n") + c_szShaderBranch : c_szShaderBranch;
        case 6:
            return "#define TREE_GEOM_FROND\n";
        case 7:
            return "#define TREE_GEOM_FACINGLEAF1\n";
        case 8:
            return "#define TREE_GEOM_LEAF1\n";
        case 9:
            return "#define TREE_GEOM_FACINGLEAF2\n";
        case 10:
            return "#define TREE_GEOM_LEAF2\n";
        case 15:
        case 16:
        case 17:
            return "#define TREE_GEOM_ZONE\n";
        default:
            return {};
    }
}

std::string ShaderGroupPass(int nGroup, int nEntry)
{
    // The depth test comes first so that it also holds for groups 2, 16 and 17. Group 0 therefore
    // gets render mode, depth, solid, solid for entries 0 to 3, while group 16 gets solid, depth,
    // solid, solid.
    if (nEntry == 1)
        return c_szShaderDepth;
    if (nEntry == 0 && nGroup != 2 && nGroup != 16 && nGroup != 17)
        return c_szShaderRenderMode;
    return c_szShaderSolid;
}

// The lit, textured render mode when the folder has it, else its first regular file by name; folders such as
// "_Material" are not render modes.
std::string DefaultRenderModeFile(const std::string& strFolder)
{
    // The name is appended without a separator, so the folder must already end in one. With the
    // error code, a folder that cannot be read counts as having no Lit.fx instead of throwing.
    std::error_code existsError;
    if (std::filesystem::is_regular_file(strFolder + "Lit.fx", existsError))
        return "Lit.fx";
    std::vector<std::string> vecNames;
    std::error_code error;
    // With an error code, a folder that cannot be opened gives the end iterator at once, and a
    // failed step ends the walk; names found up to then still count.
    for (std::filesystem::directory_iterator it(strFolder, error), end; !error && it != end; it.increment(error))
    {
        // is_regular_file follows links, so a link to a file passes it and needs the second test
        // to be left out.
        std::error_code statusError;
        if (it->is_regular_file(statusError) && !it->is_symlink(statusError))
            vecNames.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, so the smallest name makes the choice repeatable. The
    // comparison is by character code: "Zebra.fx" comes before "alpha.fx". With no candidates the
    // result is an empty string.
    return vecNames.empty() ? std::string() : *std::min_element(vecNames.begin(), vecNames.end());
}
} // namespace

std::string CTreeModel::BuildShaderHeader() const
{
    // The settings are read as they stand at the call, so a caller that changes them afterwards
    // must build the header again.
    std::string strHeader = FormatString("#define NUM_SHADOW_SAMPLES %d\n", g_pSysApp->GetShadowSamples());
    strHeader += "#define GV_OPENGL 1\n#define GV_WIND_MODELER 1\n";
    // An option that is off is still defined, as 0. Names and values are paired by index alone, so
    // a new option must take the same position in the name table and in Options.
    if (m_sWindConfig.Type <= eWindTypeLegacyPalm)
        for (int i = 0; i < SWindLegacyParams::OptionCount; ++i)
            strHeader += FormatString("#define GV_WIND_LEGACY_%s %s\n", c_aszShaderLegacyOptionNames[i],
                                      m_sWindConfig.Legacy.Options[i] ? "1" : "0");
    if (m_nScreenshotAssist > 0)
        strHeader += "#define SCREENSHOT_ASSIST true\n";
    return strHeader;
}

std::string CTreeModel::BuildShaderModeDefines(int nWindMode, int nTonemapper)
{
    // Each mode is defined, with 1 for the entry at nWindMode and 0 for the others: 6 gives
    // GV_WIND_SHADER_MODE_SDK 1 and zeros elsewhere. An index outside the table gives zeros
    // throughout.
    std::string strDefines;
    for (int nMode = 0; nMode < static_cast<int>(std::size(c_aszShaderWindModeNames)); ++nMode)
        strDefines += std::string("#define GV_WIND_SHADER_MODE_") + c_aszShaderWindModeNames[nMode] +
                      (nMode == nWindMode ? " 1\n" : " 0\n");
    return strDefines + "\n#define " + GetTonemapperMacro(nTonemapper) + "\n";
}

bool CTreeModel::LoadShaders()
{
    // Programs are built into the current context; without one there is nothing to build them into.
    if (!g_pSysApp->IsGpuWorkAllowed() || !IsGlContextCurrent())
        return true;
    DrainShaderErrors("CTreeModel::LoadShaders1");
    // Only an empty name is replaced, and the choice is stored in the member, so later loads keep
    // using the same file.
    if (m_strRenderMode.empty())
        m_strRenderMode = DefaultRenderModeFile(g_pSysApp->GetRenderModesDir());

    int nResult = eRenderModeBuilt;
    do
    {
        // Built inside the loop, so that a retry picks up settings changed since the failed
        // attempt.
        std::string strHeader = BuildShaderHeader();
        SShaderProgram sProbe;
        // The probe program serves no other purpose: only a retry answer is acted on, and other
        // failures are left for the real builds below to meet.
        if (BuildRenderModeProgram(sProbe, m_strRenderMode, strHeader + "#define SHADER_VTF_CHECK\n", false) ==
                eRenderModeRetry &&
            m_pFan != nullptr)
        {
            m_pFan->m_bNoVertexTextureFetch = true;
            for (int i = 0; i < m_pFan->GetPropertyCount(); ++i)
                if (OxaProperty* pProperty = m_pFan->GetProperty(i);
                    pProperty != nullptr && pProperty->GetName().find("Rolling:") != std::string::npos)
                    pProperty->SetEnabled(false);
            // This replaces the whole string, so it must stay ahead of the wind mode and
            // tonemapper defines appended below. It picks up whatever the change to the fan did to
            // the wind options.
            strHeader = BuildShaderHeader();
        }
        OxaProperty* pTonemapper = m_pLight != nullptr ? m_pLight->FindProperty("Rendering:Tonemapper") : nullptr;
        strHeader += BuildShaderModeDefines(m_pFan != nullptr ? m_pFan->GetWindType() : eWindTypeNone,
                                            pTonemapper != nullptr ? pTonemapper->GetClampedInt() : 6);

        // On a retry nResult still holds the failure, and the builds below run only while it is
        // eRenderModeBuilt. Without this reset nothing would be built and the loop would not end.
        nResult = eRenderModeBuilt;
        // The first failure stops this loop and makes later calls do nothing, so nResult keeps the
        // code of the program that failed first.
        auto buildGroup = [&](int nGroup) {
            for (int nEntry = 0; nEntry < 4 && nResult == eRenderModeBuilt; ++nEntry)
                nResult = BuildRenderModeProgram(m_aGeometryKinds[nGroup].m_aPrograms[nEntry], m_strRenderMode,
                                                 strHeader + ShaderGroupGeometry(nGroup, nEntry) +
                                                     ShaderGroupPass(nGroup, nEntry),
                                                 true);
        };
        auto copyGroup = [&](int nFrom, int nTo) {
            for (int nEntry = 0; nEntry < 4; ++nEntry)
                m_aGeometryKinds[nTo].m_aPrograms[nEntry] = m_aGeometryKinds[nFrom].m_aPrograms[nEntry];
        };
        // Groups 0 and 15 have to be in this list, ahead of the copies to 20 and 18 that read
        // their programs.
        for (const int nGroup : {0, 1, 3, 6, 4, 5, 8, 10, 7, 9, 15, 16, 17})
            buildGroup(nGroup);
        // The copies are taken whatever the builds before them gave.
        copyGroup(15, 18);
        buildGroup(2);
        copyGroup(0, 20);
        buildGroup(21);
        for (int i = 0; i < 5 && nResult == eRenderModeBuilt; ++i)
            nResult = BuildRenderModeProgram(m_aMeshPrograms[i], m_strRenderMode, strHeader + c_aszShaderMeshDefines[i],
                                             true);
        // With the state flag set, a failure up to here ends the load before the close request and
        // the retry below can be reached.
        if (nResult != eRenderModeBuilt && g_pSysApp->IsStateFlagSet())
            return false;
        // Built only while its program id is 0, so a later load with another render mode leaves it
        // alone. Its result goes through the same checks below as the others.
        if (nResult == eRenderModeBuilt && m_aMeshPrograms[5].m_uiProgram == 0)
            nResult = BuildRenderModeProgram(m_aMeshPrograms[5], m_strRenderMode, strHeader + c_aszShaderMeshDefines[5],
                                             true);
        if (nResult == eRenderModeAbort)
        {
            // Quitting is the application's to do, through its close path, so that unsaved work can be kept.
            g_pSysApp->RequestApplicationClose();
            return false;
        }
        // Printed without a choice (batch jobs, no dialog): building again would fail again.
        if (nResult == eRenderModeReported)
            return false;
    } while (nResult == eRenderModeRetry);

    DrainShaderErrors("CTreeModel::LoadShaders2");
    // The returns above skip this, so a failed load leaves the stale flag as it was.
    m_bShadersStale = false;
    g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RefreshMaterialPanes();
    g_pSysApp->RequestRedrawAll();
    return true;
}
