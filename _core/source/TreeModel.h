#pragma once
// CTreeModel: the scene of one tree (generators, links, forces, collision objects, assets, wind)
// and its compute pipeline.

class CTreeModel
{
  public:
    CTreeModel() = default;
    virtual ~CTreeModel() = default;
};
