#pragma once
// Turns the strokes of the sketch canvas into the generators of a tree: three forces, one generator per drawn
// level (trunks, branches on trunks, ...) linked under the previous level's, and per level the generation
// properties and six spine properties whose values are the level's largest measurements and whose parent-level
// curves say how the measurement varies along the parents. Single precision throughout.
#include "sketch/SketchStrokes.h"

#include <array>
#include <string>
#include <vector>

class CGenerator;
class CTreeModel;
class CTreeWindow;

// The strokes of one level, gathered for its generator.
struct SSketchLevel
{
        explicit SSketchLevel(int nLevel);

        std::vector<std::array<std::vector<OxaVec2>, 6>> m_vecScatter; // [ancestor distance][measurement]
        std::array<float, 6> m_afMaxima;
        float m_fAttachMin = 1.0f;
        float m_fAttachMax = 0.0f;
        int m_nCount = 0;
        std::array<OxaVec2, 7> m_aBendSum{};
        float m_fBendWeight = 0.0f;
        std::array<OxaVec2, 7> m_aDeviationSum{};
        float m_fDeviationWeight = 0.0f;
};

// Curve helpers of the builder.
// Sorts by x, pads the ends to x = 0 and 1, drops repeated x, smooths, and resamples at seven even x.
void FitSevenPointCurve(std::vector<OxaVec2>& vecPoints);
// Averages each y with its neighbours (the ends with their one neighbour); x stays.
void SmoothCurveValues(std::vector<OxaVec2>& vecPoints);
// Divides by the weight (zeros without weight), then stretches to 0..1 when the values differ.
void NormalizeProfileSum(std::array<OxaVec2, 7>& aPoints, float fWeight);

class CSketchBuilder
{
    public:
        // The six spine properties, by measurement index.
        static const char* const c_aszSpineProperties[6];

        // strTemplateFolder holds "trunk.gvt" and "branch.gvt".
        CSketchBuilder(SSketchStroke& ground, CTreeModel* pModel, CTreeWindow* pWindow, std::string strTemplateFolder);

        void MakeGenerators();

        void AnalyseStrokes(SSketchStroke& stroke);
        void BuildLevelRecords(SSketchStroke& stroke);
        static void CollectLevelMaxima(const SSketchStroke& stroke, int nLevel, std::array<float, 6>& afMaxima);
        void CollectLevel(const SSketchStroke& stroke, int nLevel, SSketchLevel& level);
        void ApplyToProperty(CGenerator& generator, int nIndex, const SSketchLevel& level, int nLevel);

    private:
        void AnalyseStroke(SSketchStroke& stroke);
        void AddForces();
        // The level's generator from its template, linked under the parent; null when none could be made.
        CGenerator* MakeLevelGenerator(int nLevel, const SSketchLevel& level, CGenerator* pParent);

        SSketchStroke& m_rGround;
        CTreeModel* m_pModel;
        CTreeWindow* m_pWindow;
        std::string m_strTemplateFolder;
};
