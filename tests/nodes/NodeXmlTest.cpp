// A node's state in the model file: edits with their references, state bits, the anchor, the hand-drawn
// spine and the free-hand record written into "Extra" and read back, with the repair of bad references,
// sizes and counts.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "SharedHelpers.h"
#include "TestData.h"
#include "XmlText.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/PropertyRecord.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaBase64.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cstring>
#include <optional>
#include <pugixml.hpp>

namespace
{

SNodeEdit FloatEdit(float fOffset, OxaBezierSpline* pProfile = nullptr, int16_t nOverride = 0)
{
    SNodeEdit edit;
    edit.fOffset = fOffset;
    edit.pProfile = pProfile;
    edit.nOverride = nOverride;
    return edit;
}

OxaBezierSpline* TwoPointProfile(OxaVec2 vecTangent)
{
    auto* pProfile = new OxaBezierSpline();
    pProfile->AddControlPoint({0, 0}, vecTangent, 0.3f);
    pProfile->AddControlPoint({1, 0}, {1, 0}, 0.2f);
    return pProfile;
}

// A scripted node type with two properties, its node's generator named "Branches" and one force entry.
class NodeXmlTest : public CRecordingSysAppTest
{
    protected:
        void SetUp() override
        {
            CScriptedNode::DeclareTemplate({}, {Record("Shape:Length"), Record("Shape:Radius")}, {0, 1});
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_generator.SetName("Branches");
            m_sysApp.Clear(); // the generator's own report of its missing template
            m_node.SetGenerator(&m_generator);
            m_node.m_aForces.resize(1);
        }
        void TearDown() override { CScriptedNode::ResetTemplate(); }

        // Writes the node's state into a fresh "Extra" document.
        std::unique_ptr<OxaMasterXMLInterface> Save(CNode& node)
        {
            auto pXml = std::make_unique<OxaMasterXMLInterface>();
            pXml->NewDocument("Extra", "");
            node.SaveXml(*pXml);
            EXPECT_EQ(pXml->GetElementName(), "Extra");
            return pXml;
        }

        void Load(CNode& node, const std::string& strExtra)
        {
            std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText(strExtra);
            node.LoadXml(*pXml);
            EXPECT_EQ(pXml->GetElementName(), "Extra");
        }

        CTreeModel m_model;
        CGenerator m_generator{&m_model};
        CScriptedNode m_template{"template"};
        CScriptedNode m_node{"node"};
};

} // namespace

TEST_F(NodeXmlTest, EditsAndTheirReferencesRoundTrip)
{
    m_node.m_aEdits.push_back(FloatEdit(1.0f));
    m_node.m_aEdits.push_back(FloatEdit(-2.5f, TwoPointProfile({1, 0}), 2)); // neutral profile
    m_node.m_aEdits.push_back(FloatEdit(0.25f, TwoPointProfile({1, 0.5f})));
    m_node.m_aEdits.push_back(FloatEdit(3.0f));
    m_node.m_anEditIndex[CNode::ePlacementEditPosition] = 0;
    m_node.m_anEditIndex[CNode::ePlacementEditAnchorAngle] = 3;
    m_node.m_pPropertyValues[1].nEditIndex = 2;
    m_node.m_aForces[0].nEditIndex = 1;

    std::unique_ptr<OxaMasterXMLInterface> pXml = Save(m_node);
    const pugi::xml_node extra = pXml->GetCurrentElement();
    const pugi::xml_node firstEdit = extra.child("Edits").child("Edit");
    EXPECT_STREQ(firstEdit.attribute("offset").value(), "1065353216"); // the float's bits
    EXPECT_FALSE(firstEdit.attribute("override"));
    EXPECT_FALSE(firstEdit.child("profile"));
    const pugi::xml_node secondEdit = firstEdit.next_sibling();
    EXPECT_STREQ(secondEdit.attribute("override").value(), "2");
    EXPECT_FALSE(secondEdit.child("profile")); // neutral: left out
    EXPECT_TRUE(secondEdit.next_sibling().child("profile"));
    std::vector<std::string> vecIndices;
    for (const pugi::xml_node child : extra.child("Indices").children())
        vecIndices.push_back(std::string(child.name()) + ":" + child.attribute("index").value());
    EXPECT_EQ(vecIndices, (std::vector<std::string>{"position:0", "anchor_angle:3", "derived:2", "force:1"}));
    EXPECT_STREQ(extra.child("Indices").child("derived").attribute("which_name").value(), "Shape:Radius");
    EXPECT_STREQ(extra.child("Indices").child("force").attribute("which").value(), "0");

    CScriptedNode copy("copy");
    copy.SetGenerator(&m_generator);
    copy.m_aForces.resize(1);
    copy.LoadXml(*pXml);
    ASSERT_EQ(copy.m_aEdits.size(), 4u);
    EXPECT_EQ(copy.m_aEdits[0].fOffset, 1.0f);
    EXPECT_EQ(copy.m_aEdits[1].fOffset, -2.5f);
    EXPECT_EQ(copy.m_aEdits[1].nOverride, 2);
    EXPECT_EQ(copy.m_aEdits[1].pProfile, nullptr);
    ASSERT_NE(copy.m_aEdits[2].pProfile, nullptr);
    EXPECT_FLOAT_EQ(copy.m_aEdits[2].pProfile->GetControlPoints()[0].tangent.y, OxaVec2(1, 0.5f).Normalized().y);
    EXPECT_EQ(copy.m_anEditIndex[CNode::ePlacementEditPosition], 0);
    EXPECT_EQ(copy.m_anEditIndex[CNode::ePlacementEditAnchorAngle], 3);
    EXPECT_EQ(copy.m_anEditIndex[CNode::ePlacementEditRotation], -1);
    EXPECT_EQ(copy.m_pPropertyValues[0].nEditIndex, -1);
    EXPECT_EQ(copy.m_pPropertyValues[1].nEditIndex, 2);
    EXPECT_EQ(copy.m_aForces[0].nEditIndex, 1);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
}

TEST_F(NodeXmlTest, StateBitsAndAnchorRoundTripAndANodeWithoutEditsWritesNoEdits)
{
    m_node.m_uiState = CNode::c_uiStateHasSkin | CNode::c_uiStateCulled | CNode::c_uiStateSiblingExtensions;
    m_node.m_nAnchorIndex = 42;
    std::unique_ptr<OxaMasterXMLInterface> pXml = Save(m_node);
    const pugi::xml_node extra = pXml->GetCurrentElement();
    EXPECT_FALSE(extra.child("Edits"));
    EXPECT_FALSE(extra.child("Indices"));
    EXPECT_FALSE(extra.child("HandDrawn"));
    std::string strNames;
    for (const pugi::xml_node child : extra.children())
        strNames += std::string(child.name()) + "=" + child.text().get() + " ";
    EXPECT_EQ(strNames, "m_bHasSkin=true m_bValidPosition=false m_bDeleted=false m_bCulled=true m_bAllowForces=false "
                        "m_nAnchorIndex=42 m_bParentGeneration=false m_bSiblingExtensions=true ");

    CScriptedNode copy("copy");
    copy.LoadXml(*pXml);
    EXPECT_EQ(copy.m_uiState &
                  ~(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty | CNode::c_uiStateHierarchyValid),
              m_node.m_uiState);
    EXPECT_EQ(copy.m_nAnchorIndex, 42);
    EXPECT_TRUE(copy.m_aEdits.empty());
    for (int i = 0; i < CNode::ePlacementEditCount; ++i)
        EXPECT_EQ(copy.m_anEditIndex[i], -1) << i;

    // Missing elements leave the bits alone; "TRUE" reads as true, other texts as false.
    copy.m_nAnchorIndex = 7;
    Load(copy, "<Extra><m_bDeleted>TRUE</m_bDeleted><m_bHasSkin>yes</m_bHasSkin></Extra>");
    EXPECT_TRUE(copy.TestState(CNode::c_uiStateDeleted));
    EXPECT_FALSE(copy.TestState(CNode::c_uiStateHasSkin));
    EXPECT_TRUE(copy.TestState(CNode::c_uiStateCulled));
    EXPECT_EQ(copy.m_nAnchorIndex, 7);
}

TEST_F(NodeXmlTest, ProfilesAndLetterCaseOnReading)
{
    Load(m_node, "<Extra><Edits><EDIT offset='5'><profile><ControlPoint><X>0.3</X></ControlPoint></profile></EDIT>"
                 "<Edit offset='-1' override='1'><Profile><ControlPoint/><ControlPoint/></Profile></Edit>"
                 "<Other offset='9'/></Edits>"
                 "<Indices><Position index='0'/><DERIVED which='1' index='1'/></Indices></Extra>");
    ASSERT_EQ(m_node.m_aEdits.size(), 2u);
    EXPECT_EQ(m_node.m_aEdits[0].nOffset, 5);
    // A one-point profile becomes the flat curve through (0, 1) and (1, 1).
    ASSERT_NE(m_node.m_aEdits[0].pProfile, nullptr);
    const std::vector<OxaBezierControlPoint>& vecFlat = m_node.m_aEdits[0].pProfile->GetControlPoints();
    ASSERT_EQ(vecFlat.size(), 2u);
    EXPECT_EQ(vecFlat[0].position, OxaVec2(0, 1));
    EXPECT_EQ(vecFlat[1].position, OxaVec2(1, 1));
    // "profile" must match exactly.
    EXPECT_EQ(m_node.m_aEdits[1].pProfile, nullptr);
    EXPECT_EQ(m_node.m_aEdits[1].nOverride, 1);
    EXPECT_EQ(m_node.m_anEditIndex[CNode::ePlacementEditPosition], 0);
    // Without a known name the property is found by its index in the file's template.
    EXPECT_EQ(m_node.m_pPropertyValues[1].nEditIndex, 1);
}

TEST_F(NodeXmlTest, BadReferencesAreRepairedAndReported)
{
    Load(m_node, "<Extra><Edits><Edit offset='1'/><Edit offset='2'/></Edits><Indices>"
                 "<position index='3'/>"
                 "<derived which_name='Shape:Length' index='0'/>"
                 "<derived which_name='Shape:Radius' index='0'/>"
                 "<rotation index='0'/>"
                 "<force which='4' index='1'/>"
                 "<derived which_name='Shape:Gone' which='-1' index='1'/>"
                 "<force which='0' index='1'/>"
                 "<force which='0' index='-1'/>"
                 "</Indices></Extra>");
    EXPECT_EQ(m_node.m_aEdits.size(), 2u); // references go, edits stay
    EXPECT_EQ(m_node.m_anEditIndex[CNode::ePlacementEditPosition], -1);
    EXPECT_EQ(m_node.m_anEditIndex[CNode::ePlacementEditRotation], -1);
    EXPECT_EQ(m_node.m_pPropertyValues[0].nEditIndex, 0);
    EXPECT_EQ(m_node.m_pPropertyValues[1].nEditIndex, -1);
    EXPECT_EQ(m_node.m_aForces[0].nEditIndex, -1);
    // A property that no longer exists is skipped without a word, yet its index stays claimed.
    EXPECT_EQ(m_sysApp.GetPrints(),
              (std::vector<std::string>{
                  "<error>[INTERNAL ERROR - 'Branches'] Node edit index out of range for 'position'.  Edit removed.\n",
                  "<error>[INTERNAL ERROR - 'Branches'] Node edit index '0' found on mulitple properties.  Edit "
                  "removed for 'Shape:Radius'.\n",
                  "<error>[INTERNAL ERROR - 'Branches'] Node edit index '0' found on mulitple properties.  Edit "
                  "removed for 'rotation'.\n",
                  "<error>[INTERNAL ERROR - 'Branches'] Node edit index out of range for force 4.  Edit removed.\n",
                  "<error>[INTERNAL ERROR - 'Branches'] Node edit index '1' found on mulitple properties.  Edit "
                  "removed for 'force 0'.\n"}));
}

TEST_F(NodeXmlTest, HasPropertiesBuildsNodeEditPropertiesThatShowTheLoadedEdits)
{
    Load(m_node, "<Extra><HasProperties>false</HasProperties></Extra>");
    EXPECT_EQ(m_node.GetPropertyCount(), 0);

    // 1.5 and 2.5 as float bits.
    Load(m_node, "<Extra><HasProperties>TRUE</HasProperties>"
                 "<Edits><Edit offset='1069547520'/><Edit offset='1075838976'/></Edits>"
                 "<Indices><derived which_name='Shape:Radius' index='0'/><x index='1'/></Indices></Extra>");
    ASSERT_TRUE(m_node.TestState(CNode::c_uiStateHasEditProperties));
    ASSERT_NE(m_node.FindProperty("Shape:Radius"), nullptr);
    EXPECT_EQ(m_node.FindProperty("Shape:Radius")->GetFloat(), 1.5);
    EXPECT_EQ(m_node.FindProperty("Shape:Length")->GetFloat(), 0.0);
    EXPECT_EQ(m_node.FindProperty("Common:X")->GetFloat(), 2.5);
    // Showing the edits changed none of them.
    m_node.GetProperty(0)->PrepareForRead();
    EXPECT_EQ(m_node.m_aEdits.size(), 2u);
    EXPECT_EQ(m_node.m_aEdits[0].fOffset, 1.5f);
    EXPECT_EQ(m_node.m_anEditIndex[CNode::ePlacementEditX], 1);
}

TEST_F(NodeXmlTest, ASeedThatIsNoNumberReadsAsTheDefault)
{
    // The damaged file it was found in: everything else around the seed still reads.
    m_node.m_uiSeedId = 7;
    Load(m_node, ReadTestData("bad-input/node-nan-seed.xml").toStdString());
    EXPECT_EQ(m_node.m_uiSeedId, 0u);
    EXPECT_EQ(m_node.m_fAngleStartPercent, 0.1f);

    for (const char* szSeed : {"nan", "-NaN", "inf", "-infinity", "1e999"})
    {
        m_node.m_uiSeedId = 7;
        Load(m_node, std::string("<Extra><HandDrawn><m_uiSeedId>") + szSeed + "</m_uiSeedId></HandDrawn></Extra>");
        EXPECT_EQ(m_node.m_uiSeedId, 0u) << szSeed;
    }
}

TEST_F(NodeXmlTest, HandDrawnSpineRoundTripAndDefaults)
{
    m_node.SetHandDrawn(true, OxaVec3(1, 2, 3), OxaMatrix3(), 1.5f);
    SHandDrawnData& record = *m_node.m_pHandDrawn;
    record.HandDrawnPoints = {{0, 0, 0}, {0, 0, 1}};
    record.TransformedControlPoints = {{0, 0, 0}, {0, 0, 0.3f}, {0, 0, 0.6f}, {0, 0, 1}};
    record.ControlPointStyles = {1, 1, 2, 1};
    m_node.m_fAbsoluteStartPercent = 0.25f;
    m_node.m_fRelativeStartPercent = 0.5f;
    m_node.m_fRelativeStartPercentForParentCurve = 0.75f;
    m_node.m_fAngleStartPercent = 0.1f;
    m_node.m_uiSeedId = 3000000000u;
    m_node.m_fLocalSizeScalar = 0.8f;
    m_node.m_fSink = 0.05f;
    m_node.m_fInheritedSizeScalar = 1.2f;
    std::unique_ptr<OxaMasterXMLInterface> pXml = Save(m_node);
    const pugi::xml_node handDrawn = pXml->GetCurrentElement().child("HandDrawn");
    ASSERT_TRUE(handDrawn);
    EXPECT_STREQ(handDrawn.child("m_fAngleStartPercent").text().get(), "0.100000001");
    EXPECT_STREQ(handDrawn.child("m_uiSeedId").text().get(), "3000000000");

    CScriptedNode copy("copy");
    copy.LoadXml(*pXml);
    ASSERT_NE(copy.m_pHandDrawn, nullptr);
    EXPECT_EQ(copy.m_pHandDrawn->TransformedControlPoints, record.TransformedControlPoints);
    EXPECT_EQ(copy.m_pHandDrawn->ControlPointStyles, record.ControlPointStyles);
    EXPECT_EQ(copy.m_pHandDrawn->m_vecStartPos, OxaVec3(1, 2, 3));
    EXPECT_EQ(copy.m_pHandDrawn->m_fControlPointScalar, 1.5f);
    EXPECT_EQ(copy.m_fAbsoluteStartPercent, 0.25f);
    EXPECT_EQ(copy.m_fRelativeStartPercent, 0.5f);
    EXPECT_EQ(copy.m_fRelativeStartPercentForParentCurve, 0.75f);
    EXPECT_EQ(copy.m_fAngleStartPercent, 0.1f);
    EXPECT_EQ(copy.m_uiSeedId, 3000000000u);
    EXPECT_EQ(copy.m_fLocalSizeScalar, 0.8f);
    EXPECT_EQ(copy.m_fSink, 0.05f);
    EXPECT_EQ(copy.m_fInheritedSizeScalar, 1.2f);

    // Missing node fields take their defaults; the second relative start copies the first.
    Load(copy, "<Extra><HandDrawn><m_fRelativeStartPercent>0.4</m_fRelativeStartPercent></HandDrawn></Extra>");
    EXPECT_EQ(copy.m_fRelativeStartPercentForParentCurve, 0.4f);
    EXPECT_EQ(copy.m_fAbsoluteStartPercent, 0.0f);
    EXPECT_EQ(copy.m_uiSeedId, 0u);
    EXPECT_EQ(copy.m_fLocalSizeScalar, 1.0f);
    EXPECT_EQ(copy.m_fInheritedSizeScalar, 1.0f);
    EXPECT_TRUE(copy.m_pHandDrawn->TransformedControlPoints.empty());

    // A file without "HandDrawn" ends the hand-drawn state.
    Load(copy, "<Extra/>");
    EXPECT_EQ(copy.m_pHandDrawn, nullptr);
}

namespace
{
class CRestoringSysApp : public CRecordingSysApp
{
    public:
        bool IsRestoringSnapshot() override { return true; }
};
} // namespace

TEST_F(NodeXmlTest, TheDeletedBitSurvivesARestoredSnapshotAndAPlainLoad)
{
    struct SCase
    {
            bool bRestoring;
            const char* szDeleted;
            bool bExpected;
    };
    const SCase aCases[] = {{true, "true", true}, {false, "true", true}, {true, "false", false}};
    for (const SCase& sCase : aCases)
    {
        CRestoringSysApp restoring;
        std::optional<CSysAppScope> scope;
        if (sCase.bRestoring)
            scope.emplace(restoring);
        CScriptedNode node("node");
        node.SetGenerator(&m_generator);
        node.m_aEdits.push_back(FloatEdit(1.0f));
        node.SetState(CNode::c_uiStateDeleted, !sCase.bExpected);
        Load(node, std::string("<Extra><Edits><Edit offset='7'/></Edits><m_bDeleted>") + sCase.szDeleted +
                       "</m_bDeleted></Extra>");
        EXPECT_EQ(node.TestState(CNode::c_uiStateDeleted), sCase.bExpected) << sCase.bRestoring << sCase.szDeleted;
        // A snapshot replaces the edits; a plain load adds to them.
        EXPECT_EQ(node.m_aEdits.size(), sCase.bRestoring ? 1u : 2u);
    }
}

namespace
{
std::vector<std::string> ChildNames(const pugi::xml_node& element)
{
    std::vector<std::string> vecNames;
    for (pugi::xml_node child : element.children())
        vecNames.push_back(child.name());
    return vecNames;
}

std::string Base64Of(const void* pBytes, size_t nBytes)
{
    return EncodeBase64(pBytes, nBytes);
}
} // namespace

TEST_F(NodeXmlTest, FreeHandRecordRoundTrip)
{
    m_node.CreateEditData();
    SNodeEditData& sData = *m_node.m_pEditData;
    FillPaintLayer(sData.m_aPaintMaps[SNodeEditData::ePaintDisplacement], 0.5f);
    sData.m_aPaintMaps[SNodeEditData::ePaintDisplacement].m_vecData[1027] = -0.25f;
    sData.m_aPaintMaps[SNodeEditData::ePaintDisplacement].m_bWasClear = false;
    SPaintBuffer& sWeight = sData.m_aPaintMaps[SNodeEditData::ePaintWeight];
    sWeight.m_nWidth = 2;
    sWeight.m_nHeight = 3;
    sWeight.m_vecData = {0, 1, 2, 3, 4, 5};
    sData.m_fDistanceAlongSampledSpine = 2.5f;
    sData.m_fLengthScale = 0.75f;
    sData.nTrimStyle = 0;
    sData.m_vecVertexEditors.resize(2);
    for (auto& vecRow : sData.m_vecVertexEditors)
        vecRow.resize(3);
    auto pEditor = std::make_unique<CVertexEditor>(1, 2);
    pEditor->m_vecMoves = {OxaVec3(0, 0, 0.5f), OxaVec3(), OxaVec3(1, 2, 3)};
    pEditor->m_vecRotations.assign(3, OxaMatrix3());
    pEditor->m_vecRotations[2] = OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(-1, 0, 0), OxaVec3(0, 0, 1));
    pEditor->m_vecStates.assign(3, SVertexState());
    pEditor->m_vecStates[0].bSelected = true;
    pEditor->m_vecStates[0].fStrength = 1.0f;
    pEditor->m_vecStates[1].fStrength = 0.25f;
    pEditor->m_vecRigRecords.assign(3, SVertexRigRecord());
    pEditor->m_vecRigRecords[1].guidNode = m_generator.GetGuid();
    pEditor->m_vecRigRecords[1].fStrength = 0.5f;
    pEditor->m_vecRigRecords[1].fAction = 2.0f;
    pEditor->m_vecDeleted = {0, 1, 0};
    pEditor->m_vecCustomRecords = {42};
    pEditor->m_uiLastCount = 3;
    pEditor->m_bSoftSelection = false;
    pEditor->m_fFalloffDistance = 2.5f;
    pEditor->m_eFalloff = VERTEX_FALLOFF_SHARP;
    pEditor->m_bEdited = true;
    sData.m_vecVertexEditors[1][2] = std::move(pEditor);
    // An editor not in use is not saved.
    sData.m_vecVertexEditors[0][0] = std::make_unique<CVertexEditor>(0, 0);

    std::unique_ptr<OxaMasterXMLInterface> pXml = Save(m_node);
    const pugi::xml_node extra = pXml->GetCurrentElement();
    EXPECT_STREQ(extra.last_child().name(), "FreeHand");
    const pugi::xml_node freeHand = extra.child("FreeHand");
    EXPECT_EQ(ChildNames(freeHand),
              (std::vector<std::string>{"PaintDisplacement", "PaintAlpha", "VertexEdits", "Trim"}));
    EXPECT_EQ(ChildNames(freeHand.child("PaintAlpha")),
              (std::vector<std::string>{"m_nWidth", "m_nHeight", "m_bWasClear", "m_pData"}));
    EXPECT_STREQ(freeHand.child("PaintAlpha").child("m_bWasClear").text().get(), "1");
    const pugi::xml_node editors = freeHand.child("VertexEdits").child("Editors");
    EXPECT_STREQ(freeHand.child("VertexEdits").child("NumSkins").text().get(), "2");
    EXPECT_STREQ(freeHand.child("VertexEdits").child("NumLods").text().get(), "3");
    ASSERT_EQ(ChildNames(editors), std::vector<std::string>{"Editor"});
    EXPECT_EQ(ChildNames(editors.child("Editor")), (std::vector<std::string>{"Skin",
                                                                             "Lod",
                                                                             "NumEdits",
                                                                             "VertexMoves",
                                                                             "NumRotates",
                                                                             "VertexRotates",
                                                                             "NumCustom",
                                                                             "CustomVerts",
                                                                             "NumDeleted",
                                                                             "Deleted",
                                                                             "NumRigRecs",
                                                                             "RigRecGeneratorGuids",
                                                                             "RigRecNodeGuids",
                                                                             "RigRecStrengths",
                                                                             "RigRecActions",
                                                                             "NumSelected",
                                                                             "SelectedStates",
                                                                             "SelectedStrengths",
                                                                             "m_uiLastCount",
                                                                             "m_bSoftSelection",
                                                                             "m_bIgnoreBackfaces",
                                                                             "m_bFlow",
                                                                             "m_fFalloffDistance",
                                                                             "m_eFalloff"}));
    EXPECT_EQ(ChildNames(freeHand.child("Trim")),
              (std::vector<std::string>{"trim_m_fDistanceAlongSampledSpine", "trim_m_fLengthScale", "trim_style"}));
    EXPECT_EQ(m_node.m_pEditData->m_vecVertexEditors[1][2]->m_nSelectedCount, 1); // recounted while saved

    CScriptedNode copy("copy");
    copy.LoadXml(*pXml);
    ASSERT_NE(copy.m_pEditData, nullptr);
    const SNodeEditData& sRead = *copy.m_pEditData;
    const SPaintBuffer& sDisplacement = sRead.m_aPaintMaps[SNodeEditData::ePaintDisplacement];
    EXPECT_EQ(sDisplacement.m_nWidth, 1024);
    EXPECT_EQ(sDisplacement.m_nHeight, 1024);
    EXPECT_FALSE(sDisplacement.m_bWasClear);
    EXPECT_EQ(sDisplacement.m_vecData, sData.m_aPaintMaps[SNodeEditData::ePaintDisplacement].m_vecData);
    EXPECT_EQ(sRead.m_aPaintMaps[SNodeEditData::ePaintWeight].m_vecData, sWeight.m_vecData);
    EXPECT_EQ(sRead.m_aPaintMaps[SNodeEditData::ePaintWeight].m_nHeight, 3);
    EXPECT_TRUE(sRead.m_aPaintMaps[SNodeEditData::ePaintRed].m_vecData.empty());
    EXPECT_EQ(sRead.m_fDistanceAlongSampledSpine, 2.5f);
    EXPECT_EQ(sRead.m_fLengthScale, 0.75f);
    EXPECT_EQ(sRead.nTrimStyle, 0);
    ASSERT_EQ(sRead.m_vecVertexEditors.size(), 2u);
    ASSERT_EQ(sRead.m_vecVertexEditors[1].size(), 3u);
    EXPECT_EQ(sRead.m_vecVertexEditors[0][0], nullptr);
    const CVertexEditor* pRead = sRead.m_vecVertexEditors[1][2].get();
    ASSERT_NE(pRead, nullptr);
    const CVertexEditor& written = *sData.m_vecVertexEditors[1][2];
    EXPECT_EQ(pRead->m_nSkinIndex, 1);
    EXPECT_EQ(pRead->m_nLodIndex, 2);
    EXPECT_EQ(pRead->m_vecMoves, written.m_vecMoves);
    ASSERT_EQ(pRead->m_vecRotations.size(), 3u);
    EXPECT_EQ(pRead->m_vecRotations[2].GetColumn(0), OxaVec3(0, 1, 0));
    ASSERT_EQ(pRead->m_vecStates.size(), 3u);
    EXPECT_TRUE(pRead->m_vecStates[0].bSelected);
    EXPECT_EQ(pRead->m_vecStates[1].fStrength, 0.25f);
    EXPECT_EQ(pRead->m_nSelectedCount, 1);
    ASSERT_EQ(pRead->m_vecRigRecords.size(), 3u);
    EXPECT_EQ(pRead->m_vecRigRecords[1].guidNode, m_generator.GetGuid());
    EXPECT_EQ(pRead->m_vecRigRecords[1].fStrength, 0.5f);
    EXPECT_EQ(pRead->m_vecRigRecords[1].fAction, 2.0f);
    EXPECT_EQ(pRead->m_vecDeleted, written.m_vecDeleted);
    EXPECT_EQ(pRead->m_vecCustomRecords, written.m_vecCustomRecords);
    EXPECT_EQ(pRead->m_uiLastCount, 3u);
    EXPECT_FALSE(pRead->m_bSoftSelection);
    EXPECT_EQ(pRead->m_fFalloffDistance, 2.5f);
    EXPECT_EQ(pRead->m_eFalloff, VERTEX_FALLOFF_SHARP);
    EXPECT_TRUE(pRead->m_bEdited);

    // Without "Trim" the trim stays; without "FreeHand" the record goes; a trim of style 5 is not written.
    Load(copy, "<Extra><FreeHand/></Extra>");
    ASSERT_NE(copy.m_pEditData, nullptr);
    EXPECT_EQ(copy.m_pEditData->nTrimStyle, 0);
    EXPECT_TRUE(copy.m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement].m_vecData.empty());
    copy.m_pEditData->nTrimStyle = 5;
    copy.m_pEditData->m_vecVertexEditors.clear();
    EXPECT_EQ(ChildNames(Save(copy)->GetCurrentElement().child("FreeHand")), std::vector<std::string>{});
    Load(copy, "<Extra/>");
    EXPECT_EQ(copy.m_pEditData, nullptr);
    EXPECT_FALSE(Save(copy)->GetCurrentElement().child("FreeHand"));
}

TEST_F(NodeXmlTest, DamagedFreeHandSizesAndCountsAreRepaired)
{
    const float afValues[4] = {1, 2, 3, 4};
    const OxaVec3 aMoves[2] = {OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)};
    const std::string strMoves = Base64Of(aMoves, sizeof(aMoves));
    const auto map = [](const char* szWidth, const char* szHeight, const std::string& strData) {
        return std::string("<PaintDisplacement><m_nWidth>") + szWidth + "</m_nWidth><m_nHeight>" + szHeight +
               "</m_nHeight><m_bWasClear>0</m_bWasClear><m_pData>" + strData + "</m_pData></PaintDisplacement>";
    };
    const auto editor = [](const std::string& strBody) {
        return "<VertexEdits><NumSkins>1</NumSkins><NumLods>1</NumLods><Editors><Editor><Skin>0</Skin><Lod>0</Lod>" +
               strBody + "</Editor></Editors></VertexEdits>";
    };
    struct SCase
    {
            const char* szName;
            std::string strFreeHand;
            int nWidth;    // of the displacement map read
            size_t nMoves; // of the editor in cell (0, 0); -1 as no editor
            size_t nWarnings;
    };
    const size_t c_nNoEditor = static_cast<size_t>(-1);
    const std::vector<SCase> vecCases = {
        {"a map of 2 x 2", map("2", "2", Base64Of(afValues, sizeof(afValues))), 2, c_nNoEditor, 0},
        {"a map of 100000 x 100000", map("100000", "100000", Base64Of(afValues, sizeof(afValues))), 0, c_nNoEditor, 1},
        {"a map of 4097 x 1", map("4097", "1", Base64Of(afValues, sizeof(afValues))), 0, c_nNoEditor, 1},
        {"a map whose data is short", map("2", "3", Base64Of(afValues, sizeof(afValues))), 0, c_nNoEditor, 0},
        {"a map of width 0", map("0", "2", Base64Of(afValues, sizeof(afValues))), 0, c_nNoEditor, 0},
        {"a map holding a memory handle",
         "<PaintDisplacement><m_nWidth>2</m_nWidth><m_nHeight>2</m_nHeight><RamChunk><pData>AQAAAAAAAAA=</pData>"
         "</RamChunk></PaintDisplacement>",
         0, c_nNoEditor, 1},
        {"edits as stated", editor("<NumEdits>2</NumEdits><VertexMoves>" + strMoves + "</VertexMoves>"), 0, 2, 0},
        {"a negative edit count", editor("<NumEdits>-5</NumEdits><VertexMoves>" + strMoves + "</VertexMoves>"), 0, 0,
         0},
        {"an edit count beyond the data",
         editor("<NumEdits>2147483647</NumEdits><VertexMoves>" + strMoves + "</VertexMoves>"), 0, 2, 0},
        {"a huge table", "<VertexEdits><NumSkins>2147483647</NumSkins><NumLods>2147483647</NumLods></VertexEdits>", 0,
         c_nNoEditor, 0},
        {"an editor outside the table",
         "<VertexEdits><NumSkins>1</NumSkins><NumLods>1</NumLods><Editors><Editor><Skin>0</Skin><Lod>1</Lod>"
         "</Editor></Editors></VertexEdits>",
         0, c_nNoEditor, 0},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.szName);
        m_sysApp.Clear();
        CScriptedNode node("node");
        Load(node, "<Extra><FreeHand>" + sCase.strFreeHand + "</FreeHand></Extra>");
        ASSERT_NE(node.m_pEditData, nullptr);
        const SPaintBuffer& sMap = node.m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement];
        EXPECT_EQ(sMap.m_nWidth, sCase.nWidth);
        EXPECT_EQ(sMap.m_vecData.size(), static_cast<size_t>(sMap.m_nWidth) * static_cast<size_t>(sMap.m_nHeight));
        const auto& vecTable = node.m_pEditData->m_vecVertexEditors;
        EXPECT_LE(vecTable.size(), 256u);
        const CVertexEditor* pEditor = !vecTable.empty() && !vecTable[0].empty() ? vecTable[0][0].get() : nullptr;
        if (sCase.nMoves == c_nNoEditor)
            EXPECT_EQ(pEditor, nullptr);
        else
        {
            ASSERT_NE(pEditor, nullptr);
            EXPECT_EQ(pEditor->m_vecMoves.size(), sCase.nMoves);
            // The other per-vertex arrays follow the moves; rotations not stored are the identity.
            ASSERT_EQ(pEditor->m_vecRotations.size(), sCase.nMoves);
            const OxaMatrix3 matIdentity;
            for (const OxaMatrix3& matRotation : pEditor->m_vecRotations)
                EXPECT_EQ(std::memcmp(&matRotation, &matIdentity, sizeof(OxaMatrix3)), 0);
            EXPECT_EQ(pEditor->m_vecStates.size(), sCase.nMoves);
            EXPECT_EQ(pEditor->m_vecRigRecords.size(), sCase.nMoves);
        }
        EXPECT_EQ(m_sysApp.GetPrints().size(), sCase.nWarnings) << m_sysApp.GetPrintedText();
    }
}

namespace
{
template <typename T> bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

SFreehandBend MakeBend(float fBase, bool bTwist)
{
    SFreehandBend sBend;
    sBend.m_fPivot = fBase * 0.123456789f;
    sBend.m_fGrab = fBase * 0.987654321f;
    sBend.m_matStartWhenApplied = OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(-1, 0, 0), OxaVec3(0, 0, 1));
    sBend.m_matInverseWhenApplied = OxaMatrix3::FromColumns(OxaVec3(0, -1, 0), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1));
    sBend.m_vecStartPos = OxaVec3(fBase, 0.1f, 0.2f);
    sBend.m_vecGrabAtBend = OxaVec3(0.3f, fBase, 1.0f / 3.0f);
    sBend.m_vecBendPos = OxaVec3(0.7f, 0.8f, fBase * 2.0f);
    sBend.m_fCurvature = fBase / 7.0f;
    sBend.m_matPivotWhenApplied =
        OxaMatrix3::FromColumns(OxaVec3(1, 0, 0), OxaVec3(0, 0.6f, 0.8f), OxaVec3(0, -0.8f, 0.6f));
    sBend.m_matPivotInverseWhenApplied =
        OxaMatrix3::FromColumns(OxaVec3(1, 0, 0), OxaVec3(0, 0.6f, -0.8f), OxaVec3(0, 0.8f, 0.6f));
    sBend.m_vecPivotPosWhenApplied = OxaVec3(-fBase, 2.5f, 1e-7f);
    sBend.m_fTwist = bTwist ? 33.3333333f : 0.0f;
    sBend.m_bTwist = bTwist;
    sBend.m_bShift = !bTwist;
    return sBend;
}

void ExpectSameBend(const SFreehandBend& a, const SFreehandBend& b)
{
    EXPECT_EQ(a.m_fPivot, b.m_fPivot);
    EXPECT_EQ(a.m_fGrab, b.m_fGrab);
    EXPECT_EQ(a.m_fCurvature, b.m_fCurvature);
    EXPECT_EQ(a.m_fTwist, b.m_fTwist);
    EXPECT_EQ(a.m_bTwist, b.m_bTwist);
    EXPECT_EQ(a.m_bShift, b.m_bShift);
    EXPECT_TRUE(SameBytes(a.m_matStartWhenApplied, b.m_matStartWhenApplied));
    EXPECT_TRUE(SameBytes(a.m_matInverseWhenApplied, b.m_matInverseWhenApplied));
    EXPECT_TRUE(SameBytes(a.m_vecStartPos, b.m_vecStartPos));
    EXPECT_TRUE(SameBytes(a.m_vecGrabAtBend, b.m_vecGrabAtBend));
    EXPECT_TRUE(SameBytes(a.m_vecBendPos, b.m_vecBendPos));
    EXPECT_TRUE(SameBytes(a.m_matPivotWhenApplied, b.m_matPivotWhenApplied));
    EXPECT_TRUE(SameBytes(a.m_matPivotInverseWhenApplied, b.m_matPivotInverseWhenApplied));
    EXPECT_TRUE(SameBytes(a.m_vecPivotPosWhenApplied, b.m_vecPivotPosWhenApplied));
}

SClickPlacement MakeClick(float fStart, int nGroup, int nFirstIndex, bool bOnSurface)
{
    SClickPlacement sClick;
    sClick.m_fStart = fStart;
    sClick.m_fAngle = fStart * 0.5f;
    sClick.m_nGroup = nGroup;
    sClick.m_nFirstIndex = nFirstIndex;
    sClick.m_fBarycentric1 = 0.125f;
    sClick.m_fBarycentric2 = 0.625f;
    sClick.m_bOnSurface = bOnSurface;
    return sClick;
}
} // namespace

TEST_F(NodeXmlTest, BendsRoundTripFieldByFieldAndComeFirst)
{
    m_node.CreateEditData();
    SNodeEditData& sData = *m_node.m_pEditData;
    sData.m_vecBends = {MakeBend(1.0f, false), MakeBend(-2.5f, true)};
    sData.m_nCurrentBendIndex = 1;
    // One of every other child, to see the order of the whole element.
    for (SPaintBuffer& sMap : sData.m_aPaintMaps)
    {
        sMap.m_nWidth = sMap.m_nHeight = 1;
        sMap.m_vecData = {0.5f};
    }
    sData.m_vecVertexEditors.resize(1);
    sData.m_vecVertexEditors[0].resize(1);
    sData.m_vecClicks = {MakeClick(0.25f, 1, 6, true)};
    sData.nTrimStyle = 0;
    sData.m_fDistanceAlongSampledSpine = 1.5f;

    std::unique_ptr<OxaMasterXMLInterface> pXml = Save(m_node);
    const pugi::xml_node freeHand = pXml->GetCurrentElement().child("FreeHand");
    EXPECT_EQ(ChildNames(freeHand),
              (std::vector<std::string>{"Bends", "PaintDisplacement", "PaintVertices", "PaintRed", "PaintGreen",
                                        "PaintBlue", "PaintAlpha", "PaintRedPaint", "PaintGreenPaint", "PaintBluePaint",
                                        "VertexEdits", "Clicks", "Trim"}));
    EXPECT_EQ(ChildNames(freeHand.child("Bends")), (std::vector<std::string>{"m_nCurrentBendIndex", "Bend", "Bend"}));
    EXPECT_EQ(ChildNames(freeHand.child("Bends").child("Bend")),
              (std::vector<std::string>{"m_fPivot", "m_fGrab", "m_fCurvature", "m_fTwist", "m_bTwist", "m_bShift",
                                        "m_matStartWhenApplied", "m_matInverseWhenApplied", "m_vecStartPos",
                                        "m_vecGrabAtBend", "m_vecBendPos", "m_matPivotWhenApplied",
                                        "m_matPivotInverseWhenApplied", "m_vecPivotPosWhenApplied"}));
    EXPECT_EQ(ChildNames(freeHand.child("Clicks")), (std::vector<std::string>{"NumClicks", "Spots"}));
    EXPECT_STREQ(freeHand.child("Bends").last_child().child("m_bTwist").text().get(), "true");

    // Read into a node that already has a bend: the file's bends replace it.
    CScriptedNode copy("copy");
    copy.CreateEditData();
    copy.m_pEditData->m_vecBends = {MakeBend(9.0f, true)};
    copy.LoadXml(*pXml);
    ASSERT_NE(copy.m_pEditData, nullptr);
    ASSERT_EQ(copy.GetBendCount(), 2);
    EXPECT_EQ(copy.GetBendIndex(), 1);
    ExpectSameBend(copy.m_pEditData->m_vecBends[0], sData.m_vecBends[0]);
    ExpectSameBend(copy.m_pEditData->m_vecBends[1], sData.m_vecBends[1]);

    // Missing children take the new bend's values; "Bend" in any letter case counts; an index beyond the bends
    // is clamped, a negative one too.
    const SFreehandBend sNew;
    for (const auto& [szIndex, nIndex] : {std::pair{"7", 2}, std::pair{"-3", 0}})
    {
        Load(copy, std::string("<Extra><FreeHand><Bends><m_nCurrentBendIndex>") + szIndex +
                       "</m_nCurrentBendIndex><bend><m_fGrab>0.5</m_fGrab><m_vecStartPos>AAAA</m_vecStartPos></bend>"
                       "<BEND/><Other/></Bends></FreeHand></Extra>");
        ASSERT_EQ(copy.GetBendCount(), 2);
        EXPECT_EQ(copy.GetBendIndex(), nIndex);
        SFreehandBend sExpected;
        sExpected.m_fGrab = 0.5f;
        ExpectSameBend(copy.m_pEditData->m_vecBends[0], sExpected); // a short vector keeps its zero
        ExpectSameBend(copy.m_pEditData->m_vecBends[1], sNew);
    }
    // Without "Bends" a file leaves no bend, and no bend is written.
    Load(copy, "<Extra><FreeHand/></Extra>");
    EXPECT_EQ(copy.GetBendCount(), 0);
    EXPECT_FALSE(Save(copy)->GetCurrentElement().child("FreeHand").child("Bends"));
}

TEST_F(NodeXmlTest, ClicksReadInEitherLayoutWithinTheirData)
{
    const std::vector<SClickPlacement> vecThree = {MakeClick(0.25f, 1, 6, true), MakeClick(0.5f, 3, 0, false),
                                                   MakeClick(0.75f, 10, 42, true)};
    const std::vector<SClickPlacement> vecGroupZeroFirst = {MakeClick(0.1f, 0, 3, true), MakeClick(0.2f, 2, 9, false)};
    struct SOldClick
    {
            float fStart;
            float fAngle;
            int32_t nGroup;
    };
    const SOldClick aOld[2] = {{0.4f, 0.25f, 2}, {0.6f, 0.75f, 0}};
    const auto clicks = [](const std::string& strCount, const std::string& strSpots) {
        return "<Extra><FreeHand><Clicks><NumClicks>" + strCount + "</NumClicks><Spots>" + strSpots +
               "</Spots></Clicks></FreeHand></Extra>";
    };
    const auto written = [&](const std::vector<SClickPlacement>& vecClicks) {
        CScriptedNode node("writer");
        node.CreateEditData();
        node.m_pEditData->m_vecClicks = vecClicks;
        return Save(node)->SaveToString();
    };
    std::vector<SClickPlacement> vecOld(2);
    for (size_t i = 0; i < 2; ++i)
    {
        vecOld[i].m_fStart = aOld[i].fStart;
        vecOld[i].m_fAngle = aOld[i].fAngle;
        vecOld[i].m_nGroup = aOld[i].nGroup;
    }
    struct SCase
    {
            const char* szName;
            std::string strExtra;
            std::vector<SClickPlacement> vecExpected;
    };
    const std::string strThree = Base64Of(vecThree.data(), vecThree.size() * sizeof(SClickPlacement));
    const std::vector<SCase> vecCases = {
        {"three clicks", written(vecThree), vecThree},
        {"a first click of group 0", written(vecGroupZeroFirst), vecGroupZeroFirst},
        {"the 12-byte layout", clicks("2", Base64Of(aOld, sizeof(aOld))), vecOld},
        {"a count beyond the data", clicks("100", strThree), vecThree},
        {"a huge count", clicks("2147483647", strThree), vecThree},
        {"a negative count", clicks("-2", strThree), {}},
        {"no data", clicks("3", ""), {}},
        {"no clicks", "<Extra><FreeHand/></Extra>", {}},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.szName);
        CScriptedNode node("node");
        node.CreateEditData();
        node.m_pEditData->m_vecClicks = {MakeClick(0.9f, 4, 1, false)}; // replaced by what is read
        Load(node, sCase.strExtra);
        ASSERT_NE(node.m_pEditData, nullptr);
        const std::vector<SClickPlacement>& vecRead = node.m_pEditData->m_vecClicks;
        ASSERT_EQ(vecRead.size(), sCase.vecExpected.size());
        for (size_t i = 0; i < vecRead.size(); ++i)
            EXPECT_TRUE(SameBytes(vecRead[i], sCase.vecExpected[i])) << i;
    }
}
