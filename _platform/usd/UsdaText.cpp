#include "usd/UsdaText.h"

#include "usd/SdfPath.h"
#include "usd/UsdSampleSpill.h"
#include "usd/UsdStage.h"

#include <charconv>
#include <cmath>

namespace
{
constexpr const char* c_szUsdaIndent = "    ";
// The text gathered before it is handed on: a frame-streamed stage never holds its whole text.
constexpr size_t c_nUsdaChunk = size_t(1) << 20;

// Where the text goes: gathered in strText, handed to fnSink a chunk at a time (kept whole without a sink);
// spilled samples are read back from pSpill.
struct SUsdaOut
{
        std::string& strText;
        const CUsdSampleSpill* pSpill = nullptr;
        const std::function<bool(const std::string&)>* pfnSink = nullptr;
        bool bFailed = false;

        void Pass(bool bFinal = false)
        {
            if (pfnSink == nullptr || bFailed || (!bFinal && strText.size() < c_nUsdaChunk))
                return;
            if (!(*pfnSink)(strText))
                bFailed = true;
            strText.clear();
        }
};

void AppendUsdaIndent(std::string& strText, size_t nDepth)
{
    for (size_t i = 0; i < nDepth; ++i)
        strText += c_szUsdaIndent;
}

template <class T> void AppendShortestNumber(std::string& strText, T value)
{
    if (std::isnan(value))
    {
        strText += "nan";
        return;
    }
    if (std::isinf(value))
    {
        strText += value < 0 ? "-inf" : "inf";
        return;
    }
    char acBuffer[32];
    const std::to_chars_result result = std::to_chars(acBuffer, acBuffer + sizeof(acBuffer), value);
    strText.append(acBuffer, result.ptr);
}

void AppendUsdaInt(std::string& strText, int nValue)
{
    char acBuffer[16];
    const std::to_chars_result result = std::to_chars(acBuffer, acBuffer + sizeof(acBuffer), nValue);
    strText.append(acBuffer, result.ptr);
}

// The writer of one value of each held type; arrays list their elements between brackets.
struct SUsdaValueWriter
{
        std::string& strText;

        void operator()(bool bValue) const { strText += bValue ? '1' : '0'; }
        void operator()(int nValue) const { AppendUsdaInt(strText, nValue); }
        void operator()(float fValue) const { UsdaAppendFloat(strText, fValue); }
        template <class T, size_t N> void Tuple(const GfVecBase<T, N>& vec) const
        {
            strText += '(';
            for (size_t i = 0; i < N; ++i)
            {
                if (i > 0)
                    strText += ", ";
                UsdaAppendFloat(strText, float(vec[i]));
            }
            strText += ')';
        }
        void operator()(const GfVec2f& vec) const { Tuple(vec); }
        void operator()(const GfVec3f& vec) const { Tuple(vec); }
        void operator()(const GfVec4f& vec) const { Tuple(vec); }
        void operator()(const TfToken& token) const { strText += UsdaQuoteString(token.GetString()); }
        void operator()(const std::string& str) const { strText += UsdaQuoteString(str); }
        void operator()(const SdfAssetPath& asset) const { strText += UsdaAssetPathText(asset.GetAssetPath()); }
        void operator()(const GfMatrix4d& matrix) const
        {
            strText += "( ";
            for (size_t i = 0; i < 4; ++i)
            {
                strText += i > 0 ? ", (" : "(";
                for (size_t j = 0; j < 4; ++j)
                {
                    if (j > 0)
                        strText += ", ";
                    UsdaAppendDouble(strText, matrix[i][j]);
                }
                strText += ')';
            }
            strText += " )";
        }
        void operator()(const GfQuath& quat) const
        {
            strText += '(';
            UsdaAppendFloat(strText, float(quat.GetReal()));
            for (size_t i = 0; i < 3; ++i)
            {
                strText += ", ";
                UsdaAppendFloat(strText, float(quat.GetImaginary()[i]));
            }
            strText += ')';
        }
        template <class T> void operator()(const VtArray<T>& array) const
        {
            strText += '[';
            for (size_t i = 0; i < array.size(); ++i)
            {
                if (i > 0)
                    strText += ", ";
                (*this)(array[i]);
            }
            strText += ']';
        }
};

void AppendUsdaValue(std::string& strText, const UsdValue& value)
{
    std::visit(SUsdaValueWriter{strText}, value);
}

// "uniform token info:id" and the like: the start of every line of one attribute.
void AppendUsdaAttributeHead(std::string& strText, size_t nDepth, const SUsdPropertySpec& sProperty)
{
    AppendUsdaIndent(strText, nDepth);
    if (sProperty.variability == SdfVariabilityUniform)
        strText += "uniform ";
    strText += sProperty.typeName.GetAsToken().GetString();
    strText += ' ';
    strText += sProperty.strName;
}

bool HasUsdaPropertyMetadata(const SUsdPropertySpec& sProperty)
{
    return !sProperty.bindMaterialAs.IsEmpty() || sProperty.nElementSize != 0 || sProperty.optHidden.has_value() ||
           !sProperty.interpolation.IsEmpty();
}

// " (\n    key = value\n)" after a declaration, the metadata in name order.
void AppendUsdaPropertyMetadata(std::string& strText, size_t nDepth, const SUsdPropertySpec& sProperty)
{
    if (!HasUsdaPropertyMetadata(sProperty))
        return;
    strText += " (\n";
    const auto Line = [&](const char* szKey) -> std::string& {
        AppendUsdaIndent(strText, nDepth + 1);
        strText += szKey;
        strText += " = ";
        return strText;
    };
    if (!sProperty.bindMaterialAs.IsEmpty())
        Line("bindMaterialAs") += UsdaQuoteString(sProperty.bindMaterialAs.GetString()) + "\n";
    if (sProperty.nElementSize != 0)
    {
        AppendUsdaInt(Line("elementSize"), sProperty.nElementSize);
        strText += '\n';
    }
    if (sProperty.optHidden)
        Line("hidden") += *sProperty.optHidden ? "true\n" : "false\n";
    if (!sProperty.interpolation.IsEmpty())
        Line("interpolation") += UsdaQuoteString(sProperty.interpolation.GetString()) + "\n";
    AppendUsdaIndent(strText, nDepth);
    strText += ')';
}

void AppendUsdaTargetList(std::string& strText, const std::vector<SdfPath>& vecTargets)
{
    if (vecTargets.empty())
    {
        strText += "None";
        return;
    }
    if (vecTargets.size() > 1)
        strText += '[';
    for (size_t i = 0; i < vecTargets.size(); ++i)
    {
        if (i > 0)
            strText += ", ";
        strText += '<';
        strText += vecTargets[i].GetString();
        strText += '>';
    }
    if (vecTargets.size() > 1)
        strText += ']';
}

void AppendUsdaAttribute(SUsdaOut& out, size_t nDepth, const SUsdPropertySpec& sProperty)
{
    std::string& strText = out.strText;
    const bool bSamples = !sProperty.mapSamples.empty() || sProperty.uiSpilledCount > 0;
    const bool bDeclare = sProperty.optDefault || HasUsdaPropertyMetadata(sProperty) ||
                          (!bSamples && sProperty.vecConnections.empty());
    if (bDeclare)
    {
        AppendUsdaAttributeHead(strText, nDepth, sProperty);
        if (sProperty.optDefault)
        {
            strText += " = ";
            AppendUsdaValue(strText, *sProperty.optDefault);
        }
        AppendUsdaPropertyMetadata(strText, nDepth, sProperty);
        strText += '\n';
    }
    if (!sProperty.vecConnections.empty())
    {
        AppendUsdaAttributeHead(strText, nDepth, sProperty);
        strText += ".connect = ";
        AppendUsdaTargetList(strText, sProperty.vecConnections);
        strText += '\n';
    }
    if (bSamples)
    {
        AppendUsdaAttributeHead(strText, nDepth, sProperty);
        strText += ".timeSamples = {\n";
        // The spilled samples and those in memory in one time order; a time in both was set again since it was
        // spilled, and the value in memory is the one it holds.
        std::vector<CUsdSampleSpill::SSample> vecSpilled;
        if (sProperty.uiSpilledCount > 0 && (out.pSpill == nullptr || !out.pSpill->Collect(sProperty, vecSpilled)))
            out.bFailed = true;
        auto itSpilled = vecSpilled.begin();
        auto itHeld = sProperty.mapSamples.begin();
        while (!out.bFailed && (itSpilled != vecSpilled.end() || itHeld != sProperty.mapSamples.end()))
        {
            const bool bHeld = itSpilled == vecSpilled.end() ||
                               (itHeld != sProperty.mapSamples.end() && itHeld->first <= itSpilled->dTime);
            const double dTime = bHeld ? itHeld->first : itSpilled->dTime;
            AppendUsdaIndent(strText, nDepth + 1);
            UsdaAppendDouble(strText, dTime);
            strText += ": ";
            if (bHeld)
            {
                AppendUsdaValue(strText, itHeld->second);
                if (itSpilled != vecSpilled.end() && itSpilled->dTime == dTime)
                    ++itSpilled;
                ++itHeld;
            }
            else
            {
                if (!out.pSpill->ReadText(*itSpilled, strText))
                    out.bFailed = true;
                ++itSpilled;
            }
            strText += ",\n";
            out.Pass();
        }
        AppendUsdaIndent(strText, nDepth);
        strText += "}\n";
    }
}

void AppendUsdaRelationship(std::string& strText, size_t nDepth, const SUsdPropertySpec& sProperty)
{
    AppendUsdaIndent(strText, nDepth);
    strText += "rel ";
    strText += sProperty.strName;
    if (sProperty.bTargetsAuthored)
    {
        strText += " = ";
        AppendUsdaTargetList(strText, sProperty.vecTargets);
    }
    AppendUsdaPropertyMetadata(strText, nDepth, sProperty);
    strText += '\n';
}

void AppendUsdaPrim(SUsdaOut& out, size_t nDepth, const SUsdPrimSpec& sPrim)
{
    std::string& strText = out.strText;
    AppendUsdaIndent(strText, nDepth);
    strText += "def ";
    if (!sPrim.strTypeName.empty())
    {
        strText += sPrim.strTypeName;
        strText += ' ';
    }
    strText += UsdaQuoteString(sPrim.strName);
    if (sPrim.optHidden || sPrim.optInstanceable)
    {
        strText += " (\n";
        if (sPrim.optHidden)
        {
            AppendUsdaIndent(strText, nDepth + 1);
            strText += *sPrim.optHidden ? "hidden = true\n" : "hidden = false\n";
        }
        if (sPrim.optInstanceable)
        {
            AppendUsdaIndent(strText, nDepth + 1);
            strText += *sPrim.optInstanceable ? "instanceable = true\n" : "instanceable = false\n";
        }
        AppendUsdaIndent(strText, nDepth);
        strText += ')';
    }
    strText += '\n';
    AppendUsdaIndent(strText, nDepth);
    strText += "{\n";
    for (const SUsdPropertySpec& sProperty : sPrim.vecProperties)
    {
        if (sProperty.bRelationship)
            AppendUsdaRelationship(strText, nDepth + 1, sProperty);
        else
            AppendUsdaAttribute(out, nDepth + 1, sProperty);
        out.Pass();
    }
    for (size_t i = 0; i < sPrim.vecChildren.size(); ++i)
    {
        if (i > 0 || !sPrim.vecProperties.empty())
            strText += '\n';
        AppendUsdaPrim(out, nDepth + 1, *sPrim.vecChildren[i]);
    }
    AppendUsdaIndent(strText, nDepth);
    strText += "}\n";
}

void AppendUsdaLayerMetadata(std::string& strText, const SdfLayer::SMetadata& sMetadata)
{
    std::string strBody;
    const auto Line = [&](const char* szKey) -> std::string& {
        strBody += c_szUsdaIndent;
        strBody += szKey;
        strBody += " = ";
        return strBody;
    };
    const auto Number = [&](const char* szKey, const std::optional<double>& optValue) {
        if (optValue)
        {
            UsdaAppendDouble(Line(szKey), *optValue);
            strBody += '\n';
        }
    };
    if (!sMetadata.customLayerData.empty())
    {
        Line("customLayerData") += "{\n";
        for (const auto& [strKey, strValue] : sMetadata.customLayerData)
        {
            strBody += c_szUsdaIndent;
            strBody += c_szUsdaIndent;
            strBody += "string ";
            strBody += SdfPath::IsValidIdentifier(strKey) ? strKey : UsdaQuoteString(strKey);
            strBody += " = ";
            strBody += UsdaQuoteString(strValue);
            strBody += '\n';
        }
        strBody += c_szUsdaIndent;
        strBody += "}\n";
    }
    if (!sMetadata.strDefaultPrim.empty())
        Line("defaultPrim") += UsdaQuoteString(sMetadata.strDefaultPrim) + "\n";
    Number("endTimeCode", sMetadata.optEndTimeCode);
    Number("metersPerUnit", sMetadata.optMetersPerUnit);
    Number("startTimeCode", sMetadata.optStartTimeCode);
    Number("timeCodesPerSecond", sMetadata.optTimeCodesPerSecond);
    if (!sMetadata.strUpAxis.empty())
        Line("upAxis") += UsdaQuoteString(sMetadata.strUpAxis) + "\n";
    if (strBody.empty())
        return;
    strText += "(\n";
    strText += strBody;
    strText += ")\n";
}
} // namespace

std::string UsdaEscapeString(const std::string& strText)
{
    static constexpr char c_acHex[] = "0123456789abcdef";
    std::string strEscaped;
    strEscaped.reserve(strText.size());
    for (const char c : strText)
    {
        const auto uc = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"':
            strEscaped += "\\\"";
            break;
        case '\\':
            strEscaped += "\\\\";
            break;
        case '\n':
            strEscaped += "\\n";
            break;
        case '\r':
            strEscaped += "\\r";
            break;
        case '\t':
            strEscaped += "\\t";
            break;
        default:
            if (uc < 0x20 || uc == 0x7f)
            {
                strEscaped += "\\x";
                strEscaped += c_acHex[uc >> 4];
                strEscaped += c_acHex[uc & 0x0f];
            }
            else
                strEscaped += c;
        }
    }
    return strEscaped;
}

std::string UsdaQuoteString(const std::string& strText)
{
    return "\"" + UsdaEscapeString(strText) + "\"";
}

std::string UsdaAssetPathText(const std::string& strPath)
{
    if (strPath.find_first_of("@\n\r") == std::string::npos)
        return "@" + strPath + "@";
    std::string strText = "@@@";
    for (size_t i = 0; i < strPath.size(); ++i)
    {
        if (strPath.compare(i, 3, "@@@") == 0)
        {
            strText += "\\@@@";
            i += 2;
        }
        else
            strText += strPath[i];
    }
    return strText + "@@@";
}

void UsdaAppendFloat(std::string& strText, float fValue)
{
    AppendShortestNumber(strText, fValue);
}

void UsdaAppendDouble(std::string& strText, double dValue)
{
    AppendShortestNumber(strText, dValue);
}

namespace
{
bool WriteUsdaStage(const UsdStage& stage, SUsdaOut& out)
{
    out.strText += "#usda 1.0\n";
    AppendUsdaLayerMetadata(out.strText, stage.GetRootLayer()->_GetMetadata());
    for (const SUsdPrimSpec* pPrim : stage._GetRootPrims())
    {
        out.strText += '\n';
        AppendUsdaPrim(out, 0, *pPrim);
    }
    out.Pass(true);
    return !out.bFailed;
}
} // namespace

bool UsdaWriteStage(const UsdStage& stage, std::string& strText)
{
    SUsdaOut out{strText, stage._GetSampleSpill()};
    return WriteUsdaStage(stage, out);
}

bool UsdaWriteStage(const UsdStage& stage, const std::function<bool(const std::string&)>& fnSink)
{
    std::string strText;
    SUsdaOut out{strText, stage._GetSampleSpill(), &fnSink};
    return WriteUsdaStage(stage, out);
}

std::string UsdaValueText(const UsdValue& value)
{
    std::string strText;
    AppendUsdaValue(strText, value);
    return strText;
}
