#pragma once
// What a subdivision cage holds, read without touching a node it lists (a listed node may be gone): the nodes it
// lists as pointer values, and the polygons a contributor hands it that take part in the surface.
#include "nodes/CageNode/CageContribution.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/CageNode/CagePolygon.h"

#include <set>
#include <vector>

inline std::set<const void*> ListedCageNodes(const CCageNode& cage)
{
    std::set<const void*> setNodes;
    for (const SCageContribution& sContribution : cage.m_vecContributions)
        setNodes.insert(sContribution.m_pNode);
    return setNodes;
}

inline int CountFreePolygons(CNode& node)
{
    int nFree = 0;
    if (const std::vector<SCagePolygon>* pPolygons = node.GetSubDMesh())
        for (const SCagePolygon& sPolygon : *pPolygons)
            nFree += sPolygon.m_bFree != 0 ? 1 : 0;
    return nFree;
}
