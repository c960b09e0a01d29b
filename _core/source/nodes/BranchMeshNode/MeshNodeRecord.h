#pragma once
// One level of detail of a branch mesh node: the mesh skin, the weld band skin and a spare skin, and whether
// the level shows nothing of the node.
#include "nodes/core/Skin.h"

struct SMeshNodeRecord
{
        static constexpr int c_nMeshSkin = 0;
        static constexpr int c_nWeldSkin = 1;
        static constexpr int c_nSpareSkin = 2;

        CSkin m_acSkins[3];
        bool m_bEmpty = false;
};

// One triangle of the copy skin with its share of the surface: children placed on the mesh pick triangles by
// area. A new record reads {65535, lowest float, 0} until filled.
struct STriangleWeight
{
        int32_t m_nFirstIndex = 65535; // 3 x the triangle number
        float m_fWeight = -3.4028235e38f;
        float m_fArea = 0.0f;
};
