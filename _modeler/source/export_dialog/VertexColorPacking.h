#pragma once
// CVertexColorPacking: the "Edit Vertex Color" pop-up of the export dialog. Four combos choose the source of the
// red, green, blue and alpha vertex-colour channels; a combo's position is the channel source index (0 "0.0",
// 1 "1.0", 2 "Red", 3 "Green", 4 "Blue", 5 "Blend", 6 "AO", 7 to 9 a colour times AO).
#include "widgets/ClickAwayDialog.h"

#include <array>

class QComboBox;

class CVertexColorPacking : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CVertexColorPacking(QWidget* pOwner);
        ~CVertexColorPacking() override;

        // The four combos, red, green, blue and alpha, and their channel sources.
        std::array<QComboBox*, 4> GetChannelCombos() const { return {m_pRed, m_pGreen, m_pBlue, m_pAlpha}; }
        std::array<int, 4> GetChannels() const;
        void SetChannels(const std::array<int, 4>& anChannels);

        QComboBox* m_pRed = nullptr;
        QComboBox* m_pGreen = nullptr;
        QComboBox* m_pBlue = nullptr;
        QComboBox* m_pAlpha = nullptr;
};
