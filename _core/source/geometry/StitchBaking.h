#pragma once
// The process-wide stitch-baking state: set while a branch mesh bakes the stitches below it into its own maps, so
// the unwrapped-map rendering of the export geometry reports its progress. CStitchBakingScope sets it and the
// nodes' baking bits for one bake and clears them on every way out.
#include <vector>

class CNode;

// Whether a stitch bake runs now. Callable from any thread.
bool IsStitchBakingActive();

class CStitchBakingScope
{
    public:
        // Raises the process-wide flag; the nodes' baking bits only once SetNodes names them.
        CStitchBakingScope();
        // Clears the nodes' bits and the process-wide flag.
        ~CStitchBakingScope();
        CStitchBakingScope(const CStitchBakingScope&) = delete;
        CStitchBakingScope& operator=(const CStitchBakingScope&) = delete;

        // Sets the baking bit (CNode::SetStitchFlag) of every listed node until ReleaseNodes or the end of the scope.
        void SetNodes(const std::vector<CNode*>& vecNodes);
        void ReleaseNodes();

    private:
        std::vector<CNode*> m_vecNodes;
};
