#include "GenerationEditorDockWidget.h"

#include "GenerationEditor.h"

CGenerationEditorDockWidget::CGenerationEditorDockWidget(QWidget* pParent) : QWidget(pParent)
{
    setMinimumSize(275, 150);
}

CGenerationEditorDockWidget::~CGenerationEditorDockWidget()
{
    delete m_pGenerationEditor;
}

void CGenerationEditorDockWidget::Setup()
{
    // The editor exists from here on; its view is not part of the pane yet.
    if (m_pGenerationEditor == nullptr)
        m_pGenerationEditor = new CGenerationEditor();
}
