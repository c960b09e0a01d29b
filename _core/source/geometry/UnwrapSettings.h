#pragma once
// The settings with which an export lays a tree's geometry out in texture space: one atlas or UDIM tiles, the
// size of the atlas or of one tile, how much the layout favours surface area against texture size, and per
// group of geometry (by geometry type, by material or by generator) whether the group keeps its own texture
// coordinates ("Stacked") or is unwrapped into the layout, and at which scale. The export geometry reads them
// here; the unwrap dialog of the application edits them. One instance serves the process; nothing of it is
// saved, and a fresh instance has the dialog form's values.
#include <map>
#include <string>
#include <vector>

class CGenerator;
class CTreeModel;

struct SUnwrapSettings
{
        enum EControlMode : int
        {
            eControlGeometryType = 0,
            eControlMaterial = 1,
            eControlGenerator = 2,
        };
        // One row of the control group: the "Action" choice and the "Scale" slider (0 to 1000).
        struct SRow
        {
                std::string m_strName;
                bool m_bUnwrapped = false; // "Unwrapped" (true) or "Stacked"
                int m_nScale = 1000;
        };
        // What an item of the export geometry gets.
        struct SEntry
        {
                bool m_bUnwrapped = false;
                float m_fScale = 1.0f;
        };

        static constexpr int c_nMinimumSize = 128;
        static constexpr int c_nDefaultMaximumSize = 8192;

        // The form's values.
        bool m_bAtlas = true;
        int m_nSize = 512;
        int m_nMaximumSize = c_nDefaultMaximumSize;
        int m_nFavorSlider = 25; // 0 to 100
        int m_eControlMode = eControlGeometryType;
        std::vector<SRow> m_vecRows;
        // Control by generator: each generator's row; entries are added and overwritten, never removed.
        std::map<CGenerator*, int> m_mapGeneratorRows;
        CTreeModel* m_pTreeModel = nullptr; // not owned

        // Stores the model. The first model also converts the form's size to the atlas meaning (512 becomes
        // 2048). nRenderbufferLimit (the largest render target of the graphics context; 0 when there is none)
        // becomes the size's maximum; without one the maximum stays. The rows are refilled unless bRefill is
        // false (the application's state flag is set).
        void SetTreeModel(CTreeModel* pModel, int nRenderbufferLimit, bool bRefill = true);
        // A model going away: when it is the stored one, the settings keep no pointer into it (neither the model
        // nor its generators' rows), so that a later unwrap never reads a freed model.
        void ForgetTreeModel(const CTreeModel* pModel);
        // The size converted between the layouts: times 4 for Atlas, divided by 4 for UDIM, then clamped.
        void UpdateType();
        // A click on a layout button: converts the size when the layout changes, nothing otherwise.
        void SetLayout(bool bAtlas);
        // The size clamped to 128 and the maximum; the fraction dropped.
        void SetSize(double fSize);
        // Rows for the control mode, every one "Stacked" at 1000; by generator also the generator rows.
        void RefillControls();
        // A click on a "Control by" button: the mode and fresh rows.
        void SetControlMode(int eMode);
        // The atlas preset: favour 100 (texture) or 50, Atlas, the size (clamped), control by material; the rows
        // are refilled unless bRefill is false.
        void ResetForAtlas(double fSize, bool bFavorTexture, bool bRefill = true);

        // The read-outs of the export geometry.
        bool IsAtlas() const { return m_bAtlas; }
        int GetSize() const { return m_nSize; }
        // The slider / 100; for a game export 1.0 at 100 and 0.1 otherwise.
        float GetFavorFraction(bool bGame) const;
        // The entry of an item by the control mode: by its geometry kind (0 to 6), by the position of its
        // material in the model's list (IDs above 999 taken modulo 1000, an unknown ID as position 0), or by its
        // generator's row (a generator without one is entered with row 0). A game export reads the rows only when
        // the favour slider stands at 100; without a row the item is "Stacked" at 1.0.
        SEntry GetEntry(int eGeometryKind, int nMaterialId, CGenerator* pGenerator, bool bGame);
        // The row number GetEntry reads for an item (a generator without a row is entered with row 0).
        int GetGroup(int eGeometryKind, int nMaterialId, CGenerator* pGenerator);
        // The name of an unwrapped texture: Atlas "<base>.tif"; UDIM "<base>.<UDIM>.tif" for nTile -1, else
        // "<base>.<1001 + nTile>.tif".
        std::string UnwrappedTextureName(const std::string& strBase, int nTile) const;
};

// The process-wide settings.
SUnwrapSettings& GetUnwrapSettings();
// Replaces them by a fresh instance with the form's values.
void ResetUnwrapSettings();
