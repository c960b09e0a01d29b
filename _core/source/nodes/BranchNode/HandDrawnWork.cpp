#include "HandDrawnWork.h"

#include "ControlPoint.h"

SHandDrawnWork::~SHandDrawnWork()
{
    for (CControlPoint* pPoint : m_vecControlPoints)
        delete pPoint;
}
