// The generation editor's pop-up menus: the selection menu, the background menu and the template entries of the
// "Add" menus. Their entries come with the editor's commands; until then each menu is built empty, and the
// callers show no empty menu.
#include "generation_editor/GenerationEditor.h"

void CGenerationEditor::FillTemplateMenu(QMenu* pMenu, const std::string& strFolder) {}

void CGenerationEditor::ShowSelectionMenu(bool bToolbar) {}

void CGenerationEditor::ShowBackgroundMenu(bool bToolbar) {}
