#pragma once
// The XML form of curves: one "ControlPoint" child per control point (X, Y, TangentX, TangentY,
// Length) and, for a hand-drawn curve, the "DrawMode" attribute with the 1000 drawn values in
// "DrawnCurve". Both operations work under the cursor's current element and leave the cursor there.
// Curve properties use them through CSplineProperty::SaveXml and LoadXml.

#include <string>

class OxaBezierSpline;
class OxaXMLInterface;

void SaveBezierSplineXml(OxaXMLInterface& xml, const OxaBezierSpline& curve);
// Replaces the curve by the one described under the current element. A drawn table without exactly
// 1000 numbers prints "doh!" and leaves the curve as its control points give it. A coordinate that is no finite
// number takes its default and is reported under strOwner (the property the curve belongs to; empty: "curve").
void LoadBezierSplineXml(OxaXMLInterface& xml, OxaBezierSpline& curve, const std::string& strOwner = std::string());
