#pragma once
// CGenerationEditorDockWidget: the content of the generation dock, the home of the generation editor. The editor
// is built by Setup once the pane is docked (it needs its place in the window for its view); the main window then
// takes it from the pane.
#include <QWidget>

class CGenerationEditor;

class CGenerationEditorDockWidget : public QWidget
{
    public:
        // At least 275 x 150, the smallest size in which the generator graph can be worked with.
        explicit CGenerationEditorDockWidget(QWidget* pParent);

        void Setup();
        // Null until Setup has built the editor.
        CGenerationEditor* GetGenerationEditor() const { return m_pGenerationEditor; }

    private:
        CGenerationEditor* m_pGenerationEditor = nullptr;
};
