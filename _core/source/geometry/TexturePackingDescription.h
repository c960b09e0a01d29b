#pragma once
// The texture-packing description of a game export: which packed textures ("Texture0" ... "Texture15") a
// material becomes, each slot's file suffix, type and mip-generation hints, and the packing shader that fills
// them. Description files come from the user's folder too, so they are read as outside input: bounded in size,
// unknown elements and attributes ignored.
#include <array>
#include <string>

constexpr int c_nTexturePackingSlots = 16;
// A description or packing shader larger than this is refused unread.
constexpr size_t c_nTexturePackingFileLimit = 1u << 20;

struct STexturePackingSlot
{
        enum EType
        {
            eAuto = 0,    // a uniform slot becomes a colour, any other a file
            eColor,       // always a colour
            eTexture,     // always a file
            eFullTexture, // always a file
        };
        bool Present = false; // the description has the element and does not skip it
        std::string Suffix;
        EType Type = eAuto;
        bool RgbIsNormal = false;    // "MipGenerationFlag" "RgbIsNormal"
        bool AlphaIsOpacity = false; // "MipGenerationFlag" "AlphaIsOpacity"
};

struct STexturePackingDescription
{
        std::string Shader; // the packing shader's file name, beside the description
        bool ForceTextures = false;
        std::array<STexturePackingSlot, c_nTexturePackingSlots> Slots;
        // The highest present slot plus one: the number of records a packing fills.
        int SlotCount() const;
};

// Reads a description from its text. False (the description left default) unless the text is XML whose root
// element is exactly "GrovanithTexturePacker" and the text is within the size limit.
bool ReadTexturePackingDescription(const std::string& strText, STexturePackingDescription& sDescription);

// Finds the description of a packing: "<name>.xml" in the built-in folder, else in the user's folder (a
// "texture_packing" folder under strUserDataDir); the file's folder is handed back for its shader. A name that
// could leave the folder (a separator, "..") finds nothing. False when neither file is a valid description.
bool FindTexturePackingDescription(const std::string& strName, const std::string& strBuiltInDir,
                                   const std::string& strUserDataDir, STexturePackingDescription& sDescription,
                                   std::string& strFolder);

// Reads a text file of at most c_nTexturePackingFileLimit bytes; false when it is missing, unreadable or larger.
bool ReadTexturePackingFile(const std::string& strPath, std::string& strText);
