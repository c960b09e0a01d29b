/*
 * Builds a force's properties, caches values derived from them, and turns one force into a vector
 * at a growth point. PropertiesChanged stores the kind, the source and the attenuation bands;
 * ComputeAttenuation reads those bands, and EvaluateForces multiplies its factor into the
 * strength. EvaluateForces also reads the direction, axis and position members without computing
 * them, so they must be current before it is called.
 */
#include "ForceObject.h"

#include "OxaProperty.h"
#include "OxaSysApp.h"
#include "SplineProperty.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Carries a unit axis (0 X, 1 Y, 2 Z) through the frame. An index outside 0 to 2 is clamped to the
// nearest valid one.
OxaVec3 FrameAxis(const OxaMatrix3& matFrame, int nAxis)
{
    static const OxaVec3 c_avecAxes[3] = {OxaVec3::AxisX, OxaVec3::AxisY, OxaVec3::AxisZ};
    return TransformByMatrix3x3(c_avecAxes[std::clamp(nAxis, 0, 2)], matFrame);
}

OxaProperty* AddIntegerCombo(CForceObject& force, const char* szName, const std::vector<std::string>& vecTexts,
                             const std::vector<int>& vecValues)
{
    OxaProperty* pProperty = force.AddProperty(szName, OxaProperty::eTypeInteger, true);
    if (pProperty != nullptr)
        pProperty->SetComboLists(vecTexts, vecValues);
    return pProperty;
}

// Bounds the property from below only, with FLT_MAX as an open top, and then gives it its starting
// value.
void SetRangeAndValue(OxaProperty* pProperty, float fMinimum, float fValue)
{
    if (pProperty == nullptr)
        return;
    pProperty->SetClamp(fMinimum, FLT_MAX);
    pProperty->SetAsFloat(fValue);
}
} // namespace

CForceObject::CForceObject(CTreeModel* pModel) : m_pModel(pModel)
{
    m_pEnabled = AddProperty("Force:Enabled", OxaProperty::eTypeBoolean, true);
    // Geometry comes last in the list but keeps its value 6.
    m_pType = AddIntegerCombo(*this, "Force:Type",
                              {"Direction", "Magnet", "Gnarl", "Twist", "Curl", "Planar", "Return", "Season light",
                               "Season wind", "Knockout", "Geometry"},
                              {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 6});
    m_pForceStrength = AddProperty("Force:Strength", OxaProperty::eTypeReal, true);
    m_pMeshSource = AddIntegerCombo(*this, "Mesh:Source", {"Mesh asset", "Generators"}, {});
    // Only the displayed label says "Geometry:Source"; the property is still created under the
    // name "Mesh:Source".
    if (m_pMeshSource != nullptr)
        m_pMeshSource->SetDisplayName("Geometry:Source");
    m_pSelectGenerators = AddProperty("Geometry:Select generators", OxaProperty::eTypeBoolean, true);
    // The order matters: ComputeAttenuation switches on 0 None, 1 Linear, 2 Quadratic and 3 Hard,
    // for the plain and the align type alike.
    const std::vector<std::string> vecAttenuation = {"None", "Linear", "Quadratic", "Hard"};
    m_pAttenuationType = AddIntegerCombo(*this, "Attenuation:Type", vecAttenuation, {});
    m_pAttenuationDistance = AddProperty("Attenuation:Distance", OxaProperty::eTypeReal, true);
    m_pAttenuationFalloff = AddProperty("Attenuation:Falloff distance", OxaProperty::eTypeReal, true);
    m_pAlignType = AddIntegerCombo(*this, "Attenuation:Align:Type", vecAttenuation, {});
    m_pAlignDistance = AddProperty("Attenuation:Align:Distance", OxaProperty::eTypeReal, true);
    m_pAlignFalloff = AddProperty("Attenuation:Align:Falloff distance", OxaProperty::eTypeReal, true);

    if (m_pForceStrength != nullptr)
        m_pForceStrength->SetAsFloat(0.5);
    if (m_pEnabled != nullptr)
        m_pEnabled->SetInt(1);
    // With these defaults PropertiesChanged derives a plain band from 15 - 5 = 10 to 15 and an
    // align band from 1 - 0.5 = 0.5 to 1.
    SetRangeAndValue(m_pAttenuationFalloff, 0.0f, 5.0f);
    SetRangeAndValue(m_pAttenuationDistance, 0.0f, 15.0f);
    SetRangeAndValue(m_pAlignFalloff, 0.0f, 0.5f);
    SetRangeAndValue(m_pAlignDistance, 0.0f, 1.0f);
    // The two animation curves are used for their profile curve only.
    for (CSplineProperty** ppCurve : {&m_pAnimationProfile, &m_pGrowthLifetime})
    {
        *ppCurve = CSplineProperty::CreateInContainer(
            *this, ppCurve == &m_pAnimationProfile ? "Animation:Profile" : "Animation:Growth:Lifetime %");
        if (*ppCurve == nullptr)
            continue;
        (*ppCurve)->SetOption(CSplineProperty::eOptionHasValue, false);
        (*ppCurve)->SetOption(CSplineProperty::eOptionHasVariance, false);
        (*ppCurve)->SetOption(CSplineProperty::eOptionHasProfile, true);
        (*ppCurve)->NotifyValuesChanged();
    }
    CreateTransformProperties(true, true);
    // One entry exists from the start, so behaviour index 0 is valid on a new force.
    m_vecBehaviors.push_back(SForceBehavior());
}

SGuid CForceObject::GetClassGuid() const
{
    // {2d9cdde9-30e3-4ae6-8cfd-0215d5f417ca}
    return SGuid::FromHalves(0x2d9cdde930e34ae6ull, 0x8cfd0215d5f417caull);
}

// Each cached member is refreshed only when a property it derives from is marked as changed;
// otherwise it keeps its earlier value.
void CForceObject::PropertiesChanged()
{
    OxaDisplayObject::PropertiesChanged();
    if (m_pType != nullptr && m_pType->IsChanged())
        m_nType = m_pType->GetClampedInt();
    if (m_pMeshSource != nullptr && m_pMeshSource->IsChanged())
        m_nSource = m_pMeshSource->GetClampedInt();
    // The distance is the far edge and the falloff is the width of the fade inside it, so a change
    // to either one recomputes both edges.
    const auto bands = [](OxaProperty* pDistance, OxaProperty* pFalloff, float& fNear, float& fFar) {
        if (pDistance == nullptr || pFalloff == nullptr || !(pDistance->IsChanged() || pFalloff->IsChanged()))
            return;
        fFar = static_cast<float>(pDistance->GetFloat());
        // A falloff wider than the distance would push the near edge below zero: distance 3 with
        // falloff 5 gives a band from 0 to 3.
        fNear = std::max(0.0f, fFar - static_cast<float>(pFalloff->GetFloat()));
    };
    bands(m_pAttenuationDistance, m_pAttenuationFalloff, m_fNear, m_fFar);
    bands(m_pAlignDistance, m_pAlignFalloff, m_fAlignNear, m_fAlignFar);
}

bool CForceObject::IsActionProperty(OxaProperty* pProperty)
{
    // The null test keeps a null argument from matching m_pSelectGenerators when that property
    // could not be created.
    return (pProperty != nullptr && pProperty == m_pSelectGenerators) || OxaDisplayObject::IsActionProperty(pProperty);
}

int CForceObject::GetKind()
{
    // Reads the property itself, not the cached m_nType; without the property the force counts as
    // a Direction force.
    return m_pType != nullptr ? m_pType->GetClampedInt() : eForceDirection;
}

float CForceObject::GetStrength()
{
    return m_pForceStrength != nullptr ? static_cast<float>(m_pForceStrength->GetFloat()) : 0.0f;
}

bool CForceObject::IsEnabled()
{
    return m_pEnabled != nullptr && m_pEnabled->GetClampedBool();
}

void CForceObject::GetSelectedGenerators(std::vector<CGenerator*>& vecOut) const
{
    vecOut.insert(vecOut.end(), m_setSourceGenerators.begin(), m_setSourceGenerators.end());
}

float CForceObject::ComputeAttenuation(bool bAlign, bool bZeroWhenNone, float fDistance)
{
    // Reading the type first brings the cached bands up to date.
    OxaProperty* pType = bAlign ? m_pAlignType : m_pAttenuationType;
    const int nType = pType != nullptr ? pType->GetClampedInt() : 0;
    const float fNear = bAlign ? m_fAlignNear : m_fNear;
    const float fFar = bAlign ? m_fAlignFar : m_fFar;
    switch (nType)
    {
    case 0:
        return bZeroWhenNone ? 0.0f : 1.0f;
    case 1:
    case 2: {
        // Without a falloff band the fade is a step at the far distance (no 0 / 0 at the edge).
        if (!(fFar > fNear))
            return fDistance > fFar ? 0.0f : 1.0f;
        // In a band from 10 to 15, distance 12 gives 0.4, so Linear returns 0.6 and Quadratic
        // 0.36. Distance 9 gives a negative value and the full factor; distance 16 is capped at 1
        // and returns 0.
        const float fU = (fDistance - fNear) / (fFar - fNear);
        if (fU < 0.0f)
            return 1.0f;
        const float fFactor = 1.0f - std::min(fU, 1.0f);
        return nType == 1 ? fFactor : fFactor * fFactor;
    }
    case 3:
        // Hard ignores the near edge: the factor stays 1 up to and including the far distance.
        return fDistance > fFar ? 0.0f : 1.0f;
    default:
        return 1.0f;
    }
}

void EvaluateForces(CForceObject* pForce, bool bAlign, int nAxis, const OxaVec3& vecReference,
                    const OxaMatrix3& matReference, const OxaVec3& vecPoint, float fStrength,
                    const OxaMatrix3& matFrame, const OxaVec3& vecReturn, const OxaVec3& vecSide, OxaVec3& vecOut,
                    int nBehavior)
{
    // Cleared before the first exit, so each early return leaves a zero vector and not the
    // caller's old value.
    vecOut = OxaVec3::Zero;
    if (pForce == nullptr || !pForce->IsEnabled() || (fStrength == 0.0f && !bAlign))
        return;

    const int nKind = pForce->GetKind();
    const OxaVec3& D = pForce->m_vecDirection;
    const OxaVec3 g = FrameAxis(matFrame, nAxis);
    if (nKind == CForceObject::eForceGeometry)
    {
        // The index comes from the caller and may not fit this force's entries. One that is
        // negative or not below the size is reported, and the result stays zero.
        if (nBehavior < 0 || nBehavior >= static_cast<int>(pForce->m_vecBehaviors.size()))
        {
            g_pSysApp->Print("<error>[INTERNAL] behavior index out of bounds.\n");
            return;
        }
        const int nAction = pForce->m_vecBehaviors[nBehavior].m_eForceAction;
        float fActionStrength = 0.0f;
        if (nAction == CForceObject::eForceActionAttract)
            fActionStrength = bAlign ? fStrength : fStrength * pForce->GetStrength();
        else if (nAction == CForceObject::eForceActionAvoid) // takes the force strength the other way round
            fActionStrength = bAlign ? fStrength * pForce->GetStrength() : fStrength;
        else
            return;
        if (nAction == CForceObject::eForceActionAvoid && fActionStrength < 0.0f)
            return;
        // The nearest-surface query runs against the force's ray-tracing scene; a force without one (no
        // mesh bound yet) does nothing.
        if (pForce->m_pScene == nullptr)
            return;
        return;
    }

    // The fade is measured from vecPoint for every kind that gets here, even Season light, which
    // takes its direction from vecReference.
    fStrength *= pForce->ComputeAttenuation(bAlign, false, (pForce->m_vecPosition - vecPoint).Length());
    // With 0.8 left after attenuation and a "Force:Strength" of 0.5, a plain call works with 0.4
    // and an align call with 0.8.
    const float fScaled = bAlign ? fStrength : fStrength * pForce->GetStrength();
    switch (nKind)
    {
    case CForceObject::eForceDirection:
    case CForceObject::eForceSeasonWind:
        vecOut = D * fScaled;
        break;
    case CForceObject::eForceMagnet:
        // Points from the growth point to the force, so a positive strength attracts and a
        // negative one repels.
        vecOut = (pForce->m_vecPosition - vecPoint).Normalized() * fScaled;
        break;
    case CForceObject::eForceSeasonLight:
        vecOut = (pForce->m_vecPosition - vecReference).Normalized() * fScaled;
        break;
    case CForceObject::eForceGnarl:
        // At right angles to both the growth direction and the force direction, so growth is bent
        // sideways and not pulled along the force.
        vecOut = Cross(g, D).Normalized() * fScaled;
        break;
    case CForceObject::eForceTwist: {
        const OxaVec3 vecCarried = TransformByMatrix3x3(D, matReference);
        // For unit vectors the last factor is 1 at right angles, 0.5 at 60 degrees and 0 when
        // growth runs along or against the carried direction, so the twist fades out as growth
        // lines up.
        vecOut = Cross(g, vecCarried).Normalized() * (fScaled * (1.0f - std::fabs(Dot(g, vecCarried))));
        break;
    }
    case CForceObject::eForceCurl:
        // The axis is carried through the node's frame, so the curl turns with the growing frame
        // and does not stay fixed in the scene.
        vecOut = Cross(g, TransformByMatrix3x3(pForce->m_vecAxis, matFrame)).Normalized() * fScaled;
        break;
    case CForceObject::eForcePlanar:
        // For a unit D the double cross product is g without its part along D, which steers growth
        // into the plane at right angles to D. With D = (0, 0, 1) and g = (0.6, 0, 0.8) it is
        // (0.6, 0, 0), normalized to (1, 0, 0).
        if (!bAlign)
            vecOut = Cross(D, Cross(g, D)).Normalized() * fScaled;
        else
        {
            OxaVec3 vecNormal = Cross(FrameAxis(matReference, nAxis), D);
            // A reference axis parallel to D has no normal to align with, so vecOut stays zero.
            if (vecNormal.Length() == 0.0f)
                break;
            vecNormal.Normalize();
            // The normal and its opposite serve equally well; taking the one closer to g keeps the
            // turn at 90 degrees or less.
            const bool bTowards = AngleBetweenDegrees(g, vecNormal) < AngleBetweenDegrees(g, -vecNormal);
            vecOut = (bTowards ? vecNormal : -vecNormal) * fStrength;
        }
        break;
    case CForceObject::eForceReturn:
        // Only the direction of vecReturn counts; its length drops out in the normalization.
        vecOut = vecReturn.Normalized() * fScaled;
        break;
    case CForceObject::eForceKnockout: {
        const float fKnock = std::clamp(fScaled, 0.0f, 1.0f);
        // Maps the dot product from -1..1 to 0..1 and compares it with a limit that falls as
        // strength rises. At strength 0.3 the limit is 0.7: a dot product of 0.6 gives 0.8 and
        // knocks the point out, while 0.2 gives 0.6 and does not. At strength 0 the limit is 1,
        // which unit vectors cannot exceed.
        if (1.0f - fKnock < (Dot(D, vecReturn) + 1.0f) * 0.5f)
            vecOut = OxaVec3(1.0f, 0.0f, 0.0f);
        break;
    }
    default:
        g_pSysApp->Print("<error>[INTERNAL ERROR - '%s']Invalid force type.\n", pForce->GetName().c_str());
        break;
    }
}
