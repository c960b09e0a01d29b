#pragma once
// Exporter of FBX scenes laid out for game engines.
//
// The scene is the regular FBX exporter's (axes and unit, document information, bones, bind poses, the axis
// conversion, the write), with the vertex data of every batch mesh from the mesh-packing script, phongs over the
// packed textures with the game material side file ".gvgmat" beside the file, the levels of detail chosen by
// "GroupingLod" (a billboard level added for 2 and 3), and batches without faces as empty or level-of-detail group
// nodes. No animation, leaf references or spine curves. A cancelled or refused export writes neither file.
#include "geoexport/FbxSceneSteps.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/MeshPacker.h"

#include <cstdint>
#include <string>

class FbxManager;
class FbxNode;
class FbxScene;
class OxaXMLFileWriter;
struct STreeGeometryBatch;

class CTreeGeometryFBXGameExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryFBXGameExporter();
        ~CTreeGeometryFBXGameExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "fbx"; }
        std::string GetDescription() const override { return "  Autodesk FBX"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

    private:
        // Packs the materials, builds and writes the scene and the side file; true when both were written.
        bool WriteScene();
        // The phongs of the materials the levels keep, their packed textures and their entries in the side file.
        void ExportMaterials(OxaXMLFileWriter& sideFile);
        // The batch's node (a faceless batch by FBXRootObject), its packed mesh and skin, then its children.
        void ExportBatchRecursive(STreeGeometryBatch* pBatch, FbxNode* pParent);
        // Whether the export must stop: cancelled, or a packed record was refused.
        bool IsStopped();

        std::string m_strFilename;
        CTreeGeometry* m_pGeometry = nullptr;
        FbxManager* m_pManager = nullptr;
        FbxScene* m_pScene = nullptr;
        FbxMaterialMap m_mapMaterials;
        uint32_t m_nProgressStep = 0;
        FbxBoneMap m_mapBones;
        FbxNode* m_pSkeletonRoot = nullptr;
        CMeshPacker m_MeshPacker;
        bool m_bPackedColorsClamped = false;
        // A packed record that does not fit its batch ends the export: nothing is written then.
        bool m_bPackedDataRefused = false;
        CGameExportCancel m_cCancel;
};
