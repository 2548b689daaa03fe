// The choices a wallpaper is designed from, in the order the app shows them. Shared by the app (which
// composes prompts from them) and the server (which parses prompts back into them and renders them).
#pragma once

#include <array>
#include <string_view>

namespace orvanel::choices {

inline constexpr std::array<std::string_view, 30> kStyles = {
    "Fluid",      "Geometric", "Gradient", "Minimalist", "Textured",  "Dynamic", "Mosaic",    "Blur",
    "Bokeh",      "Marble",    "Vortex",   "Fractal",    "Trippy",    "Layered", "Floral",    "Cosmic",
    "Watercolor", "Hologram",  "Digital",  "Metallic",   "Grunge",    "Woven",   "Pixelated", "Textual",
    "Vintage",    "Neon",      "Retro",    "Cubist",     "Pinstripe", "Liquid",
};

inline constexpr std::array<std::string_view, 16> kColors = {
    "White", "Black", "Red",    "Orange", "Yellow", "Green", "Mint",  "Teal",
    "Cyan",  "Blue",  "Indigo", "Purple", "Pink",   "Gray",  "Brown", "Rainbow",
};

inline constexpr std::array<std::string_view, 41> kElements = {
    "Circles",  "Lines",     "Triangles", "Spirals",       "Waves",       "Spheres",  "Polygons",
    "Blobs",    "Dots",      "Stripes",   "Grids",         "Stars",       "Crystals", "Splats",
    "Rings",    "Particles", "Feathers",  "Brush Strokes", "Cloud Forms", "Arches",   "Fractals",
    "Gears",    "Shards",    "Plumes",    "Cubes",         "Hearts",      "Swirls",   "Flames",
    "Prisms",   "Blocks",    "Diamonds",  "Arrows",        "Leaves",      "Zigzags",  "Teardrops",
    "Mandalas", "Bubbles",   "Bolts",     "Rays",          "Ribbons",     "Flakes",
};

// Index of name in list (exact, case-sensitive), or -1.
template <std::size_t N>
constexpr int indexOf(const std::array<std::string_view, N>& list, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace orvanel::choices
