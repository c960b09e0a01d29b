// The subdivision attachment of a child to this branch's cage: still to come, it takes nothing.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchPropertyIndex.h"

int CBranchNode::ComputeSubDAttachment(const OxaVec3& /*vecStart*/, const OxaMatrix3& /*matFrame*/, float /*fRadius*/,
                                       float /*fUpper*/, float /*fLower*/, float /*fRelax*/, bool /*bRectangular*/)
{
    return 0;
}

void CBranchNode::ReleaseSubDFaces(SubDAttachment* /*pChild*/, bool /*bMark*/) {}
