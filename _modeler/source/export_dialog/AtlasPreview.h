#pragma once
// CAtlasPreview: the OpenGL view of a texture atlas, embedded by the export dialog and the atlas maker. The owner
// lays the atlas out, hands the view a copy of the unwrap entries with the model and geometry they come from, and
// reads the user's hand adjustments back by key (GetAdjustments); the next unwrap applies them again. Entries are
// drawn with their material's colour texture, selected ones with a halo, and painted each in a colour of its own
// into an off-screen pick image. Mouse and the W, E and R keys select, pan, zoom and apply the current tool
// (0 translate, 1 rotate, 2 scale uniform, 3 scale), which is shared with the owner's tool buttons.
// GLEW comes first: the widget header brings gl.h, which must follow it.
#include <GL/glew.h>

#include "geometry/UnwrapEntry.h"
#include "model/AtlasAdjustment.h"
#include "oxacommon/OxaVector.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QPoint>
#include <QString>
#include <map>
#include <string>

class CTreeGeometry;
class CTreeModel;
class QOpenGLFramebufferObject;

class CAtlasPreview : public QOpenGLWidget
{
        Q_OBJECT

    public:
        explicit CAtlasPreview(QWidget* pParent = nullptr);
        ~CAtlasPreview() override;

        // Sets the tool and announces it with ToolChanged when it changes.
        void SetTool(int nTool);
        int GetTool() const { return m_nTool; }
        // The entries adjusted by at least 1e-5 anywhere, by adjustment key; of entries whose keys coincide the
        // last one's values stay.
        void GetAdjustments(std::map<std::string, SAtlasAdjustment>& mapAdjustments) const;
        // Selects at a logical position as a click (mode 0: without Control only the entry there, with Control
        // it toggles) or the start of a drag (mode 1: with Control it is added); emits SelectionChanged.
        void Pick(int x, int y, int nMode);
        // The first selected entry in key order; null without a selection.
        SUnwrapEntry* GetFirstSelected();

        // The atlas a material lies in ("" the default atlas); the model's default material for an ID below 1.
        std::string MaterialAtlasName(int32_t nMaterialId) const;
        // Whether the entry can be picked: shown in the current atlas and not degenerate.
        bool IsPickable(const SUnwrapKey& key, const SUnwrapEntry& entry) const;

        const QImage& GetPickImage() const { return m_imgPick; }
        float GetZoom() const { return m_fZoom; }
        const OxaVec2& GetPan() const { return m_vecPan; }
        void SetView(float fZoom, const OxaVec2& vecPan);

        // Written by the owners, who call update() after.
        std::map<SUnwrapKey, SUnwrapEntry> m_mapEntries;
        CTreeModel* m_pModel = nullptr;       // not owned
        CTreeGeometry* m_pGeometry = nullptr; // not owned
        // The atlas shown; empty for the default atlas. Written by the export dialog.
        QString m_strAtlasName;

    signals:
        void ToolChanged();
        void SelectionChanged();
        void ItemTransformed();

    public slots:
        // Returns the selected entries, or all when none is selected, to the layout's placement; no signal.
        void ResetAtlasAdjustments();
        // Moves the first selected entry so that its box minimum lands at (x, y); y is 0 for a full-height one.
        void SetSelectedPos(float x, float y);
        // Scales the first selected entry to the given width and height of its box (height 1 for full height).
        void SetSelectedScale(float fWidth, float fHeight);
        // The first selected entry's rotation; a full-height entry keeps none.
        void SetSelectedRotate(float fRot);

    protected:
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;
        void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void wheelEvent(QWheelEvent* pEvent) override;
        void keyReleaseEvent(QKeyEvent* pEvent) override;
        void paintGL() override;

    private:
        // Draws one entry (all three passes use it; only the first with texture coordinates).
        void DrawEntry(const SUnwrapEntry& entry, bool bTextured) const;
        void BindEntryMaterial(const SUnwrapKey& key);
        void PaintPickBuffer(int nWidth, int nHeight, const OxaVec2& a);
        // The integer position of a mouse event (halves away from zero).
        static QPoint EventPosition(const QMouseEvent* pEvent);

        int m_nTool = 0;
        OxaVec2 m_vecPan;
        float m_fZoom = 1.0f;
        bool m_bPressPending = false;
        QPoint m_ptLast;
        QOpenGLFramebufferObject* m_pPickBuffer = nullptr;
        QImage m_imgPick;
};
