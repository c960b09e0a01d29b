#pragma once
// The identifier of a Qt UUID in the model's own layout: the three leading fields, then the eight bytes.
#include "oxacommon/OxaGuid.h"

#include <QUuid>

inline SGuid GuidFromUuid(const QUuid& uuid)
{
    SGuid guid;
    guid.m_uiData1 = uuid.data1;
    guid.m_uiData2 = uuid.data2;
    guid.m_uiData3 = uuid.data3;
    for (int i = 0; i < 8; ++i)
        guid.m_aucData4[i] = uuid.data4[i];
    return guid;
}
