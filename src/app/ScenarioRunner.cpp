/*
 * Carries out a scenario against the engine. run() takes a line from ScenarioReader, runLine()
 * parses it into a step, and runStep() finds the step's command in a table and calls that row's
 * function, which drives the engine or prints to the output stream. Between lines the runner
 * itself keeps only the pointer events put off until after the next frame; the rest of the state
 * lives in the engine, so each line acts on what the lines before it left. A bad line ends the run
 * with an error, a quit request ends it without one.
 */
#include "app/ScenarioRunner.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "game/run/Player.h"
#include "game/run/RunView.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/PanelGroup.h"
#include "platform/SceneId.h"
#include "platform/Slider.h"
#include "platform/TextEntry.h"

namespace ch {

namespace {
// Snapshots print single-precision numbers in their shortest exact form ("0.1", not
// "0.10000000149011612").
using SnapJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                      std::int64_t, std::uint64_t, float>;

// A fixed step: game time advances by the same amount per frame, however long the frame took to
// compute.
constexpr float kFrameSeconds = 1.0f / 60.0f;

SnapJson vec(Vec3 v) {
    return SnapJson::array({v.x, v.y, v.z});
}

// An unknown object and an object without a W end in the same error, so `error` is set exactly
// when the result is null. `kind` serves only the message.
template <class W>
W* widgetOn(Engine& engine, const std::string& name, std::string& error, const char* kind) {
    SceneObject* o = engine.scene().find(name);
    W* w = o != nullptr ? o->get<W>() : nullptr;
    if (w == nullptr) {
        error = "no " + std::string(kind) + " named \"" + name + "\" in scene " +
                std::to_string(engine.sceneIndex());
    }
    return w;
}

}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {}

const std::vector<ScenarioRunner::Command>& ScenarioRunner::runs() {
    using R = ScenarioRunner;
    using S = const Step&;
    using E = std::string&;
    // Built on the first call and never changed, so the pointers command() hands out stay valid.
    // The lambdas capture nothing, which lets them convert to the plain function pointers of
    // Command; the runner comes in as `r`.
    static const std::vector<Command> table{
        {"set",
         [](R& r, S s, E) {
             Store& store = r.engine_.store();
             // A step without a value holds std::monostate, which matches none of the branches and
             // writes nothing.
             std::visit(
                 [&](const auto& v) {
                     using V = std::decay_t<decltype(v)>;
                     if constexpr (std::is_same_v<V, std::int32_t>) {
                         store.setInt(s.key, v);
                     } else if constexpr (std::is_same_v<V, float>) {
                         store.setFloat(s.key, v);
                     } else if constexpr (std::is_same_v<V, std::string>) {
                         store.setString(s.key, v);
                     }
                 },
                 s.value);
             return true;
         }},
        {"load",
         [](R& r, S s, E) {
             r.engine_.loadScene(static_cast<int>(s.count));
             return true;
         }},
        {"frames",
         [](R& r, S s, E) {
             r.runFrames(s.count);
             return true;
         }},
        {"press", [](R& r, S s, E e) { return r.pressOn(s, e); }},
        {"type",
         [](R& r, S s, E e) {
             auto* t = widgetOn<TextEntry>(r.engine_, s.key, e, "text entry");
             if (t != nullptr) {
                 // std::get throws if the step holds anything but a string, so this row relies on
                 // the reader having stored the text there.
                 r.engine_.ui().type(*t, std::get<std::string>(s.value));
             }
             return t != nullptr;
         }},
        {"choose",
         [](R& r, S s, E e) {
             auto* d = widgetOn<Dropdown>(r.engine_, s.key, e, "drop-down");
             if (d != nullptr) {
                 r.engine_.ui().choose(*d, static_cast<int>(s.count));
             }
             return d != nullptr;
         }},
        {"slide",
         [](R& r, S s, E e) {
             auto* w = widgetOn<Slider>(r.engine_, s.key, e, "slider");
             if (w != nullptr) {
                 r.engine_.ui().slide(*w, s.amount);
             }
             return w != nullptr;
         }},
        {"tap",
         [](R& r, S s, E) {
             r.engine_.pushPointer({PointerEvent::Kind::Down, 0, s.at});
             // The lift waits in afterNextFrame_ so that one frame sees the finger down. A tap
             // runs no frame itself: with {"frames":2} after it, the first frame gets the Down,
             // the Up is pushed behind it, and the second frame gets the Up.
             r.afterNextFrame_.push_back({PointerEvent::Kind::Up, 0, s.at});
             return true;
         }},
        {"drag",
         [](R& r, S s, E) {
             r.drag(s);
             return true;
         }},
        {"snapshot",
         [](R& r, S s, E) {
             r.out_ << r.snapshot(s.names) << '\n';
             return true;
         }},
        {"log",
         [](R& r, S, E) {
             r.printLog();
             return true;
         }},
    };
    return table;
}

const ScenarioRunner::Command* ScenarioRunner::command(std::string_view name) {
    for (const Command& c : runs()) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

bool ScenarioRunner::run(std::istream& in, std::string& error) {
    std::string line;
    int number = 0;
    while (true) {
        const auto read = ScenarioReader::readLine(in, line);
        if (read == ScenarioReader::LineRead::end) {
            break;
        }
        // Counted before the line is judged, so numbers start at 1 and blank lines count too,
        // matching what an editor shows.
        ++number;
        if (read == ScenarioReader::LineRead::tooLong) {
            error = "scenario line " + std::to_string(number) +
                    ": longer than 1 MiB (a line holds one command)";
            return false;
        }
        std::string why;
        if (!runLine(line, why)) {
            error = "scenario line " + std::to_string(number) + ": " + why;
            return false;
        }
        // A quit the scenario brought about is a normal end: the lines after it are not read, and
        // the result is still true.
        if (engine_.quitRequested()) {
            break;
        }
    }
    return true;
}

void ScenarioRunner::runFrames(long n) {
    // Quit is checked before each frame, so a long run stops at the frame that asked for it. With
    // n = 0 nothing runs and the put-off events keep waiting.
    for (long i = 0; i < n && !engine_.quitRequested(); ++i) {
        engine_.frame(kFrameSeconds);
        // Pushed after the frame, so the following one is the first to see them, then cleared so
        // that each is sent once.
        for (const PointerEvent& e : afterNextFrame_) {
            engine_.pushPointer(e);
        }
        afterNextFrame_.clear();
    }
}

bool ScenarioRunner::runLine(const std::string& line, std::string& error) {
    // A fresh step for each line, so no field carries over from the line before.
    Step step;
    return ScenarioReader::parse(line, step, error) && runStep(step, error);
}

bool ScenarioRunner::runStep(const Step& step, std::string& error) {
    if (step.command.empty()) {
        return true;
    }
    const Command* c = command(step.command);
    // The reader parses from a table of its own, so a command that has a row there but none here
    // ends with this error.
    if (c == nullptr) {
        error = "no way to run \"" + step.command + "\"";
        return false;
    }
    if (!c->run(*this, step, error)) {
        return false;
    }
    // Flushed after each command, so a program reading the output through a pipe gets a snapshot
    // before it has to send the next line.
    out_.flush();
    return true;
}

bool ScenarioRunner::pressOn(const Step& step, std::string& error) {
    auto* b = widgetOn<Button>(engine_, step.key, error, "button");
    if (b != nullptr) {
        engine_.ui().press(*b);
    }
    return b != nullptr;
}

// Down, `count` moves spread over as many frames, then the lift, which the next frame sees.
void ScenarioRunner::drag(const Step& step) {
    engine_.pushPointer({PointerEvent::Kind::Down, 0, step.at});
    // The Down gets a frame to itself before the first move, which makes a drag run count + 1
    // frames.
    runFrames(1);
    for (long i = 1; i <= step.count; ++i) {
        // Each position is worked out from the start, not added to the last, so rounding does not
        // build up: 120 units over 4 frames gives offsets of 30, 60, 90 and 120. With a count of 0
        // the loop is skipped and nothing is divided by zero.
        const float t = static_cast<float>(i) / static_cast<float>(step.count);
        engine_.pushPointer({PointerEvent::Kind::Move, 0, step.at + Vec2(step.amount * t, 0.0f)});
        runFrames(1);
    }
    engine_.pushPointer({PointerEvent::Kind::Up, 0, step.at + Vec2(step.amount, 0.0f)});
}

void ScenarioRunner::printLog() {
    SnapJson lines = SnapJson::array();
    for (auto& l : engine_.engineLog().takeLines()) {
        lines.push_back(std::move(l));
    }
    // An indent of -1 keeps the JSON on one line. The replace handler matters for log text that is
    // not valid UTF-8: the default handler would throw, this one puts a replacement character in.
    out_ << SnapJson{{"log", lines}}.dump(-1, ' ', false, SnapJson::error_handler_t::replace)
         << '\n';
}

// Keys print in the order they are first assigned here, because SnapJson uses an ordered map. A
// name asked for twice gives one entry.
std::string ScenarioRunner::snapshot(const std::vector<std::string>& names) const {
    SnapJson snap;
    snap["frame"] = engine_.gameFrames();
    snap["scene"] = engine_.sceneIndex();
    snap["timeScale"] = engine_.time().timeScale();
    const RenderSettings& render = engine_.renderSettings();
    snap["render"] = {
        {"quality", render.qualityLevel()},
        {"vsync", render.vSyncCount()},
        {"msaa", render.msaaSamples()},
        {"sky", render.sky() != nullptr ? SnapJson(render.sky()->name) : SnapJson(nullptr)}};
    // Made an object at once, so an empty store prints as {} and not as null.
    SnapJson store = SnapJson::object();
    for (const auto& entry : engine_.store().entries()) {
        if (entry.key == kInstallKey.name) {
            // The install's secret for the score server is never printed.
            store[entry.key] = "(secret)";
            continue;
        }
        std::visit([&](const auto& v) { store[entry.key] = v; }, entry.value);
    }
    snap["store"] = store;
    const SceneObject* ball = engine_.scene().find(names::kBall);
    // Without a ball, or with one that has no Player, the "run" key is left out altogether.
    if (const Player* player = ball != nullptr ? ball->get<Player>() : nullptr) {
        const RunView run = player->view();
        snap["run"] = {{"phase", std::string(runPhaseName(run.phase()))},
                       {"starting", run.starting()},
                       {"losed", run.losed()},
                       {"infoSchema", run.infoSchema()},
                       {"takeScore", run.takeScore()},
                       {"takeMoney", run.takeMoney()},
                       {"lastTimeScale", run.lastTimeScale()}};
    }
    SnapJson objects = SnapJson::object();
    for (const std::string& name : names) {
        const SceneObject* o = engine_.scene().find(name);
        if (o == nullptr) {
            // null marks a name that was not found, which sets it apart from an object that exists
            // but is inactive.
            objects[name] = nullptr;
            continue;
        }
        SnapJson j;
        j["position"] = vec(o->position());
        j["rotation"] = vec(toEulerDegrees(o->rotation()));
        j["active"] = o->activeSelf();
        j["children"] = o->children().size();
        // These checks do not exclude one another. An object with several widgets gets the fields
        // of them all, and for a shared key the later check wins: with both a Label and a
        // TextEntry, "text" is the entry's.
        if (const auto* l = o->get<Label>()) {
            j["text"] = l->text;
        }
        if (const auto* g = o->get<PanelGroup>()) {
            j["opacity"] = g->opacity();
            j["interactable"] = g->interactable();
        }
        if (const auto* b = o->get<Button>()) {
            j["interactable"] = b->interactable();
        }
        if (const auto* i = o->get<Image>()) {
            j["fill"] = i->fillAmount();
        }
        if (const auto* s = o->get<Slider>()) {
            j["value"] = s->value();
            j["interactable"] = s->interactable();
        }
        if (const auto* d = o->get<Dropdown>()) {
            j["index"] = d->value();
            j["interactable"] = d->interactable();
        }
        if (const auto* t = o->get<TextEntry>()) {
            j["text"] = t->text();
            j["interactable"] = t->interactable();
        }
        objects[name] = std::move(j);
    }
    snap["objects"] = std::move(objects);
    return snap.dump(-1, ' ', false, SnapJson::error_handler_t::replace);
}

}  // namespace ch
