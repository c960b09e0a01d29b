// The rule functions that apply rule values to the model: finding objects by name, visibility, property
// values, the variance settings, enable switches and the profile and parent-level curves of curve properties.
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/Projector.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SearchExpression.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/ValueRangeReport.h"
#include "render/Light.h"
#include "scripts/RuleScript.h"
#include "scripts/RuleScriptArguments.h"
#include "wind/Fan.h"

#include <QString>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <strings.h>

namespace RulePropertyDriving
{
using namespace RuleScriptArguments;

const char* const c_szSetVisibleUsage =
    "set_visible usage: set_visible(name<string>, visible<bool>[, descendants<bool>])";
const char* const c_szSetValueUsage =
    "set_property_value usage: set_property_value(object<string>, property<string>, value<any>)";
const char* const c_szSetVarianceUsage =
    "set_property_variance usage: set_property_variance(object<string>, property<string>, value<number>)";
const char* const c_szSetDistributionUsage =
    "set_property_variance_distribution usage: set_property_variance(object<string>, property<string>, "
    "style<string = 'Uniform' or 'Gaussian'>)";
const char* const c_szSetCohesionUsage = "set_property_variance_cohesion usage: "
                                         "set_property_variance_cohesion(object<string>, property<string>, value "
                                         "<number>)";
const char* const c_szSetCohesionScaleUsage = "set_property_variance_cohesion_scale usage: "
                                              "set_property_variance_cohesion_scale(object<string>, "
                                              "property<string>, value <number>)";
const char* const c_szSetCohesionOffsetUsage = "set_property_variance_cohesion_offset usage: "
                                               "set_property_variance_cohesion_offset(object<string>, "
                                               "property<string>, value <number>)";
const char* const c_szSetProfileUsage =
    "set_property_profile usage:\n    set_property_profile(object<string>, property<string>, preset<string>)\n    "
    "set_property_profile(object<string>, property<string>, curve<table of points { x, y[, tangent x][, tangent "
    "y] }>)";
const char* const c_szSetParentUsage =
    "set_property_parent usage:\n    set_property_parent(object<string>, property<string>, level<integer>, "
    "preset<string>)\n    set_property_parent(object<string>, property<string>, level<integer>, curve<table of "
    "points { x, y[, tangent x][, tangent y] }>)";
const char* const c_szSetEnableUsage =
    "set_property_enable usage: set_property_value(object<string>, property<string>, value<bool>)";

// The objects found under the name, each with its property of that display name; a missing property is warned
// of and the object skipped.
void ForEachProperty(CRuleScript& script, const std::string& strObject, const std::string& strProperty,
                     const std::function<void(OxaDisplayObject&, OxaProperty&)>& fnApply)
{
    // Nothing is reported here for an unknown object, since FindObjectsByName has warned by then.
    std::vector<OxaDisplayObject*> vecObjects;
    if (!script.FindObjectsByName(strObject, vecObjects))
        return;
    for (OxaDisplayObject* pObject : vecObjects)
    {
        // The lookup uses the display name, so scripts must use that text and not the property's
        // internal name.
        OxaProperty* pProperty = pObject->FindPropertyByDisplayName(strProperty);
        if (pProperty == nullptr)
        {
            script.Warn("Could not find property '%s' in object '%s'", strProperty.c_str(),
                        pObject->GetName().c_str());
            continue;
        }
        // Called once for each object that has the property, before the function returns. Callers
        // can therefore capture their local variables by reference.
        fnApply(*pObject, *pProperty);
    }
}

// The variance family: the curve properties get the change, any other property a warning.
void ForEachCurveProperty(CRuleScript& script, const std::string& strObject, const std::string& strProperty,
                          const std::function<void(CSplineProperty&)>& fnApply)
{
    // Wraps the caller's function in a type test, so the function receives only curve properties
    // and the cast below is valid.
    ForEachProperty(script, strObject, strProperty, [&](OxaDisplayObject& object, OxaProperty& property) {
        if (!property.IsSplineProperty())
        {
            script.Warn("Property '%s' in object '%s' does not have variance", strProperty.c_str(),
                        object.GetName().c_str());
            return;
        }
        fnApply(static_cast<CSplineProperty&>(property));
    });
}

// The object and property names of the functions that take them first; raises the usage error unless the
// call has exactly nArguments with two texts first and something (not nil) at the third place.
void CheckObjectArguments(lua_State* pState, int nArguments, const char* szUsage)
{
    // The third argument may be of any type at this point; each caller converts it to what it
    // needs. An explicit nil is refused like a missing value.
    if (lua_gettop(pState) != nArguments || !IsText(pState, 1) || !IsText(pState, 2) || lua_isnoneornil(pState, 3))
        CRuleScript::RaiseUsage(pState, szUsage);
}

// The four values of one point, in traversal order (numbers in single precision, anything else 0).
std::vector<float> ReadCurvePoint(lua_State* pState, int nIndex)
{
    // The result always has four entries: x, y, tangent x and tangent y. SetPropertyCurvePoints
    // reads all four without checking the size.
    std::vector<float> vecValues;
    lua_pushnil(pState);
    // nIndex must be an absolute stack index. The keys and values pushed during the traversal
    // would shift a negative one to another slot.
    while (lua_next(pState, nIndex) != 0)
    {
        // Values after the fourth are ignored, but the loop runs to the end so that lua_next
        // leaves the stack as it found it.
        if (vecValues.size() < 4)
            vecValues.push_back(ToFloat(ToPlainNumber(pState, -1)));
        lua_pop(pState, 1);
    }
    // Missing values become 0, so {0.5, 1} is read as 0.5, 1, 0, 0: a point without a tangent.
    vecValues.resize(4, 0.0f);
    return vecValues;
}

// A curve table: the points in traversal order; entries that are not tables are skipped.
std::vector<std::vector<float>> ReadCurvePoints(lua_State* pState, int nIndex)
{
    std::vector<std::vector<float>> vecPoints;
    lua_pushnil(pState);
    while (lua_next(pState, nIndex) != 0)
    {
        // The point table is on top of the stack, and lua_gettop gives its absolute index, which
        // ReadCurvePoint needs for its own traversal.
        if (lua_istable(pState, -1))
            vecPoints.push_back(ReadCurvePoint(pState, lua_gettop(pState)));
        // Takes off the value and keeps the key for the next lua_next. Skipped entries need this
        // as well.
        lua_pop(pState, 1);
    }
    return vecPoints;
}

// The preset or the points of the curve at the argument.
void SetCurveFromArgument(CRuleScript& script, lua_State* pState, int nIndex, int nLevel)
{
    // nLevel is passed through unchanged to ApplyPropertyCurve, where a negative level means the
    // profile curve and a level from 1 up means a parent curve.
    const std::string strObject = ToText(pState, 1);
    const std::string strProperty = ToText(pState, 2);
    // Tests for an actual string. The callers admit only a string or a table, so the other branch
    // can treat the argument as a table.
    if (lua_type(pState, nIndex) == LUA_TSTRING)
        script.SetPropertyCurvePreset(strObject, strProperty, nLevel, ToText(pState, nIndex));
    else
        script.SetPropertyCurvePoints(strObject, strProperty, nLevel, ReadCurvePoints(pState, nIndex));
}

// The x of the Bezier curve at the parameter t in [0, 1]: t times (control points - 1) picks the segment and
// the place in it.
float EvaluateBezierX(const std::vector<OxaVec2>& vecBezier, size_t nControlPoints, double t)
{
    // The points are laid out as one shared end point per control point with two handles in
    // between, so segment n uses points 3n to 3n + 3. At least two control points are needed.
    const size_t nSegments = nControlPoints - 1;
    // With three control points there are two segments: t = 0.75 gives position 1.5, which is
    // segment 1 at its midpoint, using points 3 to 6.
    const double dPosition = t * static_cast<double>(nSegments);
    size_t nSegment = static_cast<size_t>(dPosition);
    // At t = 1 the segment number equals the number of segments, and reading four points from
    // there would run past the end. The last point is returned directly.
    if (nSegment >= nSegments)
        return vecBezier[3 * nSegments].x;
    const double u = dPosition - static_cast<double>(nSegment);
    const double v = 1.0 - u;
    const size_t n = 3 * nSegment;
    // The cubic Bezier formula, worked out in double and rounded to float only at the end.
    return static_cast<float>(v * v * v * vecBezier[n].x + 3.0 * v * v * u * vecBezier[n + 1].x +
                              3.0 * v * u * u * vecBezier[n + 2].x + u * u * u * vecBezier[n + 3].x);
}

// Whether x grows along the whole curve, from above -0.00001 at its start: a curve a property can use.
bool IsMonotonicInX(const OxaBezierSpline& curve)
{
    const size_t nControlPoints = curve.GetControlPoints().size();
    const std::vector<OxaVec2>& vecBezier = curve.GetBezierPoints();
    // Rejects curves that can't be evaluated. The first test also protects the subtraction, which
    // would wrap around for zero control points because the count is unsigned.
    if (nControlPoints < 2 || vecBezier.size() < 3 * (nControlPoints - 1) + 1)
        return false;
    // Starts just below zero so that a curve beginning at exactly x = 0 passes the strict
    // comparison.
    float fPrevious = -0.00001f;
    // Tests 1001 evenly spaced parameters including both ends. A reversal that falls entirely
    // between two neighbouring samples isn't noticed.
    for (int i = 0; i <= 1000; ++i)
    {
        const float x = EvaluateBezierX(vecBezier, nControlPoints, i / 1000.0);
        // Equal x values fail too, so a vertical stretch is refused. Written as a negation, the
        // test also rejects NaN, which a plain "x <= fPrevious" would let through.
        if (!(x > fPrevious))
            return false;
        fPrevious = x;
    }
    return true;
}
} // namespace RulePropertyDriving

// The common lookup of all rule functions that address objects. It adds the hits to the list in a
// fixed order, generators first and the wind object last, and returns whether the list has
// entries.
bool CRuleScript::FindObjectsByName(const std::string& strName, std::vector<OxaDisplayObject*>& vecObjects)
{
    if (m_pTreeModel != nullptr)
    {
        // The name is treated as a search expression, so one call can address several objects. It
        // is compiled once and used for all four lists.
        const CSearchExpression expression = CompileSearchExpression(QString::fromStdString(strName), false);
        // A generic lambda, because the lists hold pointers to different classes. Null entries are
        // skipped, and each hit is stored as its common base.
        auto fnCollect = [&](const auto& vecList) {
            for (auto* pObject : vecList)
                if (pObject != nullptr && expression.Matches(QString::fromStdString(pObject->GetName())))
                    vecObjects.push_back(pObject);
        };
        fnCollect(m_pTreeModel->m_vecGenerators);
        fnCollect(m_pTreeModel->m_vecForces);
        fnCollect(m_pTreeModel->m_vecCollisionObjects);
        fnCollect(m_pTreeModel->m_vecProjectors);
        // The light and the wind object only by their exact names: patterns address the tree's parts.
        if (m_pTreeModel->m_pLight != nullptr && m_pTreeModel->m_pLight->GetName() == strName)
            vecObjects.push_back(m_pTreeModel->m_pLight);
        if (m_pTreeModel->m_pFan != nullptr && m_pTreeModel->m_pFan->GetName() == strName)
            vecObjects.push_back(m_pTreeModel->m_pFan);
    }
    // The list is not cleared at the start, so the caller must pass an empty one. Entries from
    // before would count as a find and hide the warning.
    if (!vecObjects.empty())
        return true;
    Warn("Could not find any objects named '%s'", strName.c_str());
    return false;
}

// Sets the hidden state of the objects found and, on request, of the generators below them. The
// descendants flag may be left out and then counts as false.
int CRuleScript::LuaSetVisible(lua_State* pState)
{
    const int nArguments = lua_gettop(pState);
    if (nArguments < 2 || nArguments > 3 || !RuleScriptArguments::IsText(pState, 1) || !lua_isboolean(pState, 2) ||
        (nArguments == 3 && !lua_isboolean(pState, 3)))
        RaiseUsage(pState, RulePropertyDriving::c_szSetVisibleUsage);
    CRuleScript* pScript = FromLua(pState);
    if (!pScript->m_bCompiling)
    {
        const bool bVisible = lua_toboolean(pState, 2) != 0;
        const bool bDescendants = nArguments == 3 && lua_toboolean(pState, 3) != 0;
        std::vector<OxaDisplayObject*> vecObjects;
        // The result isn't needed: with no match the list is empty, the loop does nothing and the
        // warning has been given.
        pScript->FindObjectsByName(RuleScriptArguments::ToText(pState, 1), vecObjects);
        for (OxaDisplayObject* pObject : vecObjects)
        {
            // The script states visibility while the object stores the opposite, hence the
            // negation here and for the descendants.
            pObject->SetHidden(!bVisible);
            auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
            // Only generators can have descendants in this lookup, so any other kind of object is
            // finished once its own state is set.
            if (!bDescendants || pGenerator == nullptr || pScript->m_pTreeModel == nullptr)
                continue;
            std::vector<CGenerator*> vecDescendants;
            pScript->m_pTreeModel->GetDescendantGenerators(pGenerator, vecDescendants);
            for (CGenerator* pDescendant : vecDescendants)
                pDescendant->SetHidden(!bVisible);
        }
    }
    // Also while compiling: the generation follows the hidden states.
    if (g_pSysApp != nullptr)
        g_pSysApp->InvalidateGeneration(true, false);
    return 0;
}

// One script value is applied to properties of different kinds. The type of each property found,
// not the type of the Lua value, decides how the value is used.
int CRuleScript::LuaSetPropertyValue(lua_State* pState)
{
    namespace Args = RuleScriptArguments;
    RulePropertyDriving::CheckObjectArguments(pState, 3, RulePropertyDriving::c_szSetValueUsage);
    CRuleScript* pScript = FromLua(pState);
    // The usage check has already run, so a malformed call is reported during compilation as well,
    // but no property is changed then.
    if (pScript->m_bCompiling)
        return 0;
    // Number and text are both read once up front, because a name may match objects whose
    // properties have different types.
    const double dNumber = Args::ToValueNumber(pState, 3);
    const std::string strText = Args::ToText(pState, 3);
    const std::string strProperty = Args::ToText(pState, 2);
    RulePropertyDriving::ForEachProperty(
        *pScript, Args::ToText(pState, 1), strProperty, [&](OxaDisplayObject& object, OxaProperty& property) {
            if (property.IsSplineProperty())
            {
                auto& curve = static_cast<CSplineProperty&>(property);
                // The current value is passed to ToFloat along with the new number, and the result
                // then goes through the property's own range handling.
                const float fValue = curve.KeepValueInRange(Args::ToFloat(dNumber, curve.m_fValue));
                // Compared after the range handling, so a value that ends up as the current one
                // sends no notification.
                if (curve.m_fValue != fValue)
                {
                    curve.m_fValue = fValue;
                    curve.NotifyValuesChanged();
                }
            }
            else
                switch (property.GetType())
                {
                    case OxaProperty::eTypeBoolean:
                        // Only numbers above 0 count as true; 0 and negative numbers are false.
                        // The stored word is compared by truth, so a stored 5 already counts as
                        // true.
                        if ((dNumber > 0.0) != (static_cast<int>(property.GetValueWord()) != 0))
                            property.SetInt(dNumber > 0.0 ? 1 : 0);
                        break;
                    case OxaProperty::eTypeInteger:
                        // Fractions are rounded, halves away from zero, so 2.5 becomes 3. The
                        // rounded number is compared before it is brought into range, so one
                        // outside the range still reaches KeepIntInRange.
                        if (const int64_t nValue = Args::RoundHalfAway(dNumber);
                            nValue != static_cast<int>(property.GetValueWord()))
                            property.SetInt(KeepIntInRange(property.GetName(), nValue,
                                                           property.ClampToIntegerRange(INT64_MIN),
                                                           property.ClampToIntegerRange(INT64_MAX)));
                        break;
                    case OxaProperty::eTypeReal:
                    {
                        const float fCurrent = std::bit_cast<float>(property.GetValueWord());
                        // The current value is given to both ToFloat and KeepFloatInRange, and the
                        // limits are the property's own. Unlike the other number cases, this one
                        // has no comparison and sets the value each time.
                        property.SetAsFloat(KeepFloatInRange(property.GetName(), nullptr,
                                                             Args::ToFloat(dNumber, fCurrent), property.GetMinimum(),
                                                             property.GetMaximum(), fCurrent));
                        break;
                    }
                    case OxaProperty::eTypeString:
                    case OxaProperty::eTypeFilename:
                    case OxaProperty::eTypeFolder:
                        // The three text kinds share the same storage call; the value isn't
                        // checked for being an existing file or folder.
                        property.SetString(strText);
                        break;
                    default:
                        pScript->Warn("Could not set property '%s' in object '%s'", strProperty.c_str(),
                                      object.GetName().c_str());
                        // Leaves the lambda for this object only. PrepareForRead is skipped
                        // because nothing changed, and the next object is still handled.
                        return;
                }
            // The owner applies the change now (a generator recalculates).
            property.PrepareForRead();
        });
    return 0;
}

namespace RulePropertyDriving
{
// set_property_variance and the cohesion functions: one number part of the curve properties.
int SetCurveNumber(lua_State* pState, const char* szUsage, float CSplineProperty::* pPart, bool bBooleanCounts,
                   bool bOnlyWhenDifferent)
{
    // The pointer to member selects the number to write, so the four script functions share this
    // body and differ only in their usage text and flags.
    CheckObjectArguments(pState, 3, szUsage);
    CRuleScript* pScript = CRuleScript::FromLua(pState);
    if (pScript->m_bCompiling)
        return 0;
    // bBooleanCounts selects the conversion: ToValueNumber, as in set_property_value, or
    // ToPlainNumber.
    const float fValue = ToFloat(bBooleanCounts ? ToValueNumber(pState, 3) : ToPlainNumber(pState, 3));
    ForEachCurveProperty(*pScript, ToText(pState, 1), ToText(pState, 2), [&](CSplineProperty& curve) {
        // The variance stays within its range; the cohesion numbers declare none.
        const float fKept = pPart == &CSplineProperty::m_fVariance ? curve.KeepVarianceInRange(fValue) : fValue;
        // With the flag set, an unchanged number causes no notification and no recalculation.
        // Without it, each call writes and notifies even when the number is the same.
        if (bOnlyWhenDifferent && curve.*pPart == fKept)
            return;
        // The order matters: the number is stored, then announced as changed, then PrepareForRead
        // lets the owner act on it.
        curve.*pPart = fKept;
        curve.NotifyValuesChanged();
        curve.PrepareForRead();
    });
    return 0;
}
} // namespace RulePropertyDriving

int CRuleScript::LuaSetPropertyVariance(lua_State* pState)
{
    // The variance takes booleans as well as numbers and skips the update when the value kept in
    // range is already set.
    return RulePropertyDriving::SetCurveNumber(pState, RulePropertyDriving::c_szSetVarianceUsage,
                                               &CSplineProperty::m_fVariance, true, true);
}

int CRuleScript::LuaSetPropertyVarianceCohesion(lua_State* pState)
{
    // This and the two cohesion functions below use the plain number conversion and update on
    // every call.
    return RulePropertyDriving::SetCurveNumber(pState, RulePropertyDriving::c_szSetCohesionUsage,
                                               &CSplineProperty::m_fCohesion, false, false);
}

int CRuleScript::LuaSetPropertyVarianceCohesionScale(lua_State* pState)
{
    return RulePropertyDriving::SetCurveNumber(pState, RulePropertyDriving::c_szSetCohesionScaleUsage,
                                               &CSplineProperty::m_fCohesionScale, false, false);
}

int CRuleScript::LuaSetPropertyVarianceCohesionOffset(lua_State* pState)
{
    return RulePropertyDriving::SetCurveNumber(pState, RulePropertyDriving::c_szSetCohesionOffsetUsage,
                                               &CSplineProperty::m_fCohesionOffset, false, false);
}

// Doesn't go through ForEachCurveProperty, because the style text is checked as well, with a
// warning of its own.
int CRuleScript::LuaSetPropertyVarianceDistribution(lua_State* pState)
{
    namespace Args = RuleScriptArguments;
    // All three arguments must be text, so this test is stricter than CheckObjectArguments, which
    // accepts any third value but nil.
    if (lua_gettop(pState) != 3 || !Args::IsText(pState, 1) || !Args::IsText(pState, 2) || !Args::IsText(pState, 3))
        RaiseUsage(pState, RulePropertyDriving::c_szSetDistributionUsage);
    CRuleScript* pScript = FromLua(pState);
    if (pScript->m_bCompiling)
        return 0;
    const std::string strStyle = Args::ToText(pState, 3);
    const std::string strProperty = Args::ToText(pState, 2);
    RulePropertyDriving::ForEachProperty(
        *pScript, Args::ToText(pState, 1), strProperty, [&](OxaDisplayObject& object, OxaProperty& property) {
            // Both tests run for each object, so a wrong style is reported once per matching curve
            // property. The style is case-sensitive: "uniform" is refused. Uniform is stored as 0
            // and Gaussian as 1.
            if (!property.IsSplineProperty())
                pScript->Warn("Property '%s' in object '%s' does not have variance", strProperty.c_str(),
                              object.GetName().c_str());
            else if (strStyle == "Uniform" || strStyle == "Gaussian")
                static_cast<CSplineProperty&>(property).m_eDistribution = strStyle == "Uniform" ? 0 : 1;
            else
                pScript->Warn("Property '%s' in object '%s' must use 'Uniform' or 'Gaussian' to set the variance "
                              "distribution",
                              strProperty.c_str(), object.GetName().c_str());
        });
    return 0;
}

int CRuleScript::LuaSetPropertyEnable(lua_State* pState)
{
    namespace Args = RuleScriptArguments;
    // Only a real boolean is accepted. A 0 would otherwise be a trap, since Lua treats it as true.
    if (lua_gettop(pState) != 3 || !Args::IsText(pState, 1) || !Args::IsText(pState, 2) || !lua_isboolean(pState, 3))
        RaiseUsage(pState, RulePropertyDriving::c_szSetEnableUsage);
    CRuleScript* pScript = FromLua(pState);
    if (pScript->m_bCompiling)
        return 0;
    const bool bEnabled = lua_toboolean(pState, 3) != 0;
    RulePropertyDriving::ForEachProperty(*pScript, Args::ToText(pState, 1), Args::ToText(pState, 2),
                                         [&](OxaDisplayObject&, OxaProperty& property) {
                                             // Properties that aren't curves are passed over
                                             // silently, unlike in the variance functions. A
                                             // missing property is still warned of by
                                             // ForEachProperty.
                                             if (!property.IsSplineProperty())
                                                 return;
                                             auto& curve = static_cast<CSplineProperty&>(property);
                                             // The enabled option is changed only on curves that
                                             // offer the toggle; the others stay as they are,
                                             // without a warning.
                                             if (!curve.HasOption(CSplineProperty::eOptionHasEnableToggle))
                                                 return;
                                             // Changed before the notification, so the
                                             // recalculation that follows sees the new state.
                                             curve.SetOption(CSplineProperty::eOptionEnabled, bEnabled);
                                             curve.NotifyValuesChanged();
                                             curve.PrepareForRead();
                                         });
    return 0;
}

int CRuleScript::LuaSetPropertyProfile(lua_State* pState)
{
    namespace Args = RuleScriptArguments;
    // The curve must be an actual string or a table. A number is refused here, so it can't be
    // taken for a preset name.
    if (lua_gettop(pState) != 3 || !Args::IsText(pState, 1) || !Args::IsText(pState, 2) ||
        (lua_type(pState, 3) != LUA_TSTRING && !lua_istable(pState, 3)))
        RaiseUsage(pState, RulePropertyDriving::c_szSetProfileUsage);
    // The curve is passed on with level -1, which ApplyPropertyCurve understands as the profile
    // and not a parent level.
    CRuleScript* pScript = FromLua(pState);
    if (!pScript->m_bCompiling)
        RulePropertyDriving::SetCurveFromArgument(*pScript, pState, 3, -1);
    return 0;
}

// Like set_property_profile, but with the parent level as the third argument, which moves the
// curve to the fourth.
int CRuleScript::LuaSetPropertyParent(lua_State* pState)
{
    namespace Args = RuleScriptArguments;
    // The level may be a numeric string, as lua_isnumber accepts those too. It is rounded to a
    // whole number, so 1.5 means level 2.
    if (lua_gettop(pState) != 4 || !Args::IsText(pState, 1) || !Args::IsText(pState, 2) ||
        lua_isnumber(pState, 3) == 0 || (lua_type(pState, 4) != LUA_TSTRING && !lua_istable(pState, 4)))
        RaiseUsage(pState, RulePropertyDriving::c_szSetParentUsage);
    CRuleScript* pScript = FromLua(pState);
    if (!pScript->m_bCompiling)
        RulePropertyDriving::SetCurveFromArgument(*pScript, pState, 4,
                                                  Args::RoundHalfAwayToInt(lua_tonumber(pState, 3)));
    return 0;
}

// Builds a curve from a preset name and applies it like one made of points. The name is compared
// without regard to case.
void CRuleScript::SetPropertyCurvePreset(const std::string& strObject, const std::string& strProperty, int nLevel,
                                         const std::string& strPreset)
{
    OxaBezierSpline curve;
    curve.Reset();
    // The search starts at 1, so preset 0 can't be chosen by its name. The first match ends the
    // loop.
    for (unsigned nPreset = 1; nPreset < OxaBezierSpline::PresetCount; ++nPreset)
        if (strcasecmp(strPreset.c_str(), OxaBezierSpline::GetPresetName(nPreset)) == 0)
        {
            curve.SetPreset(nPreset);
            break;
        }
    // No flag records whether a name matched. Without a match the curve is still as Reset left it,
    // and this test alone decides between applying it and the warning.
    if (RulePropertyDriving::IsMonotonicInX(curve))
        ApplyPropertyCurve(strObject, strProperty, nLevel, curve);
    else
        Warn("Unknown property curve preset [%s]\n", strPreset.c_str());
}

// Checks the points in order and stops at the first problem, so a call gives at most one warning
// from here and changes nothing if it fails.
void CRuleScript::SetPropertyCurvePoints(const std::string& strObject, const std::string& strProperty, int nLevel,
                                         const std::vector<std::vector<float>>& vecPoints)
{
    namespace Args = RuleScriptArguments;
    // Has to come first, because the checks below read the first and last points.
    if (vecPoints.size() < 2)
    {
        Warn("Property curves expect at least two points, got %d\n", static_cast<int>(vecPoints.size()));
        return;
    }
    // The comparison is exact: a first x of 0.001 is refused, not moved to 0. The last point is
    // held to exactly 1 in the same way, so the curve spans the whole range.
    if (vecPoints.front()[0] != 0.0f)
    {
        Warn("Property curves expect the first point's X coordinate to be 0.0, got %s\n",
             Args::FormatNumber(vecPoints.front()[0]).c_str());
        return;
    }
    if (vecPoints.back()[0] != 1.0f)
    {
        Warn("Property curves expect the last point's X coordinate to be 1.0, got %s\n",
             Args::FormatNumber(vecPoints.back()[0]).c_str());
        return;
    }
    OxaBezierSpline curve;
    curve.Reset();
    for (const std::vector<float>& vecPoint : vecPoints)
    {
        // The tangent is split into a unit direction and a length, as AddControlPoint takes them:
        // (3, 4) becomes the direction (0.6, 0.8) with length 5.
        const float fLength = std::hypot(vecPoint[2], vecPoint[3]);
        // A point without a tangent has length 0 and gets a zero direction, which avoids dividing
        // by zero.
        const OxaVec2 vecDirection =
            fLength > 0.0f ? OxaVec2(vecPoint[2] / fLength, vecPoint[3] / fLength) : OxaVec2(0.0f, 0.0f);
        curve.AddControlPoint(OxaVec2(vecPoint[0], vecPoint[1]), vecDirection, fLength);
    }
    ApplyPropertyCurve(strObject, strProperty, nLevel, curve);
}

// The last step for both presets and points. It copies the finished curve into every matching
// property, so the objects don't share one curve.
void CRuleScript::ApplyPropertyCurve(const std::string& strObject, const std::string& strProperty, int nLevel,
                                     const OxaBezierSpline& curve)
{
    // The script functions test this already; the check here covers any other caller of the two
    // curve setters.
    if (m_bCompiling)
        return;
    RulePropertyDriving::ForEachProperty(
        *this, strObject, strProperty, [&](OxaDisplayObject& object, OxaProperty& property) {
            // Null for anything but a curve property, so a single condition in each branch covers
            // both a wrong type and a missing option.
            auto* pCurve = property.IsSplineProperty() ? static_cast<CSplineProperty*>(&property) : nullptr;
            if (nLevel < 0)
            {
                if (pCurve == nullptr || !pCurve->HasOption(CSplineProperty::eOptionHasProfile))
                {
                    Warn("Property '%s' in object '%s' does not have a profile curve", strProperty.c_str(),
                         object.GetName().c_str());
                    return;
                }
                // The profile is allocated before it is dereferenced on the next line, so a
                // property that has never had one can be set.
                pCurve->AllocateProfileSpline();
                *pCurve->GetProfileSpline() = curve;
            }
            else
            {
                if (pCurve == nullptr || !pCurve->HasOption(CSplineProperty::eOptionHasParentCurves))
                {
                    Warn("Property '%s' in object '%s' does not have a parent curve", strProperty.c_str(),
                         object.GetName().c_str());
                    return;
                }
                // Levels count from 1. Level 0 would give the index -1 below, so it is turned away
                // here.
                if (nLevel == 0)
                {
                    Warn("Parent levels must be 1 or greater");
                    return;
                }
                // Stays empty for objects that aren't generators or when there is no model. Every
                // level is then refused with a count of 0.
                std::vector<CGenerator*> vecAncestors;
                if (auto* pGenerator = dynamic_cast<CGenerator*>(&object); pGenerator != nullptr && m_pTreeModel)
                    m_pTreeModel->GetAncestorGenerators(pGenerator, vecAncestors);
                const int nLevels = static_cast<int>(vecAncestors.size());
                // A parent curve needs an ancestor at its level: with two ancestors, levels 1 and
                // 2 are accepted and 3 is refused. The warning names the object, as others of the
                // same name may have more.
                if (nLevel > nLevels)
                {
                    Warn("Object '%s' has only %d parent levels", object.GetName().c_str(), nLevels);
                    return;
                }
                // The list is sized before it is indexed. Level 2 asks for two curves and writes
                // the one at index 1.
                pCurve->ResizeParentSplines(nLevel);
                pCurve->m_vecParentSplines[static_cast<size_t>(nLevel - 1)] = curve;
            }
            // Both branches meet here with pCurve set, because each returns early when it is null.
            // The change is announced first, then the owner is made to apply it.
            pCurve->NotifyValuesChanged();
            pCurve->PrepareForRead();
        });
}
