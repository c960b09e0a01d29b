#pragma once
// CGenerationAlgorithm: the base of the generation modes. A mode owns some properties of its generator,
// tells the generator what their changes require, and for one parent node at a time appends the child
// placements of its generator to a placement queue. Every generator owns one object of each mode.
#include "generators/ChildPlacement.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CGenerator;
class CNode;
class OxaBezierSpline;
class CSplineProperty;
class OxaProperty;

class CGenerationAlgorithm
{
    public:
        // The most children one ComputePlacements call appends for one parent, in every mode: counts come
        // from properties that reach 3.4e38 and from model files, and must neither overflow nor exhaust memory.
        static constexpr int c_nMaxChildrenPerParent = 100000;

        explicit CGenerationAlgorithm(CGenerator* pGenerator) : m_pGenerator(pGenerator) {}
        virtual ~CGenerationAlgorithm() = default;
        CGenerationAlgorithm(const CGenerationAlgorithm&) = delete;
        CGenerationAlgorithm& operator=(const CGenerationAlgorithm&) = delete;

        // Creates the mode's properties in the generator's container (once, at generator construction).
        virtual void BindProperties() = 0;
        // Sets the mode's properties to their defaults.
        virtual void ConfigureProperties() = 0;
        // Sets the three state flags from the changed mode properties (the current mode only).
        virtual void UpdateState() = 0;
        // Appends the placements of this generator's children on one parent node to the back of the queue;
        // records already in the queue stay untouched. With non-null pfFirst and pfLast the mode stores
        // there the first and last range values it used. True when it placed nothing because the
        // generation weight was not positive.
        virtual bool ComputePlacements(uint32_t uiSeed, ChildPlacementQueue& queue, CNode* pParent, float* pfFirst,
                                       float* pfLast, float fFactor) = 0;
        // Whether the mode hides this property row of its generator.
        virtual bool OwnsProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode) = 0;
        virtual void SetFrequencyFromInt(uint32_t uiCount) {}
        virtual bool NeedsNodeRecompute() const { return m_bNodeRecompute; }
        virtual bool NeedsRegeneration() const { return m_bRegeneration; }
        virtual bool NeedsPropertyBarRefresh() const { return m_bPropertyBarRefresh; }
        virtual bool IsTreeStructured() const { return false; }
        virtual void ReclampInteger() = 0;
        virtual void ScaleDensityDown() = 0;
        virtual void ScaleDensityUp() = 0;
        virtual CSplineProperty* GetExtraProperty() { return nullptr; }
        virtual CSplineProperty* GetJumbleProperty() { return nullptr; }
        virtual CSplineProperty* GetSpreadProperty() { return nullptr; }

        CGenerator* GetGenerator() const { return m_pGenerator; }
        // The properties this mode created, in creation order.
        const std::vector<OxaProperty*>& GetOwnProperties() const { return m_vecOwnProperties; }

        // Shared placement operations of the modes.
        // Culls (sets the culled bit of) the records [nFirst, nEnd) whose draw from the cursor exceeds the
        // generator's pruning curve for the parent at the record's range position.
        void ApplyPruning(ChildPlacementQueue& queue, size_t nFirst, size_t nEnd, unsigned& uiCursor,
                          CNode* pParent) const;
        // The roll, in turns, that turns the parent's second axis at position t towards the global Z axis,
        // plus 1.5; 0 when the parent has no frame there or the axis points along Z already.
        static float ComputeAlignmentRoll(CGenerator* pGenerator, CNode* pParent, float t);
        // n + 1 positions in [0, 1] that crowd where the parent's spine bends; the output stays unchanged when
        // the parent has no spine or no bend counts.
        static void BuildSplitDistribution(std::vector<float>& vecPositions, CNode* pParent,
                                           CSplineProperty* pProfile, int n, float fPower);
        // The integer part of a count computed in double, safe for any stored value: a value that is not
        // finite counts as 0, and the result is held within +-(c_nMaxChildrenPerParent + 1), so that a count
        // beyond the cap still shows it.
        static int WholeCount(double dValue);
        // How long the parent is against the longest its generator makes it: its length over its size scalar
        // over its generator template's maximum length; 0 when the size scalar is 0, 1 without a positive
        // maximum.
        static double ComputeLengthRatio(CNode* pParent);
        // The parent's own edit of its child count, as a whole number (0 without a parent or an edit).
        static int GetChildCountEdit(const CNode* pParent);
        // Prints, once per computation of the generator, that a count was capped at c_nMaxChildrenPerParent.
        // Safe on the placement threads.
        void ReportCountCapped() const;
        // A new computation may report a capped count again (the generator's compute set-up).
        void ResetCountCappedReport() { m_bCountCappedReported.store(false, std::memory_order_relaxed); }

    protected:
        // The random cursors of one placement call: A for the parent's evaluations and per-child draws,
        // B for size scalars, C for sinks, D for step rolls, E for Interval's sweep evaluations.
        struct SPlacementCursors
        {
                unsigned a = 0;
                unsigned b = 0;
                unsigned c = 0;
                unsigned d = 0;
                unsigned e = 0;
        };
        SPlacementCursors SeedCursors(uint32_t uiSeed) const;
        // The part of the parent its children are placed on (First and Last, with cursor A) and its forks.
        struct SPlacementRange
        {
                float m_fFirst = 0.0f;
                float m_fLast = 0.0f;
                float m_fRange = 0.0f; // Last - First
                int m_nForks = 1;
                float m_fForkPosition = 1.0f;
        };
        // Evaluates the range for the parent and hands First and Last to pfFirst and pfLast when given; one
        // fork at 1 without a parent.
        SPlacementRange EvaluatePlacementRange(CNode* pParent, SPlacementCursors& sCursors, float* pfFirst,
                                               float* pfLast) const;
        // One child of a group at fRel of the range: its position, its angle from a jumble draw (cursor A)
        // around its slot angle, turned by the sweep, and its size scalar (cursor B) and sink (cursor C).
        SChildPlacement MakeGroupChild(CNode* pParent, SPlacementCursors& sCursors, const SPlacementRange& sRange,
                                       float fRel, float fSlotAngle, float fJumble, float fSweep) const;
        // A child at the given position, range position and angle, with its size scalar (cursor B) and sink
        // (cursor C) evaluated there.
        SChildPlacement MakeChildAt(CNode* pParent, SPlacementCursors& sCursors, float fPosition, float fRangePosition,
                                    float fAngle) const;
        // Whether one more record fits into this call's share of the queue (from nListStart on); when not, the
        // capped count is reported.
        bool HasRoomForChild(const ChildPlacementQueue& queue, size_t nListStart) const;
        // The children a positive child-count edit of the parent adds: at range positions and angles drawn from
        // cursor A, positions over [fFirst, fLast] unclamped, within this call's cap.
        void AppendEditChildren(ChildPlacementQueue& queue, size_t nListStart, CNode* pParent,
                                SPlacementCursors& sCursors, float fFirst, float fLast) const;
        // The curve's own value at x clamped to [0, 1], 1 without a curve (the profile's default, flat at 1).
        static float CurveValueAt(const OxaBezierSpline* pCurve, float x);
        // The template node's generation weight times the factor.
        float GetGenerationWeight(float fFactor) const;
        // Creation helpers for BindProperties: each appends the new property to the mode's own list (a
        // property the generator refuses is left out) and gives it the display name when one is given.
        CSplineProperty* AddCurve(const char* szName, const char* szDisplayName = nullptr);
        OxaProperty* AddInteger(const char* szName, const char* szDisplayName = nullptr);
        OxaProperty* AddBoolean(const char* szName, const char* szDisplayName = nullptr);
        // Clears the three state flags.
        void ClearStateFlags();
        // Whether one of the mode's own properties is changed.
        bool IsAnyOwnPropertyChanged() const;
        // The rule most modes answer OwnsProperty with: one of the mode's properties, while the mode is not
        // current or generation is inactive.
        bool HidesOwnProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode) const;
        // A whole-number count one step down (k - 1 for k >= 2, else 0) or up (k + 1), k being Value rounded;
        // then the property is brought into view in the property pane.
        static void StepWholeNumber(CSplineProperty* pCurve, bool bUp);
        // Value times the factor, then the property is brought into view in the property pane.
        static void ScaleValue(CSplineProperty* pCurve, float fFactor);
        // Brings the property into view in the property pane by its display name.
        static void ShowInPropertyPane(OxaProperty* pProperty);
        // The Align style items "Individual" (0) and "Group" (1) and the style, clamped into its range.
        static void ConfigureAlignStyle(OxaProperty* pAlignStyle, int nStyle);

        CGenerator* m_pGenerator; // the owning generator
        bool m_bNodeRecompute = false;
        bool m_bRegeneration = false;
        bool m_bPropertyBarRefresh = false;

    private:
        // Appends a created property (null: refused, left out) to the mode's own list with its display name.
        OxaProperty* KeepOwnProperty(OxaProperty* pProperty, const char* szDisplayName);

        std::vector<OxaProperty*> m_vecOwnProperties;
        // The one member a placement call writes: set by the first capped count of a computation.
        mutable std::atomic<bool> m_bCountCappedReported{false};
};
