// The window properties of a tree window: created in a fixed order (the order of the model file), given their
// defaults through the setters, then their clamps.
#include "tree_window/TreeWindow.h"

#include "oxacommon/OxaProperty.h"

#include <bit>
#include <cfloat>
#include <sstream>

namespace
{
// The kind decides two things: the property type, through TypeOfKind, and the way
// CreateWindowProperties writes the default. A new kind needs a case in both switches.
enum EKind
{
    eBool,
    eInt,
    eReal,
    // Files and objects get no default: the default pass leaves them as AddProperty made them,
    // whatever the number in their row.
    eFile,
    eObject,
    eColorBytes,  // channels given as 0 to 255
    // Alpha 0.35 becomes 0.35 * 255 = 89.25 and is stored as 89. The reset button compares against
    // that same 89.
    eColorFloats, // channels given as 0 to 1, stored truncated
};

// A clamp takes two bounds, so this fills the upper one where only the lower matters. It suits
// real properties only: the clamp pass casts integer bounds to int, and FLT_MAX does not fit in
// one.
constexpr float c_fNoUpper = FLT_MAX;

// One row of the table that drives CreateWindowProperties. The rows are filled by position, so a
// field added in the middle shifts the values of all rows. The place of a row sets the creation
// order, and its id, which follows no order, sets where the pointer is kept.
struct SWindowPropertyDef
{
        // Index into m_vecProperties, and the number that the tooltip table and the hidden ranges
        // refer to. It must be unique: with a repeated id the later row would take over the slot,
        // and the earlier property would miss its default and its clamp.
        int m_nId;
        // Full name, with the groups separated by ':'. PropertiesChanged and the reset button look
        // properties up by this exact text, and IsPropertyVisible searches it for hidden groups,
        // so a renamed row needs the same change there.
        const char* m_szName;
        EKind m_eKind;
        // Used by the boolean, integer and real kinds only. Booleans and integers are cast to int,
        // so 1.0 stands for true or for the second combo item.
        double m_dDefault;
        // Red, green, blue and alpha, in the scale that the kind names; other kinds leave it at
        // {}.
        float m_afColor[4];
        // When false, the two bounds below are ignored and their zeros mean nothing.
        bool m_bClamp;
        float m_fMinimum;
        float m_fMaximum;
        // The position in the list is the value of the property, counted from 0: in
        // "None;Translate;Rotate;Scale" the default 1 is Translate. Moving an item therefore
        // changes the meaning of saved values and of the numbers tested in PropertiesChanged. Null
        // for properties without a list.
        const char* m_szItems; // combo items separated by ';'
};

// Properties without a clamp keep their type's creation range; the far plane's lower bound follows the near
// plane and is set apart.
const SWindowPropertyDef c_aWindowProperties[] = {
    {36, "Viewport:Layout", eInt, 0.0, {}, false, 0, 0, "One;Four;Two (over under);Two (side by side)"},
    {74, "Viewport:Camera FBX file", eFile, 0.0, {}, false, 0, 0, nullptr},
    {38, "Viewport:Grid lines color", eColorBytes, 0.0, {0.0f, 0.0f, 0.0f, 28.0f}, false, 0, 0, nullptr},
    {39, "Viewport:Label color", eColorFloats, 0.0, {1.0f, 1.0f, 1.0f, 0.35f}, false, 0, 0, nullptr},
    {40, "Viewport:Show labels", eInt, 1.0, {}, false, 0, 0, "Always;Only when multiple viewports are visible;Never"},
    {42, "Viewport:Show overlay", eBool, 1.0, {}, false, 0, 0, nullptr},
    {64, "Viewport:Report vertices", eBool, 0.0, {}, false, 0, 0, nullptr},
    {41, "Viewport:Show light", eBool, 1.0, {}, false, 0, 0, nullptr},
    {73, "Viewport:Show height", eBool, 1.0, {}, false, 0, 0, nullptr},
    {75, "Viewport:Show axis indicator", eBool, 1.0, {}, false, 0, 0, nullptr},
    {62, "Viewport:Show ground", eBool, 1.0, {}, false, 0, 0, nullptr},
    {44, "Viewport:Show grid", eBool, 1.0, {}, false, 0, 0, nullptr},
    {45, "Viewport:Grid:Line style", eInt, 0.0, {}, false, 0, 0, "Lines;Points;Crosshairs"},
    {46, "Viewport:Grid:Translation snap enabled", eBool, 0.0, {}, false, 0, 0, nullptr},
    {47, "Viewport:Grid:Translation snap spacing", eReal, 1.0, {}, true, 0.0001, c_fNoUpper, nullptr},
    {48, "Viewport:Grid spacing", eInt, 10.0, {}, true, 1.0, 1073741823.0, nullptr},
    {49, "Viewport:Grid:Rotation snap enabled", eBool, 0.0, {}, false, 0, 0, nullptr},
    {50, "Viewport:Grid:Rotation snap units", eReal, 5.0, {}, true, 0.0001, c_fNoUpper, nullptr},
    {51, "Viewport:Grid:Scale snap enabled", eBool, 0.0, {}, false, 0, 0, nullptr},
    {52, "Viewport:Grid:Scale snap units", eReal, 0.1, {}, true, 0.0001, c_fNoUpper, nullptr},
    {53, "Viewport:Grid:Apply changes to all projections", eBool, 1.0, {}, false, 0, 0, nullptr},
    {43, "Viewport:Reset to defaults", eBool, 0.0, {}, false, 0, 0, nullptr},
    {93, "Viewport:Lightmap view %", eReal, 0.3, {}, true, 0.0, 1.0, nullptr},
    {77,
     "Viewport:Background:Style",
     eInt,
     0.0,
     {},
     false,
     0,
     0,
     "Ambient light;Solid color;Full frame image;Letterboxed image;Stretched image;Spherical panorama"},
    {37, "Viewport:Background:Color", eColorBytes, 0.0, {111.0f, 126.0f, 142.0f, 255.0f}, false, 0, 0, nullptr},
    {76, "Viewport:Background:Image", eFile, 0.0, {}, false, 0, 0, nullptr},
    {98, "Viewport:Background:Panorama Adjustments:Brightness", eReal, 0.0, {}, true, -1.0, 1.0, nullptr},
    {99, "Viewport:Background:Panorama Adjustments:Contrast", eReal, 0.0, {}, true, -1.0, 1.0, nullptr},
    {100, "Viewport:Background:Panorama Adjustments:Rotation", eReal, 0.0, {}, false, 0, 0, nullptr},
    {3, "General Rendering:Frustum culling", eBool, 1.0, {}, false, 0, 0, nullptr},
    {4, "General Rendering:Level of detail", eBool, 1.0, {}, false, 0, 0, nullptr},
    {5, "General Rendering:Initialize", eInt, 0.0, {}, false, 0, 0, "Common render states;No render states"},
    {7, "General Rendering:Render States:Lighting", eBool, 1.0, {}, false, 0, 0, nullptr},
    {24,
     "General Rendering:Transparency",
     eInt,
     0.0,
     {},
     false,
     0,
     0,
     "Best available (A2C if possible);Alpha test only;Blending only;Alpha test and blending;None"},
    {23, "General Rendering:Alpha test value", eReal, 0.333, {}, false, 0, 0, nullptr},
    {6, "General Rendering:Anisotropic filtering", eInt, 4.0, {}, false, 0, 0, "None;x2;x4;x8;x16"},
    {63, "General Rendering:Conserve graphics card memory", eBool, 0.0, {}, false, 0, 0, nullptr},
    {14, "General Rendering:Render States:Wireframe", eBool, 0.0, {}, false, 0, 0, nullptr},
    {15, "General Rendering:Render States:Texture mapping", eBool, 1.0, {}, false, 0, 0, nullptr},
    {17, "General Rendering:Render States:Backface culling", eBool, 0.0, {}, false, 0, 0, nullptr},
    {18, "General Rendering:Render States:Line width", eReal, 1.0, {}, true, 0.0001, c_fNoUpper, nullptr},
    {19, "General Rendering:Render States:Line smooth", eBool, 1.0, {}, false, 0, 0, nullptr},
    {20, "General Rendering:Render States:Point size", eReal, 3.0, {}, true, 0.0001, c_fNoUpper, nullptr},
    {21, "General Rendering:Render States:Point smooth", eBool, 1.0, {}, false, 0, 0, nullptr},
    {22, "General Rendering:Render States:Alpha test", eBool, 1.0, {}, false, 0, 0, nullptr},
    {16, "General Rendering:Render States:Blending", eBool, 1.0, {}, false, 0, 0, nullptr},
    {0, "General Rendering:3D icons", eInt, 2.0, {}, false, 0, 0, "None;Selected only;All"},
    {1, "General Rendering:3D icon scale", eReal, 2.0, {}, true, 0.0001, c_fNoUpper, nullptr},
    {2, "General Rendering:Normals scale", eReal, 1.0, {}, false, 0, 0, nullptr},
    {25, "Manipulator:Mode", eInt, 1.0, {}, false, 0, 0, "None;Translate;Rotate;Scale"},
    {26, "Manipulator:Coordinate system", eInt, 0.0, {}, false, 0, 0, "Global;Parent;Local"},
    {27, "Manipulator:Show text", eBool, 0.0, {}, false, 0, 0, nullptr},
    {28, "Manipulator:Smooth lines", eBool, 1.0, {}, false, 0, 0, nullptr},
    {29, "Manipulator:Size scale", eReal, 1.0, {}, true, 0.05, c_fNoUpper, nullptr},
    {30, "Frustum:Automatic clipping planes", eBool, 1.0, {}, false, 0, 0, nullptr},
    {31, "Frustum:Update automatic planes now", eBool, 0.0, {}, false, 0, 0, nullptr},
    {34, "Frustum:Near clipping plane scale", eReal, 1.0, {}, true, 0.0001, c_fNoUpper, nullptr},
    {35, "Frustum:Far clipping plane scale", eReal, 1.0, {}, true, 0.0001, c_fNoUpper, nullptr},
    {32, "Frustum:Manual near clipping plane", eReal, 0.1, {}, true, 0.0001, c_fNoUpper, nullptr},
    {33, "Frustum:Manual far clipping plane", eReal, 100.0, {}, false, 0, 0, nullptr},
    {78, "Frustum:Fog start", eReal, 0.5, {}, true, -1.0, 1.0, nullptr},
    {79, "Frustum:Fog exponent", eReal, 1.0, {}, true, 0.0, c_fNoUpper, nullptr},
    {54, "Hover:Object", eObject, 0.0, {}, false, 0, 0, nullptr},
    {55, "Hover:X", eInt, 0.0, {}, false, 0, 0, nullptr},
    {56, "Hover:Y", eInt, 0.0, {}, false, 0, 0, nullptr},
    {57, "Hover:X percent", eReal, 0.0, {}, false, 0, 0, nullptr},
    {58, "Hover:Y percent", eReal, 0.0, {}, false, 0, 0, nullptr},
    {80, "Screenshot Safe Frame:Show", eBool, 0.0, {}, false, 0, 0, nullptr},
    {81, "Screenshot Safe Frame:Width", eInt, 1024.0, {}, true, 16.0, 4096.0, nullptr},
    {82, "Screenshot Safe Frame:Height", eInt, 1024.0, {}, true, 16.0, 4096.0, nullptr},
    {59, "Miscellaneous:Print scene graph", eBool, 0.0, {}, false, 0, 0, nullptr},
    {60, "Miscellaneous:Zoom selected bias", eReal, 1.0, {}, true, 0.0001, c_fNoUpper, nullptr},
    {61, "Miscellaneous:Check for OpenGL errors on each object", eBool, 0.0, {}, false, 0, 0, nullptr},
    {83, "Screenshot Assist:Enabled", eBool, 0.0, {}, false, 0, 0, nullptr},
    {84, "Screenshot Assist:Seed", eInt, 42.0, {}, false, 0, 0, nullptr},
    {85, "Screenshot Assist:Variations:Hue", eReal, 0.0, {}, true, -1.0, 1.0, nullptr},
    {86, "Screenshot Assist:Variations:Saturation", eReal, 0.0, {}, true, -1.0, 1.0, nullptr},
    {87, "Screenshot Assist:Variations:Value", eReal, 0.0, {}, true, -1.0, 1.0, nullptr},
    {88, "Screenshot Assist:Variations:Chance", eReal, 1.0, {}, true, 0.0, 1.0, nullptr},
    {89, "Screenshot Assist:Boosts:Hue", eReal, 0.0, {}, true, -1.0, 1.0, nullptr},
    {90, "Screenshot Assist:Boosts:Saturation", eReal, 0.0, {}, true, -1.0, 1.0, nullptr},
    {91, "Screenshot Assist:Boosts:Value", eReal, 0.0, {}, true, -1.0, 1.0, nullptr},
    {92, "Screenshot Assist:Boosts:Normal", eReal, 0.0, {}, true, -1.0, 1.0, nullptr},
    {65, "User Shader Constant 1:X", eReal, 1.0, {}, false, 0, 0, nullptr},
    {66, "User Shader Constant 1:Y", eReal, 0.0, {}, false, 0, 0, nullptr},
    {67, "User Shader Constant 1:Z", eReal, 0.0, {}, false, 0, 0, nullptr},
    {68, "User Shader Constant 1:W", eReal, 0.0, {}, false, 0, 0, nullptr},
    {69, "User Shader Constant 2:X", eReal, 0.0, {}, false, 0, 0, nullptr},
    {70, "User Shader Constant 2:Y", eReal, 0.0, {}, false, 0, 0, nullptr},
    {71, "User Shader Constant 2:Z", eReal, 0.0, {}, false, 0, 0, nullptr},
    {72, "User Shader Constant 2:W", eReal, 0.0, {}, false, 0, 0, nullptr},
    {94, "Sequence Camera:Left X", eReal, 0.0, {}, false, 0, 0, nullptr},
    {95, "Sequence Camera:Left Y", eReal, 0.0, {}, false, 0, 0, nullptr},
    {96, "Sequence Camera:Right X", eReal, 0.0, {}, false, 0, 0, nullptr},
    {97, "Sequence Camera:Right Y", eReal, 0.0, {}, false, 0, 0, nullptr},
    {101, "Capture Camera:Style", eInt, 0.0, {}, false, 0, 0, "Disabled;Interactive;Sequence render"},
    {102, "Capture Camera:Left X", eReal, 0.0, {}, false, 0, 0, nullptr},
    {103, "Capture Camera:Left Y", eReal, 0.0, {}, false, 0, 0, nullptr},
    {104, "Capture Camera:Middle X", eReal, 0.0, {}, false, 0, 0, nullptr},
    {105, "Capture Camera:Middle Y", eReal, 0.0, {}, false, 0, 0, nullptr},
    {106, "Capture Camera:Light azimuth", eReal, 0.0, {}, false, 0, 0, nullptr},
    {107, "Capture Camera:Light pitch", eReal, 0.0, {}, false, 0, 0, nullptr},
    {108, "Force debug:Enabled", eBool, 0.0, {}, false, 0, 0, nullptr},
};

// "Lines;Points;Crosshairs" gives three items numbered 0 to 2. An empty item between two
// separators is kept, so the numbers after it hold, while a single separator at the very end adds
// no item. The text must not be null; the caller tests for that.
std::vector<std::string> SplitItems(const char* szItems)
{
    std::vector<std::string> vecItems;
    std::stringstream stream(szItems);
    // The last item has no separator after it; getline still returns it at the end of the text and
    // fails only on the next try.
    for (std::string strItem; std::getline(stream, strItem, ';');)
        vecItems.push_back(strItem);
    return vecItems;
}

// Maps the table's kind to the property type handed to AddProperty.
int TypeOfKind(EKind eKind)
{
    switch (eKind)
    {
    case eBool:
        return OxaProperty::eTypeBoolean;
    case eInt:
        return OxaProperty::eTypeInteger;
    case eReal:
        return OxaProperty::eTypeReal;
    case eFile:
        return OxaProperty::eTypeFilename;
    case eObject:
        return OxaProperty::eTypeDisplayObject;
    // A colour is stored in the same way whichever scale its default is written in, so the two
    // kinds part ways only in the default pass.
    case eColorBytes:
    case eColorFloats:
        return OxaProperty::eTypeColor;
    }
    // Reached only by a value outside the enumeration, since each kind returns above.
    return OxaProperty::eTypeUninitialized;
}
} // namespace

// Three passes over the same table: create the properties, write the defaults, set the clamps. The
// far plane's bound is computed from the near plane's value, so it has to come after the default
// pass. m_vecProperties is indexed directly by id, so it must accept ids up to 108 before this
// runs.
void CTreeWindow::CreateWindowProperties()
{
    for (const SWindowPropertyDef& def : c_aWindowProperties)
    {
        OxaProperty* pProperty = AddProperty(def.m_szName, TypeOfKind(def.m_eKind), true);
        // A null result is stored too; the later passes test for it and skip the row, so one
        // failed property does not stop the rest.
        m_vecProperties[def.m_nId] = pProperty;
        if (pProperty != nullptr && def.m_szItems != nullptr)
            pProperty->SetComboLists(SplitItems(def.m_szItems), {});
    }

    // A pass of its own, so that the complete set of properties exists before the first setter is
    // called.
    for (const SWindowPropertyDef& def : c_aWindowProperties)
    {
        OxaProperty* pProperty = m_vecProperties[def.m_nId];
        if (pProperty == nullptr)
            continue;
        switch (def.m_eKind)
        {
        case eBool:
        case eInt:
            // Booleans go through the integer setter as 0 or 1.
            pProperty->SetInt(static_cast<int>(def.m_dDefault));
            break;
        case eReal:
            pProperty->SetAsFloat(def.m_dDefault);
            break;
        // Example with red 111: (111 + 0.5) / 255 times 255 is 111.5, which truncates to 111.
        // Without the half, rounding in the division could leave a value just under 111 and store
        // 110.
        case eColorBytes:
            // Half a step up, so that truncation gives back the byte.
            pProperty->SetColor((def.m_afColor[0] + 0.5f) / 255.0f, (def.m_afColor[1] + 0.5f) / 255.0f,
                                (def.m_afColor[2] + 0.5f) / 255.0f, (def.m_afColor[3] + 0.5f) / 255.0f);
            break;
        case eColorFloats:
            pProperty->SetColor(def.m_afColor[0], def.m_afColor[1], def.m_afColor[2], def.m_afColor[3]);
            break;
        // Listed so that the switch names each kind.
        case eFile:
        case eObject:
            break;
        }
    }

    // Runs after the defaults, so these are written while the properties still have the range they
    // were created with. A default in the table should therefore lie inside its own bounds, as
    // 1024 does within 16 to 4096.
    for (const SWindowPropertyDef& def : c_aWindowProperties)
    {
        OxaProperty* pProperty = m_vecProperties[def.m_nId];
        if (pProperty == nullptr || !def.m_bClamp)
            continue;
        // The table keeps bounds as float for both kinds; integer properties get them converted
        // back, so 16.0 and 4096.0 become 16 and 4096.
        if (def.m_eKind == eInt)
            pProperty->SetClamp(static_cast<int>(def.m_fMinimum), static_cast<int>(def.m_fMaximum));
        else
            pProperty->SetClamp(def.m_fMinimum, def.m_fMaximum);
    }
    // A new window's far plane can never be set nearer than its near plane; later changes of the near plane
    // leave this bound as it is.
    if (OxaProperty* pFar = m_vecProperties[WP_MANUAL_FAR_PLANE]; pFar != nullptr)
    {
        // GetValueWord gives the stored 32 bits, which bit_cast reads as a float without
        // converting the number. With the default near plane of 0.1 the far plane's lower bound
        // becomes 0.1001; the small step keeps the two planes from coinciding. If the near plane
        // is missing, its table default of 0.1 stands in.
        const OxaProperty* pNear = m_vecProperties[WP_MANUAL_NEAR_PLANE];
        const float fNear = pNear != nullptr ? std::bit_cast<float>(pNear->GetValueWord()) : 0.1f;
        pFar->SetClamp(fNear + 0.0001f, FLT_MAX);
    }

    // Counts through the ids, so it relies on the hover properties being numbered without a gap;
    // in the table they are 54 to 58. They report the pointer's position and the object under it,
    // so the user is not meant to edit them.
    for (int nId = WP_HOVER_OBJECT; nId <= WP_HOVER_Y_PERCENT; ++nId)
        if (m_vecProperties[nId] != nullptr)
            m_vecProperties[nId]->SetReadOnly(true);
}
