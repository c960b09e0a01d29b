#pragma once
// The simple property rows of a CScrollableToolbox, each with one Qt control beside its label: CStiButton (a push
// button that runs an action property), CStiCheckbox (a Boolean), CStiRadio (one item of an Integer property with
// items) and CStiString (a line edit, or a read-only label, for a text). A row edits every property of its list and
// shows the first; its control comes from the toolbox's widget pool and is reloaded when the toolbox asks.
#include "StiProperty.h"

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
        void Clear() override;
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;
        QWidget* GetFocusWidget() override { return m_pWidget; }

        // Shows the text as a label that cannot be edited; set by the row's creator before the first layout.
        bool m_bReadOnly = false;

    public slots:
        void TextChanged();
};
