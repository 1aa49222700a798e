/*
 * Turns text and translucent pixels into writes on the canvas's RGBA buffer, then hands that
 * buffer to the engine's PNG writer. Text looks up each character as a row-by-row pixel string and
 * paints its ink through Rect, so clipping falls to Set, which drops pixels outside the canvas.
 * Blend writes the buffer itself and therefore does its own bounds check. Nothing reaches disk
 * until Save is called, so all drawing has to come before it.
 */
#include "PlotCanvas.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/render/PngWriter.h"

namespace plot {
namespace {

// 5x7 capitals, digits and a few signs; one string of 7 rows of 5 pixels per glyph.
const char* Glyph(char c) {
    // The pixel at (col, row) is character row * 5 + col, and '#' means ink. In 'T', index 7 is
    // row 1, column 2: the top of the stem.
    switch (c) {
    case 'A': return " ### #   ##   #######   ##   ##   #";
    case 'B': return "#### #   ##   ##### #   ##   ##### ";
    case 'C': return " ### #   ##    #    #    #   # ### ";
    case 'D': return "#### #   ##   ##   ##   ##   ##### ";
    case 'E': return "######    #    #### #    #    #####";
    case 'F': return "######    #    #### #    #    #    ";
    case 'G': return " ### #   ##    # ####   ##   # ####";
    case 'H': return "#   ##   ##   #######   ##   ##   #";
    case 'I': return " ###   #    #    #    #    #   ### ";
    case 'J': return "  ###   #    #    #    # #  #  ##  ";
    case 'K': return "#   ##  # # #  ##   # #  #  # #   #";
    case 'L': return "#    #    #    #    #    #    #####";
    case 'M': return "#   ### ### # ##   ##   ##   ##   #";
    case 'N': return "#   ###  ## # ##  ###   ##   ##   #";
    case 'O': return " ### #   ##   ##   ##   ##   # ### ";
    case 'P': return "#### #   ##   ##### #    #    #    ";
    case 'Q': return " ### #   ##   ##   ## # ##  #  ## #";
    case 'R': return "#### #   ##   ##### # #  #  # #   #";
    case 'S': return " #####    #     ###     #    ##### ";
    case 'T': return "#####  #    #    #    #    #    #  ";
    case 'U': return "#   ##   ##   ##   ##   ##   # ### ";
    case 'V': return "#   ##   ##   ##   ##   # # #   #  ";
    case 'W': return "#   ##   ##   ## # ## # ### ###   #";
    case 'X': return "#   ##   # # #   #   # # #   ##   #";
    case 'Y': return "#   ##   # # #   #    #    #    #  ";
    case 'Z': return "#####    #   #   #   #   #    #####";
    case '0': return " ### #   ##  ### # ###  ##   # ### ";
    case '1': return "  #   ##    #    #    #    #   ### ";
    case '2': return " ### #   #    #   #   #   #   #####";
    case '3': return "#####   #   #     #     ##   # ### ";
    case '4': return "   #   ##  # # #  # #####   #    # ";
    case '5': return "######    ####     #    ##   # ### ";
    case '6': return "  ##  #   #    #### #   ##   # ### ";
    case '7': return "#####    #   #   #   #    #    #   ";
    case '8': return " ### #   ##   # ### #   ##   # ### ";
    case '9': return " ### #   ##   # ####    #   #  ##  ";
    case ':': return "      ##   ##        ##   ##       ";
    case '.': return "                          ##   ##  ";
    case '-': return "               #####               ";
    case '+': return "       #    #  #####  #    #       ";
    case '%': return "##   ##  #   #   #   #   #  ##   ##";
    case '(': return "   #   #   #    #    #     #     # ";
    case ')': return " #     #     #    #    #   #   #   ";
    case ',': return "                      ##    #   #  ";
    case '=': return "          #####     #####          ";
    case '/': return "    #    #   #   #   #   #    #    ";
    // A space lands here too; the null result tells Text to draw nothing for that character.
    default: return nullptr;
    }
}

} // namespace

// Mixes the three colour channels only; the alpha byte keeps the 255 that the constructor stored
// through Set.
void Canvas::Blend(int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    uint8_t* p = &m_px[(size_t(y) * size_t(m_w) + size_t(x)) * 4];
    // With the opacity held to 0..1 the mix stays between the old and new colour, so the casts
    // below cannot leave the byte range.
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    // The cast truncates, so adding 0.5 rounds to nearest: going from 10 to 20 at 0.25 gives 12.5
    // + 0.5 = 13.
    p[0] = uint8_t(float(p[0]) + (float(c.r) - float(p[0])) * a + 0.5f);
    p[1] = uint8_t(float(p[1]) + (float(c.g) - float(p[1])) * a + 0.5f);
    p[2] = uint8_t(float(p[2]) + (float(c.b) - float(p[2])) * a + 0.5f);
}

// (x, y) is the top left corner of the first glyph. Everything stays on one line, 7 * scale pixels
// high.
void Canvas::Text(int x, int y, const std::string& s, int scale, Rgb c) {
    for (char ch : s) {
        // toupper is undefined for negative values, which a plain char may hold for non-ASCII
        // bytes, hence the cast to unsigned char first.
        if (const char* g = Glyph(char(std::toupper(static_cast<unsigned char>(ch)))))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (size_t(row * 5 + col) < std::char_traits<char>::length(g) && g[row * 5 + col] == '#')
                        Rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
        // Advances for characters without a glyph as well, which keeps the drawn width equal to
        // TextWidth. At scale 3 a cell is 18 pixels: 15 of glyph and 3 of gap.
        x += 6 * scale;
    }
}

// Rows are packed without padding, four bytes per pixel. The writer's result is returned
// unchanged, so the caller must check it.
bool Canvas::Save(const std::string& path) const { return engine::WritePng(path, m_px.data(), m_w, m_h); }

} // namespace plot
