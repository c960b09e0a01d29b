#include "oxacommon/OxaBezierSpline.h"

#include "oxacommon/StrokeConversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace
{

constexpr float c_fShapeTolerance = 0.00001f;

bool Near(float a, float b)
{
    return std::fabs(a - b) < c_fShapeTolerance;
}

float Slope(const OxaVec2& a, const OxaVec2& b)
{
    return (b.y - a.y) / (b.x - a.x);
}

OxaVec2 LerpVec(const OxaVec2& a, const OxaVec2& b, float t)
{
    return a + (b - a) * t;
}

// The point of the cubic segment p0..p3 at t by repeated linear interpolation.
OxaVec2 DeCasteljau(const OxaVec2* p, float t)
{
    const OxaVec2 a = LerpVec(p[0], p[1], t);
    const OxaVec2 b = LerpVec(p[1], p[2], t);
    const OxaVec2 c = LerpVec(p[2], p[3], t);
    const OxaVec2 d = LerpVec(a, b, t);
    const OxaVec2 e = LerpVec(b, c, t);
    return LerpVec(d, e, t);
}

// Bezier points of the flat curve at 1, sampled in place of a curve that has fewer than two control points.
const OxaVec2 c_avecFlatBezier[4] = {{0.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}};

struct SPresetPoint
{
        float x, y;
        float tx = 1.0f, ty = 0.0f;
        float length = 0.0f;
};

struct SPreset
{
        const char* szName;
        std::vector<SPresetPoint> vecPoints;
};

// Points with tangent (1, 0) and length 0 give straight segments; tangents are normalised when added.
const SPreset c_aPresets[OxaBezierSpline::PresetCount] = {
    {"Custom", {}},
    {"Max", {{0, 1}, {1, 1}}},
    {"Min", {{0, 0}, {1, 0}}},
    {"Half", {{0, 0.5f}, {1, 0.5f}}},
    {"Linear growth", {{0, 0}, {1, 1}}},
    {"Linear decay", {{0, 1}, {1, 0}}},
    {"Exp growth", {{0, 0, 1, 0, 0.5f}, {1, 1, 0.25f, 1, 0.75f}}},
    {"Exp decay", {{0, 1, 0.25f, -1, 0.5f}, {1, 0, 1, 0, 0.5f}}},
    {"Rise", {{0, 0}, {1, 0.5f}}},
    {"Droop", {{0, 1}, {1, 0.5f}}},
    {"Round", {{0, 0, 0.1f, 0.98f, 0.25f}, {0.5f, 1, 1, 0, 0.4f}, {1, 0, 0.1f, -0.98f, 0.25f}}},
    {"Bell", {{0, 0, 1, 0, 0.5f}, {0.5f, 1, 1, 0, 0.2f}, {1, 0, 1, 0, 0.5f}}},
    {"S-Curve", {{0, 0, 1, 0, 0.45f}, {1, 1, 1, 0, 0.45f}}},
    {"Conical", {{0, 0, 0.11f, 0.99f, 0.1f}, {0.2f, 1, 1, 0, 0.2f}, {1, 0, 0.707f, -0.707f, 0.1f}}},
    {"Fade in/out", {{0, 0, 1, 0, 0.1f}, {0.2f, 1, 1, 0, 0.1f}, {0.8f, 1, 1, 0, 0.1f}, {1, 0, 1, 0, 0.1f}}},
    {"Season - blossom", {{0, 1}, {0.05f, 1}, {0.1f, 0}, {1, 0}}},
    {"Season - spring", {{0, 1}, {0.075f, 1}, {0.15f, 0}, {1, 0}}},
    {"Season - summer", {{0, 0}, {0.075f, 0}, {0.15f, 1}, {0.35f, 1}, {0.5f, 0}, {1, 0}}},
    {"Season - transition to autumn", {{0, 0}, {0.5f, 0}, {0.575f, 1}, {0.75f, 0}, {1, 0}}},
    {"Season - autumn", {{0, 0}, {0.6f, 0}, {0.65f, 1}, {0.75f, 1}, {0.8f, 0}, {1, 0}}},
    {"Season - dead", {{0, 0}, {0.825f, 0}, {1, 1}}},
    {"Resolution - standard", {{0, 1}, {0.333f, 0.75f}, {0.667f, 0.5f}, {1, 0.25f}}},
    {"Resolution - aggressive", {{0, 1}, {0.333f, 0.667f}, {0.667f, 0.333f}, {1, 0}}},
    {"Resolution - draft knockout", {{0, 0}, {0.333f, 0}, {0.667f, 0}, {1, 0.5f}}},
};

// printf's "%4.2f" in the "C" locale, whatever the process locale is.
void AppendFixed2(std::string& str, float f)
{
    char sz[64];
    const auto result = std::to_chars(sz, sz + sizeof(sz), static_cast<double>(f), std::chars_format::fixed, 2);
    const size_t nLength = static_cast<size_t>(result.ptr - sz);
    if (nLength < 4)
        str.append(4 - nLength, ' ');
    str.append(sz, nLength);
}

} // namespace

OxaBezierSpline::OxaBezierSpline() = default;

OxaBezierSpline::OxaBezierSpline(const OxaBezierSpline& other)
{
    *this = other;
}

OxaBezierSpline::OxaBezierSpline(OxaBezierSpline&& other) noexcept
    : m_vecControlPoints(std::move(other.m_vecControlPoints)),
      m_mapDistributionCache(std::move(other.m_mapDistributionCache)),
      m_vecBezierPoints(std::move(other.m_vecBezierPoints)), m_vecTable(std::move(other.m_vecTable)),
      m_fIntegral(other.m_fIntegral), m_fMinY(other.m_fMinY), m_fMaxY(other.m_fMaxY), m_eKind(other.m_eKind),
      m_bTableDirty(other.m_bTableDirty.load()), m_bIntegralDirty(other.m_bIntegralDirty),
      m_bDrawnMode(other.m_bDrawnMode)
{
    // The emptied source is a new curve again.
    other.m_eKind = CURVE_KIND_TABLE;
    other.m_bTableDirty = true;
    other.m_bIntegralDirty = true;
    other.m_bDrawnMode = false;
}

OxaBezierSpline::~OxaBezierSpline() = default;

void OxaBezierSpline::CopyShapeState(const OxaBezierSpline& other)
{
    m_fIntegral = other.m_fIntegral;
    m_fMinY = other.m_fMinY;
    m_fMaxY = other.m_fMaxY;
    m_eKind = other.m_eKind;
    m_bTableDirty = other.m_bTableDirty.load();
    m_bIntegralDirty = other.m_bIntegralDirty;
    m_bDrawnMode = other.m_bDrawnMode;
}

OxaBezierSpline& OxaBezierSpline::operator=(OxaBezierSpline&& other) noexcept
{
    if (this == &other)
        return *this;
    m_vecControlPoints = std::move(other.m_vecControlPoints);
    m_mapDistributionCache = std::move(other.m_mapDistributionCache);
    m_vecBezierPoints = std::move(other.m_vecBezierPoints);
    m_vecTable = std::move(other.m_vecTable);
    CopyShapeState(other);
    other.m_vecControlPoints.clear();
    other.m_vecBezierPoints.clear();
    other.m_vecTable.clear();
    other.m_mapDistributionCache.clear();
    other.m_eKind = CURVE_KIND_TABLE;
    other.m_bTableDirty = true;
    other.m_bIntegralDirty = true;
    other.m_bDrawnMode = false;
    return *this;
}

OxaBezierSpline& OxaBezierSpline::operator=(const OxaBezierSpline& other)
{
    if (this == &other)
        return *this;
    m_vecControlPoints = other.m_vecControlPoints;
    m_vecBezierPoints = other.m_vecBezierPoints;
    m_vecTable = other.m_vecTable;
    CopyShapeState(other);
    m_mapDistributionCache.clear();
    if (m_vecControlPoints.size() < 2)
        SetPreset(1);
    return *this;
}

void OxaBezierSpline::MarkTableWritten()
{
    m_mapDistributionCache.clear();
    m_bIntegralDirty = true;
    if (m_vecTable.empty())
        return;
    m_fMinY = m_vecTable.front().y;
    m_fMaxY = m_vecTable.front().y;
    for (const OxaVec2& v : m_vecTable)
    {
        m_fMinY = std::min(m_fMinY, v.y);
        m_fMaxY = std::max(m_fMaxY, v.y);
    }
}

void OxaBezierSpline::AddControlPoint(OxaVec2 vecPosition, OxaVec2 vecTangent, float fLength)
{
    // Points are being defined anew: the drawing no longer describes the curve, and its table is about to go.
    m_bDrawnMode = false;
    // A tangent that is already of unit length stays as given: normalising it again can move its last bit, so a
    // curve read back from a file would otherwise drift a little with every save.
    if (std::fabs(vecTangent.x * vecTangent.x + vecTangent.y * vecTangent.y - 1.0f) > 1e-6f)
        vecTangent.Normalize();
    if (!m_vecControlPoints.empty())
    {
        const OxaBezierControlPoint& last = m_vecControlPoints.back();
        m_vecBezierPoints.push_back(last.position + last.tangent * last.length);
        m_vecBezierPoints.push_back(vecPosition - vecTangent * fLength);
    }
    m_vecControlPoints.push_back({vecPosition, vecTangent, fLength});
    m_vecBezierPoints.push_back(vecPosition);
    m_vecTable.clear();
    m_bTableDirty = true;
    m_bIntegralDirty = true;
}

void OxaBezierSpline::Reserve(unsigned n)
{
    m_vecControlPoints.reserve(n);
    m_vecBezierPoints.reserve(n > 0 ? 3 * n - 2 : 0);
}

void OxaBezierSpline::Reset()
{
    m_bDrawnMode = false;
    m_vecControlPoints.clear();
    m_vecBezierPoints.clear();
    m_vecTable.clear();
    m_fIntegral = 0.0f;
    m_eKind = CURVE_KIND_TABLE;
    m_bTableDirty = true;
    m_bIntegralDirty = true;
}

void OxaBezierSpline::CreateEvenlySpacedPoints(bool bAllowShapes) const
{
    if (m_bDrawnMode)
        return;
#pragma omp critical(CurveLock)
    {
        if (m_bTableDirty || (m_eKind != CURVE_KIND_TABLE && !bAllowShapes))
            RebuildTable(bAllowShapes);
    }
}

void OxaBezierSpline::RebuildTable(bool bAllowShapes) const
{
    m_vecTable.clear();
    m_eKind = CURVE_KIND_TABLE;

    // A curve without two points (read from an incomplete element) is sampled as the flat curve at 1.
    const bool bFlat = m_vecControlPoints.size() < 2 || m_vecBezierPoints.size() < 4;
    const OxaVec2* pBezier = bFlat ? c_avecFlatBezier : m_vecBezierPoints.data();
    const int nPoints = bFlat ? 2 : static_cast<int>(m_vecControlPoints.size());

    if (bAllowShapes && nPoints == 2)
    {
        const OxaVec2& p0 = pBezier[0];
        const OxaVec2& h0 = pBezier[1];
        const OxaVec2& h1 = pBezier[2];
        const OxaVec2& p1 = pBezier[3];
        int eKind = CURVE_KIND_TABLE;
        if (Near(p0.y, 0) && Near(p1.y, 0) && (Near(h0.x, 0) || Near(h0.y, 0)) && (Near(h1.x, 1) || Near(h1.y, 0)))
            eKind = CURVE_KIND_ZERO;
        else if (Near(p0.y, 0) && Near(p1.y, 1) && (Near(h0.x, p0.x) || Near(Slope(p0, h0), 1)) &&
                 (Near(h1.x, p1.x) || Near(Slope(h1, p1), 1)))
            eKind = CURVE_KIND_RISING;
        else if (Near(p0.y, 1) && Near(p1.y, 0) && (Near(h0.x, p0.x) || Near(Slope(p0, h0), -1)) &&
                 (Near(h1.x, p1.x) || Near(Slope(h1, p1), -1)))
            eKind = CURVE_KIND_FALLING;
        else if (Near(p0.y, 1) && Near(p1.y, 1) && (Near(h0.x, 0) || Near(h0.y, 1)) && (Near(h1.x, 1) || Near(h1.y, 1)))
            eKind = CURVE_KIND_ONE;

        if (eKind != CURVE_KIND_TABLE)
        {
            m_eKind = eKind;
            m_fMinY = eKind == CURVE_KIND_ONE ? 1.0f : 0.0f;
            m_fMaxY = eKind == CURVE_KIND_ZERO ? 0.0f : 1.0f;
            m_bTableDirty = false;
            return;
        }
    }

    // Samples at even parameter steps; the last control point itself is never sampled.
    OxaVec2 avecSamples[TableSize];
    for (int i = 0; i < TableSize; ++i)
    {
        const float u = static_cast<float>(nPoints - 1) * std::min(1.0f, static_cast<float>(i) / 1000.0f);
        int j = static_cast<int>(u);
        if (j > nPoints - 2)
            j = nPoints - 2;
        avecSamples[i] = DeCasteljau(pBezier + 3 * j, u - static_cast<float>(j));
    }

    // The table, evenly spaced in x, by linear interpolation between the bracketing samples.
    m_vecTable.resize(TableSize);
    m_vecTable[0] = pBezier[0];
    int b = 0;
    for (int i = 1; i < TableSize - 1; ++i)
    {
        const float x = static_cast<float>(i) / 1000.0f;
        for (int k = b; k < TableSize - 1; ++k)
        {
            if (avecSamples[k].x <= x && x < avecSamples[k + 1].x)
            {
                b = k;
                break;
            }
        }
        const OxaVec2& s0 = avecSamples[b];
        const OxaVec2& s1 = avecSamples[b + 1];
        const float dx = s1.x - s0.x;
        // Without a bracket the kept samples may stand at one x; take the sample rather than divide by zero.
        m_vecTable[i] = OxaVec2(x, dx != 0.0f ? s0.y + (s1.y - s0.y) * (x - s0.x) / dx : s0.y);
    }
    m_vecTable[TableSize - 1] = pBezier[3 * (nPoints - 1)];

    m_fMinY = m_vecTable[0].y;
    m_fMaxY = m_vecTable[0].y;
    for (int i = 1; i < TableSize; ++i)
    {
        if (m_vecTable[i].y < m_fMinY)
            m_fMinY = m_vecTable[i].y;
        else if (m_vecTable[i].y > m_fMaxY)
            m_fMaxY = m_vecTable[i].y;
    }
    m_bTableDirty = false;
}

float OxaBezierSpline::EvaluateClamped(float x) const
{
    if (m_bTableDirty)
        CreateEvenlySpacedPoints(true);
    switch (m_eKind)
    {
    case CURVE_KIND_ONE:
        return 1.0f;
    case CURVE_KIND_ZERO:
        return 0.0f;
    case CURVE_KIND_RISING:
        return x;
    case CURVE_KIND_FALLING:
        return 1.0f - x;
    default:
        break;
    }
    // A drawn curve whose drawing was never given has no table: it reads as the flat curve at 1.
    if (m_vecTable.size() != static_cast<size_t>(TableSize))
        return 1.0f;
    const int c = static_cast<int>(999.0f * x);
    if (c >= TableSize - 1)
        return m_vecTable[TableSize - 1].y;
    // Entry c is treated as lying at c / 999 (the stored x values are i / 1000 and are not read).
    const float y0 = m_vecTable[c].y;
    const float y1 = m_vecTable[c + 1].y;
    return y0 + (y1 - y0) * (x - static_cast<float>(c) * TableSpacing) / TableSpacing;
}

float OxaBezierSpline::Evaluate(const OxaBezierSpline* pSecond, float x) const
{
    // Clamp to [0, 1]; a NaN reads as 0.
    x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    float fValue = EvaluateClamped(x);
    if (pSecond)
        fValue += pSecond->EvaluateClamped(x);
    return fValue;
}

void OxaBezierSpline::SetPreset(unsigned nPreset)
{
    if (nPreset == 0 && m_vecControlPoints.size() >= 2)
        return;
    if (nPreset == 0 || nPreset >= PresetCount)
        nPreset = 1;
    const std::vector<SPresetPoint>& vecPoints = c_aPresets[nPreset].vecPoints;
    Reset();
    Reserve(static_cast<unsigned>(vecPoints.size()));
    for (const SPresetPoint& p : vecPoints)
        AddControlPoint(OxaVec2(p.x, p.y), OxaVec2(p.tx, p.ty), p.length);
}

const char* OxaBezierSpline::GetPresetName(unsigned nPreset)
{
    return nPreset < PresetCount ? c_aPresets[nPreset].szName : nullptr;
}

void OxaBezierSpline::SetDrawMode(bool bDrawn)
{
    if (bDrawn == m_bDrawnMode)
        return;

    if (bDrawn)
    {
        // The table takes the current shape and from now on is the curve.
        m_fIntegral = 0.0f;
        m_eKind = CURVE_KIND_TABLE;
        m_bTableDirty = true;
        m_bIntegralDirty = true;
        CreateEvenlySpacedPoints(false);
        m_bDrawnMode = true;
        m_bTableDirty = false;
        return;
    }

    // Turn the drawing back into control points.
    m_bDrawnMode = false;
    std::vector<OxaVec3> vecStroke;
    vecStroke.reserve(m_vecTable.size());
    for (const OxaVec2& v : m_vecTable)
        vecStroke.push_back(OxaVec3(v.x, v.y, 0.0f));
    std::vector<int> vecCorners;
    std::vector<OxaVec3> vecPoints;
    ConvertStrokeToControlPoints(vecCorners, vecPoints, vecStroke, 2, false, 0.02f);

    Reset();
    if (vecPoints.empty())
    {
        SetPreset(1);
        return;
    }
    AddControlPoint(OxaVec2(vecPoints[0].x, vecPoints[0].y), OxaVec2(1.0f, 0.0f), 0.0f);
    for (size_t i = 3; i < vecPoints.size(); i += 3)
    {
        const OxaVec2 p(vecPoints[i].x, vecPoints[i].y);
        if (i + 1 >= vecPoints.size())
        {
            AddControlPoint(p, OxaVec2(1.0f, 0.0f), 0.0f);
            break;
        }
        const OxaVec3& h = vecPoints[i + 1];
        const OxaVec2 d(h.x - p.x + 0.01f, h.y - p.y);
        const float fLength = d.Length();
        const OxaVec2 vecTangent = fLength != 0.0f ? d / fLength : d;
        // A nearly vertical handle would fold the curve back on itself in x.
        if (std::fabs(vecTangent.y) > 0.99f)
            continue;
        AddControlPoint(p, vecTangent, fLength * 0.5f);
    }
}

void OxaBezierSpline::Lerp(const OxaBezierSpline& a, const OxaBezierSpline& b, float t)
{
    if (m_eKind != CURVE_KIND_TABLE && m_eKind == a.m_eKind && m_eKind == b.m_eKind)
        return;
    // Either source may be this curve, which is about to be emptied.
    const OxaBezierSpline curveA = (&a == this) ? a : OxaBezierSpline();
    const OxaBezierSpline curveB = (&b == this) ? b : OxaBezierSpline();
    const OxaBezierSpline& sa = (&a == this) ? curveA : a;
    const OxaBezierSpline& sb = (&b == this) ? curveB : b;

    const size_t n = m_vecControlPoints.size();
    Reset();
    if (sa.m_vecControlPoints.size() == n && sb.m_vecControlPoints.size() == n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const OxaBezierControlPoint& pa = sa.m_vecControlPoints[i];
            const OxaBezierControlPoint& pb = sb.m_vecControlPoints[i];
            AddControlPoint(pa.position + (pb.position - pa.position) * t, pa.tangent + (pb.tangent - pa.tangent) * t,
                            pa.length + (pb.length - pa.length) * t);
        }
        return;
    }
    for (int i = 0; i < 20; ++i)
    {
        const float x = static_cast<float>(i) / 19.0f;
        const float ya = sa.Evaluate(nullptr, x);
        const float yb = sb.Evaluate(nullptr, x);
        AddControlPoint(OxaVec2(x, ya + (yb - ya) * t), OxaVec2(1.0f, 0.0f), 0.0f);
    }
}

std::string OxaBezierSpline::ToString() const
{
    std::string str = "Curve = {}\n";
    int nIndex = 1;
    for (const OxaBezierControlPoint& p : m_vecControlPoints)
    {
        str += "\tCurve[" + std::to_string(nIndex++) + "] = { ";
        AppendFixed2(str, p.position.x);
        str += ", ";
        AppendFixed2(str, p.position.y);
        str += ", ";
        AppendFixed2(str, p.tangent.x * p.length);
        str += ", ";
        AppendFixed2(str, p.tangent.y * p.length);
        str += " }\n";
    }
    return str;
}
