#pragma once
// CTestDisplaySystem: a display system that stands in for the active tree window. It counts the property-pane and
// selection-display refreshes it is asked for, lists the objects handed to it, answers a scripted cursor point and
// hand-drawing state, and offers no node manipulator unless a test gives it one.
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaVector.h"

#include <string>
#include <vector>

class CTestDisplaySystem : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "TestDisplaySystem"; }

        OxaVec3 GetCursorPoint() override
        {
            ++m_nCursorPointRequests;
            return m_vecCursorPoint;
        }
        void RefreshSelectionDisplay() override { ++m_nSelectionRefreshes; }
        bool IsHandDrawingActive() override { return m_bHandDrawing; }
        void RefreshProperties() override { ++m_nPropertyRefreshes; }
        void AddDisplayObject(OxaDisplayObject* pObject) override { m_vecAdded.push_back(pObject); }
        CNodeManipulator* GetNodeManipulator() override { return m_pManipulator; }

        OxaVec3 m_vecCursorPoint = OxaVec3(0.0f, 0.0f, 0.0f);
        bool m_bHandDrawing = false;
        CNodeManipulator* m_pManipulator = nullptr; // borrowed
        int m_nCursorPointRequests = 0;
        int m_nSelectionRefreshes = 0;
        int m_nPropertyRefreshes = 0;
        std::vector<OxaDisplayObject*> m_vecAdded;
};
