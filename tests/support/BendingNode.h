#pragma once
// CBendingNode: a scripted node with a straight bendable spine from (0, 0, 0) to (m_fLength, 0, 0) that records
// the bend and twist steps the manipulator's bend tool gives it. The spine parameter near a ray is the ray
// origin's x over the length, which is exact for views that look along +Y.
#include "ScriptedNode.h"

#include <vector>

class CBendingNode : public CScriptedNode
{
    public:
        struct SBend
        {
                OxaVec3 vecTarget;
                OxaVec3 vecPlanePoint;
                bool bFirst;
                bool bStretch;
                float fStart;
                float fEnd;
                float fCurvature;
        };
        struct STwist
        {
                bool bFirst;
                float fStart;
                float fEnd;
                float fAmount;
        };
        CBendingNode() : CScriptedNode("bending")
        {
            SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
        }
        bool CanBend() const override { return true; }
        bool GetBendSpinePoint(float fPosition, float fOffset, OxaVec3& vecPoint) const override
        {
            vecPoint = OxaVec3(m_fLength * fPosition + 0.5f * fOffset, 0.0f, 0.0f);
            return true;
        }
        float GetBendParameterNearRay(const OxaVec3& vecOrigin, const OxaVec3& /*vecDirection*/) const override
        {
            return vecOrigin.x / m_fLength;
        }
        void GetBendRangePoints(float fStart, float fEnd, std::vector<OxaVec3>& vecPoints) const override
        {
            vecPoints = {OxaVec3(m_fLength * fStart, 0.0f, 0.0f), OxaVec3(m_fLength * fEnd, 0.0f, 0.0f)};
        }
        void ApplyBend(const OxaVec3& vecTarget, const OxaVec3& vecPlanePoint, bool bFirstStep, bool bStretch,
                       float fRangeStart, float fRangeEnd, float fCurvature) override
        {
            m_vecBends.push_back({vecTarget, vecPlanePoint, bFirstStep, bStretch, fRangeStart, fRangeEnd, fCurvature});
        }
        void ApplyTwist(bool bFirstStep, float fRangeStart, float fRangeEnd, float fAmount, float /*fCurvature*/) override
        {
            m_vecTwists.push_back({bFirstStep, fRangeStart, fRangeEnd, fAmount});
        }
        float m_fLength = 10.0f;
        std::vector<SBend> m_vecBends;
        std::vector<STwist> m_vecTwists;
};
