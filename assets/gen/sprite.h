// Layered shapes with a shared dark outline and bevel shading: the way every
// sprite, key cap and icon of the game is built.
#pragma once

#include <functional>
#include <vector>

#include "assets/gen/raster.h"

using Sdf = std::function<float(float, float)>;

struct Part {
    Sdf shape;
    Rgba dark;    // colour facing away from the light
    Rgba lit;     // colour facing the light
    float bevel;  // width of the rounded rim in pixels
    float shine;  // strength of the specular spot, 0..1
};

Part MakePart(Sdf shape, unsigned darkHex, unsigned litHex, float bevel = 3.0f, float shine = 0.4f);
// Paints the outline (union of the parts grown by width), then every part.
void DrawParts(Canvas& c, const std::vector<Part>& parts, Rgba outline, float width);
void DrawPart(Canvas& c, const Part& p);
// Soft light added around a point (for PNG art and additive tiles).
void Glow(Canvas& c, float cx, float cy, float radius, Rgba colour, float power = 2.0f);

// Stroke font: glyphs as polylines in a unit box (x right, y down).
float SdGlyph(char ch, float x, float y, float left, float top, float w, float h, float halfWidth);

// Convenience shapes.
Sdf Circle(float cx, float cy, float r);
Sdf Capsule(float ax, float ay, float bx, float by, float r);
Sdf Box(float cx, float cy, float hw, float hh, float round);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf Polygon(std::vector<float> pts, float round = 0.0f);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf MirrorX(Sdf a, float axis);  // the shape and its mirror image
