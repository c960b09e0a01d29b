#pragma once
// The ring layout of a Band stitch's band: the running arc lengths along a loop of vertices, by which the band
// builder pairs the parent and the child loops. The ring distribution and the zipper that triangulates the
// rings are CStitchNode::DistributeBandRings and CStitchNode::BuildBandTriangles (StitchBandRings.cpp).
#include "nodes/core/Skin.h"

#include <vector>

// Appends one running length per vertex of vecLoop to vecLengths (not cleared first): 0 for the first, then
// the distance walked from vertex to vertex. The loop is open: no closing segment from the last vertex back to
// the first. fTotal receives the whole length.
void ComputeLoopArcLengths(const std::vector<SSkinVertex>& vecLoop, std::vector<float>& vecLengths, float& fTotal);

// Completes a band vertex whose position and normal came from a ray hit: the normal, interpolated between the
// hit triangle's corners, made unit again (a zero one stays zero), the tangent and binormal from it about the
// band's axis, and the full level-of-detail weight.
void FinishBandHitVertex(SSkinVertex& v, const OxaVec3& vecAxis);
