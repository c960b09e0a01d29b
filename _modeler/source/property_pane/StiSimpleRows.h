#pragma once
// The simple property rows of a CScrollableToolbox, each with one Qt control beside its label: CStiButton (a push
// button that runs an action property), CStiCheckbox (a Boolean), CStiRadio (one item of an Integer property with
// items), CStiString (a line edit, or a read-only label, for a text, with a "..." browse button for file and folder
// names) and CStiUvPatchButton (the button that opens the "Patch Options" pop-up of a UV patch). A row edits every
// property of its list and shows the first; its control comes from the toolbox's widget pool and is reloaded when
// the toolbox asks.
#include "property_pane/StiProperty.h"

#include <QPointer>
#include <QString>
#include <functional>

class CUvPatchDialog;

class CStiButton : public CStiProperty
{
        Q_OBJECT

    public:
        void PaintLabel(QPainter* pPainter) override;
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;
        QWidget* GetFocusWidget() override { return m_pWidget; }

    public slots:
        // Queues the properties on the toolbox; its button timer toggles them 10 ms later, which runs an action.
        void Pressed();
};

class CStiCheckbox : public CStiProperty
{
        Q_OBJECT

    public:
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;
        QWidget* GetFocusWidget() override { return m_pWidget; }
        // Inverts the first property's value through Checked.
        virtual void CycleValue();

    public slots:
        void Checked(int nState);
};

class CStiRadio : public CStiProperty
{
        Q_OBJECT

    public:
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;
        QWidget* GetFocusWidget() override { return m_pWidget; }

        // The item value this button stands for; set by the row's creator before the first layout.
        int m_nOptionValue = 0;

    public slots:
        void OnClick();
};

class CStiString : public CStiProperty
{
        Q_OBJECT

    public:
        // How the browse button asks for a path: a folder (bFolder) or a file matching the filter, starting at
        // strStart, over the parent; empty when cancelled.
        using PathChooser =
            std::function<QString(QWidget* pParent, bool bFolder, const QString& strStart, const QString& strFilter)>;
        // Replaces the folder chooser and the main window's file-open browser for every text row (tests script it);
        // null restores them.
        static void SetPathChooser(PathChooser chooser);
        // The chooser's answer: the one set, or the folder dialog and the main window's GetOpenFileName.
        static QString ChoosePath(QWidget* pParent, bool bFolder, const QString& strStart, const QString& strFilter);

        void Clear() override;
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;
        QWidget* GetFocusWidget() override { return m_pWidget; }

        // Shows the text as a label that cannot be edited; set by the row's creator before the first layout. A
        // read-only row gets no browse button, since it has no field for the chosen path to go into.
        bool m_bReadOnly = false;
        QPushButton* m_pBrowseButton = nullptr; // pooled; only for Filename and Folder properties

    public slots:
        void TextChanged();
        void Browse();
};

class CStiUvPatchButton : public CStiProperty
{
        Q_OBJECT

    public:
        // Closes the row's pop-up, which refers to the property the row is letting go of.
        void Clear() override;
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;

        // The open pop-up; it deletes itself when it closes.
        QPointer<CUvPatchDialog> m_pDialog;

    public slots:
        // Opens the "Patch Options" pop-up at the cursor for the one edited property.
        void Pressed();
};
