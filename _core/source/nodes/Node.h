#pragma once
// CNode: the base of every generated element of a plant. So far only the operations the vertex editor and the
// edit helper use.
#include "OxaDisplayObject.h"
#include "OxaMatrix.h"

class CSkin;
class CVertexEditor;

class CNode : public OxaDisplayObject
{
    public:
        // The generated skin of a skin index and level of detail; the base node builds none.
        virtual CSkin* GetLodGeometry(int nGroup, int nLod);
        // The frame of a vertex of the node's skin; the base node answers its own frame for every index.
        virtual OxaMatrix3 GetFrame(int nVertex) const;
        // The node's vertex editor for a skin and level of detail, made (and brought in line with the skin)
        // on request; null when the node keeps no editors or an index is out of range.
        CVertexEditor* GetVertexEditor(int nGroup, int nLod, bool bCreate);
};

inline CSkin* CNode::GetLodGeometry(int nGroup, int nLod)
{
    return nullptr;
}

inline OxaMatrix3 CNode::GetFrame(int nVertex) const
{
    return OxaMatrix3();
}
