#pragma once
// A frond on a scripted parent whose spine runs along +X, with the helpers the frond tests share: the spine,
// a flat grid mesh level, the fixture with its message and print readers, and the host of material lists.
#include "LeafMeshRig.h"
#include "ScriptedNode.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/FrondNode/FrondNode.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// A spine of seven points along +X with parameters 0 to 1, lengths 0 to 6, row 0 up and row 2 along the spine.
inline std::vector<SFrameVertex> FrondTestSpine(size_t nPoints = 7)
{
    std::vector<SFrameVertex> vecSpine(nPoints);
    for (size_t i = 0; i < nPoints; ++i)
    {
        SFrameVertex& s = vecSpine[i];
        s.m_vecAxisA = OxaVec3(0.0f, 0.0f, 1.0f);
        s.m_vecAxisB = OxaVec3(0.0f, 1.0f, 0.0f);
        s.m_vecAxisC = OxaVec3(1.0f, 0.0f, 0.0f);
        s.m_vecPosition = OxaVec3(static_cast<float>(i), 0.0f, 0.0f);
        s.m_fDistance = static_cast<float>(i);
        s.m_fT = nPoints > 1 ? static_cast<float>(i) / static_cast<float>(nPoints - 1) : 0.0f;
    }
    return vecSpine;
}

// A flat grid level in the XY plane: x from -0.5 to 0.5, y from 0 to 1 (two triangles per column).
inline void FillFrondGridLevel(SMeshLod& sLevel, int nColumns, float fYOffset = 0.0f, float fWidth = 1.0f)
{
    sLevel = SMeshLod();
    for (int nRow = 0; nRow < 2; ++nRow)
        for (int nColumn = 0; nColumn <= nColumns; ++nColumn)
        {
            SMeshVertex sVertex;
            const float u = static_cast<float>(nColumn) / static_cast<float>(nColumns);
            sVertex.Position = OxaVec3((u - 0.5f) * fWidth, static_cast<float>(nRow) + fYOffset, 0.0f);
            sLevel.Vertices.push_back(sVertex);
        }
    sLevel.Extents.SetEmpty();
    for (const SMeshVertex& sVertex : sLevel.Vertices)
        sLevel.Extents.ExpandToInclude(sVertex.Position);
    const int nStride = nColumns + 1;
    for (int nColumn = 0; nColumn < nColumns; ++nColumn)
        sLevel.Indices.insert(sLevel.Indices.end(), {nColumn, nColumn + 1, nStride + nColumn + 1, nColumn,
                                                     nStride + nColumn + 1, nStride + nColumn});
}

// A frond with default values on a scripted parent whose spine is FrondTestSpine, over a base that holds the
// model and the host.
template <class TBase> class TFrondFixture : public TBase
{
    protected:
        TFrondFixture()
        {
            // Seeds come from the generators' clock: pinned, every run draws the same.
            m_pfnPreviousTime = CGenerator::SetTimeSource([]() -> int64_t { return 1700000000; });
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&this->m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            m_pParent = new CScriptedNode("parent");
            m_pParent->m_mapRingLists[-1] = FrondTestSpine();
            m_pFrond = new CFrondNode();
            m_pFrond->SetGenerator(m_pGenerator.get());
            const std::vector<SPropertyRecord>& vecRecords = m_pFrond->GetPropertyRecords();
            for (size_t i = 0; i < vecRecords.size(); ++i)
                m_pFrond->m_pPropertyValues[i].uiValue = vecRecords[i].m_uDefault;
            m_pParent->AddChild(m_pFrond);
            m_pFrond->SetState(CNode::c_uiStateAllowForces, true);
        }
        ~TFrondFixture() override
        {
            CNode::DeleteNodeTree(m_pParent, true, false);
            CGenerator::SetTimeSource(m_pfnPreviousTime);
        }

        CSplineProperty& Curve(int nRecord) const
        {
            return *static_cast<CSplineProperty*>(m_pGenerator->GetDerivedProperties()[nRecord]);
        }
        void SetFloat(int nRecord, float f) { m_pFrond->m_pPropertyValues[nRecord].fValue = f; }
        void SetInt(int nRecord, int n) { m_pFrond->m_pPropertyValues[nRecord].nValue = n; }
        size_t CountReports(int32_t nId) const
        {
            size_t n = 0;
            for (const auto& vecList : m_pGenerator->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecList)
                    n += s.m_nId == nId ? 1 : 0;
            return n;
        }
        int AddMesh(const std::vector<int>& vecColumns)
        {
            std::string strName = "frond grid";
            CAssets& assets = this->m_model.GetAssets();
            SMeshInfo& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            sMesh.Lods.assign(vecColumns.size(), SMeshLod());
            for (size_t i = 0; i < vecColumns.size(); ++i)
                if (vecColumns[i] > 0)
                    FillFrondGridLevel(sMesh.Lods[i], vecColumns[i]);
            return assets.m_asMeshes.back().ID;
        }
        // A material whose cut-out mesh is nMesh, chosen by the frond's material list (mesh selector -9: the
        // material's own cut-out mesh). Its id.
        int UseMeshMaterial(int nMesh)
        {
            std::string strName = "frond material";
            CAssets& assets = this->m_model.GetAssets();
            CAssets::SMaterial& sMaterial =
                assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            sMaterial.CutoutMeshID = nMesh;
            auto* pList =
                static_cast<OxaMultiProperty*>(m_pGenerator->GetDerivedProperties()[eFrondRecordMaterialFrond]);
            if (pList->GetEntryCount() == 0)
                pList->AppendEntry();
            // The application gives the material column the library's range.
            pList->GetChildProperty(0, 0)->SetClamp(0, 1000);
            pList->GetChildProperty(0, 0)->SetInt(sMaterial.ID);
            pList->GetChildProperty(0, 1)->SetClamp(-10, 1000);
            pList->GetChildProperty(0, 1)->SetInt(-9);
            SetInt(eFrondRecordMaterialFrond, sMaterial.ID);
            return sMaterial.ID;
        }
        // A rib input with side frame rows (0, 0, 1), (-1, 0, 0), (0, 1, 0): it walks along +Y from the origin.
        SFrondRibInput RibInput(int n, float h = 1.0f) const
        {
            SFrondRibInput s;
            s.nPoints = n;
            s.avecSideFrame[0] = OxaVec3(0.0f, 0.0f, 1.0f);
            s.avecSideFrame[1] = OxaVec3(-1.0f, 0.0f, 0.0f);
            s.avecSideFrame[2] = OxaVec3(0.0f, 1.0f, 0.0f);
            s.pWindBlock = m_afWind.data();
            s.vecStart = OxaVec3(0.0f, 0.0f, 0.0f);
            s.h = h;
            return s;
        }
        std::vector<SFrameVertex> Rib(const SFrondRibInput& s, EFrondRib eExpected = EFrondRib::eBuilt)
        {
            std::vector<SFrameVertex> vecRib;
            EXPECT_EQ(m_pFrond->BuildRib(vecRib, s), eExpected);
            return vecRib;
        }
        // The printed texts since the count nFrom, joined.
        std::string PrintedSince(size_t nFrom) const
        {
            std::string strText;
            const std::vector<std::string> vecPrints = this->m_sysApp.GetPrints();
            for (size_t i = nFrom; i < vecPrints.size(); ++i)
                strText += vecPrints[i];
            return strText;
        }
        void AddForceEntry(CForceObject* pForce)
        {
            SNodeForce sEntry;
            sEntry.pForce = pForce;
            sEntry.fStrength = 1.0f;
            sEntry.bAllowed = true;
            m_pFrond->m_aForces.push_back(sEntry);
        }

        CGenerator::TimeSource m_pfnPreviousTime = nullptr;
        std::unique_ptr<CGenerator> m_pGenerator;
        CFrondNode m_template;
        CScriptedNode* m_pParent = nullptr;
        CFrondNode* m_pFrond = nullptr;
        std::array<float, 12> m_afWind = {};
};

// The material list of a generator needs a host that makes its rows.
class CFrondMaterialHost : public ::testing::Test
{
    protected:
        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
};

