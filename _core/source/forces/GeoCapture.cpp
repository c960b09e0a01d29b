/*
 * Stores the capture dots of a drawn spine in the model file and links them again after a read.
 * Saving writes the type, both identifiers and the radius, and for type 0 also the points as
 * packed floats; loading takes them back under the same names. Buddy pointers are not stored, so
 * LoadXml restores just the identifiers, and PairGeoCaptures has to run over the captures
 * afterwards to turn them into pointers.
 */
#include "forces/GeoCapture.h"

#include "oxacommon/OxaXMLInterface.h"

#include <algorithm>

namespace
{
// A GUID element of at least 22 characters of base64; shorter text leaves the identifier as it was.
void ReadGeoCaptureGuid(const OxaXMLInterface& xml, const char* szName, SGuid& guid)
{
    // 22 base64 characters carry 132 bits, enough for the 128 of an identifier.
    if (xml.ReadChildString(szName, std::string()).size() < 22)
        return;
    // Read into a local first, so a failed read cannot leave guid half overwritten.
    SGuid read;
    if (xml.ReadChildBinary(szName, &read, sizeof(read)))
        guid = read;
}
} // namespace

CGeoCapture::CGeoCapture(CTreeModel* pModel) : m_pModel(pModel) {}

CGeoCapture::~CGeoCapture()
{
    // A buddy that is paired with another dot by now keeps its pointer.
    if (m_pBuddy != nullptr && m_pBuddy->m_pBuddy == this)
        m_pBuddy->m_pBuddy = nullptr;
}

SGuid CGeoCapture::GetClassGuid() const
{
    return SGuid::FromWords(0x49157C8F5DF66BB5ull, 0xEC63ED7CAA7D3D94ull);
}

void CGeoCapture::SaveXml(OxaXMLInterface& xml)
{
    xml.WriteChildInt("m_eType", m_eType);
    xml.WriteChildBinary("m_guidID", &m_guidID, sizeof(m_guidID));
    xml.WriteChildBinary("m_guidBuddyID", &m_guidBuddyID, sizeof(m_guidBuddyID));
    xml.WriteChildFloat("m_fSuggestedRadius", m_fSuggestedRadius);
    if (m_eType != 0)
        return;
    xml.WriteChildInt("NumSequencePoints", static_cast<int>(m_vecSequence.size()));
    if (m_vecSequence.empty())
        return;
    std::vector<float> vecValues;
    vecValues.reserve(m_vecSequence.size() * 3);
    for (const OxaVec3& vecPoint : m_vecSequence)
        vecValues.insert(vecValues.end(), {vecPoint.x, vecPoint.y, vecPoint.z});
    xml.WriteChildBinary("SequencePoints", vecValues.data(), vecValues.size() * sizeof(float));
}

void CGeoCapture::LoadXml(OxaXMLInterface& xml)
{
    m_eType = xml.ReadChildInt("m_eType", m_eType);
    ReadGeoCaptureGuid(xml, "m_guidID", m_guidID);
    ReadGeoCaptureGuid(xml, "m_guidBuddyID", m_guidBuddyID);
    m_fSuggestedRadius = xml.ReadChildFloat("m_fSuggestedRadius", m_fSuggestedRadius);
    if (m_eType != 0)
        return;
    // The count is outside input: a negative one reads as none, and it never asks for more points than the
    // stored text can hold (four base64 characters carry three bytes, a point takes twelve).
    const size_t nText = xml.ReadChildString("SequencePoints", std::string()).size();
    // With 32 characters of text and a stored count of 5, 32 * 3 / 4 / 12 gives 2 points.
    const int nPoints = static_cast<int>(std::min<size_t>(
        static_cast<size_t>(std::max(0, xml.ReadChildInt("NumSequencePoints", 0))), nText * 3 / 4 / 12));
    std::vector<float> vecValues(static_cast<size_t>(nPoints) * 3, 0.0f);
    // If the text cannot be read, the points keep their number but all lie at the origin.
    if (nPoints > 0 && !xml.ReadChildBinary("SequencePoints", vecValues.data(), vecValues.size() * sizeof(float)))
        vecValues.assign(vecValues.size(), 0.0f);
    m_vecSequence.assign(static_cast<size_t>(nPoints), OxaVec3());
    for (size_t i = 0; i < m_vecSequence.size(); ++i)
        m_vecSequence[i] = OxaVec3(vecValues[3 * i], vecValues[3 * i + 1], vecValues[3 * i + 2]);
}

void PairGeoCaptures(const std::vector<CGeoCapture*>& vecCaptures)
{
    // Cleared in a pass of its own: the loop below also sets the buddy of dots further on or back
    // in the list, and clearing there would undo such links.
    for (CGeoCapture* pCapture : vecCaptures)
        if (pCapture != nullptr)
            pCapture->m_pBuddy = nullptr;
    for (CGeoCapture* pCapture : vecCaptures)
    {
        if (pCapture == nullptr || pCapture->m_guidBuddyID.IsNull())
            continue;
        for (CGeoCapture* pOther : vecCaptures)
            if (pOther != nullptr && pOther != pCapture && pOther->m_guidID == pCapture->m_guidBuddyID)
            {
                pCapture->m_pBuddy = pOther;
                pOther->m_pBuddy = pCapture;
                pCapture->m_guidBuddyID = pOther->m_guidID;
                // The link is written back on the other side too, so a dot whose own buddy
                // identifier was null or stale is paired by the one that names it.
                pOther->m_guidBuddyID = pCapture->m_guidID;
                break;
            }
    }
}
