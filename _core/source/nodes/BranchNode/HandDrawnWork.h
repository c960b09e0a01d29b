#pragma once
// SHandDrawnWork: the working state of a hand-drawn branch beside the node's hand-drawn record: among it the
// control-point objects that the view shows and the artist drags. Owned by the branch node; it owns those
// objects, which the tree model also lists, so the node takes them out of the model before freeing them.
#include <cstdint>
#include <vector>

class CControlPoint;

struct SHandDrawnWork
{
        SHandDrawnWork() = default;
        SHandDrawnWork(const SHandDrawnWork&) = delete;
        SHandDrawnWork& operator=(const SHandDrawnWork&) = delete;
        ~SHandDrawnWork();

        std::vector<CControlPoint*> m_vecControlPoints; // owned
        int32_t m_nWeldStartIndex = 0; // the first spine point beyond the weld ring; 0 without a weld
};
