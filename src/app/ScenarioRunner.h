#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/ScenarioReader.h"
#include "platform/Input.h"
#include "platform/Math.h"

namespace ch {

class Engine;

/// Runs a JSON-lines scenario against a headless engine, one command a line, and prints JSON-line
/// snapshots to `out`. Commands:
///   {"set":"KEY","int":V} / {"set":"KEY","float":V} / {"set":"KEY","string":"V"}  write the store
///   {"load":N}                      ask for scene N
///   {"frames":N}                    run N frames of 1/60 s
///   {"press":"NAME"}                press the button on object NAME (in the next frame)
///   {"type":["NAME","TEXT"]}        type TEXT into the entry on NAME, as a keyboard would
///   {"choose":["NAME",I]}           pick option I of the drop-down on NAME
///   {"slide":["NAME",V]}            move the slider on NAME to V
///   {"tap":[X,Y]}                   first finger down at (X, Y) canvas units, up a frame later
///   {"drag":{"dx":DX,"frames":N}}   first finger down, moved DX canvas units right over N
///                                   frames, then up (runs N + 1 frames; optional "from":[X,Y])
///   {"snapshot":["NAME",...]}       print the state (see snapshot())
///   {"log":true}                    print the log lines since the last such command
/// A blank line is skipped; anything else, and a line over 1 MiB, stops the run with an error
/// naming the line.
class ScenarioRunner {
  public:
    ScenarioRunner(Engine& engine, std::ostream& out);

    /// Runs every line; false with `error` set at the first bad one.
    bool run(std::istream& in, std::string& error);
    /// Runs one line (without its number in the error).
    bool runLine(const std::string& line, std::string& error);

    /// One snapshot line: {"frame":F,"scene":S,"timeScale":T,"render":{...},"store":{...},
    /// "run":{...},"objects":{"NAME":{...} or null}}. "run" is there in the run scene only: the
    /// phase ("waiting", "starting", "running", "flying", "offered", "lost", "over",
    /// "resumed"), the ball controller's flags of it ("starting", "losed", "infoSchema"), and
    /// "takeScore", "takeMoney" and "lastTimeScale".
    std::string snapshot(const std::vector<std::string>& names) const;

    using Step = ScenarioReader::Step;
    /// Whether the runner runs the command of that name.
    static bool runs(std::string_view command) {
        return ScenarioRunner::command(command) != nullptr;
    }

  private:
    /// One command as it runs: its name (the reader's) and what it does.
    struct Command {
        const char* name;
        bool (*run)(ScenarioRunner& runner, const Step& step, std::string& error);
    };
    static const Command* command(std::string_view name);
    static const std::vector<Command>& runs();

    bool runStep(const Step& step, std::string& error);
    void runFrames(long n);
    void drag(const Step& step);
    bool pressOn(const Step& step, std::string& error);
    void printLog();

    Engine& engine_;
    std::ostream& out_;
    std::vector<PointerEvent> afterNextFrame_;
};

}  // namespace ch
