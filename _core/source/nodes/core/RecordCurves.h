// Curves read by property record: the generator's profile curve of a record and a node's edit curve over it. The
// node types that sample their curve records at a parameter share these.
#pragma once

#include <vector>

class CGenerator;
class OxaBezierSpline;
struct SNodeEdit;

// The generator's profile curve of record nRecord; null without a generator or when the record is no curve. The
// curve is made on first use, once, even when several workers ask at the same time.
const OxaBezierSpline* FindRecordProfile(const CGenerator* pGenerator, int nRecord);

// The edit curve over the profile when the edit has one, else the profile alone, at x; fMissing without either.
float EvaluateRecordCurve(const OxaBezierSpline* pProfile, const SNodeEdit* pEdit, float x, float fMissing);

// The nCount + 1 positions from 0 to 1 that cut the area under the edit curve plus the profile (the profile alone
// without an edit curve) into nCount equal parts; even steps without either curve.
void DistributeRecordCurve(const OxaBezierSpline* pProfile, const SNodeEdit* pEdit, unsigned nCount,
                           std::vector<float>& vecPositions);
