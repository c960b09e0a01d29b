// Speed of the generation editor's graph layout: a random tree of 1,000 generators arranged and laid out in the
// standard and the compact style. Meaningful in an optimised build.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "TestGeneratorList.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    // The editor owns a colour pop-up, so a widget application must exist; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CNeutralSysApp sysApp;
    CSysAppScope sysAppScope(sysApp);

    constexpr int c_nGenerators = 1000;
    CTreeModel model;
    std::vector<CGenerator*> vecModelGenerators;
    vecModelGenerators.swap(model.m_vecGenerators);
    CScriptedNode templateNode("template");
    {
        CTestGeneratorList generators(model);
        std::mt19937 random(12345u);
        std::vector<CGenerator*> vecAdded{&generators.Add(templateNode, 0)};
        for (int i = 1; i < c_nGenerators; ++i)
        {
            // Parents drawn from the generators so far, most often a recent one, so the tree grows deep and wide.
            std::uniform_int_distribution<int> pick(std::max(0, i - 50), i - 1);
            CGenerator* pParent = vecAdded[static_cast<size_t>(pick(random))];
            CGenerator& child = generators.Add(templateNode, 0);
            auto* pLink = new CLink();
            pLink->SetSource(pParent);
            pLink->SetTarget(&child);
            model.m_vecLinks.push_back(pLink);
            vecAdded.push_back(&child);
        }
        {
            CGenerationEditor editor;
            editor.SetModel(&model);
            for (const bool bCompact : {false, true})
            {
                CGenerationEditor::s_bCompact = bCompact;
                constexpr int c_nRuns = 5;
                const auto start = std::chrono::steady_clock::now();
                for (int r = 0; r < c_nRuns; ++r)
                    editor.SlotArrangeGenerators();
                const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::printf("%-8s %d generators: %.3f ms per arrangement and layout, bounds %.1f x %.1f\n",
                            bCompact ? "compact" : "standard", c_nGenerators, 1000.0 * dSeconds / c_nRuns,
                            editor.m_boxGraph[2] - editor.m_boxGraph[0], editor.m_boxGraph[3] - editor.m_boxGraph[1]);
            }
        }
        for (CLink* pLink : model.m_vecLinks)
        {
            pLink->Release();
            delete pLink;
        }
        model.m_vecLinks.clear();
    }
    model.m_vecGenerators.swap(vecModelGenerators);
    return 0;
}
