#include "export_dialog/ExportSummary.h"

#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaSysApp.h"
#include "widgets/InputDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
// One line: its depth in tabs, the text, a line feed; a closing brace is followed by an empty line.
void AppendSummaryLine(std::string& strText, int nDepth, const std::string& strLine)
{
    strText.append(static_cast<size_t>(std::max(nDepth, 0)), '\t');
    strText += strLine;
    strText += '\n';
    if (strLine == "}")
        strText += '\n';
}

void AppendMaterialsSummary(CTreeGeometry& geometry, std::string& strText, int nDepth)
{
    std::vector<STreeGeometryTextureRecord>& vecRecords = geometry.TextureRecords;
    const auto Area = [](const STreeGeometryTextureRecord& sRecord) {
        return static_cast<int64_t>(sRecord.Width) * static_cast<int64_t>(sRecord.Height);
    };
    std::stable_sort(vecRecords.begin(), vecRecords.end(),
                     [&Area](const STreeGeometryTextureRecord& a, const STreeGeometryTextureRecord& b) {
                         return a.MaterialID != b.MaterialID ? a.MaterialID < b.MaterialID : Area(a) < Area(b);
                     });
    for (size_t i = 0; i < vecRecords.size();)
    {
        const int32_t nId = vecRecords[i].MaterialID;
        const auto itMaterial = geometry.Materials.find(nId);
        const std::string strName = itMaterial != geometry.Materials.end() ? itMaterial->second.Name : std::string();
        AppendSummaryLine(strText, nDepth, "ID " + std::to_string(nId) + " - " + strName);
        AppendSummaryLine(strText, nDepth, "{");
        for (; i < vecRecords.size() && vecRecords[i].MaterialID == nId; ++i)
        {
            const STreeGeometryTextureRecord& sRecord = vecRecords[i];
            const QString strCanonical = QFileInfo(QString::fromStdString(sRecord.Path)).canonicalFilePath();
            AppendSummaryLine(strText, nDepth + 1, strCanonical.toLocal8Bit().toStdString());
            AppendSummaryLine(strText, nDepth + 2,
                              std::to_string(sRecord.Width) + "x" + std::to_string(sRecord.Height));
            AppendSummaryLine(strText, nDepth + 2, sRecord.Text);
        }
        AppendSummaryLine(strText, nDepth, "}");
    }
}
} // namespace

void Ui_ExportSummaryDialog::setupUi(QDialog* pDialog)
{
    if (pDialog->objectName().isEmpty())
        pDialog->setObjectName(QStringLiteral("ExportSummaryDialog"));
    pDialog->resize(551, 565);
    pDialog->setWindowTitle(QStringLiteral("Export Summary"));
    pDialog->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    pDialog->setModal(true);
    verticalLayout = new QVBoxLayout(pDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(5);
    verticalLayout->setContentsMargins(5, 5, 5, 5);
    m_pText = new QPlainTextEdit(pDialog);
    m_pText->setObjectName(QStringLiteral("m_pText"));
    m_pText->setReadOnly(true);
    m_pText->setTabStopDistance(25);
    verticalLayout->addWidget(m_pText);
    buttonBox = new QDialogButtonBox(pDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);
    QObject::connect(buttonBox, SIGNAL(accepted()), pDialog, SLOT(accept()));
    QObject::connect(buttonBox, SIGNAL(rejected()), pDialog, SLOT(reject()));
}

void AppendBatchSummary(const STreeGeometryBatch& batch, std::string& strText, int& nDepth)
{
    const int d = nDepth;
    AppendSummaryLine(strText, d, batch.Name);
    AppendSummaryLine(strText, d, "{");
    if (!batch.Vertices.empty())
    {
        AppendSummaryLine(strText, d + 1, "Vertices: " + FormatThousands(static_cast<int>(batch.Vertices.size())));
        AppendSummaryLine(strText, d + 1, "Polygons: " + FormatThousands(batch.PolygonCount));
        AppendSummaryLine(strText, d + 1, "Draw calls: " + FormatThousands(batch.DrawCallCount));
    }
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
        AppendSummaryLine(strText, d + 2,
                          "MaterialID " + std::to_string(nMaterial) + " - " +
                              FormatThousands(static_cast<int>(vecFaces.size())) + " polygons");
    if (!batch.Children.empty())
    {
        AppendSummaryLine(strText, d + 1, "");
        ++nDepth;
        for (const auto& pChild : batch.Children)
            AppendBatchSummary(*pChild, strText, nDepth);
        --nDepth;
    }
    AppendSummaryLine(strText, d, "}");
}

std::string ComposeExportSummary(const std::vector<CTreeGeometry*>& vecGeometries, const std::vector<QString>& vecNames,
                                 const QString& strDirectory, const QString& strExtension)
{
    std::string strText;
    for (size_t i = 0; i < vecNames.size() && i < vecGeometries.size(); ++i)
    {
        CTreeGeometry* pGeometry = vecGeometries[i];
        if (pGeometry == nullptr)
            continue;
        const int d = 0;
        AppendSummaryLine(strText, d, (strDirectory + QStringLiteral("/") + vecNames[i] + strExtension).toStdString());
        AppendSummaryLine(strText, d, "{");
        AppendSummaryLine(strText, d + 1, "Geometry");
        AppendSummaryLine(strText, d + 1, "{");
        int nDepth = d + 2;
        for (const auto& pChild : pGeometry->RootBatch.Children)
            AppendBatchSummary(*pChild, strText, nDepth);
        AppendSummaryLine(strText, d + 1, "}");
        AppendSummaryLine(strText, d + 1, "Materials");
        AppendSummaryLine(strText, d + 1, "{");
        AppendMaterialsSummary(*pGeometry, strText, d + 2);
        AppendSummaryLine(strText, d + 1, "}");
        AppendSummaryLine(strText, d + 1, "Other");
        AppendSummaryLine(strText, d + 1, "{");
        AppendSummaryLine(strText, d + 2, "Bones: " + FormatThousands(static_cast<int>(pGeometry->Spines.size())));
        AppendSummaryLine(strText, d + 2,
                          "Collision objects: " +
                              FormatThousands(static_cast<int>(pGeometry->CollisionObjects.size())));
        AppendSummaryLine(strText, d + 1, "}");
        AppendSummaryLine(strText, d, "}");
    }
    return strText;
}

void ShowExportSummary(const std::vector<CTreeGeometry*>& vecGeometries, const std::vector<QString>& vecNames,
                       const QString& strDirectory, const QString& strExtension)
{
    if (g_pSysApp->IsBatchMode() || vecGeometries.empty() || vecGeometries.front() == nullptr ||
        !vecGeometries.front()->ExportSettings.ShowSummary)
        return;
    const std::string strText = ComposeExportSummary(vecGeometries, vecNames, strDirectory, strExtension);
    InputDialog<Ui_ExportSummaryDialog> dialog;
    dialog.m_pText->setPlainText(QString::fromStdString(strText));
    dialog.exec();
}
