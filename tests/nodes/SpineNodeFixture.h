/*
 * Puts a spine node into a known state without running a full tree compute, so that single
 * geometry steps can be tested on numbers worked out by hand. A test either lays a path, forks it
 * if needed and has the node sample it into parts, or builds a part with its rings directly and
 * skips the sampling. Both ways end in the first entry of the node's LOD list, which the reading
 * helpers look into, so one of them has to run before a helper is used. Sampling starts that list
 * afresh, while laying rings adds to what is there.
 */
#pragma once
// CSpineNodeFixture: a spine generator with one node on a scripted parent and a straight path that the tests lay
// themselves, for the spine geometry tests.
#include "ScriptedNode.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A spine generator, one node on a scripted parent, and a straight path along +z that the tests lay
// themselves (length 10 unless told).
class CSpineNodeFixture : public ::testing::Test
{
    protected:
        CSpineNodeFixture()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
            // The parent is given a valid position before the node is linked to it.
            m_parent.SetState(CNode::c_uiStateValidPosition, true);
            m_node.LinkTo(&m_parent, true);
            for (int i = 0; i < eSpineRecordCount; ++i)
            {
                m_node.m_pPropertyValues[i].uiValue = 0;
                m_node.m_pPropertyValues[i].nEditIndex = -1;
            }
            SetInt(eSpineRecordSegmentsStyle, 3); // "Absolute": the count is "Segments:Length"
            SetInt(eSpineRecordSegmentsLength, 10);
            SetValue(eSpineRecordSegmentsMultiplier, 1.0f);
            SetInt(eSpineRecordSegmentsRadial, 7);
            SetValue(eSpineRecordBifurcationDistance, 0.8f);
            m_node.m_fStartRadius = m_node.m_fStartRadius2 = 0.5f;
            m_node.m_nMeshOffset = -1;
            LayPath(0, 11, 10.0f);
        }
        // The node is detached from its parent and its parts are released while every member still
        // exists.
        ~CSpineNodeFixture() override
        {
            m_node.LinkTo(nullptr, true);
            m_node.m_vecLods.clear();
        }
        void SetValue(int nRecord, float fValue) { m_node.m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int32_t nValue) { m_node.m_pPropertyValues[nRecord].nValue = nValue; }
        // A straight path of n points along +z, x bent by fBend per unit above the fork for the sides.
        void LayPath(int s, int n, float fLength, float fBend = 0.0f)
        {
            // Needs n of at least 2. Only positions are written; the other values of each point
            // keep their defaults. fLength is the reach along z and is stored for the whole node,
            // so the last call decides it. With a length of 10 and a bend of 0.5, x is 0 up to z =
            // 5 and reaches 2.5 at z = 10.
            m_node.m_fTotalLength = fLength;
            std::vector<SFrameVertex>& vecPath = m_node.m_avecSpinePoints[s];
            vecPath.assign(static_cast<size_t>(n), SFrameVertex());
            for (int i = 0; i < n; ++i)
            {
                const float z = fLength * static_cast<float>(i) / static_cast<float>(n - 1);
                const float fAbove = std::max(0.0f, z - fLength / 2.0f);
                vecPath[static_cast<size_t>(i)].m_vecPosition = OxaVec3(fBend * fAbove, 0.0f, z);
            }
        }
        // Index 5 of 11 points is z = 5, exactly where the bend begins, so the sides share the
        // main path up to the fork and then part to x = -2.5 and x = 2.5. Call it before sampling,
        // which reads these paths.
        void Fork()
        {
            m_node.m_uiSpineFlags |= CSpineNode::c_uSpineBifurcated;
            m_node.m_nBifurcationIndex = 5;
            LayPath(1, 11, 10.0f, -0.5f);
            LayPath(2, 11, 10.0f, 0.5f);
            m_node.m_afForkCosines[1] = m_node.m_afForkCosines[2] = 0.9f;
        }
        // The returned reference points into the node's list and ends with the next call, as does
        // any part pointer taken from it.
        SSpineLod& Sample()
        {
            m_node.m_vecLods.clear();
            m_node.m_vecLods.emplace_back();
            m_node.SampleSpinePoints(m_node.m_vecLods.front());
            return m_node.m_vecLods.front();
        }
        // Needs an entry in the LOD list. The node keeps ownership, and the result is null for a
        // part that wasn't made.
        SSpinePart* Part(int k) { return m_node.m_vecLods.front().m_apParts[k].get(); }
        std::vector<float> Parameters(int k)
        {
            std::vector<float> vecT;
            for (const SFrameVertex& sPoint : Part(k)->m_vecPoints)
                vecT.push_back(sPoint.m_fT);
            return vecT;
        }

        // Part k laid by hand: one point per count along +z from vecBase (spacing 1), rings of radius 0.5 around them
        // that close on their first vertex, and room for a cap ring after the last one when asked.
        void LayRings(int k, const std::vector<int>& vecCounts, bool bSpare, const OxaVec3& vecBase = OxaVec3())
        {
            // An existing entry is kept, so several parts can be laid one after another; laying
            // the same k again replaces that part.
            if (m_node.m_vecLods.empty())
                m_node.m_vecLods.emplace_back();
            auto& pPart = m_node.m_vecLods.front().m_apParts[k];
            pPart = std::make_unique<SSpinePart>();
            pPart->m_pBranchSkin = std::make_unique<CSkin>();
            int nTotal = 0;
            const size_t N = vecCounts.size();
            for (size_t i = 0; i < N; ++i)
            {
                SFrameVertex sPoint;
                sPoint.m_vecPosition = vecBase + OxaVec3(0.0f, 0.0f, static_cast<float>(i));
                sPoint.m_fDistance = static_cast<float>(i);
                sPoint.m_fT = N > 1 ? static_cast<float>(i) / static_cast<float>(N - 1) : 0.0f;
                sPoint.m_fRadius = sPoint.m_fRadius2 = 0.5f;
                // The running total is where each ring starts. Counts of 5 and 4 start at 0 and 5
                // and need 9 vertices, or 13 with the spare ring.
                sPoint.m_nFirstVertex = nTotal;
                sPoint.m_nVertexCount = vecCounts[i];
                nTotal += vecCounts[i];
                pPart->m_vecPoints.push_back(sPoint);
            }
            if (bSpare && N > 0)
                nTotal += vecCounts.back();
            CSkin& skin = *pPart->m_pBranchSkin;
            skin.SetVertexCount(static_cast<uint32_t>(nTotal));
            for (size_t i = 0; i < N; ++i)
            {
                const SFrameVertex& p = pPart->m_vecPoints[i];
                for (int j = 0; j < p.m_nVertexCount; ++j)
                {
                    // The last vertex gets the angle 0 itself instead of a full turn, so it
                    // matches the first exactly and not just up to rounding. Five vertices stand
                    // at 0, 90, 180, 270 and again 0 degrees. A ring of one vertex takes this
                    // branch too and never divides by zero.
                    const float a = j == p.m_nVertexCount - 1
                                        ? 0.0f
                                        : 6.2831853f * static_cast<float>(j) / static_cast<float>(p.m_nVertexCount - 1);
                    skin.m_pVertices[p.m_nFirstVertex + j].in_vPosition.SetXYZ(
                        p.m_vecPosition + OxaVec3(std::cos(a), std::sin(a), 0.0f) * 0.5f);
                }
            }
            // The spare ring directly follows the last one and starts as a copy of it, so its
            // vertices hold defined values.
            if (bSpare && N > 0)
            {
                const SFrameVertex& p = pPart->m_vecPoints.back();
                for (int j = 0; j < p.m_nVertexCount; ++j)
                    skin.m_pVertices[p.m_nFirstVertex + p.m_nVertexCount + j] = skin.m_pVertices[p.m_nFirstVertex + j];
            }
        }
        // Copies every vertex, the spare ring included, so a test can take it before and after a
        // step and compare.
        std::vector<OxaVec3> Positions(int k)
        {
            std::vector<OxaVec3> vec;
            const CSkin& skin = *Part(k)->m_pBranchSkin;
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                vec.push_back(skin.m_pVertices[i].in_vPosition.GetXYZ());
            return vec;
        }
        // j counts within the ring of that point and must stay below its vertex count; beyond it
        // lies the next ring.
        const SSkinVertex& Vertex(int k, size_t nPoint, int j)
        {
            return Part(k)->m_pBranchSkin->m_pVertices[Part(k)->m_vecPoints[nPoint].m_nFirstVertex + j];
        }

        // The application and its scope come first so that they outlive the model and nodes, and
        // the parent comes before the node that is linked to it.
        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CSpineNode m_template;
        CScriptedNode m_parent{"parent"};
        CSpineNode m_node;
};
