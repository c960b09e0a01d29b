#pragma once
// CStiColor: the property row of a Color property: a swatch of the first edited property's colour. Pressing it opens
// the shared colour pop-up (CMiniColorDialog) for every edited property; a colour dropped or pasted on the swatch
// applies at once. An opening records one undo step per edited object, at its first change; a drop or paste records
// none.
#include "property_pane/StiProperty.h"

#include <QColor>
#include <QPointer>
#include <cstdint>

class CMiniColorDialog;

// A Color property keeps red in the lowest byte of its value word and alpha in the highest; Qt's 0xAARRGGBB has red
// and blue the other way round.
QColor ColorFromPropertyWord(uint32_t uiWord);
uint32_t PropertyWordFromColor(const QColor& color);

class CStiColor : public CStiProperty
{
        Q_OBJECT

    public:
        // Also lets go of the pop-up, so that its later changes cannot reach the property the row is pooled for next.
        void Clear() override;
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;

        // The next colour change records the undo steps: from an opening of the pop-up to its first change.
        bool m_bUndoPending = false;
        // The pop-up this row was opened in and is connected to.
        QPointer<CMiniColorDialog> m_pColorDialog;

    public slots:
        void ButtonPressed();
        void ColorChanged(QColor cColor);
};
