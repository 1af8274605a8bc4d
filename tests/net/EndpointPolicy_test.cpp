#include "engine/net/EndpointPolicy.h"

#include <gtest/gtest.h>

namespace ch {
namespace {

// The install's secret goes over HTTPS, or in plain HTTP to this machine only, whatever the
// spelling of the address.
TEST(EndpointPolicy, PlainHttpOnlyToThisMachine) {
    const struct {
        const char* url;
        bool safe;
    } cases[] = {
        {"https://scores.example/LeaderBoard.php", true},
        {"https://scores.example:8443/LeaderBoard.php", true},
        {"http://127.0.0.1:8080/LeaderBoard.php", true},
        {"http://localhost/LeaderBoard.php", true},
        {"http://[::1]:8080/LeaderBoard.php", true},
        {"http://scores.example/LeaderBoard.php", false},
        {"http://127.0.0.1.scores.example/LeaderBoard.php", false},
        {"http://127.0.0.1@scores.example/LeaderBoard.php", false},
        {"http://localhost:1@scores.example/LeaderBoard.php", false},
        {"http://[::1]:1@scores.example/LeaderBoard.php", false},
        {"http://localhost%2f@scores.example/LeaderBoard.php", false},
        {"ftp://127.0.0.1/LeaderBoard.php", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sendsSecretsSafely(c.url), c.safe) << c.url;
    }
}

}  // namespace
}  // namespace ch
