#include "TrunkRayCast.h"

#include "forces/RayCast.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/Skin.h"

bool CastOntoTrunk(CBranchNode& trunk, const OxaVec3& p, const OxaVec3& K, float& t, OxaVec3& n)
{
    trunk.StartRayCast();
    SRayCastHit sHit;
    SSkinVertex sVertex;
    if (!trunk.m_cRayCast.CastRay(p, K, sHit, sVertex, nullptr))
        return false;
    t = Dot(sHit.m_vecPoint - p, K);
    n = sHit.m_vecNormal.Normalized();
    return true;
}

bool CastOntoTrunk(CBranchNode& trunk, const OxaVec3& p, const OxaVec3& K, float& t)
{
    OxaVec3 n;
    return CastOntoTrunk(trunk, p, K, t, n);
}
