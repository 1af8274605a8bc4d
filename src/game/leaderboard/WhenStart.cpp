#include "game/leaderboard/WhenStart.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/leaderboard/InstallKey.h"
#include "game/progression/StoreKeys.h"
#include "game/settings/GraphicsTables.h"
#include "platform/Game.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/RunRecords.h"
#include "platform/SceneId.h"
#include "platform/protocol/RunTicket.h"
#include "platform/protocol/Utf8.h"

namespace ch {

namespace {
// A made-up first name is "user" and a number of exactly nine digits.
constexpr int kFirstNameNumberMin = 100000000;
constexpr int kFirstNameNumberEnd = 999999999;  // not included

// The run shows the first five rows, the leaderboard scene all ten.
constexpr std::size_t kRunRows = 5;

// A decimal number of at most 18 digits, nothing else.
bool wholeNumber(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = std::stoll(text);
    return true;
}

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
    if (rankTxt != nullptr) {
        start(GetRank());
    }
}

void WhenStart::postUnpostedBest() {
    const Store& store = game().store();
    const std::string name = read(store, kUserName);
    // A ReportScore under way posts it again itself, at the time the server asked for.
    if (!name.empty() && read(store, kScoreUnposted) != 0 && !reporting_) {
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
    std::vector<FormField> form{
        {"action", "AddScore"}, {"username", name}, {"score", best}, {"key", installKey(game())}};
    addRunFields(form, protocol::Board::AllTime);
    return post(std::move(form));
}

std::shared_ptr<const HttpReply> WhenStart::postBest(const std::string& name) {
    const Store& store = game().store();
    std::vector<FormField> form{{"action", "AddScore"},
                                {"username", name},
                                {"score", formatGeneral(read(store, kCurrentHighScore))},
                                {"key", installKey(game())}};
    // The run of the best as it was first posted: the server takes the very same post again as
    // a retry (the same key, name, score, ticket and replay), whichever run is being played now.
    std::string ticket = read(store, kBestRunTicket);
    std::string replay = read(store, kBestRunPosted);
    if (!ticket.empty() && !replay.empty()) {
        form.push_back({std::string(protocol::kTicketField), std::move(ticket)});
        form.push_back({std::string(protocol::kReplayField), std::move(replay)});
    }
    return post(std::move(form));
}

void WhenStart::ReportBestRun(std::string _username) {
    Store& store = game().store();
    std::vector<FormField> run;
    addRunFields(run, protocol::Board::AllTime);
    const std::string ticket = run.empty() ? std::string() : run[0].value;
    const std::string replay = run.empty() ? std::string() : run[1].value;
    // Written only when they change: an install that never plays from a ticket never stores them.
    if (read(store, kBestRunTicket) != ticket) {
        write(store, kBestRunTicket, ticket);
    }
    if (read(store, kBestRunPosted) != replay) {
        write(store, kBestRunPosted, replay);
    }
    start(ReportScore(std::move(_username)));
}

float WhenStart::repostDelay(int retryAfter) {
    if (retryAfter < 0) {
        return kRepostSeconds;
    }
    return std::clamp(static_cast<float>(retryAfter), kRepostShortestSeconds,
                      kRepostLongestSeconds);
}

void WhenStart::addRunFields(std::vector<FormField>& form, protocol::Board which) const {
    // A run played from a ticket goes with its replay, so the server can play it again; the
    // Part's fields stay as they were, first. A ticket is for its own board's post only.
    RunRecords& records = game().records();
    std::string ticket = records.ticketText();
    const auto parsed = protocol::RunTicket::fromText(ticket);
    if (!parsed || parsed->board != which) {
        return;
    }
    if (std::string replay = records.replayText(); !replay.empty()) {
        form.push_back({std::string(protocol::kTicketField), std::move(ticket)});
        form.push_back({std::string(protocol::kReplayField), std::move(replay)});
    }
}

void WhenStart::ReportDailyRun(float runScore) {
    const auto ticket = protocol::RunTicket::fromText(game().records().ticketText());
    if (!ticket || ticket->board != protocol::Board::Daily) {
        return;
    }
    Store& store = game().store();
    constexpr std::uint64_t kSecondsADay = 86400;
    const auto day = static_cast<std::int32_t>(ticket->issued / kSecondsADay);
    const float best = read(store, kDailyBestDay) == day ? read(store, kDailyBest) : 0.0f;
    if (runScore <= best) {
        return;
    }
    write(store, kDailyBest, runScore);
    write(store, kDailyBestDay, day);
    std::vector<FormField> form{{"action", "AddScore"},
                                {"username", read(store, kUserName)},
                                {"score", formatGeneral(runScore)},
                                {"key", installKey(game())}};
    addRunFields(form, protocol::Board::Daily);
    start(postDaily(post(std::move(form))));
}

Task WhenStart::postDaily(std::shared_ptr<const HttpReply> reply) {
    co_await waitFor(reply);
    log(reply->body());
}

std::shared_ptr<const HttpReply> WhenStart::postDelete(const std::string& name) {
    return post({{"action", "DeleteScore"}, {"username", name}, {"key", installKey(game())}});
}

void WhenStart::afterChange(const HttpReply& reply) {
    log(reply.body());
    start(GetScores());
}

Task WhenStart::ReportScore(std::string _username) {
    if (inFlight_) {
        // No second request beside the first: the newer best goes out once it is answered.
        postAgain_ = true;
        co_return;
    }
    const std::uint32_t round = ++reportRound_;
    reporting_ = true;
    bool heardUndecided = false;
    for (;;) {
        postAgain_ = false;
        inFlight_ = true;
        auto reply = postBest(_username);
        co_await waitFor(reply);
        inFlight_ = false;
        if (postAgain_) {
            continue;  // the best changed meanwhile: this reply was about the one before
        }
        // A verdict (taken, or refused for good) ends the posts; a post that reached nobody is
        // made again once the server answers (RetryScores) or at the next start; one the server
        // has not decided on yet ("being verified", "busy") goes out again after the wait it
        // asks for. The key is written only when it changes, so a game always online never
        // stores it.
        const long status = reply->status();
        const bool undecided = status == 202 || status == 429 || status == 503;
        Store& store = game().store();
        const std::int32_t unposted = status == 0 || undecided ? 1 : 0;
        if (read(store, kScoreUnposted) != unposted) {
            write(store, kScoreUnposted, unposted);
        }
        if (!undecided) {
            if (status != 0 && !read(store, kBestRunTicket).empty()) {
                write(store, kBestRunTicket, "");
                write(store, kBestRunPosted, "");
            }
            reporting_ = false;
            afterChange(*reply);
            co_return;
        }
        // Said once: a run verified slowly would log a line every few seconds.
        if (!heardUndecided) {
            heardUndecided = true;
            afterChange(*reply);
        }
        co_await wait(repostDelay(reply->retryAfter()));
        if (round != reportRound_) {
            co_return;  // a later ReportScore posts the best now
        }
    }
}

Task WhenStart::GetScores() {
    const protocol::Board asked = board;
    std::vector<FormField> form{{"action", "GetScores"}};
    addBoard(form, asked);
    auto reply = post(std::move(form));
    co_await waitFor(reply);
    log(reply->body());
    if (reply->status() == 0) {
        showOffline();
        if (!retrying_) {
            start(RetryScores());
        }
        co_return;
    }
    // A tab changed meanwhile: the other board's table is not for these rows.
    if (asked == board) {
        showScores(reply->body());
    }
}

void WhenStart::addBoard(std::vector<FormField>& form, protocol::Board which) const {
    if (which == protocol::Board::Daily) {
        form.push_back({std::string(protocol::kBoardField), std::string(protocol::kDailyBoard)});
    }
}

void WhenStart::RequestTicket(protocol::Board runBoard) {
    RunRecords& records = game().records();
    if (!records.takesTickets()) {
        return;
    }
    records.expectTicket(
        post({{"action", std::string(protocol::kStartRun)},
              {std::string(protocol::kBoardField), std::string(protocol::boardName(runBoard))}}),
        runBoard);
}

void WhenStart::ShowBoard(protocol::Board shown) {
    board = shown;
    rowNames_ = {};
    // Another board: what was shown of the one before, offline or not, is not this one's.
    tableShown_ = false;
    offlineShown_ = false;
    for (Label* row : rows()) {
        if (row != nullptr) {
            row->text = "-";
        }
    }
    start(GetScores());
    if (rankTxt != nullptr) {
        start(GetRank());
    }
}

Task WhenStart::GetRank() {
    const protocol::Board asked = board;
    auto reply =
        post({{"action", std::string(protocol::kGetRank)},
              {"username", read(game().store(), kUserName)},
              {std::string(protocol::kBoardField), std::string(protocol::boardName(asked))}});
    co_await waitFor(reply);
    log(reply->body());
    // "RANK,SIZE", two whole numbers; anything else changes nothing.
    const std::vector<std::string> fields = splitFields(reply->body());
    long long rank = -1;
    long long size = -1;
    if (reply->status() == 200 && fields.size() == 2 && wholeNumber(fields[0], rank) &&
        wholeNumber(fields[1], size) && rank <= size && asked == board && rankTxt != nullptr) {
        rankTxt->text = rankText(rank, size, game().language());
    }
}

Task WhenStart::WatchRow(int row) {
    if (row < 0 || row >= static_cast<int>(rowNames_.size()) ||
        rowNames_[static_cast<std::size_t>(row)].empty()) {
        co_return;
    }
    const std::string name = rowNames_[static_cast<std::size_t>(row)];
    auto reply =
        post({{"action", std::string(protocol::kGetReplay)},
              {"username", name},
              {std::string(protocol::kBoardField), std::string(protocol::boardName(board))}});
    co_await waitFor(reply);
    std::string_view body = reply->body();
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) {
        body.remove_suffix(1);
    }
    if (reply->status() != 200 || body.empty() || !game().records().watch(body)) {
        log("no run to watch for " + utf8::escaped(name));
    }
}

void WhenStart::WatchBest() {
    const std::string best = read(game().store(), kBestRunReplay);
    if (best.empty() || !game().records().watch(best)) {
        log("no best run to watch");
    }
}

std::string WhenStart::rankText(long long rank, long long size, SystemLanguage language) {
    const bool turkish = language == SystemLanguage::Turkish;
    // Thousands grouped as each language writes them.
    auto grouped = [turkish](long long n) {
        std::string digits = std::to_string(n);
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
            digits.insert(static_cast<std::size_t>(at), turkish ? "." : ",");
        }
        return digits;
    };
    if (rank <= 0) {
        return turkish ? "Sen: bu tabloda yoksun" : "You: not on this board";
    }
    return turkish ? "Sen: #" + grouped(rank) + " / " + grouped(size)
                   : "You: #" + grouped(rank) + " of " + grouped(size);
}

Task WhenStart::RetryScores() {
    retrying_ = true;
    for (;;) {
        co_await wait(kRetrySeconds);
        const protocol::Board asked = board;
        std::vector<FormField> form{{"action", "GetScores"}};
        addBoard(form, asked);
        auto reply = post(std::move(form));
        co_await waitFor(reply);
        // Tries that reach nobody are not logged: an offline session would log one a try.
        if (reply->status() != 0) {
            log(reply->body());
            if (asked == board) {
                showScores(reply->body());
            }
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
        rowNames_[row] = fields[2 * row];
    }
}

}  // namespace ch
