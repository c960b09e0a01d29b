// The budget of one computation of a tree: nodes charged before they are made, skin vertices as skins take
// them, one error naming the generator, and nothing made past it. The limits are lowered for the tests, so
// that no test makes what the real budget holds.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/ComputeBudget.h"
#include "model/TreeModel.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
class ComputeBudgetTest : public CRecordingSysAppTest
{
    protected:
        ~ComputeBudgetTest() override { CComputeBudget::SetLimits(0, 0); }

        size_t NodesOf(const CGenerator* pGenerator) const { return pGenerator->m_vecNodes.size(); }
        size_t CountPrints(const std::string& strPart) const
        {
            size_t n = 0;
            for (const std::string& strPrint : m_sysApp.GetPrints())
                n += strPrint.find(strPart) != std::string::npos ? 1 : 0;
            return n;
        }
};
} // namespace

TEST_F(ComputeBudgetTest, NodesPastTheBudgetAreNotMadeAndTheGeneratorIsNamedOnce)
{
    // The small tree: root and trunk, 4 branches, 4 twigs on each, leaves on the twigs.
    CSampleTreeKit kit(SSampleTreeRecipe::Small());
    kit.Twigs()->SetName("Twigs");
    kit.ComputeSynchronously();
    const CComputeBudget& budget = kit.Model().m_cComputeBudget;
    ASSERT_FALSE(budget.IsExceeded()) << budget.GetErrorText();
    // Every node made below the root.
    EXPECT_EQ(budget.GetChargedNodes(),
              NodesOf(kit.Trunk()) + NodesOf(kit.Branches()) + NodesOf(kit.Twigs()) + NodesOf(kit.Leaves()));
    const size_t nLeaves = NodesOf(kit.Leaves());
    EXPECT_GT(nLeaves, 0u);
    EXPECT_GT(budget.GetChargedVertices(), 0u);
    EXPECT_EQ(budget.GetErrorText(), "");

    // Room for the trunk's branches and two branches' twigs: the third branch's twigs are refused, and with
    // them every later request; no leaf is made.
    CComputeBudget::SetLimits(1 + 4 + 4 + 4, 0);
    CSampleTreeKit small(SSampleTreeRecipe::Small());
    small.Twigs()->SetName("Twigs");
    m_sysApp.Clear();
    small.ComputeSynchronously();
    const CComputeBudget& limited = small.Model().m_cComputeBudget;
    ASSERT_TRUE(limited.IsExceeded());
    const std::string strError =
        "Generator 'Twigs' asks for more nodes than a tree may have (13); the computation stopped and the nodes were "
        "not made.";
    EXPECT_EQ(limited.GetErrorText(), strError);
    EXPECT_EQ(CountPrints("<error>" + strError + "\n"), 1u) << m_sysApp.GetPrintedText();
    EXPECT_EQ(limited.GetChargedNodes(), 13u);
    EXPECT_EQ(NodesOf(small.Branches()), 4u);
    EXPECT_EQ(NodesOf(small.Twigs()), 8u);
    EXPECT_EQ(NodesOf(small.Leaves()), 0u);

    // The next computation starts with the whole budget again.
    CComputeBudget::SetLimits(0, 0);
    small.ComputeSynchronously();
    EXPECT_FALSE(limited.IsExceeded()) << limited.GetErrorText();
    EXPECT_EQ(NodesOf(small.Leaves()), nLeaves);
}

TEST_F(ComputeBudgetTest, VerticesPastTheBudgetStopTheGeometryOfTheGeneratorThatMadeThem)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Small());
    kit.ComputeSynchronously();
    const uint64_t nVertices = kit.Model().m_cComputeBudget.GetChargedVertices();
    ASSERT_GT(nVertices, 0u);

    // Room for less than the whole tree's skins: the first generator whose skins pass it is named.
    CComputeBudget::SetLimits(0, nVertices / 2);
    CSampleTreeKit limited(SSampleTreeRecipe::Small());
    limited.Leaves()->SetName("Foliage");
    m_sysApp.Clear();
    limited.ComputeSynchronously();
    const CComputeBudget& budget = limited.Model().m_cComputeBudget;
    ASSERT_TRUE(budget.IsExceeded());
    EXPECT_NE(budget.GetErrorText().find("makes more vertices than a tree may have (" + std::to_string(nVertices / 2) +
                                         "); the computation stopped and no more geometry was computed."),
              std::string::npos)
        << budget.GetErrorText();
    EXPECT_EQ(CountPrints("more vertices than a tree may have"), 1u) << m_sysApp.GetPrintedText();
    EXPECT_LE(budget.GetChargedVertices(), nVertices / 2);
}
