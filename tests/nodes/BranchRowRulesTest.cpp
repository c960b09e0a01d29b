// Which branch rows the property pane shows, for a node in node edit mode and for its generator.
#include "BranchNodeFixture.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/UvPatchProperty.h"

#include <map>
#include <memory>
#include <string>

namespace
{
class BranchRowRules : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            m_branch.m_pNodeEditProperties = new SNodeEditPropertySet();
            // The generator's rows the rules read, by their place in the template.
            for (const int nRecord : {eBranchRecordDecoratorEnabled, eBranchRecordSpineDroopEnabled,
                                      eBranchRecordSpineStyle, eBranchRecordWindGamesWeightStyle,
                                      eBranchRecordUVMappingTilingStyle})
            {
                m_mapRows[nRecord] = std::make_unique<OxaProperty>(OxaProperty::eTypeInteger);
                m_vecGeneratorRows[static_cast<size_t>(nRecord)] = m_mapRows[nRecord].get();
            }
        }
        // Both levels take the same settings.
        void Set(int nRecord, int nValue)
        {
            SetInt(nRecord, nValue);
            m_mapRows[nRecord]->SetInt(nValue);
        }
        bool Shown(const std::string& strName, bool bGenerator)
        {
            OxaProperty row(OxaProperty::eTypeReal);
            row.SetName(strName);
            return bGenerator ? m_branch.IsGeneratorPropertyVisible(&row, m_vecGeneratorRows, false, true)
                              : m_branch.IsPropertyVisible(&row);
        }

        std::map<int, std::unique_ptr<OxaProperty>> m_mapRows;
        std::vector<OxaProperty*> m_vecGeneratorRows = std::vector<OxaProperty*>(eBranchRecordCount, nullptr);
};

struct SRowCase
{
        const char* m_pszName;
        bool m_bShown;
};
} // namespace

TEST_F(BranchRowRules, SettingsDecideTheRowsAtBothLevels)
{
    struct SCase
    {
            const char* m_pszName;
            int m_nDecorator;
            int m_nDroop;
            int m_nSpineStyle;
            int m_nWindType;
            int m_nGamesStyle;
            std::vector<SRowCase> m_vecRows;
    };
    const SCase aCases[] = {
        {"droop, match parent", 0, 1, 1, 6, 0,
         {{"Spine:Length:Absolute", false},
          {"Wind:Games:Apply", false},
          {"Wind:Legacy UE4/Zelmo:Weight", false},
          {"Decorator:Scale", true},
          {"Decorator:Position", true},
          {"Skin:Radius:Absolute", true}}},
        {"no droop", 0, 0, 1, 9, 0,
         {{"Spine:Style", false},
          {"Spine:Droop:Amount", false},
          {"Spine:Match parent:Start", false},
          {"Decorator:Scale", false},
          {"Spine:Length:Absolute", true},
          {"Wind:Legacy UE4/Zelmo:Weight", true},
          {"Wind:Games:Apply", false},
          {"Wind:VFX:Weight", false}}},
        {"droop, default style", 0, 1, 0, 7, 0,
         {{"Spine:Style", true}, {"Spine:Match parent:End", false}, {"Wind:VFX:Weight", true},
          {"Wind:Lumberyard:Weight", false}}},
        {"shell", 1, 0, 0, 8, 0,
         {{"Decorator:Scale", true},
          {"Materials:Branch", true},
          {"UV Mapping:V:Scale", true},
          {"UV Mapping:Tiling:Style", false},
          {"Lightmap:Weight", true},
          {"Spine:Length:Absolute", false},
          {"Skin:Radius:Absolute", false},
          {"Wind:Lumberyard:Weight", false}}},
        {"games weight style 2", 0, 0, 0, 6, 2,
         {{"Wind:Games:Weight:Amount", false}, {"Wind:Games:Weight:Value", false}, {"Wind:Games:Apply", true}}},
        {"games weight style 1", 0, 0, 0, 6, 1,
         {{"Wind:Games:Weight:Amount", true}, {"Wind:Games:Weight:Value", false}}},
    };
    for (const SCase& c : aCases)
    {
        Set(eBranchRecordDecoratorEnabled, c.m_nDecorator);
        Set(eBranchRecordSpineDroopEnabled, c.m_nDroop);
        Set(eBranchRecordSpineStyle, c.m_nSpineStyle);
        Set(eBranchRecordWindGamesWeightStyle, c.m_nGamesStyle);
        m_sysApp.m_nWindType = c.m_nWindType;
        for (const bool bGenerator : {false, true})
            for (const SRowCase& r : c.m_vecRows)
                EXPECT_EQ(Shown(r.m_pszName, bGenerator), r.m_bShown)
                    << c.m_pszName << (bGenerator ? " generator: " : " node: ") << r.m_pszName;
    }
}

TEST_F(BranchRowRules, LevelDifferences)
{
    // A shell's generator keeps the knockout rows; its node does not.
    Set(eBranchRecordDecoratorEnabled, 1);
    EXPECT_TRUE(Shown("Generation:Knockout:Enabled", true));
    EXPECT_FALSE(Shown("Generation:Knockout:Enabled", false));
    Set(eBranchRecordDecoratorEnabled, 0);

    // Without its own rows a node hides nothing by name; the vertex-colour rule still applies.
    delete m_branch.m_pNodeEditProperties;
    m_branch.m_pNodeEditProperties = nullptr;
    EXPECT_TRUE(Shown("Spine:Debug", false));
    EXPECT_FALSE(Shown("Spine:Debug", true));
    m_model.m_bComputeVertexColors = false;
    EXPECT_FALSE(Shown("Vertex Color:Red:Style", false));
    OxaProperty row(OxaProperty::eTypeReal);
    row.SetName("Vertex Color:Red:Style");
    EXPECT_TRUE(m_branch.IsGeneratorPropertyVisible(&row, m_vecGeneratorRows, false, true));
    EXPECT_FALSE(m_branch.IsGeneratorPropertyVisible(&row, m_vecGeneratorRows, false, false));
}

TEST_F(BranchRowRules, TilingStyleHidesThePatchColumnAndSetsEnabledStates)
{
    CUvPatchProperty patch;
    patch.SetName("Materials:Branch:Patch");
    OxaProperty tilingSeed(OxaProperty::eTypeInteger);
    tilingSeed.SetName("UV Mapping:Tiling:Seed");
    OxaProperty vScale(OxaProperty::eTypeReal);
    vScale.SetName("UV Mapping:V:Scale");
    Set(eBranchRecordUVMappingTilingStyle, 0);
    EXPECT_FALSE(m_branch.IsGeneratorPropertyVisible(&patch, m_vecGeneratorRows, false, true));
    EXPECT_TRUE(m_branch.IsGeneratorPropertyVisible(&tilingSeed, m_vecGeneratorRows, false, true));
    EXPECT_FALSE(tilingSeed.IsEnabled());
    Set(eBranchRecordUVMappingTilingStyle, 2);
    EXPECT_TRUE(m_branch.IsGeneratorPropertyVisible(&patch, m_vecGeneratorRows, false, true));
    EXPECT_TRUE(m_branch.IsGeneratorPropertyVisible(&tilingSeed, m_vecGeneratorRows, false, true));
    EXPECT_TRUE(tilingSeed.IsEnabled());
    EXPECT_TRUE(m_branch.IsGeneratorPropertyVisible(&vScale, m_vecGeneratorRows, false, true));
    EXPECT_FALSE(vScale.IsEnabled());
    // A node's tiling rows are editable only with its patch record.
    EXPECT_TRUE(m_branch.IsPropertyVisible(&tilingSeed));
    EXPECT_FALSE(tilingSeed.IsEnabled());
}
