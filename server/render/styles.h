// One painter per style, in the order of choices::kStyles.
#pragma once

#include "stylekit.h"

namespace orvanel::render::styles {

// Reads the scene's rng, noise seed and palette and writes every pixel of its canvas, building the
// element's shape grid first when the scene supplied none.
void fluid(Scene&);
// Some rng draws are spent only to keep a seed's layout in place, so removing or reordering any
// draw moves every later figure.
void geometric(Scene&);
void gradient(Scene&);
void minimalist(Scene&);
void textured(Scene&);
void dynamic(Scene&);
void mosaic(Scene&);
void blurred(Scene&);
void bokeh(Scene&);
void marble(Scene&);
void vortex(Scene&);
void fractal(Scene&);
void trippy(Scene&);
void layered(Scene&);
void floral(Scene&);
void cosmic(Scene&);
void watercolor(Scene&);
void hologram(Scene&);
void digital(Scene&);
void metallic(Scene&);
void grunge(Scene&);
void woven(Scene&);
void pixelated(Scene&);
void textual(Scene&);
void vintage(Scene&);
void neon(Scene&);
void retro(Scene&);
void cubist(Scene&);
void pinstripe(Scene&);
void liquid(Scene&);

} // namespace orvanel::render::styles
