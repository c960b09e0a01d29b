#pragma once
// CTreeImportDialog ("Tree Import Options"): which parts of another model file an import merges into the open
// tree. Nine choices in three groups, all on at first; "Node edits" counts only with "Generators".
#include "widgets/ClickAwayDialog.h"

class QCheckBox;
class QDialogButtonBox;
struct STreeImportOptions;

class CTreeImportDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        CTreeImportDialog();

        // The nine choices; node edits only while generators are chosen.
        void GetOptions(STreeImportOptions& options) const;
        // Runs a dialog modally; when the user accepts it, its choices go to options and the answer is true.
        static bool AskOptions(STreeImportOptions& options);

        QCheckBox* m_pGenerators;
        QCheckBox* m_pNodes;
        QCheckBox* m_pForces;
        QCheckBox* m_pMaterials;
        QCheckBox* m_pMeshes;
        QCheckBox* m_pDisplacements;
        QCheckBox* m_pMasks;
        QCheckBox* m_pCollision;
        QCheckBox* m_pCameras;
        QDialogButtonBox* buttonBox;

    public slots:
        // "Node edits" is enabled exactly while "Generators" is on; it keeps its own state meanwhile.
        void Update();
};
