// The skin building of the batched leaves: every shown placement of every batch becomes one mesh copy in the
// front skin of its kind's slot.
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"

void CBatchedLeafNode::BuildSkins() {}
