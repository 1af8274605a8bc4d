#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Behaviour.h"
#include "platform/HttpClient.h"
#include "platform/Label.h"
#include "platform/Language.h"
#include "platform/protocol/LeaderboardProtocol.h"

namespace ch {

/// The start-of-scene controller of the main menu, the run and the leaderboard scene: applies
/// the stored graphics settings, makes a first user name, fills in the default items and talks
/// to the score server (post a best score, delete a name, fetch the table).
///
/// When the server cannot be reached, the first row says "Offline" (until a table has come) and
/// the table is fetched again every kRetrySeconds; once the server answers, a best score whose
/// post reached nobody is posted again (kScoreUnposted), as it is at the next start. A best the
/// server has not decided on yet ("being verified", 202; "busy", 503 or 429) stays unposted and
/// the same post goes out again after the server's Retry-After (kRepostSeconds when it gives
/// none, kRepostLongestSeconds at most), until a verdict comes.
///
/// With fair play (docs/REPLAY.md) it also asks for the run's ticket at PLAY, sends the run's
/// replay with its score, shows either board (all-time or today's) with the player's place on it,
/// and plays the run of a row, or the player's own best, when asked.
class WhenStart : public Behaviour {
  public:
    Label* birinci = nullptr;  ///< rows 1 to 5 (the run and the leaderboard scene)
    Label* ikinci = nullptr;
    Label* ucuncu = nullptr;
    Label* dorduncu = nullptr;
    Label* besinci = nullptr;
    Label* altinci = nullptr;  ///< rows 6 to 10 (the leaderboard scene)
    Label* yedinci = nullptr;
    Label* sekizinci = nullptr;
    Label* dokuzuncu = nullptr;
    Label* onuncu = nullptr;

  private:
    std::int32_t score = 100;  ///< running total of AddScore

  public:
    Label* usernameTxt = nullptr;  ///< the user name in the main menu

  private:
    /// The score server's endpoint (…/LeaderBoard.php), a setting of the build.
    std::string PHP_path;

  public:
    /// Game seconds between two fetches of a table the server did not answer.
    static constexpr float kRetrySeconds = 10.0f;
    /// Game seconds before a best the server has not decided on is posted again, when the
    /// server does not say (a Retry-After of 0 waits kRepostShortestSeconds), and the longest
    /// wait whatever it says.
    static constexpr float kRepostSeconds = 5.0f;
    static constexpr float kRepostShortestSeconds = 1.0f;
    static constexpr float kRepostLongestSeconds = 60.0f;
    /// The board the rows show: the all-time one, or today's (the tabs above them).
    protocol::Board board = protocol::Board::AllTime;
    /// The player's place on the board shown ("You: #1,234 of 56,789"), where the scene has it.
    Label* rankTxt = nullptr;

    void onCreate() override;

    /// Posts the stored best score under `_username` (with the ticket and replay of its run, when
    /// they are kept), then fetches the table; posts it again while the server has not decided.
    /// Started on this controller; the post goes out as it starts. While one of its posts is in
    /// flight, another ReportScore only asks for the best to go out again after its reply.
    Task ReportScore(std::string _username);
    /// The run being played has just raised the stored best: keeps its ticket and replay as the
    /// best's (forgets those of a best before, when it has none: a local course) and posts it.
    void ReportBestRun(std::string _username);
    /// Fetches the table and shows it.
    Task GetScores();
    /// Deletes the row of `_username`, then fetches the table.
    Task DeleteScore(std::string _username);
    /// A change of name: deletes the row of `oldName` and, once the server has answered that,
    /// posts the stored best score under `newName`; each reply is followed by a fetch of the
    /// table. The post waits for the delete's reply because the server may take two requests
    /// of one moment in either order, and a delete that came last would take the row of a name
    /// entered again.
    Task ReplaceName(std::string oldName, std::string newName);
    /// Adds `_value` to the running total and stores it under "score".
    void AddScore(std::int32_t _value);

    /// PLAY: asks the score server for the ticket of the run about to start on `runBoard`, and
    /// hands the answer to the game's records without waiting for it (a run that starts before
    /// it comes goes on the local course).
    void RequestTicket(protocol::Board runBoard);
    /// A tab: the rows show `shown` from now on; fetches its table and the player's place.
    void ShowBoard(protocol::Board shown);
    /// Fetches the player's place on the board shown and writes it into rankTxt.
    Task GetRank();
    /// Plays the run of the name on row `row` (0 the first) of the board shown, as the server
    /// keeps it; nothing when it keeps none or it cannot be played here.
    Task WatchRow(int row);
    /// Plays the player's own best run, kept beside the best score.
    void WatchBest();
    /// A run lost at `runScore`: if it was played from a ticket of today's board and beats the
    /// best stored for that day, stores it and posts it to today's board with its ticket and
    /// replay (the all-time best goes its own way, ReportScore).
    void ReportDailyRun(float runScore);

    /// The place line: "You: #1,234 of 56,789" ("Sen: #1.234 / 56.789" in Turkish); a rank of
    /// 0 is a name the board does not hold.
    static std::string rankText(long long rank, long long size, SystemLanguage language);

  private:
    /// Sends one form to the endpoint.
    std::shared_ptr<const HttpReply> post(std::vector<FormField> form);
    /// The "AddScore" form for `name` with the best score stored now, and "DeleteScore".
    std::shared_ptr<const HttpReply> postScore(const std::string& name);
    std::shared_ptr<const HttpReply> postDelete(const std::string& name);
    /// The run's ticket and replay as the last fields of `form`, when the run being played
    /// started from a ticket of `board` and has a replay.
    void addRunFields(std::vector<FormField>& form, protocol::Board board) const;
    /// Waits for a post to today's board and logs its answer.
    Task postDaily(std::shared_ptr<const HttpReply> reply);
    /// What follows the reply to a post or a delete: the log line and a fetch of the table.
    void afterChange(const HttpReply& reply);
    /// Shows the reply to "GetScores" in the rows this scene has.
    void showScores(const std::string& reply);
    /// No reply came: the first row of this scene's table says so, unless a table came before.
    void showOffline();
    /// Fetches the table every kRetrySeconds until the server answers; then posts a best it has
    /// not had yet.
    Task RetryScores();
    /// Posts the stored best again where its last post reached nobody or was not decided.
    void postUnpostedBest();
    /// The "AddScore" form of the stored best under `name`, with its run's ticket and replay
    /// when they are kept.
    std::shared_ptr<const HttpReply> postBest(const std::string& name);
    /// Game seconds to wait before posting again after a reply that asked for `retryAfter` s.
    static float repostDelay(int retryAfter);

    bool reporting_ = false;  ///< a ReportScore is under way (posting or waiting to post again)
    bool inFlight_ = false;   ///< one of its posts waits for its reply
    bool postAgain_ = false;  ///< a newer best came while a post was in flight
    std::uint32_t reportRound_ = 0;  ///< which ReportScore is the latest
    std::array<Label*, 10> rows() const;

    bool tableShown_ = false;    ///< a reply to "GetScores" came in this scene
    bool retrying_ = false;      ///< RetryScores is under way
    std::string beforeOffline_;  ///< the first row's text before it said "Offline"
    bool offlineShown_ = false;
    /// The board's field of a request ("board" = "daily"); the all-time board's requests keep
    /// the fields they always had.
    void addBoard(std::vector<FormField>& form, protocol::Board which) const;

    /// The names on the rows, as the last table shown gave them (to ask for their runs).
    std::array<std::string, 10> rowNames_;
};

}  // namespace ch
