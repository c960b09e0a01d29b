/*
 * Gives the leaf-mesh node type its fixed identity and carries a single older set of wind settings
 * over into the per-type sets. The identity methods return constants and read no state. The
 * upgrade works purely on the property list it is handed: it finds properties by name and skips
 * names that are absent, so a partial list is acceptable. Frame evaluation declines every request
 * and leaves its outputs untouched.
 */
#include "LeafMeshNode.h"

#include "OxaProperty.h"
#include "SplineProperty.h"

#include <initializer_list>

CLeafMeshNode::~CLeafMeshNode() = default;

SGuid CLeafMeshNode::GetClassGuid() const
{
    return SGuid::FromWords(0x4916EF8EA094D086ull, 0x49A51339D2280393ull);
}

std::string CLeafMeshNode::GetClassName() const
{
    return "Leaf Mesh";
}

std::string CLeafMeshNode::GetDisplayName() const
{
    return "Leaf mesh";
}

SGuid CLeafMeshNode::GetTypeGuid() const
{
    return SGuid::FromWords(0x48D4F701672D2537ull, 0x9FCF9FC7DC4F08A6ull);
}

bool CLeafMeshNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/,
                                  OxaMatrix3& /*matAttachFrame*/, float& /*fDistance*/, float /*fStartPercent*/,
                                  float /*fAngle*/, float& /*fAttachRadius*/, OxaVec3& /*vecDirection*/,
                                  uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, int /*nMode*/)
{
    return false;
}

namespace
{
// Linear search in which the first property of that name wins. Null entries in the list are
// skipped, and null is returned when the name is absent, so callers test the result before using
// it.
OxaProperty* FindLeafMeshWindProperty(const std::vector<OxaProperty*>& vecProperties, const char* szName)
{
    for (OxaProperty* pProperty : vecProperties)
        if (pProperty != nullptr && pProperty->GetName() == szName)
            return pProperty;
    return nullptr;
}

// Copies a curve property into each named curve property present.
void CopyLeafMeshWindCurve(const std::vector<OxaProperty*>& vecProperties, const char* szSource,
                           std::initializer_list<const char*> lstTargets)
{
    OxaProperty* pSource = FindLeafMeshWindProperty(vecProperties, szSource);
    if (pSource == nullptr || !pSource->IsSplineProperty())
        return;
    for (const char* szTarget : lstTargets)
    {
        OxaProperty* pTarget = FindLeafMeshWindProperty(vecProperties, szTarget);
        // The IsSplineProperty tests on both sides are what make the static_casts valid, because
        // the cast itself checks nothing. The source is never assigned to itself.
        if (pTarget != nullptr && pTarget != pSource && pTarget->IsSplineProperty())
            *static_cast<CSplineProperty*>(pTarget) = *static_cast<CSplineProperty*>(pSource);
    }
}
} // namespace

void CLeafMeshNode::UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties)
{
    CopyLeafMeshWindCurve(vecProperties, "Wind:Scalar",
                          {"Wind:VFX:Weight", "Wind:Games:Weight", "Wind:Legacy UE4/Zelmo:Weight",
                           "Wind:Lumberyard:Weight"});
    CopyLeafMeshWindCurve(vecProperties, "Wind:Cross",
                          {"Wind:VFX:Cross", "Wind:Games:Cross", "Wind:Legacy UE4/Zelmo:Cross",
                           "Wind:Lumberyard:Cross"});
    OxaProperty* pGroup = FindLeafMeshWindProperty(vecProperties, "Wind:Group");
    OxaProperty* pVfxGroup = FindLeafMeshWindProperty(vecProperties, "Wind:VFX:Group");
    // The group is written only when it differs, so a target that already agrees gets no setter
    // call. Both properties must be present.
    if (pGroup != nullptr && pVfxGroup != nullptr && pGroup->GetClampedInt() != pVfxGroup->GetInt())
        pVfxGroup->SetClampedInt(pGroup->GetClampedInt());
    // The lock follows the same write-on-difference rule, and each target is optional on its own.
    if (OxaProperty* pLock = FindLeafMeshWindProperty(vecProperties, "Wind:Lock to parent"))
        for (const char* szTarget :
             {"Wind:VFX:Lock to parent", "Wind:Games:Lock to parent", "Wind:Legacy UE4/Zelmo:Lock to parent"})
            if (OxaProperty* pTarget = FindLeafMeshWindProperty(vecProperties, szTarget))
                if (pTarget->GetInt() != pLock->GetInt())
                    pTarget->SetInt(pLock->GetInt());
}
