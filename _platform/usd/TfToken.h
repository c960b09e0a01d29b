#pragma once
// The ground of the USD layer: names held as tokens, and the pattern of its static token tables. Our own small layer
// (Debian packages no USD library): only the names the exporters call are here, and its Save writes USD's text form.
#include <string>

class TfToken
{
    public:
        TfToken() = default;
        explicit TfToken(const std::string& strText) : m_strText(strText) {}
        explicit TfToken(const char* szText) : m_strText(szText ? szText : "") {}

        const std::string& GetString() const { return m_strText; }
        const char* GetText() const { return m_strText.c_str(); }
        bool IsEmpty() const { return m_strText.empty(); }

        bool operator==(const TfToken& other) const { return m_strText == other.m_strText; }
        bool operator!=(const TfToken& other) const { return m_strText != other.m_strText; }
        bool operator<(const TfToken& other) const { return m_strText < other.m_strText; }

    private:
        std::string m_strText;
};

// A table made on first use (UsdGeomTokens->vertex): safe to read from any static initialiser.
template <class T> class TfStaticData
{
    public:
        const T* operator->() const { return &Get(); }
        const T& operator*() const { return Get(); }

    private:
        static const T& Get()
        {
            static const T s_table;
            return s_table;
        }
};
