#include "GenerationEditorDockWidget.h"

CGenerationEditorDockWidget::CGenerationEditorDockWidget(QWidget* pParent) : QWidget(pParent)
{
    setMinimumSize(275, 150);
}

void CGenerationEditorDockWidget::Setup()
{
    // The graph editor's view is not part of the pane yet: the pane stays empty and offers no editor.
}
