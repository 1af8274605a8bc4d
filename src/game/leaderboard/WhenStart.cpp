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

    postUnpostedBest();
    start(GetScores());
}

void WhenStart::postUnpostedBest() {
    const Store& store = game().store();
    const std::string name = read(store, kUserName);
    if (!name.empty() && read(store, kScoreUnposted) != 0) {
        start(ReportScore(name));
    }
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
    // Any answer is the server's decision on the best (taken, or refused for good); only a post
    // that reached nobody is made again. The key is written only when it changes, so a game
    // always online never stores it.
    Store& store = game().store();
    const std::int32_t unposted = reply->status() == 0 ? 1 : 0;
    if (read(store, kScoreUnposted) != unposted) {
        write(store, kScoreUnposted, unposted);
    }
    afterChange(*reply);
}

Task WhenStart::GetScores() {
    auto reply = post({{"action", "GetScores"}});
    co_await waitFor(reply);
    log(reply->body());
    if (reply->status() == 0) {
        showOffline();
        if (!retrying_) {
            start(RetryScores());
        }
        co_return;
    }
    showScores(reply->body());
}

Task WhenStart::RetryScores() {
    retrying_ = true;
    for (;;) {
        co_await wait(kRetrySeconds);
        auto reply = post({{"action", "GetScores"}});
        co_await waitFor(reply);
        // Tries that reach nobody are not logged: an offline session would log one a try.
        if (reply->status() != 0) {
            log(reply->body());
            showScores(reply->body());
            postUnpostedBest();
            retrying_ = false;
            co_return;
        }
    }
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

void WhenStart::showOffline() {
    const int scene = game().sceneIndex();
    if (scene != toIndex(SceneId::Run) && scene != toIndex(SceneId::Leaderboard)) {
        return;
    }
    // A table shown once stays: it is the last the server gave.
    if (tableShown_ || offlineShown_ || birinci == nullptr) {
        return;
    }
    offlineShown_ = true;
    beforeOffline_ = birinci->text;
    birinci->text = game().language() == SystemLanguage::Turkish ? "Çevrimdışı" : "Offline";
}

void WhenStart::showScores(const std::string& reply) {
    const std::vector<std::string> fields = splitFields(reply);
    // The scene loaded now, when the reply has arrived.
    const int scene = game().sceneIndex();
    if (scene != toIndex(SceneId::Run) && scene != toIndex(SceneId::Leaderboard)) {
        return;
    }
    tableShown_ = true;
    // The server is back: a first row the reply does not fill says what it said before.
    if (offlineShown_ && birinci != nullptr) {
        offlineShown_ = false;
        birinci->text = beforeOffline_;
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
