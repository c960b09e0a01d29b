#pragma once
// CScriptPane: the content of the rules dock, the editor of the active tree's rule script and the rows its rules
// make. The artist types the Lua script, switches the rules on or off, compiles (Ctrl+Return, leaving the
// editor, "Disabled"), resets the rule values to their defaults and opens the help page; the script's messages
// show above the editor and one property row per rule below it. The pane always works on the active tree window
// and keeps no model of its own.
#include <QString>
#include <QWidget>

#include <map>
#include <string>

class CCodeEdit;
class CScrollableToolbox;
class CScrollableToolboxItem;
class CTreeModel;
class OxaProperty;
class QLabel;
class QPushButton;
class QSplitter;

class CScriptPane : public QWidget
{
        Q_OBJECT

    public:
        explicit CScriptPane(QWidget* pParent);
        ~CScriptPane() override;

        // The tree window that became active gives its model (none: the pane is disabled and empty).
        void SetTreeModel(CTreeModel* pModel);
        // The rows show the rules' current values; never rebuilds them.
        void UpdateRuleControls();

        void RebuildRuleControls();
        // The row of the colon path, made with the group rows of its prefixes when missing.
        CScrollableToolboxItem* FindOrCreateRow(const std::string& strPath, const QString& strValue,
                                                OxaProperty* pProperty);
        void UpdateErrorText();
        // The editor text as it is compiled: outside quoted literals every character above Latin-1 is a blank.
        static QString CleanScriptText(const QString& strText);
        // Whether a held left button keeps the rows as they are (the application's mouse state; a seam for tests).
        static bool IsLeftButtonHeld();

        bool m_bDirty = true;
        std::map<std::string, CScrollableToolboxItem*> m_mapRows;

        QWidget* Ribbon;
        QPushButton* m_pEnabled;
        QPushButton* m_pDisabled;
        QPushButton* m_pReset;
        QPushButton* m_pHelp;
        QLabel* m_pErrors;
        QSplitter* m_pSplitter;
        CCodeEdit* m_pScript;
        CScrollableToolbox* m_pToolbox;

    public slots:
        void Configure();
        void Compile();
        void Help();
        void ScriptChanged();
        void Enabled();
        void ResetRules();

    protected:
        bool eventFilter(QObject* pObject, QEvent* pEvent) override;
};
