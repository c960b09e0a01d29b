#pragma once
// Shared pieces of the property-pane widget tests: an application-services host that scripts the main
// window's answers and records the calls the pane makes, a toolbox that records its row menus instead of
// running them, a test row with a line edit as its focus widget, and builders of groups of rows and of a multi-group
// with its entry panels.
#include "RecordingSysApp.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiProperty.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

class CToolboxSysApp : public CRecordingSysApp
{
    public:
        bool GetSmoothScrolling() override { return m_bSmoothScrolling; }
        int GetEditMode() override { return m_nEditMode; }
        void EnterGeneratorEditMode() override { m_vecCalls.push_back("generator mode"); }
        void EnterNodeEditMode() override { m_vecCalls.push_back("node mode"); }
        std::string GetPropertySearchText() override { return m_strFilterTab; }
        std::string GetApplicationDir() override
        {
            return QCoreApplication::applicationDirPath().toStdString() + "/";
        }
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        void AddFavorite(const std::string& strClass, const std::string& strName) override
        {
            m_vecCalls.push_back("add " + strClass + " " + strName);
        }
        void OpenPropertyManualPage(OxaPropertyContainer*, const std::string& strTopic) override
        {
            m_vecCalls.push_back("help " + strTopic);
        }
        bool IsShiftDown() override { return m_bShift; }

        bool m_bSmoothScrolling = true;
        int m_nEditMode = 0;
        std::string m_strFilterTab = "All";
        CTreeModel* m_pModel = nullptr;
        bool m_bShift = false;
        std::vector<std::string> m_vecCalls;
};

// Keeps the texts of every row menu it is asked to run.
class CMenuRecordingToolbox : public CScrollableToolbox
{
    public:
        using CScrollableToolbox::CScrollableToolbox;
        std::vector<QStringList> m_vecMenus;

    protected:
        void ExecItemMenu(QMenu& menu) override
        {
            QStringList lstTexts;
            for (QAction* pAction : menu.actions())
                if (!pAction->isSeparator())
                    lstTexts << pAction->text();
            m_vecMenus.push_back(lstTexts);
        }
};

// A row whose value is a pooled line edit, which is also its focus widget.
class CTestEditRow : public CStiProperty
{
    public:
        void Clear() override
        {
            m_pEdit = nullptr;
            CStiProperty::Clear();
        }
        void PlaceWidgets(int nDepth, bool bRefreshValues) override
        {
            if (m_pEdit == nullptr)
            {
                m_pEdit = m_pToolbox->AcquireWidget<QLineEdit>(QStringLiteral("TestEdit"));
                m_pEdit->setText(m_strLabel + QStringLiteral(" text"));
                m_pEdit->show();
            }
            const int nLeft = m_rcRow.left() + m_pToolbox->m_nLabelWidth + 4;
            m_pEdit->setGeometry(QRect(QPoint(nLeft, m_rcRow.top()), m_rcRow.bottomRight()));
            CStiProperty::PlaceWidgets(nDepth, bRefreshValues);
        }
        QWidget* GetFocusWidget() override { return m_pEdit; }
        QLineEdit* m_pEdit = nullptr;
};

// A top-level group with one row of class T per label (a property each when given).
template <class T = CStiProperty>
CStiProperty* AddGroup(CScrollableToolbox& toolbox, const QString& strLabel, const QStringList& lstRows,
                       const std::vector<OxaProperty*>& vecProperties = {})
{
    CStiProperty* pGroup = toolbox.AcquireItem<CStiProperty>();
    pGroup->m_strLabel = strLabel;
    for (qsizetype i = 0; i < lstRows.size(); ++i)
    {
        T* pRow = toolbox.AcquireItem<T>();
        pRow->m_strLabel = lstRows[i];
        pRow->m_pParent = pGroup;
        if (static_cast<size_t>(i) < vecProperties.size())
            pRow->m_vecProperties = {vecProperties[static_cast<size_t>(i)]};
        pGroup->m_lstSubItems.append(pRow);
    }
    toolbox.AddItem(pGroup);
    return pGroup;
}

// A top-level group with one row of class T per property list, labelled strPrefix and its number from 1.
template <class T>
std::vector<T*> AddRowsGroup(CScrollableToolbox& toolbox, const QString& strPrefix,
                             const std::vector<std::vector<OxaProperty*>>& vecRows)
{
    QStringList lstLabels;
    for (size_t i = 0; i < vecRows.size(); ++i)
        lstLabels << QStringLiteral("%1 %2").arg(strPrefix).arg(i + 1);
    CStiProperty* pGroup = AddGroup<T>(toolbox, "Group", lstLabels);
    std::vector<T*> vecResult;
    for (size_t i = 0; i < vecRows.size(); ++i)
    {
        auto* pRow = static_cast<T*>(pGroup->m_lstSubItems[static_cast<qsizetype>(i)]);
        pRow->m_vecProperties = vecRows[i];
        vecResult.push_back(pRow);
    }
    return vecResult;
}

// A multi-group "Actions" for the properties with nPanels entry panels "Set 1", "Set 2", ..., each holding a
// "Force" row; not yet in the toolbox.
inline CStiMultiGroup* MakeMultiGroup(CScrollableToolbox& toolbox, const std::vector<OxaProperty*>& vecProperties,
                                      int nPanels)
{
    auto* pGroup = toolbox.AcquireItem<CStiMultiGroup>();
    pGroup->m_strLabel = "Actions";
    pGroup->m_vecProperties = vecProperties;
    for (int i = 0; i < nPanels; ++i)
    {
        CStiProperty* pPanel = toolbox.AcquireItem<CStiProperty>();
        pPanel->m_strLabel = QStringLiteral("Set %1").arg(i + 1);
        pPanel->m_pParent = pGroup;
        CStiProperty* pRow = toolbox.AcquireItem<CStiProperty>();
        pRow->m_strLabel = "Force";
        pRow->m_pParent = pPanel;
        pPanel->m_lstSubItems.append(pRow);
        pGroup->m_lstSubItems.append(pPanel);
    }
    return pGroup;
}
