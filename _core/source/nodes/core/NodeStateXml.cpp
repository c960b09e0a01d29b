#include "nodes/core/NodeStateXml.h"

#include "nodes/core/HandDrawnData.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaNumberText.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/ValueRangeReport.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

static_assert(sizeof(OxaVec3) == 12, "points are stored as three packed floats");
static_assert(sizeof(OxaMatrix3) == 36, "frames are stored as nine packed floats");

namespace
{

// The named child's text as a double in the "C" conventions, or the default when there is no such child.
double ReadChildReal(const OxaXMLInterface& xml, const char* szName, double fDefault)
{
    const pugi::xml_node child = xml.GetCurrentElement().child(szName);
    return child ? ParseRealC(child.text().get()) : fDefault;
}

} // namespace

size_t DecodableBytes(const OxaXMLInterface& xml, const char* szName)
{
    const pugi::xml_node child = xml.GetCurrentElement().child(szName);
    if (!child)
        return 0;
    size_t nSymbols = 0;
    for (const char* p = child.text().get(); *p; ++p, ++nSymbols)
    {
        const char c = *p;
        const bool bSymbol = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                             c == '/' || c == '=';
        if (!bSymbol)
            break;
    }
    return nSymbols * 6 / 8;
}

namespace
{

template <typename T>
void WriteCountedArray(OxaXMLInterface& xml, const char* szCount, const char* szData, const std::vector<T>& vecValues)
{
    xml.WriteChildInt(szCount, static_cast<int>(vecValues.size()));
    if (!vecValues.empty())
        xml.WriteChildBinary(szData, vecValues.data(), vecValues.size() * sizeof(T));
}

template <typename T>
void ReadCountedArray(const OxaXMLInterface& xml, const char* szCount, const char* szData, std::vector<T>& vecValues)
{
    const int nStated = xml.ReadChildInt(szCount, 0);
    const size_t nCount =
        std::min(nStated > 0 ? static_cast<size_t>(nStated) : size_t(0), DecodableBytes(xml, szData) / sizeof(T));
    // A count beyond the stored data is cut to it; say so, since the array is then shorter than written.
    if (nCount < static_cast<size_t>(std::max(nStated, 0)))
        g_pSysApp->Print("<warning>'%s' holds data for %d of the %d entries stated in '%s'; the rest were dropped.\n",
                         szData, static_cast<int>(nCount), nStated, szCount);
    vecValues.assign(nCount, T());
    if (nCount > 0)
        static_cast<void>(xml.ReadChildBinary(szData, vecValues.data(), nCount * sizeof(T)));
}

// Decodes a fixed-size value; a missing or short element leaves it unchanged.
template <typename T> void ReadBinaryValue(const OxaXMLInterface& xml, const char* szName, T& value)
{
    T decoded;
    if (xml.ReadChildBinary(szName, &decoded, sizeof(T)))
        value = decoded;
}

} // namespace

void WriteEditProfile(OxaXMLInterface& xml, const OxaBezierSpline& spline)
{
    xml.AppendChild("profile");
    for (const OxaBezierControlPoint& point : spline.GetControlPoints())
    {
        xml.AppendChild("ControlPoint");
        xml.WriteChildDouble("X", point.position.x);
        xml.WriteChildDouble("Y", point.position.y);
        xml.WriteChildDouble("TangentX", point.tangent.x);
        xml.WriteChildDouble("TangentY", point.tangent.y);
        xml.WriteChildDouble("Length", point.length);
        xml.GoToParent();
    }
    xml.GoToParent();
}

void ReadEditProfile(OxaXMLInterface& xml, OxaBezierSpline& spline)
{
    OxaBezierSpline built;
    if (xml.GoToFirstSubnode())
    {
        do
        {
            if (!xml.IsElement("ControlPoint"))
                continue;
            // A coordinate that is no finite number takes its default, as a curve property's does.
            const auto Coordinate = [&xml](const char* szName, float fDefault) {
                return KeepFloatFinite("node edit", "curve point",
                                       static_cast<float>(ReadChildReal(xml, szName, fDefault)), fDefault);
            };
            const OxaVec2 vecPosition(Coordinate("X", 0.0f), Coordinate("Y", 0.0f));
            const OxaVec2 vecTangent(Coordinate("TangentX", 1.0f), Coordinate("TangentY", 0.0f));
            built.AddControlPoint(vecPosition, vecTangent, Coordinate("Length", 0.001f));
        } while (xml.GoToNextSibling());
        xml.GoToParent();
    }
    spline = built;
}

void WriteHandDrawnRecord(OxaXMLInterface& xml, const SHandDrawnData& record)
{
    WriteCountedArray(xml, "NumHandDrawnPoints", "HandDrawnPoints", record.HandDrawnPoints);
    WriteCountedArray(xml, "NumTransformedControlPoints", "TransformedControlPoints", record.TransformedControlPoints);
    WriteCountedArray(xml, "NumControlPointOffsets", "ControlPointOffsets", record.ControlPointOffsets);
    WriteCountedArray(xml, "NumControlPointStyles", "ControlPointStyles", record.ControlPointStyles);
    xml.WriteChildBinary("m_vecStartPos", &record.m_vecStartPos, sizeof(OxaVec3));
    xml.WriteChildBinary("m_matStart", &record.m_matStart, sizeof(OxaMatrix3));
    xml.WriteChildBinary("m_matStartInverse", &record.m_matStartInverse, sizeof(OxaMatrix3));
    xml.WriteChildBinary("m_vecOffset", &record.m_vecOffset, sizeof(OxaVec3));
    xml.WriteChildFloat("m_fStartSizeScalar", record.m_fStartSizeScalar);
    xml.WriteChildFloat("m_fControlPointScalar", record.m_fControlPointScalar);
    xml.WriteChildBool("m_bAllowFirstControlPointToMove", record.m_bAllowFirstControlPointToMove != 0);
}

void ReadHandDrawnRecord(OxaXMLInterface& xml, SHandDrawnData& record, int nDefaultStyle)
{
    ReadCountedArray(xml, "NumHandDrawnPoints", "HandDrawnPoints", record.HandDrawnPoints);
    ReadCountedArray(xml, "NumTransformedControlPoints", "TransformedControlPoints", record.TransformedControlPoints);
    ReadCountedArray(xml, "NumControlPointOffsets", "ControlPointOffsets", record.ControlPointOffsets);
    ReadCountedArray(xml, "NumControlPointStyles", "ControlPointStyles", record.ControlPointStyles);

    // The spine is evaluated segment by segment, three control points each plus the shared end point; the
    // per-point lists must cover exactly those points.
    const size_t nControl = UsableControlPointCount(record.TransformedControlPoints.size());
    record.TransformedControlPoints.resize(nControl);
    record.ControlPointStyles.resize(nControl, nDefaultStyle);
    if (!record.ControlPointOffsets.empty())
        record.ControlPointOffsets.resize(nControl);

    ReadBinaryValue(xml, "m_vecStartPos", record.m_vecStartPos);
    ReadBinaryValue(xml, "m_matStart", record.m_matStart);
    ReadBinaryValue(xml, "m_matStartInverse", record.m_matStartInverse);
    ReadBinaryValue(xml, "m_vecOffset", record.m_vecOffset);
    record.m_fStartSizeScalar = xml.ReadChildFloat("m_fStartSizeScalar", record.m_fStartSizeScalar);
    record.m_fControlPointScalar = xml.ReadChildFloat("m_fControlPointScalar", record.m_fControlPointScalar);
    record.m_bAllowFirstControlPointToMove =
        xml.ReadChildBool("m_bAllowFirstControlPointToMove", record.m_bAllowFirstControlPointToMove != 0) ? 1 : 0;
}

CEditReferenceCheck::CEditReferenceCheck(int nEditCount, const std::string& strGeneratorName)
    // Owners hold 16-bit indices: edits beyond them cannot be referenced.
    : m_nEditCount(std::min(nEditCount, 32768)), m_strGeneratorName(strGeneratorName)
{
}

bool CEditReferenceCheck::Claim(int nIndex, const std::string& strOwner)
{
    if (m_setClaimed.insert(nIndex).second)
        return true;
    g_pSysApp->Print("<error>[INTERNAL ERROR - '%s'] Node edit index '%d' found on mulitple properties.  Edit "
                     "removed for '%s'.\n",
                     m_strGeneratorName.c_str(), nIndex, strOwner.c_str());
    return false;
}

CEditReferenceCheck::EVerdict CEditReferenceCheck::CheckDerived(int nIndex, const std::string& strName,
                                                                bool bRecordFound)
{
    // The claim comes first: a second owner is refused even when the first one's property is gone.
    if (nIndex >= 0 && !Claim(nIndex, strName))
        return EVerdict::eSkip;
    if (!bRecordFound || nIndex < 0)
        return EVerdict::eSkip;
    if (nIndex >= m_nEditCount)
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR - '%s'] Node edit index out of range for property %s.  Edit "
                         "removed.\n",
                         m_strGeneratorName.c_str(), strName.c_str());
        return EVerdict::eClear;
    }
    return EVerdict::eStore;
}

CEditReferenceCheck::EVerdict CEditReferenceCheck::CheckForce(int nWhich, int nIndex, int nForceCount)
{
    if (nWhich < 0 || nIndex < 0)
        return EVerdict::eSkip;
    if (nWhich >= nForceCount || nIndex >= m_nEditCount)
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR - '%s'] Node edit index out of range for force %d.  Edit "
                         "removed.\n",
                         m_strGeneratorName.c_str(), nWhich);
        // An entry beyond the node's forces does not exist: nothing can be cleared there.
        return nWhich >= nForceCount ? EVerdict::eSkip : EVerdict::eClear;
    }
    if (!Claim(nIndex, FormatString("force %d", nWhich)))
        return EVerdict::eSkip;
    return EVerdict::eStore;
}

CEditReferenceCheck::EVerdict CEditReferenceCheck::CheckFixed(const char* szSlot, int nIndex)
{
    if (nIndex < 0)
        return EVerdict::eClear;
    if (nIndex >= m_nEditCount)
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR - '%s'] Node edit index out of range for '%s'.  Edit removed.\n",
                         m_strGeneratorName.c_str(), szSlot);
        return EVerdict::eClear;
    }
    if (!Claim(nIndex, szSlot))
        return EVerdict::eSkip;
    return EVerdict::eStore;
}
