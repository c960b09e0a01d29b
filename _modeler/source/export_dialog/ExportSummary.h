#pragma once
// The export summary: after an export, for every tree the target file, its batches with their vertex, polygon and
// draw-call counts and polygons per material, the texture files written per material with their sizes, and the
// bone and collision-object counts, as indented text in the read-only "Export Summary" dialog. Shown only when
// the first geometry's settings ask for it (ShowSummary), never in batch work.
#include <QString>

#include <string>
#include <vector>

class CTreeGeometry;
class QDialog;
class QDialogButtonBox;
class QPlainTextEdit;
class QVBoxLayout;
struct STreeGeometryBatch;

// The form of the summary dialog.
class Ui_ExportSummaryDialog
{
    public:
        void setupUi(QDialog* pDialog);

        QVBoxLayout* verticalLayout = nullptr;
        QPlainTextEdit* m_pText = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
};

// The summary text (UTF-8) of the trees: name i (a target file's base name) describes geometry i, the files lying
// in strDirectory (absolute, no trailing "/") with the extension (with its "."). Sorts each geometry's texture
// records by material ID, then by area.
std::string ComposeExportSummary(const std::vector<CTreeGeometry*>& vecGeometries, const std::vector<QString>& vecNames,
                                 const QString& strDirectory, const QString& strExtension);
// Composes the summary and shows it modally, when the first geometry asks for it and not in batch work.
void ShowExportSummary(const std::vector<CTreeGeometry*>& vecGeometries, const std::vector<QString>& vecNames,
                       const QString& strDirectory, const QString& strExtension);
// Appends one batch and, below it, its children at the depth (tab count), which it leaves as it found it.
void AppendBatchSummary(const STreeGeometryBatch& batch, std::string& strText, int& nDepth);
