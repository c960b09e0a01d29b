// The export dialog's options: their creation, the reading of a store into them, the record they are set from,
// the used set of the chosen file type and the rows of the options pane.
#include "CombinedExportDialog.h"
#include "ExportOptionTable.h"
#include "ScrollableToolbox.h"
#include "StiSimpleRows.h"
#include "VertexColorPacking.h"
#include "geoexport/TreeGeometryExporter.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/TreeWindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <algorithm>

namespace
{
// Whether the active tree window (the batch window in batch work) has anything selected.
bool ActiveTreeWindowHasSelection()
{
    auto* pWindow = dynamic_cast<CTreeWindow*>(g_pSysApp->GetActiveDisplaySystem());
    if (pWindow == nullptr)
        return false;
    std::vector<OxaPropertyContainer*> vecSelection;
    pWindow->GetTreeModel().GatherSelection(vecSelection, false);
    return !vecSelection.empty();
}

// The options pane's row class for an option that is not one of the radio options; the number row stands in
// for Integer and Real options with the base row until it exists.
CStiProperty* AcquireOptionRowOfKind(CScrollableToolbox& toolbox, OxaProperty* pOption, bool bAction)
{
    if (pOption == nullptr)
        return toolbox.AcquireItem<CStiProperty>();
    if (pOption->IsMultiProperty())
        return toolbox.AcquireItem<CStiMultiGroup>();
    switch (pOption->GetType())
    {
    case OxaProperty::eTypeBoolean:
        return bAction ? static_cast<CStiProperty*>(toolbox.AcquireItem<CStiButton>())
                       : toolbox.AcquireItem<CStiCheckbox>();
    case OxaProperty::eTypeString:
        return bAction ? static_cast<CStiProperty*>(toolbox.AcquireItem<CStiButton>())
                       : toolbox.AcquireItem<CStiString>();
    default:
        return toolbox.AcquireItem<CStiProperty>();
    }
}
} // namespace

// ---- Creation

void CCombinedExportDialog::CreateOptions()
{
    const std::vector<SExportOptionDef>& vecTable = GetExportOptionTable();
    for (size_t n = 0; n < vecTable.size(); ++n)
    {
        const SExportOptionDef& def = vecTable[n];
        OxaProperty* pOption = AddProperty(def.m_szName, def.m_nType, false);
        m_apOptions[n] = pOption;
        if (!def.m_vecItems.empty())
            pOption->SetComboLists(def.m_vecItems, def.m_vecItemValues);
    }
    FillTexturePacking();
    const QString strApplication = QString::fromStdString(g_pSysApp->GetApplicationDir());
    FillPackingItems(eOptSDKVertexPacking, strApplication + QStringLiteral("/../vertex_packing"),
                     QStringLiteral("*.xml"));
    FillPackingItems(eOptSDKBillboardVertexPacking, strApplication + QStringLiteral("/../vertex_packing"),
                     QStringLiteral("*.xml"));
    FillPackingItems(eOptMeshPacking, strApplication + QStringLiteral("/../mesh_packing"), QStringLiteral("*.lua"));
    // The console SDK's converter adds its format; the path is tested as written.
    if (QFileInfo::exists(QStringLiteral("%SCE_PROSPERO_SDK_DIR%/host_tools/bin/image2gnf.exe")))
    {
        std::vector<std::string> vecFormats = vecTable[eOptTextureSaveFormat].m_vecItems;
        vecFormats.push_back("GNF");
        GetOption(eOptTextureSaveFormat)->SetComboLists(vecFormats, {});
    }
    GetOption(eOptBillboardTopDownHeight)->SetClamp(0.0f, 1.0f);
    GetOption(eOptAnimationWindStrength)->SetClamp(0.0f, 1.0f);

    const SExportSettings defaults;
    for (int n = 0; n < eExportOptionCount; ++n)
        SetOptionFromRecord(n, defaults);
    m_bOwnVertexColorWrite = true;
    GetOption(eOptIncludeVertexColor)->SetString("RGB,1");
    m_bOwnVertexColorWrite = false;
}

// ---- Reading a store

void CCombinedExportDialog::ReadBoolSetting(QSettings& settings, const char* szKey, bool& bValue)
{
    bValue = settings.value(szKey, bValue).toBool();
}

void CCombinedExportDialog::ReadTextSetting(QSettings& settings, const char* szKey, std::string& strValue)
{
    strValue = settings.value(szKey, QString::fromStdString(strValue)).toString().toStdString();
}

void CCombinedExportDialog::ReadIntSetting(QSettings& settings, const char* szKey, int32_t& nValue,
                                           OxaProperty* pOption)
{
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    if (pOption != nullptr && pOption->GetType() == OxaProperty::eTypeInteger)
        pOption->GetComboLists(vecTexts, vecValues);
    if (!vecTexts.empty())
    {
        // "&&&" names no item, so an absent key falls through to the number and its default.
        const std::string strText = settings.value(szKey, QStringLiteral("&&&")).toString().toStdString();
        int nItem = 0;
        if (pOption->FindComboItem(strText, nItem))
        {
            nValue = nItem;
            return;
        }
    }
    nValue = settings.value(szKey, nValue).toInt();
}

void CCombinedExportDialog::ReadRealSetting(QSettings& settings, const char* szKey, float& fValue)
{
    fValue = settings.value(szKey, fValue).toFloat();
}

void CCombinedExportDialog::ReadOptions(QSettings& settings, bool bReadFileType)
{
    SExportSettings record;
    if (bReadFileType)
    {
        const int nIndex = m_pFileType->findText(settings.value("Filetype").toString());
        if (nIndex >= 0)
            m_pFileType->setCurrentIndex(nIndex);
        FiletypeChange();
    }
    const std::vector<SExportOptionDef>& vecTable = GetExportOptionTable();
    for (int n = 0; n < eExportOptionCount; ++n)
    {
        const SExportOptionDef& def = vecTable[static_cast<size_t>(n)];
        if (def.m_szKey == nullptr || !m_setUsedOptions.count(n))
            continue;
        if (def.m_pBool != nullptr)
            ReadBoolSetting(settings, def.m_szKey, record.*def.m_pBool);
        else if (def.m_pReal != nullptr)
            ReadRealSetting(settings, def.m_szKey, record.*def.m_pReal);
        else if (def.m_pText != nullptr)
            ReadTextSetting(settings, def.m_szKey, record.*def.m_pText);
        else
            ReadIntSetting(settings, def.m_szKey, record.*def.m_pInt, GetOption(n));
    }
    int32_t* apChannels[4] = {&record.VertexColorRed, &record.VertexColorGreen, &record.VertexColorBlue,
                              &record.VertexColorAlpha};
    for (int c = 0; c < 4; ++c)
        *apChannels[c] = std::clamp(settings.value(g_aszVertexColorKeys[c], *apChannels[c]).toInt(), 0, 9);
    ApplyExportSettings(record);
}

// ---- The record

void CCombinedExportDialog::SetOptionFromRecord(int nOption, const SExportSettings& settings)
{
    OxaProperty* pOption = GetOption(nOption);
    if (IsActionProperty(pOption))
        return;
    const SExportOptionDef& def = GetExportOptionTable()[static_cast<size_t>(nOption)];
    if (def.m_pBool != nullptr)
        pOption->SetInt((settings.*def.m_pBool) ? 1 : 0);
    else if (def.m_pInt != nullptr)
        pOption->SetInt(settings.*def.m_pInt);
    else if (def.m_pReal != nullptr)
        pOption->SetAsFloat(settings.*def.m_pReal);
    else if (pOption->GetType() == OxaProperty::eTypeString)
        SetOptionText(nOption, settings.*def.m_pText);
    else
    {
        int nValue = 0;
        // A store never chooses one of the packing list's command items: each would open a dialog or the desktop.
        const auto IsPackingCommand = [nOption](int nItem) {
            return nOption == eOptTexturePacking &&
                   (nItem == c_nPackingSeparator || nItem == c_nNewPacking || nItem == c_nManagePacking);
        };
        if (pOption->FindComboItem(settings.*def.m_pText, nValue) && !IsPackingCommand(nValue))
            pOption->SetClampedInt(nValue);
    }
}

void CCombinedExportDialog::ApplyExportSettings(const SExportSettings& settings)
{
    for (int n = 0; n < eExportOptionCount; ++n)
        SetOptionFromRecord(n, settings);
    m_anVertexColor = {settings.VertexColorRed, settings.VertexColorGreen, settings.VertexColorBlue,
                       settings.VertexColorAlpha};
    if (m_pVertexColorPacking != nullptr)
        m_pVertexColorPacking->SetChannels(m_anVertexColor);
    VertexColorChanged();
    UpdateTimer();
}

// ---- File type and used set

void CCombinedExportDialog::FiletypeChange(int)
{
    m_pToolbox->Clear();
    const bool bGames = IsGameMode();
    const std::string strText = m_pFileType->currentText().toStdString();
    std::string strExtension;
    if (const size_t nStart = strText.find("(*."); nStart != std::string::npos && strText.size() >= nStart + 4)
        strExtension = strText.substr(nStart + 3, strText.size() - 1 - (nStart + 3));
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    const std::string strProbe = "test." + strExtension;
    const CTreeGeometryExporter* pExporter =
        bGames ? CTreeGeometryExporter::FindGameExporter(strProbe) : CTreeGeometryExporter::FindExporter(strProbe);
    m_setUsedOptions.clear();
    if (pExporter != nullptr)
        pExporter->GetUsedOptions(m_setUsedOptions);
    m_setUsedOptions.insert({eOptShowSummary, eOptTextureSkipWriting});
    if (strExtension != "gve")
    {
        if (bGames)
        {
            m_setUsedOptions.insert(eOptGroupingLod);
            if (m_vecTrees.size() >= 2)
                m_setUsedOptions.insert({eOptCombinedExport, eOptCombinedAtlasFilename, eOptCombinedTreeFilenames});
        }
        else
            m_setUsedOptions.insert({eOptGrouping, eOptGroupingHierarchyLevel});
        m_setUsedOptions.erase(eOptGroupingOnlySelected);
        if (!bGames && ActiveTreeWindowHasSelection())
            m_setUsedOptions.insert(eOptGroupingOnlySelected);
    }

    const SExportSettings defaults = DefaultExportSettings(bGames);
    for (int n = 0; n < eExportOptionCount; ++n)
        if (!m_setUsedOptions.count(n))
            SetOptionFromRecord(n, defaults);
    if (m_nSuspensions == 0)
        m_pPresetList->setCurrentRow(0);
    UpdateWarnings();
    QTimer::singleShot(10, this, SLOT(RefillProperties()));
}

// ---- The options pane

CStiProperty* CCombinedExportDialog::AcquireOptionRow(const QString& strPath, OxaProperty* pOption, bool bRadio)
{
    if (!bRadio)
        if (auto it = m_mapOptionRows.find(strPath); it != m_mapOptionRows.end())
            return it->second;
    CStiProperty* pParent = nullptr;
    QString strLabel = strPath;
    if (const qsizetype nColon = strPath.lastIndexOf(':'); nColon >= 0)
    {
        pParent = AcquireOptionRow(strPath.left(nColon), nullptr, false);
        strLabel = strPath.mid(nColon + 1);
    }
    std::vector<std::string> vecItems;
    std::vector<int> vecValues;
    if (pOption != nullptr)
        pOption->GetComboLists(vecItems, vecValues);
    CStiProperty* pRow = nullptr;
    if (bRadio && pOption != nullptr && pOption->GetType() == OxaProperty::eTypeInteger && !vecItems.empty())
        pRow = m_pToolbox->AcquireItem<CStiRadio>();
    else
        pRow = AcquireOptionRowOfKind(*m_pToolbox, pOption, pOption != nullptr && IsActionProperty(pOption));
    pRow->m_pOwnerObject = this;
    pRow->m_strLabel = strLabel;
    pRow->m_strSecondText.clear();
    m_mapOptionRows.emplace(strPath, pRow);
    if (pParent != nullptr)
    {
        pRow->m_pParent = pParent;
        pRow->SetToolbox(pParent->m_pToolbox);
        pParent->m_lstSubItems.append(pRow);
    }
    else
        m_pToolbox->AddItem(pRow);
    return pRow;
}

void CCombinedExportDialog::RefillProperties()
{
    m_mapOptionRows.clear();
    m_pToolbox->Clear();
    for (int n : m_setUsedOptions)
    {
        OxaProperty* pOption = GetOption(n);
        const QString strName = QString::fromStdString(pOption->GetDisplayName());
        if (n == eOptGrouping || n == eOptGroupingLod || n == eOptAtlasInclude)
        {
            std::vector<std::string> vecItems;
            std::vector<int> vecValues;
            pOption->GetComboLists(vecItems, vecValues);
            for (size_t i = 0; i < vecItems.size(); ++i)
            {
                auto* pRadio = static_cast<CStiRadio*>(AcquireOptionRow(strName, pOption, true));
                pRadio->m_vecProperties.push_back(pOption);
                pRadio->m_nOptionValue = i < vecValues.size() ? vecValues[i] : static_cast<int>(i);
                if (i > 0)
                    pRadio->m_strLabel.clear();
            }
            continue;
        }
        CStiProperty* pRow = AcquireOptionRow(strName, pOption, false);
        pRow->m_vecProperties.push_back(pOption);
        if (n == eOptSceneUnit || n == eOptAnimationTotalFrames)
            if (auto* pText = qobject_cast<CStiString*>(pRow))
                pText->m_bReadOnly = true;
    }
    m_pToolbox->Relayout(true, nullptr);
    m_pToolbox->viewport()->update();
}

void CCombinedExportDialog::UpdateTimer()
{
    m_pToolbox->Relayout(true, nullptr);
    m_pToolbox->viewport()->update();
}

CStiProperty* CCombinedExportDialog::FindOptionRow(const QString& strPath) const
{
    auto it = m_mapOptionRows.find(strPath);
    return it == m_mapOptionRows.end() ? nullptr : it->second;
}
