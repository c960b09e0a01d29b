#pragma once
// A stitch node for the stitch tests: made for a generator, linked below a parent node, its value slots
// holding the defaults of the stitch's property template.
#include "generators/Generator.h"
#include "nodes/StitchNode/StitchNode.h"

#include <vector>

inline CStitchNode* AddDefaultStitch(CGenerator* pGenerator, CNode* pParent)
{
    auto* pStitch = new CStitchNode;
    pStitch->SetGenerator(pGenerator);
    pStitch->BuildPropertyTemplate();
    const std::vector<SPropertyRecord>& vecRecords = pStitch->GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size(); ++i)
        pStitch->m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
    pGenerator->AddNode(pStitch);
    pParent->AddChild(pStitch);
    return pStitch;
}
