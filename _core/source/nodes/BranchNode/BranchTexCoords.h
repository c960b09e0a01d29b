#pragma once
// The V of a branch's rings along its length: what one pass needs beyond the texture-coordinate settings.
// The texture-coordinate stage and the tiling-off path of the patch tiles fill it their own way.
struct SRingVPass
{
        bool m_bExtension = false;     // continues the parent's end: forward from the parent's last V
        float m_fParentLastV = 0.0f;   // the parent's last ring V (extensions)
        float m_fVScale = 1.0f;        // signed V scale, turned to follow the parent's V direction
        float m_fDensity = 1.0f;       // V tiles per density length (keep aspect)
        float m_fDensityLength = 1.0f; // the length over which m_fDensity tiles run
        float m_fSkew = 0.0f;          // "UV Mapping:V:Skew correction", or the extension root's skew
        float m_fMaxRadius = 0.0f;     // the largest ring radius the skew corrects toward
        float m_fPinch = 1.0f;         // each step shrinks by this factor again at every ring (forward)
        bool m_bMatchOneTile = false;  // V runs from m_fMatchStart to 1 over t instead
        float m_fMatchStart = 0.0f;
};
