#pragma once
// OxaMessageBox: the framework's mark of the application's question-and-answer box. It carries no data and no
// operations; the box itself belongs to the application.
class OxaMessageBox
{
};
