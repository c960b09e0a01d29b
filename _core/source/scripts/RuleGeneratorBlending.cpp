// The rule functions that act on whole generators: lerp_generator_to_generator blends every property of the
// targets between a source and a destination generator, randomize re-seeds generators from a script value.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"
#include "scripts/RuleScript.h"
#include "scripts/RuleScriptArguments.h"

#include <bit>
#include <cmath>

namespace RuleGeneratorBlending
{
using namespace RuleScriptArguments;

const char* const c_szLerpUsage =
    "lerp_generator_to_generator usage: lerp_generator_to_generator(target_generator_name<string>, "
    "source_generator_name<string>, destination_generator_name<string>, percent<float>)";
const char* const c_szRandomizeUsage =
    "randomize usage: randomize(generator_name<string>, seed<int>, descendants<bool>)";

// The one object of a name; warns (with the role's texts) and answers null for none or several.
OxaDisplayObject* FindSingleObject(CRuleScript& script, const std::string& strName, const char* szRole)
{
    // FindObjectsByName warns on its own when nothing matches, so a missing object leads to two
    // warnings, the second one naming the role.
    std::vector<OxaDisplayObject*> vecObjects;
    if (!script.FindObjectsByName(strName, vecObjects))
    {
        script.Warn("Could not find %s object '%s'", szRole, strName.c_str());
        return nullptr;
    }
    // The name can be a search pattern, so several hits are possible. Taking the first would make
    // the blend depend on list order, so it is refused.
    if (vecObjects.size() > 1)
    {
        script.Warn("More than one %s object named '%s' discovered", szRole, strName.c_str());
        return nullptr;
    }
    return vecObjects.front();
}

// Reads the 32-bit value word as the bit pattern of a float. This is meaningful only for real
// properties; an integer's word has to be cast to int instead.
float StoredFloat(const OxaProperty& property)
{
    return std::bit_cast<float>(property.GetValueWord());
}

// One number part of a curve property: stored with the change notification when the blend differs.
void BlendCurveNumber(CSplineProperty& target, float fSource, float fDestination, float fPercent,
                      float CSplineProperty::* pPart)
{
    // When the target already equals both ends, there is nothing to blend and no notification is
    // sent.
    if (target.*pPart == fSource && target.*pPart == fDestination)
        return;
    // From 2 to 6 at 0.25 gives 3. The percent is a fraction and is not limited, so 1.5 runs past
    // the destination to 8.
    const float fValue = fSource + (fDestination - fSource) * fPercent;
    // NaN compares unequal to everything, so without its own test it would pass as a change and be
    // stored.
    if (std::isnan(fValue) || fValue == target.*pPart)
        return;
    // The value is written before the notification, so whoever reacts to it reads the new number.
    target.*pPart = fValue;
    target.NotifyValuesChanged();
}

// The source's options decide which parts are blended. Each part is handled on its own, so a
// mismatch in the parent curves doesn't stop the profile or the variance.
void BlendCurveProperty(CRuleScript& script, CSplineProperty& target, CSplineProperty& source,
                        CSplineProperty& destination, float fPercent)
{
    if (source.HasOption(CSplineProperty::eOptionHasValue))
        BlendCurveNumber(target, source.m_fValue, destination.m_fValue, fPercent, &CSplineProperty::m_fValue);
    if (source.HasOption(CSplineProperty::eOptionHasParentCurves))
    {
        // Curves are paired by level, so all three properties need the same number of them.
        // Otherwise an index would run past the shorter list; the target's parent curves then stay
        // as they are.
        const size_t nLevels = target.m_vecParentSplines.size();
        if (source.m_vecParentSplines.size() == nLevels && destination.m_vecParentSplines.size() == nLevels)
            for (size_t i = 0; i < nLevels; ++i)
                target.m_vecParentSplines[i].Lerp(source.m_vecParentSplines[i], destination.m_vecParentSplines[i],
                                                  fPercent);
        else
            script.Warn("Parent curve count mismatch");
    }
    if (source.HasOption(CSplineProperty::eOptionHasProfile))
    {
        // All three profile pointers are dereferenced below, so each property gets its curve
        // first. This means that the source and destination can be given a profile curve here too.
        for (CSplineProperty* pCurve : {&target, &source, &destination})
            pCurve->AllocateProfileSpline();
        target.GetProfileSpline()->Lerp(*source.GetProfileSpline(), *destination.GetProfileSpline(), fPercent);
    }
    if (source.HasOption(CSplineProperty::eOptionHasVariance))
        BlendCurveNumber(target, source.m_fVariance, destination.m_fVariance, fPercent,
                         &CSplineProperty::m_fVariance);
}

// Property i of the target from property i of the source and of the destination.
void BlendProperty(CRuleScript& script, OxaProperty& target, OxaProperty& source, OxaProperty& destination,
                   float fPercent)
{
    // Seed properties are left alone, so a blended target keeps its own random variation. The
    // match is case-sensitive and finds "Seed" anywhere in the name.
    if (target.GetName().find("Seed") != std::string::npos)
        return;
    if (target.IsSplineProperty())
    {
        // Must come before the casts: the static_cast is valid only for properties that really are
        // curve properties.
        if (!source.IsSplineProperty() || !destination.IsSplineProperty())
            script.Warn("Property type mismatch");
        else
            BlendCurveProperty(script, static_cast<CSplineProperty&>(target), static_cast<CSplineProperty&>(source),
                               static_cast<CSplineProperty&>(destination), fPercent);
        return;
    }
    switch (target.GetType())
    {
        case OxaProperty::eTypeReal:
        {
            const float fSource = StoredFloat(source);
            // The same linear blend as for curve numbers, and again without a limit on the
            // percent.
            const float fValue = fSource + (StoredFloat(destination) - fSource) * fPercent;
            if (!std::isnan(fValue) && fValue != StoredFloat(target))
                target.SetAsFloat(fValue);
            break;
        }
        case OxaProperty::eTypeInteger:
        {
            // The value word is unsigned, so it is cast to int first to recover negative numbers
            // before the conversion to float.
            const float fSource = static_cast<float>(static_cast<int>(source.GetValueWord()));
            const float fDestination = static_cast<float>(static_cast<int>(destination.GetValueWord()));
            // The blend is rounded to a whole number, halves away from zero: 3 to 6 at 0.5 gives
            // 4.5 and so 5, while -3 to -4 at 0.5 gives -4.
            const int64_t nValue = RoundHalfAway(fSource + (fDestination - fSource) * fPercent);
            if (nValue != static_cast<int>(target.GetValueWord()))
                target.SetInt(target.ClampToIntegerRange(nValue));
            break;
        }
        case OxaProperty::eTypeBoolean:
        {
            // A boolean has no middle value, so it switches: above 0.5 it takes the destination,
            // and at exactly 0.5 it is still the source.
            const uint32_t uiValue = fPercent > 0.5f ? destination.GetValueWord() : source.GetValueWord();
            if (uiValue != target.GetValueWord())
                target.SetInt(static_cast<int>(uiValue));
            break;
        }
        // Strings, file names and other kinds are not blended and keep the target's value.
        default:
            break;
    }
}
} // namespace RuleGeneratorBlending

// The target name may match several objects, and each is blended from the same pair. Source and
// destination must each be a single object.
int CRuleScript::LuaLerpGeneratorToGenerator(lua_State* pState)
{
    namespace Blending = RuleGeneratorBlending;
    namespace Args = RuleScriptArguments;
    if (lua_gettop(pState) != 4 || !Args::IsText(pState, 1) || !Args::IsText(pState, 2) ||
        !Args::IsText(pState, 3) || lua_isnumber(pState, 4) == 0)
        RaiseUsage(pState, Blending::c_szLerpUsage);
    CRuleScript* pScript = FromLua(pState);
    if (pScript->m_bCompiling)
        return 0;
    const std::string strTarget = Args::ToText(pState, 1);
    const float fPercent = Args::ToFloat(lua_tonumber(pState, 4));
    std::vector<OxaDisplayObject*> vecTargets;
    if (!pScript->FindObjectsByName(strTarget, vecTargets))
    {
        pScript->Warn("Could not find target object '%s'", strTarget.c_str());
        return 0;
    }
    OxaDisplayObject* pSource = Blending::FindSingleObject(*pScript, Args::ToText(pState, 2), "source");
    if (pSource == nullptr)
        return 0;
    OxaDisplayObject* pDestination = Blending::FindSingleObject(*pScript, Args::ToText(pState, 3), "destination");
    if (pDestination == nullptr)
        return 0;
    for (OxaDisplayObject* pTarget : vecTargets)
    {
        const int nCount = pTarget->GetPropertyCount();
        // Properties are paired by index alone, so the counts must agree before any index is used.
        // A target that doesn't fit is skipped and the others are still blended.
        if (nCount != pSource->GetPropertyCount() || nCount != pDestination->GetPropertyCount())
        {
            pScript->Warn("Property count mismatch");
            continue;
        }
        for (int i = 0; i < nCount; ++i)
            Blending::BlendProperty(*pScript, *pTarget->GetProperty(i), *pSource->GetProperty(i),
                                    *pDestination->GetProperty(i), fPercent);
    }
    return 0;
}

int CRuleScript::LuaRandomize(lua_State* pState)
{
    namespace Args = RuleScriptArguments;
    if (lua_gettop(pState) != 3 || !Args::IsText(pState, 1) || lua_isnumber(pState, 2) == 0 ||
        !lua_isboolean(pState, 3))
        RaiseUsage(pState, RuleGeneratorBlending::c_szRandomizeUsage);
    CRuleScript* pScript = FromLua(pState);
    // The seed is rounded before it is tested, so 0.4 counts as 0. A negative seed is valid: -1
    // becomes 4294967295 when it is cut to unsigned 32 bits below.
    const int64_t nSeed = Args::RoundHalfAway(lua_tonumber(pState, 2));
    // A seed of 0 leaves all seeds as they are, which lets a rule value switch the function off.
    if (nSeed == 0 || pScript->m_bCompiling)
        return 0;
    const bool bDescendants = lua_toboolean(pState, 3) != 0;
    std::vector<OxaDisplayObject*> vecObjects;
    // No warning is needed here, as FindObjectsByName has already given one.
    if (!pScript->FindObjectsByName(Args::ToText(pState, 1), vecObjects))
        return 0;
    // The seed as an unsigned 32-bit number picks the table's start; the cursor runs on over all generators.
    unsigned uiCursor = RandomTableStart(static_cast<uint32_t>(static_cast<uint64_t>(nSeed)));
    for (OxaDisplayObject* pObject : vecObjects)
    {
        // The name may also match forces, collision objects and other parts, which are passed over
        // here.
        auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
        if (pGenerator == nullptr)
            continue;
        // The cursor is passed by address, so the next generator continues from where this one
        // leaves it. The result for a given seed therefore depends on the order of the generators.
        pGenerator->RandomizeSeeds(&uiCursor, true);
        if (!bDescendants || pScript->m_pTreeModel == nullptr)
            continue;
        // A generator that matches the name and also descends from another match is passed to
        // RandomizeSeeds more than once, each time with the cursor's current position.
        std::vector<CGenerator*> vecDescendants;
        pScript->m_pTreeModel->GetDescendantGenerators(pGenerator, vecDescendants);
        for (CGenerator* pDescendant : vecDescendants)
            pDescendant->RandomizeSeeds(&uiCursor, true);
    }
    return 0;
}
