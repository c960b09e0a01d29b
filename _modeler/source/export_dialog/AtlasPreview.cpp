#include "export_dialog/AtlasPreview.h"

CAtlasPreview::CAtlasPreview(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("m_pAtlasPreview"));
    setFocusPolicy(Qt::StrongFocus);
}

CAtlasPreview::~CAtlasPreview() = default;

void CAtlasPreview::SetTool(int nTool)
{
    if (nTool == m_nTool)
        return;
    m_nTool = nTool;
    emit ToolChanged();
}

void CAtlasPreview::GetAdjustments(std::map<std::string, SAtlasAdjustment>& mapAdjustments) const
{
    mapAdjustments.clear();
}

void CAtlasPreview::ResetAtlasAdjustments()
{
    update();
}
