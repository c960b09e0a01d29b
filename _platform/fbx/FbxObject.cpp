#include "fbx/FbxObject.h"
#include "fbx/FbxAnimation.h"
#include "fbx/FbxScene.h"
#include "oxacommon/CheckedConversion.h"

#include <algorithm>
#include <cstring>

FbxPropertyHandle FbxPropertyHandle::Find(const char* szName) const
{
    if (!m_pObject || !szName)
        return FbxPropertyHandle();
    const std::vector<SFbxPropertySlot>& aSlots = m_pObject->GetPropertySlots();
    for (size_t n = 0; n < aSlots.size(); ++n)
        if (aSlots[n].strName == szName)
            return FbxPropertyHandle(m_pObject, int(n));
    return FbxPropertyHandle();
}

SFbxPropertySlot* FbxProperty::Slot() const
{
    if (!IsValid())
        return nullptr;
    return &m_Handle.GetObject()->PropertySlots()[size_t(m_Handle.GetIndex())];
}

const char* FbxProperty::GetName() const
{
    const SFbxPropertySlot* pSlot = Slot();
    return pSlot ? pSlot->strName.c_str() : "";
}

bool FbxProperty::Set(bool b)
{
    return Set(int(b ? 1 : 0));
}

bool FbxProperty::Set(int n)
{
    SFbxPropertySlot* pSlot = Slot();
    if (!pSlot)
        return false;
    pSlot->n = n;
    pSlot->ad[0] = n;
    pSlot->bSet = true;
    return true;
}

bool FbxProperty::Set(double d)
{
    SFbxPropertySlot* pSlot = Slot();
    if (!pSlot)
        return false;
    pSlot->ad[0] = d;
    pSlot->n = CheckedFloatToInt64(d, INT64_MIN, INT64_MAX, 0);
    pSlot->bSet = true;
    return true;
}

bool FbxProperty::Set(const FbxDouble3& v)
{
    SFbxPropertySlot* pSlot = Slot();
    if (!pSlot)
        return false;
    for (int n = 0; n < 3; ++n)
        pSlot->ad[n] = v[n];
    pSlot->bSet = true;
    return true;
}

bool FbxProperty::Set(const FbxColor& c)
{
    return Set(FbxDouble3(c.mRed, c.mGreen, c.mBlue));
}

bool FbxProperty::Set(const std::string& str)
{
    SFbxPropertySlot* pSlot = Slot();
    if (!pSlot)
        return false;
    pSlot->str = str;
    pSlot->bSet = true;
    return true;
}

bool FbxProperty::Set(const FbxTime& time)
{
    SFbxPropertySlot* pSlot = Slot();
    if (!pSlot)
        return false;
    pSlot->n = time.Get();
    pSlot->ad[0] = double(time.Get());
    pSlot->bSet = true;
    return true;
}

bool FbxProperty::GetBool() const { return GetInt() != 0; }

int64_t FbxProperty::GetInt64() const
{
    const SFbxPropertySlot* pSlot = Slot();
    return pSlot ? pSlot->n : 0;
}

int FbxProperty::GetInt() const
{
    const SFbxPropertySlot* pSlot = Slot();
    return pSlot ? int(pSlot->n) : 0;
}

double FbxProperty::GetDouble() const
{
    const SFbxPropertySlot* pSlot = Slot();
    return pSlot ? pSlot->ad[0] : 0.0;
}

FbxDouble3 FbxProperty::GetDouble3() const
{
    const SFbxPropertySlot* pSlot = Slot();
    return pSlot ? FbxDouble3(pSlot->ad[0], pSlot->ad[1], pSlot->ad[2]) : FbxDouble3();
}

std::string FbxProperty::GetString() const
{
    const SFbxPropertySlot* pSlot = Slot();
    return pSlot ? pSlot->str : std::string();
}

bool FbxProperty::ConnectSrcObject(FbxObject* pObject)
{
    SFbxPropertySlot* pSlot = Slot();
    if (!pSlot || !pObject)
        return false;
    if (std::find(pSlot->aSources.begin(), pSlot->aSources.end(), pObject) == pSlot->aSources.end())
        pSlot->aSources.push_back(pObject);
    return true;
}

int FbxProperty::GetSrcObjectCount() const
{
    const SFbxPropertySlot* pSlot = Slot();
    return pSlot ? int(pSlot->aSources.size()) : 0;
}

FbxObject* FbxProperty::GetSrcObject(int n) const
{
    const SFbxPropertySlot* pSlot = Slot();
    return pSlot && n >= 0 && size_t(n) < pSlot->aSources.size() ? pSlot->aSources[size_t(n)] : nullptr;
}

FbxAnimCurveNode* FbxProperty::GetCurveNode(FbxAnimLayer* pLayer) const
{
    const SFbxPropertySlot* pSlot = Slot();
    if (!pSlot || !pLayer)
        return nullptr;
    for (FbxObject* pSource : pSlot->aSources)
        if (auto* pNode = dynamic_cast<FbxAnimCurveNode*>(pSource))
            for (int n = 0; n < pNode->GetDstObjectCount(); ++n)
                if (pNode->GetDstObject(n) == pLayer)
                    return pNode;
    return nullptr;
}

FbxAnimCurve* FbxProperty::GetCurve(FbxAnimLayer* pLayer, const char* szChannel) const
{
    const FbxAnimCurveNode* pNode = GetCurveNode(pLayer);
    if (!pNode)
        return nullptr;
    if (!szChannel)
        return pNode->GetChannelsCount() > 0 ? pNode->GetCurve(0) : nullptr;
    for (int n = 0; n < pNode->GetChannelsCount(); ++n)
    {
        const std::string strName = pNode->GetChannelName(n);
        if (strName == szChannel || strName == std::string("d|") + szChannel)
            return pNode->GetCurve(n);
    }
    return nullptr;
}

FbxObject::FbxObject(FbxManager* pManager, const char* szName) : m_pManager(pManager)
{
    SetName(szName);
    m_nId = pManager->NextId();
}

FbxObject::~FbxObject() = default;

void FbxObject::SetName(const char* szName)
{
    m_strName = szName ? szName : "";
    for (char& c : m_strName)
        if (c == '\x01')
            c = '_';
}

void FbxObject::Destroy()
{
    if (m_pScene && m_pScene != this)
        m_pScene->RemoveObject(this);
    for (FbxObject* pSource : m_aSources)
        pSource->m_aDestinations.erase(std::remove(pSource->m_aDestinations.begin(), pSource->m_aDestinations.end(), this),
                                       pSource->m_aDestinations.end());
    for (FbxObject* pDestination : m_aDestinations)
        pDestination->m_aSources.erase(std::remove(pDestination->m_aSources.begin(), pDestination->m_aSources.end(), this),
                                       pDestination->m_aSources.end());
    m_pManager->Remove(this);
}

bool FbxObject::ConnectSrcObject(FbxObject* pObject)
{
    if (!pObject || pObject == this)
        return false;
    if (std::find(m_aSources.begin(), m_aSources.end(), pObject) == m_aSources.end())
    {
        m_aSources.push_back(pObject);
        pObject->m_aDestinations.push_back(this);
    }
    return true;
}

FbxProperty FbxObject::FindOrAddProperty(const char* szName, const char* szType, const char* szLabel, const char* szFlags,
                                         EFbxValueKind eKind)
{
    FbxProperty property = FindProperty(szName);
    return property.IsValid() ? property : AddProperty(szName, szType, szLabel, szFlags, eKind);
}

FbxProperty FbxObject::FindProperty(const char* szName) const
{
    return FbxProperty(GetRootHandle().Find(szName));
}

FbxProperty FbxObject::AddProperty(const char* szName, const char* szType, const char* szLabel, const char* szFlags,
                                   EFbxValueKind eKind, bool bAlwaysWritten)
{
    SFbxPropertySlot& slot = m_aProperties.emplace_back();
    slot.strName = szName;
    slot.strType = szType;
    slot.strLabel = szLabel;
    slot.strFlags = szFlags;
    slot.eKind = eKind;
    slot.bSet = bAlwaysWritten;
    return FbxProperty(FbxPropertyHandle(this, int(m_aProperties.size() - 1)));
}

FbxManager* FbxObject::ManagerOf(FbxScene* pScene)
{
    return pScene ? pScene->GetFbxManager() : nullptr;
}

void FbxObject::AddToScene(FbxScene* pScene, FbxObject* pObject)
{
    pScene->AddObject(pObject);
}

FbxManager* FbxManager::Create()
{
    return new FbxManager();
}

FbxManager::~FbxManager() = default;

void FbxManager::Destroy()
{
    // Objects are deleted newest first, so no destructor meets an object that was made after it.
    while (!m_aObjects.empty())
        m_aObjects.pop_back();
    delete this;
}

void FbxManager::Adopt(FbxObject* pObject)
{
    m_aObjects.emplace_back(pObject);
}

void FbxManager::Remove(FbxObject* pObject)
{
    auto it = std::find_if(m_aObjects.begin(), m_aObjects.end(), [&](const auto& p) { return p.get() == pObject; });
    if (it != m_aObjects.end())
        m_aObjects.erase(it);
}
