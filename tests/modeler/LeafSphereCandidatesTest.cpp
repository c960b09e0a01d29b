// The leaves of a computed tree are the collision generator's sphere candidates: on the bundled tree every leaf mesh
// shown is one, at its leaf point, with a radius of 1.5 times its leaf size; without the leaf source there is none.
#include "TempFolder.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafMeshNode/LeafMeshNode.h"
#include "nodes/core/Node.h"
#include "shell/mainwindow.h"
#include "tree_window/CollisionGeneration.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Works out the expected candidates straight from the model's shown leaf meshes and then looks for
// each one among those CollectSphereCandidates returns. The tree has to be computed first, as the
// nodes of the generators are what both sides read. The comparison runs one way: an expected leaf
// that is missing fails the test, an additional candidate does not. A last call with the leaf
// source off must return nothing.
TEST(LeafSphereCandidates, EveryShownLeafMeshOfTheBundledTreeIsACandidate)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // QSettings applies the default format and path only to objects made afterwards, so both are
    // set before the main window exists; its settings then go to the temporary folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.FilePath("settings"));
    MainWindow window(false, false);
    const QString strBuildTree = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    window.LoadTreeFile(strBuildTree + "/samples/sample_tree.gvm", false, false);
    auto* pTree = dynamic_cast<CTreeWindow*>(window.GetActiveTreeDocument());
    ASSERT_NE(pTree, nullptr);
    CTreeModel& model = pTree->GetModel();
    model.ComputeSynchronously(1, false);

    std::vector<SSphereCandidate> vecExpected;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (dynamic_cast<CLeafMeshNode*>(pNode) != nullptr && pNode->IsShownWithAncestors(false))
            {
                SSphereCandidate candidate;
                // One call gives both halves of a candidate: the size is returned and the leaf
                // point is written into m_vecCentre. A leaf of size 2 gives a radius of 3.
                candidate.m_fRadius = pNode->GetLeafSize(false, false, candidate.m_vecCentre) * 1.5f;
                if (candidate.m_fRadius > 0.0f)
                    vecExpected.push_back(candidate);
            }
    // With an empty list the final comparison would be 0 == 0 and prove nothing.
    ASSERT_GT(vecExpected.size(), 10u) << "the bundled tree shows its leaf meshes";

    SCollisionGenerationSettings settings;
    // With the zones off, the empty result at the end depends on the leaf switch alone.
    settings.m_bSphereZones = false;
    const std::vector<SSphereCandidate> vecFound = CollectSphereCandidates(model, settings);
    size_t nMatched = 0;
    for (const SSphereCandidate& expected : vecExpected)
        for (const SSphereCandidate& found : vecFound)
            if ((found.m_vecCentre - expected.m_vecCentre).Length() < 1e-6f &&
                std::abs(found.m_fRadius - expected.m_fRadius) < 1e-6f)
            {
                // The break counts an expected leaf at most once, so nMatched reaches the list's
                // size only if every leaf was found.
                ++nMatched;
                break;
            }
    EXPECT_EQ(nMatched, vecExpected.size());

    settings.m_bSphereLeaves = false;
    EXPECT_TRUE(CollectSphereCandidates(model, settings).empty());
}
