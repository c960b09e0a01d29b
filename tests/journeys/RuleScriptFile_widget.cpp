// A user opens model files that carry rule scripts with File > Open: a script that doubles the trunk's length
// shows the taller tree with its rule, and a script that never ends is stopped after the program asks, the tree
// still opening as stored.
#include "JourneyFixture.h"
#include "ModelFileText.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/FrameVertex.h"
#include "scripts/RuleScript.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
// The bundled trunk (20 long) with the rule script, written into the folder.
QString WriteTrunkWithScript(const CTempFolder& folder, const char* szName, const char* szScript)
{
    const QString strSample = QFileInfo(QCoreApplication::applicationDirPath() + "/../samples/sample_trunk.gvm")
                                  .absoluteFilePath();
    QString strText = QString::fromStdString(ReadModelFileText(strSample.toStdString()));
    const QString strSection = "<RuleScript>\n\t\t<Script></Script>";
    EXPECT_TRUE(strText.contains(strSection));
    strText.replace(strSection, QString("<RuleScript>\n\t\t<Script>%1</Script>").arg(QString(szScript).toHtmlEscaped()));
    return folder.WriteFile(szName, strText.toUtf8());
}

// The top of the trunk's spine in the model.
float TrunkTop(const CTreeModel& model)
{
    const std::vector<CBranchNode*> vecTrunks = PlacedBranchNodes(FindNamedGenerator(model, "Trunk"));
    if (vecTrunks.size() != 1 || vecTrunks[0]->m_vecSpine.empty())
        return -1.0f;
    return vecTrunks[0]->m_vecSpine.back().m_vecPosition.z;
}

using RuleScriptFileJourney = CJourneyTest;
} // namespace

TEST_F(RuleScriptFileJourney, RulesOfTheFileShapeTheTreeAndAnEndlessScriptIsStopped)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());

    CTreeWindow* pStored = OpenSample("sample_trunk.gvm");
    ASSERT_NE(nullptr, pStored);
    const QImage stored = GrabView();
    SaveStep("1-stored-trunk", stored);
    EXPECT_NEAR(TrunkTop(ActiveModel()), 20.0f, 0.5f);

    const QString strDouble = WriteTrunkWithScript(
        folder, "doubled.gvm", "set_property_value(\"Trunk\", \"Spine:Length:Absolute\", rule(\"Trunk length\", 40))");
    ASSERT_NE(nullptr, OpenModelFile(strDouble));
    const QImage doubled = GrabView();
    SaveStep("2-doubled-trunk", doubled);
    CRuleScript& rules = ActiveModel().m_cRuleScript;
    EXPECT_TRUE(rules.m_setMessages.empty());
    ASSERT_NE(rules.FindPropertyByDisplayName("Rules:Trunk length"), nullptr);
    EXPECT_NEAR(TrunkTop(ActiveModel()), 40.0f, 0.8f);
    // The view frames the taller tree: its overlay (the camera's distance) reads otherwise than the stored one's.
    ASSERT_EQ(doubled.size(), stored.size());
    EXPECT_GT(CountChangedPixels(stored, doubled), 0);
    EXPECT_TRUE(m_vecBoxTexts.empty());

    // A script that never ends: the program asks, the default answer stops it, the tree opens as stored.
    const double dLimit = CRuleScript::SetRunTimeLimit(0.5);
    const QString strEndless = WriteTrunkWithScript(folder, "endless.gvm", "rule(\"a\")\nwhile true do end");
    CTreeWindow* pEndless = OpenModelFile(strEndless);
    CRuleScript::SetRunTimeLimit(dLimit);
    ASSERT_NE(nullptr, pEndless);
    SaveStep("3-endless-script-stopped", GrabWindow());
    ASSERT_EQ(m_vecBoxTexts.size(), 1u);
    EXPECT_TRUE(m_vecBoxTexts[0].contains("rule script")) << m_vecBoxTexts[0].toStdString();
    CRuleScript& endless = ActiveModel().m_cRuleScript;
    ASSERT_EQ(endless.m_setMessages.size(), 1u);
    EXPECT_EQ(endless.m_setMessages.begin()->rfind("line 2:  stopped", 0), 0u) << *endless.m_setMessages.begin();
    EXPECT_NEAR(TrunkTop(ActiveModel()), 20.0f, 0.5f);
    EXPECT_FALSE(GrabView().isNull());
}
