// How the tree window presents its own settings to the property pane and the view: the tooltip of each window
// property, the file filter of the background image, which window properties the pane shows, and the colour the
// view is cleared to. Window properties are recognised by their place in m_vecProperties.
#include "tree_window/TreeWindow.h"

#include "oxacommon/OxaProperty.h"

#include <cstdint>
#include <utility>

namespace
{
// The window properties that have a tooltip of their own, by id.
const std::pair<int, const char*> c_aTooltips[] = {
    {0, "Determines when 3D icons are rendered"},
    {1, "Scales the size of all 3D icons"},
    {3, "Enables optimizations based on visibility"},
    {4, "Enables Level-of-Detail optimizations for those objects that use it"},
    {5, "Controls which render states are reset per frame"},
    {7, "Enables lighting"},
    {14, "Enables wireframe (lines only) rendering"},
    {15, "Enables texture mapping"},
    {16, "Enables blending (a must for transparency)"},
    {17, "Enables rendering optimizations based on polygon visibility"},
    {18, "Controls the width of lines"},
    {19, "Enables anti-aliasing for lines"},
    {20, "Controls the size of points"},
    {21, "Enables anti-aliasing for points"},
    {22, "Enables alpha testing"},
    {23, "Sets the value used for the alpha test"},
    {25, "Sets the type of mouse-controlled manipulation currently in use"},
    {26, "Sets the coordinate system used for mouse-controlled manipulation"},
    {27, "Enables text displaying transformation information on the manipulator"},
    {28, "Enables anti-aliasing of manipulator lines"},
    {29, "Controls the size of the manipulator"},
    {30, "Determines how near and far clipping planes are computed"},
    {31, "Resets the automatic near and far clipping planes based on current scene extents"},
    {32, "User controlled near clipping plane value"},
    {33, "User controlled far clipping plane value"},
    {34, "Multiplier used on the automatically computed near clipping plane (should stay near 1.0 for most scenes)"},
    {35, "Multiplier used on the automatically computed far clipping plane (should stay near 1.0 for most scenes)"},
    {36, "Determines the number of viewports visible"},
    {37, "Sets the background color"},
    {38, "Sets the grid color"},
    {39, "Sets the color of the viewport labels"},
    {40, "Controls when viewports are labelled"},
    {44, "Enables the rendering of grid lines"},
    {45, "Sets the style used for the grid"},
    {46, "Enables translation snapping"},
    {47, "Smallest unit of movement when snapping is enabled"},
    {48, "Number of snap units between each grid line"},
    {49, "Enables rotation snapping"},
    {50, "Smallest degrees of rotation when snap is enabled"},
    {51, "Enables scale snapping"},
    {52, "Smallest amount of scaling when snap is enabled"},
    {53, "When enabled, changes go to all viewports -- not just the active one"},
    {54, "The object under the pointer"},
    {55, "The X coordinate of the pointer relative to the window (measured in pixels)"},
    {56, "The Y coordinate of the pointer relative to the window (measured in )"},
    {57, "The X coordinate of the pointer relative to the window (a percentage in the range [0.0, 1.0])"},
    {58, "The Y coordinate of the pointer relative to the window (a percentage in the range [0.0, 1.0])"},
    {59, "Prints the scene graph to the console each frame"},
    {60, "Scales how far away cameras are placed from target objects during zoom operations"},
    {61, "Enables OpenGL error checking per object (incurring a performance penalty)"},
};

// Window properties the pane leaves out although their names pass the name test: they are reached through the
// window's own commands, menus and tool bar instead.
bool IsHiddenWindowPropertyId(int nId)
{
    // Both ends belong to the range, so a single id is written twice, as in {7, 7}. The gaps are
    // the ids that stay visible: 48 lies between {39, 47} and {49, 60}, so "Viewport:Grid spacing"
    // is shown while its neighbours 47 and 49 are not. A new window property is visible by default
    // until its id is added here.
    const std::pair<int, int> c_aRanges[] = {{0, 0},   {3, 5},   {7, 7},   {14, 24},  {27, 28}, {30, 33},
                                             {39, 47}, {49, 60}, {62, 64}, {69, 75},  {94, 97}, {101, 108}};
    for (const auto& range : c_aRanges)
        if (nId >= range.first && nId <= range.second)
            return true;
    return false;
}
} // namespace

// The table holds ids while the caller holds a pointer, so each id is turned into its property and
// the pointers are compared; names play no part. The first match ends the search. What the table
// doesn't cover is left to the base class.
std::string CTreeWindow::GetPropertyTooltip(OxaProperty* pProperty)
{
    std::string strTooltip;
    // GetWindowProperty can give null for an id that has no property. Without this test a null
    // argument would match the first such id and receive its tooltip.
    if (pProperty != nullptr)
        for (const auto& entry : c_aTooltips)
            if (GetWindowProperty(entry.first) == pProperty)
            {
                strTooltip = entry.second;
                break;
            }
    // Reached for null, for properties that are not the window's own, and for window properties
    // without an entry, such as id 24, "General Rendering:Transparency".
    if (strTooltip.empty())
        strTooltip = OxaPropertyContainer::GetPropertyTooltip(pProperty);
    return strTooltip;
}

// The result is a Qt style filter list, entries separated by ";;" with the patterns in brackets.
// Only the background image has one; the other file property of the window, the camera FBX file,
// gets an empty string like the rest.
std::string CTreeWindow::GetPropertyFileFilter(OxaProperty* pProperty)
{
    if (pProperty != nullptr && pProperty == GetWindowProperty(WP_BACKGROUND_IMAGE))
        return "Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;Direct Draw "
               "Surface (*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;JPEG (*.jpg "
               "*.jpeg);;PNG (*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;";
    return {};
}

// The name test comes first, then the id test, and either can hide a property. The names are
// searched for anywhere in the full name and with exact case, so "Frustum:Fog start" (id 78) is
// hidden although no id range covers it.
bool CTreeWindow::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return true;
    const std::string strName = pProperty->GetName();
    for (const char* szHidden : {"Frustum", "Miscellaneous", "Screenshot Assist"})
        if (strName.find(szHidden) != std::string::npos)
            return false;
    // Only a property found among the window's ids is judged by the id ranges. One that belongs to
    // something else runs through the whole loop and stays visible. The bound must lie above the
    // highest id in use, 108, or the last ids would wrongly count as foreign.
    for (int nId = 0; nId < c_nWindowPropertyIds; ++nId)
        if (GetWindowProperty(nId) == pProperty)
            return !IsHiddenWindowPropertyId(nId);
    return true;
}

// Reads the background colour property directly instead of the copy kept in the view, so it gives
// the present value even before PropertiesChanged has run.
OxaVec4 CTreeWindow::GetClearColor()
{
    OxaProperty* pColor = GetWindowProperty(37);
    // Without the property the clear colour is black with zero alpha.
    if (pColor == nullptr)
        return OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
    // Red is in the lowest byte and alpha in the highest. The default 111, 126, 142, 255 is the
    // word 0xFF8E7E6F, so red comes out as 0x6F / 255, about 0.435, and alpha as 1.0. With such a
    // high alpha the signed value is negative; the cast keeps its bits and makes the shifts
    // unsigned.
    const uint32_t uiPacked = static_cast<uint32_t>(pColor->GetInt());
    return OxaVec4(static_cast<float>(uiPacked & 0xffu) / 255.0f, static_cast<float>((uiPacked >> 8) & 0xffu) / 255.0f,
                   static_cast<float>((uiPacked >> 16) & 0xffu) / 255.0f,
                   static_cast<float>((uiPacked >> 24) & 0xffu) / 255.0f);
}
