#include "app/ScenarioRunner.h"

#include <map>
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

constexpr float kFrameSeconds = 1.0f / 60.0f;

SnapJson vec(Vec3 v) {
    return SnapJson::array({v.x, v.y, v.z});
}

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

// The longest scenario line read, in bytes. A command is a short JSON object; the bound keeps a
// file without line breaks (a device, a binary) from growing memory without end.
constexpr std::size_t kMaxLineBytes = 1024 * 1024;

enum class LineRead { line, end, tooLong };

// One line without its '\n', as std::getline reads it, but never more than kMaxLineBytes.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) {
        return LineRead::end;
    }
    using Traits = std::streambuf::traits_type;
    bool any = false;
    for (Traits::int_type c = buffer->sbumpc(); !Traits::eq_int_type(c, Traits::eof());
         c = buffer->sbumpc()) {
        any = true;
        if (Traits::to_char_type(c) == '\n') {
            return LineRead::line;
        }
        if (line.size() == kMaxLineBytes) {
            return LineRead::tooLong;
        }
        line.push_back(Traits::to_char_type(c));
    }
    return any ? LineRead::line : LineRead::end;
}

// Reads a number of either JSON kind.
bool number(const nlohmann::json& v, double& out) {
    if (!v.is_number()) {
        return false;
    }
    out = v.get<double>();
    return true;
}

bool point(const nlohmann::json& v, Vec2& out) {
    double x = 0, y = 0;
    if (!v.is_array() || v.size() != 2 || !number(v[0], x) || !number(v[1], y)) {
        return false;
    }
    out = Vec2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

// The one argument of a one-command line.
const nlohmann::json& argOf(const nlohmann::json& line) {
    return line.begin().value();
}

// ["NAME", something]: the widget's name and what goes into it.
bool nameAnd(const nlohmann::json& arg, bool (*second)(const nlohmann::json&)) {
    return arg.is_array() && arg.size() == 2 && arg[0].is_string() && second(arg[1]);
}

constexpr const char* kSetNeeds = "\"set\" needs a key and one of \"int\", \"float\", \"string\"";

bool parseSet(const nlohmann::json& line, ScenarioRunner::Step& step, std::string& error) {
    if (!line["set"].is_string() || line.size() != 2) {
        error = kSetNeeds;
        return false;
    }
    step.key = line["set"].get<std::string>();
    if (line.contains("int") && line["int"].is_number_integer()) {
        const auto v = line["int"].get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) {
            error = "\"int\" out of the 32-bit range";
            return false;
        }
        step.value = static_cast<std::int32_t>(v);
    } else if (line.contains("float") && line["float"].is_number()) {
        step.value = line["float"].get<float>();
    } else if (line.contains("string") && line["string"].is_string()) {
        step.value = line["string"].get<std::string>();
    } else {
        error = kSetNeeds;
        return false;
    }
    return true;
}

bool parseLoad(const nlohmann::json& line, ScenarioRunner::Step& step, std::string& error) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_number_integer()) {
        return false;
    }
    const int index = arg.get<int>();
    if (index < 0 || index >= kSceneCount) {
        error = "no scene " + std::to_string(index);
        return false;
    }
    step.count = index;
    return true;
}

bool parseFrames(const nlohmann::json& line, ScenarioRunner::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_number_integer() || arg.get<long>() < 0) {
        return false;
    }
    step.count = arg.get<long>();
    return true;
}

bool parseName(const nlohmann::json& line, ScenarioRunner::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_string()) {
        return false;
    }
    step.key = arg.get<std::string>();
    return true;
}

bool parseType(const nlohmann::json& line, ScenarioRunner::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    if (!nameAnd(arg, [](const nlohmann::json& v) { return v.is_string(); })) {
        return false;
    }
    step.key = arg[0].get<std::string>();
    step.value = arg[1].get<std::string>();
    return true;
}

bool parseChoose(const nlohmann::json& line, ScenarioRunner::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    if (!nameAnd(arg, [](const nlohmann::json& v) { return v.is_number_integer(); })) {
        return false;
    }
    step.key = arg[0].get<std::string>();
    step.count = arg[1].get<int>();
    return true;
}

bool parseSlide(const nlohmann::json& line, ScenarioRunner::Step& step, std::string&) {
    const nlohmann::json& arg = argOf(line);
    if (!nameAnd(arg, [](const nlohmann::json& v) { return v.is_number(); })) {
        return false;
    }
    step.key = arg[0].get<std::string>();
    step.amount = arg[1].get<float>();
    return true;
}

bool parseTap(const nlohmann::json& line, ScenarioRunner::Step& step, std::string& error) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_array() || arg.size() != 2) {
        return false;
    }
    if (!point(arg, step.at)) {
        error = "\"tap\" needs [X, Y]";
        return false;
    }
    return true;
}

bool parseDrag(const nlohmann::json& line, ScenarioRunner::Step& step, std::string& error) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_object() || !arg.contains("dx") || !arg.contains("frames")) {
        return false;
    }
    double dx = 0;
    if (!number(arg["dx"], dx) || !arg["frames"].is_number_integer() ||
        arg["frames"].get<long>() < 1) {
        error = "\"drag\" needs {\"dx\":DX,\"frames\":N} with N >= 1";
        return false;
    }
    if (arg.contains("from") && !point(arg["from"], step.at)) {
        error = "\"from\" needs [X, Y]";
        return false;
    }
    step.amount = static_cast<float>(dx);
    step.count = arg["frames"].get<long>();
    return true;
}

bool parseSnapshot(const nlohmann::json& line, ScenarioRunner::Step& step, std::string& error) {
    const nlohmann::json& arg = argOf(line);
    if (!arg.is_array()) {
        return false;
    }
    for (const auto& n : arg) {
        if (!n.is_string()) {
            error = "\"snapshot\" takes a list of object names";
            return false;
        }
        step.names.push_back(n.get<std::string>());
    }
    return true;
}

bool parseLog(const nlohmann::json& line, ScenarioRunner::Step&, std::string&) {
    return argOf(line).is_boolean();
}
}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {}

const std::vector<ScenarioRunner::Command>& ScenarioRunner::commands() {
    using R = ScenarioRunner;
    using S = const Step&;
    using E = std::string&;
    static const std::vector<Command> table{
        {"set", parseSet,
         [](R& r, S s, E) {
             Store& store = r.engine_.store();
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
        {"load", parseLoad,
         [](R& r, S s, E) {
             r.engine_.loadScene(static_cast<int>(s.count));
             return true;
         }},
        {"frames", parseFrames,
         [](R& r, S s, E) {
             r.runFrames(s.count);
             return true;
         }},
        {"press", parseName, [](R& r, S s, E e) { return r.pressOn(s, e); }},
        {"type", parseType,
         [](R& r, S s, E e) {
             auto* t = widgetOn<TextEntry>(r.engine_, s.key, e, "text entry");
             if (t != nullptr) {
                 r.engine_.ui().type(*t, std::get<std::string>(s.value));
             }
             return t != nullptr;
         }},
        {"choose", parseChoose,
         [](R& r, S s, E e) {
             auto* d = widgetOn<Dropdown>(r.engine_, s.key, e, "drop-down");
             if (d != nullptr) {
                 r.engine_.ui().choose(*d, static_cast<int>(s.count));
             }
             return d != nullptr;
         }},
        {"slide", parseSlide,
         [](R& r, S s, E e) {
             auto* w = widgetOn<Slider>(r.engine_, s.key, e, "slider");
             if (w != nullptr) {
                 r.engine_.ui().slide(*w, s.amount);
             }
             return w != nullptr;
         }},
        {"tap", parseTap,
         [](R& r, S s, E) {
             r.engine_.pushPointer({PointerEvent::Kind::Down, 0, s.at});
             r.afterNextFrame_.push_back({PointerEvent::Kind::Up, 0, s.at});
             return true;
         }},
        {"drag", parseDrag,
         [](R& r, S s, E) {
             r.drag(s);
             return true;
         }},
        {"snapshot", parseSnapshot,
         [](R& r, S s, E) {
             r.out_ << r.snapshot(s.names) << '\n';
             return true;
         }},
        {"log", parseLog,
         [](R& r, S, E) {
             r.printLog();
             return true;
         }},
    };
    return table;
}

const ScenarioRunner::Command* ScenarioRunner::command(std::string_view name) {
    for (const Command& c : commands()) {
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
        const LineRead read = readLine(in, line);
        if (read == LineRead::end) {
            break;
        }
        ++number;
        if (read == LineRead::tooLong) {
            error = "scenario line " + std::to_string(number) +
                    ": longer than 1 MiB (a line holds one command)";
            return false;
        }
        std::string why;
        if (!runLine(line, why)) {
            error = "scenario line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (engine_.quitRequested()) {
            break;
        }
    }
    return true;
}

void ScenarioRunner::runFrames(long n) {
    for (long i = 0; i < n && !engine_.quitRequested(); ++i) {
        engine_.frame(kFrameSeconds);
        for (const PointerEvent& e : afterNextFrame_) {
            engine_.pushPointer(e);
        }
        afterNextFrame_.clear();
    }
}

bool ScenarioRunner::parse(const std::string& line, Step& step, std::string& error) {
    step = Step{};
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
        return true;
    }
    const nlohmann::json cmd = nlohmann::json::parse(line, nullptr, false);
    if (cmd.is_discarded() || !cmd.is_object() || cmd.empty()) {
        error = "not a JSON object: " + line;
        return false;
    }
    // "set" carries its value beside its key; every other command is alone on its line.
    if (!cmd.contains("set") && cmd.size() != 1) {
        error = "one command per line: " + line;
        return false;
    }
    step.command = cmd.contains("set") ? "set" : cmd.begin().key();
    const Command* c = command(step.command);
    try {
        if (c != nullptr && c->parse(cmd, step, error)) {
            return true;
        }
    } catch (const nlohmann::json::exception& e) {
        error = std::string("bad argument: ") + e.what();
        return false;
    }
    if (error.empty()) {
        error = "unknown command or bad argument: " + line;
    }
    return false;
}

bool ScenarioRunner::runLine(const std::string& line, std::string& error) {
    Step step;
    return parse(line, step, error) && runStep(step, error);
}

bool ScenarioRunner::runStep(const Step& step, std::string& error) {
    if (step.command.empty()) {
        return true;
    }
    if (!command(step.command)->run(*this, step, error)) {
        return false;
    }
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
    runFrames(1);
    for (long i = 1; i <= step.count; ++i) {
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
    out_ << SnapJson{{"log", lines}}.dump(-1, ' ', false, SnapJson::error_handler_t::replace)
         << '\n';
}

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
            objects[name] = nullptr;
            continue;
        }
        SnapJson j;
        j["position"] = vec(o->position());
        j["rotation"] = vec(toEulerDegrees(o->rotation()));
        j["active"] = o->activeSelf();
        j["children"] = o->children().size();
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
