// The wind wizard: the rows it asks and their preselected classes, the run frame (Lumberyard hint, cancel, undo
// steps, the wind switched on), "Set them for me", the selection by wind level, and the legacy and games set-ups
// with their tables and write order.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "wind/Fan.h"
#include "wind/FanDefaults.h"
#include "wind/WindConfig.h"
#include "wind/WindWizard.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Named apart from the other wind tests that share its unity batch.
namespace wind_wizard_test
{
namespace
{
// Answers the wizard's dialog as the test sets it and records what it was asked; curve Value changes are logged.
class CWizardHost : public CRecordingSysApp
{
    public:
        // The model's config holds its own copy of the wind type, so a test that switches type has
        // to set both; SetMode does this together with the wind object's mode property.
        int GetActiveWindType() override { return m_nWindType; }
        // Stands in for the dialog. The arguments are copied whether or not the dialog is
        // accepted, so a cancelled run can still be checked for the rows it offered. The answers
        // are written on acceptance alone; on cancel the caller's struct stays as it was passed
        // in.
        bool AskWindWizard(const std::vector<std::string>& vecNames, const std::vector<int>& vecClasses,
                           bool bIndividualShown, SWindWizardAnswers& answers) override
        {
            // Counted before the accept check, so the count tells whether the dialog was opened at
            // all. RowsCancelAndLumberyard relies on it staying at 1 when the second run shows a
            // message box instead.
            ++m_nAsked;
            m_vecNames = vecNames;
            m_vecClasses = vecClasses;
            m_bIndividualShown = bIndividualShown;
            if (m_bAccept)
                answers = m_sAnswers;
            return m_bAccept;
        }
        // Pushes into whichever vector the test attached. When the same vector is attached to
        // CRecordingFan, curve values and plain properties form one sequence, and the write order
        // can be compared across both kinds.
        void OnCurvePropertyChanged(const std::string& strName) override
        {
            if (m_pLog != nullptr)
                m_pLog->push_back(strName);
        }
        // The flag passed in is ignored; what the tests check is how often listeners were told,
        // including that a level without users tells them nothing more.
        void OnSelectionChanged(bool) override { ++m_nSelectionChanges; }

        int m_nWindType = eWindTypeVfx;
        // Off by default, so a test that does not touch it runs the wizard as a cancelled dialog.
        bool m_bAccept = false;
        SWindWizardAnswers m_sAnswers;
        int m_nAsked = 0;
        std::vector<std::string> m_vecNames;
        std::vector<int> m_vecClasses;
        bool m_bIndividualShown = false;
        int m_nSelectionChanges = 0;
        // Null means no recording. The vector belongs to the test body while the host belongs to
        // the fixture, so a test that attaches a local vector has to set this back to null before
        // the vector goes out of scope.
        std::vector<std::string>* m_pLog = nullptr;
};

// A wind object that logs every plain property it is notified about, into the same log as the curve Values.
class CRecordingFan : public CFan
{
    public:
        using CFan::CFan;
        // Logs the name first and then hands on to CFan, so the wind object reacts exactly as it
        // would without the recording. A property may be logged several times in one set-up, which
        // is why FirstWrites reduces the log to first occurrences.
        bool IsActionProperty(OxaProperty* pProperty) override
        {
            if (m_pLog != nullptr && pProperty != nullptr)
                m_pLog->push_back(pProperty->GetName());
            return CFan::IsActionProperty(pProperty);
        }
        std::vector<std::string>* m_pLog = nullptr;
};

// A leaf-like or frond type whose answers the test sets and which records what it is told.
class CWindLeafNode : public CScriptedNode
{
    public:
        using CScriptedNode::CScriptedNode;
        // Decides whether the wizard gives the generator a row. The property list is ignored, so
        // the answer depends on nothing but the flag the test sets.
        bool UsesWind(const std::vector<OxaProperty*>&) const override { return m_bUsesWind; }
        bool IsFrondType() const override { return m_bFrond; }
        // Appends one entry per call, so the vector shows both the class received and the number
        // of set-ups that reached this type. LegacyLeafGroups uses its length to show that a
        // generator was skipped.
        void SetupWindDefaults(const std::vector<OxaProperty*>&, int nClass, bool) override { m_vecClasses.push_back(nClass); }
        // Records only whether the parent branch was said to have skin. An empty vector therefore
        // means the preset was not applied at all, which is what the frond without a parent is
        // expected to show.
        void ApplyWindPreset(const std::vector<OxaProperty*>&, bool bParentHasSkin, bool) override
        {
            m_vecSkins.push_back(bParentHasSkin);
        }
        bool IsDisplayable(bool) override { return true; }
        void SetWindOption(bool bOption, const std::vector<OxaProperty*>&) override { m_vecOptions.push_back(bOption); }
        // On by default, so a new leaf-like generator gets a wizard row. The frond tests turn it
        // off so that the generator drops out of the rows and of the class list, yet still counts
        // as a frond through m_bFrond.
        bool m_bUsesWind = true;
        std::vector<bool> m_vecOptions;
        bool m_bFrond = false;
        std::vector<int> m_vecClasses;
        std::vector<bool> m_vecSkins;
};

// A node that reports a wind level.
class CLevelNode : public CScriptedNode
{
    public:
        CLevelNode(int nLevel) : CScriptedNode("level"), m_nLevel(nLevel) {}
        // Fills in the level count and leaves the data array alone, so the node is of use only to
        // callers that read the level.
        void GetWindData(float*, int, int, int& nLevels, bool, float) const override { nLevels = m_nLevel; }
        int m_nLevel;
};

// A displayable instance that starts a wind level, of a set length.
class CLevelLengthNode : public CScriptedNode
{
    public:
        CLevelLengthNode(int nLevel, float fLength) : CScriptedNode("level length"), m_nLevel(nLevel)
        {
            // The length is captured by value, because the constructor's parameter is gone by the
            // time the function is called.
            m_fnLength = [fLength](const CScriptedNode&) { return fLength; };
        }
        int GetWindHierarchyLevel() const override { return m_nLevel; }
        bool IsDisplayable(bool) override { return true; }
        int m_nLevel;
};

// A node whose branches reach a set size on wind level 1.
class CLevelSizeNode : public CScriptedNode
{
    public:
        CLevelSizeNode(float fSize) : CScriptedNode("level size"), m_fSize(fSize) {}
        // Index 0 of the scales stands for wind level 1. Taking the maximum keeps a larger size
        // that another node has already entered, as several nodes add to the same array.
        bool AddOwnWindExtents(OxaVec3&, int&, float* pLevelScales, float&) override
        {
            pLevelScales[0] = std::max(pLevelScales[0], m_fSize);
            return true;
        }
        float m_fSize;
};

// One control point as the tables write it. The tangent is kept as written, not normalised;
// ExpectProfile does that when it compares.
struct SPoint
{
        float x, y, tx, ty, length;
};
using Shape = std::vector<SPoint>;

// "(0, 0) (1, 0.02) 0.17; (0.26, 0.3) (1, 0.06) 0.11" as points, the notation of the set-up tables.
Shape ParseShape(const std::string& strText)
{
    // The five groups are position x and y, tangent x and y, and length, so "(0, 0) (1, 0.02)
    // 0.17" becomes {0, 0, 1, 0.02, 0.17}. The spaces have to match exactly. The iterator searches
    // for matches, so the semicolons between points are passed over, and so is a mistyped point;
    // the point count in ExpectProfile then gives that away.
    static const std::regex c_point(R"(\(([-\d.]+), ([-\d.]+)\) \(([-\d.]+), ([-\d.]+)\) ([-\d.]+))");
    Shape vecShape;
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), c_point); it != std::sregex_iterator(); ++it)
        vecShape.push_back({std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]), std::stof((*it)[4]),
                            std::stof((*it)[5])});
    // EXPECT rather than ASSERT, because the fatal form of GoogleTest needs a function returning
    // void. An unreadable text is reported here and gives an empty shape.
    EXPECT_FALSE(vecShape.empty()) << strText;
    return vecShape;
}

// The profile point by point: position, tangent (the expected one normalised) and length.
void ExpectProfile(CSplineProperty* pCurve, const std::string& strShape)
{
    // A fatal check ends this helper but not the test that called it, so the remaining curves of a
    // table are still compared. It has to come before the trace below, which reads the curve's
    // name.
    ASSERT_NE(pCurve, nullptr) << strShape;
    SCOPED_TRACE(pCurve->GetName());
    const Shape vecExpected = ParseShape(strShape);
    ASSERT_NE(pCurve->FindProfileSpline(), nullptr);
    const auto& vecPoints = pCurve->FindProfileSpline()->GetControlPoints();
    // Fatal, since the loop below indexes both lists with the same counter.
    ASSERT_EQ(vecPoints.size(), vecExpected.size());
    for (size_t i = 0; i < vecPoints.size(); ++i)
    {
        const SPoint& e = vecExpected[i];
        // The tables give tangents of arbitrary length while the spline holds unit vectors. A
        // tabled (1, 0.75) has length 1.25 and is expected as (0.8, 0.6). A tangent of (0, 0)
        // cannot be normalised and is expected as (0, 0), which the first point of the shade
        // tree's branch weight uses.
        const float fNorm = std::sqrt(e.tx * e.tx + e.ty * e.ty);
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_FLOAT_EQ(vecPoints[i].position.x, e.x);
        EXPECT_FLOAT_EQ(vecPoints[i].position.y, e.y);
        // The tangents get an absolute tolerance because the division above rounds; positions and
        // lengths are plain table numbers and are compared to within a few units in the last
        // place.
        EXPECT_NEAR(vecPoints[i].tangent.x, fNorm > 0.0f ? e.tx / fNorm : 0.0f, 1e-6f);
        EXPECT_NEAR(vecPoints[i].tangent.y, fNorm > 0.0f ? e.ty / fNorm : 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(vecPoints[i].length, e.length);
    }
}

// Checks the type before the cast, so a plain property of that name gives a reported failure and
// null rather than a bad pointer. ExpectProfile accepts the null and stops on it.
CSplineProperty* Curve(CFan& fan, const std::string& strName)
{
    OxaProperty* pProperty = fan.FindProperty(strName);
    EXPECT_TRUE(pProperty != nullptr && pProperty->IsSplineProperty()) << strName;
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

// Reads a curve through its Value and another property through its plain number, so one table of
// names can mix both kinds. A missing name yields NaN, which equals nothing, so the comparison
// that follows fails as well.
float Real(CFan& fan, const std::string& strName)
{
    OxaProperty* pProperty = fan.FindProperty(strName);
    EXPECT_NE(pProperty, nullptr) << strName;
    if (pProperty == nullptr)
        return NAN;
    return pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty)->m_fValue
                                         : static_cast<float>(pProperty->GetFloat());
}

// Every value and profile of the wind object.
std::string DescribeFan(CFan& fan)
{
    // One line per property in the wind object's own order, meant for comparing two states of the
    // same object as text. The stream prints floats with its default six significant digits, so
    // the comparison is to that precision.
    std::ostringstream text;
    for (int i = 0; i < fan.GetPropertyCount(); ++i)
    {
        OxaProperty* pProperty = fan.GetProperty(i);
        text << pProperty->GetName() << ' ' << pProperty->GetFloat();
        if (pProperty->IsSplineProperty())
        {
            auto* pCurve = static_cast<CSplineProperty*>(pProperty);
            text << ' ' << pCurve->m_fValue;
            if (pCurve->FindProfileSpline() != nullptr)
                text << ' ' << pCurve->FindProfileSpline()->ToString();
        }
        text << '\n';
    }
    return text.str();
}

// The names of the log that the expected list holds, each first occurrence only, in log order.
std::vector<std::string> FirstWrites(const std::vector<std::string>& vecLog, const std::vector<std::string>& vecNames)
{
    // With a log of A, B, A, C and the names A and C, the result is A, C. A name that was not
    // logged is simply absent, so callers check the size of the result as well as its order.
    std::vector<std::string> vecOrder;
    for (const std::string& strName : vecLog)
        if (std::find(vecNames.begin(), vecNames.end(), strName) != vecNames.end() &&
            std::find(vecOrder.begin(), vecOrder.end(), strName) == vecOrder.end())
            vecOrder.push_back(strName);
    return vecOrder;
}

// A tree model whose generators the test adds (real node types, or leaf-like ones owned by the test) with
// scripted instances of exact lengths and boxes. The model's compute is suspended so that the set-ups' recompute
// keeps the instances.
class WindWizardTest : public ::testing::Test
{
    protected:
        WindWizardTest()
        {
            m_model.m_bSuspendCompute = true;
            m_pRoot = m_model.FindRootGenerator();
        }
        // Runs before the members are destroyed, so the model and its generators still exist while
        // their nodes are deleted. Nodes that have a parent are not in the list; they go with the
        // tree of their top node, and listing them too would delete them twice.
        ~WindWizardTest() override
        {
            for (CNode* pTop : m_vecTops)
                CNode::DeleteNodeTree(pTop, true, true);
        }
        // Sets the three places that have to agree: the wind object's mode, the type the host
        // reports and the type in the model's config. The tests pair mode 0 with Visual Effects, 1
        // with games, 2 with legacy and 3 with Lumberyard.
        void SetMode(int nMode, int nWindType)
        {
            m_fan.m_pMode->SetClampedInt(nMode);
            m_host.m_nWindType = nWindType;
            m_model.m_sWindConfig.Type = nWindType;
        }
        // Makes a generator from the model's own template for the type, so the real property set
        // and wind answers are under test. Without a parent it stays unlinked, and without a name
        // it keeps the one it was created with.
        CGenerator* AddReal(const char* szType, CGenerator* pParent, const char* szName = nullptr)
        {
            CGenerator* pGenerator = CreateGenerator(&m_model, const_cast<CNode*>(m_model.GetNodeTemplate(szType)));
            EXPECT_NE(pGenerator, nullptr) << szType;
            if (pParent != nullptr)
                LinkGenerators(&m_model, pParent, pGenerator);
            if (szName != nullptr)
                pGenerator->SetName(szName);
            return pGenerator;
        }
        // The fixture owns the node type and the model owns the generator made from it. Each type
        // sits behind a unique_ptr, so the references returned here stay valid when the vector
        // grows with later calls.
        CWindLeafNode& AddLeafLike(CGenerator* pParent, const char* szName, CGenerator** ppGenerator = nullptr)
        {
            m_vecLeafTypes.push_back(std::make_unique<CWindLeafNode>("leafy"));
            CGenerator* pGenerator = CreateGenerator(&m_model, m_vecLeafTypes.back().get());
            pGenerator->SetName(szName);
            if (pParent != nullptr)
                LinkGenerators(&m_model, pParent, pGenerator);
            if (ppGenerator != nullptr)
                *ppGenerator = pGenerator;
            return *m_vecLeafTypes.back();
        }
        // An instance of the generator below pParent (none: a node at the top), its box of side fSide from
        // z = fMinZ up.
        CScriptedNode* AddInstance(CGenerator* pGenerator, CNode* pParent, float fLength, float fMinZ = 0.0f,
                                   float fSide = 1.0f)
        {
            // The node is entered both in its generator's list and in the node tree, and a new
            // node needs both links to be found either way. Its length comes from the function and
            // its size from the box, independently of each other.
            auto* pNode = new CScriptedNode("instance");
            pNode->m_fnLength = [fLength](const CScriptedNode&) { return fLength; };
            // A cube with one corner on the z axis. The branch of LegacyLevelsAndWeights, with
            // fMinZ = -0.5 and side 1, spans z from -0.5 to 0.5 and so crosses the ground plane.
            pNode->SetBoundingBox(OxaBox(OxaVec3(0, 0, fMinZ), OxaVec3(fSide, fSide, fMinZ + fSide)));
            pNode->SetGenerator(pGenerator);
            pGenerator->AddNode(pNode);
            if (pParent != nullptr)
                pParent->AddChild(pNode);
            else
                m_vecTops.push_back(pNode);
            return pNode;
        }
        // The callers use the result directly, so the name has to exist for the generator's type.
        // Spine and branch generators, for example, name their wind switch differently.
        static OxaProperty* Property(CGenerator* pGenerator, const std::string& strName)
        {
            OxaProperty* pProperty = pGenerator->FindProperty(strName);
            EXPECT_NE(pProperty, nullptr) << strName;
            return pProperty;
        }
        // Casts without checking the type, unlike Curve above, so the name has to be that of a
        // curve property.
        static CSplineProperty* CurveOf(CGenerator* pGenerator, const std::string& strName)
        {
            return static_cast<CSplineProperty*>(Property(pGenerator, strName));
        }

        // The declaration order matters. C++ destroys members in reverse, so the model goes first,
        // while the scope and the host it was given are still alive, and the leaf types go after
        // the generators that point to them.
        CWizardHost m_host;
        CSysAppScope m_scope{m_host};
        std::vector<std::unique_ptr<CWindLeafNode>> m_vecLeafTypes; // outlive the model's generators
        CTreeModel m_model;
        // A reference into the model, so it has to be declared after m_model; initialising it
        // earlier would read a model that is not built yet.
        CFan& m_fan = *m_model.m_pFan;
        CGenerator* m_pRoot = nullptr;
        // The nodes without a parent, to be deleted by the destructor. A test that makes
        // parentless nodes by hand, as SelectByWindLevel does, has to add them here.
        std::vector<CNode*> m_vecTops;
};
} // namespace

TEST(WindWizardClassification, NamesPickTheirClass)
{
    // As used in the tests below, class 0 is leaves, 1 fruit, 2 flowers and 3 stationary objects.
    // The mixed names fix which word wins: "BLOSSOMS" is 2 but "Cherry Blossom" is 1, and "Oak
    // leaves" is 0 but "Twig_Leaves" is 3. The case of the letters does not matter, and an empty
    // name falls back to leaves.
    const std::pair<const char*, int> asCases[] = {
        {"Cherry Blossom", 1}, {"Petals", 2},        {"Twig_Leaves", 3}, {"Oak leaves", 0},
        {"Branch apples", 1},  {"Pinecone", 1},      {"Stem holder", 3}, {"BLOSSOMS", 2},
        {"", 0},               {"Thorny acorn", 1},  {"Bare", 3},        {"flowerbud", 1},
    };
    for (const auto& [szName, nClass] : asCases)
        EXPECT_EQ(ClassifyWindWizardGenerator(szName), nClass) << szName;
}

// Only wind-using generators get a row, in list order, with the class their name suggests; cancelling changes
// nothing and records no undo step; Lumberyard only shows its hint.
TEST_F(WindWizardTest, RowsCancelAndLumberyard)
{
    CGenerator* pTrunk = AddReal("Branch", m_pRoot, "Trunk");
    AddLeafLike(pTrunk, "Cherry Blossom");
    AddReal("Branch", pTrunk, "Twigs");
    AddReal("Leaf Mesh", pTrunk, "Petals");
    AddLeafLike(pTrunk, "Oak leaves").m_bUsesWind = false;
    AddReal("Leaf Mesh", pTrunk, "Stem holder");
    SetMode(2, eWindTypeLegacyNone);
    // Taken after SetMode, because that call writes to the wind object itself and would otherwise
    // show up as a difference.
    const std::string strBefore = DescribeFan(m_fan);

    // The host still declines here, so this run gets as far as the rows and no further.
    RunWindWizard(m_fan);
    EXPECT_EQ(m_host.m_nAsked, 1);
    // The two Branch generators are missing because the type does not count as a leaf, and "Oak
    // leaves" because it says it does not use the wind. Names and classes run in parallel by
    // index.
    EXPECT_EQ(m_host.m_vecNames, (std::vector<std::string>{"Cherry Blossom", "Petals", "Stem holder"}));
    EXPECT_EQ(m_host.m_vecClasses, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(m_host.m_bIndividualShown);
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
    EXPECT_EQ(DescribeFan(m_fan), strBefore);

    SetMode(3, eWindTypeLumberyard);
    // Accepting from here on rules out a cancelled dialog as the reason why nothing happens; the
    // count below staying at 1 then shows that the dialog was not opened.
    m_host.m_bAccept = true;
    RunWindWizard(m_fan);
    EXPECT_EQ(m_host.m_nAsked, 1);
    ASSERT_EQ(m_host.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(m_host.GetMessageBoxes()[0].m_strKind, "information");
    EXPECT_TRUE(m_host.GetMessageBoxes()[0].m_strText.starts_with("For vertex color wind, simply check the \"Wind:Apply\""));
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
    // An accepted run switches the wind on, so this being off shows that the hint ended the run.
    EXPECT_FALSE(m_fan.m_pEnabled->GetClampedBool());
}

// An accepted run: one "Wind wizard" step per generator then the wind object, the wind on even when the
// conditions stay; in Visual Effects the shared group and level 1 lose their Chaos and Disable, levels 2 to 4 not.
TEST_F(WindWizardTest, AcceptedRunFrame)
{
    CGenerator* pTrunk = AddReal("Branch", m_pRoot, "Trunk");
    AddReal("Leaf Mesh", pTrunk, "Leaves");
    m_host.m_bAccept = true;
    m_host.m_sAnswers.m_nModel = 5; // grass: no games set-up
    // With this answer the user keeps the wind levels and weights as they are, and condition 5
    // keeps the conditions, so what remains visible is the frame of the run itself.
    m_host.m_sAnswers.m_nWeightsAndLevels = 1;
    m_host.m_sAnswers.m_nConditions = 5;
    SetMode(1, eWindTypeGames);
    // Remembered so that the check after the run can show that grass wrote no games values.
    const float fSharedBend = Real(m_fan, "SDK Shared Motion:Bend");
    RunWindWizard(m_fan);
    const auto vecSteps = m_host.GetUndoSteps();
    // The wind object adds one step after those of the generators, and the model's list includes
    // the root generator as well as the two added here.
    ASSERT_EQ(vecSteps.size(), m_model.m_vecGenerators.size() + 1);
    for (size_t i = 0; i < m_model.m_vecGenerators.size(); ++i)
        EXPECT_EQ(vecSteps[i].m_pObject, m_model.m_vecGenerators[i]);
    EXPECT_EQ(vecSteps.back().m_pObject, &m_fan);
    for (const auto& sStep : vecSteps)
        EXPECT_EQ(sStep.m_strDescription, "Wind wizard");
    EXPECT_TRUE(m_fan.m_pEnabled->GetClampedBool());
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Shared Motion:Bend"), fSharedBend);

    SetMode(0, eWindTypeVfx);
    // The first run left the wind on. Turning it off makes the second run prove for itself that it
    // switches the wind on.
    m_fan.m_pEnabled->SetClampedInt(0);
    for (int l = 0; l < 5; ++l)
    {
        // Index 0 is the shared group and 1 to 4 are the branch levels. The start values differ
        // from the expected results, so a reset is visible: after the run Chaos is 1 and Disable
        // off at indices 0 and 1, while 2 to 4 still hold 0.25 and on.
        WriteFanValue(m_fan.m_asVfxBranches[l].m_pChaos, 0.25f);
        WriteFanValue(m_fan.m_asVfxBranches[l].m_pDisable, 1.0f);
    }
    RunWindWizard(m_fan);
    EXPECT_FALSE(m_host.m_bIndividualShown);
    EXPECT_TRUE(m_fan.m_pEnabled->GetClampedBool());
    for (int l = 0; l < 5; ++l)
    {
        SCOPED_TRACE(l);
        EXPECT_FLOAT_EQ(static_cast<float>(m_fan.m_asVfxBranches[l].m_pChaos->GetFloat()), l < 2 ? 1.0f : 0.25f);
        EXPECT_EQ(m_fan.m_asVfxBranches[l].m_pDisable->GetClampedBool(), l >= 2);
    }
}

// Legacy "Set them for me" over Tree, trunk, branches and twigs with scripted instances.
TEST_F(WindWizardTest, LegacyLevelsAndWeights)
{
    SetMode(2, eWindTypeLegacyNone);
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    // The properties are looked up by name on each call, so the same two helpers serve the trunk,
    // branches and twigs alike.
    auto Applies = [](CGenerator* pGenerator) {
        return Property(pGenerator, "Wind:Legacy UE4/Zelmo:Apply")->GetClampedBool();
    };
    auto Weight = [](CGenerator* pGenerator) { return CurveOf(pGenerator, "Wind:Legacy UE4/Zelmo:Weight"); };
    SWindWizardAnswers answers;
    answers.m_nModel = 4;
    // Two generators: the trunk directly under the root starts a level.
    Property(pTrunk, "Wind:Legacy UE4/Zelmo:Apply")->SetClampedInt(0);
    SetWizardWindLevels(m_fan, answers);
    EXPECT_TRUE(Applies(pTrunk));

    CGenerator* pBranches = AddReal("Branch", pTrunk);
    CGenerator* pTwigs = AddReal("Branch", pBranches);
    // The lengths fall from 10 through 2 to 0.31, so the three generators stand for clearly
    // different sizes of branch when the wizard decides where a level starts.
    CNode* pTrunkNode = AddInstance(pTrunk, nullptr, 10.0f);
    CNode* pBranch = AddInstance(pBranches, pTrunkNode, 2.0f, -0.5f); // reaches below the ground
    AddInstance(pTwigs, pBranch, 0.31f);
    // The flags say which generators should start a wind level. With these same instances, model 6
    // starts one at the branches and again at the twigs, while models 4, 5 and 0 start one at the
    // twigs alone.
    struct SCase
    {
            int nModel;
            bool bTrunk, bBranches, bTwigs;
            const char* szBranchWeight; // null: unchanged
    } const asCases[] = {
        {4, false, false, true, nullptr},
        {6, false, true, true, "(0, 0) (1, 0) 0.5; (1, 1) (0.25, 1) 0.75"},
        {5, false, false, true, "(0, 0) (1, 0) 0.5; (1, 1) (0.25, 1) 0.75"},
        {0, false, false, true, "(0, 0) (0, 0) 0; (0.25, 0) (1, 0.02) 0.19; (1, 1) (1, 0.75) 0.25"},
    };
    for (const SCase& c : asCases)
    {
        SCOPED_TRACE(c.nModel);
        // Each case starts from the same state, with the switch on everywhere and the weight on
        // preset 5. Without this a case could pass on what the one before it had written.
        for (CGenerator* pGenerator : {pTrunk, pBranches, pTwigs})
        {
            Property(pGenerator, "Wind:Legacy UE4/Zelmo:Apply")->SetClampedInt(1);
            Weight(pGenerator)->GetProfileSpline()->SetPreset(5);
        }
        // Taken after the reset and before the call, so for model 4, which has no weight in the
        // table, it is the preset that has to survive.
        const std::string strUnchanged = Weight(pBranches)->GetProfileSpline()->ToString();
        answers.m_nModel = c.nModel;
        SetWizardWindLevels(m_fan, answers);
        EXPECT_EQ(Applies(pTrunk), c.bTrunk);
        EXPECT_EQ(Applies(pBranches), c.bBranches);
        EXPECT_EQ(Applies(pTwigs), c.bTwigs);
        if (c.szBranchWeight != nullptr)
            ExpectProfile(Weight(pBranches), c.szBranchWeight);
        else
            EXPECT_EQ(Weight(pBranches)->GetProfileSpline()->ToString(), strUnchanged);
    }
}

// Level 1 selects exactly the generators with a node on it; a level nobody uses tells so and keeps the selection.
TEST_F(WindWizardTest, SelectByWindLevel)
{
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    CGenerator* pBranches = AddReal("Branch", pTrunk);
    CGenerator* pTwigs = AddReal("Branch", pBranches);
    // The nodes get no parent in the tree, as the search is expected to find them through their
    // generators. They go into m_vecTops so that the fixture deletes them.
    auto AddLevel = [&](CGenerator* pGenerator, int nLevel) {
        auto* pNode = new CLevelNode(nLevel);
        pNode->SetGenerator(pGenerator);
        pGenerator->AddNode(pNode);
        m_vecTops.push_back(pNode);
    };
    AddLevel(pTrunk, 0);
    AddLevel(pBranches, 2);
    // A second node on a generator whose first one is on level 2, so the search has to look past
    // the first node to find level 1 here.
    AddLevel(pBranches, 1);
    AddLevel(pTwigs, 2);
    // Selected beforehand, so that the search has an old selection to clear. That is checked
    // through the recorded SelectAll(0) call rather than through this generator's flag.
    pTwigs->SetSelected(true);
    SelectGeneratorsUsingWindLevel(m_fan, 1);
    EXPECT_FALSE(pTrunk->IsSelected());
    EXPECT_TRUE(pBranches->IsSelected());
    EXPECT_EQ(m_host.m_nSelectionChanges, 1);
    EXPECT_EQ(m_host.CountServiceCalls("SelectAll(0)"), 1);

    // No node is on level 4. The branches staying selected and the count staying at 1 show that
    // the old selection is neither cleared nor announced again.
    SelectGeneratorsUsingWindLevel(m_fan, 4);
    ASSERT_EQ(m_host.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(m_host.GetMessageBoxes()[0].m_strText, "No generators currently use this wind level.");
    EXPECT_TRUE(pBranches->IsSelected());
    EXPECT_EQ(m_host.m_nSelectionChanges, 1);
}

// The legacy set-ups on an empty model and on classified leaf generators.
TEST_F(WindWizardTest, LegacyMeasures)
{
    SetMode(2, eWindTypeLegacyNone);
    SWindWizardAnswers answers;
    answers.m_nWeightsAndLevels = 1;
    answers.m_nConditions = 5;
    // An algorithm other than UE4 and Zelmo: the preset style that ends each set-up leaves the legacy switches
    // alone, so that only the set-ups' own writes show.
    m_fan.m_pAlgorithm->SetClampedInt(4);
    // The setter clamps to the property's range, so this makes sure that 4 was accepted. With a
    // clamped value the rest of the test would run under another algorithm and mean nothing.
    ASSERT_EQ(m_fan.m_pAlgorithm->GetClampedInt(), 4);
    // Whip and Turbulence of both levels as the user left them.
    for (SFanLegacyBranch& sBranch : m_fan.m_asLegacyBranches)
        for (CSplineProperty* pCurve : {sBranch.m_pWhip, sBranch.m_pTurbulence})
            pCurve->SetValue(0.123f);
    m_model.m_sWindConfig.Type = eWindTypeLegacyNone;
    m_fan.ApplyLegacyShadeTreeSetup(answers);
    // The model has no extent to scale by. The global distance comes out as 0, while the two
    // branch levels keep their base values of 0.55 and 0.25 as if the size ratio were 1.
    EXPECT_FLOAT_EQ(Real(m_fan, "Global Motion:Distance"), 0.0f);
    EXPECT_FLOAT_EQ(Real(m_fan, "Branch Motion:Level 1:Distance"), 0.55f);
    EXPECT_FLOAT_EQ(Real(m_fan, "Branch Motion:Level 2:Distance"), 0.25f);
    EXPECT_EQ(m_fan.m_pPresetStyle->GetClampedInt(), 256);
    // Shade tree, pine, ornamental tree and bush run one after the other on the same wind object,
    // so 0.123 has to survive the whole series. The palm is left out because it does set up the
    // whip curves, which is checked further down.
    for (int nModel : {0, 1, 2, 4})
    {
        SWindWizardAnswers sMember = answers;
        sMember.m_nModel = nModel;
        if (nModel == 0)
            m_fan.ApplyLegacyShadeTreeSetup(sMember);
        else if (nModel == 1)
            m_fan.ApplyLegacyPineTreeSetup(sMember);
        else if (nModel == 2)
            m_fan.ApplyLegacyOrnamentalTreeSetup(sMember);
        else
            m_fan.ApplyLegacyBushSetup(sMember);
        // Level 1's turbulence is the "Best" style's own (0.7), which the set-up's preset style enforces.
        for (CSplineProperty* pCurve : {m_fan.m_asLegacyBranches[0].m_pWhip, m_fan.m_asLegacyBranches[1].m_pWhip,
                                        m_fan.m_asLegacyBranches[1].m_pTurbulence})
                EXPECT_FLOAT_EQ(pCurve->m_fValue, 0.123f) << nModel << " " << pCurve->GetName();
    }

    // Grass: its own writes switch global motion off and level 2 to style 0 (the "Palm" style it ends with
    // switches global motion back on).
    answers.m_nModel = 5;
    // A wind object of its own, separate from the one the model holds, so that its notifications
    // can be logged. Only its own log is attached, not the host's, as the two properties looked
    // for are plain ones.
    CRecordingFan recording(&m_model);
    std::vector<std::string> vecLog;
    // Written before the log is attached, so it does not appear there itself, and set to 1 so that
    // the set-up's 0 is a real change.
    WriteFanValue(recording.m_asLegacyBranches[1].m_pStyle, 1.0f);
    recording.m_pLog = &vecLog;
    recording.ApplyLegacyGrassSetup(answers);
    recording.m_pLog = nullptr;
    const auto itGlobal = std::find(vecLog.begin(), vecLog.end(), "Global Motion:Enabled");
    const auto itStyle = std::find(vecLog.begin(), vecLog.end(), "Branch Motion:Level 2:Style");
    // For global motion the log is the evidence, because the final value no longer shows that the
    // set-up switched it off.
    EXPECT_NE(itGlobal, vecLog.end());
    EXPECT_NE(itStyle, vecLog.end());
    EXPECT_EQ(recording.m_asLegacyBranches[1].m_pStyle->GetClampedInt(), 0);
    m_fan.ApplyLegacyGrassSetup(answers);
    EXPECT_FLOAT_EQ(Real(m_fan, "Global Motion:Frequency"), 0.0f);

    // A tree of height h = 4 and size s = 1: the shade tree's r = s / h scales level 1.
    m_model.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 1, 4)));
    answers.m_nModel = 0;
    m_fan.ApplyLegacyShadeTreeSetup(answers);
    // With s = 1 and h = 4 the ratio r is 0.25, so the base distance of 0.55 becomes 0.1375.
    EXPECT_FLOAT_EQ(Real(m_fan, "Branch Motion:Level 1:Distance"), 0.55f * 0.25f);
    m_model.SetBoundingBox(OxaBox());

    // The palm with individually modelled leaves on a Visual Effects level size s = 4: a = 0.8 sqrt(s) + 0.2 s =
    // 2.4 sets the frond ripple; both levels' whips are switched on.
    m_model.m_sWindConfig.Type = eWindTypeVfx;
    ASSERT_NE(m_model.m_pRootNode, nullptr);
    // A node on the stack, lent to the model's root node. It has to be taken out of the child list
    // again before the test ends, or the root node, which lives longer, would keep a pointer to a
    // destroyed object.
    CLevelSizeNode sized(4.0f);
    m_model.m_pRootNode->AddChild(&sized);
    // Switched off first, since the check is that the palm set-up switches them on.
    for (SFanLegacyBranch& sBranch : m_fan.m_asLegacyBranches)
        WriteFanCurveEnabled(sBranch.m_pWhip, false);
    answers.m_nModel = 3;
    answers.m_bIndividualLeaves = true;
    m_fan.ApplyLegacyPalmTreeSetup(answers);
    // The square root of 4 is 2, so a = 0.8 * 2 + 0.2 * 4 = 2.4. That makes the ripple distance
    // 0.012 and the level 1 distance 1.8.
    EXPECT_FLOAT_EQ(Real(m_fan, "Frond Motion:Ripple:Distance"), 0.005f * 2.4f);
    EXPECT_FLOAT_EQ(Real(m_fan, "Branch Motion:Level 1:Distance"), 0.75f * 2.4f);
    for (const SFanLegacyBranch& sBranch : m_fan.m_asLegacyBranches)
        EXPECT_TRUE(sBranch.m_pWhip->HasOption(CSplineProperty::eOptionEnabled)) << sBranch.m_pWhip->GetName();
    m_model.m_pRootNode->DropChildEntry(&sized);
    ExpectProfile(Curve(m_fan, "Frond Motion:Ripple:Distance"), "(0, 0) (1, 0.02) 0.34; (1, 1) (1, 0.09) 0.43");

    // The fern's level 1 direction adherence: 0.3 with long, narrow leaves, else 0.15.
    m_model.m_sWindConfig.Type = eWindTypeLegacyNone;
    answers.m_nModel = 6;
    for (const auto& [nLeaves, fAdherence] : {std::pair{4, 0.3f}, std::pair{0, 0.15f}})
    {
        answers.m_nLeafDescription = nLeaves;
        m_fan.ApplyLegacyFernSetup(answers);
        EXPECT_FLOAT_EQ(Real(m_fan, "Branch Motion:Level 1:Direction adherence"), fAdherence) << nLeaves;
    }

    // The bush switches on no direction adherence curve.
    answers.m_nModel = 4;
    answers.m_nLeafDescription = 0;
    const std::vector<CSplineProperty*> vecAdherence = {Curve(m_fan, "Global Motion:Direction adherence"),
                                                        Curve(m_fan, "Branch Motion:Level 1:Direction adherence"),
                                                        Curve(m_fan, "Branch Motion:Level 2:Direction adherence")};
    // Earlier set-ups in this test may have left these curves on. Starting from off means that one
    // found on afterwards was switched on by the bush.
    for (CSplineProperty* pCurve : vecAdherence)
        WriteFanCurveEnabled(pCurve, false);
    m_fan.ApplyLegacyBushSetup(answers);
    for (CSplineProperty* pCurve : vecAdherence)
    {
        ASSERT_NE(pCurve, nullptr);
        EXPECT_FALSE(pCurve->HasOption(CSplineProperty::eOptionEnabled)) << pCurve->GetName();
    }

}

// The legacy leaf groups from classified generators: the mean leaf size, group 2's ripple, stationary weights.
TEST_F(WindWizardTest, LegacyLeafGroups)
{
    SetMode(2, eWindTypeLegacyNone);
    SWindWizardAnswers answers;
    answers.m_nWeightsAndLevels = 1;
    answers.m_nConditions = 5;
    // Leaves (two live nodes of sides 1 and 3), fruit, flowers and a stationary object.
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    CGenerator* pLeaves = nullptr;
    CGenerator* pStill = nullptr;
    CWindLeafNode& leaves = AddLeafLike(pTrunk, "Leaves", &pLeaves);
    CWindLeafNode& fruit = AddLeafLike(pTrunk, "Fruit");
    CWindLeafNode& flowers = AddLeafLike(pTrunk, "Flowers");
    AddReal("Leaf Mesh", pTrunk, "Still")->SetName("Still");
    pStill = m_model.m_vecGenerators.back();
    // The two states mark an instance as present. The mean leaf size is then (1 + 3) / 2 = 2: the
    // node of side 100 belongs to the stationary generator and does not count as a leaf, and the
    // one of side 50 below gets no states.
    for (CScriptedNode* pNode : {AddInstance(pLeaves, nullptr, 1.0f, 0.0f, 1.0f),
                                 AddInstance(pLeaves, nullptr, 1.0f, 0.0f, 3.0f),
                                 AddInstance(pStill, nullptr, 1.0f, 0.0f, 100.0f)})
        pNode->SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
    // A leaf that is not there counts for nothing.
    AddInstance(pLeaves, nullptr, 1.0f, 0.0f, 50.0f);
    CSplineProperty* pStillWeight = CurveOf(pStill, "Wind:Scalar");
    // Any value other than 0 would do; the leaf set-up is expected to bring it to 0 for a
    // stationary object.
    pStillWeight->SetValue(0.8f);
    answers.m_nModel = 0;
    answers.m_nLeafDescription = 1;
    answers.m_bIndividualLeaves = false;
    const float fMean = 2.0f;
    // The classes are in row order: leaves, fruit, flowers, still. Fruit and flowers share leaf
    // group 2, and its ripple comes on when the group holds flowers alone. A single fruit row, as
    // in the first and third case, keeps it off.
    struct SCase
    {
            std::vector<int> vecClasses;
            bool bRipple2;
    } const asCases[] = {{{0, 1, 2, 3}, false}, {{0, 2, 2, 3}, true}, {{0, 1, 1, 3}, false}};
    for (const SCase& c : asCases)
    {
        answers.m_vecGeneratorClasses = c.vecClasses;
        m_fan.ApplyLegacyLeafSetup(answers);
        EXPECT_EQ(m_fan.m_asLegacyLeaves[1].m_pRippleStyle->GetClampedInt(), c.bRipple2 ? 1 : 0);
        // For the flowers-only case this is 0.2 * 2 = 0.4. The other cases expect 0 and not a
        // leftover, which matters for the third case, as it runs after the ripple was on.
        EXPECT_FLOAT_EQ(Real(m_fan, "Leaf Motion:Ripple 2:Distance"), c.bRipple2 ? 0.2f * fMean : 0.0f);
        // Large, floppy leaves: 0.15 m G with G = 1.
        EXPECT_FLOAT_EQ(Real(m_fan, "Leaf Motion:Ripple 1:Distance"), 0.15f * fMean);
    }
    EXPECT_FLOAT_EQ(pStillWeight->m_fValue, 0.0f);
    // Leaf group 1 of small leaves as a mass (e = 1), group 2's twitch.
    answers.m_nLeafDescription = 0;
    m_fan.ApplyLegacyLeafSetup(answers);
    EXPECT_FLOAT_EQ(Real(m_fan, "Leaf Motion:Tumble 1:Flip"), 12.0f);
    EXPECT_FLOAT_EQ(Real(m_fan, "Leaf Motion:Tumble 1:Twist"), 6.0f);
    // Half the distance of the large, floppy leaves above: 0.15 * 2 * 0.5 = 0.15 against 0.3.
    EXPECT_FLOAT_EQ(Real(m_fan, "Leaf Motion:Ripple 1:Distance"), 0.15f * fMean * 0.5f);
    EXPECT_TRUE(m_fan.m_asLegacyLeaves[1].m_pTwitchEnabled->GetClampedBool());
    EXPECT_FLOAT_EQ(Real(m_fan, "Leaf Motion:Tumble 2:Twitch:Sharpness"), 1.0f);
    EXPECT_FALSE(m_fan.m_asLegacyLeaves[1].m_pOcclusionEnabled->GetClampedBool());
    answers.m_nLeafDescription = 1;
    // Four entries for the three cases and the run with small leaves. Fruit and flowers are both
    // told 1 in each run, whether their answer was 1 or 2, because the number passed on is the
    // leaf group and not the wizard's class.
    EXPECT_EQ(leaves.m_vecClasses, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(fruit.m_vecClasses, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(flowers.m_vecClasses, (std::vector<int>{1, 1, 1, 1}));

    // A damaged answer (a class beyond the rows) skips that generator.
    answers.m_vecGeneratorClasses = {7, -1};
    // Valid classes run from 0 to 3, so 7 and -1 miss on either side. The call vectors keeping
    // their length of four shows that neither generator was touched.
    m_fan.ApplyLegacyLeafSetup(answers);
    EXPECT_EQ(leaves.m_vecClasses.size(), 4u);
    EXPECT_EQ(fruit.m_vecClasses.size(), 4u);
}

// The games set-ups: measures, ripple share, fern and palm endings, classification and fronds.
TEST_F(WindWizardTest, GamesMeasuresAndLeaves)
{
    SetMode(1, eWindTypeGames);
    SWindWizardAnswers answers;
    answers.m_nWeightsAndLevels = 1;
    answers.m_nLeafDescription = 0;
    // This is the measure M in the comments and expected values below, the leaf size that scales
    // the ripple.
    m_model.m_fWindLeafScale = 2.0f;
    // No node on levels 1 and 2: L1 = L2 = 0.
    m_fan.ApplyGamesShadeTreeSetup(answers);
    for (const char* szName : {"SDK Branch Motion:Level 1:Bend", "SDK Branch Motion:Level 1:Oscillation",
                               "SDK Branch Motion:Level 1:Stretch limit", "SDK Branch Motion:Level 2:Bend",
                               "SDK Branch Motion:Level 2:Oscillation", "SDK Branch Motion:Level 2:Stretch limit"})
        EXPECT_FLOAT_EQ(Real(m_fan, szName), 0.0f) << szName;
    // Planar ripple is 0.2 * M = 0.4 here. With L1 = 0 there is no branch length to compare the
    // leaves with, so the share s does not reduce it.
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Planar"), 0.2f * 2.0f);
    EXPECT_TRUE(m_fan.m_asGamesBranches[0].m_pEnabled->GetClampedBool());

    // The leaf set-up switches the ripple group on.
    WriteFanValue(m_fan.m_sGamesRipple.m_pEnabled, 0.0f);
    // The measured branch lengths by wind level, with L1 at index 0.
    const float afNone[4] = {};
    m_fan.ApplyGamesLeafSetup(answers, afNone);
    EXPECT_TRUE(m_fan.m_sGamesRipple.m_pEnabled->GetClampedBool());

    // M >= L1 gives s = 0.2.
    const float afLengths[4] = {1.5f, 0, 0, 0};
    // M = 2 is larger than L1 = 1.5, so the share sits at its lower bound of 0.2 and the planar
    // ripple is 0.4 * 0.2 = 0.08.
    m_fan.ApplyGamesLeafSetup(answers, afLengths);
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Planar"), 0.2f * 2.0f * 0.2f);
    // Above that bound the share grows with 1 - M / L1. For L1 = 8 this is 0.75, so s = 0.2 + 0.8
    // * 0.75 = 0.8 and the planar ripple is 0.32.
    const float afLonger[4] = {8.0f, 0, 0, 0};
    m_fan.ApplyGamesLeafSetup(answers, afLonger);
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Planar"), 0.2f * 2.0f * (0.2f + 0.8f * 0.75f));

    answers.m_nLeafDescription = 1;
    m_fan.ApplyGamesFernSetup(answers);
    EXPECT_FALSE(m_fan.m_asGamesBranches[0].m_pEnabled->GetClampedBool());
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Speed"), 8.0f);
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Flexibility"), 1.0f);
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Independence"), 1.0f);
    ExpectProfile(Curve(m_fan, "SDK Ripple Motion:Planar"), "(0, 0) (1, 0) 0.5; (1, 1) (1, 0) 0.2");

    answers.m_bIndividualLeaves = false;
    m_fan.ApplyGamesPalmTreeSetup(answers);
    // With whole fronds the planar ripple is twice the 0.4 expected further down for individually
    // modelled leaves.
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Planar"), 2 * 0.4f);
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Directional"), 2 * 0.4f);
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Flexibility"), 1.0f);
    // Whole fronds take the level 2 stretch limit from the leaf size and not from a branch length:
    // 0.25 * M = 0.5, although no node is on level 2.
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Branch Motion:Level 2:Stretch limit"), 0.25f * 2.0f);
    answers.m_bIndividualLeaves = true;
    m_fan.ApplyGamesPalmTreeSetup(answers);
    EXPECT_FLOAT_EQ(Real(m_fan, "SDK Ripple Motion:Planar"), 0.4f);

    // "Fruit" zeroes a leaf's weight, a leaf mesh keeps it; a frond under a spine-only branch has no skin.
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    CGenerator* pSpineOnly = AddReal("Branch", pTrunk);
    Property(pSpineOnly, "Skin:Type")->SetClampedInt(3);
    CGenerator* pLeaf = AddReal("Leaf", pTrunk, "Cherries");
    CGenerator* pMesh = AddReal("Leaf Mesh", pTrunk, "Plums");
    CGenerator* pFrondGenerator = nullptr;
    CWindLeafNode& frond = AddLeafLike(pSpineOnly, "Fronds", &pFrondGenerator);
    frond.m_bUsesWind = false;
    frond.m_bFrond = true;
    CWindLeafNode& orphan = AddLeafLike(nullptr, "Loose fronds");
    orphan.m_bUsesWind = false;
    orphan.m_bFrond = true;
    // Leaves and flowers sway with the leaves (class 0), fruit and stationary objects stand still (class 3).
    CWindLeafNode& leaves = AddLeafLike(pTrunk, "Leaves");
    CWindLeafNode& flowers = AddLeafLike(pTrunk, "Flowers");
    CWindLeafNode& stone = AddLeafLike(pTrunk, "Stone");
    // Both weights start at the same value, so the difference afterwards comes from the
    // generator's type alone, as both get class 1.
    CurveOf(pLeaf, "Wind:Scalar")->SetValue(0.9f);
    CurveOf(pMesh, "Wind:Scalar")->SetValue(0.9f);
    const bool bTrunkApply = Property(pTrunk, "Wind:Games:Apply")->GetClampedBool();
    // One class per row in list order: Cherries, Plums, Leaves, Flowers, Stone. The branches and
    // the two frond types have no row, so they must not be counted when this list is changed.
    answers.m_vecGeneratorClasses = {1, 1, 0, 2, 3};
    m_fan.ApplyGamesBushSetup(answers);
    EXPECT_EQ(leaves.m_vecClasses, std::vector<int>{0});
    EXPECT_EQ(flowers.m_vecClasses, std::vector<int>{0});
    EXPECT_EQ(stone.m_vecClasses, std::vector<int>{3});
    EXPECT_FLOAT_EQ(CurveOf(pLeaf, "Wind:Scalar")->m_fValue, 0.0f);
    EXPECT_FLOAT_EQ(CurveOf(pMesh, "Wind:Scalar")->m_fValue, 0.9f);
    EXPECT_EQ(frond.m_vecSkins, std::vector<bool>{false});
    EXPECT_TRUE(orphan.m_vecSkins.empty());
    // "Do nothing, mine are fine" leaves the generators' flags.
    EXPECT_EQ(Property(pTrunk, "Wind:Games:Apply")->GetClampedBool(), bTrunkApply);
}

// Every games member's values against its column of the members' table, with measured heights and lengths that
// are not zero: H = 2, L1 = 1.5, L2 = 0.8, M = 0.6; palm and fern with and without individually modelled leaves.
TEST_F(WindWizardTest, GamesMembersWriteTheirColumns)
{
    SetMode(1, eWindTypeGames);
    // Four different values, none of them 0 or 1, so that a set-up which mixes up two measures
    // gives a wrong number instead of passing by chance.
    const float H = 2.0f, L1 = 1.5f, L2 = 0.8f, M = 0.6f;
    m_model.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 1, H)));
    m_model.m_fWindLeafScale = M;
    CGenerator* pBranches = AddReal("Branch", m_pRoot);
    // These nodes live on the stack and are only lent to the generator, so its list has to be
    // cleared at the end before they are destroyed.
    CLevelLengthNode level1(1, L1), level2(2, L2);
    for (CLevelLengthNode* pNode : {&level1, &level2})
    {
        pNode->SetGenerator(pBranches);
        pBranches->AddNode(pNode);
    }
    // The model's compute is suspended, so the new generator may not have reached this list by
    // itself. The search keeps it from being entered twice.
    if (std::find(m_model.m_vecComputeOrder.begin(), m_model.m_vecComputeOrder.end(), pBranches) ==
        m_model.m_vecComputeOrder.end())
        m_model.m_vecComputeOrder.push_back(pBranches);

    // Level 2 as the trees and the bush write it, and the palm's and fern's with the check box on and off.
    struct SLevel2
    {
            float bend, oscillation, speed, turbulence, flexibility, independence, stretch;
    };
    // The rows below fill these fields by position, so a new field has to be added at the same
    // place in each row. The shared bend and oscillation are factors of the height H; the values
    // of levels 1 and 2 are already multiplied out.
    struct SCase
    {
            int model;
            bool individual;
            float tan1, tan2;
            bool sharedOn;
            float response, sharedBend, sharedOscillation, sharedSpeed, start;
            float bend1, oscillation1, speed1, turbulence1, flexibility1, independence1, stretch1;
            SLevel2 level2;
    };
    // Sway of level 2 as the tangent of an angle times the branch length. For the shade tree this
    // is 0.8 * 0.8391 = 0.671 for oscillation and stretch limit, and half of it for the bend.
    const auto Tree = [&](float tan2, float speed2) {
        const float f2 = L2 * tan2;
        return SLevel2{0.5f * f2, f2, speed2, 0.8f, 0, 1, f2};
    };
    // The stretch limit is the full length L2 here and does not depend on the angle.
    const auto Individual = [&](float tan2) {
        const float f2 = L2 * tan2;
        return SLevel2{0.5f * f2, f2, 8, 1, 0.5f, 3, L2};
    };
    // Whole fronds are measured by the leaf size M and not by L2: bend 0.3, oscillation 0.6 and
    // stretch limit 0.15.
    const SLevel2 sWhole{0.5f * M, M, 8, 1, 1, 2, 0.25f * M};
    // Tangents of the angles in the names, in degrees. They are written out to seven digits, which
    // the tolerance of the comparison below allows for.
    const float t15 = 0.2679492f, t20 = 0.3639702f, t22 = 0.4040262f, t30 = 0.5773503f, t40 = 0.8390996f,
                t45 = 1.0f, t53 = 1.3270448f, t54 = 1.3763819f;
    // Model 5, grass, has no row because it has no games set-up. Palm and fern have two rows each
    // that differ only in level 2, the part the check box changes.
    const SCase asCases[] = {
        {0, false, t30, t40, true, 13, 0.25f, 0.25f, 0.5f, 0.02f, 0.5f * L1 * t30, L1 * t30, 1, 0.8f, 0, 1, L1 * t30,
         Tree(t40, 3)},
        {1, false, t20, t30, true, 11, 0.21f, 0.3f, 1, 0.075f, 0.5f * L1 * t20, L1 * t20, 1, 0.8f, 0, 1, L1 * t20,
         Tree(t30, 3)},
        {2, false, t15, t22, true, 10, 0.15f, 0.15f, 1, 0.075f, 0.35f * L1 * t15, L1 * t15, 1.5f, 0.8f, 0, 1,
         L1 * t15, Tree(t22, 4)},
        {3, true, t53, t53, true, 10, 0.2f, 0.15f, 3, 0, 0.5f * L1 * t53, L1 * t53, 5, 1, 0.5f, 2, L1, Individual(t53)},
        {3, false, t53, t53, true, 10, 0.2f, 0.15f, 3, 0, 0.5f * L1 * t53, L1 * t53, 5, 1, 0.5f, 2, L1, sWhole},
        {4, false, t30, t45, true, 9, 0.15f, 0.15f, 2, 0.075f, 0.35f * L1 * t30, L1 * t30, 1.5f, 0.8f, 0, 1, L1 * t30,
         Tree(t45, 4)},
        {6, true, t54, t54, false, 10, 0.2f, 0.15f, 3, 0, L1 * t54, 0.333f * L1 * t54, 6, 1, 0.5f, 2, 0.5f * L1,
         Individual(t54)},
        {6, false, t54, t54, false, 10, 0.2f, 0.15f, 3, 0, L1 * t54, 0.333f * L1 * t54, 6, 1, 0.5f, 2, 0.5f * L1,
         sWhole},
    };
    for (const SCase& c : asCases)
    {
        SCOPED_TRACE("model " + std::to_string(c.model) + (c.individual ? " individual" : ""));
        SWindWizardAnswers answers;
        answers.m_nModel = c.model;
        answers.m_nWeightsAndLevels = 1;
        answers.m_nLeafDescription = 0;
        answers.m_bIndividualLeaves = c.individual;
        // Set to the opposite of what is expected, so the set-up has to write the switch itself to
        // pass.
        m_fan.m_asGamesBranches[0].m_pEnabled->SetClampedInt(c.sharedOn ? 0 : 1);
        switch (c.model)
        {
        case 0: m_fan.ApplyGamesShadeTreeSetup(answers); break;
        case 1: m_fan.ApplyGamesPineTreeSetup(answers); break;
        case 2: m_fan.ApplyGamesOrnamentalTreeSetup(answers); break;
        case 3: m_fan.ApplyGamesPalmTreeSetup(answers); break;
        case 4: m_fan.ApplyGamesBushSetup(answers); break;
        default: m_fan.ApplyGamesFernSetup(answers); break;
        }
        EXPECT_EQ(m_fan.m_asGamesBranches[0].m_pEnabled->GetClampedBool(), c.sharedOn);
        const std::pair<const char*, float> asValues[] = {
            {"Settings:Strength response time", c.response},
            {"Settings:Direction response time", c.response},
            {"SDK Shared Motion:Bend", c.sharedBend * H},
            {"SDK Shared Motion:Oscillation", c.sharedOscillation * H},
            {"SDK Shared Motion:Speed", c.sharedSpeed},
            {"SDK Shared Motion:Turbulence", 1},
            {"SDK Shared Motion:Flexibility", 0},
            {"SDK Shared Motion:Start height %", c.start},
            {"SDK Branch Motion:Level 1:Bend", c.bend1},
            {"SDK Branch Motion:Level 1:Oscillation", c.oscillation1},
            {"SDK Branch Motion:Level 1:Speed", c.speed1},
            {"SDK Branch Motion:Level 1:Turbulence", c.turbulence1},
            {"SDK Branch Motion:Level 1:Flexibility", c.flexibility1},
            {"SDK Branch Motion:Level 1:Independence", c.independence1},
            {"SDK Branch Motion:Level 1:Stretch limit", c.stretch1},
            {"SDK Branch Motion:Level 2:Bend", c.level2.bend},
            {"SDK Branch Motion:Level 2:Oscillation", c.level2.oscillation},
            {"SDK Branch Motion:Level 2:Speed", c.level2.speed},
            {"SDK Branch Motion:Level 2:Turbulence", c.level2.turbulence},
            {"SDK Branch Motion:Level 2:Flexibility", c.level2.flexibility},
            {"SDK Branch Motion:Level 2:Independence", c.level2.independence},
            {"SDK Branch Motion:Level 2:Stretch limit", c.level2.stretch},
        };
        for (const auto& [szName, fExpected] : asValues)
            EXPECT_NEAR(Real(m_fan, szName), fExpected, 1e-5f) << szName;
        // Index 0 is the shared motion checked above, which the fern turns off; levels 1 and 2
        // have to be on for every member in the table.
        for (int nLevel : {1, 2})
        {
            SFanGamesBranch& sLevel = m_fan.m_asGamesBranches[nLevel];
            EXPECT_TRUE(sLevel.m_pEnabled->GetClampedBool()) << nLevel;
        }
    }
    // Takes the two stack nodes out before they go out of scope, so the generator is not left with
    // pointers to them.
    pBranches->m_vecNodes.clear();
}

// Each family's curves, point by point, against the tables' own notation, and the write order.
TEST_F(WindWizardTest, SetupTablesAndOrder)
{
    CRecordingFan fan(&m_model);
    std::vector<std::string> vecLog;
    fan.m_pLog = &vecLog;
    // The host gets the same vector as the wind object, so curve values and plain properties are
    // logged in one common order.
    m_host.m_pLog = &vecLog;
    SWindWizardAnswers answers;
    answers.m_nWeightsAndLevels = 1;
    answers.m_nConditions = 5;
    answers.m_nLeafDescription = 0;

    // Legacy palm: every curve of the member.
    answers.m_nModel = 3;
    // The check box matters for the curves too: LegacyMeasures runs the palm with individual
    // leaves and expects a different ripple distance profile from the one in the table here.
    answers.m_bIndividualLeaves = false;
    fan.ApplyLegacyPalmTreeSetup(answers);
    // Shapes used by more than one curve have a name, so that the tables show which curves are
    // meant to be alike.
    const char* const c_szC3 = "(0, 0) (1, 0) 0.16; (0.5, 1.01) (1, 0) 0.19; (1, 0.74) (1, 0.05) 0.21";
    const char* const c_szC4 = "(0, 0) (1, 0) 0.39; (1, 1) (0.99, 0.14) 0.72";
    const char* const c_szCW = "(0, 1) (1, 0.04) 0.44; (1, 0.24) (1, 0.03) 0.47";
    const std::pair<const char*, const char*> asPalm[] = {
        {"Global Motion:Distance", "(0, 0) (1, 0) 0.5; (1, 1) (0.25, 1) 0.75"},
        {"Global Motion:Frequency", c_szC3},
        {"Global Motion:Direction adherence", c_szC4},
        {"Branch Motion:Level 1:Distance", "(0, 0) (1, 0.04) 0.17; (0.35, 0.55) (0.99, 0.11) 0.17; (1, 0.25) (0.2, -0.98) 1.5"},
        {"Branch Motion:Level 1:Frequency", "(0, 0) (1, 0) 0.08; (0.41, 0.41) (1, 0.02) 0.31; (1, 1) (1, -0.04) 0.29"},
        {"Branch Motion:Level 1:Whip", c_szCW},
        {"Branch Motion:Level 1:Direction adherence", c_szC4},
        {"Branch Motion:Level 2:Distance", "(0, 0) (0.4, 0.92) 0.59; (1, 1) (0.88, 0.47) 0.7"},
        {"Branch Motion:Level 2:Frequency", "(0, 0) (0.27, 0.96) 0.65; (1, 1) (0.99, 0.14) 0.72"},
        {"Branch Motion:Level 2:Direction adherence", c_szC4},
        {"Branch Motion:Level 2:Whip", c_szCW},
        {"Frond Motion:Ripple:Distance", c_szC3},
        {"Frond Motion:Ripple:Frequency", "(0, 0) (1, -0.1) 0.04; (0.16, 0.33) (0.34, 0.94) 0.34; (1, 1) (0.99, 0.1) 0.4"},
        {"Leaf Motion:Ripple 1:Distance", "(0, 0) (1, 0) 0.2; (0.25, 0.32) (1, 0.06) 0.11; (0.55, 0.22) (1, 0.08) 0.2; (1, 0.99) (1, -0.04) 0.29"},
        {"Leaf Motion:Tumble 2:Frequency", "(0, 0.14) (0.97, 0.23) 0.5; (1, 1) (1, 0.04) 0.94"},
    };
    for (const auto& [szName, szShape] : asPalm)
        ExpectProfile(Curve(fan, szName), szShape);
    EXPECT_TRUE(Curve(fan, "Branch Motion:Level 1:Whip")->HasOption(CSplineProperty::eOptionEnabled));
    EXPECT_FLOAT_EQ(Real(fan, "Frond Motion:Ripple:Tile"), 3.0f);
    EXPECT_FLOAT_EQ(Real(fan, "Frond Motion:Ripple:Frequency"), 2.0f);
    // The expected order goes from the settings through global and branch motion to the fronds and
    // ends with the preset style, whose own writes come on top of those of the set-up.
    const std::vector<std::string> vecPalmOrder = {
        "Settings:Strength response time", "Settings:Direction response time",
        "Settings:Wind Anchor:Vertical offset", "Settings:Wind Anchor:Distance scale",
        "Global Motion:Height exponent", "Branch Motion:Level 1:Style", "Branch Motion:Level 1:Distance",
        "Branch Motion:Level 1:Frequency", "Branch Motion:Level 1:Whip", "Branch Motion:Level 1:Turbulence",
        "Branch Motion:Level 1:Direction adherence", "Branch Motion:Level 2:Style",
        "Branch Motion:Level 2:Distance", "Branch Motion:Level 2:Frequency", "Branch Motion:Level 2:Turbulence",
        "Branch Motion:Level 2:Direction adherence", "Branch Motion:Level 2:Whip", "Frond Motion:Ripple:Style",
        "Frond Motion:Ripple:Frequency", "Frond Motion:Ripple:Tile", "Frond Motion:Ripple:Distance",
        "Frond Motion:Ripple:Lighting scalar", "Presets:Style"};
    const std::vector<std::string> vecPalmWritten = FirstWrites(vecLog, vecPalmOrder);
    // Up to four of the listed names may be missing from the log. The size is checked because an
    // empty or very short list would pass the order check below without proving anything.
    EXPECT_GE(vecPalmWritten.size(), vecPalmOrder.size() - 4);
    // Compares two names by their position in the expected list. FirstWrites lets no other names
    // through, so both are always found.
    EXPECT_TRUE(std::is_sorted(vecPalmWritten.begin(), vecPalmWritten.end(), [&](const auto& a, const auto& b) {
        return std::find(vecPalmOrder.begin(), vecPalmOrder.end(), a) <
               std::find(vecPalmOrder.begin(), vecPalmOrder.end(), b);
    }));

    // Legacy shade and grass: two more members' curves.
    fan.ApplyLegacyShadeTreeSetup(answers);
    ExpectProfile(Curve(fan, "Global Motion:Distance"),
                  "(0, 0) (1, 0.02) 0.17; (0.26, 0.3) (1, 0.06) 0.11; (0.56, 0.21) (1, 0.08) 0.2; (1, 0.99) (1, -0.04) 0.29");
    answers.m_nModel = 5;
    fan.ApplyLegacyGrassSetup(answers);
    ExpectProfile(Curve(fan, "Branch Motion:Level 1:Distance"), "(0, 0) (1, 0.09) 0.09; (1, 0.44) (0.24, -0.97) 1.48");
    ExpectProfile(Curve(fan, "Branch Motion:Level 1:Frequency"), "(0, 0) (1, 0) 0; (1, 1) (1, 0) 0");
    ExpectProfile(Curve(fan, "Leaf Motion:Ripple 1:Frequency"), "(0, 0.08) (0.99, 0.16) 0.51; (1, 1) (0.98, 0.21) 0.64");
    for (const char* szName : {"Leaf Motion:Tumble 1:Flip", "Leaf Motion:Tumble 1:Twist"})
        ExpectProfile(Curve(fan, szName), "(0, 0) (1, 0) 0.15; (1, 0.66) (1, 0) 0.4");
    ExpectProfile(Curve(fan, "Leaf Motion:Tumble 2:Direction Adherence"), "(0, 0) (1, 0) 0.52; (1, 1) (0.99, 0.15) 0.56");

    // Games shade: every curve of the member, and its order.
    vecLog.clear();
    answers.m_nModel = 0;
    fan.ApplyGamesShadeTreeSetup(answers);
    const char* const c_szG1 = "(0, 0) (1, 0) 0.2; (1, 1) (1, 0) 0.2";
    const char* const c_szG2 = "(0, 0) (1, 0) 0.5; (1, 1) (1, 0) 0.3";
    const char* const c_szG6 = "(0, 1) (1, 0) 0; (1, 1) (1, 0) 0";
    const std::pair<const char*, const char*> asShade[] = {
        {"SDK Shared Motion:Bend", c_szG1},
        {"SDK Shared Motion:Oscillation", c_szG2},
        {"SDK Shared Motion:Speed", "(0, 1) (1, 0) 0; (1, 0.75) (1, 0) 0"},
        {"SDK Shared Motion:Turbulence", c_szG6},
        {"SDK Shared Motion:Flexibility", c_szG6},
        {"SDK Branch Motion:Level 1:Bend", c_szG1},
        {"SDK Branch Motion:Level 1:Oscillation", c_szG2},
        {"SDK Branch Motion:Level 1:Speed", "(0, 0.2) (1, 0) 0; (1, 1) (1, 0) 0"},
        {"SDK Branch Motion:Level 1:Turbulence", c_szG6},
        {"SDK Branch Motion:Level 1:Flexibility", c_szG6},
        {"SDK Branch Motion:Level 2:Bend", c_szG1},
        {"SDK Branch Motion:Level 2:Oscillation", c_szG2},
        {"SDK Branch Motion:Level 2:Speed", "(0, 0.4) (1, 0) 0; (1, 1) (1, 0) 0"},
        {"SDK Branch Motion:Level 2:Turbulence", c_szG6},
        {"SDK Branch Motion:Level 2:Flexibility", c_szG6},
        {"SDK Ripple Motion:Planar", "(0, 0) (1, 0) 0.125; (1, 1) (1, 0) 0.5"},
        {"SDK Ripple Motion:Directional", "(0, 0.125) (1, 0) 0; (1, 1) (1, 0) 0.5"},
        {"SDK Ripple Motion:Speed", "(0, 0.33) (1, 0) 0; (1, 1) (1, 0) 0.5"},
        {"SDK Ripple Motion:Flexibility", c_szG6},
    };
    for (const auto& [szName, szShape] : asShade)
        ExpectProfile(Curve(fan, szName), szShape);
    EXPECT_FLOAT_EQ(Real(fan, "Settings:Strength response time"), 13.0f);
    EXPECT_FLOAT_EQ(Real(fan, "SDK Branch Motion:Level 2:Speed"), 3.0f);
    EXPECT_FLOAT_EQ(Real(fan, "SDK Ripple Motion:Speed"), 10.0f);
    const std::vector<std::string> vecGamesOrder = {
        "Settings:Strength response time", "Settings:Direction response time", "SDK Shared Motion:Speed",
        "SDK Shared Motion:Start height %", "SDK Branch Motion:Level 1:Speed", "SDK Branch Motion:Level 1:Turbulence",
        "SDK Branch Motion:Level 2:Speed", "SDK Branch Motion:Level 2:Turbulence", "SDK Ripple Motion:Speed",
        "SDK Ripple Motion:Independence", "SDK Ripple Motion:Shimmer"};
    // The log was cleared before the shade tree ran. As only first occurrences count, names left
    // over from the legacy set-ups would otherwise decide the order.
    const std::vector<std::string> vecGamesWritten = FirstWrites(vecLog, vecGamesOrder);
    EXPECT_TRUE(std::is_sorted(vecGamesWritten.begin(), vecGamesWritten.end(), [&](const auto& a, const auto& b) {
        return std::find(vecGamesOrder.begin(), vecGamesOrder.end(), a) <
               std::find(vecGamesOrder.begin(), vecGamesOrder.end(), b);
    }));
    EXPECT_GE(vecGamesWritten.size(), 6u);

    // Games fern and palm: their own curves and values.
    answers.m_nModel = 6;
    fan.ApplyGamesFernSetup(answers);
    ExpectProfile(Curve(fan, "SDK Branch Motion:Level 1:Bend"), "(0, 0) (1, 0) 0.75; (1, 1) (1, 0) 0.2");
    ExpectProfile(Curve(fan, "SDK Branch Motion:Level 1:Oscillation"), "(0, 0) (1, 0) 0.75; (1, 1) (1, 0) 0.3");
    ExpectProfile(Curve(fan, "SDK Ripple Motion:Directional"), "(0, 0) (1, 0) 0.5; (1, 1) (1, 0) 0.2");
    EXPECT_FLOAT_EQ(Real(fan, "SDK Branch Motion:Level 1:Speed"), 6.0f);
    // This is the value for whole fronds, as the check box is still off from the palm at the top;
    // the members' table expects 3 with individual leaves.
    EXPECT_FLOAT_EQ(Real(fan, "SDK Branch Motion:Level 2:Independence"), 2.0f);
    // Every member but the fern switches the shared motion back on.
    for (int nModel : {0, 1, 2, 3, 4})
    {
        // Off before each member, so the switch found on afterwards is that member's own write and
        // not the one before it.
        fan.m_asGamesBranches[0].m_pEnabled->SetClampedInt(0);
        answers.m_nModel = nModel;
        if (nModel == 0)
            fan.ApplyGamesShadeTreeSetup(answers);
        else if (nModel == 1)
            fan.ApplyGamesPineTreeSetup(answers);
        else if (nModel == 2)
            fan.ApplyGamesOrnamentalTreeSetup(answers);
        else if (nModel == 3)
            fan.ApplyGamesPalmTreeSetup(answers);
        else
            fan.ApplyGamesBushSetup(answers);
        EXPECT_TRUE(fan.m_asGamesBranches[0].m_pEnabled->GetClampedBool()) << nModel;
    }
    // Both logs are detached before the test ends. The vector is declared after the wind object
    // and so is destroyed before it, and the host outlives them both.
    fan.m_pLog = nullptr;
    m_host.m_pLog = nullptr;
}

// What the wizard asks of spine generators: one with leaf-style fronds is a leaf row and takes its class (the group,
// the flat weight profile of individual leaves, a stationary object's weight of 0); a spine is branch-like, so a
// trunk of spine type starts a wind level through its own "Wind:Apply".
TEST_F(WindWizardTest, SpineGeneratorsAnswerAsBranchesAndAsLeafStyleFronds)
{
    SetMode(2, eWindTypeLegacyNone);
    CGenerator* pTrunk = AddReal("Spine", m_pRoot, "Trunk");
    SWindWizardAnswers answers;
    answers.m_nModel = 4;
    // The model holds just the root and the trunk here, the same situation as at the start of
    // LegacyLevelsAndWeights, where the trunk directly under the root starts a level.
    SetWizardWindLevels(m_fan, answers);
    EXPECT_TRUE(Property(pTrunk, "Wind:Apply")->GetClampedBool());

    CGenerator* pFronds = AddReal("Spine", pTrunk, "Palm fronds");
    CGenerator* pHolder = AddReal("Spine", pTrunk, "Frond holder");
    // Both switches are needed for a spine to become a leaf row; the trunk gets the first one
    // alone and has to stay out of the list.
    for (CGenerator* pLeafStyle : {pFronds, pHolder})
    {
        Property(pLeafStyle, "Geometry Types:Frond")->SetClampedInt(1);
        Property(pLeafStyle, "Geometry Types:Leaf style fronds")->SetClampedInt(1);
    }
    // Fronds that are not leaf-style are no leaf row.
    Property(pTrunk, "Geometry Types:Frond")->SetClampedInt(1);
    // The host declines by default, so this run only collects the rows and leaves the properties
    // set above as they are.
    RunWindWizard(m_fan);
    EXPECT_EQ(m_host.m_vecNames, (std::vector<std::string>{"Palm fronds", "Frond holder"}));
    EXPECT_EQ(m_host.m_vecClasses, (std::vector<int>{0, 3}));

    // Group, profile and weight all start away from their expected results, so that each of the
    // checks below needs a write by the leaf set-up.
    Property(pFronds, "Wind:Group")->SetClampedInt(1);
    CurveOf(pFronds, "Wind:Weight")->GetProfileSpline()->SetPreset(5);
    CurveOf(pHolder, "Wind:Weight")->SetValue(0.7f);
    answers.m_vecGeneratorClasses = {0, 3};
    answers.m_bIndividualLeaves = true;
    m_fan.ApplyLegacyLeafSetup(answers);
    EXPECT_EQ(Property(pFronds, "Wind:Group")->GetClampedInt(), 0);
    // Two points, both at height 1, make the weight the same along the whole frond.
    const auto& vecFlat = CurveOf(pFronds, "Wind:Weight")->FindProfileSpline()->GetControlPoints();
    ASSERT_EQ(vecFlat.size(), 2u);
    EXPECT_EQ(vecFlat[0].position.y, 1.0f);
    EXPECT_EQ(vecFlat[1].position.y, 1.0f);
    EXPECT_EQ(CurveOf(pHolder, "Wind:Weight")->m_fValue, 0.0f);
    EXPECT_EQ(CurveOf(pFronds, "Wind:Weight")->m_fValue, 1.0f);
}

// Frond ribs follow the branch wind only for a palm whose fronds are not modelled leaf by leaf.
TEST_F(WindWizardTest, GamesLevelsLetFrondRibsFollowTheBranchesOnlyForAPalmOfWholeFronds)
{
    SetMode(1, eWindTypeGames);
    CGenerator* pTrunk = AddReal("Branch", m_pRoot);
    CWindLeafNode& frond = AddLeafLike(pTrunk, "Fronds");
    frond.m_bFrond = true;
    // The three cases show that both conditions are needed: a palm with the box on and another
    // model with the box off each give false.
    struct SCase
    {
            int m_nModel;
            bool m_bIndividual;
            bool m_bOption;
    } const asCases[] = {{3, false, true}, {3, true, false}, {0, false, false}};
    for (const SCase& c : asCases)
    {
        // The type records across calls. Clearing lets the comparison below also check that the
        // option is set exactly once per run, and that it is written when it is off too.
        frond.m_vecOptions.clear();
        SWindWizardAnswers answers;
        answers.m_nModel = c.m_nModel;
        answers.m_bIndividualLeaves = c.m_bIndividual;
        SetGamesWizardWindLevels(m_fan, answers);
        EXPECT_EQ(frond.m_vecOptions, std::vector<bool>{c.m_bOption}) << c.m_nModel << ' ' << c.m_bIndividual;
    }
}
} // namespace wind_wizard_test
