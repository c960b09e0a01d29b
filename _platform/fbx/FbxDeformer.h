#pragma once
// Deformers of the FBX layer: skins with their clusters, blend shapes with their channels and target shapes, and
// vertex cache deformers with the cache object that names their files. Connections in the file run cluster ->
// skin -> geometry, the link node -> cluster, shape -> channel -> blend shape -> geometry, and cache -> deformer
// -> geometry.
#include "fbx/FbxNode.h"

class CFbxMayaCacheWriter;
class FbxShape;
struct SFbxCacheDescription;

class FbxDeformer : public FbxObject
{
    public:
        enum EDeformerType { eSkin, eVertexCache, eBlendShape };
        virtual EDeformerType GetDeformerType() const = 0;

    protected:
        using FbxObject::FbxObject;
};

class FbxCluster : public FbxObject
{
    public:
        enum ELinkMode { eNormalize = 0, eAdditive = 1, eTotalOne = 2 };
        static FbxCluster* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxCluster>(pManager, nullptr, szName); }
        static FbxCluster* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxCluster>(ManagerOf(pScene), pScene, szName); }

        void SetLink(FbxNode* pNode) { m_pLink = pNode; }
        FbxNode* GetLink() const { return m_pLink; }
        void SetLinkMode(ELinkMode eMode) { m_eLinkMode = eMode; }
        ELinkMode GetLinkMode() const { return m_eLinkMode; }
        void AddControlPointIndex(int nIndex, double dWeight)
        {
            m_aIndices.push_back(nIndex);
            m_aWeights.push_back(dWeight);
        }
        int GetControlPointIndicesCount() const { return int(m_aIndices.size()); }
        const std::vector<int>& Indices() const { return m_aIndices; }
        const std::vector<double>& Weights() const { return m_aWeights; }
        // The link node's global matrix at binding, and the mesh node's (identity unless set). A file stores the
        // mesh's as "Transform", taken into the link's bind space (mesh x link^-1); reading undoes that.
        void SetTransformLinkMatrix(const FbxAMatrix& m) { m_TransformLink = m; }
        FbxAMatrix& GetTransformLinkMatrix(FbxAMatrix& m) const { return m = m_TransformLink; }
        void SetTransformMatrix(const FbxAMatrix& m) { m_Transform = m; }
        FbxAMatrix& GetTransformMatrix(FbxAMatrix& m) const { return m = m_Transform; }
        // The associate model of additive clusters and its global matrix at binding ("TransformAssociateModel").
        void SetAssociateModel(FbxNode* pNode) { m_pAssociate = pNode; }
        FbxNode* GetAssociateModel() const { return m_pAssociate; }
        void SetTransformAssociateModelMatrix(const FbxAMatrix& m) { m_TransformAssociate = m; }
        FbxAMatrix& GetTransformAssociateModelMatrix(FbxAMatrix& m) const { return m = m_TransformAssociate; }
        const int* GetControlPointIndices() const { return m_aIndices.data(); }
        const double* GetControlPointWeights() const { return m_aWeights.data(); }

    private:
        friend class FbxObject;
        using FbxObject::FbxObject;
        FbxNode* m_pLink = nullptr;
        ELinkMode m_eLinkMode = eNormalize;
        std::vector<int> m_aIndices;
        std::vector<double> m_aWeights;
        FbxAMatrix m_TransformLink;
        FbxAMatrix m_Transform;
        FbxNode* m_pAssociate = nullptr;
        FbxAMatrix m_TransformAssociate;
};

class FbxSkin : public FbxDeformer
{
    public:
        static FbxSkin* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxSkin>(pManager, nullptr, szName); }
        static FbxSkin* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxSkin>(ManagerOf(pScene), pScene, szName); }
        EDeformerType GetDeformerType() const override { return eSkin; }
        bool AddCluster(FbxCluster* pCluster);
        int GetClusterCount() const { return int(m_aClusters.size()); }
        FbxCluster* GetCluster(int n) const { return n >= 0 && size_t(n) < m_aClusters.size() ? m_aClusters[size_t(n)] : nullptr; }

        // The file's "SkinningType": "Rigid", "Linear" (also when absent), "DualQuaternion", "Blend".
        enum EType { eRigid = 0, eLinear = 1, eDualQuaternion = 2, eBlend = 3 };
        void SetSkinningType(EType eType) { m_eSkinningType = eType; }
        EType GetSkinningType() const { return m_eSkinningType; }
        // The blend weights of the blend type, per control point ("BlendIndexes", "BlendWeights").
        void AddControlPointIndex(int nIndex, double dBlendWeight)
        {
            m_aBlendIndices.push_back(nIndex);
            m_aBlendWeights.push_back(dBlendWeight);
        }
        int GetControlPointIndicesCount() const { return int(m_aBlendIndices.size()); }
        const int* GetControlPointIndices() const { return m_aBlendIndices.data(); }
        const double* GetControlPointBlendWeights() const { return m_aBlendWeights.data(); }

    private:
        friend class FbxObject;
        using FbxDeformer::FbxDeformer;
        std::vector<FbxCluster*> m_aClusters;
        EType m_eSkinningType = eLinear;
        std::vector<int> m_aBlendIndices;
        std::vector<double> m_aBlendWeights;
};

class FbxBlendShape;

// One blend-shape channel: its weight in percent (DeformPercent, animatable) and its target shapes, each with the
// weight at which it applies in full (in-between targets below 100).
class FbxBlendShapeChannel : public FbxObject
{
    public:
        static FbxBlendShapeChannel* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxBlendShapeChannel>(pManager, nullptr, szName); }
        static FbxBlendShapeChannel* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxBlendShapeChannel>(ManagerOf(pScene), pScene, szName); }
        bool AddTargetShape(FbxShape* pShape, double dFullWeight = 100.0);
        int GetTargetShapeCount() const { return int(m_aShapes.size()); }
        FbxShape* GetTargetShape(int n) const { return n >= 0 && size_t(n) < m_aShapes.size() ? m_aShapes[size_t(n)] : nullptr; }
        double* GetTargetShapeFullWeights() { return m_aFullWeights.data(); }
        const double* GetTargetShapeFullWeights() const { return m_aFullWeights.data(); }
        void SetBlendShapeDeformer(FbxBlendShape* pBlendShape) { m_pBlendShape = pBlendShape; }
        FbxBlendShape* GetBlendShapeDeformer() const { return m_pBlendShape; }

        FbxPropertyT<double> DeformPercent;

    private:
        friend class FbxObject;
        FbxBlendShapeChannel(FbxManager* pManager, const char* szName);
        std::vector<FbxShape*> m_aShapes;
        std::vector<double> m_aFullWeights;
        FbxBlendShape* m_pBlendShape = nullptr;
};

class FbxBlendShape : public FbxDeformer
{
    public:
        static FbxBlendShape* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxBlendShape>(pManager, nullptr, szName); }
        static FbxBlendShape* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxBlendShape>(ManagerOf(pScene), pScene, szName); }
        EDeformerType GetDeformerType() const override { return eBlendShape; }
        bool AddBlendShapeChannel(FbxBlendShapeChannel* pChannel);
        int GetBlendShapeChannelCount() const { return int(m_aChannels.size()); }
        FbxBlendShapeChannel* GetBlendShapeChannel(int n) const { return n >= 0 && size_t(n) < m_aChannels.size() ? m_aChannels[size_t(n)] : nullptr; }

    private:
        friend class FbxObject;
        using FbxDeformer::FbxDeformer;
        std::vector<FbxBlendShapeChannel*> m_aChannels;
};

// The description of a point cache: its files and format. The exporters write PC2 files themselves; the Maya
// cache files (format 2) are written through OpenFileForWrite ... CloseFile, into the absolute file name (the
// description ".xml"; see CFbxMayaCacheWriter for the data files).
//
// Reading (OpenFileForRead ... CloseFile) takes the relative name from the base folder (the FBX file's, set by
// the reader) when that file exists, else the absolute name, and reads only what the time range needs, each read
// bounded: a PC2 file's 32-byte header (start frame, sample step, sample count; frames at the scene's rate), a
// Maya cache's description XML (at most 1 MiB: its time range, time per frame and channels, 6000 ticks per
// second). A PC2 file has one channel, whatever its name. ConvertFromMCToPC2 writes nothing: an import must not
// create files where an outside file says, and the Maya caches are read as they are.
class FbxCache : public FbxObject
{
    public:
        enum EMCFileCount { eMCOneFile = 0, eMCOneFilePerFrame = 1 };
        enum EMCBinaryFormat { eMCC = 0, eMCX = 1 };
        // Only the float vector array (6) is written.
        enum EMCDataType { eUnknownData = 0, eFloatVectorArray = 6 };

        // False (with the reason in the status) unless the format is the Maya cache, the absolute name is set,
        // the data type is 6 and the frame rate is above 0.
        bool OpenFileForWrite(EMCFileCount eFileCount, double dFrameRate, const char* szChannelName,
                              EMCBinaryFormat eBinaryFormat = eMCX, EMCDataType eType = eFloatVectorArray,
                              const char* szInterpretation = "positions", FbxStatus* pStatus = nullptr);
        // 0 for the channel opened by OpenFileForWrite, -1 for any other name; for a cache open for reading the
        // channel's number in the file.
        int GetChannelIndex(const char* szChannelName, FbxStatus* pStatus = nullptr) const;
        bool BeginWriteAt(const FbxTime& time, FbxStatus* pStatus = nullptr);
        // Writes one sample of the channel at the time: nPointCount points of three floats.
        bool Write(int nChannel, const FbxTime& time, const float* pValues, unsigned int nPointCount, FbxStatus* pStatus = nullptr);
        bool EndWriteAt(FbxStatus* pStatus = nullptr);
        bool CloseFile(FbxStatus* pStatus = nullptr);
        ~FbxCache() override;

        bool OpenFileForRead(FbxStatus* pStatus = nullptr);
        bool IsOpen() const { return m_pWriter || m_pRead; }
        int GetChannelCount() const;
        // The times of the channel's first and last sample.
        bool GetAnimationRange(int nChannel, FbxTime& start, FbxTime& stop, FbxStatus* pStatus = nullptr) const;
        // Always false with a reason (see above).
        bool ConvertFromMCToPC2(double dFrameRate, unsigned int nChannel, FbxStatus* pStatus = nullptr);
        // Whether the next OpenFileForWrite writes its files in place, unflushed (see CFbxMayaCacheWriter).
        void SetWriteInPlace(bool bInPlace) { m_bWriteInPlace = bInPlace; }
        // The folder a relative cache name is taken from.
        void SetBaseFolder(const char* szFolder) { m_strBaseFolder = szFolder ? szFolder : ""; }

        // The numbers the exporters use: 1 the 3ds Max point cache (PC2), 2 the Maya cache.
        enum EFileFormat { eUnknownFileFormat = 0, eMaxPointCacheV2 = 1, eMayaCache = 2 };
        static FbxCache* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxCache>(pManager, nullptr, szName); }
        static FbxCache* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxCache>(ManagerOf(pScene), pScene, szName); }

        void SetCacheFileName(const char* szRelative, const char* szAbsolute)
        {
            m_strRelative = szRelative ? szRelative : "";
            m_strAbsolute = szAbsolute ? szAbsolute : "";
        }
        bool GetCacheFileName(FbxString& strRelative, FbxString& strAbsolute) const
        {
            strRelative = m_strRelative;
            strAbsolute = m_strAbsolute;
            return true;
        }
        void SetCacheFileFormat(EFileFormat eFormat, FbxStatus* pStatus = nullptr)
        {
            m_eFormat = eFormat;
            if (pStatus)
                pStatus->Clear();
        }
        EFileFormat GetCacheFileFormat() const { return m_eFormat; }

    private:
        friend class FbxObject;
        FbxCache(FbxManager* pManager, const char* szName);
        bool Report(bool bOk, FbxStatus* pStatus) const;
        std::string m_strRelative;
        std::string m_strAbsolute;
        EFileFormat m_eFormat = eUnknownFileFormat;
        std::unique_ptr<CFbxMayaCacheWriter> m_pWriter;
        std::string m_strChannel;
        bool m_bInSample = false;
        std::string m_strBaseFolder;
        bool m_bWriteInPlace = false;
        std::unique_ptr<SFbxCacheDescription> m_pRead;
};

class FbxVertexCacheDeformer : public FbxDeformer
{
    public:
        // The Type property's values: 0 positions.
        enum ECacheChannelType { ePositions = 0, eNormals = 1 };
        static FbxVertexCacheDeformer* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxVertexCacheDeformer>(pManager, nullptr, szName); }
        static FbxVertexCacheDeformer* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxVertexCacheDeformer>(ManagerOf(pScene), pScene, szName); }
        EDeformerType GetDeformerType() const override { return eVertexCache; }
        void SetCache(FbxCache* pCache) { m_pCache = pCache; }
        FbxCache* GetCache() const { return m_pCache; }

        FbxPropertyT<FbxString> Channel;
        FbxPropertyT<int> Type;
        FbxPropertyT<bool> Active;

    private:
        friend class FbxObject;
        FbxVertexCacheDeformer(FbxManager* pManager, const char* szName);
        FbxCache* m_pCache = nullptr;
};
