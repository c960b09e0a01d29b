#include "oxacommon/OxaProperty.h"

#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <omp.h>

struct SPropertyComboLists
{
        std::vector<std::string> m_vecTexts;
        std::vector<int> m_vecValues; // empty: the integer is an index into the texts
};

int TruncateToInt(float fValue)
{
    if (fValue != fValue)
        return 0;
    if (fValue >= 2147483648.0f)
        return INT_MAX;
    if (fValue <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(fValue);
}

namespace
{
constexpr uint32_t c_uiOpaqueWhite = 0xFFFFFFFFu;

// One colour channel in [0, 1] as a byte: scaled, truncated and kept within [0, 255] so that a
// channel out of range never spills into its neighbour.
uint32_t ChannelByte(float fChannel)
{
    float fScaled = fChannel * 255.0f;
    if (!(fScaled > 0.0f))
        return 0;
    if (fScaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(fScaled);
}
} // namespace

OxaProperty::OxaProperty(int nType, bool bSaved)
    : m_fMinimum(nType == eTypeBoolean ? 0.0f : -FLT_MAX), m_fMaximum(nType == eTypeBoolean ? 1.0f : FLT_MAX),
      m_nType(nType)
{
    m_uiValue.store(nType == eTypeColor ? c_uiOpaqueWhite : 0u, std::memory_order_relaxed);
    m_uiFlags.store(eFlagEnabled | eFlagNotifies | eFlagChanged | (bSaved ? eFlagSaved : 0), std::memory_order_relaxed);
}

OxaProperty::~OxaProperty()
{
    delete m_pComboLists;
    delete m_pstrDisplayName;
    delete m_pstrValue;
}

OxaProperty& OxaProperty::operator=(const OxaProperty& other)
{
    if (this == &other)
        return *this;
    m_nType = other.m_nType;
    m_pOwner = other.m_pOwner;
    SetValueWord(other.GetValueWord());
    AssignFlag(eFlagChanged, other.TestFlag(eFlagChanged));
    AssignFlag(eFlagEnabled, other.TestFlag(eFlagEnabled));
    AssignFlag(eFlagReading, false);

    delete m_pComboLists;
    m_pComboLists = other.m_pComboLists ? new SPropertyComboLists(*other.m_pComboLists) : nullptr;

    if (other.m_pstrDisplayName != nullptr)
    {
        std::string strDisplayName = other.GetDisplayName();
        if (!strDisplayName.empty())
            SetDisplayName(strDisplayName);
    }
    return *this;
}

bool OxaProperty::SetName(const std::string& strName)
{
    if (m_pOwner != nullptr && !m_pOwner->IsBeingDestroyed())
    {
        const std::string strStored(strName.c_str()); // compared as it would be stored
        for (int i = 0; i < m_pOwner->GetPropertyCount(); ++i)
        {
            OxaProperty* pOther = m_pOwner->GetProperty(i);
            if (pOther != this && pOther->HasName(strStored))
                return false;
        }
    }
    const std::string strOld = OxaBase::GetName();
    if (!OxaBase::SetName(strName))
        return false;
    if (m_pOwner != nullptr)
        m_pOwner->PropertyRenamed(strOld, OxaBase::GetName());
    return true;
}

double OxaProperty::GetFloat()
{
    PrepareForRead();
    float fValue = std::bit_cast<float>(GetValueWord());
    fValue = std::min(fValue, m_fMaximum);
    fValue = std::max(fValue, m_fMinimum);
    return fValue;
}

int OxaProperty::GetInt()
{
    PrepareForRead();
    return static_cast<int>(GetValueWord());
}

int OxaProperty::GetClampedInt()
{
    PrepareForRead();
    return ClampToIntegerRange(static_cast<int>(GetValueWord()));
}

int OxaProperty::GetStoredClampedInt() const
{
    return ClampToIntegerRange(static_cast<int>(GetValueWord()));
}

bool OxaProperty::GetClampedBool()
{
    return GetClampedInt() != 0;
}

std::string OxaProperty::GetString()
{
    PrepareForRead();
    return m_pstrValue ? *m_pstrValue : std::string();
}

std::string OxaProperty::GetDisplayName() const
{
    return m_pstrDisplayName ? *m_pstrDisplayName : GetName();
}

std::string OxaProperty::GetFullName() const
{
    if (m_pOwner == nullptr || m_pOwner->IsBeingDestroyed())
        return "(no container)." + GetName();
    return m_pOwner->GetName() + "." + GetName();
}

bool OxaProperty::GetRange(double& dLower, double& dUpper) const
{
    dLower = 0.0;
    dUpper = 1.0;
    return true;
}

bool OxaProperty::IsChanged() const
{
    return TestFlag(eFlagChanged);
}

void OxaProperty::SetComboLists(const std::vector<std::string>& vecTexts, const std::vector<int>& vecValues)
{
    if (m_pComboLists == nullptr)
        m_pComboLists = new SPropertyComboLists;
    m_pComboLists->m_vecTexts = vecTexts;
    m_pComboLists->m_vecValues = vecValues;
}

void OxaProperty::GetComboLists(std::vector<std::string>& vecTexts, std::vector<int>& vecValues) const
{
    if (m_nType != eTypeInteger || m_pComboLists == nullptr || m_pComboLists->m_vecTexts.empty())
        return;
    vecTexts = m_pComboLists->m_vecTexts;
    vecValues = m_pComboLists->m_vecValues;
}

bool OxaProperty::FindComboItem(const std::string& strText, int& nResult) const
{
    if (m_nType != eTypeInteger || m_pComboLists == nullptr)
        return false;
    const std::vector<std::string>& vecTexts = m_pComboLists->m_vecTexts;
    const std::vector<int>& vecValues = m_pComboLists->m_vecValues;
    for (size_t i = 0; i < vecTexts.size(); ++i)
    {
        if (vecTexts[i] != strText)
            continue;
        if (vecValues.empty())
            nResult = static_cast<int>(i);
        else if (i < vecValues.size())
            nResult = vecValues[i];
        else
            return false; // a text without a value
        return true;
    }
    return false;
}

std::string OxaProperty::GetValueText()
{
    const int nValue = GetClampedInt();
    if (m_pComboLists != nullptr)
    {
        const std::vector<std::string>& vecTexts = m_pComboLists->m_vecTexts;
        const std::vector<int>& vecValues = m_pComboLists->m_vecValues;
        std::string strText;
        if (!vecValues.empty())
        {
            auto it = std::find(vecValues.begin(), vecValues.end(), nValue);
            size_t nIndex = static_cast<size_t>(it - vecValues.begin());
            if (it != vecValues.end() && nIndex < vecTexts.size())
                strText = vecTexts[nIndex];
        }
        else if (nValue >= 0 && static_cast<size_t>(nValue) < vecTexts.size())
            strText = vecTexts[static_cast<size_t>(nValue)];
        if (!strText.empty())
            return strText;
    }
    return FormatThousands(nValue);
}

bool OxaProperty::SetInt(int nValue)
{
    if (static_cast<uint32_t>(nValue) != GetValueWord())
    {
        SetValueWord(static_cast<uint32_t>(nValue));
        NotifyOwner();
    }
    return true;
}

bool OxaProperty::SetColor(float fRed, float fGreen, float fBlue, float fAlpha)
{
    const uint32_t uiColor =
        ChannelByte(fRed) | (ChannelByte(fGreen) << 8) | (ChannelByte(fBlue) << 16) | (ChannelByte(fAlpha) << 24);
    if (uiColor != GetValueWord())
    {
        SetValueWord(uiColor);
        NotifyOwner();
    }
    return true;
}

void OxaProperty::SetClampedInt(int nValue)
{
    if (static_cast<uint32_t>(nValue) == GetValueWord())
        return;
    SetValueWord(static_cast<uint32_t>(ClampToIntegerRange(nValue)));
    NotifyOwner();
}

void OxaProperty::SetAsFloat(double dValue)
{
    if (dValue == static_cast<double>(std::bit_cast<float>(GetValueWord())))
        return;
    double dLimited = std::min(dValue, static_cast<double>(m_fMaximum));
    dLimited = std::max(dLimited, static_cast<double>(m_fMinimum));
    SetValueWord(std::bit_cast<uint32_t>(static_cast<float>(dLimited)));
    NotifyOwner();
}

void OxaProperty::SetString(const std::string& strValue)
{
    if (m_pstrValue == nullptr)
        m_pstrValue = new std::string(strValue);
    else
        *m_pstrValue = strValue;
    NotifyOwner();
}

void OxaProperty::SetEnabled(bool bEnabled)
{
    AssignFlag(eFlagEnabled, bEnabled);
}

void OxaProperty::SetClamp(int nMinimum, int nMaximum)
{
    if (m_nType != eTypeInteger)
        g_pSysApp->Print("<warning> Integer version of OxaProperty::SetClamp called on property [%s] of type [%s]\n",
                         GetFullName().c_str(), GetTypeCodeName(m_nType));
    m_fMinimum = static_cast<float>(nMinimum);
    m_fMaximum = static_cast<float>(nMaximum);
}

void OxaProperty::SetClamp(float fMinimum, float fMaximum)
{
    if (m_nType != eTypeReal)
        g_pSysApp->Print(
            "<warning> Double/float version of OxaProperty::SetClamp called on property [%s] of type [%s]\n",
            GetFullName().c_str(), GetTypeCodeName(m_nType));
    m_fMinimum = fMinimum;
    m_fMaximum = fMaximum;
}

void OxaProperty::SetDisplayName(const std::string& strDisplayName)
{
    if (m_pstrDisplayName == nullptr)
        m_pstrDisplayName = new std::string(strDisplayName);
    else
        *m_pstrDisplayName = strDisplayName;
}

void OxaProperty::PrepareForRead()
{
    SnapToComboItems();

    // Re-entrancy guard: a read made while this property is already being read further up the
    // call stack (from PropertiesChanged) only reads.
    if (m_uiFlags.fetch_or(eFlagReading, std::memory_order_acq_rel) & eFlagReading)
        return;
    // Inside a parallel region a read only reads: the change pass may rebuild or delete what other threads
    // are working on, so the caller brings its containers up to date before the region starts.
    OxaPropertyContainer* pOwner = m_pOwner;
    if (IsNotifying() && pOwner != nullptr && pOwner->IsDirty() && omp_get_level() == 0)
        pOwner->ApplyPendingChanges();
    AssignFlag(eFlagReading, false);
}

void OxaProperty::NotifyOwner()
{
    OxaPropertyContainer* pOwner = m_pOwner;
    if (pOwner == nullptr || pOwner->IsBeingDestroyed() || !IsNotifying())
        return;
    SetChanged(true);
    pOwner->NotifyPropertyChanged(pOwner->IsActionProperty(this) ? OxaPropertyContainer::eNotifyAction
                                                                 : OxaPropertyContainer::eNotifyChanged,
                                  this);
}

const char* OxaProperty::GetTypeCodeName(int nType)
{
    static const char* const s_aszNames[] = {"Uninitialized",
                                             "Unknown",
                                             "Boolean",
                                             "Integer",
                                             "Real",
                                             "Unknown",
                                             "String",
                                             "Filename",
                                             "Folder",
                                             "Color",
                                             "Interpolated Color",
                                             "Unknown",
                                             "Unknown",
                                             "Unknown",
                                             "Unknown",
                                             "Unknown",
                                             "Input Object",
                                             "Display Object",
                                             "Display System",
                                             "Manipulator Object",
                                             "Container Object"};
    if (nType < 0 || nType >= static_cast<int>(std::size(s_aszNames)))
        return "Unknown";
    return s_aszNames[nType];
}

// 1073741823 as a limit means "no limit"; a float limit cannot hold it and keeps 2^30 instead, so both count.
int OxaProperty::GetIntegerLowerLimit() const
{
    if (m_fMinimum == -FLT_MAX || m_fMinimum == -1073741823.0f)
        return -2147483647;
    const int nLimit = TruncateToInt(m_fMinimum);
    return nLimit == -1073741823 ? -2147483647 : nLimit;
}

int OxaProperty::GetIntegerUpperLimit() const
{
    if (m_fMaximum == FLT_MAX || m_fMaximum == 1073741823.0f)
        return 2147483647;
    const int nLimit = TruncateToInt(m_fMaximum);
    return nLimit == 1073741823 ? 2147483647 : nLimit;
}

int OxaProperty::ClampToIntegerRange(int64_t nValue) const
{
    // From above first, then from below: with minimum above maximum the minimum wins.
    nValue = std::min<int64_t>(nValue, GetIntegerUpperLimit());
    return static_cast<int>(std::max<int64_t>(nValue, GetIntegerLowerLimit()));
}

void OxaProperty::SnapToComboItems()
{
    if (m_nType != eTypeInteger || m_pComboLists == nullptr || m_pComboLists->m_vecTexts.empty())
        return;
    const std::vector<int>& vecValues = m_pComboLists->m_vecValues;
    const int nValue = static_cast<int>(GetValueWord());
    int nSnapped = nValue;
    if (!vecValues.empty())
    {
        if (std::find(vecValues.begin(), vecValues.end(), nValue) == vecValues.end())
            nSnapped = vecValues.front();
    }
    else
        nSnapped = std::clamp(nValue, 0, static_cast<int>(m_pComboLists->m_vecTexts.size()) - 1);
    if (nSnapped != nValue)
        SetValueWord(static_cast<uint32_t>(nSnapped)); // without notification
}
