#pragma once
// Surface materials and file textures of the FBX layer. A texture reaches a material through a connection to
// one of the material's colour properties (FbxProperty::ConnectSrcObject).
#include "fbx/FbxObject.h"

class FbxSurfaceMaterial : public FbxObject
{
    public:
        static constexpr const char* sDiffuse = "DiffuseColor";
        static constexpr const char* sTransparentColor = "TransparentColor";
        static constexpr const char* sNormalMap = "NormalMap";
        virtual const char* GetShadingModelName() const = 0;

    protected:
        using FbxObject::FbxObject;
};

class FbxSurfacePhong : public FbxSurfaceMaterial
{
    public:
        static FbxSurfacePhong* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxSurfacePhong>(pManager, nullptr, szName); }
        static FbxSurfacePhong* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxSurfacePhong>(ManagerOf(pScene), pScene, szName); }
        const char* GetShadingModelName() const override { return "phong"; }

        FbxPropertyT<FbxDouble3> Diffuse;
        FbxPropertyT<FbxDouble3> TransparentColor;
        FbxPropertyT<FbxDouble3> NormalMap;

    private:
        friend class FbxObject;
        FbxSurfacePhong(FbxManager* pManager, const char* szName);
};

// A material of any other shading model, as read (its properties are the file's).
class FbxSurfaceLambert : public FbxSurfaceMaterial
{
    public:
        static FbxSurfaceLambert* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxSurfaceLambert>(pManager, nullptr, szName); }
        static FbxSurfaceLambert* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxSurfaceLambert>(ManagerOf(pScene), pScene, szName); }
        const char* GetShadingModelName() const override { return "lambert"; }

    private:
        friend class FbxObject;
        using FbxSurfaceMaterial::FbxSurfaceMaterial;
};

class FbxTexture : public FbxObject
{
    public:
        enum ETextureUse { eStandard = 0 };
        enum EMappingType { eNull = 0, ePlanar = 1, eSpherical = 2, eCylindrical = 3, eBox = 4, eFace = 5, eUV = 6, eEnvironment = 7 };
        enum EBlendMode { eTranslucent = 0, eAdditive = 1, eModulate = 2, eModulate2 = 3, eOver = 4 };
        void SetTextureUse(ETextureUse eUse) { m_eUse = eUse; }
        void SetMappingType(EMappingType eType) { m_eMapping = eType; }
        void SetSwapUV(bool b) { m_bSwapUV = b; }
        void SetPremultiplyAlpha(bool b) { m_bPremultiplied = b; }
        void SetBlendMode(EBlendMode eMode) { m_eBlend = eMode; }
        ETextureUse GetTextureUse() const { return m_eUse; }
        EMappingType GetMappingType() const { return m_eMapping; }
        bool GetSwapUV() const { return m_bSwapUV; }
        bool GetPremultiplyAlpha() const { return m_bPremultiplied; }
        EBlendMode GetBlendMode() const { return m_eBlend; }

        FbxPropertyT<FbxString> UVSet;

    protected:
        FbxTexture(FbxManager* pManager, const char* szName);

    private:
        ETextureUse m_eUse = eStandard;
        EMappingType m_eMapping = eUV;
        bool m_bSwapUV = false;
        bool m_bPremultiplied = true;
        EBlendMode m_eBlend = eTranslucent;
};

class FbxFileTexture : public FbxTexture
{
    public:
        enum EMaterialUse { eModelMaterial = 0, eDefaultMaterial = 1 };
        static FbxFileTexture* Create(FbxManager* pManager, const char* szName) { return CreateIn<FbxFileTexture>(pManager, nullptr, szName); }
        static FbxFileTexture* Create(FbxScene* pScene, const char* szName) { return CreateIn<FbxFileTexture>(ManagerOf(pScene), pScene, szName); }
        bool SetFileName(const char* sz)
        {
            m_strFile = sz ? sz : "";
            return true;
        }
        bool SetRelativeFileName(const char* sz)
        {
            m_strRelative = sz ? sz : "";
            return true;
        }
        const char* GetFileName() const { return m_strFile.c_str(); }
        const char* GetRelativeFileName() const { return m_strRelative.c_str(); }
        void SetMaterialUse(EMaterialUse eUse) { m_eMaterialUse = eUse; }
        EMaterialUse GetMaterialUse() const { return m_eMaterialUse; }

    private:
        friend class FbxObject;
        using FbxTexture::FbxTexture;
        std::string m_strFile;
        std::string m_strRelative;
        EMaterialUse m_eMaterialUse = eModelMaterial;
};
