#include "fbx/FbxAnimation.h"

#include <algorithm>

FbxAnimStack::FbxAnimStack(FbxManager* pManager, const char* szName) : FbxObject(pManager, szName)
{
    LocalStart = AddProperty("LocalStart", "KTime", "Time", "", EFbxValueKind::Time);
    LocalStop = AddProperty("LocalStop", "KTime", "Time", "", EFbxValueKind::Time);
    ReferenceStart = AddProperty("ReferenceStart", "KTime", "Time", "", EFbxValueKind::Time);
    ReferenceStop = AddProperty("ReferenceStop", "KTime", "Time", "", EFbxValueKind::Time);
}

FbxAnimCurve::EInterpolationType FbxAnimCurve::KeyGetInterpolation(int n) const
{
    const int nFlags = n >= 0 && size_t(n) < m_aKeys.size() ? m_aKeys[size_t(n)].nFlags : eInterpolationLinear;
    if (nFlags & eInterpolationConstant)
        return eInterpolationConstant;
    if (nFlags & eInterpolationCubic)
        return eInterpolationCubic;
    return eInterpolationLinear;
}

float FbxAnimCurve::Evaluate(FbxTime time, int* pLast) const
{
    if (m_aKeys.empty())
        return float(m_dDefault);
    if (!(m_aKeys.front().time < time))
    {
        if (pLast)
            *pLast = 0;
        return m_aKeys.front().fValue;
    }
    if (!(time < m_aKeys.back().time))
    {
        if (pLast)
            *pLast = int(m_aKeys.size() - 1);
        return m_aKeys.back().fValue;
    }
    // The last key at or before the time; its successor lies after it.
    const auto it = std::upper_bound(m_aKeys.begin(), m_aKeys.end(), time,
                                     [](const FbxTime& t, const SKey& key) { return t < key.time; }) -
                    1;
    const size_t nKey = size_t(it - m_aKeys.begin());
    if (pLast)
        *pLast = int(nKey);
    const SKey& a = m_aKeys[nKey];
    const SKey& b = m_aKeys[nKey + 1];
    const double dSpan = (b.time.GetSecondDouble() - a.time.GetSecondDouble());
    const double u = dSpan > 0.0 ? (time.GetSecondDouble() - a.time.GetSecondDouble()) / dSpan : 0.0;
    switch (KeyGetInterpolation(int(nKey)))
    {
    case eInterpolationConstant:
        return a.fValue;
    case eInterpolationCubic: {
        const double u2 = u * u, u3 = u2 * u;
        const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
        return float(h00 * a.fValue + h10 * dSpan * a.fRightSlope + h01 * b.fValue + h11 * dSpan * a.fNextLeftSlope);
    }
    default:
        return float(a.fValue + (double(b.fValue) - a.fValue) * u);
    }
}

const char* FbxAnimCurveNode::GetChannelName(int nChannel) const
{
    return nChannel >= 0 && size_t(nChannel) < GetPropertySlots().size()
               ? GetPropertySlots()[size_t(nChannel)].strName.c_str()
               : "";
}

int FbxAnimCurveNode::GetCurveCount(int nChannel) const
{
    if (nChannel < 0 || size_t(nChannel) >= GetPropertySlots().size())
        return 0;
    const std::vector<FbxObject*>& aSources = GetPropertySlots()[size_t(nChannel)].aSources;
    return int(std::count_if(aSources.begin(), aSources.end(),
                             [](FbxObject* p) { return dynamic_cast<FbxAnimCurve*>(p) != nullptr; }));
}

FbxAnimCurve* FbxAnimCurveNode::GetCurve(int nChannel, int nIndex) const
{
    if (nChannel < 0 || size_t(nChannel) >= GetPropertySlots().size())
        return nullptr;
    for (FbxObject* pSource : GetPropertySlots()[size_t(nChannel)].aSources)
        if (auto* pCurve = dynamic_cast<FbxAnimCurve*>(pSource); pCurve && nIndex-- == 0)
            return pCurve;
    return nullptr;
}
