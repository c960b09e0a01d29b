#pragma once
// Paths of the layer. A path text names a prim: "/" alone (the root) or "/" followed by prim names joined by "/".
// A prim name follows USD's identifier rule: a letter or "_" first, then letters, digits and "_", where letters and
// digits may be any Unicode ones encoded as UTF-8 (so "/Bäume" is a path). A full stop, a blank, a bracket, a colon,
// a leading digit, an empty name or a relative path make the text invalid: such a text gives the empty path and
// posts one warning. Property paths ("/Mesh.primvars:st") are made by AppendProperty only.
#include "usd/TfToken.h"

#include <string>
#include <vector>

class SdfPath
{
    public:
        SdfPath() = default;
        explicit SdfPath(const std::string& strPath);

        static bool IsValidPathString(const std::string& strPath, std::string* pErrorMessage = nullptr);
        // One name: the identifier rule above.
        static bool IsValidIdentifier(const std::string& strName);
        // Identifiers joined by ":" ("primvars:st:indices"), the rule of property names.
        static bool IsValidNamespacedIdentifier(const std::string& strName);
        static const SdfPath& AbsoluteRootPath();

        bool IsEmpty() const { return m_strPath.empty(); }
        bool IsAbsoluteRootPath() const { return m_strPath == "/"; }
        bool IsPropertyPath() const;
        const std::string& GetString() const { return m_strPath; }
        const char* GetText() const { return m_strPath.c_str(); }

        // The last prim name (or the property name of a property path); empty for the root and the empty path.
        std::string GetName() const;
        // The parent prim's path (the prim's of a property path); empty for the root and the empty path.
        SdfPath GetParentPath() const;
        // The path of a property of this prim; empty unless this is a prim path other than the root and the name
        // is a namespaced identifier.
        SdfPath AppendProperty(const TfToken& name) const;

        bool operator==(const SdfPath& other) const { return m_strPath == other.m_strPath; }
        bool operator!=(const SdfPath& other) const { return m_strPath != other.m_strPath; }
        bool operator<(const SdfPath& other) const { return m_strPath < other.m_strPath; }

    private:
        struct SUnchecked
        {
        };
        SdfPath(std::string strPath, SUnchecked) : m_strPath(std::move(strPath)) {}

        std::string m_strPath;
};

using SdfPathVector = std::vector<SdfPath>;
