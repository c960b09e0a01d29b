#include "export_dialog/EngineUsdStub.h"

#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "usd/UsdaText.h"

namespace
{
void AppendUsdStubLine(std::string& strText, int nTabs, const std::string& strLine)
{
    strText.append(static_cast<size_t>(nTabs), '\t');
    strText += strLine;
    strText += '\n';
}

// The rules dictionary's line of one parameter; empty for a kind the layer does not carry.
std::string UsdStubRuleLine(OxaPropertyContainer& rules, OxaProperty& property)
{
    const std::string strKey = property.GetDisplayName();
    switch (property.GetType())
    {
    case OxaProperty::eTypeBoolean:
        if (rules.IsActionProperty(&property))
            return {};
        return FormatString("bool %s = %s", strKey.c_str(), property.GetClampedBool() ? "true" : "false");
    case OxaProperty::eTypeInteger:
        return FormatString("int %s = %d", strKey.c_str(), property.GetClampedInt());
    case OxaProperty::eTypeReal:
        return FormatString("float %s = %g", strKey.c_str(),
                            static_cast<double>(static_cast<float>(property.GetFloat())));
    case OxaProperty::eTypeString:
    case OxaProperty::eTypeFilename:
    case OxaProperty::eTypeFolder:
        return "string " + strKey + " = \"" + UsdaEscapeString(property.GetString()) + "\"";
    default:
        return {};
    }
}
} // namespace

std::string ComposeEngineUsdStub(const std::string& strName, OxaPropertyContainer& rules)
{
    std::string strText;
    const auto Line = [&strText](int nTabs, const std::string& strLine) { AppendUsdStubLine(strText, nTabs, strLine); };
    Line(0, "#usda 1.0");
    Line(0, "(");
    Line(1, "defaultPrim = \"root\"");
    Line(1, "startTimeCode = 0");
    Line(1, "endTimeCode = 200");
    Line(0, ")");
    Line(0, "");
    Line(0, "def \"root\"()");
    Line(0, "{");
    Line(1, "def Xform \"" + UsdaEscapeString(strName) + "\"");
    Line(1, "(");
    Line(2, "GrovanithParameters =");
    Line(2, "{");
    Line(3, "int StartFrame = 0");
    Line(3, "int EndFrame = 200");
    Line(3, "");
    Line(3, "int Seed = 0");
    Line(3, "bool TransformSwapYZ = true");
    Line(3, "bool TransformFlipX = true");
    Line(3, "");
    Line(3, "# Options: DRAFT, LOW, MEDIUM, HIGH, AS_SAVED, COUNT");
    Line(3, "string MeshResolution = \"HIGH\"");
    Line(3, "");
    Line(3, "# GroupType options: GENERATOR, GEOMETRY_TYPE, HIERARCHY, MATERIAL, WIND_TYPE");
    Line(3, "string GroupType = \"MATERIAL\"");
    Line(3, "");
    Line(3, "# GroupByHierarchyLevel allowed values: 0-16 (inclusive) [used only when GroupType==\"MATERIAL\"]");
    Line(3, "int GroupingHierarchyLevel = 2");
    Line(3, "");
    Line(3, "Vec3f AnimationWindDirection = (1,0,0)");
    Line(3, "float AnimationWindStrength = 0.5");
    Line(3, "");
    Line(3, "dictionary GrovanithRules =");
    Line(3, "{");
    for (int i = 0; i < rules.GetPropertyCount(); ++i)
    {
        OxaProperty* pProperty = rules.GetProperty(i);
        if (pProperty == nullptr || !rules.IsPropertyVisible(pProperty))
            continue;
        const std::string strLine = UsdStubRuleLine(rules, *pProperty);
        if (!strLine.empty())
            Line(4, strLine);
    }
    Line(3, "}");
    Line(2, "}");
    Line(2, "");
    Line(2, "payload = @./" + strName + ".gve@");
    Line(2, "");
    Line(1, ")");
    Line(1, "{");
    Line(1, "}");
    Line(0, "}");
    return strText;
}
