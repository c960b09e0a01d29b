#include "GameRecordSchemas.h"

namespace GameRecordSchemas
{
namespace K = DataBufferKinds;

namespace
{
const SDataBufferEntryKind c_sBool = K::Value(1);
const SDataBufferEntryKind c_sWord = K::Value(4);
const SDataBufferEntryKind c_sCurve = K::Vector(4);

std::vector<SDataBufferEntryKind> CommonEntries()
{
    // Two response times, three reserved zeros, then gust frequency, strength, duration and rise/fall.
    std::vector<SDataBufferEntryKind> vec = {c_sWord, c_sWord, K::Empty(), K::Empty(), K::Empty()};
    vec.insert(vec.end(), 7, c_sWord);
    return vec;
}

DataBufferSchemaPtr WindConfig(DataBufferSchemaPtr pCommon)
{
    std::vector<SDataBufferEntryKind> vec = {K::Table(pCommon), K::Table(WindBranch()), K::Table(WindBranch()),
                                             K::Table(WindBranch()), K::Table(WindRipple())};
    vec.insert(vec.end(), 5, K::Empty());
    vec.insert(vec.end(), 3, c_sWord);
    vec.insert(vec.end(), 2, K::Empty());
    vec.insert(vec.end(), 5, c_sBool);
    return K::Schema("windConfig", vec);
}
} // namespace

DataBufferSchemaPtr TreeInfoItem() { return K::Schema("treeInfoItem", {K::String(), K::String()}); }
DataBufferSchemaPtr TreeInfo()
{
    return K::Schema("treeInfo", {c_sWord, c_sWord, K::Empty(), K::Empty(), K::Empty(), K::TableArray(TreeInfoItem())});
}
DataBufferSchemaPtr CollisionObject()
{
    return K::Schema("collisionObject", {K::Value(12), K::Value(12), c_sWord, K::String()});
}
DataBufferSchemaPtr MaterialMap() { return K::Schema("materialMap", {c_sBool, K::String(), K::Value(16)}); }
DataBufferSchemaPtr MaterialSdk()
{
    return K::Schema("materialSdk", {K::String(), c_sBool, K::TableArray(MaterialMap())});
}
DataBufferSchemaPtr Material8()
{
    return K::Schema("material8", {K::String(), c_sBool, c_sBool, K::TableArray(MaterialMap())});
}
DataBufferSchemaPtr Material9()
{
    return K::Schema("material9", {K::String(), c_sBool, c_sBool, c_sBool, K::TableArray(MaterialMap())});
}
DataBufferSchemaPtr WindCommonSdk() { return K::Schema("windCommonSdk", CommonEntries()); }
DataBufferSchemaPtr WindCommon9()
{
    std::vector<SDataBufferEntryKind> vec = CommonEntries();
    vec.insert(vec.end(), {K::Empty(), K::Empty(), K::Empty(), c_sWord});
    return K::Schema("windCommon9", vec);
}
DataBufferSchemaPtr WindBranch()
{
    return K::Schema("windBranch", {c_sCurve, c_sCurve, c_sCurve, c_sCurve, c_sCurve, c_sWord});
}
DataBufferSchemaPtr WindRipple()
{
    return K::Schema("windRipple", {c_sCurve, c_sCurve, c_sCurve, c_sCurve, c_sWord, c_sWord});
}
DataBufferSchemaPtr WindConfigSdk() { return WindConfig(WindCommonSdk()); }
DataBufferSchemaPtr WindConfig9() { return WindConfig(WindCommon9()); }
DataBufferSchemaPtr BillboardInfo() { return K::Schema("billboardInfo", {c_sBool, c_sBool, c_sWord}); }
DataBufferSchemaPtr Lod8() { return K::Schema("lod8", {K::Vector(140), K::Vector(4), K::Vector(16)}); }
DataBufferSchemaPtr Lod9() { return K::Schema("lod9", {K::Vector(144), K::Vector(4), K::Vector(16)}); }
DataBufferSchemaPtr Engine8File()
{
    return K::Schema("gv", {c_sWord, c_sWord, c_sBool, K::TableArray(Lod8()), K::TableArray(CollisionObject()),
                            K::TableArray(Material8()), c_sWord, K::Value(1308), K::Vector(36), K::Table(TreeInfo())});
}
DataBufferSchemaPtr Engine9File()
{
    return K::Schema("gv9", {c_sWord,
                             c_sWord,
                             K::Value(24),
                             K::Table(TreeInfo()),
                             K::Empty(),
                             K::TableArray(Lod9()),
                             K::Table(BillboardInfo()),
                             K::TableArray(CollisionObject()),
                             K::Empty(),
                             K::Empty(),
                             K::TableArray(Material9()),
                             c_sWord,
                             K::String(),
                             K::Empty(),
                             K::Empty(),
                             K::Table(WindConfig9()),
                             K::Empty(),
                             K::Empty(),
                             K::Empty(),
                             K::Empty(),
                             K::Vector(36)});
}
DataBufferSchemaPtr SdkStreamInfo() { return K::Schema("sdkStreamInfo", {K::String(), c_sWord, c_sWord}); }
DataBufferSchemaPtr SdkStreamData() { return K::Schema("sdkStreamData", {K::String(), K::Array()}); }
DataBufferSchemaPtr SdkLodInfo() { return K::Schema("sdkLodInfo", {K::TableArray(SdkStreamInfo()), K::Vector(16)}); }
DataBufferSchemaPtr SdkLodData() { return K::Schema("sdkLodData", {K::TableArray(SdkStreamData()), K::Array()}); }
DataBufferSchemaPtr SdkVertexAttribute()
{
    return K::Schema("sdkVertexAttribute", {c_sWord, c_sWord, c_sBool, c_sWord, K::String(), K::String()});
}
DataBufferSchemaPtr SdkFile()
{
    std::vector<SDataBufferEntryKind> vec = {c_sWord,           c_sWord, K::String(), K::Value(24), K::Table(TreeInfo()),
                                             c_sWord,           K::TableArray(MaterialSdk())};
    vec.insert(vec.end(), 3, K::Empty()); // 8 to 10
    vec.push_back(K::Table(WindConfigSdk()));
    vec.insert(vec.end(), 4, K::Empty()); // 12 to 15
    vec.insert(vec.end(), {K::TableArray(CollisionObject()), K::Vector(40)});
    vec.insert(vec.end(), 3, K::Empty()); // 18 to 20
    vec.insert(vec.end(), {K::String(), K::String(), K::TableArray(SdkVertexAttribute()), K::String(), K::String(),
                           K::TableArray(SdkVertexAttribute()), K::String(), K::String(), K::Empty(), K::Empty(),
                           K::Table(BillboardInfo()), K::TableArray(SdkLodInfo())});
    vec.insert(vec.end(), 8, K::Empty()); // 33 to 40
    vec.push_back(K::TableArray(SdkLodData()));
    return K::Schema("gvsdk", vec);
}
} // namespace GameRecordSchemas
