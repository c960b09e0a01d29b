#pragma once
// The free-hand record of a node (SNodeEditData) in the node's state element: the "FreeHand" element with the
// bends, the painted maps, the hand edits of single vertices, the clicked child placements and the trim.
// CNode::SaveXml and CNode::LoadXml call these after the hand-drawn spine.
class OxaXMLInterface;
struct SNodeEditData;
struct SPaintBuffer;

// Largest width and height of a stored paint map; the painting tools make 1024 x 1024.
constexpr int c_nMaxStoredPaintMapSize = 4096;
// Largest vertex-editor table a file may ask for (geometry groups, levels of detail).
constexpr int c_nMaxStoredVertexEditorRows = 256;
constexpr int c_nMaxStoredVertexEditorLods = 256;

// Appends "FreeHand" under the cursor and leaves the cursor where it was. An undo snapshot (bUndoSnapshot)
// holds only the maps a paint stroke running in the active view changes, each parked in memory with the undo
// record and named by a handle ("RamChunk"). Recounts each saved editor's selection.
void WriteFreeHandRecord(OxaXMLInterface& xml, SNodeEditData& sData, bool bUndoSnapshot);
// Reads the "FreeHand" element under the cursor into the record; the cursor stays. The bends and clicks become
// the element's. Unless an undo snapshot is restored into a record the node already had (bRestoringIntoRecord),
// every paint map the element lacks is cleared and a missing "Trim" keeps the trim; restored into a record,
// maps the snapshot did not park stay and a missing "Trim" means untrimmed. Damaged sizes and counts are
// repaired, never followed.
void ReadFreeHandRecord(OxaXMLInterface& xml, SNodeEditData& sData, bool bRestoringIntoRecord);
// Reads one paint map element (the cursor on it): its size, clear flag and data. A size outside 1 to 4096 or
// data shorter than the size clear the map. A "RamChunk" handle is followed only to a block of exactly the
// map's size held by the undo record being restored; otherwise the map stays as it is, with a warning.
void LoadPaintBuffer(OxaXMLInterface& xml, SPaintBuffer& sMap);
// Frees the map's data and strokes: width and height 0, flagged clear.
void ClearPaintBuffer(SPaintBuffer& sMap);
