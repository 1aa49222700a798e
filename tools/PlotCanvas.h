#pragma once
// A small RGBA raster with discs, lines, rectangles and a 5x7 pixel font, written as PNG: the designer
// tools draw their maps and charts with it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace plot {

struct Rgb {
    uint8_t r, g, b;
};

class Canvas {
public:
    Canvas(int w, int h, Rgb bg) : m_w(w), m_h(h), m_px(size_t(w) * size_t(h) * 4) {
        for (int i = 0; i < w * h; ++i) Set(i % w, i / w, bg);
    }
    int width() const { return m_w; }
    int height() const { return m_h; }
    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
        uint8_t* p = &m_px[(size_t(y) * size_t(m_w) + size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
    // Blends `c` over the pixel with opacity `alpha` (0..1): shaded bands under a chart.
    void Blend(int x, int y, Rgb c, float alpha);
    void Disc(float cx, float cy, float r, Rgb c) {
        const int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
        const int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, c);
    }
    void Line(float ax, float ay, float bx, float by, float halfWidth, Rgb c) {
        const float len = std::hypot(bx - ax, by - ay);
        const int steps = std::max(1, int(len * 2));
        for (int i = 0; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            Disc(ax + (bx - ax) * t, ay + (by - ay) * t, halfWidth, c);
        }
    }
    void Rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, c);
    }
    // Capitals, digits and a few signs; lower case is drawn as capitals, unknown characters as spaces.
    void Text(int x, int y, const std::string& s, int scale, Rgb c);
    static int TextWidth(const std::string& s, int scale) { return int(s.size()) * 6 * scale; }
    bool Save(const std::string& path) const;

private:
    int m_w, m_h;
    std::vector<uint8_t> m_px;
};


} // namespace plot
