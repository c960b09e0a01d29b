#include "OctaveOffsets.h"

#include "RandomTable.h"

void FillOctaveOffsets(float* afTable, unsigned& uiCursor)
{
    // Entry k of every octave that has one is drawn before entry k + 1 of any: the table keeps its low
    // octaves when more entries are added to the fine ones.
    for (int k = 0; k < 40; ++k)
    {
        if (k < 5)
            afTable[k] = (2.0f * RandomTableDraw(uiCursor) - 1.0f);
        if (k < 10)
            afTable[5 + k] = (2.0f * RandomTableDraw(uiCursor) - 1.0f) * 0.5f;
        if (k < 20)
            afTable[15 + k] = (2.0f * RandomTableDraw(uiCursor) - 1.0f) * 0.25f;
        afTable[35 + k] = (2.0f * RandomTableDraw(uiCursor) - 1.0f) * 0.125f;
    }
}
