// Stages of the skin pipeline that are not built yet, in their simplest form: the pipeline calls them in
// their order and under their conditions, and they leave the record as the stages before them made it.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchSkinRecord.h"

void CBranchNode::ShapeExtension(SBranchSkinRecord& /*sRecord*/, size_t /*nRing*/, float /*fShape*/, bool /*bSerial*/)
{
}

void CBranchNode::ComputeFeatureBlendSkin(SBranchSkinRecord& sRecord, int /*nLod*/)
{
    EmptySkinInPlace(sRecord.m_cSkin2);
}

void CBranchNode::ComputeFeatureTriangles(SBranchSkinRecord& sRecord, int /*nLod*/, float /*fLodAmount*/)
{
    BuildRingTriangles(sRecord);
}
