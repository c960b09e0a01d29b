#pragma once
// Test kit of the cut-out slot tests (header only).
//   CCutoutSlotFixture   a tree model with one fresh cut-out mesh record (its default levels), the editor state and
//                        form values a slot works on, and Save(level) through the save slot. The derived fixture
//                        sets the outline in m_state after calling SetUp.
#include "RecordingSysApp.h"
#include "assets/Assets.h"
#include "mesh_tools/CutoutSlots.h"
#include "model/TreeModel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

class CCutoutSlotFixture : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            std::string strName = "Leaf Cutout";
            const int nIndex = Assets().AddMesh(strName, -1);
            m_nMeshId = Assets().m_asMeshes[size_t(nIndex)].ID;
            Mesh().InitDefaultCutouts();
        }

        CAssets& Assets() { return m_model.GetAssets(); }
        // Found by its ID each time: adding meshes may move the record.
        CAssets::SMesh& Mesh()
        {
            for (CAssets::SMesh& sMesh : Assets().m_asMeshes)
                if (sMesh.ID == m_nMeshId)
                    return sMesh;
            throw std::logic_error("the fixture's mesh is gone");
        }
        void Save(int nLod) { SaveCutoutSlot(m_state, m_form, &Assets(), &Mesh(), nLod); }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        int m_nMeshId = -1;
        SCutoutEditorState m_state;
        SCutoutFormValues m_form;
};
