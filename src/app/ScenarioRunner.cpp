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
}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {}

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

bool ScenarioRunner::runLine(const std::string& line, std::string& error) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
        return true;
    }
    nlohmann::json cmd = nlohmann::json::parse(line, nullptr, false);
    if (cmd.is_discarded() || !cmd.is_object() || cmd.empty()) {
        error = "not a JSON object: " + line;
        return false;
    }
    auto number = [&](const nlohmann::json& v, double& out) {
        if (!v.is_number()) {
            return false;
        }
        out = v.get<double>();
        return true;
    };
    try {
        if (cmd.contains("set")) {
            if (!cmd["set"].is_string() || cmd.size() != 2) {
                error = "\"set\" needs a key and one of \"int\", \"float\", \"string\"";
                return false;
            }
            const std::string key = cmd["set"];
            Store& store = engine_.store();
            if (cmd.contains("int") && cmd["int"].is_number_integer()) {
                const auto v = cmd["int"].get<std::int64_t>();
                if (v < INT32_MIN || v > INT32_MAX) {
                    error = "\"int\" out of the 32-bit range";
                    return false;
                }
                store.setInt(key, static_cast<std::int32_t>(v));
            } else if (cmd.contains("float") && cmd["float"].is_number()) {
                store.setFloat(key, cmd["float"].get<float>());
            } else if (cmd.contains("string") && cmd["string"].is_string()) {
                store.setString(key, cmd["string"].get<std::string>());
            } else {
                error = "\"set\" needs a key and one of \"int\", \"float\", \"string\"";
                return false;
            }
            return true;
        }
        if (cmd.size() != 1) {
            error = "one command per line: " + line;
            return false;
        }
        const std::string name = cmd.begin().key();
        const nlohmann::json& arg = cmd.begin().value();
        if (name == "load" && arg.is_number_integer()) {
            const int index = arg.get<int>();
            if (index < 0 || index > 4) {
                error = "no scene " + std::to_string(index);
                return false;
            }
            engine_.loadScene(index);
        } else if (name == "frames" && arg.is_number_integer() && arg.get<long>() >= 0) {
            runFrames(arg.get<long>());
        } else if (name == "press" && arg.is_string()) {
            auto* b = widgetOn<Button>(engine_, arg.get<std::string>(), error, "button");
            if (b == nullptr) {
                return false;
            }
            engine_.ui().press(*b);
        } else if (name == "type" && arg.is_array() && arg.size() == 2 && arg[0].is_string() &&
                   arg[1].is_string()) {
            auto* t = widgetOn<TextEntry>(engine_, arg[0].get<std::string>(), error, "text entry");
            if (t == nullptr) {
                return false;
            }
            engine_.ui().type(*t, arg[1].get<std::string>());
        } else if (name == "choose" && arg.is_array() && arg.size() == 2 && arg[0].is_string() &&
                   arg[1].is_number_integer()) {
            auto* d = widgetOn<Dropdown>(engine_, arg[0].get<std::string>(), error, "drop-down");
            if (d == nullptr) {
                return false;
            }
            engine_.ui().choose(*d, arg[1].get<int>());
        } else if (name == "slide" && arg.is_array() && arg.size() == 2 && arg[0].is_string() &&
                   arg[1].is_number()) {
            auto* s = widgetOn<Slider>(engine_, arg[0].get<std::string>(), error, "slider");
            if (s == nullptr) {
                return false;
            }
            engine_.ui().slide(*s, arg[1].get<float>());
        } else if (name == "tap" && arg.is_array() && arg.size() == 2) {
            double x = 0, y = 0;
            if (!number(arg[0], x) || !number(arg[1], y)) {
                error = "\"tap\" needs [X, Y]";
                return false;
            }
            const Vec2 p(static_cast<float>(x), static_cast<float>(y));
            engine_.pushPointer({PointerEvent::Kind::Down, 0, p});
            afterNextFrame_.push_back({PointerEvent::Kind::Up, 0, p});
        } else if (name == "drag" && arg.is_object() && arg.contains("dx") &&
                   arg.contains("frames")) {
            double dx = 0;
            if (!number(arg["dx"], dx) || !arg["frames"].is_number_integer() ||
                arg["frames"].get<long>() < 1) {
                error = "\"drag\" needs {\"dx\":DX,\"frames\":N} with N >= 1";
                return false;
            }
            Vec2 from(0.0f);
            if (arg.contains("from")) {
                double fx = 0, fy = 0;
                if (!arg["from"].is_array() || arg["from"].size() != 2 ||
                    !number(arg["from"][0], fx) || !number(arg["from"][1], fy)) {
                    error = "\"from\" needs [X, Y]";
                    return false;
                }
                from = Vec2(static_cast<float>(fx), static_cast<float>(fy));
            }
            const long frames = arg["frames"].get<long>();
            engine_.pushPointer({PointerEvent::Kind::Down, 0, from});
            runFrames(1);
            for (long i = 1; i <= frames; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(frames);
                engine_.pushPointer(
                    {PointerEvent::Kind::Move, 0, from + Vec2(static_cast<float>(dx) * t, 0.0f)});
                runFrames(1);
            }
            engine_.pushPointer(
                {PointerEvent::Kind::Up, 0, from + Vec2(static_cast<float>(dx), 0.0f)});
        } else if (name == "snapshot" && arg.is_array()) {
            std::vector<std::string> names;
            for (const auto& n : arg) {
                if (!n.is_string()) {
                    error = "\"snapshot\" takes a list of object names";
                    return false;
                }
                names.push_back(n.get<std::string>());
            }
            out_ << snapshot(names) << '\n';
        } else if (name == "log" && arg.is_boolean()) {
            SnapJson lines = SnapJson::array();
            for (auto& l : engine_.engineLog().takeLines()) {
                lines.push_back(std::move(l));
            }
            out_ << SnapJson{{"log", lines}}.dump(-1, ' ', false,
                                                  SnapJson::error_handler_t::replace)
                 << '\n';
        } else {
            error = "unknown command or bad argument: " + line;
            return false;
        }
    } catch (const nlohmann::json::exception& e) {
        error = std::string("bad argument: ") + e.what();
        return false;
    }
    out_.flush();
    return true;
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
