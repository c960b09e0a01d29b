// A hand-drawn SubDiv node: its working record, and the raw spine laid along the drawn control points.
#include "nodes/SubDivNode/SubDivNode.h"

#include "forces/ControlPoint.h"

SSubDivHandDrawn::~SSubDivHandDrawn()
{
    for (CControlPoint* pPoint : m_vecControlPoints)
        delete pPoint;
}

void CSubDivNode::ComputeHandDrawnSpine() {}
