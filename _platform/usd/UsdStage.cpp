#include "usd/UsdStage.h"

#include "oxacommon/OxaAtomicFile.h"
#include "usd/TfDiagnostics.h"
#include "usd/UsdSampleSpill.h"
#include "usd/UsdaText.h"

#include <cmath>
#include <set>
#include <filesystem>
#include <unistd.h>

UsdStage::UsdStage(std::string strFilePath)
    : m_strFilePath(std::move(strFilePath)), m_pRootLayer(std::make_unique<SdfLayer>())
{
}

UsdStage::~UsdStage() = default;

UsdStageRefPtr UsdStage::CreateNew(const std::string& strFilePath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(strFilePath);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (strFilePath.empty() || !file.has_filename() || fs::is_directory(file, error))
    {
        TfWarn("Cannot create a stage at \"" + strFilePath + "\": not a file name");
        return nullptr;
    }
    if (!fs::is_directory(folder, error) || access(folder.c_str(), W_OK | X_OK) != 0)
    {
        TfWarn("Cannot create a stage at \"" + strFilePath + "\": its folder does not exist or cannot be written");
        return nullptr;
    }
    return UsdStageRefPtr(new UsdStage(strFilePath));
}

bool UsdStage::ExportToString(std::string* pText) const
{
    if (pText == nullptr)
        return false;
    pText->clear();
    return !m_bSpillFailed && UsdaWriteStage(*this, *pText);
}

bool UsdStage::Save() const
{
    OxaAtomicFileWriter file;
    if (!m_bSpillFailed && file.Open(m_strFilePath) &&
        UsdaWriteStage(*this, [&file](const std::string& strChunk) { return file.Write(strChunk.data(), strChunk.size()); }) &&
        file.Commit())
        return true;
    file.Abandon();
    TfWarn("Cannot save the stage to \"" + m_strFilePath + "\"");
    return false;
}

bool UsdStage::SpillSamples()
{
    if (m_bSpillFailed)
        return false;
    if (!m_pSpill)
    {
        m_pSpill = std::make_unique<CUsdSampleSpill>();
        if (!m_pSpill->Open(m_strFilePath))
        {
            m_bSpillFailed = true;
            TfWarn("Cannot make the sample file of the stage \"" + m_strFilePath + "\"");
            return false;
        }
    }
    for (const std::unique_ptr<SUsdPrimSpec>& pPrim : m_vecPrims)
        for (SUsdPropertySpec& sProperty : pPrim->vecProperties)
        {
            for (const auto& [dTime, value] : sProperty.mapSamples)
                if (!m_pSpill->Append(sProperty, dTime, UsdaValueText(value)))
                {
                    m_bSpillFailed = true;
                    TfWarn("Cannot write the sample file of the stage \"" + m_strFilePath + "\"");
                    return false;
                }
            sProperty.mapSamples.clear();
        }
    return true;
}

size_t UsdStage::GetHeldSampleTimeCount() const
{
    std::set<double> setTimes;
    for (const std::unique_ptr<SUsdPrimSpec>& pPrim : m_vecPrims)
        for (const SUsdPropertySpec& sProperty : pPrim->vecProperties)
            for (const auto& [dTime, value] : sProperty.mapSamples)
                setTimes.insert(dTime);
    return setTimes.size();
}

UsdPrim UsdStage::DefinePrim(const SdfPath& path, const TfToken& typeName)
{
    if (path.IsEmpty() || path.IsAbsoluteRootPath() || path.IsPropertyPath())
    {
        TfWarn("Cannot define a prim at " + (path.IsEmpty() ? std::string("the empty path") : path.GetString()));
        return {};
    }
    if (!typeName.IsEmpty() && !SdfPath::IsValidIdentifier(typeName.GetString()))
    {
        TfWarn("Cannot define a prim of type \"" + typeName.GetString() + "\" at " + path.GetString());
        return {};
    }
    SUsdPrimSpec* pPrim = nullptr;
    if (const auto it = m_mapPrimsByPath.find(path.GetString()); it != m_mapPrimsByPath.end())
        pPrim = it->second;
    else
    {
        const SdfPath parentPath = path.GetParentPath();
        SUsdPrimSpec* pParent = nullptr;
        if (!parentPath.IsAbsoluteRootPath())
        {
            DefinePrim(parentPath);
            pParent = m_mapPrimsByPath.at(parentPath.GetString());
        }
        auto pNew = std::make_unique<SUsdPrimSpec>();
        pNew->strName = path.GetName();
        pNew->path = path;
        pPrim = pNew.get();
        m_vecPrims.push_back(std::move(pNew));
        m_mapPrimsByPath.emplace(path.GetString(), pPrim);
        (pParent ? pParent->vecChildren : m_vecRootPrims).push_back(pPrim);
    }
    if (!typeName.IsEmpty())
        pPrim->strTypeName = typeName.GetString();
    return UsdPrim(weak_from_this(), pPrim);
}

UsdPrim UsdStage::GetPrimAtPath(const SdfPath& path) const
{
    const auto it = m_mapPrimsByPath.find(path.GetString());
    if (it == m_mapPrimsByPath.end())
        return {};
    return UsdPrim(std::const_pointer_cast<UsdStage>(shared_from_this()), it->second);
}

bool UsdStage::SetDefaultPrim(const UsdPrim& prim)
{
    const SUsdPrimSpec* pPrim = prim._GetPrimSpec();
    const auto it = pPrim ? m_mapPrimsByPath.find(pPrim->path.GetString()) : m_mapPrimsByPath.end();
    if (it == m_mapPrimsByPath.end() || it->second != pPrim || !pPrim->path.GetParentPath().IsAbsoluteRootPath())
    {
        TfWarn("The default prim must be a prim of the stage directly under the root");
        return false;
    }
    m_pRootLayer->_EditMetadata().strDefaultPrim = pPrim->strName;
    return true;
}

bool UsdStage::SetTimeMetadatum(std::optional<double>& optValue, double dValue, const char* szName)
{
    if (!std::isfinite(dValue))
    {
        TfWarn(std::string("The layer's ") + szName + " must be a finite number");
        return false;
    }
    optValue = dValue;
    return true;
}

void UsdStage::SetTimeCodesPerSecond(double dTimeCodesPerSecond)
{
    SetTimeMetadatum(m_pRootLayer->_EditMetadata().optTimeCodesPerSecond, dTimeCodesPerSecond, "timeCodesPerSecond");
}

void UsdStage::SetStartTimeCode(double dTimeCode)
{
    SetTimeMetadatum(m_pRootLayer->_EditMetadata().optStartTimeCode, dTimeCode, "startTimeCode");
}

void UsdStage::SetEndTimeCode(double dTimeCode)
{
    SetTimeMetadatum(m_pRootLayer->_EditMetadata().optEndTimeCode, dTimeCode, "endTimeCode");
}

bool UsdGeomSetStageUpAxis(const UsdStageRefPtr& pStage, const TfToken& upAxis)
{
    if (!pStage)
        return false;
    if (upAxis.GetString() != "Y" && upAxis.GetString() != "Z")
    {
        TfWarn("The up axis must be \"Y\" or \"Z\", not \"" + upAxis.GetString() + "\"");
        return false;
    }
    pStage->GetRootLayer()->_EditMetadata().strUpAxis = upAxis.GetString();
    return true;
}

bool UsdGeomSetStageMetersPerUnit(const UsdStageRefPtr& pStage, double dMetersPerUnit)
{
    if (!pStage)
        return false;
    if (!std::isfinite(dMetersPerUnit) || !(dMetersPerUnit > 0.0))
    {
        TfWarn("Metres per unit must be a finite number above 0");
        return false;
    }
    pStage->GetRootLayer()->_EditMetadata().optMetersPerUnit = dMetersPerUnit;
    return true;
}
