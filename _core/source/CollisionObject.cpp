/*
 * Gives the collision object its fixed class id, built from two 64-bit halves.
 */
#include "CollisionObject.h"

SGuid CCollisionObject::GetClassGuid() const
{
    // {46fd4ed5-642f-4fb3-8444-390f96bed466}
    return SGuid::FromHalves(0x46fd4ed5642f4fb3ull, 0x8444390f96bed466ull);
}
