#include "forces/CollisionObject.h"

#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"

SGuid CCollisionObject::GetClassGuid() const
{
    // {46fd4ed5-642f-4fb3-8444-390f96bed466}
    return SGuid::FromHalves(0x46fd4ed5642f4fb3ull, 0x8444390f96bed466ull);
}

void CCollisionObject::GetPrimitive(OxaVec3& vecCentre, float& fRadius, bool& bCapsule, OxaVec3& vecEnd,
                                    std::string& strUserData)
{
    // The factory gives every object these rows; an object without them reads as a point sphere.
    OxaProperty* pType = FindProperty("Collision object:Type");
    OxaProperty* pRadius = FindProperty("Collision object:Radius");
    OxaProperty* pHeight = FindProperty("Collision object:Height");
    OxaProperty* pUserData = FindProperty("Collision object:User data");
    fRadius = pRadius != nullptr ? static_cast<float>(pRadius->GetFloat()) : 0.0f;
    strUserData = pUserData != nullptr ? pUserData->GetString() : std::string();
    bCapsule = pType != nullptr && pType->GetClampedInt() == 1;
    OxaMatrix4 matLocal; // stays the identity for an object without a local matrix
    GetMatrix(matLocal);
    vecCentre = OxaVec3(matLocal.m[12], matLocal.m[13], matLocal.m[14]);
    if (!bCapsule)
        return;
    const float fHeight = pHeight != nullptr ? static_cast<float>(pHeight->GetFloat()) : 0.0f;
    vecEnd = vecCentre + OxaVec3(matLocal.m[8], matLocal.m[9], matLocal.m[10]) * fHeight;
}

void CCollisionObject::Scale(float fFactor)
{
    for (const char* szName : {"Collision object:Radius", "Collision object:Height"})
        if (OxaProperty* pProperty = FindProperty(szName))
            pProperty->SetAsFloat(pProperty->GetFloat() * static_cast<double>(fFactor));
    SetTranslation(GetTranslation() * fFactor);
}
