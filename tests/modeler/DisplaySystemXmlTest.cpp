// The viewport settings of the model file: what is written, what a load restores, and how a load copes with
// missing or damaged elements and with undo records.
#include "DisplaySystemTestKit.h"
#include "XmlText.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cfloat>

namespace
{
// A projection whose own section cannot be used.
class CUnreadableProjection : public CRecordingProjection
{
    public:
        using CRecordingProjection::CRecordingProjection;
        bool LoadXml(OxaXMLInterface& xml) override { return false; }
};

class DisplaySystemXml : public CDisplaySystemTest
{
    protected:
        // The view's settings as the text of a "View" element.
        static std::string SaveView(C3dDisplaySystem& view)
        {
            OxaMasterXMLInterface xml;
            xml.NewDocument("View", "");
            view.SaveXml(xml);
            return xml.SaveToString();
        }
        void LoadView(const std::string& strText)
        {
            std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText(strText);
            m_view.LoadXml(*pXml);
            EXPECT_EQ(pXml->GetElementName(), "View");
        }
        // A "View" element with the given children.
        static std::string ViewText(const std::string& strChildren) { return "<View>" + strChildren + "</View>"; }
        // Every grid and projection section present, empty.
        static std::string EmptySections()
        {
            std::string strText;
            for (const char* szName :
                 {"Grid_Upper_Left", "Grid_Lower_Left", "Grid_Upper_Right", "Grid_Lower_Right", "Projection_Upper_Left",
                  "Projection_Lower_Left", "Projection_Upper_Right", "Projection_Lower_Right"})
                strText += std::string("<") + szName + "/>";
            return strText;
        }
};
} // namespace

TEST_F(DisplaySystemXml, SavingAndLoadingRestoresKindsGridsStatesClippingAndTheCurrentViewport)
{
    CViewTestOwner otherOwner;
    C3dDisplaySystem saved(&otherOwner, &otherOwner.GetModel());
    const int anTypes[4] = {3, 0, 1, 2};
    for (int nPosition = 0; nPosition < 4; ++nPosition)
    {
        saved.ChangeProjection(nPosition, anTypes[nPosition]);
        CProjection* pProjection = saved.m_apProjections[nPosition];
        pProjection->SetExtents(OxaBox(OxaVec3(-1.0f - nPosition, -2, -3), OxaVec3(4, 5, 6.5f + nPosition)));
        pProjection->SetViewportSize(300 + nPosition, 200);
        pProjection->m_bShowBackground = nPosition != 1;
        OxaGridDef* pGrid = saved.m_apGrids[nPosition]->GetDef();
        pGrid->m_nSpacing = 5 + nPosition;
        pGrid->m_cView = SGridRect{-10.0f * (nPosition + 1), -7.0f, 12.0f, 9.5f};
    }
    saved.m_fNearClip = 0.25f;
    saved.m_fFarClip = 480.0f;
    saved.m_nCurrentViewport = 3;
    saved.m_eLayout = C3dDisplaySystem::LO_FOUR;
    const std::string strText = SaveView(saved);
    for (const char* szElement :
         {"<Near_Clip>0.25</Near_Clip>", "<Far_Clip>480</Far_Clip>", "<PT_UPPER_LEFT>3<", "<PT_LOWER_RIGHT>2<",
          "<Current_Projection>3</Current_Projection>", "<m_bShowBackground>false</m_bShowBackground>"})
        EXPECT_NE(strText.find(szElement), std::string::npos) << szElement;
    EXPECT_LT(strText.find("Projection_Types"), strText.find("Grid_Upper_Left"));
    EXPECT_LT(strText.find("Grid_Lower_Right"), strText.find("Projection_Upper_Left"));
    EXPECT_LT(strText.find("Projection_Lower_Right"), strText.find("Current_Projection"));

    m_sysApp.m_bLoading = true;
    LoadView(strText);
    EXPECT_EQ(ProjectionTypes(), (std::vector<int>{3, 0, 1, 2}));
    for (int nPosition = 0; nPosition < 4; ++nPosition)
    {
        SCOPED_TRACE(nPosition);
        CProjection* pProjection = m_view.m_apProjections[nPosition];
        EXPECT_EQ(pProjection->GetExtents().m_vecMin, OxaVec3(-1.0f - nPosition, -2, -3));
        EXPECT_EQ(pProjection->GetExtents().m_vecMax, OxaVec3(4, 5, 6.5f + nPosition));
        EXPECT_EQ(pProjection->m_uiWidth, 300u + nPosition);
        EXPECT_EQ(pProjection->m_uiHeight, 200u);
        EXPECT_FLOAT_EQ(pProjection->m_fAspectRatio, (300.0f + nPosition) / 200.0f);
        EXPECT_EQ(pProjection->m_bShowBackground, nPosition != 1);
        const OxaGridDef* pGrid = m_view.m_apGrids[nPosition]->GetDef();
        EXPECT_EQ(pGrid->m_nSpacing, 5 + nPosition);
        EXPECT_EQ(pGrid->m_cView, (SGridRect{-10.0f * (nPosition + 1), -7.0f, 12.0f, 9.5f}));
    }
    EXPECT_EQ(m_view.m_fNearClip, 0.25f);
    EXPECT_EQ(m_view.m_fFarClip, 480.0f);
    EXPECT_EQ(m_view.m_nCurrentViewport, 3);
    EXPECT_EQ(m_view.m_nSingleViewport, 3);
    EXPECT_EQ(m_view.m_eLayout, C3dDisplaySystem::LO_SINGLE); // the layout is no part of the section
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(DisplaySystemXml, MissingSectionsAreReportedOneByOneAndKeepWhatThereIs)
{
    m_view.ChangeProjection(0, 3);
    m_view.m_nCurrentViewport = 0;
    LoadView(ViewText("<Near_Clip>2</Near_Clip>"));
    EXPECT_EQ(ProjectionTypes(), (std::vector<int>{3, 2, 0, 3}));
    EXPECT_EQ(m_view.m_fNearClip, 2.0f);
    EXPECT_EQ(m_view.m_fFarClip, 100.0f);
    EXPECT_EQ(m_view.m_nCurrentViewport, 2);
    std::vector<std::string> vecExpected;
    for (const char* szName :
         {"Projection_Types", "Grid_Upper_Left", "Grid_Lower_Left", "Grid_Upper_Right", "Grid_Lower_Right",
          "Projection_Upper_Left", "Projection_Lower_Left", "Projection_Upper_Right", "Projection_Lower_Right"})
        vecExpected.push_back(std::string("<error>Test Tree - Failed to locate node '") + szName + "'\n<flush>");
    EXPECT_EQ(m_sysApp.GetPrints(), vecExpected);
}

TEST_F(DisplaySystemXml, MissingProjectionKindsTakeTheirDefaults)
{
    m_view.ChangeProjection(0, 0);
    LoadView(ViewText("<Projection_Types><PT_UPPER_RIGHT>1</PT_UPPER_RIGHT></Projection_Types>" + EmptySections()));
    EXPECT_EQ(ProjectionTypes(), (std::vector<int>{1, 2, 1, 3}));
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(DisplaySystemXml, AnUndoRecordRestoresTheStatesButNotTheKinds)
{
    m_sysApp.m_bRestoring = true;
    LoadView(ViewText("<Projection_Types><PT_UPPER_LEFT>0</PT_UPPER_LEFT><PT_LOWER_LEFT>0</PT_LOWER_LEFT>"
                      "<PT_UPPER_RIGHT>3</PT_UPPER_RIGHT><PT_LOWER_RIGHT>0</PT_LOWER_RIGHT></Projection_Types>" +
                      EmptySections()));
    EXPECT_EQ(ProjectionTypes(), (std::vector<int>{1, 2, 0, 3}));
    // A projection read without its elements has an empty box, no size and a square aspect.
    const CProjection* pProjection = m_view.m_apProjections[1];
    EXPECT_EQ(pProjection->m_boxExtents.m_vecMin, OxaVec3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(pProjection->m_boxExtents.m_vecMax, OxaVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    EXPECT_EQ(pProjection->m_uiWidth, 0u);
    EXPECT_EQ(pProjection->m_uiHeight, 0u);
    EXPECT_EQ(pProjection->m_fAspectRatio, 1.0f);
    EXPECT_TRUE(pProjection->m_bShowBackground);
}

TEST_F(DisplaySystemXml, AProjectionThatCannotReadItsSectionBecomesAPerspective)
{
    delete m_view.m_apProjections[3];
    m_view.m_apProjections[3] = new CUnreadableProjection(m_view.m_apGrids[3], m_view.m_apCameras[3], 3);
    m_sysApp.m_bRestoring = true; // the kinds stay, so the unreadable projection is asked
    LoadView(ViewText(EmptySections()));
    EXPECT_EQ(ProjectionTypes(), (std::vector<int>{1, 2, 0, 0}));
}

TEST_F(DisplaySystemXml, TheCurrentViewportIsTakenOnlyWhenItNamesAPosition)
{
    LoadView(ViewText(EmptySections() + "<Current_Projection>1</Current_Projection>"));
    EXPECT_EQ(m_view.m_nCurrentViewport, 1);
    EXPECT_EQ(m_view.m_nSingleViewport, 1);
    m_sysApp.Clear();

    for (const char* szValue : {"4", "-1", "1000000"})
    {
        m_view.m_nCurrentViewport = m_view.m_nSingleViewport = 1;
        LoadView(ViewText("<Projection_Types/>" + EmptySections() + "<Current_Projection>" + szValue +
                          "</Current_Projection>"));
        EXPECT_EQ(m_view.m_nCurrentViewport, 2) << szValue;
        EXPECT_EQ(m_view.m_nSingleViewport, 2) << szValue;
    }
    // (The empty perspective sections report their missing camera besides.)
    std::vector<std::string> vecPrints;
    for (const std::string& strPrint : m_sysApp.GetPrints())
        if (strPrint.find("Invalid current viewport") != std::string::npos)
            vecPrints.push_back(strPrint);
    ASSERT_EQ(vecPrints.size(), 3u);
    EXPECT_EQ(vecPrints[1], "<error>Test Tree - Invalid current viewport -1 in 'Current_Projection' (upper right "
                            "used)\n<flush>");
}
