#include "document/DocumentPropertiesXml.h"

#include "nodes/core/Node.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/UvPatchProperty.h"
#include "oxacommon/ValueRangeReport.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace
{

bool IsDocumentObjectReference(int nType)
{
    return nType >= OxaProperty::eTypeInputObject && nType <= OxaProperty::eTypeContainerObject;
}

void WriteDocumentPropertyValue(OxaXMLInterface& xml, OxaProperty& property)
{
    switch (property.GetType())
    {
    case OxaProperty::eTypeBoolean:
        xml.WriteChildBool("Value", property.GetInt() != 0);
        break;
    case OxaProperty::eTypeInteger:
        xml.WriteChildInt("Value", property.GetInt());
        break;
    case OxaProperty::eTypeReal:
        xml.WriteChildFloat("Value", static_cast<float>(property.GetFloat()));
        break;
    case OxaProperty::eTypeColor:
        property.PrepareForRead();
        xml.WriteChildUInt("Value", property.GetValueWord()); // r | g << 8 | b << 16 | a << 24
        break;
    case OxaProperty::eTypeString:
    case OxaProperty::eTypeFilename:
    case OxaProperty::eTypeFolder:
        xml.WriteChildString("Value", property.GetString());
        break;
    default:
        // Object references are kept by GUID; properties hold none yet, so the reference is empty.
        if (IsDocumentObjectReference(property.GetType()))
            xml.WriteChildString("Value", "");
        break;
    }
}

void ReadDocumentPropertyValue(const OxaXMLInterface& xml, OxaProperty& property)
{
    if (!xml.GetCurrentElement().child("Value"))
        return;
    switch (property.GetType())
    {
    case OxaProperty::eTypeBoolean:
        property.SetInt(xml.ReadChildBool("Value", false) ? 1 : 0);
        break;
    // A number stays within the range the property declares, a NaN takes the value the property had (its
    // default), and that value itself stays as it is (a default outside the range, which the getters clamp).
    case OxaProperty::eTypeInteger: {
        const int nRead = xml.ReadChildInt("Value", property.GetInt());
        if (nRead != property.GetInt())
            property.SetInt(KeepIntInRange(property.GetName(), nRead, property.ClampToIntegerRange(INT64_MIN),
                                           property.ClampToIntegerRange(INT64_MAX)));
        break;
    }
    case OxaProperty::eTypeReal: {
        const float fDefault = std::bit_cast<float>(property.GetValueWord());
        property.SetAsFloat(KeepFloatInRange(property.GetName(), nullptr, xml.ReadChildFloat("Value", 0.0f),
                                             property.GetMinimum(), property.GetMaximum(), fDefault));
        break;
    }
    case OxaProperty::eTypeColor: {
        const uint32_t uiColor = xml.GetCurrentElement().child("Value").text().as_uint();
        auto channel = [uiColor](int nShift) { return static_cast<float>((uiColor >> nShift) & 0xFF) / 255.0f; };
        property.SetColor(channel(0), channel(8), channel(16), channel(24));
        break;
    }
    case OxaProperty::eTypeString:
    case OxaProperty::eTypeFilename:
    case OxaProperty::eTypeFolder:
        property.SetString(xml.ReadChildString("Value", ""));
        break;
    default:
        break;
    }
}

// Earlier files stored this combo as the position of the chosen entry, not as the entry's value. Its element now
// carries c_szItemValueMark; one without the mark holds a position.
bool WasStoredAsItemPosition(const std::string& strName)
{
    return strName == "Generation:Shared:Click place";
}

const char* const c_szItemValueMark = "ItemValue";

// The value of the entry at a stored position, the position limited to the entries as reading limited it then.
void ReadDocumentItemPosition(const OxaXMLInterface& xml, OxaProperty& property)
{
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    property.GetComboLists(vecTexts, vecValues);
    if (property.GetType() != OxaProperty::eTypeInteger || vecTexts.empty() || vecValues.size() < vecTexts.size() ||
        !xml.GetCurrentElement().child("Value"))
        return;
    const int nPosition = std::clamp(xml.ReadChildInt("Value", 0), 0, static_cast<int>(vecTexts.size()) - 1);
    property.SetInt(vecValues[static_cast<size_t>(nPosition)]);
}

// Gives a multi-property exactly the saved number of entries, so that the values of their children that follow
// find them.
void ReadDocumentMultiPropertyEntries(const OxaXMLInterface& xml, OxaMultiProperty& multiProperty)
{
    const int nEntries = xml.ReadChildInt("MultiPropertyChildren", -1);
    if (nEntries < 0)
        return;
    while (multiProperty.GetEntryCount() < nEntries)
        if (multiProperty.AppendEntry() == nullptr)
            break;
    while (multiProperty.GetEntryCount() > nEntries)
        multiProperty.RemoveEntry(-1);
}

} // namespace

void WriteDocumentProperties(OxaXMLInterface& xml, OxaPropertyContainer& object, const CNode* pOmitting)
{
    xml.AppendChild("Properties");
    for (int i = 0; i < object.GetPropertyCount(); ++i)
    {
        OxaProperty* pProperty = object.GetProperty(i);
        if (pProperty == nullptr || !pProperty->IsSaved() || object.IsActionProperty(pProperty))
            continue;
        if (pOmitting != nullptr && pOmitting->IsPropertyOmittedOnSave(pProperty))
            continue;
        if (pProperty->IsSplineProperty())
        {
            xml.AppendChild("SplineProperty");
            xml.WriteChildString("Name", pProperty->GetName());
            static_cast<CSplineProperty*>(pProperty)->SaveXml(xml);
        }
        else if (pProperty->GetType() == OxaProperty::eTypeUvPatch)
        {
            const auto* pPatch = static_cast<CUvPatchProperty*>(pProperty);
            xml.AppendChild("UvPatchProperty");
            xml.WriteChildString("Name", pProperty->GetName());
            xml.WriteChildInt("m_eVSetting", pPatch->m_eVSetting);
            xml.WriteChildInt("m_nAreaIndex", pPatch->m_nAreaIndex);
        }
        else
        {
            xml.AppendChild("Property");
            xml.WriteChildString("Name", pProperty->GetName());
            WriteDocumentPropertyValue(xml, *pProperty);
            if (WasStoredAsItemPosition(pProperty->GetName()))
                xml.WriteChildBool(c_szItemValueMark, true);
            if (pProperty->IsMultiProperty())
                xml.WriteChildInt("MultiPropertyChildren", static_cast<OxaMultiProperty*>(pProperty)->GetEntryCount());
        }
        xml.GoToParent();
    }
    xml.GoToParent();
}

namespace
{
// Applies one property element (the cursor on it) to the property of its name.
void ReadDocumentPropertyElement(OxaXMLInterface& xml, OxaPropertyContainer& object)
{
    const pugi::xml_node element = xml.GetCurrentElement();
    if (element.type() != pugi::node_element)
        return;
    const std::string strName = element.child("Name").text().as_string();
    OxaProperty* pProperty = object.FindProperty(strName);
    // A property renamed since keeps its older name as its display name: files that stored it under that name
    // load into it.
    if (pProperty == nullptr && !strName.empty())
        pProperty = object.FindPropertyByDisplayName(strName);
    if (pProperty == nullptr)
        return;
    const std::string strElement = element.name();
    if (strElement == "SplineProperty" && pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->LoadXml(xml);
    else if (strElement == "UvPatchProperty" && pProperty->GetType() == OxaProperty::eTypeUvPatch)
    {
        auto* pPatch = static_cast<CUvPatchProperty*>(pProperty);
        pPatch->m_eVSetting = xml.ReadChildInt("m_eVSetting", 0);
        pPatch->m_nAreaIndex = xml.ReadChildInt("m_nAreaIndex", CUvPatchProperty::c_nWholeMap);
        pPatch->NotifyChanged();
    }
    else if (strElement == "Property")
    {
        if (pProperty->IsMultiProperty())
            ReadDocumentMultiPropertyEntries(xml, *static_cast<OxaMultiProperty*>(pProperty));
        if (WasStoredAsItemPosition(strName) && !element.child(c_szItemValueMark))
            ReadDocumentItemPosition(xml, *pProperty);
        else
            ReadDocumentPropertyValue(xml, *pProperty);
    }
}
} // namespace

void ReadDocumentProperties(OxaXMLInterface& xml, OxaPropertyContainer& object)
{
    if (!xml.GoToChild("Properties"))
        return;
    if (xml.GoToFirstSubnode())
    {
        do
            ReadDocumentPropertyElement(xml, object);
        while (xml.GoToNextSibling());
        xml.GoToParent();
    }
    xml.GoToParent();
}
