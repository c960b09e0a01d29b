#pragma once
// CGenerationEditorDockWidget: the content of the generation dock, the home of the generation editor. The editor
// is built by Setup once the pane is docked; the main window then takes it from the pane. The pane owns it.
#include <QWidget>

class CGenerationEditor;

class CGenerationEditorDockWidget : public QWidget
{
    public:
        // At least 275 x 150, the smallest size in which the generator graph can be worked with.
        explicit CGenerationEditorDockWidget(QWidget* pParent);
        ~CGenerationEditorDockWidget() override;

        void Setup();
        // Null until Setup has built the editor.
        CGenerationEditor* GetGenerationEditor() const { return m_pGenerationEditor; }

    private:
        CGenerationEditor* m_pGenerationEditor = nullptr;
};
