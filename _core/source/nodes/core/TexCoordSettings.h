#pragma once
// STexCoordSettings: how a node's skin lays its texture coordinates: repeats and offset around the
// circumference, scale, start and anchor along the length, the twist, and how an extension continues the
// texture of its parent. Filled by the node type (CNode::GetTexCoordSettings), read by the skin builder.
#include <cstdint>

struct STexCoordSettings
{
        float m_fURelative = 0.0f; // repeats per unit of the square root of the scaled start radius
        float m_fUOffset = 0.0f;
        float m_fVScaleSigned = 0.0f; // negative when V is anchored at the end
        bool m_bVAbsolute = false;
        float m_fVStart = 0.0f;
        float m_fUTwist = 0.0f;
        float m_fFixedScale = 1.0f;
        float m_fNodeStartRadius = 0.0f;
        float m_fURepeat = 0.0f; // repeats around the circumference
        int32_t m_nUAbsolute = 0;
        bool m_bVKeepAspect = false;
        bool m_bVAnchorStart = false;
        int32_t m_nExtensionStyle = 0; // 0 automatic, 1 match, 2 match U only, 3 full control
        // Clamping of a detail layer: whether U and V are clamped, and the bounds (left, right along U; bottom,
        // top along V).
        bool m_bClampU = false;
        bool m_bClampV = false;
        float m_fClampLeft = 0.0f;
        float m_fClampRight = 1.0f;
        float m_fClampBottom = 0.0f;
        float m_fClampTop = 1.0f;
};
