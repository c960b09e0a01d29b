#pragma once
// FbxImporter: reads an FBX file, binary or ASCII, version 7100 to 7700, into a scene of the layer's own classes
// (the writer's object model, grown with what reading needs).
//
// Initialize looks at the first bytes only: the binary magic and version, or an ASCII header ("; FBX 7.4.0 ...",
// or a first FBXHeaderExtension with its FBXVersion); the file's name plays no part. Import reads the whole file
// (see FbxSceneReader.h for what becomes of it) and answers false, with a text that names the byte, line or
// record, on any damage it cannot read past; it never throws and never ends the process. Damage it can read past
// (an element or a connection that does not fit) drops that part and leaves a text among the warnings.
#include "fbx/FbxObject.h"

class FbxImporter : public FbxObject
{
    public:
        static constexpr uint32_t MIN_VERSION = 7100;
        static constexpr uint32_t MAX_VERSION = 7700;

        static FbxImporter* Create(FbxManager* pManager, const char* szName)
        {
            return CreateIn<FbxImporter>(pManager, nullptr, szName);
        }
        static FbxImporter* Create(FbxScene* pScene, const char* szName)
        {
            return CreateIn<FbxImporter>(ManagerOf(pScene), pScene, szName);
        }

        // The file format and settings arguments are not used: the format is found from the content.
        bool Initialize(const char* szFileName, int nFileFormat = -1, void* pIOSettings = nullptr);
        bool Import(FbxScene* pScene, bool bNonBlocking = false);
        FbxStatus& GetStatus() { return m_Status; }
        // 7, 4, 0 for version 7400; zeros before a successful Initialize.
        void GetFileVersion(int& nMajor, int& nMinor, int& nRevision) const;
        bool IsAscii() const { return m_bAscii; }
        // The parts of the last import that were dropped, and why.
        const std::vector<std::string>& GetWarnings() const { return m_aWarnings; }

    private:
        friend class FbxObject;
        using FbxObject::FbxObject;
        bool Fail(const std::string& strError);

        std::string m_strFileName;
        uint32_t m_uiVersion = 0;
        bool m_bAscii = false;
        bool m_bReady = false;
        FbxStatus m_Status;
        std::vector<std::string> m_aWarnings;
};
