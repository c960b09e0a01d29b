#pragma once
// KeepWidgetOnScreen: moves a widget so that its frame lies at least 20 pixels inside the available area of the
// main window's screen (the widget's own screen without a main window). Each axis adds both of its corrections,
// so a widget larger than the area ends partly outside rather than being resized.
class QWidget;

void KeepWidgetOnScreen(QWidget* pWidget);
