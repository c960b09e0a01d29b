// Collision-object generation on a computed sample tree: the dialog's round trip through the model's settings,
// capsules breadth first from the trunk, and the leaf spheres' reduction and merging.
#include "ModalAnswers.h"
#include "ModelFolderSysApp.h"
#include "SampleTreeKit.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "model/SceneFactories.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "nodes/core/Node.h"
#include "tree_window/CollisionGeneration.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <random>

namespace
{
class CCollisionSysApp : public CModelFolderSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        CTreeWindow* m_pWindow = nullptr;
};

// The dialog's form as a test reads and fills it.
struct SDialogAnswer
{
        bool m_bAccept = true;
        std::function<void(QDialog*)> m_fnFill;
};

// The branch nodes of the trunk, branches and twigs that fit a capsule at the default fraction.
size_t FittingNodes(const CSampleTreeKit& kit)
{
    size_t nFitting = 0;
    for (const CGenerator* pGenerator : {kit.Trunk(), kit.Branches(), kit.Twigs()})
        for (CNode* pNode : pGenerator->m_vecNodes)
        {
            OxaVec3 vecStart, vecEnd;
            float fRadius = 0.0f;
            bool bKeep = false;
            nFitting += pNode->GetCollisionCapsule(0.75f, vecStart, fRadius, bKeep, vecEnd) ? 1 : 0;
        }
    return nFitting;
}

class CollisionGenerationTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_sysApp.m_pWindow = &m_window;
            m_window.AddDisplayObject(&m_window.GetModel());
        }
        void TearDown() override { m_sysApp.m_pWindow = nullptr; }

        // Runs the window's command, the dialog answered by fnFill, then OK or Cancel.
        void RunCommand(const std::function<void(QDialog*)>& fnFill, bool bAccept)
        {
            bool bSeen = false;
            WhenModalOpens<QDialog>([&](QDialog* pDialog) {
                bSeen = true;
                EXPECT_EQ(pDialog->objectName(), "CollisionObjectDialog");
                if (fnFill)
                    fnFill(pDialog);
                auto* pButtons = pDialog->findChild<QDialogButtonBox*>("buttonBox");
                pButtons->button(bAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            });
            m_window.SlotGenerateCollisionPrimitives();
            EXPECT_TRUE(bSeen);
        }
        static void SetSpin(QDialog* pDialog, const char* szName, double dValue)
        {
            pDialog->findChild<CDoubleSpinBox*>(szName)->setValue(dValue);
        }
        std::vector<std::string> ObjectNames()
        {
            std::vector<std::string> vecNames;
            for (CCollisionObject* pObject : m_window.GetModel().m_vecCollisionObjects)
                vecNames.push_back(pObject->GetName());
            return vecNames;
        }

        CCollisionSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
};

TEST_F(CollisionGenerationTest, DialogShowsTheModelsSettingsAndCancelKeepsEverything)
{
    bool bAllChecked = false;
    double dCapsules = 0.0, dCapsulePercentage = 0.0, dSpheres = 0.0, dSpherePercentage = 0.0;
    QString strTitle;
    RunCommand(
        [&](QDialog* pDialog) {
            strTitle = pDialog->windowTitle();
            bAllChecked = pDialog->findChild<QGroupBox*>("m_pwCapsules")->isChecked() &&
                          pDialog->findChild<QGroupBox*>("m_pwSpheres")->isChecked();
            for (QCheckBox* pCheck : pDialog->findChildren<QCheckBox*>())
                bAllChecked = bAllChecked && pCheck->isChecked();
            dCapsules = pDialog->findChild<CDoubleSpinBox*>("m_pwNumCapsules")->value();
            dCapsulePercentage = pDialog->findChild<CDoubleSpinBox*>("m_pwCapsulePercentage")->value();
            dSpheres = pDialog->findChild<CDoubleSpinBox*>("m_pwNumSpheres")->value();
            dSpherePercentage = pDialog->findChild<CDoubleSpinBox*>("m_pwSpherePercentage")->value();
            SetSpin(pDialog, "m_pwNumCapsules", 7.0);
        },
        false);
    EXPECT_EQ(strTitle, "Generate Collision Objects");
    EXPECT_TRUE(bAllChecked);
    EXPECT_DOUBLE_EQ(dCapsules, 3.0);
    EXPECT_DOUBLE_EQ(dCapsulePercentage, 0.75);
    EXPECT_DOUBLE_EQ(dSpheres, 3.0);
    EXPECT_DOUBLE_EQ(dSpherePercentage, 0.5);
    EXPECT_EQ(m_window.GetModel().m_sCollisionGeneration.m_nBranchCapsules, 3);
    EXPECT_TRUE(m_window.GetModel().m_vecCollisionObjects.empty());
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

TEST_F(CollisionGenerationTest, OneCapsuleGoesToTheTrunkAndSpheresAreNamedInOrder)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Twigs(), m_window.GetModel());
    kit.ShapeAsTree();
    kit.ComputeSynchronously();
    const std::string strTrunk = kit.Trunk()->GetName();
    // Four mesh forces included in the model, one beside them that is not: four sphere candidates.
    for (int i = 0; i < 5; ++i)
    {
        CForceObject* pForce = CreateForceObject(&m_window.GetModel(), 6, false);
        pForce->m_pType->SetInt(6);
        pForce->m_pIncludeInModel->SetInt(i < 4 ? 1 : 0);
        pForce->SetBoundingBox(OxaBox(OxaVec3(-1.0f, -1.0f, -1.0f), OxaVec3(1.0f, 1.0f, 1.0f)));
        pForce->SetTranslation(OxaVec3(float(i) * 10.0f, 0.0f, 0.0f));
    }

    RunCommand([](QDialog* pDialog) { SetSpin(pDialog, "m_pwNumCapsules", 1.0); }, true);
    std::vector<std::string> vecNames = ObjectNames();
    ASSERT_EQ(vecNames.size(), 4u);
    EXPECT_EQ(vecNames[0], strTrunk + " Capsule 1");
    EXPECT_EQ(vecNames[1], "Leaf Sphere 1");
    EXPECT_EQ(vecNames[3], "Leaf Sphere 3");
    EXPECT_EQ(m_window.GetModel().m_sCollisionGeneration.m_nBranchCapsules, 1);
    OxaVec3 vecCentre, vecEnd;
    float fRadius = 0.0f;
    bool bCapsule = false;
    std::string strUserData;
    m_window.GetModel().m_vecCollisionObjects[0]->GetPrimitive(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
    EXPECT_TRUE(bCapsule);
    EXPECT_GT(fRadius, 0.0f);
    for (CCollisionObject* pObject : m_window.GetModel().m_vecCollisionObjects)
        EXPECT_NE(std::find(m_window.m_DisplaySystem.m_vecDisplayObjects.begin(),
                            m_window.m_DisplaySystem.m_vecDisplayObjects.end(), pObject),
                  m_window.m_DisplaySystem.m_vecDisplayObjects.end());
    size_t nCreated = 0;
    for (const auto& step : m_sysApp.GetUndoSteps())
        nCreated += step.m_strDescription == "generate collision objects" && step.m_bFlag ? 1 : 0;
    EXPECT_EQ(nCreated, 4u);

    // A second run clears the first run's objects, each with its undo step; every branch node that fits one
    // gets a capsule when more are asked for than there are, numbered across generators.
    m_sysApp.Clear();
    RunCommand([](QDialog* pDialog) { SetSpin(pDialog, "m_pwNumCapsules", 1000.0); }, true);
    vecNames = ObjectNames();
    ASSERT_GT(vecNames.size(), 5u);
    EXPECT_EQ(vecNames[0], strTrunk + " Capsule 1");
    const size_t nCapsules = vecNames.size() - 3;
    EXPECT_EQ(nCapsules, FittingNodes(kit));
    EXPECT_EQ(vecNames[nCapsules - 1].substr(vecNames[nCapsules - 1].size() - 11),
              " Capsule " + std::to_string(nCapsules));
    size_t nCleared = 0;
    for (const auto& step : m_sysApp.GetUndoSteps())
        nCleared += step.m_strDescription == "generate collision primitives" && !step.m_bFlag ? 1 : 0;
    EXPECT_EQ(nCleared, 4u);

    // With no sphere source checked, no sphere.
    RunCommand(
        [](QDialog* pDialog) {
            for (const char* szName : {"m_pwLeaves", "m_pwForces", "m_pwZones"})
                pDialog->findChild<QCheckBox*>(szName)->setChecked(false);
        },
        true);
    EXPECT_EQ(ObjectNames().size(), nCapsules);
}

TEST_F(CollisionGenerationTest, HiddenNodesGiveNoCandidates)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Twigs(), m_window.GetModel());
    kit.ShapeAsTree();
    kit.ComputeSynchronously();
    // Leaf candidates of a branch tree are the leaves only.
    SCollisionGenerationSettings settings;
    EXPECT_TRUE(CollectSphereCandidates(m_window.GetModel(), settings).empty());
    // The walk reaches every node below a hidden one; a hidden node stays out of the capsules too.
    CNode* pBranch = kit.Branches()->m_vecNodes.front();
    pBranch->SetHidden(true);
    settings.m_nBranchCapsules = 1000;
    settings.m_bSpheres = false;
    GenerateCollisionObjects(m_window.GetModel(), settings, m_window);
    const size_t nFitting = FittingNodes(kit);
    EXPECT_EQ(m_window.GetModel().m_vecCollisionObjects.size(), nFitting);
    // The twigs of the other branches were reached.
    EXPECT_GT(nFitting, 1u + kit.Branches()->m_vecNodes.size());
}

std::vector<SSphereCandidate> Candidates(int n)
{
    std::vector<SSphereCandidate> vecCandidates;
    for (int i = 0; i < n; ++i)
        vecCandidates.push_back({OxaVec3(float(i) * 3.0f, 0.0f, 0.0f), 0.1f * float(i + 1)});
    return vecCandidates;
}

TEST(SphereCandidates, ReductionKeepsTheLargestAndMergingReachesTheCount)
{
    struct SCase
    {
            int m_nSpheres;
            float m_fPercentage;
            size_t m_nKept;
    };
    for (const SCase& c : {SCase{3, 0.5f, 3}, SCase{1, 1.0f, 5}, SCase{12, 0.5f, 10}})
    {
        std::vector<SSphereCandidate> vecCandidates = Candidates(10);
        ReduceSphereCandidates(vecCandidates, c.m_nSpheres, c.m_fPercentage);
        ASSERT_EQ(vecCandidates.size(), c.m_nKept) << c.m_nSpheres;
        if (c.m_nKept < 10)
        {
            EXPECT_FLOAT_EQ(vecCandidates.front().m_fRadius, 1.0f);
        }
        MergeSphereCandidates(vecCandidates, c.m_nSpheres);
        EXPECT_EQ(vecCandidates.size(), std::min<size_t>(c.m_nKept, size_t(c.m_nSpheres)));
    }

    // Equal centres merge to the mean radius, at the same centre.
    std::vector<SSphereCandidate> vecSame = {{OxaVec3(1.0f, 2.0f, 3.0f), 1.0f}, {OxaVec3(1.0f, 2.0f, 3.0f), 3.0f}};
    MergeSphereCandidates(vecSame, 1);
    ASSERT_EQ(vecSame.size(), 1u);
    EXPECT_FLOAT_EQ(vecSame[0].m_fRadius, 2.0f);
    EXPECT_FLOAT_EQ(vecSame[0].m_vecCentre.y, 2.0f);

    // Two apart: one sphere that just encloses both.
    std::vector<SSphereCandidate> vecApart = {{OxaVec3(0.0f, 0.0f, 0.0f), 1.0f}, {OxaVec3(10.0f, 0.0f, 0.0f), 2.0f}};
    MergeSphereCandidates(vecApart, 1);
    EXPECT_FLOAT_EQ(vecApart[0].m_fRadius, 6.5f);
    EXPECT_FLOAT_EQ(vecApart[0].m_vecCentre.x, 5.5f);
}

// The search over all pairs, as the merge is defined: the first pair of the smallest cost in i, then j order.
void MergeByFullScan(std::vector<SSphereCandidate>& c, size_t nTarget)
{
    while (c.size() > nTarget)
    {
        size_t iBest = 0, jBest = 1;
        float fBest = 0.0f;
        bool bFound = false;
        for (size_t i = 0; i < c.size(); ++i)
            for (size_t j = i + 1; j < c.size(); ++j)
            {
                const OxaVec3 d = c[i].m_vecCentre - c[j].m_vecCentre;
                const float fCost = d.x * d.x + d.y * d.y + d.z * d.z - (c[i].m_fRadius + c[j].m_fRadius);
                if (!bFound || fCost < fBest)
                {
                    bFound = true;
                    fBest = fCost;
                    iBest = i;
                    jBest = j;
                }
            }
        const OxaVec3 vecDelta = c[jBest].m_vecCentre - c[iBest].m_vecCentre;
        const float d = vecDelta.Length();
        const OxaVec3 u = d > 0.0f ? vecDelta / d : OxaVec3(0.0f, 0.0f, 0.0f);
        SSphereCandidate merged;
        merged.m_fRadius = (c[iBest].m_fRadius + c[jBest].m_fRadius + d) * 0.5f;
        merged.m_vecCentre =
            (c[iBest].m_vecCentre + c[jBest].m_vecCentre + u * (c[jBest].m_fRadius - c[iBest].m_fRadius)) * 0.5f;
        c[iBest] = merged;
        c.erase(c.begin() + std::ptrdiff_t(jBest));
    }
}

TEST(SphereCandidates, FastMergeGivesTheFullScansResult)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-5.0f, 5.0f);
    std::uniform_real_distribution<float> radius(0.05f, 1.0f);
    std::uniform_int_distribution<int> grid(0, 3);
    for (int nRun = 0; nRun < 6; ++nRun)
    {
        std::vector<SSphereCandidate> vecCandidates;
        for (int i = 0; i < 120; ++i)
        {
            // Every other run on a coarse grid with equal radii: many ties.
            SSphereCandidate candidate;
            if (nRun % 2 == 0)
            {
                candidate.m_vecCentre = OxaVec3(position(random), position(random), position(random));
                candidate.m_fRadius = radius(random);
            }
            else
            {
                candidate.m_vecCentre = OxaVec3(float(grid(random)), float(grid(random)), 0.0f);
                candidate.m_fRadius = 0.5f;
            }
            vecCandidates.push_back(candidate);
        }
        std::vector<SSphereCandidate> vecReference = vecCandidates;
        MergeByFullScan(vecReference, 4);
        MergeSphereCandidates(vecCandidates, 4);
        ASSERT_EQ(vecCandidates.size(), vecReference.size());
        for (size_t i = 0; i < vecReference.size(); ++i)
        {
            EXPECT_EQ(vecCandidates[i].m_fRadius, vecReference[i].m_fRadius) << nRun << " " << i;
            EXPECT_EQ(vecCandidates[i].m_vecCentre.x, vecReference[i].m_vecCentre.x) << nRun << " " << i;
        }
    }
}
} // namespace
