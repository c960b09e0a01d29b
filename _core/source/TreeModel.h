#pragma once
// CTreeModel: the scene of one tree (generators, links, forces, collision objects, assets, wind)
// and its compute pipeline.
#include "Assets.h"

class CTreeModel
{
    public:
        CTreeModel() = default;
        virtual ~CTreeModel() = default;

        // The asset library of this tree.
        CAssets& GetAssets() { return m_cAssets; }

    private:
        CAssets m_cAssets{this};
};
