#include "BranchNode.h"

void CBranchNode::ComputeBranchTexCoords(SBranchSkinRecord& /*sRecord*/, const STexCoordSettings& /*sSettings*/,
                                         bool /*bStopAfterCoordinates*/, bool /*bVOnly*/)
{
}

void CBranchNode::PruneRingsNearTileBoundaries(SBranchSkinRecord& /*sRecord*/)
{
}
