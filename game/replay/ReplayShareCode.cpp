/*
 * Packs replay bytes into a pasteable text and reads such a text back. Encode runs the range
 * coder, then base64url, then adds the prefix; Decode undoes these steps in reverse and names the
 * first one that fails. Encoder and decoder share no state, so both must walk the same ByteModel
 * in the same bit order and adapt it alike, or everything after the first difference is garbage.
 * CheckFriendRun then compares the decoded replay with the day's challenge.
 */
#include "game/replay/ReplayShareCode.h"

#include <array>
#include <cstring>
#include <vector>

namespace drift {

namespace {

// Seven bits a byte, lowest group first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02.
void PutVar(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

// Fails when the input ends on a continuation byte or when ten bytes bring no last one. pos has
// moved even then.
bool GetVar(const std::string& in, std::size_t& pos, std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && pos < in.size(); shift += 7) {
        auto b = static_cast<unsigned char>(in[pos++]);
        v |= std::uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// ---- an adaptive binary range coder over bytes: each byte's bits are modelled after whether the byte
// before it was a varint's continuation (a third off a windowed replay; base64 adds a third back) ----
constexpr int PROB_BITS = 11, MOVE_BITS = 4;
// After every bit the range is brought back to at least this, so range >> PROB_BITS is at least
// 8192 and both halves of a split stay non-empty.
constexpr std::uint32_t TOP = 1u << 24;

// Each entry is the chance of a 0 bit in 2048ths, starting at 1024, or one half. The shifts in Bit
// stop moving it at 15 and 2033, so neither bit ever becomes impossible. A node is the bits of the
// byte read so far behind a leading 1, so it runs from 1 to 255.
struct ByteModel {
    std::vector<std::uint16_t> probs = std::vector<std::uint16_t>(2 * 256, 1 << (PROB_BITS - 1));
    std::uint16_t& At(unsigned previous, unsigned node) { return probs[previous * 256 + node]; }
};

class RangeEncoder {
public:
    explicit RangeEncoder(std::string& out) : m_out(out) {}
    // Splits the range in proportion to prob: a 0 keeps the lower part, a 1 the upper. The entry
    // then moves a sixteenth of the way towards the bit seen, so from 1024 it goes to 1088 after a
    // 0 and to 960 after a 1.
    void Bit(std::uint16_t& prob, unsigned bit) {
        const std::uint32_t bound = (m_range >> PROB_BITS) * prob;
        if (!bit) {
            m_range = bound;
            prob = std::uint16_t(prob + (((1u << PROB_BITS) - prob) >> MOVE_BITS));
        } else {
            m_low += bound;
            m_range -= bound;
            prob = std::uint16_t(prob - (prob >> MOVE_BITS));
        }
        while (m_range < TOP) {
            m_range <<= 8;
            ShiftLow();
        }
    }
    // Five shifts push out the held byte and the four bytes of m_low. Without them the decoder
    // would lack the end of the stream.
    void Flush() {
        for (int i = 0; i < 5; ++i)
            ShiftLow();
    }

private:
    // Adding to m_low can carry into bytes already shifted out, so the latest byte is held in
    // m_cache and any 0xff bytes after it are only counted. They are written once a carry has come
    // or can no longer reach them; a carry turns a held 0x12 0xff into 0x13 0x00.
    void ShiftLow() {
        if (std::uint32_t(m_low) < 0xff000000u || (m_low >> 32) != 0) {
            const auto carry = std::uint8_t(m_low >> 32);
            std::uint8_t byte = m_cache;
            do {
                m_out.push_back(char(std::uint8_t(byte + carry)));
                byte = 0xff;
            } while (--m_pending != 0);
            m_cache = std::uint8_t(m_low >> 24);
        }
        ++m_pending;
        m_low = (m_low & 0x00ffffffu) << 8;
    }
    std::string& m_out;
    std::uint64_t m_low = 0;
    std::uint32_t m_range = 0xffffffffu;
    std::uint8_t m_cache = 0;
    // Counts the cached byte plus the 0xff bytes waiting behind it. It starts at 1 for the initial
    // zero cache, so every stream opens with one extra byte.
    std::uint64_t m_pending = 1;
};

class RangeDecoder {
public:
    // Reads five bytes into a 32-bit code, so the encoder's extra first byte is shifted out again.
    // The input is held by reference and must outlive the decoder.
    RangeDecoder(const std::string& in, std::size_t pos) : m_in(in), m_pos(pos) {
        for (int i = 0; i < 5; ++i)
            m_code = (m_code << 8) | Next();
    }
    // Mirrors the encoder's Bit: the same bound, the same adaptation and the same renormalising,
    // so it takes in a byte exactly where the encoder shifted one out.
    unsigned Bit(std::uint16_t& prob) {
        const std::uint32_t bound = (m_range >> PROB_BITS) * prob;
        unsigned bit;
        if (m_code < bound) {
            m_range = bound;
            prob = std::uint16_t(prob + (((1u << PROB_BITS) - prob) >> MOVE_BITS));
            bit = 0;
        } else {
            m_code -= bound;
            m_range -= bound;
            prob = std::uint16_t(prob - (prob >> MOVE_BITS));
            bit = 1;
        }
        while (m_range < TOP) {
            m_range <<= 8;
            m_code = (m_code << 8) | Next();
        }
        return bit;
    }
    // Every byte of the stream read, and none invented past its end.
    bool Whole() const { return m_pos == m_in.size() && m_overrun == 0; }

private:
    // Past the end it supplies zeros and counts them, so decoding can run to its stated size and
    // Whole refuses the result afterwards.
    std::uint32_t Next() {
        if (m_pos < m_in.size()) return static_cast<unsigned char>(m_in[m_pos++]);
        ++m_overrun;
        return 0;
    }
    const std::string& m_in;
    std::size_t m_pos;
    std::uint32_t m_code = 0;
    std::uint32_t m_range = 0xffffffffu;
    std::size_t m_overrun = 0;
};

// ---- base64url, no padding ----
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string ToBase64Url(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16 |
                          std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                          static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out.push_back(ALPHABET[(v >> s) & 63]);
    }
    // One left-over byte gives two characters and two give three; with no padding, the length
    // alone tells the reader which it was.
    const std::size_t rest = bytes.size() - i;
    if (rest) {
        std::uint32_t v = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) v |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        if (rest == 2) out.push_back(ALPHABET[(v >> 6) & 63]);
    }
    return out;
}

// Strict, so that one byte string has one code: "QQ" decodes to "A", while "QR" is refused because
// its four spare bits are not zero.
std::optional<std::string> FromBase64Url(const std::string& text) {
    std::array<int, 256> value;
    value.fill(-1);
    for (int i = 0; i < 64; ++i)
        value[static_cast<unsigned char>(ALPHABET[i])] = i;
    // A single character left after the groups of four holds six bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = value[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;
        // Old bits run off the top of acc, which does no harm: only the lowest bits, counted by
        // bits, are still to be used.
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xff));
        }
    }
    // The left-over bits of a well-formed code are zero.
    if (acc & ((1u << bits) - 1)) return std::nullopt;
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the byte before went on into another (a varint's continuation): what follows differs.
unsigned Context(unsigned byte) {
    return byte >> 7;
}

// Writes the length first, since the coded stream has no end mark. Empty input still gives six
// bytes: the length 0 and the five from Flush.
std::string RcCompress(const std::string& in) {
    std::string out;
    PutVar(out, in.size());
    ByteModel model;
    RangeEncoder rc(out);
    unsigned previous = 0;
    for (char c : in) {
        const auto byte = static_cast<unsigned char>(c);
        // The leading 1 keeps prefixes of different length apart: "0" is node 2 and "00" is node
        // 4.
        unsigned node = 1;
        for (int i = 7; i >= 0; --i) {
            const unsigned bit = (byte >> i) & 1;
            rc.Bit(model.At(previous, node), bit);
            node = node << 1 | bit;
        }
        previous = Context(byte);
    }
    rc.Flush();
    return out;
}

// Returns nothing if the length is unreadable or over maxBytes, if the stream is too short, or if
// decoding does not use up exactly the bytes given.
std::optional<std::string> RcDecompress(const std::string& packed, std::size_t maxBytes) {
    std::size_t pos = 0;
    std::uint64_t size = 0;
    // The stated size is bounded by the caller's limit (a long run of likely bytes costs next to
    // nothing, so the packed length says little); the coder's five bytes of state always follow.
    if (!GetVar(packed, pos, size) || size > maxBytes || packed.size() - pos < 5) return std::nullopt;
    ByteModel model;
    RangeDecoder rc(packed, pos);
    std::string out;
    out.reserve(std::size_t(size));
    unsigned previous = 0;
    for (std::uint64_t k = 0; k < size; ++k) {
        unsigned node = 1;
        while (node < 256)
            node = node << 1 | rc.Bit(model.At(previous, node));
        // After eight bits the leading 1 stands at 256: node 321 is byte 65.
        out.push_back(char(node - 256));
        previous = Context(node - 256);
    }
    if (!rc.Whole()) return std::nullopt;
    return out;
}

} // namespace

std::string ReplayShareCode::Compress(const std::string& in) {
    return RcCompress(in);
}

std::optional<std::string> ReplayShareCode::Decompress(const std::string& packed, std::size_t maxBytes) {
    return RcDecompress(packed, maxBytes);
}

const char* ReplayShareCode::RefusalName(Refusal why) {
    switch (why) {
    case Refusal::None:
        return "none";
    case Refusal::Empty:
        return "empty";
    case Refusal::TooLong:
        return "too-long";
    case Refusal::NotACode:
        return "not-a-code";
    case Refusal::Damaged:
        return "damaged";
    case Refusal::OtherBuild:
        return "other-build";
    case Refusal::NotDaily:
        return "not-daily";
    case Refusal::OtherDay:
        return "other-day";
    case Refusal::OtherChallenge:
        return "other-challenge";
    }
    return "?";
}

std::string ReplayShareCode::Encode(const std::string& replayBytes) {
    return PREFIX + ToBase64Url(Compress(replayBytes));
}

// On failure why holds the reason and the result is empty; on success why is None. The size limit
// applies to the text as pasted, spaces included.
std::optional<std::string> ReplayShareCode::Decode(const std::string& pasted, Refusal& why) {
    why = Refusal::None;
    if (pasted.size() > MAX_CODE_CHARS) return why = Refusal::TooLong, std::nullopt;
    // Chats wrap long lines and add spaces; the code itself has none.
    std::string code;
    for (char c : pasted)
        if (!IsSpace(c)) code.push_back(c);
    if (code.empty()) return why = Refusal::Empty, std::nullopt;
    const std::size_t prefix = std::strlen(PREFIX);
    // Also catches a text shorter than the prefix. The prefix alone passes here and is refused as
    // Damaged, having no length to read.
    if (code.compare(0, prefix, PREFIX) != 0) return why = Refusal::NotACode, std::nullopt;
    auto packed = FromBase64Url(code.substr(prefix));
    if (!packed) return why = Refusal::Damaged, std::nullopt;
    // A code that would unpack past the largest replay is refused by its stated length, unread.
    auto bytes = Decompress(*packed, ReplayCodec::MAX_BYTES);
    if (!bytes) return why = Refusal::Damaged, std::nullopt;
    return bytes;
}

std::optional<Replay> ReplayShareCode::ReadFriendRun(const std::string& code, std::uint64_t simulationId,
                                                     const DailyChallenge& today,
                                                     std::optional<std::uint64_t> todaysRoadHash,
                                                     std::string& bytes, Refusal& why) {
    auto decoded = Decode(code, why);
    if (!decoded) return std::nullopt;
    auto replay = CheckFriendRun(*decoded, simulationId, today, todaysRoadHash, why);
    // bytes is written only when every check has passed; otherwise the caller's string is left as
    // it was.
    if (replay) bytes = std::move(*decoded);
    return replay;
}

// The order of the checks decides which reason the player sees: a run from another build is
// reported as OtherBuild even if its day is wrong too.
std::optional<Replay> ReplayShareCode::CheckFriendRun(const std::string& replayBytes, std::uint64_t simulationId,
                                                      const DailyChallenge& today,
                                                      std::optional<std::uint64_t> todaysRoadHash, Refusal& why) {
    std::string error;
    auto replay = ReplayCodec::Decode(replayBytes, error);
    if (!replay) return why = Refusal::Damaged, std::nullopt;
    if (replay->simulationId != simulationId) return why = Refusal::OtherBuild, std::nullopt;
    if (replay->dailyDay <= 0) return why = Refusal::NotDaily, std::nullopt;
    // dailyDay is stored one higher than the challenge's day, which leaves 0 for a run that is no
    // daily: day 41 is recorded as 42.
    if (replay->dailyDay != today.day + 1) return why = Refusal::OtherDay, std::nullopt;
    const DailyChallengeSettings& s = today.settings;
    bool sameCar = replay->carId == s.carId;
    for (const auto& u : replay->upgrades) {
        const int want = u.type == 0 ? s.engineLvl : u.type == 1 ? s.wheelsLvl : s.turboLvl;
        sameCar = sameCar && u.level == want;
    }
    // The road hash is compared only when the caller has one; the seed is compared either way.
    if (replay->roadSeed != today.RoadSeed() || (todaysRoadHash && replay->roadHash != *todaysRoadHash) ||
        !sameCar)
        return why = Refusal::OtherChallenge, std::nullopt;
    why = Refusal::None;
    return replay;
}

} // namespace drift
