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
#include "platform/protocol/Utf8.h"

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

std::shared_ptr<const HttpReply> WhenStart::postScore(const std::string& name) {
    const std::string best = formatGeneral(read(game().store(), kCurrentHighScore));
    return post(
        {{"action", "AddScore"}, {"username", name}, {"score", best}, {"key", installKey(game())}});
}

std::shared_ptr<const HttpReply> WhenStart::postDelete(const std::string& name) {
    return post({{"action", "DeleteScore"}, {"username", name}, {"key", installKey(game())}});
}

void WhenStart::afterChange(const HttpReply& reply) {
    log(reply.body());
    start(GetScores());
}

Task WhenStart::ReportScore(std::string _username) {
    auto reply = postScore(_username);
    co_await waitFor(reply);
    afterChange(*reply);
}

Task WhenStart::GetScores() {
    auto reply = post({{"action", "GetScores"}});
    co_await waitFor(reply);
    log(reply->body());
    showScores(reply->body());
}

Task WhenStart::DeleteScore(std::string _username) {
    auto reply = postDelete(_username);
    co_await waitFor(reply);
    afterChange(*reply);
}

Task WhenStart::ReplaceName(std::string oldName, std::string newName) {
    auto deleted = postDelete(oldName);
    co_await waitFor(deleted);
    afterChange(*deleted);
    auto posted = postScore(newName);
    co_await waitFor(posted);
    afterChange(*posted);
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
        // The server's text as the player can read it: no control characters (a line break
        // would spill over the next rows), no malformed bytes. The row's label cuts what is
        // too wide for it.
        if (Label* label = labels[row]) {
            label->text =
                utf8::printable(fields[2 * row]) + "(" + utf8::printable(fields[2 * row + 1]) + ")";
        }
    }
}

}  // namespace ch
