#pragma once
// The entry kinds of the records that the game and runtime formats share, for CDataBufferView; written from
// the table layouts, not from the writers. The format tests build their file schemas from these.
#include "DataBufferView.h"

namespace GameRecordSchemas
{
DataBufferSchemaPtr TreeInfoItem();
DataBufferSchemaPtr TreeInfo();
DataBufferSchemaPtr CollisionObject();
DataBufferSchemaPtr MaterialMap();
DataBufferSchemaPtr MaterialSdk(); // name, billboard, maps
DataBufferSchemaPtr Material8();   // name, two-sided, billboard, maps
DataBufferSchemaPtr Material9();   // name, two-sided, flip backside normals, billboard, maps
DataBufferSchemaPtr WindCommonSdk();
DataBufferSchemaPtr WindCommon9();
DataBufferSchemaPtr WindBranch();
DataBufferSchemaPtr WindRipple();
DataBufferSchemaPtr WindConfigSdk();
DataBufferSchemaPtr WindConfig9();
DataBufferSchemaPtr BillboardInfo();
// The engine formats: a level (vertices of 140 or 144 bytes, indices, 16-byte draw records) and the files'
// top-level tables (gv 10 entries, gv9 21).
DataBufferSchemaPtr Lod8();
DataBufferSchemaPtr Lod9();
DataBufferSchemaPtr Engine8File();
DataBufferSchemaPtr Engine9File();
// The runtime-SDK format: a stream's description (name, stride, vertex count) and bytes (name, sized array), a
// level's information (streams, 16-byte draw records) and data (streams, sized index array), a packer
// attribute (type, count, normalize, stream, stream name, description) and the 41-entry top-level table.
DataBufferSchemaPtr SdkStreamInfo();
DataBufferSchemaPtr SdkStreamData();
DataBufferSchemaPtr SdkLodInfo();
DataBufferSchemaPtr SdkLodData();
DataBufferSchemaPtr SdkVertexAttribute();
DataBufferSchemaPtr SdkFile();
} // namespace GameRecordSchemas
