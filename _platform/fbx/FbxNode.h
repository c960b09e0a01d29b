#pragma once
// Scene graph of the FBX layer: nodes with local transforms, materials and one attribute each, and the simple
// attributes (null, skeleton, level-of-detail group, camera, camera switcher). Meshes and curves are in
// FbxGeometry.h.
#include "fbx/FbxObject.h"
#include "fbx/FbxTime.h"

class FbxCamera;
class FbxMesh;
class FbxNode;
class FbxSurfaceMaterial;

class FbxNodeAttribute : public FbxObject
{
    public:
        enum EType { eUnknown, eNull, eSkeleton, eMesh, eNurbsCurve, eLODGroup, eCamera, eCameraSwitcher, eShape };
        virtual EType GetAttributeType() const = 0;
        // The nodes that carry this attribute, in the order they were given it.
        int GetNodeCount() const { return int(m_aNodes.size()); }
        FbxNode* GetNode(int n = 0) const { return n >= 0 && size_t(n) < m_aNodes.size() ? m_aNodes[size_t(n)] : nullptr; }

    protected:
        using FbxObject::FbxObject;

    private:
        friend class FbxNode;
        std::vector<FbxNode*> m_aNodes;
};

class FbxNull : public FbxNodeAttribute
{
    public:
        static FbxNull* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxNull>(ManagerOf(pScene), pScene, szName); }
        static FbxNull* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxNull>(pManager, nullptr, szName); }
        EType GetAttributeType() const override { return eNull; }

    private:
        friend class FbxObject;
        using FbxNodeAttribute::FbxNodeAttribute;
};

// A camera: every property the file gives it is kept on the object, and the typed ones below are made with the
// layer's defaults (a file's values replace them). The defaults: Position, InterestPosition (0, 0, 0), UpVector
// (0, 1, 0), Roll 0, aperture mode vertical, FieldOfView, FieldOfViewX and FieldOfViewY 40 degrees, FocalLength
// 34.89327621 mm, a film of 0.816 x 0.612 inches (aspect 1.3333333, squeeze 1), aspect 320 x 200 in the window-size
// mode, pixel ratio 1, near 10 and far 4000, perspective, no gate fit, film offsets 0.
//
// The lens follows the pinhole relation over the film aperture, the aperture given in inches and the focal length
// in millimetres (25.4 per inch): FocalLength = A x 25.4 / (2 tan(FieldOfView / 2)). ComputeFocalLength takes A as
// the aperture height in the vertical mode and the width in every other mode; ComputeFieldOfView answers the
// horizontal angle, over the aperture width. Both answer 0 where the relation has no finite value (a zero focal
// length or angle, a zero aperture).
class FbxCamera : public FbxNodeAttribute
{
    public:
        enum EProjectionType : int { ePerspective = 0, eOrthogonal = 1 };
        enum EApertureMode : int { eHorizAndVert = 0, eHorizontal = 1, eVertical = 2, eFocalLength = 3 };
        enum EAspectRatioMode : int { eWindowSize = 0, eFixedRatio = 1, eFixedResolution = 2, eFixedWidth = 3, eFixedHeight = 4 };
        enum EGateFit : int { eFitNone = 0, eFitVertical = 1, eFitHorizontal = 2, eFitFill = 3, eFitOverscan = 4, eFitStretch = 5 };

        static FbxCamera* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxCamera>(ManagerOf(pScene), pScene, szName); }
        static FbxCamera* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxCamera>(pManager, nullptr, szName); }
        EType GetAttributeType() const override { return eCamera; }

        // Enumerations are read as their numbers: a value outside the enumeration comes back as it is.
        EProjectionType GetProjectionType() const { return EProjectionType(ProjectionType.Get()); }
        void SetProjectionType(EProjectionType eType) { ProjectionType.Set(int(eType)); }
        EApertureMode GetApertureMode() const { return EApertureMode(ApertureMode.Get()); }
        void SetApertureMode(EApertureMode eMode) { ApertureMode.Set(int(eMode)); }
        EAspectRatioMode GetAspectRatioMode() const { return EAspectRatioMode(AspectRatioMode.Get()); }
        void SetAspectRatioMode(EAspectRatioMode eMode) { AspectRatioMode.Set(int(eMode)); }
        double GetApertureWidth() const { return FilmWidth.Get(); }
        void SetApertureWidth(double d) { FilmWidth.Set(d); }
        double GetApertureHeight() const { return FilmHeight.Get(); }
        void SetApertureHeight(double d) { FilmHeight.Set(d); }
        double GetSqueezeRatio() const { return FilmSqueezeRatio.Get(); }
        void SetSqueezeRatio(double d) { FilmSqueezeRatio.Set(d); }
        double GetAspectWidth() const { return AspectWidth.Get(); }
        double GetAspectHeight() const { return AspectHeight.Get(); }
        void SetAspect(EAspectRatioMode eMode, double dWidth, double dHeight);
        double GetPixelRatio() const { return PixelAspectRatio.Get(); }
        void SetPixelRatio(double d) { PixelAspectRatio.Set(d); }
        double GetNearPlane() const { return NearPlane.Get(); }
        void SetNearPlane(double d) { NearPlane.Set(d); }
        double GetFarPlane() const { return FarPlane.Get(); }
        void SetFarPlane(double d) { FarPlane.Set(d); }

        // See the pinhole relation above.
        double ComputeFocalLength(double dAngleOfViewDegrees) const;
        double ComputeFieldOfView(double dFocalLength) const;

        FbxPropertyT<FbxDouble3> Position;
        FbxPropertyT<FbxDouble3> UpVector;
        FbxPropertyT<FbxDouble3> InterestPosition;
        FbxPropertyT<double> Roll;
        FbxPropertyT<int> ApertureMode;
        FbxPropertyT<double> FieldOfView;
        FbxPropertyT<double> FieldOfViewX;
        FbxPropertyT<double> FieldOfViewY;
        FbxPropertyT<double> FocalLength;
        FbxPropertyT<double> FilmWidth;
        FbxPropertyT<double> FilmHeight;
        FbxPropertyT<double> FilmAspectRatio;
        FbxPropertyT<double> FilmSqueezeRatio;
        FbxPropertyT<double> AspectWidth;
        FbxPropertyT<double> AspectHeight;
        FbxPropertyT<int> AspectRatioMode;
        FbxPropertyT<double> PixelAspectRatio;
        FbxPropertyT<double> NearPlane;
        FbxPropertyT<double> FarPlane;
        FbxPropertyT<int> ProjectionType; // the file's "CameraProjectionType"
        FbxPropertyT<int> GateFit;
        FbxPropertyT<double> FilmOffsetX;
        FbxPropertyT<double> FilmOffsetY;

    private:
        friend class FbxObject;
        FbxCamera(FbxManager* pManager, const char* szName);
};

// The scene's camera switcher as read, with its properties. "CameraIndex" counts the scene's camera nodes from 1.
class FbxCameraSwitcher : public FbxNodeAttribute
{
    public:
        static FbxCameraSwitcher* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxCameraSwitcher>(ManagerOf(pScene), pScene, szName); }
        static FbxCameraSwitcher* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxCameraSwitcher>(pManager, nullptr, szName); }
        EType GetAttributeType() const override { return eCameraSwitcher; }

        FbxPropertyT<int> CameraIndex;

    private:
        friend class FbxObject;
        FbxCameraSwitcher(FbxManager* pManager, const char* szName);
};

class FbxSkeleton : public FbxNodeAttribute
{
    public:
        // The numbers the exporters use: 0 a root, 2 a limb node.
        enum EType { eRoot = 0, eLimb = 1, eLimbNode = 2, eEffector = 3 };
        static FbxSkeleton* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxSkeleton>(ManagerOf(pScene), pScene, szName); }
        static FbxSkeleton* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxSkeleton>(pManager, nullptr, szName); }
        void SetSkeletonType(EType eType) { m_eSkeletonType = eType; }
        EType GetSkeletonType() const { return m_eSkeletonType; }
        FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eSkeleton; }

        FbxPropertyT<double> Size;

    private:
        friend class FbxObject;
        FbxSkeleton(FbxManager* pManager, const char* szName);
        EType m_eSkeletonType = eRoot;
};

// A level-of-detail group: its node's children are the levels, finest first.
class FbxLODGroup : public FbxNodeAttribute
{
    public:
        static FbxLODGroup* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxLODGroup>(ManagerOf(pScene), pScene, szName); }
        static FbxLODGroup* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxLODGroup>(pManager, nullptr, szName); }
        EType GetAttributeType() const override { return eLODGroup; }

    private:
        friend class FbxObject;
        using FbxNodeAttribute::FbxNodeAttribute;
};

// Transforms. A node's local matrix in column form is
//     T . Roff . Rp . Rpre . R . Rpost^-1 . Rp^-1 . Soff . Sp . S . Sp^-1
// (Lcl Translation; RotationOffset, RotationPivot; PreRotation; Lcl Rotation in the node's RotationOrder;
// PostRotation; ScalingOffset, ScalingPivot; Lcl Scaling), kept here as its transpose for row vectors.
// Pre- and post-rotation are Euler XYZ whatever the order. Lcl values are animated by the curves of the scene's
// current layer (FbxScene::GetCurrentAnimationLayer) at the time asked, and static without a layer or without a
// time (FbxTime::Infinite). The global matrix is the local one times the parent's global matrix up to the root,
// then the scene's root conversion (FbxAxisSystem::ConvertScene). Every inherit type is taken as RSrs, that plain
// product (the type of the writers, Blender and Maya); a read file with another type says so once. The geometric
// translation, rotation and scaling belong to the attribute only: they are not part of the global matrix.
class FbxNode : public FbxObject
{
    public:
        enum EShadingMode { eHardShading = 0, eWireFrame = 1, eFlatShading = 2, eLightShading = 3, eTextureShading = 4, eFullShading = 5 };
        enum EPivotSet { eSourcePivot = 0, eDestinationPivot = 1 };
        // The format's numbers; the spheric order is taken as XYZ.
        enum ERotationOrder { eEulerXYZ = 0, eEulerXZY = 1, eEulerYZX = 2, eEulerYXZ = 3, eEulerZXY = 4, eEulerZYX = 5, eSphericXYZ = 6 };
        enum EInheritType { eInheritRrSs = 0, eInheritRSrs = 1, eInheritRrs = 2 };

        static FbxNode* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxNode>(ManagerOf(pScene), pScene, szName); }
        static FbxNode* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxNode>(pManager, nullptr, szName); }

        // Moves the child under this node (out of its former parent). Refuses null, itself and its own ancestors.
        bool AddChild(FbxNode* pChild);
        int GetChildCount() const { return int(m_aChildren.size()); }
        FbxNode* GetChild(int n) const { return n >= 0 && size_t(n) < m_aChildren.size() ? m_aChildren[size_t(n)] : nullptr; }
        FbxNode* GetParent() const { return m_pParent; }

        // An attribute may be shared by several nodes (instances); the node does not own it.
        FbxNodeAttribute* SetNodeAttribute(FbxNodeAttribute* pAttribute);
        FbxNodeAttribute* GetNodeAttribute() const { return m_pAttribute; }
        FbxMesh* GetMesh() const;
        // The attribute when it is a camera, else null.
        FbxCamera* GetCamera() const;

        // The material's slot on this node (an existing slot when added before); -1 for null.
        int AddMaterial(FbxSurfaceMaterial* pMaterial);
        int GetMaterialCount() const { return int(m_aMaterials.size()); }
        FbxSurfaceMaterial* GetMaterial(int n) const { return n >= 0 && size_t(n) < m_aMaterials.size() ? m_aMaterials[size_t(n)] : nullptr; }

        void SetShadingMode(EShadingMode eMode) { m_eShadingMode = eMode; }
        EShadingMode GetShadingMode() const { return m_eShadingMode; }

        // The matrices of the comment above; the pivot set and the last two arguments change nothing.
        FbxAMatrix EvaluateGlobalTransform(FbxTime time = FbxTime::Infinite(), EPivotSet ePivot = eSourcePivot,
                                           bool bApplyTarget = false, bool bForceEval = false) const;
        FbxAMatrix EvaluateLocalTransform(FbxTime time = FbxTime::Infinite()) const;

        // The attribute's own offset (not part of the global matrix), for either pivot set.
        FbxVector4 GetGeometricTranslation(EPivotSet ePivot) const;
        FbxVector4 GetGeometricRotation(EPivotSet ePivot) const;
        FbxVector4 GetGeometricScaling(EPivotSet ePivot) const;
        // The node this one looks at: the node connected to its "LookAtProperty", or null.
        FbxNode* GetTarget() const;

        FbxPropertyT<FbxDouble3> LclTranslation;
        FbxPropertyT<FbxDouble3> LclRotation;
        FbxPropertyT<FbxDouble3> LclScaling;
        // Unset (and so never written) unless a file or a caller sets them.
        FbxPropertyT<FbxDouble3> RotationOffset;
        FbxPropertyT<FbxDouble3> RotationPivot;
        FbxPropertyT<FbxDouble3> ScalingOffset;
        FbxPropertyT<FbxDouble3> ScalingPivot;
        FbxPropertyT<FbxDouble3> PreRotation;
        FbxPropertyT<FbxDouble3> PostRotation;
        FbxPropertyT<ERotationOrder> RotationOrder;
        FbxPropertyT<EInheritType> InheritType;
        FbxPropertyT<FbxDouble3> GeometricTranslation;
        FbxPropertyT<FbxDouble3> GeometricRotation;
        FbxPropertyT<FbxDouble3> GeometricScaling;
        FbxProperty LookAtProperty;

    private:
        friend class FbxObject;
        FbxNode(FbxManager* pManager, const char* szName);

        FbxNode* m_pParent = nullptr;
        std::vector<FbxNode*> m_aChildren;
        FbxNodeAttribute* m_pAttribute = nullptr;
        std::vector<FbxSurfaceMaterial*> m_aMaterials;
        EShadingMode m_eShadingMode = eHardShading;
};
