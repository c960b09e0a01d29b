#pragma once
// CGrowthWizardDialog: the growth wizard over one tree, run modally. It lists every generator of the model with
// its level and whether it grows in place (it hangs directly under the root generator) or from its parent, and
// says that leaf collision is switched off; OK leaves Apply to the caller. Apply gives each generator's template
// its growth defaults (the node types skip the rows they lack), one undo record per generator, and switches the
// timeline's growth on, which marks the model for a full regeneration.
#include "widgets/ClickAwayDialog.h"

#include <string>
#include <vector>

class CGenerator;
class CTreeModel;
class QTableWidget;

class CGrowthWizardDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        static constexpr const char* c_szUndoLabel = "growth wizard";
        static constexpr const char* c_szCollisionNote = "Leaf collision is switched off.";
        static constexpr int c_nRowsInView = 12; // rows the table shows without scrolling

        // One generator the wizard sets, in the model's creation order.
        struct SRow
        {
                CGenerator* m_pGenerator = nullptr;
                std::string m_strName;
                int m_nLevel = 0;
                bool m_bInPlace = false;
        };
        // The generators with a template node; null-safe on generators without one (left out).
        static std::vector<SRow> CollectRows(CTreeModel& model);
        // The wizard's work on the model: an undo record per generator before it changes, its growth defaults,
        // then timeline growth on.
        static void Apply(CTreeModel& model);

        CGrowthWizardDialog(QWidget* pParent, CTreeModel& model);

        QTableWidget* GetTable() const { return m_pTable; }

    private:
        QTableWidget* m_pTable = nullptr;
};
