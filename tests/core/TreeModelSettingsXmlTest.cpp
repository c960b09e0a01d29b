// The tree model's own element of the model file and the copies of the timeline record.
#include "RecordingSysApp.h"
#include "XmlText.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <pugixml.hpp>

namespace
{
class TreeModelSettingsXmlTest : public CRecordingSysAppTest
{
    protected:
        // The model's element as SaveXml writes it, as text.
        static std::string SavedSettingsText(CTreeModel& model)
        {
            OxaMasterXMLInterface xml;
            xml.NewDocument("Extra", "");
            model.SaveXml(xml);
            return xml.SaveToString();
        }
        // Loads the children given as text into the model; the cursor must end on the element it started on.
        static void LoadSettings(CTreeModel& model, const std::string& strChildren)
        {
            std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText("<Extra>" + strChildren + "</Extra>");
            model.LoadXml(*pXml);
            EXPECT_EQ(pXml->GetElementName(), "Extra");
        }

        CTreeModel m_model;
};

std::string SettingsChildText(const pugi::xml_node& root, const char* szName)
{
    EXPECT_TRUE(root.child(szName)) << szName;
    return root.child(szName).text().get();
}
} // namespace

TEST_F(TreeModelSettingsXmlTest, ANewModelWritesItsConstructionValuesInOrder)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(SavedSettingsText(m_model).c_str()));
    const pugi::xml_node root = document.document_element();

    const std::pair<const char*, const char*> aTexts[] = {
        {"m_sTimelineData.m_bGrowth", "false"},
        {"m_sTimelineData.m_fBranchRate", "0.100000001"},
        {"m_sTimelineData.m_fLeafRate", "0.00999999978"},
        {"m_sTimelineData.m_fBranchRateGUI", "1"},
        {"m_sTimelineData.m_uiEndFrame", "300"},
        {"m_sTimelineData.m_uiCurrentFrame", "0"},
        {"m_sTimelineData.m_nForceIterations", "1"},
        {"m_sTimelineData.m_strPlaybackFPS", ""},
        {"m_eCollisionQuality", "0"},
        {"m_bShadePruning", "false"},
        {"m_bComputeVertexColors", "false"}, // the new root's "Compute Flags:Vertex colors"
        {"m_eComputeStyle", "0"},
    };
    for (const auto& [szName, szText] : aTexts)
        EXPECT_EQ(SettingsChildText(root, szName), szText) << szName;

    std::vector<std::string> vecOrder;
    for (const pugi::xml_node& child : root.children())
        vecOrder.emplace_back(child.name());
    EXPECT_EQ(vecOrder, (std::vector<std::string>{"m_sTimelineData.m_bGrowth",
                                                  "m_sTimelineData.m_fBranchRate",
                                                  "m_sTimelineData.m_fLeafRate",
                                                  "m_sTimelineData.m_fBranchRateGUI",
                                                  "m_sTimelineData.m_fLeafRateGUI",
                                                  "m_sTimelineData.m_uiEndFrame",
                                                  "m_sTimelineData.m_uiCurrentFrame",
                                                  "m_sTimelineData.m_fSeason",
                                                  "m_sTimelineData.m_bSeasonShowDroppedLeaves",
                                                  "m_sTimelineData.m_bForces",
                                                  "m_sTimelineData.m_nForceIterations",
                                                  "m_sTimelineData.m_bWind",
                                                  "m_sTimelineData.m_strPlaybackFPS",
                                                  "SeasonLabels",
                                                  "m_eCollisionQuality",
                                                  "m_bShadePruning",
                                                  "GrowthCurve",
                                                  "WindCurve",
                                                  "resolution",
                                                  "clusterplanescale",
                                                  "m_bSphericalTests",
                                                  "m_bComputeVertexColors",
                                                  "m_eComputeStyle",
                                                  "AtlasAdjustments"}));

    std::vector<std::pair<std::string, std::string>> vecLabels;
    for (const pugi::xml_node& label : root.child("SeasonLabels").children())
        vecLabels.emplace_back(label.attribute("Name").value(), label.attribute("Position").value());
    EXPECT_EQ(vecLabels, (std::vector<std::pair<std::string, std::string>>{
                             {"Spring", "0"}, {"Summer", "0.333000004"}, {"Autumn", "0.666000009"}, {"Winter", "1"}}));
    EXPECT_FALSE(root.child("AtlasAdjustments").first_child()) << "written empty";
}

TEST_F(TreeModelSettingsXmlTest, ReadingFollowsTheRulesOfEachElement)
{
    STimelineData& sTimeline = m_model.m_sTimelineData;
    sTimeline.m_strPlaybackFPS = "25";
    m_model.m_bShadePruning = true;
    m_model.m_bSphericalTests = true;
    m_model.m_eComputeStyle = 1;
    m_model.m_mapAtlasAdjustments["stale"] = SAtlasAdjustment();
    m_model.m_bFullRecompute = false;
    LoadSettings(m_model, "<m_sTimelineData.m_bGrowth>1</m_sTimelineData.m_bGrowth>"
                          "<m_sTimelineData.m_bForces>true</m_sTimelineData.m_bForces>"
                          "<m_sTimelineData.m_bWind>TRUE</m_sTimelineData.m_bWind>"
                          "<m_eComputeStyle>abc</m_eComputeStyle>"
                          "<SeasonLabels><Other Name=\"skipped\"/><Label Position=\"0.5\"/><x/>"
                          "<LABEL Name=\"Late\" Position=\"0.75\"/></SeasonLabels>"
                          "<AtlasAdjustments><Adjustment Name=\"bark\" X=\"1\" ScaleX=\"2\"/><Other Name=\"o\"/>"
                          "<Adjustment Name=\"\" X=\"9\"/><adjustment Name=\"bark\" Y=\"3\"/></AtlasAdjustments>");
    EXPECT_FALSE(sTimeline.m_bGrowth) << "only the text true, in any case, reads true";
    EXPECT_TRUE(sTimeline.m_bWind);
    EXPECT_FALSE(sTimeline.m_bForces) << "never restored from a file";
    EXPECT_EQ(m_model.m_eComputeStyle, 0);
    EXPECT_EQ(sTimeline.m_strPlaybackFPS, "") << "a missing playback text loads empty";
    EXPECT_FALSE(m_model.m_bShadePruning) << "missing: off";
    EXPECT_TRUE(m_model.m_bSphericalTests) << "missing: kept";
    EXPECT_EQ(sTimeline.m_uiEndFrame, 300u) << "missing: kept";
    EXPECT_TRUE(m_model.m_bFullRecompute);

    ASSERT_EQ(sTimeline.m_vecSeasonLabels.size(), 2u);
    EXPECT_EQ(sTimeline.m_vecSeasonLabels[0].m_strName, "New");
    EXPECT_FLOAT_EQ(sTimeline.m_vecSeasonLabels[0].m_fPosition, 0.5f);
    EXPECT_EQ(sTimeline.m_vecSeasonLabels[1].m_strName, "Late");

    // A later entry of one name replaces the earlier one, defaults included; unnamed entries are dropped.
    ASSERT_EQ(m_model.m_mapAtlasAdjustments.size(), 1u);
    const SAtlasAdjustment& sBark = m_model.m_mapAtlasAdjustments.at("bark");
    EXPECT_FLOAT_EQ(sBark.m_fX, 0.0f);
    EXPECT_FLOAT_EQ(sBark.m_fY, 3.0f);
    EXPECT_FLOAT_EQ(sBark.m_fScaleX, 1.0f);

    // "@@@@" reads empty as well; a file without season labels or adjustments keeps the labels and empties the
    // map; an empty label list empties the labels.
    sTimeline.m_strPlaybackFPS = "25";
    LoadSettings(m_model, "<m_sTimelineData.m_strPlaybackFPS>@@@@</m_sTimelineData.m_strPlaybackFPS>");
    EXPECT_EQ(sTimeline.m_strPlaybackFPS, "");
    EXPECT_EQ(sTimeline.m_vecSeasonLabels.size(), 2u);
    EXPECT_TRUE(m_model.m_mapAtlasAdjustments.empty());
    LoadSettings(m_model, "<SeasonLabels/>");
    EXPECT_TRUE(sTimeline.m_vecSeasonLabels.empty());
}

TEST_F(TreeModelSettingsXmlTest, ARoundTripRestoresEverythingButTheForcesSwitch)
{
    STimelineData& s = m_model.m_sTimelineData;
    s.m_bGrowth = s.m_bSeasonShowDroppedLeaves = s.m_bForces = s.m_bWind = true;
    s.m_fBranchRate = 0.25f;
    s.m_fLeafRate = 0.125f;
    s.m_fBranchRateGUI = 3.5f;
    s.m_fLeafRateGUI = 0.3f;
    s.m_uiEndFrame = 120;
    s.m_uiCurrentFrame = 17;
    s.m_fSeason = 0.4f;
    s.m_nForceIterations = 4;
    s.m_strPlaybackFPS = "24 fps";
    s.m_vecSeasonLabels = {{"Dry", 0.1f}, {"Wet", 0.9f}};
    m_model.m_eCollisionQuality = 3;
    m_model.m_bShadePruning = m_model.m_bSphericalTests = true;
    m_model.m_fResolution = 0.7f;
    m_model.m_fClusterPlaneScale = 1.3f;
    m_model.m_bComputeVertexColors = false;
    m_model.m_eComputeStyle = 1;
    m_model.m_pGrowthCurve->m_fValue = 0.625f;
    m_model.m_mapAtlasAdjustments["bark"] = {0.1f, 0.2f, 1.5f, 2.5f, 90.0f, false};
    m_model.m_mapAtlasAdjustments["leaf"] = {};
    const std::string strSaved = SavedSettingsText(m_model);

    CTreeModel read;
    std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText(strSaved);
    read.LoadXml(*pXml);
    const STimelineData& r = read.m_sTimelineData;
    EXPECT_FALSE(r.m_bForces);
    EXPECT_TRUE(r.m_bGrowth && r.m_bSeasonShowDroppedLeaves && r.m_bWind);
    EXPECT_EQ(r.m_vecSeasonLabels.size(), 2u);
    EXPECT_EQ(r.m_vecSeasonLabels[1].m_strName, "Wet");
    EXPECT_FLOAT_EQ(read.m_pGrowthCurve->m_fValue, 0.625f);
    EXPECT_EQ(read.m_mapAtlasAdjustments.size(), 2u);
    EXPECT_FLOAT_EQ(read.m_mapAtlasAdjustments.at("bark").m_fRotation, 90.0f);
    // Everything else written comes back exactly: the same model writes the same text.
    read.m_sTimelineData.m_bForces = true;
    EXPECT_EQ(SavedSettingsText(read), strSaved);
}

TEST(TimelineDataTest, CopiesOfAnOwningRecordOwnCopiesOfTheirOwn)
{
    STimelineData sShared;
    CSplineProperty growth("Growth");
    sShared.m_pGrowthCurveRef = &growth;
    const STimelineData sSharedCopy(sShared);
    EXPECT_EQ(sSharedCopy.m_pGrowthCurveRef, &growth) << "a record that does not own its curves shares them";
    EXPECT_EQ(sSharedCopy.m_vecSeasonLabels.size(), 4u);

    auto pOwner = std::make_unique<STimelineData>();
    pOwner->m_bOwnsCurves = true;
    pOwner->m_pGrowthCurveRef = new CSplineProperty("Growth");
    pOwner->m_pGrowthCurveRef->m_fValue = 0.5f;
    pOwner->m_pWindCurveRef = new CSplineProperty("Wind Strength");
    STimelineData sCopy(*pOwner);
    STimelineData sAssigned;
    sAssigned = *pOwner;
    for (const STimelineData* pCopy : {&sCopy, &sAssigned})
    {
        EXPECT_TRUE(pCopy->m_bOwnsCurves);
        ASSERT_NE(pCopy->m_pGrowthCurveRef, nullptr);
        EXPECT_NE(pCopy->m_pGrowthCurveRef, pOwner->m_pGrowthCurveRef);
        EXPECT_NE(pCopy->m_pWindCurveRef, pOwner->m_pWindCurveRef);
        EXPECT_FLOAT_EQ(pCopy->m_pGrowthCurveRef->m_fValue, 0.5f);
        EXPECT_EQ(pCopy->m_pGrowthCurveRef->GetName(), "Growth");
    }
    // Each record deletes only its own curves: the copies stay usable after the original went.
    pOwner.reset();
    EXPECT_FLOAT_EQ(sCopy.m_pGrowthCurveRef->m_fValue, 0.5f);
    sAssigned = sCopy;
    sAssigned = sSharedCopy;
    EXPECT_FALSE(sAssigned.m_bOwnsCurves);
    EXPECT_EQ(sAssigned.m_pGrowthCurveRef, &growth);
}
