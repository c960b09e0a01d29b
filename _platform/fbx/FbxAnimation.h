#pragma once
// Animation of the FBX layer as read: stacks of layers, layers of curve nodes, curve nodes that animate one
// property of an object with one curve per channel ("d|X", "d|Y", "d|Z", or one channel such as
// "d|DeformPercent"). Connections run curve -> curve node (on the channel), curve node -> the animated property,
// curve node -> layer -> stack.
//
// A curve's value at a time: before the first key the first key's value, after the last the last key's; between
// two keys by the first key's interpolation: constant holds its value, linear interpolates, cubic is the Hermite
// curve on the slopes the file stores (the first key's right slope and its next-left slope, in value per second).
// Tangent weights and velocities are ignored, and so are tangent modes that would compute slopes of their own:
// the stored slopes are always the ones used.
#include "fbx/FbxObject.h"
#include "fbx/FbxScene.h"

class FbxAnimLayer : public FbxObject
{
    public:
        static FbxAnimLayer* Create(FbxScene* pScene, const char* szName)
        {
            return CreateIn<FbxAnimLayer>(ManagerOf(pScene), pScene, szName);
        }

    private:
        friend class FbxObject;
        using FbxObject::FbxObject;
};

// A stack: its layers are its sources of the layer class, in connection order.
class FbxAnimStack : public FbxObject
{
    public:
        static FbxAnimStack* Create(FbxScene* pScene, const char* szName)
        {
            return CreateIn<FbxAnimStack>(ManagerOf(pScene), pScene, szName);
        }
        FbxTimeSpan GetLocalTimeSpan() const { return FbxTimeSpan(LocalStart.Get(), LocalStop.Get()); }

        FbxPropertyT<FbxTime> LocalStart;
        FbxPropertyT<FbxTime> LocalStop;
        FbxPropertyT<FbxTime> ReferenceStart;
        FbxPropertyT<FbxTime> ReferenceStop;

    private:
        friend class FbxObject;
        FbxAnimStack(FbxManager* pManager, const char* szName);
};

class FbxAnimCurve : public FbxObject
{
    public:
        // The interpolation bits of a key's flags ("KeyAttrFlags").
        enum EInterpolationType
        {
            eInterpolationConstant = 0x2,
            eInterpolationLinear = 0x4,
            eInterpolationCubic = 0x8
        };
        struct SKey
        {
                FbxTime time;
                float fValue = 0.0f;
                int nFlags = eInterpolationLinear;
                float fRightSlope = 0.0f;    // leaving this key
                float fNextLeftSlope = 0.0f; // arriving at the next key
        };

        static FbxAnimCurve* Create(FbxScene* pScene, const char* szName)
        {
            return CreateIn<FbxAnimCurve>(ManagerOf(pScene), pScene, szName);
        }
        // Keys in increasing time.
        void SetKeys(std::vector<SKey> aKeys) { m_aKeys = std::move(aKeys); }
        int KeyGetCount() const { return int(m_aKeys.size()); }
        FbxTime KeyGetTime(int n) const
        {
            return n >= 0 && size_t(n) < m_aKeys.size() ? m_aKeys[size_t(n)].time : FbxTime();
        }
        float KeyGetValue(int n) const
        {
            return n >= 0 && size_t(n) < m_aKeys.size() ? m_aKeys[size_t(n)].fValue : 0.0f;
        }
        EInterpolationType KeyGetInterpolation(int n) const;
        // The value at the time (see the top of this file); the default value without keys.
        float Evaluate(FbxTime time, int* pLast = nullptr) const;
        void SetDefaultValue(double dValue) { m_dDefault = dValue; }

    private:
        friend class FbxObject;
        using FbxObject::FbxObject;
        std::vector<SKey> m_aKeys;
        double m_dDefault = 0.0;
};

// The channels are the curve node's properties, each with its curves connected to it.
class FbxAnimCurveNode : public FbxObject
{
    public:
        static FbxAnimCurveNode* Create(FbxScene* pScene, const char* szName)
        {
            return CreateIn<FbxAnimCurveNode>(ManagerOf(pScene), pScene, szName);
        }
        int GetChannelsCount() const { return int(GetPropertySlots().size()); }
        const char* GetChannelName(int nChannel) const;
        int GetCurveCount(int nChannel) const;
        FbxAnimCurve* GetCurve(int nChannel, int nIndex = 0) const;

    private:
        friend class FbxObject;
        using FbxObject::FbxObject;
};
