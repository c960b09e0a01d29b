#pragma once
// CAtlasMakerDialog ("Atlas Creator"): lays one rectangle per material of the active tree out in a texture atlas,
// shows the layout in an atlas view where the user moves, rotates and scales the rectangles by hand, renders the
// atlas on Ok and stores the choices (weight, switches and hand adjustment) back into the tree's materials.
// CAtlasMaterialChildWidget is one material's row: the included switch with the material's name, the weight and
// the three options.
#include "assets/Assets.h"
#include "geometry/UnwrapEntry.h"
#include "model/AtlasAdjustment.h"
#include "oxacommon/OxaVector.h"
#include "widgets/ClickAwayDialog.h"

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAtlasPreview;
class CClickSlider;
class CDoubleSpinBox;
class CSkin;
class CTreeGeometry;
class CTreeWindow;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolButton;
class QVBoxLayout;

class CAtlasMaterialChildWidget : public QWidget
{
        Q_OBJECT

    public:
        explicit CAtlasMaterialChildWidget(QWidget* pParent);

        QGroupBox* m_pBox;
        CClickSlider* m_pWeight;
        QCheckBox* m_pFullHeight;
        QCheckBox* m_pUpdateCutouts;
        QCheckBox* m_pUVArea;

    protected:
        // The wheel over the weight scrolls the material list instead of changing the weight.
        bool eventFilter(QObject* pObject, QEvent* pEvent) override;
};

class CAtlasMakerDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        // Gathers the active tree's plain materials into rows, with their stored adjustments; lays nothing out
        // until shown. Without a tree window the dialog has no rows.
        CAtlasMakerDialog();
        ~CAtlasMakerDialog() override;

        // Writes the rows' settings and the hand adjustments into the tree's materials that have an entry in the
        // layout, as one "atlas settings" undo step.
        void StoreSettingsInTree();
        // Carries one cut-out mesh of a material into the atlas: adds an embedded copy to the target library whose
        // cut-out material is nAtlasMaterialId, with "GVM file" (0) its coordinates mapped into the entry's cell,
        // with "Separate meshes" (1) one OBJ file per level of detail with triangles instead. Answers the copy's
        // ID, 0 when nothing was done.
        int ExportCutoutMesh(int nMeshOutput, int nSourceMeshId, const SUnwrapEntry& entry, const std::string& strName,
                             CAssets& target, int nAtlasMaterialId);
        // The cut-out mapping: the whole material texture fills the entry's cell, scaled and rotated about the
        // cell centre and moved by the translation.
        static OxaVec2 CutoutCoord(const SUnwrapEntry& entry, const OxaVec2& uv);
        // Writes one level's OBJ file: positions times fScale, normals, mapped coordinates and the triangles.
        static bool WriteCutoutObj(const std::string& strPath, const SMeshLod& lod, float fScale,
                                   const SUnwrapEntry& entry);

        // The tree window the dialog works on now: the current one, else the active document's.
        static CTreeWindow* FindTreeWindow();

        // A name made one file-name component: "/", "\", ":" and control characters become "_", "." and ".."
        // become "_", an empty name becomes "Atlas".
        static std::string CleanNameComponent(const std::string& strName);
        // The four corners (x0, y0 ... x3, y3) of where the entry's texture lies in the atlas: the cell's corners
        // for an entry without hand adjustment, else the unit square taken through the placement the render used.
        static void UvAreaCorners(const SUnwrapEntry& entry, float (&afCorners)[8]);

        QSplitter* m_pSplitter;
        QComboBox* m_pResolution;
        QComboBox* m_pMeshOutput;
        QScrollArea* scrollArea;
        QWidget* m_pMaterials;
        QPushButton* m_pReserWeights;
        QGroupBox* m_pAtlas;
        QToolButton* m_pTranslate;
        QToolButton* m_pRotate;
        QToolButton* m_pScaleUniform;
        QToolButton* m_pScale;
        QToolButton* m_pReset;
        CAtlasPreview* m_pAtlasPreview;
        CDoubleSpinBox* m_pManualX;
        CDoubleSpinBox* m_pManualY;
        CDoubleSpinBox* m_pManualW;
        CDoubleSpinBox* m_pManualH;
        CDoubleSpinBox* m_pManualRot;
        QDialogButtonBox* buttonBox;

        std::vector<CAssets::SMaterial> m_vecMaterials; // copies, row i is material i
        std::vector<CAtlasMaterialChildWidget*> m_vecRows;
        std::map<std::string, SAtlasAdjustment> m_mapAdjustments;
        bool m_bFirstCompute = false;
        bool m_bUpdating = true;
        bool m_bChanged = false;
        QTimer* m_pRecomputeTimer = nullptr;
        std::unique_ptr<CTreeGeometry> m_pGeometry;
        std::vector<std::unique_ptr<CSkin>> m_vecQuads;
        int m_nRecomputeCount = 0;    // computations so far, for the owner's checks
        bool m_bRenderFailed = false; // the last computation with a file wrote no atlas image

    public slots:
        void AtlasNeedsRecompute();
        void RecomputeAtlas(const QString& strFilename = QString());
        void ValueChanged(int nValue);
        void AtlasToolChanged();
        void AtlasToolButton(bool bChecked);
        void PreviewSelected();
        void ResetWeights();
        void ItemTransformed();
        void ManualTransform();
        void Export();
        void Cancel();

    protected:
        void showEvent(QShowEvent* pEvent) override;

    private:
        void BuildForm();
        // The first entry of the layout whose material is nMaterialId; null for none.
        const SUnwrapEntry* FindEntry(int nMaterialId, SUnwrapKey* pKey = nullptr) const;
        // Asks before an existing file is replaced; true when it may be written.
        bool MayReplace(const std::string& strPath);
};
