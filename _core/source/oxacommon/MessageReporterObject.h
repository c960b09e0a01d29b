#pragma once
// The polymorphic root of everything a structured message can name (scene objects and asset records).
// Message collectors keep reporters through this type; readers find out what a reporter is by dynamic casts.

struct SMessageReporterObject
{
        virtual ~SMessageReporterObject() = default;
};
