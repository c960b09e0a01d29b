#pragma once
// OxaProperty: one named, typed value of a property container, with clamp range, optional combo
// items (Integer), display name and change flags. Scalars share one 32-bit value word that is never
// converted between types (Integer/Boolean: int, Real: float, Color: red | green << 8 | blue << 16 |
// alpha << 24). Setters store and notify the owner (lazily: the owner becomes dirty); every getter
// first applies the owner's pending changes (PrepareForRead). Written on the GUI thread; OpenMP
// workers may read once the owner's changes were applied.
#include "oxacommon/OxaBase.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class OxaPropertyContainer;
struct SNodePropertyValue;
struct SPropertyComboLists;

// A float truncated towards zero and saturated to the int range (NaN gives 0), so that no value makes the
// conversion undefined: clamp limits and values typed as floats but stored as integers.
int TruncateToInt(float fValue);

class OxaProperty : public OxaBase
{
    public:
        // Type codes. Any code not named here has no behaviour of its own.
        enum EType : int
        {
            eTypeUninitialized = 0,
            eTypeBoolean = 2,
            eTypeInteger = 3,
            eTypeReal = 4,
            eTypeString = 6,
            eTypeFilename = 7,
            eTypeFolder = 8,
            eTypeColor = 9,
            eTypeInterpolatedColor = 10, // asked of AddProperty; the property itself is a Color
            eTypeInputObject = 16,
            eTypeDisplayObject = 17,
            eTypeDisplaySystem = 18,
            eTypeManipulatorObject = 19,
            eTypeContainerObject = 20,
            eTypeSpline = 22,  // made by the application services' CreateProperty
            eTypeUvPatch = 23, // likewise
        };

        // A property of the type with the creation defaults: value 0 (opaque white for Color), clamp
        // range 0..1 for Boolean and -FLT_MAX..FLT_MAX otherwise, enabled, notifying and changed.
        explicit OxaProperty(int nType = eTypeUninitialized, bool bSaved = false);
        ~OxaProperty() override;

        // Carries a value over to another property: type, owner, value word, changed and enabled flags
        // and the combo lists; a non-empty display name of the source. Keeps the target's name, clamp
        // range, string value and other flags.
        OxaProperty& operator=(const OxaProperty& other);

        // Refuses (false) a name that another property of the owner has; see OxaBase.
        bool SetName(const std::string& strName) override;

        // Getters (each applies the owner's pending changes first).
        virtual double GetFloat(); // the float, limited to [minimum, maximum]
        virtual int GetInt();      // the integer, unclamped
        int GetClampedInt();       // the integer limited to the integer range of the clamp limits
        // A wide integer limited to that range: the upper limit first, then the lower one, so the lower wins when
        // they cross. A limit of FLT_MAX or 2^30 (the float nearest to 1073741823) is 2147483647, likewise below.
        int ClampToIntegerRange(int64_t nValue) const;
        bool GetClampedBool();
        // The stored integer limited like GetClampedInt, but without applying pending changes or snapping onto
        // the combo items: what a check of a choice against a new option list must see.
        int GetStoredClampedInt() const;
        std::string GetString();                    // empty when no string was ever stored
        virtual std::string GetDisplayName() const; // the display name when one is stored, else GetName
        std::string GetFullName() const;            // "<owner name>.<name>", or "(no container).<name>"
        virtual bool GetRange(double& dLower, double& dUpper) const; // writes 0 and 1; true
        virtual bool IsChanged() const;
        virtual bool IsExtendedProperty() const { return false; }
        virtual bool IsMultiProperty() const { return false; }
        virtual bool IsSplineProperty() const { return false; }

        // Combo items of Integer properties: item texts and, optionally, item values (without values the
        // integer is an index into the texts).
        void SetComboLists(const std::vector<std::string>& vecTexts, const std::vector<int>& vecValues);
        void GetComboLists(std::vector<std::string>& vecTexts, std::vector<int>& vecValues) const;
        // The index (or the value, when there are values) of the first item with exactly this text.
        bool FindComboItem(const std::string& strText, int& nResult) const;
        // The item text of the clamped integer, or the integer with thousands separators.
        std::string GetValueText();

        // Setters: store, then notify the owner (see NotifyOwner).
        virtual bool SetInt(int nValue); // only when it differs; unclamped; always true
        // Channels in [0, 1], each scaled by 255, truncated and limited to [0, 255]; always true.
        virtual bool SetColor(float fRed, float fGreen, float fBlue, float fAlpha);
        void SetClampedInt(int nValue);
        void SetAsFloat(double dValue);
        void SetString(const std::string& strValue); // notifies even when the text is unchanged
        virtual void SetEnabled(bool bEnabled);      // no notification
        // Clamp limits; the Integer version warns on a non-Integer property, the float version on a
        // non-Real one, and both store the limits all the same.
        void SetClamp(int nMinimum, int nMaximum);
        void SetClamp(float fMinimum, float fMaximum);
        void SetClamp(double dMinimum, double dMaximum) // spares callers an ambiguous call with doubles
        {
            SetClamp(static_cast<float>(dMinimum), static_cast<float>(dMaximum));
        }
        void SetDisplayName(const std::string& strDisplayName);

        // Applies pending combo snapping and the owner's pending changes; called by every getter and by
        // code that reads the value word directly.
        void PrepareForRead();

        // The raw value word and string, with no snapping, clamping or notification.
        uint32_t GetValueWord() const { return m_uiValue.load(std::memory_order_relaxed); }
        void SetValueWord(uint32_t uiValue) { m_uiValue.store(uiValue, std::memory_order_relaxed); }

        int GetType() const { return m_nType; }
        OxaPropertyContainer* GetOwner() const { return m_pOwner; }
        void SetOwner(OxaPropertyContainer* pOwner) { m_pOwner = pOwner; }
        float GetMinimum() const { return m_fMinimum; }
        float GetMaximum() const { return m_fMaximum; }

        bool IsEnabled() const { return TestFlag(eFlagEnabled); }
        bool IsNotifying() const { return TestFlag(eFlagNotifies); }
        void SetNotifying(bool bNotifies) { AssignFlag(eFlagNotifies, bNotifies); }
        void SetChanged(bool bChanged) { AssignFlag(eFlagChanged, bChanged); }
        bool IsSaved() const { return TestFlag(eFlagSaved); }
        void SetSaved(bool bSaved) { AssignFlag(eFlagSaved, bSaved); }
        bool IsMultiPropertyChild() const { return TestFlag(eFlagMultiPropertyChild); }
        void SetMultiPropertyChild(bool bChild) { AssignFlag(eFlagMultiPropertyChild, bChild); }
        bool IsInterpolatedColor() const { return TestFlag(eFlagInterpolatedColor); }
        // Shown but not editable in the property pane; code and the model-file reader still set the value.
        bool IsReadOnly() const { return TestFlag(eFlagReadOnly); }
        void SetReadOnly(bool bReadOnly) { AssignFlag(eFlagReadOnly, bReadOnly); }

        // A node's own copy of a template property mirrors one of the node's value slots: the slot it mirrors
        // and the type code of the record it was built from. Null and 0 for ordinary properties.
        void SetNodeValueLink(SNodePropertyValue* pSlot, int nRecordType)
        {
            m_pNodeValueSlot = pSlot;
            m_nRecordType = nRecordType;
        }
        SNodePropertyValue* GetNodeValueSlot() const { return m_pNodeValueSlot; }
        int GetRecordType() const { return m_nRecordType; }

        // The name of a type code as warnings print it ("Boolean", "Integer", ..., "Unknown").
        static const char* GetTypeCodeName(int nType);

    protected:
        enum EFlag : uint16_t
        {
            eFlagEnabled = 1 << 0,
            eFlagNotifies = 1 << 1,
            eFlagChanged = 1 << 2,
            eFlagReading = 1 << 3,
            eFlagSaved = 1 << 4,
            eFlagMultiPropertyChild = 1 << 5,
            eFlagInterpolatedColor = 1 << 6,
            eFlagReadOnly = 1 << 7,
        };
        bool TestFlag(EFlag eFlag) const { return (m_uiFlags.load(std::memory_order_relaxed) & eFlag) != 0; }
        void AssignFlag(EFlag eFlag, bool bSet)
        {
            if (bSet)
                m_uiFlags.fetch_or(eFlag, std::memory_order_relaxed);
            else
                m_uiFlags.fetch_and(static_cast<uint16_t>(~eFlag), std::memory_order_relaxed);
        }

        // After a store: when the owner exists, is not being destroyed and this property notifies, sets
        // the changed flag and tells the owner (mode 4 for an action property, else mode 1).
        void NotifyOwner();

    private:
        int GetIntegerLowerLimit() const;
        int GetIntegerUpperLimit() const;
        void SnapToComboItems();

        std::atomic<uint32_t> m_uiValue{0};           // read by OpenMP workers
        SPropertyComboLists* m_pComboLists = nullptr; // owned
        OxaPropertyContainer* m_pOwner = nullptr;
        float m_fMinimum;
        float m_fMaximum;
        int m_nType;
        std::string* m_pstrDisplayName = nullptr; // owned
        std::string* m_pstrValue = nullptr;       // owned; created on first store
        std::atomic<uint16_t> m_uiFlags{0};       // read by OpenMP workers
        SNodePropertyValue* m_pNodeValueSlot = nullptr;
        int m_nRecordType = 0;
};
