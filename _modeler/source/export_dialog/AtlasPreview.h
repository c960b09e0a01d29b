#pragma once
// CAtlasPreview: the view of a texture atlas embedded by the export dialog and the atlas maker. The owner hands it
// the atlas to show and reads the user's hand adjustments back by key; the current tool (0 translate, 1 rotate,
// 2 scale uniform, 3 scale) is shared with the owner's tool buttons. This form holds the state the owners use and
// draws nothing yet.
#include "model/AtlasAdjustment.h"

#include <QString>
#include <QWidget>
#include <map>
#include <string>

class CAtlasPreview : public QWidget
{
        Q_OBJECT

    public:
        explicit CAtlasPreview(QWidget* pParent = nullptr);
        ~CAtlasPreview() override;

        // Sets the tool and announces it with ToolChanged when it changes.
        void SetTool(int nTool);
        int GetTool() const { return m_nTool; }
        // The user's adjustments of the entries shown, by adjustment key; none while no atlas is shown.
        void GetAdjustments(std::map<std::string, SAtlasAdjustment>& mapAdjustments) const;

        // The atlas shown; empty for the default atlas. Written by the export dialog.
        QString m_strAtlasName;

    signals:
        void ToolChanged();
        void SelectionChanged();
        void ItemTransformed();

    public slots:
        // Returns every entry to the layout's placement.
        void ResetAtlasAdjustments();

    private:
        int m_nTool = 0;
};
