#pragma once
// The scene of the FBX layer and its settings: axis system, unit, time, document information, bind poses, the
// animation stacks' takes and the objects made in it.
//
// SetSystemUnit only records UnitScaleFactor (centimetres per unit: km 100000, m 100, cm 1, Mile 160934.4,
// Yard 91.44, Foot 30.48, Inch 2.54); it converts no data, on writing or on reading.
//
// Two axis conversions, both from the scene's axis system to the target's, which they then record in the global
// settings (UpAxis, FrontAxis, CoordAxis and their signs):
// - FbxAxisSystem::DeepConvertScene (the writers') converts the data: node transforms, control points, normals,
//   binormals, tangents, cluster matrices and bind poses. Winding is left as it is.
// - FbxAxisSystem::ConvertScene (the reader's) converts no data: it gives the scene a root conversion, the matrix
//   taking a point of the old axes to the new, that every global transform (FbxNode::EvaluateGlobalTransform)
//   includes last, and multiplies the cluster matrices (bind-time globals) by it as well. Control points, normals
//   and local transforms stay as the file gave them, in their node's space; whoever needs world positions
//   transforms them by the node's global matrix. A second conversion composes with the first. Units never change.
#include "fbx/FbxNode.h"

class FbxAnimStack;

class FbxAxisSystem
{
    public:
        // The presets, numbered as the exporters quote them (2 is the 3ds Max system: Z up, right-handed).
        enum EPreDefinedAxisSystem { eMayaZUp = 0, eMayaYUp = 1, eMax = 2, eMotionBuilder = 3, eOpenGL = 4, eDirectX = 5, eLightwave = 6 };
        FbxAxisSystem(EPreDefinedAxisSystem ePreset = eMayaYUp);
        // Axes 0 = X, 1 = Y, 2 = Z and signs +1 or -1, as a file's global settings give them; IsValid tells
        // whether they name three different axes with signs of +1 or -1.
        FbxAxisSystem(int nUp, int nUpSign, int nFront, int nFrontSign, int nCoord, int nCoordSign);
        bool IsValid() const;

        static const FbxAxisSystem MayaZUp, MayaYUp, Max, Motionbuilder, OpenGL, DirectX, Lightwave;

        // Axes as 0 = X, 1 = Y, 2 = Z with a sign of +1 or -1.
        int GetUpAxis() const { return m_nUp; }
        int GetUpSign() const { return m_nUpSign; }
        int GetFrontAxis() const { return m_nFront; }
        int GetFrontSign() const { return m_nFrontSign; }
        int GetCoordAxis() const { return m_nCoord; }
        int GetCoordSign() const { return m_nCoordSign; }
        bool operator==(const FbxAxisSystem& o) const;
        bool operator!=(const FbxAxisSystem& o) const { return !(*this == o); }

        // The matrix (row vectors) taking a point of this system to the same place in the target's system.
        FbxMatrix GetConversionTo(const FbxAxisSystem& target) const;
        void DeepConvertScene(FbxScene* pScene) const;
        void ConvertScene(FbxScene* pScene) const;

    private:
        int m_nUp = 1, m_nUpSign = 1, m_nFront = 2, m_nFrontSign = 1, m_nCoord = 0, m_nCoordSign = 1;
};

class FbxSystemUnit
{
    public:
        explicit FbxSystemUnit(double dCentimetresPerUnit = 1.0) : m_dScale(dCentimetresPerUnit) {}
        static const FbxSystemUnit km, m, cm, Mile, Yard, Foot, Inch;
        double GetScaleFactor() const { return m_dScale; }
        bool operator==(const FbxSystemUnit& o) const { return m_dScale == o.m_dScale; }

    private:
        double m_dScale;
};

// A span of time from start to stop.
class FbxTimeSpan
{
    public:
        FbxTimeSpan() = default;
        FbxTimeSpan(const FbxTime& start, const FbxTime& stop) : m_Start(start), m_Stop(stop) {}
        void Set(const FbxTime& start, const FbxTime& stop)
        {
            m_Start = start;
            m_Stop = stop;
        }
        const FbxTime& GetStart() const { return m_Start; }
        const FbxTime& GetStop() const { return m_Stop; }

    private:
        FbxTime m_Start;
        FbxTime m_Stop;
};

// A file's "Take" entry: the spans of the animation stack of the same name.
struct FbxTakeInfo
{
    FbxString mName;
    FbxTimeSpan mLocalTimeSpan;
    FbxTimeSpan mReferenceTimeSpan;
};

class FbxGlobalSettings
{
    public:
        void SetAxisSystem(const FbxAxisSystem& axes) { m_Axes = axes; }
        const FbxAxisSystem& GetAxisSystem() const { return m_Axes; }
        void SetOriginalAxisSystem(const FbxAxisSystem& axes) { m_OriginalAxes = axes; }
        const FbxAxisSystem& GetOriginalAxisSystem() const { return m_OriginalAxes; }
        void SetSystemUnit(const FbxSystemUnit& unit) { m_Unit = unit; }
        const FbxSystemUnit& GetSystemUnit() const { return m_Unit; }

        // The scene's own time mode and custom rate (the writers use FbxTime's global mode instead).
        void SetTimeMode(FbxTime::EMode eMode) { m_eTimeMode = eMode; }
        FbxTime::EMode GetTimeMode() const { return m_eTimeMode; }
        void SetCustomFrameRate(double dRate) { m_dCustomFrameRate = dRate; }
        double GetCustomFrameRate() const { return m_dCustomFrameRate; }
        // Frames per second of the scene's time mode (the custom rate for eCustom).
        double GetFrameRate() const;
        void SetTimelineDefaultTimeSpan(const FbxTimeSpan& span) { m_TimelineSpan = span; }
        void GetTimelineDefaultTimeSpan(FbxTimeSpan& span) const { span = m_TimelineSpan; }
        void SetDefaultCamera(const char* szName) { m_strDefaultCamera = szName ? szName : ""; }
        const FbxString& GetDefaultCamera() const { return m_strDefaultCamera; }

    private:
        FbxAxisSystem m_Axes;
        FbxAxisSystem m_OriginalAxes;
        FbxSystemUnit m_Unit;
        FbxTime::EMode m_eTimeMode = FbxTime::eFrames30;
        double m_dCustomFrameRate = 30.0;
        FbxTimeSpan m_TimelineSpan;
        FbxString m_strDefaultCamera;
};

// The scene's seven producer cameras, the views a scene has without a camera node of its own. They belong to no
// node and are not among the scene's objects (a scene written again writes none of them). CreateProducerCameras
// makes the missing ones with the layer's poses and lenses, in the Z-up world (every distance 4000 from the
// origin, looking at it): "Producer Perspective" a perspective camera at (4000, -4000, 4000) with the default
// lens (FbxCamera), the others orthographic: "Producer Top" at (0, 0, 4000), "Producer Bottom" at (0, 0, -4000),
// "Producer Front" at (0, -4000, 0), "Producer Back" at (0, 4000, 0), "Producer Right" at (4000, 0, 0) and
// "Producer Left" at (-4000, 0, 0); each has InterestPosition (0, 0, 0), near 10 and far 40000. The top and
// bottom cameras look along the world's up axis, so a view built with up (0, 0, 1) has no right vector there.
class FbxGlobalCameraSettings
{
    public:
        explicit FbxGlobalCameraSettings(FbxScene* pScene) : m_pScene(pScene) {}
        // False when the scene has no manager to own them.
        bool CreateProducerCameras();
        // Whether any of the seven exists.
        bool HasProducerCameras() const;
        FbxCamera* GetCameraProducerPerspective() const { return m_apCameras[ePerspective]; }
        FbxCamera* GetCameraProducerTop() const { return m_apCameras[eTop]; }
        FbxCamera* GetCameraProducerBottom() const { return m_apCameras[eBottom]; }
        FbxCamera* GetCameraProducerFront() const { return m_apCameras[eFront]; }
        FbxCamera* GetCameraProducerBack() const { return m_apCameras[eBack]; }
        FbxCamera* GetCameraProducerRight() const { return m_apCameras[eRight]; }
        FbxCamera* GetCameraProducerLeft() const { return m_apCameras[eLeft]; }
        // The producer camera of that name ("Producer Perspective" ... "Producer Left"), or null.
        FbxCamera* GetProducerCamera(const FbxString& strName) const;
        // Whether the camera is one of the seven.
        bool IsProducerCamera(const FbxCamera* pCamera) const;

    private:
        enum EProducer { ePerspective, eTop, eBottom, eFront, eBack, eRight, eLeft, eProducerCount };
        FbxScene* m_pScene;
        FbxCamera* m_apCameras[eProducerCount] = {};
};

class FbxDocumentInfo : public FbxObject
{
    public:
        static FbxDocumentInfo* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxDocumentInfo>(pManager, nullptr, szName); }
        static FbxDocumentInfo* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxDocumentInfo>(ManagerOf(pScene), pScene, szName); }

        // The "Original" group: written as "Original|ApplicationName" and so on.
        FbxPropertyT<FbxString> Original_ApplicationName;
        FbxPropertyT<FbxString> Original_ApplicationVersion;
        FbxPropertyT<FbxString> Original_FileName;

        void SetKeywords(const char* sz) { mKeywords = sz ? sz : ""; }
        void SetComment(const char* sz) { mComment = sz ? sz : ""; }
        const FbxString& GetKeywords() const { return mKeywords; }
        const FbxString& GetComment() const { return mComment; }
        FbxString mKeywords;
        FbxString mComment;

    private:
        friend class FbxObject;
        FbxDocumentInfo(FbxManager* pManager, const char* szName);
};

// A bind pose: nodes with their global matrices at binding.
struct SFbxBindPose
{
    std::string strName;
    int64_t nId = 0;
    std::vector<std::pair<FbxNode*, FbxMatrix>> aNodes;
};

class FbxScene : public FbxObject
{
    public:
        static FbxScene* Create(FbxManager* pManager, const char* szName);
        static FbxScene* Create(FbxScene* pScene, const char* szName) { return Create(ManagerOf(pScene), szName); }

        FbxNode* GetRootNode() const { return m_pRoot; }
        // The first node of that name (exact comparison) in a depth-first walk from the root, parents before their
        // children; null when none has it.
        FbxNode* FindNodeByName(const FbxString& strName) const;
        FbxGlobalCameraSettings& GlobalCameraSettings() { return m_CameraSettings; }
        const FbxGlobalCameraSettings& GlobalCameraSettings() const { return m_CameraSettings; }
        FbxGlobalSettings& GetGlobalSettings() { return m_Settings; }
        const FbxGlobalSettings& GetGlobalSettings() const { return m_Settings; }
        void SetDocumentInfo(FbxDocumentInfo* pInfo) { m_pInfo = pInfo; }
        FbxDocumentInfo* GetDocumentInfo() const { return m_pInfo; }
        std::vector<SFbxBindPose>& BindPoses() { return m_aBindPoses; }
        const std::vector<SFbxBindPose>& BindPoses() const { return m_aBindPoses; }

        // Every object made in the scene, in creation order (for a read scene: the file's object order).
        using FbxObject::GetSrcObject;
        using FbxObject::GetSrcObjectCount;
        int GetSrcObjectCount() const override { return int(m_aObjects.size()); }
        FbxObject* GetSrcObject(int n) const override { return n >= 0 && size_t(n) < m_aObjects.size() ? m_aObjects[size_t(n)] : nullptr; }
        void AddObject(FbxObject* pObject) { m_aObjects.push_back(pObject); }
        void RemoveObject(FbxObject* pObject);

        // The names of the animation stacks in file order.
        void FillAnimStackNameArray(std::vector<FbxString>& aNames) const;
        void SetCurrentAnimationStack(FbxAnimStack* pStack) { m_pCurrentStack = pStack; }
        FbxAnimStack* GetCurrentAnimationStack() const { return m_pCurrentStack; }
        // The layer whose curves animate the global transforms: the current stack's first layer, or none.
        FbxAnimLayer* GetCurrentAnimationLayer() const;
        // The take of that name, or null.
        const FbxTakeInfo* GetTakeInfo(const FbxString& strName) const;
        std::vector<FbxTakeInfo>& TakeInfos() { return m_aTakes; }

        // The matrix (row vectors) of FbxAxisSystem::ConvertScene, applied after every node's global transform.
        bool HasRootConversion() const { return m_bRootConversion; }
        const FbxMatrix& GetRootConversion() const { return m_RootConversion; }
        void SetRootConversion(const FbxMatrix& conversion)
        {
            m_RootConversion = conversion;
            m_bRootConversion = true;
        }

    private:
        friend class FbxObject;
        using FbxObject::FbxObject;
        FbxNode* m_pRoot = nullptr;
        FbxGlobalSettings m_Settings;
        FbxGlobalCameraSettings m_CameraSettings{this};
        FbxDocumentInfo* m_pInfo = nullptr;
        std::vector<SFbxBindPose> m_aBindPoses;
        std::vector<FbxObject*> m_aObjects;
        FbxAnimStack* m_pCurrentStack = nullptr;
        std::vector<FbxTakeInfo> m_aTakes;
        FbxMatrix m_RootConversion;
        bool m_bRootConversion = false;
};
