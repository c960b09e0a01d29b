#pragma once
// CDisplaySystemGroupWidget: the container of one display system's view: a vertical layout of the view's tool
// bar, the "Ribbon" header widget (an empty flow layout its owner fills) and a frame holding the view. Tabs are
// closed by the main window, never by a close event; deleting the container deletes the view and with it the
// display system.
#include <QWidget>

class CDisplaySystemWidget;
class OxaDisplaySystem;
class QFrame;
class QSurfaceFormat;
class QToolBar;

class CDisplaySystemGroupWidget : public QWidget
{
        Q_OBJECT

    public:
        // The view is made with the format and takes the display system over; the reference view (or null) is
        // kept for its owner.
        CDisplaySystemGroupWidget(OxaDisplaySystem* pDisplaySystem, QWidget* pParent, const QSurfaceFormat& format,
                                  CDisplaySystemWidget* pReferenceView);

        CDisplaySystemWidget* GetView() const { return m_pView; }
        QToolBar* GetToolBar() const { return m_pToolBar; }
        QWidget* GetRibbon() const { return m_pRibbon; }
        QFrame* GetViewFrame() const { return m_pFrame; }
        CDisplaySystemWidget* GetReferenceView() const { return m_pReferenceView; }

        // Set by the main window just before it deletes the tab.
        bool m_bClosing = false;

    protected:
        void closeEvent(QCloseEvent* pEvent) override;

    private:
        QToolBar* m_pToolBar;
        QWidget* m_pRibbon;
        QFrame* m_pFrame;
        CDisplaySystemWidget* m_pView;
        CDisplaySystemWidget* m_pReferenceView;
};
