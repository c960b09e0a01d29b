// The generation editor's pop-up menus: the selection menu, the background menu and the template entries of the
// "Add" menus. The selection and background menus come with the editor's remaining commands; until then they are
// built empty, and the callers show no empty menu.
#include "generation_editor/GenerationEditor.h"

#include "generation_editor/DefaultGeneratorPlaces.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <map>

void CGenerationEditor::FillTemplateMenu(QMenu* pMenu, const std::string& strFolder)
{
    if (pMenu == nullptr)
        return;
    const std::string& strListed = strFolder.empty() ? m_strTemplateFolder : strFolder;
    const QDir folder(QString::fromStdString(strListed));
    if (!strListed.empty() && folder.exists())
    {
        // In the file system's order: a folder's own order is how its author arranged the templates.
        const QFileInfoList listEntries = folder.entryInfoList(
            QDir::Dirs | QDir::Files | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : listEntries)
        {
            const QString strName = entry.fileName();
            if (strName == QStringLiteral(".") || strName == QStringLiteral(".."))
                continue;
            const QString strPath = folder.absolutePath() + "/" + strName;
            const QString strExtension = strName.section('.', -1).toUpper();
            if (entry.isDir())
            {
                QMenu* pSubMenu = pMenu->addMenu(QString(strName).remove(QRegularExpression(QStringLiteral("_*"))));
                FillTemplateMenu(pSubMenu, strPath.toStdString());
            }
            else if (strName.contains('.') && strExtension == QStringLiteral("GVT"))
            {
                QString strText = QString(strName).remove(QRegularExpression(QStringLiteral("^_*")));
                strText.replace('_', ' ').remove(QStringLiteral(".gvt"));
                QAction* pAction = pMenu->addAction(strText, this, SLOT(SlotAddTemplate()));
                pAction->setData(strPath);
            }
            else if (strName.contains('.') && strExtension == QStringLiteral("SEP"))
                pMenu->addSeparator();
        }
    }
    if (strListed != m_strTemplateFolder)
        return;

    pMenu->addSeparator();
    QMenu* pDefaults = pMenu->addMenu(QStringLiteral("Default generator"));
    if (m_pModel != nullptr)
    {
        // By display name in byte order; of two templates with one name the later one counts.
        std::map<std::string, int> mapTemplates;
        const int nCount = static_cast<int>(m_pModel->m_vecNodeTemplates.size());
        for (int i = 0; i < nCount; ++i)
            if (const CNode* pTemplate = m_pModel->GetNodeTemplate(i))
                mapTemplates[pTemplate->GetDisplayName()] = i;
        // Disabled rather than hidden: a type that cannot grow below the generator it would be linked under
        // would give an empty box there.
        bool bUsable = true;
        const CGenerator* pParent = DefaultGeneratorParent(*m_pModel, bUsable);
        const CNode* pParentType = pParent != nullptr ? pParent->m_pTemplateNode : nullptr;
        for (const auto& [strName, nIndex] : mapTemplates)
        {
            QAction* pAction = pDefaults->addAction(QString::fromStdString(strName), this, SLOT(SlotAddDefault()));
            pAction->setData(nIndex);
            const CNode* pTemplate = m_pModel->GetNodeTemplate(nIndex);
            pAction->setEnabled(bUsable && pTemplate != nullptr && IsOfferedUnder(*pTemplate, pParentType));
        }
    }
    pMenu->addAction(QStringLiteral("From file..."), this, SLOT(SlotAddTemplateFromFile()));
}

void CGenerationEditor::ShowSelectionMenu(bool bToolbar) {}

void CGenerationEditor::ShowBackgroundMenu(bool bToolbar) {}
