#pragma once
// The pencil strokes of the sketch canvas and everything done to them with the mouse, free of OpenGL so that it
// runs without a display: window pixels to sketch space, the snap search over the stroke tree, starting,
// growing and finishing a stroke, smoothing, panning and the wheel zoom. The canvas widget forwards its mouse
// events here and draws what this holds.
//
// Sketch space: y upwards, one unit is one model unit. The ground line, the root of the stroke tree, lies on
// y = 0 from x = -10 to x = 10; trunks start on it, branches on trunks or other branches.
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaVector.h"

#include <array>
#include <memory>
#include <vector>

// One sample of a stroke.
struct SSketchPoint
{
        OxaVec2 m_vecPosition;
        OxaVec2 m_vecNormal;     // to the right of the drawing direction
        float m_fArcLength = 0;  // along the finished stroke from its first sample
        float m_fParameter = 0;  // arc length / stroke length
};

struct SSketchStroke
{
        std::vector<SSketchPoint> m_vecPoints;
        std::vector<OxaVec2> m_vecSmooth;     // smoothed twice when the stroke is finished
        std::vector<OxaVec2> m_vecHalfSmooth; // smoothed once
        SSketchStroke* m_pParent = nullptr;
        std::vector<std::unique_ptr<SSketchStroke>> m_vecChildren; // drawing order
        float m_fLength = 0.0f;
        float m_fAttachValue = 0.0f; // the parent's parameter at the start; on the ground: distance from the middle
        int m_nLevel = 0;
        int m_nAttachSegment = -1;
        float m_fAttachFraction = 0.0f;

        // The tree builder's results: the six measurements (length, relative length, start angle, droop,
        // wiggle amplitude, wiggle frequency), the two profiles along the stroke and, per ancestor distance,
        // six (position, value) pairs.
        std::array<float, 6> m_afMeasures{};
        std::vector<OxaVec2> m_vecBendProfile;
        std::vector<OxaVec2> m_vecDeviationProfile;
        std::vector<std::array<OxaVec2, 6>> m_vecLevelRecords;
};

class CSketchStrokes
{
    public:
        CSketchStrokes();

        // The grid as the canvas shows it: a view from the ground line up to a tree 100 units high, faint axes
        // and a minimum extent of 2 units; the view takes the viewport's aspect.
        void ConfigureGrid();

        // Window pixels (origin top left) to sketch space through the grid's view; (0, 0) of the view's
        // fraction when the viewport has no size. nHeight is the widget's height.
        OxaVec2 WindowToSketch(float px, float py, int nHeight) const;

        // The mouse handlers' logic. Positions are window pixels.
        void Press(float px, float py, int nHeight, bool bLeft);
        // Answers whether the canvas should repaint.
        bool Move(float px, float py, int nHeight, bool bLeft, bool bMiddle, bool bReversePanning);
        void Release();
        void Wheel(int nAngleDeltaY, bool bReverseZooming);
        // The new viewport size: the view and its history keep their height and centre and take the aspect.
        void Resize(int nWidth, int nHeight);

        // Snap search from the stroke, depth first, against the current sketch position.
        void FindSnap(SSketchStroke* pStroke);
        // One smoothing pass over the positions (see the canvas's drawing: ends stay, the middle is averaged).
        static std::vector<OxaVec2> SmoothStroke(const std::vector<OxaVec2>& vecPositions);

        OxaGrid m_cGrid;
        int m_nWidth = 10;
        int m_nHeight = 10;
        OxaVec2 m_vecPreviousWorld, m_vecCurrentWorld;
        OxaVec2 m_vecPreviousPixel, m_vecCurrentPixel;
        SSketchStroke m_cGround;
        SSketchStroke* m_pSnapStroke = nullptr;
        SSketchStroke* m_pCurrentStroke = nullptr;
        OxaVec2 m_vecSnapPoint;
        float m_fSnapParameter = 0.0f;
        int m_nSnapSegment = -1;
        float m_fSnapFraction = 0.0f;

    private:
        void UpdatePositions(float px, float py, int nHeight);
        void Pan(bool bReversePanning);
};
