#pragma once
// The object base of the FBX layer: the manager that owns every object, objects with typed properties and
// source connections, and the status of a call.
//
// Every object is made by its class's Create with a manager (or a scene, whose manager then owns it) and goes
// away with FbxObject::Destroy or, at the latest, with FbxManager::Destroy. Ids are handed out by the manager in
// creation order, so the same calls give the same file.
#include "fbx/FbxMath.h"
#include "fbx/FbxTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxManager;
class FbxObject;
class FbxScene;
using FbxString = std::string;

// A list of texts, as the geometry answers its UV set names.
class FbxStringList
{
    public:
        void Add(const FbxString& str) { m_aStrings.push_back(str); }
        int GetCount() const { return int(m_aStrings.size()); }
        const char* GetStringAt(int n) const { return n >= 0 && size_t(n) < m_aStrings.size() ? m_aStrings[size_t(n)].c_str() : ""; }
        const FbxString& operator[](int n) const { return m_aStrings[size_t(n)]; }

    private:
        std::vector<FbxString> m_aStrings;
};

class FbxStatus
{
    public:
        enum EStatusCode { eSuccess = 0, eFailure = 1 };
        EStatusCode GetCode() const { return m_eCode; }
        bool Error() const { return m_eCode != eSuccess; }
        const char* GetErrorString() const { return m_strError.c_str(); }
        void SetCode(EStatusCode eCode, const std::string& strError = std::string())
        {
            m_eCode = eCode;
            m_strError = strError;
        }
        void Clear() { SetCode(eSuccess); }

    private:
        EStatusCode m_eCode = eSuccess;
        std::string m_strError;
};

// How a property's value is stored and written in its Properties70 entry.
enum class EFbxValueKind { Bool, Int, Enum, Double, Double3, Color, String, Time };

struct SFbxPropertySlot
{
    std::string strName;
    std::string strType;  // type name written in the file ("Lcl Translation", "Color", "KString", "double", ...)
    std::string strLabel; // data type label ("", "Number", "Vector", ...)
    std::string strFlags; // "A" for animatable values, "" otherwise
    EFbxValueKind eKind = EFbxValueKind::Double;
    double ad[3] = {0.0, 0.0, 0.0};
    int64_t n = 0;
    std::string str;
    bool bSet = false; // written to the file once set (or when made with bAlwaysWritten)
    std::vector<FbxObject*> aSources; // objects connected to this property (textures of a material channel)
};

// A handle on one property of an object: the object and the property's position in it.
class FbxPropertyHandle
{
    public:
        FbxPropertyHandle() = default;
        FbxPropertyHandle(FbxObject* pObject, int nIndex) : m_pObject(pObject), m_nIndex(nIndex) {}
        bool Valid() const { return m_pObject && m_nIndex >= 0; }
        // The property of the same object with that name, or an invalid handle.
        FbxPropertyHandle Find(const char* szName) const;
        FbxObject* GetObject() const { return m_pObject; }
        int GetIndex() const { return m_nIndex; }

    private:
        FbxObject* m_pObject = nullptr;
        int m_nIndex = -1;
};

class FbxProperty
{
    public:
        FbxProperty() = default;
        explicit FbxProperty(const FbxPropertyHandle& handle) : m_Handle(handle) {}
        bool IsValid() const { return m_Handle.Valid(); }
        const char* GetName() const;
        FbxObject* GetFbxObject() const { return m_Handle.GetObject(); }

        bool Set(bool b);
        bool Set(int n);
        bool Set(double d);
        bool Set(const FbxDouble3& v);
        bool Set(const FbxColor& c);
        bool Set(const std::string& str);
        bool Set(const char* sz) { return Set(std::string(sz ? sz : "")); }
        bool Set(const FbxTime& time);

        bool GetBool() const;
        int GetInt() const;
        int64_t GetInt64() const;
        double GetDouble() const;
        FbxDouble3 GetDouble3() const;
        std::string GetString() const;

        // Connects an object (a texture) to this property; a second connection of the same object is ignored.
        bool ConnectSrcObject(FbxObject* pObject);
        int GetSrcObjectCount() const;
        FbxObject* GetSrcObject(int n = 0) const;

        // Animation of this property on a layer: its curve node (the one connected to the property and to the
        // layer), and the curve of one channel ("X" or "d|X"; the first channel when null). Null when absent.
        FbxAnimCurveNode* GetCurveNode(FbxAnimLayer* pLayer) const;
        FbxAnimCurve* GetCurve(FbxAnimLayer* pLayer, const char* szChannel = nullptr) const;

        SFbxPropertySlot* Slot() const;

    private:
        FbxPropertyHandle m_Handle;
};

template <class T> class FbxPropertyT : public FbxProperty
{
    public:
        FbxPropertyT() = default;
        FbxPropertyT(const FbxProperty& property) : FbxProperty(property) {}
        T Get() const
        {
            if constexpr (std::is_same_v<T, FbxDouble3>)
                return GetDouble3();
            else if constexpr (std::is_same_v<T, bool>)
                return GetBool();
            else if constexpr (std::is_same_v<T, double>)
                return GetDouble();
            else if constexpr (std::is_same_v<T, std::string>)
                return GetString();
            else if constexpr (std::is_same_v<T, FbxTime>)
                return FbxTime(GetInt64());
            else
                return T(GetInt());
        }
        bool Set(const T& value)
        {
            if constexpr (std::is_enum_v<T>)
                return FbxProperty::Set(int(value));
            else
                return FbxProperty::Set(value);
        }
};

class FbxObject
{
    public:
        FbxObject(const FbxObject&) = delete;
        FbxObject& operator=(const FbxObject&) = delete;
        virtual ~FbxObject();

        const char* GetName() const { return m_strName.c_str(); }
        // NUL and "\x01" would break the "Name\0\x01Class" split of the file: they are stored as "_".
        void SetName(const char* szName);
        FbxManager* GetFbxManager() const { return m_pManager; }
        FbxScene* GetScene() const { return m_pScene; }
        int64_t GetUniqueID() const { return m_nId; }
        // Removes the object from its manager and deletes it. The caller drops every pointer to it.
        void Destroy();

        FbxProperty FindProperty(const char* szName) const;
        FbxPropertyHandle GetRootHandle() const { return FbxPropertyHandle(const_cast<FbxObject*>(this), -1); }
        const std::vector<SFbxPropertySlot>& GetPropertySlots() const { return m_aProperties; }
        std::vector<SFbxPropertySlot>& PropertySlots() { return m_aProperties; }
        // The property of that name, made (unset, so never written) when the object has none: the reader keeps
        // every property a file gives an object this way.
        FbxProperty FindOrAddProperty(const char* szName, const char* szType, const char* szLabel, const char* szFlags,
                                      EFbxValueKind eKind);

        // Object connections: a source is connected to this object (its destination). Reading fills them from the
        // file's "OO" connections; a second connection of the same pair is ignored. The scene's sources are every
        // object made in it, in creation order.
        bool ConnectSrcObject(FbxObject* pObject);
        virtual int GetSrcObjectCount() const { return int(m_aSources.size()); }
        virtual FbxObject* GetSrcObject(int n) const { return n >= 0 && size_t(n) < m_aSources.size() ? m_aSources[size_t(n)] : nullptr; }
        int GetDstObjectCount() const { return int(m_aDestinations.size()); }
        FbxObject* GetDstObject(int n) const { return n >= 0 && size_t(n) < m_aDestinations.size() ? m_aDestinations[size_t(n)] : nullptr; }
        // Sources of one class, in connection order.
        template <class T> int GetSrcObjectCount() const
        {
            int nCount = 0;
            for (int n = 0; n < GetSrcObjectCount(); ++n)
                nCount += dynamic_cast<T*>(GetSrcObject(n)) != nullptr;
            return nCount;
        }
        template <class T> T* GetSrcObject(int nIndex = 0) const
        {
            for (int n = 0; n < GetSrcObjectCount(); ++n)
                if (T* p = dynamic_cast<T*>(GetSrcObject(n)); p && nIndex-- == 0)
                    return p;
            return nullptr;
        }

    protected:
        FbxObject(FbxManager* pManager, const char* szName);
        FbxProperty AddProperty(const char* szName, const char* szType, const char* szLabel, const char* szFlags,
                                EFbxValueKind eKind, bool bAlwaysWritten = false);
        // Creates an object of class T owned by the manager (and of the scene's when made with a scene).
        template <class T> static T* CreateIn(FbxManager* pManager, FbxScene* pScene, const char* szName);
        static FbxManager* ManagerOf(FbxScene* pScene);
        static void AddToScene(FbxScene* pScene, FbxObject* pObject);

    private:
        friend class FbxManager;
        friend class FbxScene;
        FbxManager* m_pManager = nullptr;
        FbxScene* m_pScene = nullptr;
        std::string m_strName;
        int64_t m_nId = 0;
        std::vector<SFbxPropertySlot> m_aProperties;
        std::vector<FbxObject*> m_aSources;
        std::vector<FbxObject*> m_aDestinations;
};

class FbxManager
{
    public:
        static FbxManager* Create();
        // Deletes the manager and every object it owns.
        void Destroy();
        // One bind pose per skinned mesh of the scene that has none: the global matrices of its clusters' link
        // nodes and of the mesh's node.
        void CreateMissingBindPoses(FbxScene* pScene);

        void Adopt(FbxObject* pObject);
        void Remove(FbxObject* pObject);
        int64_t NextId() { return m_nNextId++; }

    private:
        FbxManager() = default;
        ~FbxManager();
        std::vector<std::unique_ptr<FbxObject>> m_aObjects;
        int64_t m_nNextId = 1000000;
};

template <class T> T* FbxObject::CreateIn(FbxManager* pManager, FbxScene* pScene, const char* szName)
{
    if (!pManager)
        return nullptr;
    T* pObject = new T(pManager, szName);
    pObject->m_pScene = pScene;
    pManager->Adopt(pObject);
    if (pScene)
        AddToScene(pScene, pObject);
    return pObject;
}
