#pragma once
// The drag of an asset from its pane onto the model or a generator: one MIME format per asset list, holding a
// 12-byte record {kind, list index, ID} as three little-endian 32-bit integers. The panes build it; the 3D view,
// the tree window and the generation editor read it back with ReadAssetPayload.
#include "model/AssetDrop.h"

#include <QByteArray>
#include <functional>

class QMimeData;
class QWidget;

// The format names, used letter for letter (no type/subtype form).
inline constexpr const char* c_szAssetFormatMaterial = "GV_Material";   // kind 1, material sets too
inline constexpr const char* c_szAssetFormatMesh = "GV_Mesh";           // kind 2
inline constexpr const char* c_szAssetFormatRoughness = "GV_Roughness"; // kind 3, the displacement maps
inline constexpr const char* c_szAssetFormatMask = "GV_Mask";           // kind 4
inline constexpr int c_nAssetPayloadSize = 12;

// The format of an asset kind (1 to 4); null for any other kind.
const char* AssetFormatForKind(int nKind);
// The 12 payload bytes of one asset.
QByteArray MakeAssetPayload(int32_t nKind, int32_t nIndex, int32_t nId);
// New MIME data holding the payload under the kind's format and nothing else; null for a kind without a format.
QMimeData* MakeAssetMimeData(int32_t nKind, int32_t nIndex, int32_t nId);
// The record of a payload; false (the record untouched) unless the data is exactly 12 bytes.
bool ReadAssetPayload(const QByteArray& data, SAssetDrop& drop);

// Runs the drag of the MIME data (taken over) from the source widget: the drag cursor
// "/../app_data/Cursors/dragdrop_true.png" under the application folder, the move action only. Returns when the
// drag ends; its outcome is not looked at.
void RunAssetDrag(QWidget* pSource, QMimeData* pData);
// Replaces the platform's drag loop (tests take the MIME data from it; the runner owns the data). Null restores it.
using AssetDragRunner = std::function<void(QWidget* pSource, QMimeData* pData)>;
void SetAssetDragRunner(AssetDragRunner runner);
