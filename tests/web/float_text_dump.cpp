// Prints, one line per value, the texts the game writes for a fixed set of floats and doubles: the
// record's JSON number of a float and the shortest texts of both types. Built for the desktop and
// for the browser; the browser test runs both and wants the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/core/FloatChars.h"
#include "game/util/JsonFloat.h"

namespace {

template <class T> std::string Text(T v, bool scientific) {
    char buf[128];
    auto r = scientific ? engine::FloatToChars(buf, buf + sizeof buf, v, std::chars_format::scientific)
                        : engine::FloatToChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T> std::string ReadBack(const std::string& text) {
    T v{};
    auto r = engine::FromChars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? Text(v, false) : "error";
}

void Float(float f) {
    std::string plain = Text(f, false);
    std::printf("f %s %s %s %s\n", plain.c_str(), Text(f, true).c_str(), ReadBack<float>(plain).c_str(),
                nlohmann::json(drift::ShortestFloatForJson(f)).dump().c_str());
}

void Double(double d) {
    std::string plain = Text(d, false);
    std::printf("d %s %s %s\n", plain.c_str(), Text(d, true).c_str(), ReadBack<double>(plain).c_str());
}

} // namespace

int main() {
    std::mt19937_64 rng(2026);
    for (int i = 0; i < 60000; ++i) {
        auto bits = static_cast<std::uint32_t>(rng());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f)) Float(f);
    }
    for (int i = -2000; i <= 2000; ++i) Float(static_cast<float>(i) / 8.f), Float(static_cast<float>(i) * 0.01f);
    for (int e = -149; e < 128; ++e) Float(std::ldexp(1.f, e));
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) Double(d);
    }
    for (int e = -1074; e < 1024; e += 7) Double(std::ldexp(1.0, e));
    return 0;
}
