#pragma once
// FbxSceneContext: the holder of one FBX file's import, from the file name to the cameras and mesh levels taken
// out of it. The mesh loaders make one per file, import it and extract a level, then destroy it; a scene camera
// keeps one for its file and evaluates its cameras frame by frame. It holds no GL objects and makes no GL call:
// EvaluateCamera computes the matrices, and LoadFbxCameraMatrices (FbxCameraMatrices.h) loads them when wanted.
// Create makes the layer's manager, the scene "My Scene" and an importer, and initialises the importer with the
// file, which looks at the content only (binary or ASCII FBX 7100 to 7700).
//
// Times are the format's ticks. Frames count in the file's own frame rate (its time mode, or its custom rate;
// 30 frames per second when it names none or a rate that is not a positive number), both ways, so every frame
// turned into a time lands on a frame of the file.
#include "fbx/FbxCameraMatrices.h"
#include "fbx/FbxObject.h"
#include "fbx/FbxTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FbxAnimLayer;
class FbxCamera;
class FbxImporter;
class FbxManager;
class FbxNode;
class FbxScene;
struct SMeshLod;

// What EvaluateCamera writes for one camera.
struct SFbxCameraEvaluation
{
        float m_fFieldOfView = 0.0f;       // vertical, degrees; perspective only
        float m_fAspect = 0.0f;            // width over height
        float m_fNear = 0.0f;
        float m_fFar = 0.0f;
        float m_fOrthographicWidth = 0.0f; // orthographic only
        float m_fOrthographicHeight = 0.0f;
        SFbxCameraMatrices m_sMatrices;
};

class FbxSceneContext
{
    public:
        enum EStatus
        {
            STATUS_NOTHING_TO_IMPORT = 0,
            STATUS_IMPORTER_READY = 1,
            STATUS_IMPORTED = 2
        };
        static constexpr int FRAME_WIDTH = 720;
        static constexpr int FRAME_HEIGHT = 486;

        // A context for the file, never null. Its status is 1 when the importer accepts the file, else 0 with the
        // importer's reason as the status text; a file that cannot be read is not an error here, the caller
        // reports it.
        static std::unique_ptr<FbxSceneContext> Create(const std::string& strPath);
        ~FbxSceneContext();
        FbxSceneContext(const FbxSceneContext&) = delete;
        FbxSceneContext& operator=(const FbxSceneContext&) = delete;

        // Imports the file; only from status 1. Status 2 on success, 0 on failure (never ends the process); the
        // scene is then turned to the Z-up axes (units stay), the stack names and the camera nodes (depth first,
        // a node before its children) are listed, every mesh is triangulated in place, and the first vertex cache
        // of each node's geometry is opened for its time range: one that cannot be opened (or whose header
        // promises more than its file holds) is switched inactive, the others widen the caches' span. The
        // importer goes away in both outcomes.
        void LoadFile();
        // Makes the first animation stack current with its first layer, and sets the span (the stack's take, else
        // the timeline's default span, widened by the vertex caches' span) and the current time to its start.
        // Nothing without a stack of that name.
        void SetCurrentAnimStack();
        // Evaluates the scene's default camera (FbxGlobalSettings::GetDefaultCamera: a producer camera's name,
        // "Camera Switcher", or a camera node's name; the perspective producer camera where that names nothing)
        // at the current time. Positions are multiplied by fScale. False, with nothing written, when no camera
        // exists at all. Writes the camera's animated values and fitted gate into its attribute, as later
        // evaluations start from them.
        bool EvaluateCamera(SFbxCameraEvaluation& sResult, float fScale);
        // Adds the imported meshes to the level at the current time with the current layer; only from status 2
        // (FbxMeshExtraction.cpp). The text after the last '#' of the level's Filename, when present, names the
        // mesh nodes to take (ignoring case; with every mesh below them); childless meshes named "...instance..."
        // or "...anchor..." become leaf references instead, numbered by their first material.
        void ExtractMesh(SMeshLod& lod);

        int GetStatus() const { return m_nStatus; }
        // A scene camera whose time a timeline has set is ready for its animation (status 2).
        void SetStatus(int nStatus) { m_nStatus = nStatus; }
        const std::string& GetStatusText() const { return m_strStatusText; }
        const std::string& GetFileName() const { return m_strFileName; }
        FbxScene* GetScene() const { return m_pScene; }
        bool HasImporter() const { return m_pImporter != nullptr; }
        const std::vector<FbxString>& GetAnimStackNames() const { return m_arrAnimStackNames; }
        const std::vector<FbxNode*>& GetCameraNodes() const { return m_arrCameraNodes; }
        FbxAnimLayer* GetAnimLayer() const { return m_pAnimLayer; }
        FbxTime GetStartTime() const { return m_tStart; }
        FbxTime GetStopTime() const { return m_tStop; }
        FbxTime GetCurrentTime() const { return m_tCurrent; }
        FbxTime GetCacheStartTime() const { return m_tCacheStart; }
        FbxTime GetCacheStopTime() const { return m_tCacheStop; }
        // The time is clamped into the span.
        void SetCurrentTime(FbxTime time);
        double GetFrameRate() const;
        // The frame a time falls in (rounded down), and the time of a frame.
        int64_t TimeToFrame(FbxTime time) const;
        FbxTime FrameToTime(int64_t nFrame) const;
        // Writes a camera node's animated values at the time into its camera attribute.
        void RefreshCameraFromNode(FbxNode* pNode, FbxTime time) const;

    private:
        explicit FbxSceneContext(const std::string& strPath);
        FbxCamera* ChooseCamera();

        std::string m_strFileName;
        int m_nStatus = STATUS_NOTHING_TO_IMPORT;
        std::string m_strStatusText; // why the last step failed; empty when none did
        FbxManager* m_pManager = nullptr; // owns the scene and the importer
        FbxScene* m_pScene = nullptr;
        FbxImporter* m_pImporter = nullptr;
        FbxAnimLayer* m_pAnimLayer = nullptr;
        std::vector<FbxString> m_arrAnimStackNames;
        std::vector<FbxNode*> m_arrCameraNodes;
        FbxTime m_tStart;
        FbxTime m_tStop;
        FbxTime m_tCurrent;
        // The vertex caches' span, empty until they widen it.
        FbxTime m_tCacheStart = FbxTime(FbxTime::INFINITE_TICKS);
        FbxTime m_tCacheStop = FbxTime(-FbxTime::INFINITE_TICKS);
};
