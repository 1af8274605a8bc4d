/*
 * Runs replay files from the command line without a window. Both commands read the file through
 * readFile under the replay format's own size limit and build the scene catalog from the cached
 * assets. verify leaves decoding and judging to the verifier and goes on through its list after a
 * refusal, while playHeadless decodes the file itself and starts an engine only once the stamp
 * matches. The two print state hashes through the same helper, so their results can be compared as
 * text.
 */
#include "app/ReplayCommands.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/AssetCache.h"
#include "app/ServiceTable.h"
#include "content/SceneCatalog.h"
#include "replay/ReplayCodec.h"
#include "replay/ReplayEngine.h"
#include "replay/ReplayVerifier.h"
#include "replay/SimulationStamp.h"

namespace ch {

namespace {
// Zero-padded to sixteen digits, which with the terminator fill the 17 bytes exactly: 255 gives
// 00000000000000ff. As text the hash also survives JSON readers that hold numbers as doubles.
std::string hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::unique_ptr<SceneCatalog> catalogFor(const Options& options, EngineLog& log) {
    return std::make_unique<SceneCatalog>(AssetCache::load(cacheFolder(options), log));
}
}  // namespace

std::string ReplayCommands::endingLine(const ReplayPlayer::Ending& e) {
    return "replay: score " + formatGeneral(e.score) + ", state hash " + hex(e.stateHash) +
           " after " + std::to_string(e.frames) + " frames";
}

bool ReplayCommands::readFile(const std::string& path, std::size_t limit,
                              std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // Asking for one byte more than the limit is what shows a file to be over it: with a limit of
    // 10, a 50-byte file gives 11 bytes and a 4-byte file gives 4.
    bytes.resize(limit + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read early, so the count read sets the size; an
    // empty file still returns true, with no bytes.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

int ReplayCommands::verify(const Options& options, std::ostream& out) {
    EngineLog log(options.echoLog);
    const auto catalog = catalogFor(options, log);
    const ReplayVerifier verifier(*catalog);
    const VerifyRules rules;
    int code = 0;
    for (const std::string& path : options.verifyPaths) {
        nlohmann::json line;
        line["file"] = path;
        std::vector<std::uint8_t> bytes;
        if (!readFile(path, rules.limits.fileBytes, bytes)) {
            line["ok"] = false;
            line["refusal"] = "cannot read the file";
            out << line.dump() << std::endl;
            // Once set, the code stays 1 whatever the later files give.
            code = 1;
            continue;
        }
        const Verdict v = verifier.verify(bytes, rules);
        line["ok"] = v.ok;
        if (!v.ok) {
            line["refusal"] = v.refusal;
            code = 1;
        } else {
            line["score"] = v.ending.score;
            line["lost"] = v.ending.lost;
            line["stateHash"] = hex(v.ending.stateHash);
            line["frames"] = v.ending.frames;
            line["gameSeconds"] = v.ending.gameSeconds;
            line["realSeconds"] = v.ending.realSeconds;
            line["holds"] = v.holds;
            line["course"] = v.course == ReplayStart::Course::Seed ? "seed" : "local";
            if (v.course == ReplayStart::Course::Seed) {
                line["seed"] = v.seed;
            }
            line["frameSeconds"] = {{"min", v.minFrameSeconds},
                                    {"max", v.maxFrameSeconds},
                                    {"mean", v.meanFrameSeconds}};
        }
        line["cpuSeconds"] = v.cpuSeconds;
        out << line.dump() << std::endl;
    }
    return code;
}

int ReplayCommands::playHeadless(const Options& options, std::ostream& out) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(options.replayPath, ReplayLimits{}.fileBytes, bytes)) {
        std::fprintf(stderr, "columnhop: cannot read the replay \"%s\"\n",
                     options.replayPath.c_str());
        return 2;
    }
    std::string error;
    const auto replay = ReplayCodec::decode(bytes, error);
    // A replay can decode well and still carry another simulation's stamp, so the two are checked
    // apart; the message then names that stamp, or else the decoder's error.
    if (!replay || replay->stamp != simulationStamp()) {
        std::fprintf(stderr, "columnhop: %s is no replay this build plays (%s)\n",
                     options.replayPath.c_str(),
                     replay ? ("stamp " + stampText(replay->stamp)).c_str() : error.c_str());
        return 2;
    }
    EngineLog log(options.echoLog);
    const auto catalog = catalogFor(options, log);
    ReplayEngine playback(*catalog, *replay, log);
    playback.player().begin();
    playback.player().playToEnd();
    out << endingLine(playback.player().ending()) << std::endl;
    return 0;
}

}  // namespace ch
