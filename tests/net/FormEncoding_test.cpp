/*
 * Checks that form fields turn into form-urlencoded text: one test encodes single components, the
 * other joins names and values with = and &. Both compare whole strings, so the case of the hex
 * digits and the order of the fields are held too.
 */
#include "engine/net/FormEncoding.h"

#include <gtest/gtest.h>

namespace ch {
namespace {

TEST(FormEncoding, EscapesLikeAnHtmlForm) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"user123456789", "user123456789"},
        {"Ali Veli", "Ali+Veli"},
        {"a&b=c", "a%26b%3Dc"},
        {"1+1", "1%2B1"},
        {"100%", "100%25"},
        {"a/b", "a%2Fb"},
        {"*-._~", "*-._%7E"},
        {"çğıİöşü", "%C3%A7%C4%9F%C4%B1%C4%B0%C3%B6%C5%9F%C3%BC"},
        {"ÇĞIİÖŞÜ", "%C3%87%C4%9EI%C4%B0%C3%96%C5%9E%C3%9C"},
        {"tab\there\n", "tab%09here%0A"},
        {"\"<'>?#,;:@!$()[]{}|\\^`",
         "%22%3C%27%3E%3F%23%2C%3B%3A%40%21%24%28%29%5B%5D%7B%7D%7C%5C%5E%60"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeFormComponent(c.text), c.encoded) << c.text;
    }
}

TEST(FormEncoding, JoinsFieldsInOrder) {
    const std::vector<FormField> fields = {
        {"action", "AddScore"}, {"username", "Çağrı Öz"}, {"score", "1E+09"}};
    // Names and values are encoded before joining: the space becomes + and the + of 1E+09 becomes
    // %2B, so a decoder can tell them apart.
    EXPECT_EQ(encodeForm(fields),
              "action=AddScore&username=%C3%87a%C4%9Fr%C4%B1+%C3%96z&score=1E%2B09");
    EXPECT_EQ(encodeForm(std::vector<FormField>{{"action", "GetScores"}}), "action=GetScores");
    // An empty name or value still keeps its = sign.
    EXPECT_EQ(encodeForm(std::vector<FormField>{{"a", ""}, {"", "b"}}), "a=&=b");
    EXPECT_EQ(encodeForm(std::vector<FormField>{}), "");
}

}  // namespace
}  // namespace ch
