#pragma once
// CAddTemplateDialog ("Add Geometry"): one picture tile per generator template file of the application's
// templates folder (the application folder followed by "/../templates"), in sections: the folder's own "*.gvt"
// files first, untitled, then one titled section per direct subfolder. A click on a tile adds that template to
// the active tree through the main window's generation editor; the dialog stays open for more. The folder is
// scanned once per process, by the first dialog built; later dialogs show the same sections.
// CTemplateButton: one tile, the template's picture above its name, which wraps and grows the tile.
#include "widgets/ClickAwayDialog.h"

#include <QWidget>

class QLabel;
class QLayout;
class QResizeEvent;
class QToolButton;
class QVBoxLayout;

class CAddTemplateDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CAddTemplateDialog(QWidget* pParent);

        // Forgets the scanned sections, so that the next dialog built scans the folder again.
        static void ForgetScannedTemplates();

        QVBoxLayout* m_pTemplateLayout; // the sections, inside the scroll area

    public slots:
        // The template of the tile that was clicked (its "filename" property), added through the main window's
        // generation editor.
        void AddTemplate();
};

class CTemplateButton : public QWidget
{
        Q_OBJECT

    public:
        explicit CTemplateButton(QWidget* pParent = nullptr);

        QToolButton* m_pButton;
        QLabel* m_pLabel;

    protected:
        // The label as tall as its wrapped text at the tile's width, the tile as tall as picture and label.
        void resizeEvent(QResizeEvent* pEvent) override;
};

// Removes and deletes every item of the layout: widgets are deleted, nested layouts emptied the same way and
// deleted.
void ClearLayout(QLayout* pLayout);
