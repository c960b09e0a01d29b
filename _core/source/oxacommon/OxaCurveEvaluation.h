#pragma once
// Evaluations built on curves: a curve continued beyond [0, 1] and the slope of a node's curve.
#include <vector>

class OxaBezierSpline;
struct SNodeEdit;
struct SNodePropertyValue;

// The curve continued to the whole real line by repeating it, each repetition shifted by the difference
// between its end and its start so that there are no jumps; plus the second curve continued the same way.
float EvaluateCurveContinued(const OxaBezierSpline& curve, const OxaBezierSpline* pSecond, float x);

// The slope at x (finite difference of width 0.001) of a node's curve for one property: the node's own
// edit curve added to the property's curve when the node has one, else the property's curve.
float EvaluateCurveSlope(const SNodePropertyValue& sValue, const OxaBezierSpline& curve,
                         const std::vector<SNodeEdit>& vecEdits, float x);
