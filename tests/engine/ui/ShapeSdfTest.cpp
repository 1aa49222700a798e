// The play-sign triangle's distance field: filled towards its left edge, a point on the right at
// mid-height, and nothing in the corners its slanted sides cut away.
#include <gtest/gtest.h>

#include "engine/ui/ShapeSdf.h"

namespace {

using engine::BuildShapeSdf;
using engine::ImageShape;

TEST(ShapeSdfTest, TheTrianglePointsRightWithItsTipAtMidHeight) {
    constexpr int cell = 64, spread = 4;
    std::vector<uint8_t> sdf = BuildShapeSdf(ImageShape::Triangle, cell, spread);
    ASSERT_EQ(sdf.size(), size_t(cell * cell));
    // Fractions of the inner square (x to the right, y downwards from the top).
    auto at = [&](float x, float y) {
        int col = spread + int(x * float(cell - 2 * spread)), row = spread + int(y * float(cell - 2 * spread));
        return sdf[size_t(row) * cell + size_t(col)];
    };
    struct Case {
        float x, y;
        bool inside;
        const char* where;
    } cases[] = {
        {0.3f, 0.5f, true, "the middle"},         {0.2f, 0.1f, true, "near the top of the left side"},
        {0.85f, 0.5f, true, "just short of the tip"}, {0.85f, 0.1f, false, "the top right corner"},
        {0.85f, 0.9f, false, "the bottom right corner"}, {0.5f, 0.05f, false, "above the upper slant"},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y) > 128, c.inside) << c.where;
}

} // namespace
