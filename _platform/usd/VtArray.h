#pragma once
// The layer's arrays and dictionaries. A VtArray owns its elements outright: copies share nothing, so a parallel loop
// may write the elements of an array sized beforehand, each iteration its own, without any copy being made behind
// it. A VtDictionary maps keys to texts (the custom layer data), sorted by key as the file lists them.
#include "usd/GfMatrix.h"
#include "usd/GfVec.h"
#include "usd/TfToken.h"

#include <map>
#include <string>
#include <vector>

template <class T> class VtArray : public std::vector<T>
{
    public:
        using std::vector<T>::vector;
        VtArray() = default;
        const T* cdata() const { return this->data(); }
};

using VtIntArray = VtArray<int>;
using VtFloatArray = VtArray<float>;
using VtVec2fArray = VtArray<GfVec2f>;
using VtVec3fArray = VtArray<GfVec3f>;
using VtVec4fArray = VtArray<GfVec4f>;
using VtStringArray = VtArray<std::string>;
using VtTokenArray = VtArray<TfToken>;
using VtMatrix4dArray = VtArray<GfMatrix4d>;
using VtQuathArray = VtArray<GfQuath>;

using VtDictionary = std::map<std::string, std::string>;
