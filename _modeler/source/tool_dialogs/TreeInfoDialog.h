#pragma once
// CTreeInfoDialog ("Tree Info"): the descriptive information of a tree, the tree-info map of its root node. Nine
// named fields (names, categories, biome, height, tags, author, description), five of them with a menu of ready
// values from the application's TreeInfoChoices.ini, and five rows of keys of the user's own; a menu copies the
// whole set to a clipboard of the program (and as text to the system clipboard), pastes it back or clears the form.
#include "widgets/ClickAwayDialog.h"

#include <map>
#include <string>

class CMenuToolButton;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CTreeInfoDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        using TInfoMap = std::map<std::string, std::string>;

        // The map is only read; SetInfo shows it.
        CTreeInfoDialog(QWidget* pParent, const TInfoMap& mapInfo);

        // Shows a map: every field cleared, the named keys in their fields, the other keys in key order in the
        // custom rows. Keys beyond the five rows are not shown; they are kept as they are for GetInfo.
        void SetInfo(const TInfoMap& mapInfo);
        // Writes the form into the map, adding and replacing: named fields that are not empty, custom rows with a
        // value (an empty key included), then the shown map's keys that found no custom row, unless the form
        // already set that key.
        void GetInfo(TInfoMap& mapInfo) const;

        // The path of the choice file under the application folder.
        static QString ChoicesFile();

        QLineEdit* m_pNames;
        QLineEdit* m_pScientific;
        QLineEdit* m_pSpecies;
        QLineEdit* m_pModels;
        QLineEdit* m_pBiome;
        QLineEdit* m_pHeight;
        QLineEdit* m_pTags;
        QLineEdit* m_pAuthor;
        QPlainTextEdit* m_pDescription;
        QLabel* m_pAu;
        CMenuToolButton* m_pSpeciesChoice;
        CMenuToolButton* m_pModelChoice;
        CMenuToolButton* m_pBiomeChoice;
        CMenuToolButton* m_pHeightChoice;
        CMenuToolButton* m_pTagChoice;
        QLineEdit* m_apCustomKeys[5];
        QLineEdit* m_apCustomValues[5];
        CMenuToolButton* m_pCopyPaste;
        QDialogButtonBox* buttonBox;

    public slots:
        // The sending choice button's menu of ready values; a chosen value is appended to its field after ", ".
        void ChoiceButton();
        // "Copy", "Paste" (only with something copied) and "Clear".
        void CopyPaste();

    private:
        // The custom entries of the last shown map that did not fit the five rows.
        TInfoMap m_mapUnshown;
};
