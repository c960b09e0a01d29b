// The export dialog's reactions: to option changes (once per batch), to the vertex-colour pop-up, the warnings
// about the trees, and the two command items of the texture-packing list.
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportOptionTable.h"
#include "export_dialog/TexturePackerWriter.h"
#include "export_dialog/VertexColorPacking.h"
#include "geoexport/TreeGeometryExporter.h"
#include "mesh_tools/TexturePackingDialog.h"
#include "model/TreeModel.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/InterfaceTexts.h"
#include "widgets/KeepWidgetOnScreen.h"
#include "widgets/MessageBoxFlags.h"
#include "wind/Fan.h"

#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cfloat>
#include <cmath>

namespace
{
// The options whose change asks for a new atlas.
constexpr int c_anAtlasOptions[] = {
    eOptCombinedExport,      eOptGroupingLod,           eOptIncludeVertexBlends,
    eOptTextureVariations,   eOptAtlasInclude,          eOptAtlasAllowSeparate,
    eOptAtlasAllowVWrapping, eOptAtlasMaterialSeparate, eOptAtlasMaterialIgnoreSmoothLOD};

// The scene units and the height of six feet in each.
struct SSceneUnit
{
        const char* m_szName;
        float m_fSixFeet;
};
constexpr SSceneUnit c_aSceneUnits[] = {{"Kilometer", 0.0018288f},
                                        {"Meter", 1.8288f},
                                        {"Centimeter", 182.88f},
                                        {"Mile", 0.00113636f},
                                        {"Yard", 2.0f},
                                        {"Foot", 6.0f},
                                        {"Inch", 72.0f}};

int TreeWindMode(const CTreeModel* pTree)
{
    return pTree->m_pFan != nullptr && pTree->m_pFan->m_pMode != nullptr ? pTree->m_pFan->m_pMode->GetClampedInt() : 0;
}

QString WindAlgorithmName(int nAlgorithm)
{
    switch (nAlgorithm)
    {
    case 0:
        return QStringLiteral("Visual Effects");
    case 2:
        return QStringLiteral("Legacy UE4/Zelmo");
    case 3:
        return QStringLiteral("Lumberyard");
    default:
        return QStringLiteral("Games");
    }
}

QString UserTexturePackingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/texture_packing/");
}
} // namespace

// ---- Option changes

void CCombinedExportDialog::PropertiesChanged()
{
    const auto Changed = [this](int n) { return GetOption(n)->IsChanged(); };
    const auto IsOn = [this](int n) { return GetOption(n)->GetClampedBool(); };
    const auto Choice = [this](int n) { return GetOption(n)->GetClampedInt(); };
    const auto Enable = [this](int n, bool bEnabled) { GetOption(n)->SetEnabled(bEnabled); };

    if (m_nSuspensions == 0)
    {
        bool bCustom = false, bAtlas = false;
        for (int n = 0; n < eExportOptionCount && !(bCustom && bAtlas); ++n)
        {
            if (!Changed(n))
                continue;
            if (!bCustom)
            {
                bCustom = true;
                m_pPresetList->setCurrentRow(0);
            }
            if (!bAtlas &&
                std::find(std::begin(c_anAtlasOptions), std::end(c_anAtlasOptions), n) != std::end(c_anAtlasOptions))
            {
                bAtlas = true;
                AtlasNeedsRecompute();
            }
        }
    }
    if (Changed(eOptCombinedExport) || Changed(eOptAnimationWind) || Changed(eOptAnimationGrowth))
        UpdateWarnings();

    Enable(eOptGroupingHierarchyLevel, Choice(eOptGrouping) == 0);
    const bool bLeafReferences = IsOn(eOptIncludeLeafReferences);
    Enable(eOptAnimationWind, !bLeafReferences);
    Enable(eOptAnimationGrowth, !bLeafReferences);
    const bool bWind = !bLeafReferences && IsOn(eOptAnimationWind);
    const bool bGrowth = !bLeafReferences && IsOn(eOptAnimationGrowth);
    for (int n : {eOptAnimationWindLoop, eOptAnimationWindGusting, eOptAnimationWindStrengthFrom})
        Enable(n, bWind);
    Enable(eOptAnimationWindStrength, bWind && Choice(eOptAnimationWindStrengthFrom) == 1);
    for (int n : {eOptAnimationFPS, eOptAnimationLength, eOptCacheVelocities, eOptAnimationTotalFrames,
                  eOptFBXCacheCompatible, eOptFBXCacheFilePerFrame, eOptFBXCacheFormat})
        Enable(n, bWind || bGrowth);
    Enable(eOptTextureUnwrapUVs, !bGrowth);
    Enable(eOptFBXBonesSmooth, IsOn(eOptIncludeBones));

    // The scene unit nearest to the size indicator's height; a tie goes to the earlier unit.
    const float fIndicator = g_pSysApp->GetSizeIndicator();
    float fBest = FLT_MAX;
    const char* szUnit = c_aSceneUnits[5].m_szName;
    for (const SSceneUnit& unit : c_aSceneUnits)
        if (const float fDistance = std::fabs(unit.m_fSixFeet - fIndicator); fDistance < fBest)
        {
            fBest = fDistance;
            szUnit = unit.m_szName;
        }
    SetOptionText(eOptSceneUnit, szUnit);

    if (Changed(eOptMeshPacking))
    {
        Enable(eOptIncludeVertexColor, !m_setUsedOptions.count(eOptMeshPacking) || Choice(eOptMeshPacking) == 0);
        VertexColorChanged();
    }

    const CTreeModel* pTree = m_vecTrees.empty() ? nullptr : m_vecTrees.front();
    const int nStrengthFrom = Choice(eOptAnimationWindStrengthFrom);
    float fStrength = 0.0f;
    if (nStrengthFrom == 0 && GetFirstTreeWindStrength(fStrength))
        GetOption(eOptAnimationWindStrength)->SetAsFloat(fStrength);
    // A frame rate of 0 or less gives no frames rather than a division by it.
    const double dFps = GetOption(eOptAnimationFPS)->GetFloat();
    if (bGrowth || (bWind && nStrengthFrom == 2))
    {
        const uint32_t uiEndFrame = pTree != nullptr ? pTree->m_sTimelineData.m_uiEndFrame : 0;
        SetOptionText(eOptAnimationTotalFrames, dFps > 0.0 ? std::to_string(uiEndFrame) : "0");
        Enable(eOptAnimationLength, false);
        GetOption(eOptAnimationLength)->SetAsFloat(dFps > 0.0 ? static_cast<double>(uiEndFrame) / dFps : 0.0);
    }
    else if (bWind)
    {
        Enable(eOptAnimationLength, true);
        const double dFrames = std::ceil(dFps * GetOption(eOptAnimationLength)->GetFloat());
        SetOptionText(eOptAnimationTotalFrames,
                      dFps > 0.0 && dFrames > 0.0 ? std::to_string(CheckedFloatToInt64(dFrames, 0, INT64_MAX, 0))
                                                  : "0");
    }
    else
        Enable(eOptAnimationLength, false);

    if (Changed(eOptTexturePacking))
    {
        const int nPacking = Choice(eOptTexturePacking);
        // Batch work has nobody to ask and no desktop: a command item only goes back to the previous packing.
        if ((nPacking == c_nNewPacking || nPacking == c_nManagePacking) && g_pSysApp->IsBatchMode())
            RestoreLastPacking();
        else if (nPacking == c_nNewPacking)
            CreateTexturePacker();
        else if (nPacking == c_nManagePacking)
        {
            RestoreLastPacking();
            OpenTexturePackingFolder();
        }
    }
    m_nLastPacking = Choice(eOptTexturePacking);
    QTimer::singleShot(10, this, SLOT(UpdateTimer()));
}

void CCombinedExportDialog::SetOptionText(int nOption, const std::string& strText)
{
    OxaProperty* pOption = GetOption(nOption);
    if (pOption->GetString() != strText)
        pOption->SetString(strText);
}

// ---- Texture packings

void CCombinedExportDialog::RestoreLastPacking()
{
    GetOption(eOptTexturePacking)->SetClampedInt(m_nLastPacking);
    // The row may be the one whose read ran this reaction: it shows the choice again once that read is over.
    QTimer::singleShot(10, this, SLOT(UpdateTimer()));
}

void CCombinedExportDialog::CreateTexturePacker()
{
    if (m_pTexturePackingDialog == nullptr)
        m_pTexturePackingDialog = new CTexturePackingDialog(this);
    if (m_pTexturePackingDialog->exec() != 1)
    {
        RestoreLastPacking();
        return;
    }
    // The name becomes the files' names in the user's packer folder: nothing may lead out of it.
    const QString strEntered = m_pTexturePackingDialog->m_pName->text().trimmed();
    if (!IsUsableTexturePackerName(strEntered.toStdString()))
    {
        CMessageBox::Warning(m_pTexturePackingDialog,
                             QStringLiteral("A texture packer cannot be named \"") + strEntered +
                                 QStringLiteral("\".\n\nA name must not be empty, \".\" or \"..\", nor hold \"/\", "
                                                "\"\\\", \":\" or control characters. Nothing was written."),
                             MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
        RestoreLastPacking();
        return;
    }
    const QString strFolder = UserTexturePackingFolder();
    if (QFileInfo::exists(strFolder + strEntered + QStringLiteral(".xml")) ||
        QFileInfo::exists(strFolder + strEntered + QStringLiteral(".fx")))
    {
        const int nAnswer = CMessageBox::Question(
            m_pTexturePackingDialog,
            QStringLiteral("A texture packer named \"") + strEntered + QStringLiteral("\" exists already. Replace it?"),
            MessageBoxFlags::c_nYes | MessageBoxFlags::c_nCancel, MessageBoxFlags::c_nCancel);
        if (nAnswer != MessageBoxFlags::c_nYes)
        {
            RestoreLastPacking();
            return;
        }
    }
    QDir().mkpath(strFolder);
    const STexturePackerFiles files = WriteTexturePacker(strFolder.toStdString(), strEntered.toStdString(),
                                                         m_pTexturePackingDialog->GetTextureSetups());
    if (!files.m_bWritten)
    {
        RestoreLastPacking();
        return;
    }
    const QString strName = QString::fromStdString(files.m_strName);
    CMessageBox::Information(m_pTexturePackingDialog,
                             QStringLiteral("New texture packer \"") + strName + QStringLiteral("\" written to\n\n") +
                                 QString::fromStdString(files.m_strDescriptionPath),
                             MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
    if (strName.isEmpty())
    {
        RestoreLastPacking();
        return;
    }
    FillTexturePacking(strName);
    QTimer::singleShot(10, this, SLOT(UpdateTimer()));
}

void CCombinedExportDialog::OpenTexturePackingFolder()
{
    // A local-file URL, so that an absolute folder keeps exactly three slashes after "file:".
    QDesktopServices::openUrl(QUrl::fromLocalFile(UserTexturePackingFolder()));
}

// ---- Vertex colour

bool CCombinedExportDialog::IsActionProperty(OxaProperty* pProperty)
{
    return pProperty != nullptr && pProperty == m_apOptions[eOptIncludeVertexColor];
}

void CCombinedExportDialog::OnPropertyAction(OxaProperty* pProperty)
{
    if (!m_bOwnVertexColorWrite && pProperty == GetOption(eOptIncludeVertexColor) && !g_pSysApp->IsBatchMode())
    {
        if (m_pVertexColorPacking == nullptr)
            m_pVertexColorPacking = new CVertexColorPacking(this);
        DisconnectSignals();
        m_pVertexColorPacking->SetChannels(m_anVertexColor);
        if (!m_pVertexColorPacking->isVisible())
        {
            m_pVertexColorPacking->resize(0, 0);
            m_pVertexColorPacking->move(QCursor::pos());
            KeepWidgetOnScreen(m_pVertexColorPacking);
            m_pVertexColorPacking->show();
            m_pVertexColorPacking->raise();
            m_pVertexColorPacking->activateWindow();
            m_pVertexColorPacking->m_pRed->setFocus();
        }
        ConnectSignals();
    }
    m_bOwnVertexColorWrite = false;
}

void CCombinedExportDialog::VertexColorChanged(int)
{
    if (m_pVertexColorPacking != nullptr)
        m_anVertexColor = m_pVertexColorPacking->GetChannels();
    // A mesh packing other than the first packs its own vertex colour.
    if (m_setUsedOptions.count(eOptMeshPacking) && GetOption(eOptMeshPacking)->GetClampedInt() != 0)
        m_anVertexColor = {2, 3, 4, 1};
    const QString strSummary =
        ComposeVertexColorPacking(m_anVertexColor[0], m_anVertexColor[1], m_anVertexColor[2], m_anVertexColor[3]);
    m_bOwnVertexColorWrite = true;
    GetOption(eOptIncludeVertexColor)->SetString(strSummary.toStdString());
    m_bOwnVertexColorWrite = false;
    UpdateTimer();
}

// ---- Warnings

void CCombinedExportDialog::UpdateWarnings()
{
    QStringList lstWarnings;
    if (IsGameMode())
    {
        const QString strText = m_pFileType->currentText();
        const qsizetype nStart = strText.indexOf(QStringLiteral("(*."));
        const QString strExtension = nStart >= 0 ? strText.mid(nStart + 3, strText.size() - nStart - 4) : QString();
        const QString strFileType = nStart > 0 ? strText.left(nStart - 1) : strText;
        const CTreeGeometryExporter* pExporter =
            CTreeGeometryExporter::FindGameExporter("test." + strExtension.toStdString());
        const int nExpected = pExporter != nullptr ? pExporter->GetExpectedWindAlgorithm() : 4;
        if (!m_vecTrees.empty() && nExpected != 4)
        {
            const bool bCombined = GetOption(eOptCombinedExport)->GetClampedBool();
            QString strLead;
            if (TreeWindMode(m_vecTrees.front()) != nExpected)
                strLead = QStringLiteral("This tree is");
            else if (bCombined)
                for (size_t i = 1; i < m_vecTrees.size() && strLead.isEmpty(); ++i)
                    if (TreeWindMode(m_vecTrees[i]) != nExpected)
                        strLead = QStringLiteral("One or more trees are");
            if (!strLead.isEmpty())
                lstWarnings << QStringLiteral("%1 not set to the '%2' wind algorithm expected by the '%3' file type. "
                                              "Wind effects may not work correctly.")
                                   .arg(strLead, WindAlgorithmName(nExpected), strFileType);
        }
    }
    else if (!m_vecTrees.empty())
    {
        OxaProperty* pWind = GetOption(eOptAnimationWind);
        if (TreeWindMode(m_vecTrees.front()) != 0 && m_setUsedOptions.count(eOptAnimationWind) && pWind->IsEnabled() &&
            pWind->GetClampedBool())
            lstWarnings << QStringLiteral("This tree is not set to the 'Visual Effects' wind algorithm, which may "
                                          "provide better results in point cache animations.");
        if (m_setUsedOptions.count(eOptAnimationGrowth) && GetOption(eOptAnimationGrowth)->GetClampedBool() &&
            std::any_of(m_vecTrees.begin(), m_vecTrees.end(),
                        [](const CTreeModel* pTree) { return !pTree->m_sTimelineData.m_bGrowth; }))
            lstWarnings << QStringLiteral("Growth is being exported, but one or more trees is not set up for growth.");
    }
    const QString strMessage = lstWarnings.join(QStringLiteral("\n\n"));
    if (strMessage.isEmpty())
    {
        m_pWarningBox->hide();
        return;
    }
    m_pWarningBox->show();
    QString strHtml = strMessage;
    strHtml.replace(QStringLiteral("\n"), QStringLiteral("<br/>"));
    m_pWarningText->setText(QStringLiteral("<p style=\"line-height:20px;\">%1</p>").arg(strHtml));
}
