#pragma once

#include <vector>

#include "platform/Math.h"

namespace ch::ui {

/// The visible part of a radially filled image as a triangle fan around the image's centre:
/// the first point is the centre, the rest run along the rectangle's edge clockwise from the
/// top middle through `amount` (0..1) of a full turn. Points are relative to the centre, in the
/// units of `halfSize`. Empty for amount <= 0; the whole rectangle for amount >= 1.
std::vector<Vec2> radialFillFan(Vec2 halfSize, float amount);

/// Fraction 0..1 of a full clockwise turn from straight up at which the direction `offset`
/// (from the centre, +y up) points.
float clockwiseTurn(Vec2 offset);

}  // namespace ch::ui
