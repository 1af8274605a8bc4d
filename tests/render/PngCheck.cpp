// render_png_check: region checks on the screenshots of screenshot_test.sh.
//   render_png_check run FILE         the run scene at 540x960
//   render_png_check ui FILE          render_gallery's widget page at 540x960
//   render_png_check letterbox FILE   render_gallery's widget page in an 800x960 window
//   render_png_check widgets FILE     render_gallery's widget states at 540x960
//   render_png_check marks-market|marks-flags|marks-settings FILE
//                                     the "chosen" marks and the crystal of the game's scenes
//   render_png_check replay FILE      a recorded run watched: the REPLAY banner over the run
// Prints one line per failed check and exits 1 when any failed.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "support/Picture.h"

namespace {
using ch::test::fx;
using ch::test::fy;
using ch::test::Rgb;

int failures = 0;

void expect(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        ++failures;
    }
}

// The picture's boxes by any two opposite corners, and never empty: a box that holds no pixel
// would pass every "hardly any" check.
class Picture {
  public:
    bool load(const char* path) { return p_.load(path); }
    int width() const { return p_.width(); }
    int height() const { return p_.height(); }
    Rgb mean(double x0, double y0, double x1, double y1) const {
        order(x0, y0, x1, y1);
        return p_.mean(x0, y0, x1, y1);
    }
    template <class Pred>
    double share(double x0, double y0, double x1, double y1, Pred pred) const {
        order(x0, y0, x1, y1);
        return p_.share(x0, y0, x1, y1, pred);
    }

  private:
    void order(double& x0, double& y0, double& x1, double& y1) const {
        if (x0 > x1) {
            std::swap(x0, x1);
        }
        if (y0 > y1) {
            std::swap(y0, y1);
        }
        expect(static_cast<int>(x1 * width()) > static_cast<int>(x0 * width()) &&
                   static_cast<int>(y1 * height()) > static_cast<int>(y0 * height()),
               "a region of at least one pixel is checked");
    }
    ch::test::Picture p_;
};

bool red(const Rgb& c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}
bool green(const Rgb& c) {
    return c.g > 200 && c.r < 60 && c.b < 60;
}
bool white(const Rgb& c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}

void checkUi(const Picture& p) {
    expect(p.width() == 540 && p.height() == 960, "the widget page is 540x960");
    // Text: white ink on the black card, neither empty nor a filled block.
    const double ink = p.share(fx(-480), fy(760), fx(480), fy(640), white);
    expect(ink > 0.08 && ink < 0.6,
           "the Turkish letters show as text (ink " + std::to_string(ink) + ")");
    // Radial fill of a quarter: the top-right quadrant only.
    expect(p.share(fx(-290), fy(440), fx(-160), fy(310), red) > 0.95,
           "radial fill covers the top-right quadrant");
    expect(p.share(fx(-440), fy(440), fx(-310), fy(310), red) < 0.02,
           "radial fill leaves the top-left quadrant");
    expect(p.share(fx(-440), fy(290), fx(-160), fy(160), red) < 0.02,
           "radial fill leaves the bottom half");
    // Horizontal fill of a half: the left half only.
    expect(p.share(fx(160), fy(440), fx(290), fy(160), green) > 0.95,
           "horizontal fill covers the left half");
    expect(p.share(fx(310), fy(440), fx(440), fy(160), green) < 0.02,
           "horizontal fill leaves the right half");
    // Panel group opacity 0 hides its children; 0.5 halves them (white over black: mid grey).
    const Rgb hidden = p.mean(fx(-420), fy(20), fx(-180), fy(-220));
    expect(hidden.b < hidden.r + 60, "a panel group at opacity 0 hides its square");
    const Rgb half = p.mean(fx(200), fy(0), fx(400), fy(-200));
    expect(half.r > 40 && half.r < 200 && std::abs(half.r - half.b) < 30,
           "a panel group at opacity 0.5 fades its squares");
    // Draw order: the child's yellow lies over the parent's magenta.
    const Rgb child = p.mean(fx(-340), fy(-460), fx(-260), fy(-540));
    expect(child.r > 200 && child.g > 200 && child.b < 60, "a child widget draws over its parent");
    const Rgb parent = p.mean(fx(-440), fy(-370), fx(-400), fy(-410));
    expect(parent.r > 200 && parent.g < 60 && parent.b > 200,
           "the parent widget shows around its child");
    // The Turkish flag: red with a white crescent and star.
    const double flagRed = p.share(fx(160), fy(-410), fx(440), fy(-590),
                                   [](const Rgb& c) { return c.r > 180 && c.g < 70 && c.b < 70; });
    const double flagWhite = p.share(fx(160), fy(-410), fx(440), fy(-590), white);
    expect(flagRed > 0.6 && flagWhite > 0.05 && flagWhite < 0.3,
           "the Turkish flag shows red with white marks");
}

void checkWidgets(const Picture& p) {
    expect(p.width() == 540 && p.height() == 960, "the widget states page is 540x960");
    const auto cyan = [](const Rgb& c) { return c.g > 150 && c.b > 180 && c.r < 90; };
    // A held button shows its pressed colour; the one beside it does not.
    expect(p.share(fx(400), fy(720), fx(480), fy(800), cyan) > 0.8, "a held button looks pressed");
    expect(p.share(fx(-480), fy(720), fx(-400), fy(800), cyan) < 0.05,
           "a button not held looks normal");
    // The slider at 30 %: filled left of its handle, bare track right of it.
    expect(p.share(fx(-380), fy(404), fx(-200), fy(396), cyan) > 0.8,
           "the slider is filled up to its value");
    expect(p.share(fx(100), fy(404), fx(380), fy(396), cyan) < 0.05,
           "the slider is bare past its value");
    // The open list lies over the red square below it, which shows past the list's end.
    expect(p.share(fx(-300), fy(-260), fx(300), fy(-520), red) < 0.02,
           "the open list covers what is below it");
    expect(p.share(fx(-300), fy(-536), fx(300), fy(-548), red) > 0.5,
           "the square below the list is there");
    // The ring filled to 0.7 turn clockwise from the top: its upper left is open.
    expect(p.share(fx(-300 + 30), fy(-760 + 108), fx(-300 + 80), fy(-760 + 90), cyan) > 0.3,
           "the ring starts at the top");
    expect(p.share(fx(-300 - 80), fy(-760 + 108), fx(-300 - 30), fy(-760 + 90), cyan) < 0.02,
           "the ring's last part is unfilled");
}

// The scene fills the whole window: where the canvas leaves room the camera sees more (the sky
// above or beside it, the floor below), with no bars.
bool sceneColour(const Rgb& c) {
    return c.r + c.g + c.b > 30 && c.b > c.g;
}

void checkLetterbox(const Picture& p) {
    expect(p.width() == 800 && p.height() == 960, "the wider page is 800x960");
    // 540 wide canvas, centred, 130 pixels of the scene each side: the night sky at the top.
    const Rgb left = p.mean(0.0, 0.0, 120.0 / 800.0, 0.15);
    const Rgb right = p.mean(680.0 / 800.0, 0.0, 1.0, 0.15);
    expect(sceneColour(left) && sceneColour(right), "the sky reaches past the canvas's sides");
    // The red quarter of the radial fill, moved by the room beside the canvas.
    auto mapX = [](double canvasX) { return (130.0 + fx(canvasX) * 540.0) / 800.0; };
    expect(p.share(mapX(-290), fy(440), mapX(-160), fy(310), red) > 0.95,
           "the canvas is centred in the wider window");
}

void checkTall(const Picture& p) {
    expect(p.width() == 540 && p.height() == 1170, "the taller page is 540x1170 (9:19.5)");
    // 960 high canvas, centred, 105 pixels of the scene above and below it: the sky above, the
    // floor's dark below, and nothing of the bars' near-black above.
    const Rgb above = p.mean(0.0, 0.0, 1.0, 90.0 / 1170.0);
    expect(sceneColour(above), "the sky reaches above the canvas");
    auto mapY = [](double canvasY) { return (105.0 + fy(canvasY) * 960.0) / 1170.0; };
    expect(p.share(fx(-290), mapY(440), fx(-160), mapY(310), red) > 0.95,
           "the canvas is centred in the taller window");
}

void checkRun(const Picture& p) {
    expect(p.width() == 540 && p.height() == 960, "the run scene is 540x960");
    // Sky at the top: dark, night blue-violet, no grey.
    const Rgb top = p.mean(0.0, 0.0, 1.0, 0.1);
    expect(top.b > top.g && top.b > 8 && top.r + top.g + top.b < 200, "a night sky at the top");
    // The glow band at the horizon: brighter and bluer than the zenith.
    const Rgb band = p.mean(0.0, 0.2, 1.0, 0.3);
    expect(band.b > top.b + 40, "the horizon glows");
    // The ball where the camera puts it: a bright disc in the middle, about 3/5 down.
    const double ball = p.share(0.45, 0.6, 0.55, 0.66, white);
    expect(ball > 0.8, "the ball shows in front of the camera (" + std::to_string(ball) + ")");
    // The column runs down the middle below the ball: neon lines in the lower middle.
    const double neon = p.share(0.3, 0.75, 0.7, 1.0,
                                [](const Rgb& c) { return c.b > 150 && c.g > 100 && c.r < 120; });
    expect(neon > 0.02, "the column's neon lines show below the ball");
    // The sides stay dark apart from the floor's grid.
    const Rgb side = p.mean(0.0, 0.8, 0.15, 1.0);
    expect(side.r + side.g + side.b < 150, "the void beside the column is dark");
    // The start panel has faded in: its cyan "TAP TO START" in the sky (label at canvas y 480,
    // 120 high), and nothing of it over the ball.
    const auto cyan = [](const Rgb& c) { return c.g > 170 && c.b > 200 && c.r < 120; };
    const double title = p.share(fx(-500), fy(540), fx(500), fy(420), cyan);
    expect(title > 0.04 && title < 0.6,
           "the start panel's title shows (ink " + std::to_string(title) + ")");
    expect(p.share(0.45, 0.6, 0.55, 0.66, cyan) < 0.01, "no text over the ball");
}

// Gold share of the check badge of a "chosen" mark, at the top right corner of a tile of width x
// height around (tileX, tileY) in canvas units, where an unmarked tile shows its own dark face.
double badgeAt(const Picture& p, double tileX, double tileY, double width, double height) {
    const double bx = tileX + width * 0.5 - 8.0, by = tileY + height * 0.5 - 8.0;
    return p.share(fx(bx - 12), fy(by + 12), fx(bx + 12), fy(by - 12), ch::test::gold);
}

// Exactly the tile `marked` of the three at `xs` wears the mark.
void expectOneMarked(const Picture& p, const std::string& what, const double (&xs)[3], double y,
                     double width, double height, int marked) {
    for (int i = 0; i < 3; ++i) {
        const double badge = badgeAt(p, xs[i], y, width, height);
        if (i == marked) {
            expect(badge > 0.3,
                   what + ": the chosen one is marked (" + std::to_string(badge) + ")");
        } else {
            expect(badge < 0.05, what + ": only the chosen one (" + std::to_string(badge) + ")");
        }
    }
}

// The gem of the crystal icon: cyan shades in its middle.
bool gem(const ch::test::Rgb& c) {
    return c.b > 150 && c.g > 100 && c.r < 170;
}

void checkMarksMarket(const Picture& p) {
    // The ball list open at canvas y 470, ball 3 (the middle tile) equipped.
    expectOneMarked(p, "the equipped ball", {-200.0, 0.0, 200.0}, 470.0, 184.0, 210.0, 1);
    // Every tile shows its price in gold beside a crystal.
    for (double x : {-400.0, -200.0, 0.0, 200.0, 400.0}) {
        expect(p.share(fx(x - 10), fy(-74 + 470 + 14), fx(x + 70), fy(-74 + 470 - 14),
                       ch::test::gold) > 0.05,
               "a tile shows its price");
        expect(p.share(fx(x - 52), fy(470 - 64), fx(x - 32), fy(470 - 84), gem) > 0.3,
               "a tile shows the crystal");
    }
    // The balance's crystal in the top bar.
    expect(p.share(fx(235), fy(885), fx(265), fy(855), gem) > 0.3, "the balance shows the crystal");
}

void checkMarksFlags(const Picture& p) {
    // The country panel at canvas y -215: Turkey, USA, Russia (chosen) from the left.
    expectOneMarked(p, "the chosen flag", {-425.0, -255.0, -85.0}, -215.0, 156.0, 128.0, 2);
}

void checkMarksSettings(const Picture& p) {
    // The sky buttons at canvas y -440, the second chosen.
    expectOneMarked(p, "the chosen sky", {-300.0, 0.0, 300.0}, -440.0, 270.0, 130.0, 1);
}
}  // namespace

bool cyan(const Rgb& c) {
    return c.r < 90 && c.g > 170 && c.b > 200;
}

void checkReplay(const Picture& p) {
    // The banner across the bottom: "REPLAY" in cyan on its dark strip, BACK at its left.
    const double title = p.share(fx(-150), fy(-840), fx(270), fy(-900), cyan);
    expect(title > 0.05, "the REPLAY banner's title shows (" + std::to_string(title) + ")");
    const double back = p.share(fx(-515), fy(-810), fx(-285), fy(-930), cyan);
    expect(back > 0.05, "the banner's BACK control shows (" + std::to_string(back) + ")");
    const Rgb strip = p.mean(fx(300), fy(-810), fx(520), fy(-930));
    expect(strip.r < 60 && strip.g < 60 && strip.b < 90, "the banner's strip is dark");
    // Beneath it the watched run is drawn: the course, lit, in the middle of the picture.
    const double lit = p.share(fx(-400), fy(300), fx(400), fy(-300),
                               [](const Rgb& c) { return c.r + c.g + c.b > 150; });
    expect(lit > 0.05, "the run shows beneath the banner (" + std::to_string(lit) + ")");
}

// The same page at a level without the bloom and at one with it: the sky's band is the bloom's
// brightest part, so it shows there, and the bloom leaves the dark zenith far above it alone.
void checkBloom(const Picture& plain, const Picture& bloomed) {
    const Rgb band = plain.mean(0.4, 0.28, 0.6, 0.38);
    const Rgb bandBloomed = bloomed.mean(0.4, 0.28, 0.6, 0.38);
    expect(bandBloomed.g > band.g + 12 && bandBloomed.b > band.b + 6,
           "the bloom brightens the horizon's band (green " + std::to_string(band.g) + " to " +
               std::to_string(bandBloomed.g) + ")");
    const Rgb top = plain.mean(0.4, 0.0, 0.6, 0.06);
    const Rgb topBloomed = bloomed.mean(0.4, 0.0, 0.6, 0.06);
    expect(std::abs(topBloomed.g - top.g) < 3 && std::abs(topBloomed.b - top.b) < 3,
           "the bloom leaves the zenith as it is");
}

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (argc != 3 && !(what == "bloom" && argc == 4)) {
        std::fprintf(stderr,
                     "usage: render_png_check run|ui|widgets|letterbox|tall|marks-... FILE\n"
                     "       render_png_check bloom WITHOUT.png WITH.png\n");
        return 2;
    }
    Picture p;
    if (!p.load(argv[2])) {
        std::printf("FAILED: cannot read %s\n", argv[2]);
        return 1;
    }
    if (what == "bloom") {
        Picture bloomed;
        if (!bloomed.load(argv[3])) {
            std::printf("FAILED: cannot read %s\n", argv[3]);
            return 1;
        }
        checkBloom(p, bloomed);
    } else if (what == "run") {
        checkRun(p);
    } else if (what == "ui") {
        checkUi(p);
    } else if (what == "widgets") {
        checkWidgets(p);
    } else if (what == "letterbox") {
        checkLetterbox(p);
    } else if (what == "tall") {
        checkTall(p);
    } else if (what == "marks-market") {
        checkMarksMarket(p);
    } else if (what == "marks-flags") {
        checkMarksFlags(p);
    } else if (what == "marks-settings") {
        checkMarksSettings(p);
    } else if (what == "replay") {
        checkReplay(p);
    } else {
        std::fprintf(stderr, "render_png_check: unknown check '%s'\n", argv[1]);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
