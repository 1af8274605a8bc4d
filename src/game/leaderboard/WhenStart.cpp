#include "game/leaderboard/WhenStart.h"

#include <utility>
#include <vector>

#include "game/leaderboard/InstallKey.h"
#include "game/progression/StoreKeys.h"
#include "game/settings/GraphicsTables.h"
#include "platform/Game.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/SceneId.h"

namespace ch {

namespace {
// A made-up first name is "user" and a number of exactly nine digits.
constexpr int kFirstNameNumberMin = 100000000;
constexpr int kFirstNameNumberEnd = 999999999;  // not included

// The run shows the first five rows, the leaderboard scene all ten.
constexpr std::size_t kRunRows = 5;

std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        if (comma == std::string::npos) {
            fields.push_back(text.substr(from));
            return fields;
        }
        fields.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
}
}  // namespace

void WhenStart::onCreate() {
    Game& g = game();
    Store& store = g.store();
    PHP_path = g.config().scoreServerUrl;

    applyStoredGraphics(store, g.render());

    if (read(store, kUserName).empty()) {
        const int number = g.random().range(kFirstNameNumberMin, kFirstNameNumberEnd);
        write(store, kUserName, "user" + std::to_string(number));
        if (g.sceneIndex() == toIndex(SceneId::MainMenu) && usernameTxt != nullptr) {
            usernameTxt->text = read(store, kUserName);
        }
        start(ReportScore(read(store, kUserName)));
    }

    for (IntKey item : {kCurrentBall, kCurrentTrail, kCurrentPlatform}) {
        if (read(store, item) == 0) {
            write(store, item, 1);
        }
    }

    start(GetScores());
}

std::shared_ptr<const HttpReply> WhenStart::post(std::vector<FormField> form) {
    // Player may post through this controller before its creation step has run.
    if (PHP_path.empty()) {
        PHP_path = game().config().scoreServerUrl;
    }
    return game().http().postForm(PHP_path, form);
}

Task WhenStart::ReportScore(std::string _username) {
    const std::string best = formatGeneral(read(game().store(), kCurrentHighScore));
    auto reply = post({{"action", "AddScore"},
                       {"username", _username},
                       {"score", best},
                       {"key", installKey(game())}});
    co_await waitFor(reply);
    log(reply->body());
    start(GetScores());
}

Task WhenStart::GetScores() {
    auto reply = post({{"action", "GetScores"}});
    co_await waitFor(reply);
    log(reply->body());
    showScores(reply->body());
}

Task WhenStart::DeleteScore(std::string _username) {
    auto reply =
        post({{"action", "DeleteScore"}, {"username", _username}, {"key", installKey(game())}});
    co_await waitFor(reply);
    log(reply->body());
    start(GetScores());
}

void WhenStart::AddScore(std::int32_t _value) {
    score += _value;
    write(game().store(), kScore, score);
}

std::array<Label*, 10> WhenStart::rows() const {
    return {birinci, ikinci,  ucuncu,    dorduncu,  besinci,
            altinci, yedinci, sekizinci, dokuzuncu, onuncu};
}

void WhenStart::showScores(const std::string& reply) {
    const std::vector<std::string> fields = splitFields(reply);
    // The scene loaded now, when the reply has arrived.
    const int scene = game().sceneIndex();
    if (scene != toIndex(SceneId::Run) && scene != toIndex(SceneId::Leaderboard)) {
        return;
    }
    const std::array<Label*, 10> labels = rows();
    const std::size_t shown = scene == toIndex(SceneId::Leaderboard) ? labels.size() : kRunRows;
    for (std::size_t row = 0; row < shown; ++row) {
        if (fields.size() < 2 * row + 2) {
            return;
        }
        if (Label* label = labels[row]) {
            label->text = fields[2 * row] + "(" + fields[2 * row + 1] + ")";
        }
    }
}

}  // namespace ch
