#pragma once
// Drives the next pop-up menu a test opens as a user does with the keyboard: a zero-time timer finds it as the
// active pop-up once its exec runs, records what it shows, then walks a path of entry texts (Right into a
// sub-menu, Return on the last) or closes it with Escape.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace menu_script
{
// The entries of a menu as "text" per action, "-" per separator and "[title" for a sub-menu.
inline std::vector<std::string> TopLevelEntries(const QMenu& menu)
{
    std::vector<std::string> vecOut;
    for (QAction* pAction : menu.actions())
        vecOut.push_back(pAction->isSeparator() ? std::string("-")
                         : pAction->menu() != nullptr ? "[" + pAction->menu()->title().toStdString()
                                                      : pAction->text().toStdString());
    return vecOut;
}

inline QAction* FindEntry(const QMenu& menu, const QString& strText)
{
    for (QAction* pAction : menu.actions())
        if (!pAction->isSeparator() && (pAction->text() == strText || (pAction->menu() != nullptr &&
                                                                       pAction->menu()->title() == strText)))
            return pAction;
    return nullptr;
}

// What the next menu to open shows and what is done with it: its top-level entries are recorded (with each
// entry's checked state), then the path of entry texts is followed as a user does with the keyboard (Right into
// a sub-menu, Return on the last); an empty path closes the menu with Escape.
struct SMenuScript
{
        std::vector<std::string> m_vecDisabled;
        QStringList m_listPath;
        std::vector<std::string> m_vecEntries;
        std::vector<std::string> m_vecChecked;
        bool m_bOpened = false;
        bool m_bPathFound = true;
};

inline void StepMenu(const std::shared_ptr<SMenuScript>& pScript, int nDepth, int nTries)
{
    QTimer::singleShot(0, [pScript, nDepth, nTries] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr || (nDepth > 0 && pMenu->property("depth").toInt() != nDepth))
        {
            if (nTries < 200)
                StepMenu(pScript, nDepth, nTries + 1);
            return;
        }
        if (nDepth == 0)
        {
            pScript->m_bOpened = true;
            pScript->m_vecEntries = TopLevelEntries(*pMenu);
            for (QAction* pAction : pMenu->actions())
            {
                if (pAction->isCheckable() && pAction->isChecked())
                    pScript->m_vecChecked.push_back(pAction->text().toStdString());
                if (!pAction->isSeparator() && !pAction->isEnabled())
                    pScript->m_vecDisabled.push_back(pAction->text().toStdString());
            }
        }
        if (nDepth >= pScript->m_listPath.size())
        {
            QTest::keyClick(pMenu, Qt::Key_Escape);
            return;
        }
        QAction* pEntry = FindEntry(*pMenu, pScript->m_listPath[nDepth]);
        if (pEntry == nullptr)
        {
            pScript->m_bPathFound = false;
            // Closes every open level.
            for (QWidget* pPopup = QApplication::activePopupWidget(); pPopup != nullptr;
                 pPopup = QApplication::activePopupWidget())
                pPopup->close();
            return;
        }
        pMenu->setActiveAction(pEntry);
        if (pEntry->menu() != nullptr)
        {
            pEntry->menu()->setProperty("depth", nDepth + 1);
            QTest::keyClick(pMenu, Qt::Key_Right);
            StepMenu(pScript, nDepth + 1, 0);
        }
        else
            QTest::keyClick(pMenu, Qt::Key_Return);
    });
}

inline std::shared_ptr<SMenuScript> ScriptNextMenu(const QStringList& listPath)
{
    auto pScript = std::make_shared<SMenuScript>();
    pScript->m_listPath = listPath;
    StepMenu(pScript, 0, 0);
    return pScript;
}

} // namespace menu_script
