#pragma once
// CRayCast: ray and closest-point queries against one geometry record (a node's own skin, or the whole
// computed tree of a model) through an Embree scene. Rays are cast only while both readiness bits are set.
#include "OxaVector.h"

#include <cstdint>
#include <vector>

class CSkin;
struct RTCSceneTy;

class CRayCast
{
    public:
        static constexpr uint8_t c_ucStarted = 0x1;
        static constexpr uint8_t c_ucHoldsGeometry = 0x2;

        CRayCast() = default;
        CRayCast(const CRayCast&) = delete;
        CRayCast& operator=(const CRayCast&) = delete;
        ~CRayCast();

        // Prepares the caster on a skin, unless it is already started with the same kind (another kind ends
        // the old state first): builds an Embree scene with one triangle geometry from a copy of the skin's
        // positions and index triples on the application's Embree device. Sets the started bit, and the
        // holds-geometry bit when the skin has triangles. Without a device or a skin nothing starts.
        void Start(const CSkin* pSkin, int nKind, const char* szName);
        // Ends the batch: releases the scene and clears the readiness bits.
        void End();
        // The closest point of the caster's triangles to vecPoint (no distance limit) and the index of its
        // triangle; false when the caster holds no geometry.
        bool FindClosestPoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, uint32_t& uiTriangle) const;
        bool IsReady() const
        {
            return (m_ucState & (c_ucStarted | c_ucHoldsGeometry)) == (c_ucStarted | c_ucHoldsGeometry);
        }

        uint8_t m_ucState = 0;
        int m_nKind = 0; // the kind the caster was started with
        RTCSceneTy* m_pScene = nullptr;
        std::vector<uint32_t> m_vecFoundTriangles; // first index of each triangle a point query found
};
