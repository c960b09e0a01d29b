#pragma once
// A hand-drawn spine's control points made as an owner node makes them: one point per record point, named
// "cp.%d", placed with SetPosition (rest position = the position), handed to the tree model, then given their
// roles (main point every third index) and links. The test owns the points; Release takes them out of the model
// and the active view first.
#include "forces/ControlPoint.h"
#include "oxacommon/OxaDisplaySystem.h"

#include <memory>
#include <vector>

class CNode;
class CTreeModel;

// The smallest active view: the model lists control points only while a view shows them.
class CControlPointView : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "ControlPointView"; }
};

class CControlPointSequence
{
    public:
        // vecPositions.size() must be 3k + 1. Without a model (or an active view) the points are not listed.
        CControlPointSequence(CNode* pOwner, CTreeModel* pModel, const std::vector<OxaVec3>& vecPositions);
        ~CControlPointSequence();
        CControlPointSequence(const CControlPointSequence&) = delete;
        CControlPointSequence& operator=(const CControlPointSequence&) = delete;

        CControlPoint& operator[](size_t nIndex) { return *m_vecPoints[nIndex]; }
        size_t size() const { return m_vecPoints.size(); }
        void Release();

    private:
        CTreeModel* m_pModel;
        std::vector<std::unique_ptr<CControlPoint>> m_vecPoints;
};
