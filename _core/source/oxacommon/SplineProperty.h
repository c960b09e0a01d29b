#pragma once
// CSplineProperty: a curve property, the value of one shaped parameter of a node type. The value for one node
// is input x Value (the input being the product of the parent-level curves the generator evaluates) plus a
// per-node random term of size Variance drawn from RandomTable with the caller's cursor, optionally made
// coherent between neighbouring nodes by the generator's cohesion noise and pushed towards its extremes. A
// profile curve over the node itself is read separately.
//
// Threads: EvaluateWithVariance, EvaluateProfile and GetProfileValue run on OpenMP workers (each with its own
// cursor); everything else runs on the GUI thread while no computation runs. Fields changed directly are
// followed by NotifyValuesChanged.
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class OxaPropertyContainer;
class OxaXMLInterface;
struct SCohesionNoise;

// While set, copying a curve property carries only its curves, Value, Variance, EnabledCombo and the enabled
// option (the upgrade of older generators sets it for its duration).
extern bool g_bSplineCopyCurvesOnly;

class CSplineProperty : public OxaProperty
{
    public:
        // Bits of m_uiOptions.
        enum EOption : uint32_t
        {
            eOptionHasValue = 1u << 0,
            eOptionHasVariance = 1u << 1,
            eOptionHasParentCurves = 1u << 2, // the generator applies the parent-level curves
            eOptionHasProfile = 1u << 3,
            eOptionProfileIsDistribution = 1u << 4, // the curve editor titles the profile ".Distribution"
            eOptionClampInput = 1u << 5,
            eOptionClampProfile = 1u << 6,
            eOptionHasEnableToggle = 1u << 7,
            eOptionEnabled = 1u << 8,
            eOptionWholeNumber = 1u << 9, // 0.5 is added to the result, which callers truncate
            eOptionCompoundParentCurves = 1u << 10,
            eOptionFlag11 = 1u << 11, // set on the generator's pruning curve; read by the node types
            eOptionFlag12 = 1u << 12, // from record flag 3; read by the node types
            eOptionNoVariance = 1u << 13,
            eOptionRebuildPaneOnEnable = 1u << 14,
            eOptionHasEnableChoice = 1u << 15,
            eOptionFlag16 = 1u << 16, // from record flag 30 and on the active and resolution curves
            eOptionStrengthAxis = 1u << 17, // the curve editor draws the profile against wind strength
            eOptionParentLevelShift = 1u << 18, // the parent levels start at the parent generator
            eOptionFlag19 = 1u << 19,           // from record flag 32; read by the node types
            eOptionCascadeApplied = 1u << 20,
            eOptionRelative = 1u << 21, // relative rather than absolute positions on the parent
        };
        static constexpr uint32_t DefaultOptions = eOptionHasValue | eOptionCompoundParentCurves | eOptionRelative;

        // A Real property with the defaults: Value 1, Variance 0, unlimited ranges, cohesion scale 1, force
        // behaviour -1, options has value, compound parent curves and Relative, no curves yet.
        explicit CSplineProperty(const std::string& strName = std::string(), bool bSaved = true);
        ~CSplineProperty() override;

        // Copies curves, Value, Variance, EnabledCombo and the enabled option; unless g_bSplineCopyCurvesOnly is
        // set also the ranges, cohesion, outliers and the options other than Relative and the two the curve
        // editor alone reads. Never the force behaviour, the distribution or anything of the plain property.
        CSplineProperty& operator=(const CSplineProperty& other);

        bool IsSplineProperty() const override { return true; }

        // Creation as a generator does it: a property with the defaults, named and appended to the container;
        // null (and nothing kept) when the container refuses it.
        static CSplineProperty* CreateInContainer(OxaPropertyContainer& container, const std::string& strName,
                                                  bool bSaved = true);
        // Creation as the application services' factory does it for the curve children of list properties:
        // as above, then with parent curves instead of a profile and parent-level curve 0 flat at 1.
        static CSplineProperty* CreateListEntry(OxaPropertyContainer& container, const std::string& strName,
                                                bool bSaved = true);

        // The value of the parameter for one node. pCursor is the caller's position in RandomTable (null: no
        // random term) and is advanced by exactly one step; pNoise is the calling generator's cohesion noise.
        float EvaluateWithVariance(unsigned* pCursor, const SCohesionNoise* pNoise, float fInput, float fNoiseU,
                                   float fNoiseV, float fNoiseOffset) const;
        // The profile curve at x (0 without one), clamped to [0, 1] with the clamp-profile option.
        float EvaluateProfile(float x) const;
        // The profile curve at x, created (flat at 1) when missing; never clamped.
        float GetProfileValue(float x);
        OxaBezierSpline* GetProfileSpline();
        const OxaBezierSpline* FindProfileSpline() const { return m_pProfileSpline.load(); }
        // Creates the profile curve (flat at 1) when it does not exist; safe from several threads at once.
        void AllocateProfileSpline();

        // Stores Value and, when it changed, notifies.
        void SetValue(float fValue);
        // To be called after any direct change of Value, Variance, the curves or the options: clamps Value and
        // Variance into their ranges and reports the change (neither while a document loads), marks the
        // property changed and its owner dirty, and asks for a redraw.
        void NotifyValuesChanged();

        // A Value or Variance given by a file or a script, kept within the ranges the property declares (the
        // Variance at most the width of the Value's range, so that value and random term stay near that range);
        // a NaN keeps the current one. A change is reported (ValueRangeReport.h).
        float KeepValueInRange(float fValue) const;
        float KeepVarianceInRange(float fVariance) const;

        // Makes sure there are at least n parent-level curves (new ones flat at 1); never removes any.
        void ResizeParentSplines(int n);
        // Makes sure there is a parent-level curve (a new one is the rising line).
        void EnsureParentSpline();
        // The first of the first n parent-level curves that is not the flat curve at 1, with its index; curve 0
        // (index 0) when all are flat or n < 1. An empty list first gets one flat curve.
        OxaBezierSpline* FindFirstCustomParentSpline(int& nIndex, int n);
        // Whether the curve is the flat default of a parent level: exactly (0, 1) and (1, 1) with flat tangents.
        static bool IsFlatDefaultCurve(const OxaBezierSpline& curve);

        // The XML form under the cursor's current element; reading also takes the older single parent curve,
        // parent level and cascade forms, then notifies (CurveXml.cpp). The cursor ends where it started.
        void SaveXml(OxaXMLInterface& xml) const;
        void LoadXml(OxaXMLInterface& xml);

        bool HasOption(uint32_t uiOption) const { return (m_uiOptions & uiOption) != 0; }
        void SetOption(uint32_t uiOption, bool bSet)
        {
            m_uiOptions = bSet ? (m_uiOptions | uiOption) : (m_uiOptions & ~uiOption);
        }

        std::vector<OxaBezierSpline> m_vecParentSplines; // curve k applies k levels above the node
        float m_fValue = 1.0f;
        float m_fVariance = 0.0f;
        float m_fValueMin;
        float m_fValueMax;
        float m_fVarianceMin;
        float m_fVarianceMax;
        int m_nEnabledCombo = 0;
        float m_fCohesion = 0.0f; // 0: independent random term, 1: coherent noise
        float m_fCohesionScale = 1.0f;
        float m_fCohesionOffset = 0.0f;
        float m_fOutliers = 0.0f;
        int m_nForceBehaviorID = -1;
        int m_eDistribution = 0; // 0 uniform, 1 Gaussian, anything else no random term
        uint32_t m_uiOptions = DefaultOptions;

    private:
        // Owned; created on first use. Atomic because workers test it before taking the profile lock.
        std::atomic<OxaBezierSpline*> m_pProfileSpline{nullptr};
};
