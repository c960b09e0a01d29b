#pragma once
// CPropertyBar: the content of the "Properties" dock. It shows the properties of the objects selected in the
// active tree window as rows of a scrollable toolbox, one row per display name that every selected object
// shows, grouped by the colon paths of the names, in the first object's order. Above the rows: a ribbon with
// the selection's name and the three edit-mode buttons (Generator, Node, Freehand), and the filter bar with the
// class's filter tabs, a favourites tab and a search field. In freehand edit mode the freehand pane takes the
// rows' place; with nothing selected a pane of shortcut buttons does. The main window drives it from its idle
// step (RefreshHeader, Rebuild, SetFilterText); the pane never polls. GUI thread only.
#include "oxacommon/GrovanithBaseObject.h"

#include <QString>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

class CFlowLayout;
class CFreehandWidget;
class CScrollableToolbox;
class CScrollableToolboxItem;
class OxaProperty;
class OxaPropertyContainer;
class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The addresses the Help box opens in the browser.
struct SPropertyBarHelpAddresses
{
        static const char* const c_szVideoTutorials;
        static const char* const c_szShop;
        static const char* const c_szForum;
};

class CPropertyBar : public QWidget
{
        Q_OBJECT

    public:
        // Builds the ribbon, filter bar, toolbox, shortcut pane and freehand pane, then reads the favourites from
        // the settings group "PropertyFavorites".
        explicit CPropertyBar(QWidget* pParent = nullptr);
        ~CPropertyBar() override;

        // A new selection (in selection order; not owned): class name, filter tabs, mode buttons, name label and
        // title, then Rebuild.
        void RefreshHeader(const std::vector<OxaPropertyContainer*>& vecSelection);
        // The curve editor and variance pop-ups forget the rows' properties and hide: a rebuild follows the rows
        // with freed or re-pooled ones (after an undo, a new selection, a deletion).
        static void ForgetRowPopups();
        // Shows the pane of the edit mode and selection, applies the selection's pending property changes and
        // builds every row anew.
        void Rebuild();
        // The item of a colon path, made with its parent groups when missing (pProperty null: a group).
        CScrollableToolboxItem* GetOrCreateRow(const std::string& strPath, OxaProperty* pProperty);

        // Filters, search and favourites.
        void SetFilterText(const std::string& strText);
        // Chooses the tabs that show the property, scrolls its row into view and highlights it (empty: no
        // highlight).
        void ShowProperty(const std::string& strName);
        void AddFavorite(const std::string& strClassName, const std::string& strPropertyName);
        void RemoveFavorite(const std::string& strClassName, const std::string& strPropertyName);
        void ClearFavorites(const std::string& strClassName);
        const std::map<std::string, SPropertyGroup>& GetFavorites() const { return m_mapFavorites; }

        CScrollableToolbox* m_pToolbox = nullptr;
        std::vector<OxaPropertyContainer*> m_vecSelection;
        std::map<std::string, CScrollableToolboxItem*> m_mapRows;
        std::string m_strFilter;        // the chosen tab's filter or the search text
        std::string m_strShownProperty; // the name ShowProperty had last
        std::string m_strTabLabel;      // the chosen tab's label; empty for the All tab
        QWidget* m_pNoSelectionPane = nullptr;
        QGroupBox* m_pEditBox = nullptr;
        QGroupBox* m_pActionsBox = nullptr;
        QWidget* m_pFilterBar = nullptr;
        CFlowLayout* m_pTabLayout = nullptr;
        QButtonGroup* m_pTabGroup = nullptr; // id 0 the All tab, 1.. the tabs
        QLineEdit* m_pFilterString = nullptr;
        std::vector<SPropertyGroup> m_vecTabs; // the shown class's tabs, the favourites tab last
        QAction* m_pClearAction = nullptr;
        std::string m_strClassName; // shared by every selected object; empty when they differ
        std::map<std::string, std::string> m_mapClassTab; // last chosen tab label per class, "ALL" for All
        CFreehandWidget* m_pFreehandPane = nullptr;
        QWidget* m_pRibbon = nullptr;
        QToolButton* m_pNodeButton = nullptr;
        QToolButton* m_pGeneratorButton = nullptr;
        QToolButton* m_pFreehandButton = nullptr;
        QLabel* m_pName = nullptr;
        QPushButton* m_pRenameButton = nullptr;
        QString m_strHeader;
        std::map<std::string, SPropertyGroup> m_mapFavorites; // the favourites tab per class name

    public slots:
        void SlotEditModeChanged();
        void SlotNameChanged();
        void SlotEditWindProperties();
        void SlotEditLightProperties();
        void SlotEditModelProperties();
        void SlotEditWindowProperties();
        void SlotWindWizard();
        void SlotAO();
        void SlotRandomize();
        void SlotExport();
        void SlotNew();
        void SlotOpen();
        void SlotBrowseSamples();
        void SlotDocumentation();
        void SlotSimpleVideoTutorials();
        void SlotShop();
        void SlotForum();
        void ClearFilter();
        void FilterTabChanged(int iIndex);
        void SlotFilterChanged(const QString& strText);

    protected:
        void resizeEvent(QResizeEvent* pEvent) override;

    private:
        void BuildRibbon();
        void BuildFilterBar();
        void BuildNoSelectionPane();
        // The tab buttons for the first selected object, with the remembered tab chosen.
        void RebuildTabs();
        void ShowFreehandTool();
        void ScrollToTop();
        // The item class of a property's row, from the toolbox's row pool.
        CScrollableToolboxItem* AcquireRow(OxaProperty* pProperty);
};
