#pragma once
// FbxSceneContext: the holder of one FBX file's import, from the file name to the mesh levels taken out of it.
// The mesh loaders make one per file, import it and extract a level, then destroy it. It holds no GL objects.
// Create makes the layer's manager, the scene "My Scene" and an importer, and initialises the importer with the
// file, which looks at the content only (binary or ASCII FBX 7100 to 7700). Loading the scene and taking meshes
// out of it are not built yet: LoadFile still ends every file at status 0, so that a level read from FBX fails
// with the mesh loader's warning.
#include <memory>
#include <string>

class FbxImporter;
class FbxManager;
class FbxScene;
struct SMeshLod;

class FbxSceneContext
{
    public:
        enum EStatus
        {
            STATUS_NOTHING_TO_IMPORT = 0,
            STATUS_IMPORTER_READY = 1,
            STATUS_IMPORTED = 2
        };

        // A context for the file, never null. Its status is 1 when the importer accepts the file, else 0 with the
        // importer's reason as the status text; a file that cannot be read is not an error here, the caller
        // reports the empty level.
        static std::unique_ptr<FbxSceneContext> Create(const std::string& strPath);
        ~FbxSceneContext();
        FbxSceneContext(const FbxSceneContext&) = delete;
        FbxSceneContext& operator=(const FbxSceneContext&) = delete;

        // Imports the file; only from status 1. Status 2 on success, 0 on failure (never ends the process).
        void LoadFile();
        // Adds the imported geometry to the level; only from status 2. The text after the last '#' of the level's
        // Filename, when present, names the part of the scene to take.
        void ExtractMesh(SMeshLod& lod);

        int GetStatus() const { return m_nStatus; }
        const std::string& GetStatusText() const { return m_strStatusText; }
        const std::string& GetFileName() const { return m_strFileName; }
        FbxScene* GetScene() const { return m_pScene; }

    private:
        explicit FbxSceneContext(const std::string& strPath);

        std::string m_strFileName;
        int m_nStatus = STATUS_NOTHING_TO_IMPORT;
        std::string m_strStatusText; // why the last step failed; empty when none did
        FbxManager* m_pManager = nullptr; // owns the scene and the importer
        FbxScene* m_pScene = nullptr;
        FbxImporter* m_pImporter = nullptr;
};
