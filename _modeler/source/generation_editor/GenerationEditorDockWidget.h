#pragma once
// CGenerationEditorDockWidget: the content of the "Generation" dock, the home of the generation editor. Setup
// builds the editor and its OpenGL view, a header bar of command buttons above the view ("Add", "Actions",
// "Randomize", the upgrade button shown only for models with older generator kinds, and the gear at the right
// end), and the row of scene-object buttons below it, each showing how many such objects the model has. The
// buttons forward to the editor's commands and menus or to the active tree window's scene-object menus;
// UpdateToolbar keeps their states and counts current (the main window calls it from its idle pass and when a
// tree window is activated). The view owns the editor, which lives as long as the pane. GUI thread only.
#include <QWidget>

class CDisplaySystemGroupWidget;
class CGenerationEditor;
class CMenuButton;
class QPushButton;

class CGenerationEditorDockWidget : public QWidget
{
        Q_OBJECT

    public:
        // At least 275 x 150, the smallest size in which the generator graph can be worked with.
        explicit CGenerationEditorDockWidget(QWidget* pParent);
        ~CGenerationEditorDockWidget() override;

        // Builds the editor, its view and the buttons; once.
        void Setup();
        // Enabled states, the upgrade button's visibility and the scene-object counts from the active tree window,
        // its edit mode and the editor's model. Nothing before Setup.
        void UpdateToolbar();
        // Schedules a repaint of the editor's view; nothing before Setup.
        void RepaintView();

        // Null until Setup has built them.
        CGenerationEditor* GetGenerationEditor() const { return m_pEditor; }
        CDisplaySystemGroupWidget* GetGroupWidget() const { return m_pGroupWidget; }

        CGenerationEditor* m_pEditor = nullptr;
        CDisplaySystemGroupWidget* m_pGroupWidget = nullptr;
        CMenuButton* m_pAddButton = nullptr;
        CMenuButton* m_pOptionsButton = nullptr; // the gear, without text
        CMenuButton* m_pActionsButton = nullptr;
        QPushButton* m_pRandomizeButton = nullptr;
        QPushButton* m_pUpgradeButton = nullptr;
        // The scene-object buttons; each shows the number of its objects in the model.
        CMenuButton* m_pForcesButton = nullptr;
        CMenuButton* m_pCollisionObjectsButton = nullptr;
        CMenuButton* m_pSceneCamerasButton = nullptr;
        CMenuButton* m_pProjectorsButton = nullptr;
        CMenuButton* m_pMeshHelpersButton = nullptr; // half the model's geometry captures: they come in pairs

    public slots:
        // The editor's commands and menus; nothing before Setup.
        void slotRandomize();
        // The template menu at the cursor.
        void slotAdd();
        void SlotOptions();
        void SlotUpgrade();
        void SlotGeneratorActions();
        // The active tree window's scene-object menus at the cursor; the keyboard focus then goes back to the
        // view. Nothing without a tree window.
        void SlotForces();
        void SlotCollisionObjects();
        void SlotSceneCameras();
        void SlotProjectors();
        void SlotMeshHelpers();

    private:
        void ReturnFocusToView();
};
