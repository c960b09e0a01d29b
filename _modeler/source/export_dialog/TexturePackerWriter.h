#pragma once
// WriteTexturePacker: writes a new texture packer, its description (an XML file the export reads back) and its
// shader (the ".fx" function assembling the packed textures), side by side. Existing files are overwritten.
#include "mesh_tools/TexturePackingSources.h"

#include <string>
#include <vector>

struct STexturePackerFiles
{
        bool m_bWritten = false;          // both files were opened and written
        std::string m_strName;            // the packer's name: the description's base name
        std::string m_strDescriptionPath; // folder + entered name + ".xml"
};

// Whether a packer may be named so (the name trimmed of surrounding blanks): it becomes a file name in the
// user's packer folder, so it must not be empty, "." or "..", nor hold "/", "\", ":" or a control character.
bool IsUsableTexturePackerName(const std::string& strName);

// strFolder ends with a separator; strName is the name as entered, and the packer's name is what of it follows
// its last separator. Nothing is written when the description cannot be created; a description whose shader
// cannot be opened keeps only its header.
STexturePackerFiles WriteTexturePacker(const std::string& strFolder, const std::string& strName,
                                       const std::vector<STexturePackingTextureSetup>& vecTextures);
