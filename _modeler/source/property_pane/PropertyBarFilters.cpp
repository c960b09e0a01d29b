// The property pane's filter tabs, search field, favourites and the bringing of a named property into view.
#include "property_pane/PropertyBarFilters.h"

#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "widgets/InterfaceTexts.h"

#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "widgets/FlowLayout.h"

CPropertyFilter::CPropertyFilter(const std::string& strFilter)
    : m_strFilter(strFilter),
      m_expression(QString::fromStdString(strFilter), QRegularExpression::CaseInsensitiveOption)
{
}

bool CPropertyFilter::Passes(const std::string& strDisplayName) const
{
    if (m_strFilter.empty() || strDisplayName.empty() || m_strFilter.find(strDisplayName) != std::string::npos)
        return true;
    return m_expression.isValid() && m_expression.match(QString::fromStdString(strDisplayName)).hasMatch();
}

std::string AddFavoriteToFilter(const std::string& strFilter, const std::string& strName)
{
    if (strName.empty() || strFilter.find(strName) != std::string::npos)
        return strFilter;
    // An empty alternative would let every name through.
    std::string strResult = strFilter.empty() ? strName : strFilter + "|" + strName;
    while (!strResult.empty() && strResult.back() == '|')
        strResult.pop_back();
    return strResult;
}

std::string RemoveFavoriteFromFilter(const std::string& strFilter, const std::string& strName)
{
    QStringList lstNames = QString::fromStdString(strFilter).split(QLatin1Char('|'));
    const qsizetype nIndex = lstNames.indexOf(QString::fromStdString(strName));
    if (nIndex < 0)
        return strFilter;
    lstNames.removeAt(nIndex);
    return lstNames.join(QLatin1Char('|')).toStdString();
}

// ---------------------------------------------------------------------------------------------------------------
// The pane's filters

namespace
{
const std::string c_strAllFilterTab = "ALL";
}

void CPropertyBar::ScrollToTop()
{
    m_pToolbox->ScrollToItem(nullptr, false);
}

void CPropertyBar::RebuildTabs()
{
    std::string strRemembered = c_strAllFilterTab;
    if (!m_strClassName.empty())
        if (auto it = m_mapClassTab.find(m_strClassName); it != m_mapClassTab.end())
            strRemembered = it->second;

    disconnect(m_pTabGroup, SIGNAL(idClicked(int)), this, SLOT(FilterTabChanged(int)));
    m_vecTabs.clear();
    for (QAbstractButton* pButton : m_pTabGroup->buttons())
    {
        m_pTabGroup->removeButton(pButton);
        m_pTabLayout->removeWidget(pButton);
        pButton->hide();
        pButton->deleteLater();
    }

    if (!m_vecSelection.empty())
    {
        OxaPropertyContainer* pFirst = m_vecSelection.front();
        if (auto* pObject = dynamic_cast<CGrovanithBaseObject*>(pFirst))
        {
            pObject->GetPropertyGroups(m_vecTabs);
            if (auto it = m_mapFavorites.find(pFirst->GetClassName()); it != m_mapFavorites.end())
                m_vecTabs.push_back(it->second);
        }
    }

    // The chosen tab's filter and label; the All tab has neither.
    m_strFilter.clear();
    m_strTabLabel.clear();
    if (g_pSysApp->GetEditMode() == 2 || m_vecTabs.empty())
        m_pFilterBar->hide();
    else
    {
        auto addButton = [this](const QString& strText, const QIcon& icon, const QString& strTip, int nId) {
            auto* pButton = new QPushButton(strText, this);
            pButton->setIcon(icon);
            pButton->setToolTip(strTip);
            pButton->setCheckable(true);
            pButton->setFixedHeight(16);
            pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            pButton->setObjectName(QStringLiteral("FilterButton"));
            m_pTabGroup->addButton(pButton, nId);
            m_pTabLayout->addWidget(pButton);
        };
        addButton(QStringLiteral(" All "), QIcon(), QString(), 0);
        int nChosen = 0;
        for (size_t k = 0; k < m_vecTabs.size(); ++k)
        {
            const SPropertyGroup& tab = m_vecTabs[k];
            addButton(QString::fromStdString(tab.m_strLabel),
                      tab.m_strIcon.empty() ? QIcon() : QIcon(QString::fromStdString(tab.m_strIcon)),
                      QString::fromStdString(tab.m_strTooltip), static_cast<int>(k) + 1);
            if (tab.m_strLabel == strRemembered)
            {
                nChosen = static_cast<int>(k) + 1;
                m_strFilter = tab.m_strFilter;
                m_strTabLabel = tab.m_strLabel;
            }
        }
        // Not connected yet: only the check state changes.
        m_pTabGroup->button(nChosen)->click();
    }
    m_pFilterString->setText(QString::fromStdString(m_strFilter));
    connect(m_pTabGroup, SIGNAL(idClicked(int)), this, SLOT(FilterTabChanged(int)));
}

void CPropertyBar::FilterTabChanged(int iIndex)
{
    if (iIndex == 0)
    {
        m_mapClassTab[m_strClassName] = c_strAllFilterTab;
        m_strFilter.clear();
        m_strTabLabel.clear();
    }
    else if (iIndex > 0 && static_cast<size_t>(iIndex) <= m_vecTabs.size())
    {
        const SPropertyGroup& tab = m_vecTabs[static_cast<size_t>(iIndex) - 1];
        m_mapClassTab[m_strClassName] = tab.m_strLabel;
        m_strFilter = tab.m_strFilter;
        m_strTabLabel = tab.m_strLabel;
    }
    else
        return;
    m_pFilterString->setText(QString::fromStdString(m_strFilter));
    ScrollToTop();
    Rebuild();
}

void CPropertyBar::SlotFilterChanged(const QString&)
{
    if (QAbstractButton* pAll = m_pTabGroup->button(0))
        pAll->setChecked(true);
    m_mapClassTab[m_strClassName] = c_strAllFilterTab;
    m_strTabLabel.clear();
    m_strFilter = m_pFilterString->text().toUtf8().toStdString();
    m_pClearAction->setVisible(!m_strFilter.empty());
    ScrollToTop();
    Rebuild();
}

void CPropertyBar::ClearFilter()
{
    if (QAbstractButton* pAll = m_pTabGroup->button(0))
        pAll->click();
    m_mapClassTab[m_strClassName] = c_strAllFilterTab;
    m_strTabLabel.clear();
    m_pFilterString->clear();
    m_pClearAction->setVisible(false);
    m_strFilter.clear();
    Rebuild();
}

void CPropertyBar::SetFilterText(const std::string& strText)
{
    m_pFilterString->setText(QString::fromStdString(strText));
    m_strFilter = strText;
    ScrollToTop();
    Rebuild();
}

void CPropertyBar::ShowProperty(const std::string& strName)
{
    if (strName.empty())
    {
        m_pToolbox->m_pHighlightedItem = nullptr;
        m_pToolbox->viewport()->update();
        return;
    }
    const QString strQName = QString::fromStdString(strName);
    if (strName != m_strShownProperty && strName.find("Reserved:") == std::string::npos)
    {
        // With no filter active every tab is tried in order, so the first one is chosen at least.
        for (size_t i = 0; i < m_vecTabs.size(); ++i)
        {
            const QRegularExpression expression(QString::fromStdString(m_vecTabs[i].m_strFilter));
            if (m_strFilter.empty() || expression.match(strQName).hasMatch())
                if (QAbstractButton* pButton = m_pTabGroup->button(static_cast<int>(i) + 1))
                    pButton->click();
        }
    }

    const qsizetype nColon = strQName.indexOf(QLatin1Char(':'));
    const QString strHead = nColon < 0 ? strQName : strQName.left(nColon);
    for (CScrollableToolboxItem* pItem : m_pToolbox->GetItems())
    {
        if (pItem->m_strLabel != strHead)
            continue;
        // The first top-level row of that name ends the search.
        if (CScrollableToolboxItem* pTarget = pItem->FindByPath(strQName))
        {
            // Rows of a fresh build have not been placed yet: they are, before the scroll reads their place.
            m_pToolbox->Relayout(false, nullptr);
            m_pToolbox->ScrollToItem(pTarget, true);
            m_pToolbox->m_pHighlightedItem = pTarget;
            m_pToolbox->viewport()->update();
        }
        break;
    }
    m_strShownProperty = strName;
}

void CPropertyBar::AddFavorite(const std::string& strClassName, const std::string& strPropertyName)
{
    auto it = m_mapFavorites.find(strClassName);
    if (it == m_mapFavorites.end())
    {
        // A tab of no name would show every row.
        if (!strPropertyName.empty())
            m_mapFavorites[strClassName] = {g_strFavoritesTabName, strPropertyName, {}, {}};
    }
    else
        it->second.m_strFilter = AddFavoriteToFilter(it->second.m_strFilter, strPropertyName);
    RefreshHeader(m_vecSelection);
}

void CPropertyBar::RemoveFavorite(const std::string& strClassName, const std::string& strPropertyName)
{
    if (auto it = m_mapFavorites.find(strClassName); it != m_mapFavorites.end())
    {
        it->second.m_strFilter = RemoveFavoriteFromFilter(it->second.m_strFilter, strPropertyName);
        if (it->second.m_strFilter.empty())
        {
            m_pFilterString->clear();
            m_strFilter.clear();
            m_mapFavorites.erase(it);
        }
    }
    if (m_mapFavorites.empty())
    {
        m_pFilterString->clear();
        m_strFilter.clear();
        m_strTabLabel.clear();
    }
    RefreshHeader(m_vecSelection);
}

void CPropertyBar::ClearFavorites(const std::string& strClassName)
{
    m_mapFavorites.erase(strClassName);
    m_pFilterString->clear();
    m_strFilter.clear();
    m_strTabLabel.clear();
    RefreshHeader(m_vecSelection);
}
