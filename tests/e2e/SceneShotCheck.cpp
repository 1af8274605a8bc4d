// scene_shot_check: region checks on the screenshots the menu tour takes.
//   scene_shot_check menu FILE            the main menu (title, play button, ball on show)
//   scene_shot_check market FILE          the market with the bought item on show
//   scene_shot_check shop FILE            the upgrade shop with its three rows
//   scene_shot_check leaderboard FILE     the leaderboard with a first row
//   scene_shot_check translated EN TR     the main menu in English and in Turkish: the same
//                                         picture but for the texts
// Prints one line per failed check and exits 1 when any failed.
#include <cstdio>
#include <string>

#include "support/Picture.h"

using namespace ch::test;

namespace {

int failures = 0;

void expect(bool ok, const std::string& what, double value) {
    if (!ok) {
        std::printf("FAILED: %s (%.3f)\n", what.c_str(), value);
        ++failures;
    }
}

// Share of `pred` pixels in a box given in canvas units (left, top, right, bottom).
template <class Pred>
double shareIn(const Picture& p, double l, double t, double r, double b, Pred pred) {
    return p.share(fx(l), fy(t), fx(r), fy(b), pred);
}

// The filled look of the main buttons: deep teal.
bool teal(const Rgb& c) {
    return c.r < 60 && c.g > 100 && c.b > 130 && c.b > c.g;
}

void checkMenu(const Picture& p) {
    // The title: big cyan letters near the top.
    const double title = shareIn(p, -500, 730, 500, 570, cyan);
    expect(title > 0.15 && title < 0.8, "the title shows in cyan", title);
    // The play button: a filled cyan bar.
    const double play = shareIn(p, -300, -300, 300, -360, teal);
    expect(play > 0.5, "the play button shows", play);
    // The equipped ball on show between the name card and the play button.
    const double ball = shareIn(p, -120, 60, 120, -120, [](const Rgb& c) { return c.b > 120; });
    expect(ball > 0.6, "the ball is on show", ball);
    // The best score in gold on the name card.
    const double score = shareIn(p, -250, 360, 250, 310, gold);
    expect(score > 0.02, "the best score shows in gold", score);
}

void checkMarket(const Picture& p) {
    const double header = shareIn(p, -200, 900, 200, 820, cyan);
    expect(header > 0.1, "the market's title shows", header);
    // The item panel: the item's name in cyan and its price in gold.
    const double name = shareIn(p, -450, -350, 450, -410, cyan);
    expect(name > 0.05, "the item's name shows", name);
    const double price = shareIn(p, -200, -640, 200, -700, gold);
    expect(price > 0.03, "the price shows", price);
    // The preview: a lit ball in the middle of the view.
    const double preview = shareIn(p, -150, 400, 150, 100, [](const Rgb& c) { return c.b > 120; });
    expect(preview > 0.5, "the item's preview shows", preview);
}

void checkShop(const Picture& p) {
    const double header = shareIn(p, -300, 900, 300, 820, cyan);
    expect(header > 0.1, "the shop's title shows", header);
    // Three cost labels in gold down the left half.
    int rows = 0;
    for (double y : {320.0, -70.0, -460.0}) {
        rows += shareIn(p, -380, y + 30, -100, y - 30, gold) > 0.05 ? 1 : 0;
    }
    expect(rows == 3, "three cost labels show", rows);
}

void checkLeaderboard(const Picture& p) {
    const double title = shareIn(p, -450, 850, 450, 770, cyan);
    expect(title > 0.1, "the leaderboard's title shows", title);
    // The first row holds a name in gold.
    const double first = shareIn(p, -300, 575, 200, 515, gold);
    expect(first > 0.05, "the first row shows a name", first);
}

void checkTranslated(const Picture& en, const Picture& tr) {
    expect(en.width() == tr.width() && en.height() == tr.height(), "both menus are the same size",
           0);
    if (failures > 0) {
        return;
    }
    // The play button's caption ("PLAY" / "OYNA") differs; the sky above the title does not.
    const double caption = en.difference(tr, fx(-250), fy(-290), fx(250), fy(-370));
    expect(caption > 8.0, "the play button's caption changes with the language", caption);
    const double sky = en.difference(tr, fx(-540), fy(960), fx(540), fy(880));
    expect(sky < 6.0, "the rest of the picture stays", sky);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: scene_shot_check menu|market|shop|leaderboard FILE | translated EN TR\n");
        return 2;
    }
    const std::string kind = argv[1];
    Picture p;
    if (!p.load(argv[2])) {
        std::printf("FAILED: cannot read %s\n", argv[2]);
        return 1;
    }
    if (kind == "menu") {
        checkMenu(p);
    } else if (kind == "market") {
        checkMarket(p);
    } else if (kind == "shop") {
        checkShop(p);
    } else if (kind == "leaderboard") {
        checkLeaderboard(p);
    } else if (kind == "translated" && argc == 4) {
        Picture tr;
        if (!tr.load(argv[3])) {
            std::printf("FAILED: cannot read %s\n", argv[3]);
            return 1;
        }
        checkTranslated(p, tr);
    } else {
        std::fprintf(stderr, "unknown check %s\n", kind.c_str());
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
