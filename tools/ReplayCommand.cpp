/*
 * Converts a replay file to JSON text and back. One branch reads a file's bytes, decodes them and
 * prints the result; the other parses JSON, builds a replay from it and writes its encoding. Each
 * failed step returns through Fail, so the output file is written only once the JSON has been
 * accepted as a replay.
 */
#include "ReplayCommand.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/replay/Replay.h"
#include "game/replay/ReplayStore.h"

namespace {

// Errors go to standard error, so redirected `show` output holds JSON alone.
int Fail(const std::string& why) {
    std::cerr << "driftrails-tool replay: " << why << "\n";
    return 1;
}

} // namespace

int ReplayCommand(const std::vector<std::string>& args) {
    using drift::ReplayCodec;
    if (args.size() == 2 && args[0] == "show") {
        auto bytes = drift::ReplayStore::ReadFile(args[1], ReplayCodec::MAX_BYTES);
        if (!bytes) return Fail("cannot read " + args[1] + " (missing, unreadable or over " +
                                std::to_string(ReplayCodec::MAX_BYTES) + " bytes)");
        std::string error;
        auto replay = ReplayCodec::Decode(*bytes, error);
        if (!replay) return Fail(args[1] + ": " + error);
        std::cout << ReplayCodec::ToJson(*replay).dump(2) << "\n";
        return 0;
    }
    if (args.size() == 3 && args[0] == "pack") {
        std::ifstream in(args[1], std::ios::binary);
        if (!in) return Fail("cannot read " + args[1]);
        std::stringstream text;
        text << in.rdbuf();
        // The final `false` turns exceptions off: bad syntax yields a discarded value, tested
        // next.
        nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
        if (json.is_discarded()) return Fail(args[1] + " is not JSON");
        std::string error;
        auto replay = ReplayCodec::FromJson(json, error);
        if (!replay) return Fail(args[1] + ": " + error);
        if (!drift::ReplayStore::WriteFile(args[2], ReplayCodec::Encode(*replay))) return Fail("cannot write " + args[2]);
        return 0;
    }
    return Fail("usage: driftrails-tool replay show FILE | replay pack JSON OUT");
}
