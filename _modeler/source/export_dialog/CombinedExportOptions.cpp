// The export dialog's options: their creation, the reading of a store into them, the record they are set from,
// the used set of the chosen file type and the rows of the options pane.
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportOptionTable.h"
#include "export_dialog/VertexColorPacking.h"
#include "geoexport/ExportSizeGuard.h"
#include "geoexport/TreeGeometryExporter.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/ValueRangeReport.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiNumber.h"
#include "property_pane/StiSimpleRows.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace
{
// Whether the active tree window (the batch window in batch work) has anything selected.
bool ActiveTreeWindowHasSelection()
{
    // The cast gives null both when no display system is active and when the active one is of
    // another class; either way the answer is that nothing is selected.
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
    // Tested ahead of the value type, so a multi property gets a group row whatever type it
    // reports.
    if (pOption->IsMultiProperty())
        return toolbox.AcquireItem<CStiMultiGroup>();
    switch (pOption->GetType())
    {
    case OxaProperty::eTypeBoolean:
        // The two arms are unrelated row classes, so one is cast to the common base to give the
        // conditional expression a single type.
        return bAction ? static_cast<CStiProperty*>(toolbox.AcquireItem<CStiButton>())
                       : toolbox.AcquireItem<CStiCheckbox>();
    case OxaProperty::eTypeString:
        return bAction ? static_cast<CStiProperty*>(toolbox.AcquireItem<CStiButton>())
                       : toolbox.AcquireItem<CStiString>();
    case OxaProperty::eTypeInteger:
    case OxaProperty::eTypeReal: // choices as a combo, numbers as a field
        return toolbox.AcquireItem<CStiNumber>();
    default:
        return toolbox.AcquireItem<CStiProperty>();
    }
}
} // namespace

// ---- Creation

void CCombinedExportDialog::CreateOptions()
{
    // The option number doubles as the table index: m_apOptions is filled by position here, and
    // the reading and writing methods look up the same row by the same number. The table's order
    // must therefore match the eOpt constants, and a new option has to go in at the same place in
    // both.
    const std::vector<SExportOptionDef>& vecTable = GetExportOptionTable();
    for (size_t n = 0; n < vecTable.size(); ++n)
    {
        const SExportOptionDef& def = vecTable[n];
        OxaProperty* pOption = AddProperty(def.m_szName, def.m_nType, false);
        m_apOptions[n] = pOption;
        if (!def.m_vecItems.empty())
            pOption->SetComboLists(def.m_vecItems, def.m_vecItemValues);
        // These limits are used again when a store is read: ReadOptions asks the option for its
        // minimum and maximum and keeps a stored number within them.
        if (def.m_bRange)
            pOption->SetClamp(def.m_fMinimum, def.m_fMaximum);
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
        // The list is copied, so the shared table itself is not changed. The new format goes last
        // and the value list is empty, which leaves the other formats at the positions they had.
        std::vector<std::string> vecFormats = vecTable[eOptTextureSaveFormat].m_vecItems;
        vecFormats.push_back("GNF");
        GetOption(eOptTextureSaveFormat)->SetComboLists(vecFormats, {});
    }

    // The defaults are set only after the item lists are filled. An option recorded by its item's
    // text is set by looking that text up in its list, so with the list still empty the default
    // would find nothing.
    const SExportSettings defaults;
    for (int n = 0; n < eExportOptionCount; ++n)
        SetOptionFromRecord(n, defaults);
    m_bOwnVertexColorWrite = true;
    GetOption(eOptIncludeVertexColor)->SetString("RGB,1");
    m_bOwnVertexColorWrite = false;
}

// ---- Reading a store

namespace
{
// The stored text of a key; an ini value with commas (read as a list) joined again. False when absent.
bool StoredOptionText(QSettings& settings, const char* szKey, QString& strText)
{
    // An absent key leaves strText as it was and is no error; the Read methods turn this result
    // into "keep the default".
    if (!settings.contains(szKey))
        return false;
    const QVariant value = settings.value(szKey);
    // QSettings splits an unquoted ini value at its commas. The join puts a comma and one blank
    // between the parts, so a stored a,b comes back as "a, b" whatever spacing the file had.
    strText =
        value.typeId() == QMetaType::QStringList ? value.toStringList().join(QStringLiteral(", ")) : value.toString();
    return true;
}

// Whether an option's text names one of its items (a packing list's command items included: setting the option
// declines those). An option without items takes any text: it keeps its choice.
bool IsOptionItemText(OxaProperty* pOption, const std::string& strText)
{
    // Only membership is tested here and the item's value is thrown away; the record keeps the
    // text, and SetOptionFromRecord looks it up again when the option is set.
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    pOption->GetComboLists(vecTexts, vecValues);
    int nValue = 0;
    return vecTexts.empty() || pOption->FindComboItem(strText, nValue);
}
} // namespace

// Returns false only for a key that is present but unreadable, and bValue is then untouched. An
// absent key returns true, also with bValue untouched, so the caller's default stays without a
// warning. The other Read methods keep the same contract.
bool CCombinedExportDialog::ReadBoolSetting(QSettings& settings, const char* szKey, bool& bValue)
{
    QString strText;
    if (!StoredOptionText(settings, szKey, strText))
        return true;
    strText = strText.trimmed();
    if (strText.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
        strText.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
    {
        bValue = strText.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        return true;
    }
    bool bNumber = false;
    const double dValue = strText.toDouble(&bNumber);
    // Converting to a number accepts "nan" and "inf" as well, so success alone is not enough. With
    // this test "0" reads as off, "0.5" as on, and "yes" or "nan" is refused.
    if (!bNumber || !std::isfinite(dValue))
        return false;
    bValue = dValue != 0.0;
    return true;
}

// Never fails, since any text is a text. Whether it suits the option is decided by ReadOptions,
// which therefore reads into a copy first.
bool CCombinedExportDialog::ReadTextSetting(QSettings& settings, const char* szKey, std::string& strValue)
{
    QString strText;
    if (StoredOptionText(settings, szKey, strText))
        strValue = strText.toStdString();
    return true;
}

// Accepts either the text of an item or a number. Without an option, or for one that has no item
// list, any whole number passes; range is not checked here.
bool CCombinedExportDialog::ReadIntSetting(QSettings& settings, const char* szKey, int32_t& nValue,
                                           OxaProperty* pOption)
{
    QString strText;
    if (!StoredOptionText(settings, szKey, strText))
        return true;
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    if (pOption != nullptr && pOption->GetType() == OxaProperty::eTypeInteger)
        pOption->GetComboLists(vecTexts, vecValues);
    int nItem = 0;
    // Item texts come before numbers, which matters when the texts are themselves numeric: with
    // items "512" and "1024" carrying the values 0 and 1, a stored 1024 yields 1 and is not tested
    // as a value.
    if (!vecTexts.empty() && pOption->FindComboItem(strText.toStdString(), nItem))
    {
        nValue = nItem;
        return true;
    }
    bool bNumber = false;
    // Only whole numbers convert, so "2.0" is refused. For an option with items carrying the
    // values 0, 2 and 4, a stored 2 passes and 1 is refused; with three items and no values, 0 to
    // 2 pass.
    const int nNumber = strText.trimmed().toInt(&bNumber);
    if (!bNumber)
        return false;
    // A number has to be one of the items' values (their positions when they carry none).
    if (!vecTexts.empty() &&
        (vecValues.empty() ? nNumber < 0 || nNumber >= static_cast<int>(vecTexts.size())
                           : std::find(vecValues.begin(), vecValues.end(), nNumber) == vecValues.end()))
        return false;
    nValue = nNumber;
    return true;
}

// Follows the contract of ReadBoolSetting. A decimal comma is refused: 0,5 arrives from the ini
// file as the list "0, 5", which is no number.
bool CCombinedExportDialog::ReadRealSetting(QSettings& settings, const char* szKey, float& fValue)
{
    QString strText;
    if (!StoredOptionText(settings, szKey, strText))
        return true;
    bool bNumber = false;
    const float fNumber = strText.trimmed().toFloat(&bNumber);
    if (!bNumber || !std::isfinite(fNumber))
        return false;
    fValue = fNumber;
    return true;
}

void CCombinedExportDialog::ReadOptions(QSettings& settings, bool bReadFileType)
{
    // Everything is read into a fresh record and applied in one go at the end. A key that is
    // absent or refused therefore gives the record's default, not the value the dialog showed
    // before.
    SExportSettings record;
    if (bReadFileType)
    {
        // A stored type that matches no entry of the list leaves the chosen type as it is.
        const int nIndex = m_pFileType->findText(settings.value("Filetype").toString());
        if (nIndex >= 0)
            m_pFileType->setCurrentIndex(nIndex);
        // Called directly because setCurrentIndex signals nothing when the index does not change.
        // It must come before the rest: it settles the used set and the extension, on which the
        // axes and the choice of keys below depend.
        FiletypeChange();
    }
    // Absent axis keys take the file type's axes, as choosing the type does: a file written by hand for a Y-up
    // format without "TransformSwapYZ" laid the tree on its side.
    const bool bYUp = IsYUpFileType(m_strFiletypeExtension);
    record.TransformSwapYZ = bYUp && m_setUsedOptions.count(eOptTransformSwapYZ) != 0;
    record.TransformFlipZ = bYUp && m_setUsedOptions.count(eOptTransformFlipZ) != 0;
    // A value an option cannot take leaves its default and is named, so that a hand-edited file's slip is seen.
    const QByteArray aStore = settings.fileName().toUtf8();
    const CValueRangeReport rangeReport("Export options [" + aStore.toStdString() +
                                        "]"); // one warning per option kept within its range
    // Only prints. The default survives because a reader that fails has not written to the record.
    const auto Reject = [&settings, &aStore](const char* szKey) {
        QString strText;
        StoredOptionText(settings, szKey, strText);
        g_pSysApp->Print("<warning>Export options [%s]: the value \"%s\" of \"%s\" cannot be used; its default is "
                         "kept.\n",
                         aStore.constData(), strText.toUtf8().constData(), szKey);
    };
    const std::vector<SExportOptionDef>& vecTable = GetExportOptionTable();
    for (int n = 0; n < eExportOptionCount; ++n)
    {
        const SExportOptionDef& def = vecTable[static_cast<size_t>(n)];
        // Keys of options the file type does not use are passed over without a warning, so a store
        // written for one type can be read for another.
        if (def.m_szKey == nullptr || !m_setUsedOptions.count(n))
            continue;
        bool bRead = true;
        // The member pointer that is set in the table row chooses the reader. A row with a key but
        // no bool, real or text pointer is taken as an integer, so its m_pInt must be set.
        if (def.m_pBool != nullptr)
            bRead = ReadBoolSetting(settings, def.m_szKey, record.*def.m_pBool);
        else if (def.m_pReal != nullptr)
        {
            // Saved first because the read overwrites the field in the record, while the range
            // check still needs the default.
            const float fDefault = record.*def.m_pReal;
            bRead = ReadRealSetting(settings, def.m_szKey, record.*def.m_pReal);
            // A number outside the range the option declares is kept within it, as the dialog would.
            const OxaProperty* pOption = GetOption(n);
            if (bRead && pOption != nullptr)
                record.*def.m_pReal = KeepFloatInRange(def.m_szKey, nullptr, record.*def.m_pReal, pOption->GetMinimum(),
                                                       pOption->GetMaximum(), fDefault);
        }
        else if (def.m_pText != nullptr)
        {
            // Read into a copy, so that a text the option refuses never reaches the record.
            std::string strText = record.*def.m_pText;
            ReadTextSetting(settings, def.m_szKey, strText);
            // Options of string type take any text; those of integer type take only the text of
            // one of their items. The test for the key keeps an absent one from having its default
            // checked against the list and reported as a bad value.
            bRead = GetOption(n)->GetType() != OxaProperty::eTypeInteger || !settings.contains(def.m_szKey) ||
                    IsOptionItemText(GetOption(n), strText);
            if (bRead)
                record.*def.m_pText = strText;
        }
        else
            bRead = ReadIntSetting(settings, def.m_szKey, record.*def.m_pInt, GetOption(n));
        if (!bRead)
            Reject(def.m_szKey);
    }
    // A rate and a length each finite may still ask for more frames than a point cache counts: both keep
    // their defaults then.
    if (ExportAnimationFrames(record.AnimationFPS, record.AnimationLength) > c_nMaxExportFrames)
    {
        const SExportSettings defaults;
        // Printed before the two fields are reset, so that the message shows the values that were
        // asked for.
        g_pSysApp->Print("<warning>Export options [%s]: \"AnimationFPS\" %g and \"AnimationLength\" %g ask for more "
                         "than %lld frames; the defaults of both are kept.\n",
                         aStore.constData(), double(record.AnimationFPS), double(record.AnimationLength),
                         static_cast<long long>(c_nMaxExportFrames));
        record.AnimationFPS = defaults.AnimationFPS;
        record.AnimationLength = defaults.AnimationLength;
    }
    // Red, green, blue, alpha: the order must match g_aszVertexColorKeys here and m_anVertexColor
    // in ApplyExportSettings. These keys have no row in the loop above and are read whatever the
    // file type uses.
    int32_t* apChannels[4] = {&record.VertexColorRed, &record.VertexColorGreen, &record.VertexColorBlue,
                              &record.VertexColorAlpha};
    for (int c = 0; c < 4; ++c)
    {
        QString strText;
        if (!StoredOptionText(settings, g_aszVertexColorKeys[c], strText))
            continue;
        bool bNumber = false;
        // A whole number outside 0 to 9 is moved to the nearer end without a message, so 12
        // becomes 9 and -1 becomes 0; only text that is no whole number is reported.
        const int nChannel = strText.trimmed().toInt(&bNumber);
        if (bNumber)
            *apChannels[c] = std::clamp(nChannel, 0, 9);
        else
            Reject(g_aszVertexColorKeys[c]);
    }
    // A number of seconds above 0; anything else keeps the default.
    float fLimit = record.CustomExporterTimeLimit;
    // An absent key counts as read and leaves the record's own limit in fLimit, so it passes the
    // second test as long as that default is above 0.
    if (!ReadRealSetting(settings, g_szCustomExporterTimeLimitKey, fLimit) || !(fLimit > 0.0f))
        Reject(g_szCustomExporterTimeLimitKey);
    else
        record.CustomExporterTimeLimit = fLimit;
    ApplyExportSettings(record);
}

// ---- The record

void CCombinedExportDialog::SetOptionFromRecord(int nOption, const SExportSettings& settings)
{
    OxaProperty* pOption = GetOption(nOption);
    // Has to come first. The last two branches below use m_pText without testing it, so every
    // option that gets past this line needs one of the four member pointers set in its table row.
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
        // The record holds the item's text while the option holds a number, so the text is looked
        // up. A text that is not in the list, such as a packing whose file is gone, leaves the
        // option at its present choice.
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
    // Sets every option, also those the file type does not use; GetExportSettings skips the unused
    // ones again.
    for (int n = 0; n < eExportOptionCount; ++n)
        SetOptionFromRecord(n, settings);
    // The channels and the time limit are not options. They live in members of the dialog, and
    // GetExportSettings takes them from there.
    m_anVertexColor = {settings.VertexColorRed, settings.VertexColorGreen, settings.VertexColorBlue,
                       settings.VertexColorAlpha};
    m_fCustomExporterTimeLimit = settings.CustomExporterTimeLimit;
    // The record can be applied while the channel widget does not exist; the channels are then
    // held in m_anVertexColor alone.
    if (m_pVertexColorPacking != nullptr)
        m_pVertexColorPacking->SetChannels(m_anVertexColor);
    VertexColorChanged();
    UpdateTimer();
}

void CCombinedExportDialog::GetExportSettings(SExportSettings& settings)
{
    const bool bGames = IsGameMode();
    // Built apart from the caller's record and moved into it at the end, so nothing the caller
    // passed in survives. What the loop skips keeps the default of the current mode.
    SExportSettings record = DefaultExportSettings(bGames);
    const std::vector<SExportOptionDef>& vecTable = GetExportOptionTable();
    for (int n = 0; n < eExportOptionCount; ++n)
    {
        OxaProperty* pOption = GetOption(n);
        // A disabled option counts like an unused one: the default is exported, not the value its
        // row still shows.
        if (!m_setUsedOptions.count(n) || !pOption->IsEnabled())
            continue;
        const SExportOptionDef& def = vecTable[static_cast<size_t>(n)];
        if (n == eOptIncludeVertexColor)
            record.IncludeVertexColor = pOption->GetInt() != 0; // a text row whose number is its switch
        else if (def.m_pBool != nullptr)
            record.*def.m_pBool = pOption->GetClampedBool();
        else if (def.m_pInt != nullptr)
            record.*def.m_pInt = pOption->GetClampedInt();
        else if (def.m_pReal != nullptr)
            record.*def.m_pReal = static_cast<float>(pOption->GetFloat());
        else if (pOption->GetType() == OxaProperty::eTypeString)
            record.*def.m_pText = pOption->GetString();
        else
        {
            std::vector<std::string> vecTexts;
            std::vector<int> vecValues;
            pOption->GetComboLists(vecTexts, vecValues);
            // Records the chosen item's text rather than its number, the counterpart of the lookup
            // in SetOptionFromRecord. The choice thus survives a packing list whose files, and so
            // positions, have changed.
            record.*def.m_pText = vecTexts.empty() ? pOption->GetString() : pOption->GetValueText();
        }
    }
    // The mode is written after the loop, so no option can override it.
    record.GameExport = bGames;
    record.GameMode = bGames;
    record.VertexColorRed = m_anVertexColor[0];
    record.VertexColorGreen = m_anVertexColor[1];
    record.VertexColorBlue = m_anVertexColor[2];
    record.VertexColorAlpha = m_anVertexColor[3];
    record.CustomExporterTimeLimit = m_fCustomExporterTimeLimit;

    // The timeline decides the length of a growth or timeline-driven animation; a frame rate that is not a
    // positive number gives none.
    if (record.AnimationGrowth || (record.AnimationWind && record.AnimationWindStrengthFrom == 2))
    {
        // Only the first tree's timeline counts, even when several are exported; without a tree
        // the end frame is 0 and so is the length.
        const CTreeModel* pTree = m_vecTrees.empty() ? nullptr : m_vecTrees.front();
        const uint32_t uiEndFrame = pTree != nullptr ? pTree->m_sTimelineData.m_uiEndFrame : 0;
        const float fFps = record.AnimationFPS;
        // Frames divided by frames per second: an end frame of 150 at 30 gives 5 seconds. This
        // replaces whatever length the option held.
        record.AnimationLength = std::isfinite(fFps) && fFps > 0.0f ? static_cast<float>(uiEndFrame) / fFps : 0.0f;
    }
    float fStrength = 0.0f;
    // The fan is asked only when the strength is to come from the tree. If the tree has none, the
    // value read from the option stays.
    if (record.AnimationWindStrengthFrom == 0 && GetFirstTreeWindStrength(fStrength))
        record.AnimationWindStrength = fStrength;
    settings = std::move(record);
}

bool CCombinedExportDialog::GetFirstTreeWindStrength(float& fStrength) const
{
    // Each link may be null: no tree, a tree without a fan, a fan without a strength. In each case
    // fStrength is left alone and the caller keeps its own value.
    const CTreeModel* pTree = m_vecTrees.empty() ? nullptr : m_vecTrees.front();
    if (pTree == nullptr || pTree->m_pFan == nullptr || pTree->m_pFan->m_pStrength == nullptr)
        return false;
    fStrength = static_cast<float>(pTree->m_pFan->m_pStrength->GetFloat());
    return true;
}

// ---- File type and used set

void CCombinedExportDialog::FiletypeChange(int)
{
    // The rows are dropped at once, while their replacements come only with the delayed refill, so
    // the old type's rows are not left on show in between.
    m_pToolbox->Clear();
    const bool bGames = IsGameMode();
    const std::string strText = m_pFileType->currentText().toStdString();
    std::string strExtension;
    // The extension is cut out of the entry's text, which must end in a single pattern and its
    // bracket. In "Mesh (*.OBJ)" the pattern starts at 5 and the text has 12 characters, so 3 are
    // taken from position 8: "OBJ". The length test keeps that count from going below zero.
    if (const size_t nStart = strText.find("(*."); nStart != std::string::npos && strText.size() >= nStart + 4)
        strExtension = strText.substr(nStart + 3, strText.size() - 1 - (nStart + 3));
    // Lowers A to Z only, so the result does not depend on the locale.
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    // The lookup is given a file name, so a made-up one carries the extension; no such file is
    // opened here.
    const std::string strProbe = "test." + strExtension;
    const CTreeGeometryExporter* pExporter =
        bGames ? CTreeGeometryExporter::FindGameExporter(strProbe) : CTreeGeometryExporter::FindExporter(strProbe);
    m_setUsedOptions = UsedExportOptions(pExporter, strExtension, bGames, m_vecTrees.size() >= 2,
                                         !bGames && ActiveTreeWindowHasSelection());

    const SExportSettings defaults = DefaultExportSettings(bGames);
    // An option the new type does not use goes back to its default, so a value set for the
    // previous type does not return unseen when a later type uses it again.
    for (int n = 0; n < eExportOptionCount; ++n)
        if (!m_setUsedOptions.count(n))
            SetOptionFromRecord(n, defaults);
    // The axes follow the new type's convention unless the user moved them off the previous type's.
    if (strExtension != m_strFiletypeExtension)
    {
        const bool bWasYUp = IsYUpFileType(m_strFiletypeExtension);
        const bool bYUp = IsYUpFileType(strExtension);
        SExportSettings axes;
        axes.TransformSwapYZ = bYUp && m_setUsedOptions.count(eOptTransformSwapYZ) != 0;
        axes.TransformFlipZ = bYUp && m_setUsedOptions.count(eOptTransformFlipZ) != 0;
        // An axis option still equal to the old type's convention is taken as untouched. Going
        // from a Z-up to a Y-up type, an option that is off matches and is switched on; one the
        // user had already switched on differs and is left. Going back, on matches and is switched
        // off.
        for (const int nOption : {int(eOptTransformSwapYZ), int(eOptTransformFlipZ)})
            if (GetOption(nOption)->GetClampedBool() == bWasYUp)
                SetOptionFromRecord(nOption, axes);
        // Stored only after both comparisons, which need the previous extension. Choosing the same
        // type again skips the block, so axes the user has moved stay put.
        m_strFiletypeExtension = strExtension;
    }
    if (m_nSuspensions == 0)
        m_pPresetList->setCurrentRow(0);
    UpdateWarnings();
    // The rebuild runs later from the event loop. Several type changes in quick succession do no
    // harm, since each refill starts from nothing and uses the set valid at that time.
    QTimer::singleShot(10, this, SLOT(RefillProperties()));
}

// ---- The options pane

CStiProperty* CCombinedExportDialog::AcquireOptionRow(const QString& strPath, OxaProperty* pOption, bool bRadio)
{
    // Ordinary rows are shared by path, so asking twice gives the same row. Radio items all carry
    // the path of their one option and must each get a row of their own, so they skip the lookup.
    if (!bRadio)
        if (auto it = m_mapOptionRows.find(strPath); it != m_mapOptionRows.end())
            return it->second;
    CStiProperty* pParent = nullptr;
    QString strLabel = strPath;
    if (const qsizetype nColon = strPath.lastIndexOf(':'); nColon >= 0)
    {
        // Builds the missing ancestors from the top down. For "Textures:Atlas:Width" the row is
        // labelled "Width" and hangs under "Textures:Atlas", which hangs under "Textures"; a later
        // "Textures:Atlas:Height" finds both in the map. Group rows have no option and so are of
        // the base class.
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
    // An existing entry is not replaced, so for a radio option the map keeps the row of its first
    // item.
    m_mapOptionRows.emplace(strPath, pRow);
    if (pParent != nullptr)
    {
        // Only top rows are added to the toolbox itself; a child is reached through its parent's
        // list and takes over the parent's toolbox.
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
    // The map points at rows of the toolbox, so both are emptied together; otherwise
    // AcquireOptionRow would hand out rows that are no longer on the pane.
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
                // The cast relies on AcquireOptionRow choosing a radio row, which it does only for
                // an integer option with items. The loop guarantees the items; the three options
                // named above must stay of integer type.
                auto* pRadio = static_cast<CStiRadio*>(AcquireOptionRow(strName, pOption, true));
                pRadio->m_vecProperties.push_back(pOption);
                // An item without a value of its own stands for its position, the same rule
                // ReadIntSetting applies to stored numbers.
                pRadio->m_nOptionValue = i < vecValues.size() ? vecValues[i] : static_cast<int>(i);
                // Only the first radio row keeps the label, so the group reads as one option with
                // several choices.
                if (i > 0)
                    pRadio->m_strLabel.clear();
            }
            continue;
        }
        CStiProperty* pRow = AcquireOptionRow(strName, pOption, false);
        pRow->m_vecProperties.push_back(pOption);
        // These two rows are for display only. The cast gives null for another row class, which is
        // then left as it is.
        if (n == eOptSceneUnit || n == eOptAnimationTotalFrames)
            if (auto* pText = qobject_cast<CStiString*>(pRow))
                pText->m_bReadOnly = true;
    }
    // Done once after all rows are in place, not for each row. The repaint goes to the viewport
    // because that is the widget a scroll area draws its content on.
    m_pToolbox->Relayout(true, nullptr);
    m_pToolbox->viewport()->update();
}

// Starts no timer: it lays out and repaints the existing rows. ApplyExportSettings calls it last,
// when every option has its new value.
void CCombinedExportDialog::UpdateTimer()
{
    m_pToolbox->Relayout(true, nullptr);
    m_pToolbox->viewport()->update();
}

CStiProperty* CCombinedExportDialog::FindOptionRow(const QString& strPath) const
{
    // The path is the option's full display name, groups and colons included. Null means that the
    // current file type has no such row.
    auto it = m_mapOptionRows.find(strPath);
    return it == m_mapOptionRows.end() ? nullptr : it->second;
}
