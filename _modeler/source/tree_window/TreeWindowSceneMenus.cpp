// CTreeWindow: the menus of the scene objects (forces, collision objects, scene cameras, projectors and mesh
// helpers) that the generation dock's tool bar opens. Their entries come with the scene-object commands; until
// then every menu is built empty, and the callers show no empty menu.
#include "tree_window/TreeWindow.h"

void CTreeWindow::FillForcesMenu(QMenu* pMenu) {}

void CTreeWindow::FillCollisionObjectsMenu(QMenu* pMenu) {}

void CTreeWindow::ShowSceneCamerasMenu() {}

void CTreeWindow::ShowProjectorsMenu() {}

void CTreeWindow::ShowMeshHelpersMenu() {}
