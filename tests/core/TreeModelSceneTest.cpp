// The default scene of a new tree model, its built-in content and its rule-script state.
#include "RecordingSysApp.h"
#include "forces/Axis.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BlankNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "scripts/RuleScript.h"
#include "wind/Fan.h"

#include <cmath>
#include <gtest/gtest.h>
#include <lua.hpp>

namespace
{
// Gives the test a clock that stands still at a chosen second, and a state flag. InitGraphics is
// the call whose outcome they steer here.
class CClockSysApp : public CRecordingSysApp
{
    public:
        float GetElapsedSeconds() override { return m_fSeconds; }
        bool IsStateFlagSet() override { return m_bStateFlag; }
        float m_fSeconds = 0.0f;
        bool m_bStateFlag = false;
};

class TreeModelScene : public ::testing::Test
{
    protected:
        // Runs a chunk in the model's rule-script state and answers its one result as text.
        std::string RunLua(const char* szChunk)
        {
            // This is the model's own state, not a fresh one, so globals set by one chunk are
            // still there for the next.
            lua_State* pState = m_model.m_cRuleScript.m_pLuaState;
            // luaL_dostring reports compile and runtime errors alike and leaves the message on top
            // of the stack. The "error: " prefix makes a failing chunk show up as a readable
            // mismatch.
            if (luaL_dostring(pState, szChunk) != LUA_OK)
            {
                // Copied before the pop, because Lua may free the string once it is off the stack.
                std::string strError = lua_tostring(pState, -1);
                lua_pop(pState, 1);
                return "error: " + strError;
            }
            // Converts a value of any type, and the text tells integers from floats: 1 gives "1"
            // and 1.0 gives "1.0". The chunk must return something, or there is no value to
            // convert.
            std::string strResult = luaL_tolstring(pState, -1, nullptr);
            // luaL_tolstring pushed the text on top of the result, so both have to go. This
            // empties the whole stack: a caller must not keep values on it across a call.
            lua_settop(pState, 0);
            return strResult;
        }

        // The application and its scope are declared before the model so that building and
        // destroying the model already finds them in place.
        CClockSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
};
} // namespace

TEST_F(TreeModelScene, NewModelHoldsTheRootGeneratorWithItsTreeNodeOnly)
{
    EXPECT_EQ(m_model.GetName(), "Tree Model");
    EXPECT_EQ(m_model.GetClassName(), "TreeModel");
    // An ASSERT, since the next line reads element 0.
    ASSERT_EQ(m_model.m_vecGenerators.size(), 1u);
    CGenerator* pRoot = m_model.m_vecGenerators[0];
    EXPECT_EQ(pRoot->GetLevel(), 0);
    ASSERT_EQ(pRoot->m_vecNodes.size(), 1u);
    EXPECT_EQ(pRoot->m_vecNodes[0], m_model.m_pRootNode);
    // Node names are derived from their generator and position; the root is the "Tree" node type.
    EXPECT_EQ(m_model.m_pRootNode->GetClassName(), "Tree");
    EXPECT_EQ(m_model.m_pRootNode->GetGenerator(), pRoot);
    EXPECT_EQ(m_model.m_pRootNode->GetParent(), &m_model);
    EXPECT_TRUE(m_model.m_vecLinks.empty());
    EXPECT_TRUE(m_model.m_vecForces.empty());
    EXPECT_TRUE(m_model.m_vecCollisionObjects.empty());
    EXPECT_TRUE(m_model.m_vecProjectors.empty());
    EXPECT_TRUE(m_model.m_vecSceneCameras.empty());
    EXPECT_TRUE(m_model.m_vecGeoCaptures.empty());
    EXPECT_TRUE(m_model.m_vecControlPoints.empty());
    // A new model starts with its first compute still to be done.
    EXPECT_TRUE(m_model.m_bRecomputePending);
    EXPECT_EQ(m_model.m_uiDrawMask, 0x1E1Fu);

    // One mask for each geometry kind, in index order. The table has 22 entries and the loop runs
    // to c_nGeometryKinds, so a new kind needs its mask added here or the loop reads past the end.
    const uint32_t auiMasks[] = {4, 4, 4, 4, 4, 4, 8, 1, 2, 1, 2, 16, 128, 256, 32, 512, 512, 512, 4096, 2, 1024, 4};
    for (int nKind = 0; nKind < CTreeModel::c_nGeometryKinds; ++nKind)
    {
        EXPECT_EQ(m_model.m_aGeometryKinds[nKind].m_uiCategoryMask, auiMasks[nKind]) << nKind;
        // The condition groups as (nKind == 1 || nKind >= 20), so kind 1 and the kinds from 20 on
        // expect 1 and the others 0.
        EXPECT_EQ(m_model.m_aGeometryKinds[nKind].m_nOption, nKind == 1 || nKind >= 20 ? 1 : 0) << nKind;
        EXPECT_EQ(m_model.m_aGeometryKinds[nKind].m_aPrograms[0].m_nCBLocation, -1);
    }
}

TEST_F(TreeModelScene, TemplatesFollowTheFixedOrderAndAreFoundByClassName)
{
    // An ASSERT, because the checks below use fixed positions up to 18. Adding or moving a
    // template changes those positions.
    ASSERT_EQ(m_model.m_vecNodeTemplates.size(), 24u);
    // Templates have no generator, so their names are their class names.
    EXPECT_NE(dynamic_cast<CStartNode*>(m_model.m_vecNodeTemplates.front()), nullptr);
    EXPECT_EQ(m_model.m_vecNodeTemplates.front()->GetName(), "Tree");
    EXPECT_NE(dynamic_cast<CBlankNode*>(m_model.m_vecNodeTemplates.back()), nullptr);
    EXPECT_EQ(m_model.m_vecNodeTemplates.back()->GetName(), "Blank");
    EXPECT_EQ(m_model.m_vecNodeTemplates[13]->GetClassName(), "Conversion-Tools");
    EXPECT_EQ(m_model.m_vecNodeTemplates[6]->GetClassName(), "Leaf Mesh");
    EXPECT_EQ(m_model.m_vecGenerators[0]->GetClassName(), "Tree");

    // Several types share one type GUID: the class name is the key.
    for (CNode* pTemplate : m_model.m_vecNodeTemplates)
        EXPECT_EQ(m_model.GetNodeTemplate(pTemplate->GetClassName()), pTemplate) << pTemplate->GetName();
    // An unknown class name answers null, not some default template.
    EXPECT_EQ(m_model.GetNodeTemplate("Oak"), nullptr);
    // Templates 4 and 18 are two different types with one GUID, so a search by GUID could not tell
    // them apart.
    EXPECT_EQ(m_model.m_vecNodeTemplates[4]->GetTypeGuid(), m_model.m_vecNodeTemplates[18]->GetTypeGuid());

    // The index map names each record's last index.
    const std::map<std::string, int>& mapIndex = m_model.m_vecNodeTemplates.back()->GetPropertyIndexMap();
    EXPECT_EQ(mapIndex.at("Example:Placeholder"), 0);
}

// The row lists of every node type ("Leaves:Type", the material lists, ...) are picked per node by one of the
// type's seeds: an edited row marks that seed for the next compute, and no type reports a seed it does not have.
TEST_F(TreeModelScene, AnEditedRowOfEveryNodeTypesListsMarksOneOfItsSeeds)
{
    for (CNode* pTemplate : m_model.m_vecNodeTemplates)
    {
        SCOPED_TRACE(pTemplate->GetClassName());
        // A fresh generator for each template, so edits made for one node type cannot reach the
        // next.
        CGenerator generator(&m_model, pTemplate);
        generator.RunChangePass();
        const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
        std::vector<OxaMultiProperty*> vecLists;
        // Properties and records are matched by index, so the walk stops at the shorter of the
        // two. A list is kept if it already has an entry or if one can be appended; appending is
        // tried only on an empty list.
        for (size_t i = 0; i < vecProperties.size() && i < pTemplate->GetPropertyRecords().size(); ++i)
            if (auto* pList = dynamic_cast<OxaMultiProperty*>(vecProperties[i]))
                if (pTemplate->GetPropertyRecords()[i].IsMultiMaterial() &&
                    (pList->GetEntryCount() > 0 || pList->AppendEntry() != nullptr))
                    vecLists.push_back(pList);
        // A second pass takes in the rows just appended, so that the passes below have only the
        // single edited row to deal with.
        generator.RunChangePass();
        for (OxaMultiProperty* pList : vecLists)
        {
            // Drops earlier output, so that any text found after the pass belongs to this list.
            m_sysApp.Clear();
            OxaProperty* pRow = pList->GetChildProperty(0, 0);
            ASSERT_NE(pRow, nullptr) << pList->GetName();
            // Flips the value so that it is sure to change: 0 becomes 1, anything else becomes 0.
            // Writing the old value again might not count as an edit.
            pRow->SetAsFloat(pRow->GetClampedInt() == 0 ? 1.0 : 0.0);
            generator.RunChangePass();
            // A complaint would come out as printed text, so an empty text is the pass mark.
            EXPECT_EQ(m_sysApp.GetPrintedText(), "") << pList->GetName();
        }
    }
}

TEST_F(TreeModelScene, SceneObjectsAndTimelineCurves)
{
    EXPECT_EQ(m_model.m_cRuleScript.GetName(), "Rules");
    EXPECT_EQ(m_model.m_cRuleScript.GetClassName(), "RuleScript");
    ASSERT_NE(m_model.m_pFan, nullptr);
    EXPECT_EQ(m_model.m_pFan->GetName(), "Fan");
    // The minimum lies above the maximum on every axis, so the box is inverted and contains no
    // point.
    EXPECT_EQ(m_model.m_pFan->GetBoundingBox().m_vecMin, OxaVec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(m_model.m_pFan->GetBoundingBox().m_vecMax, OxaVec3(-1.0f, -1.0f, -1.0f));
    // The fan can be turned but not moved: it has a rotation angle and no X translation.
    EXPECT_EQ(m_model.m_pFan->FindProperty("Transform:Translation:X"), nullptr);
    EXPECT_NE(m_model.m_pFan->FindProperty("Transform:Rotation:Angle"), nullptr);
    ASSERT_NE(m_model.m_pAxis, nullptr);
    EXPECT_EQ(m_model.m_pAxis->GetName(), "Axis");
    EXPECT_NE(m_model.m_pLight, nullptr);

    ASSERT_NE(m_model.m_pGrowthCurve, nullptr);
    ASSERT_NE(m_model.m_pWindStrengthCurve, nullptr);
    EXPECT_EQ(m_model.m_pGrowthCurve->GetName(), "Growth");
    EXPECT_EQ(m_model.m_pWindStrengthCurve->GetName(), "Wind Strength");
    for (float x : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        // Growth is the straight line y = x, with a small tolerance for the spline's evaluation;
        // wind strength is 1 throughout.
        EXPECT_NEAR(m_model.m_pGrowthCurve->EvaluateProfile(x), x, 1e-3f);
        EXPECT_NEAR(m_model.m_pWindStrengthCurve->EvaluateProfile(x), 1.0f, 1e-6f);
    }
    // The curve is reached through the model's member, not through the model's properties.
    EXPECT_EQ(m_model.FindProperty("Growth"), nullptr);
    // The timeline data points at the model's own two curves and is marked as not owning them, so
    // they have one owner.
    EXPECT_EQ(m_model.m_sTimelineData.m_pGrowthCurveRef, m_model.m_pGrowthCurve);
    EXPECT_EQ(m_model.m_sTimelineData.m_pWindCurveRef, m_model.m_pWindStrengthCurve);
    EXPECT_FALSE(m_model.m_sTimelineData.m_bOwnsCurves);
}

TEST_F(TreeModelScene, RuleScriptStateOffersTheRuleFunctionsAndNoFileAccess)
{
    lua_State* pState = m_model.m_cRuleScript.m_pLuaState;
    ASSERT_NE(pState, nullptr);
    int nCount = 0;
    const char* const* pszNames = CRuleScript::GetFunctionNames(nCount);
    // An ASSERT, since nCount bounds the loop over the names. A rule function added to the script
    // changes this number.
    ASSERT_EQ(nCount, 23);
    for (int i = 0; i < nCount; ++i)
    {
        // lua_getglobal pushes the value and returns its type, so each round pops one value to
        // keep the stack level.
        EXPECT_EQ(lua_getglobal(pState, pszNames[i]), LUA_TFUNCTION) << pszNames[i];
        lua_pop(pState, 1);
    }
    EXPECT_EQ(lua_getglobal(pState, "CRuleScript"), LUA_TLIGHTUSERDATA);
    // The global holds the bare address of the model's script object, so it is good only while
    // that object stays where it is.
    EXPECT_EQ(lua_touserdata(pState, -1), &m_model.m_cRuleScript);
    lua_pop(pState, 1);

    EXPECT_EQ(RunLua("return type(math) .. type(string) .. type(table)"), "tabletabletable");
    // Four nils in a row: neither the file and system libraries nor the two base functions that
    // read a file are there.
    EXPECT_EQ(RunLua("return type(io) .. type(os) .. type(dofile) .. type(loadfile)"), "nilnilnilnil");
    // The rule function replaced the base library's print: it writes to the console with its prefix.
    EXPECT_EQ(RunLua("print('x'); return 1"), "1");
    // The argument is followed by a space before the line ends, hence "x \n".
    EXPECT_EQ(m_sysApp.GetPrintedText(), "[rules] x \n");

    // Halves round upwards, as floor(x + 0.5) does: 2.5 gives 3 and -2.5 gives -2. lerp holds its
    // amount to 1, so 2 gives 10 and not 20. Halfway between 0 and 4 the curve blend gives 2.0.
    // load takes source text but answers nil and an error for a precompiled chunk from
    // string.dump.
    const std::pair<const char*, const char*> aCases[] = {
        {"return math.round(2.5)", "3"},
        {"return math.round(-2.5)", "-2"},
        {"return math.clamp(5, 0, 2)", "2"},
        {"return math.saturate(-1)", "0"},
        {"return math.lerp(0, 10, 2)", "10"},
        {"return math.sign(-3)", "-1"},
        {"return lerp_curve_to_linear({{0.5, 1, 1, 1}}, 0, 2, 1)[1][2]", "1.0"},
        {"return lerp_curve_to_curve({{0, 0, 0, 0}}, {{1, 2, 3, 4}}, 0.5)[1][4]", "2.0"},
        {"return load('return 7')()", "7"},
        {"local f, e = load(string.dump(function() end)); return tostring(f) .. ' ' .. tostring(e ~= nil)", "nil true"},
    };
    for (const auto& [szChunk, szExpected] : aCases)
        EXPECT_EQ(RunLua(szChunk), szExpected) << szChunk;
}

TEST_F(TreeModelScene, SimpleLeafQuadsHangAndStand)
{
    for (int nLeaf = 0; nLeaf < 2; ++nLeaf)
    {
        // Mesh 0 hangs from the origin, y from -1 to 0; mesh 1 stands on it, y from 0 to 1.
        const SMeshInfo& sMesh = m_model.m_aSimpleLeafMeshes[nLeaf];
        EXPECT_EQ(sMesh.Name, "Simple leaf");
        EXPECT_EQ(sMesh.WindY, nLeaf == 0 ? -1.0f : 1.0f);
        EXPECT_TRUE(sMesh.RippleDirectionIsNormal);
        EXPECT_EQ(sMesh.RippleDirZ, 1.0f);
        ASSERT_EQ(sMesh.Lods.size(), 4u);
        // The mesh has four levels of detail, but the geometry is in level 0.
        EXPECT_TRUE(sMesh.Lods[1].Vertices.empty() && sMesh.Lods[3].Vertices.empty());
        const SMeshLod& sLod = sMesh.Lods[0];
        ASSERT_EQ(sLod.Vertices.size(), 4u);
        // The quad 0, 1, 2, 3 split along its diagonal from 0 to 2.
        EXPECT_EQ(sLod.Indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
        EXPECT_EQ(sLod.QuadIndices, (std::vector<int32_t>{0, 1, 2, 3}));
        // Distances are taken from the origin. The two corners at y = 0 lie 0.5 away; the two far
        // ones, half a unit across and one along, lie sqrt(0.25 + 1) away. Both meshes list the
        // near corners first, so one list fits both.
        const float fRoot = std::sqrt(1.25f);
        EXPECT_EQ(sLod.VertexDistances, (std::vector<float>{0.5f, 0.5f, fRoot, fRoot}));
        const float fBottom = nLeaf == 0 ? -1.0f : 0.0f;
        EXPECT_EQ(sLod.Extents.m_vecMin, OxaVec3(-0.5f, fBottom, 0.0f));
        EXPECT_EQ(sLod.Extents.m_vecMax, OxaVec3(0.5f, fBottom + 1.0f, 0.0f));
        EXPECT_EQ(sLod.OrigExtents.m_vecMin, sLod.Extents.m_vecMin);
        for (const SMeshVertex& sVertex : sLod.Vertices)
        {
            EXPECT_EQ(sVertex.Normal, OxaVec3(0.0f, 0.0f, 1.0f));
            EXPECT_EQ(sVertex.SecondTexCoord, sVertex.TexCoord);
            EXPECT_EQ(sVertex.UnwrapTexCoord, sVertex.TexCoord);
        }
    }
    // Vertex 2 is a far corner, in line with its distance of sqrt(1.25).
    EXPECT_EQ(m_model.m_aSimpleLeafMeshes[0].Lods[0].Vertices[2].Position, OxaVec3(-0.5f, -1.0f, 0.0f));
    EXPECT_EQ(m_model.m_aSimpleLeafMeshes[1].Lods[0].Vertices[0].TexCoord, OxaVec2(1.0f, 0.0f));
}

TEST_F(TreeModelScene, DeletingTheContentsKeepsOrDropsTheTemplates)
{
    // With false the generators go and the root pointer becomes null, while the templates stay.
    m_model.DeleteAllObjects(false);
    EXPECT_TRUE(m_model.m_vecGenerators.empty());
    EXPECT_EQ(m_model.m_pRootNode, nullptr);
    EXPECT_EQ(m_model.m_vecNodeTemplates.size(), 24u);
    // The second call meets a model that is already empty of generators and has no root node, and
    // must still drop the templates.
    m_model.DeleteAllObjects(true);
    EXPECT_TRUE(m_model.m_vecNodeTemplates.empty());
}

TEST_F(TreeModelScene, GraphicsStartRollsTheWindToTheClock)
{
    // Pairs of clock reading and last wind step reached. Time moves in steps of 0.2, so a clock of
    // 0.99 stops at 0.8. The clock also goes back from 1 to 0, so each start has to count from
    // zero again.
    const std::pair<float, float> aCases[] = {{1.0f, 1.0f}, {0.0f, 0.0f}, {0.99f, 0.8f}};
    for (const auto& [fClock, fLastStep] : aCases)
    {
        m_sysApp.m_fSeconds = fClock;
        // Lowered by hand, so that finding it raised afterwards is the work of InitGraphics.
        m_model.m_bShadersStale = false;
        m_model.InitGraphics();
        EXPECT_TRUE(m_model.m_bShadersStale);
        // Five float additions of 0.2 reach 1.0 exactly; the last step ran at the last instant reached.
        float fExpected = 0.0f;
        // Sums the same float steps as the wind does, so the results can be compared exactly. For
        // 0.8 it adds four times and stops, since a fifth step would reach 1.0. The small margin
        // keeps rounding from losing the last step.
        while (fExpected + 0.2f <= fLastStep + 1e-6f)
            fExpected += 0.2f;
        EXPECT_EQ(m_model.m_sWindConfig.State.Time, fExpected) << fClock;
    }
    // With the state flag set, InitGraphics leaves the shader mark as it was.
    m_sysApp.m_bStateFlag = true;
    m_model.m_bShadersStale = false;
    m_model.InitGraphics();
    EXPECT_FALSE(m_model.m_bShadersStale);
}
