#pragma once
// SNodeEditPropertySet: the properties a node shows of its own in node edit mode (one per editable value of
// its type, the common placement rows and the button that clears every edit). Owned by the node while the
// node is edited.

class OxaProperty;

struct SNodeEditPropertySet
{
        OxaProperty* m_pClearNodeEdits = nullptr; // the "Common:Clear node edits" button; owned by the node
};
