/*
 * Holds the fifteen items as one constant table and answers lookups in it by position and by
 * category. The rows run slot by slot, and within a slot in the order of the ItemCategory
 * enumerators. item() computes an index from that order, and MarketSystem::buySystem walks the
 * table three rows at a time, so a row that is added, dropped or moved changes what both of them
 * find. The three rows of a slot share one price, which buySystem relies on when it tests only the
 * first of them. Each price also stands in its row's priceText, so the two must be changed
 * together.
 */
#include "game/market/MarketCatalogue.h"

namespace ch {

namespace {
// Texts exactly as the market shows them ("\n" is a line break in the description).
constexpr std::array<CatalogueItem, 15> kItems{{
    {ItemCategory::Ball,
     1,
     {"Default Ball", "Standart Top"},
     {"You will buy this ball with 20 crystal at the beginning of the game.",
      "Bu topu oyunun başında 20 kristal ile satın alacaksınız."},
     20,
     {"PRICE: 20", "ÜCRET: 20"},
     true},
    {ItemCategory::Trail,
     1,
     {"Default Trail", "Standart Top İzi"},
     {"You will buy this trail with 20 crystal at the beginning of the game.",
      "Bu top izini oyunun başında 20 kristal ile satın alacaksınız."},
     20,
     {"PRICE: 20", "ÜCRET: 20"},
     true},
    {ItemCategory::Platform,
     1,
     {"Default Platform", "Standart Platform"},
     {"You will buy this trail with 20 crystal at the beginning of the game.",
      "Bu platformu oyunun başında 20 kristal ile satın alacaksınız."},
     20,
     {"PRICE: 20", "ÜCRET: 20"},
     true},
    {ItemCategory::Ball,
     2,
     {"Ball With Parallel Lines", "Paralel Çizgiler ile Top"},
     {"Ball with parallel neon line..\nYou can buy this with crystals or you can watch ad for this "
      "ball.",
      "Paralel neon çizgili top..\nBu topu para ile satın alabilir veya almak için reklam "
      "izleyebilirsiniz."},
     100,
     {"PRICE: 100", "ÜCRET: 100"},
     true},
    {ItemCategory::Trail,
     2,
     {"Bubble Trail", "Kabarcık Top İzi"},
     {"You can buy this ball with 100 crystal. It's look like a bubble.",
      "Bu topu 100 kristal ile satın alabilirsiniz. Kabarcık gibi görünüyor."},
     100,
     {"PRICE: 100", "ÜCRET: 100"},
     true},
    {ItemCategory::Platform,
     2,
     {"Platform With Neons", "Neonlu Platform"},
     {"Platform with neon lines.\nIt looks cool!", "Neon çizgili platform.\nHavalı görünüyor!"},
     100,
     {"PRICE: 100", "ÜCRET: 100"},
     true},
    {ItemCategory::Ball,
     3,
     {"Special Ball", "Özel Top"},
     {"Ball with neon lines..\nYou can buy this with crystals or you can watch ad for this ball.",
      "Neon çizgili top..\nBunu kristallerle satın alabilir veya almak için reklam "
      "izleyebilirsiniz."},
     250,
     {"PRICE: 250", "ÜCRET: 250"},
     true},
    {ItemCategory::Trail,
     3,
     {"Rainbow Trail", "Gökkuşağı Top İzi"},
     {"Rainbow trail..\nIts color is like a rainbow. If you want you can buy this with 250 "
      "crystals.",
      "Gökkuşağı top izi..\nRengi gökkuşağı gibi. İsterseniz 250 kristal ile satın alabilirsiniz."},
     250,
     {"PRICE: 250", "ÜCRET: 250"},
     true},
    {ItemCategory::Platform,
     3,
     {"Half Star Platform", "Yarım Yıldız Platform"},
     {"Half star platform.\nLooks like a half star, you can buy this with 250 crystals.",
      "Yarım yıldız platform.\nYarım yıldız gibi görünüyor, bunu 250 kristal ile satın "
      "alabilirsiniz."},
     250,
     {"PRICE: 250", "ÜCRET: 250"},
     true},
    {ItemCategory::Ball,
     4,
     {"Special Ball 2", "Özel Top 2"},
     {"Ball with neon lines..\nYou can buy this with crystals or you can watch ad for this ball.",
      "Neon çizgili top..\nBunu kristallerle satın alabilir veya almak için reklam "
      "izleyebilirsiniz."},
     500,
     {"PRICE: 500", "ÜCRET: 500"},
     false},
    {ItemCategory::Trail,
     4,
     {"Flag Trail", "Bayrak Top İzi"},
     {"When you buy this, you can select your flag for trail.",
      "Bunu satın aldığınızda, top izi için bayrağınızı seçebilirsiniz."},
     500,
     {"PRICE: 500", "ÜCRET: 500"},
     false},
    {ItemCategory::Platform,
     4,
     {"Sun Platform", "Güneş Platform"},
     {"Looks like sun, you can buy this with 500 crystals.",
      "Güneşe benziyor, bunu 500 kristalle satın alabilirsiniz."},
     500,
     {"PRICE: 500", "ÜCRET: 500"},
     false},
    {ItemCategory::Ball,
     5,
     {"Varnlock Ball", "Varnlock Topu"},
     {"A special ball for you by the developer. You can buy this.",
      "Geliştirici tarafından sizin için özel bir top. Bunu satın alabilirsiniz."},
     2000,
     {"PRICE: 2000", "ÜCRET: 2000"},
     false},
    {ItemCategory::Trail,
     5,
     {"Varnlock Trail", "Varnlock Top İzi"},
     {"A special trail for you by the developer. You can buy this.",
      "Geliştirici tarafından sizin için özel bir top izi. Bunu satın alabilirsiniz."},
     2000,
     {"PRICE: 2000", "ÜCRET: 2000"},
     false},
    {ItemCategory::Platform,
     5,
     {"Varnlock Platform", "Varnlock Platform"},
     {"Modeled for you by developers. You can buy this with 2000 crystals.",
      "Geliştiriciler tarafından sizin için modellenmiştir. Bunu 2000 kristal ile satın "
      "alabilirsiniz."},
     2000,
     {"PRICE: 2000", "ÜCRET: 2000"},
     false},
}};
}  // namespace

// The span looks into the constant table, which lives as long as the program, so callers may keep
// references to its rows. The names must stay distinct in both languages, because the purchase
// finds its row by comparing the shown name with isNamed() and has no other identifier to go by.
std::span<const CatalogueItem> MarketCatalogue::items() {
    return kItems;
}

// Three rows to a slot, and the enumerator's value, 0 to 2, picks the row inside it: trail in slot
// 4 gives (4 - 1) * 3 + 1 = 10, the Flag Trail. The caller must keep slot within 1 to 5, since the
// index is not checked; slot 6 with Ball would give 15, one past the last row.
const CatalogueItem& MarketCatalogue::item(ItemCategory category, int slot) {
    return kItems[static_cast<std::size_t>((slot - 1) * 3 + static_cast<int>(category))];
}

// One key per category, holding one slot number, so equipping a trail leaves the ball and the
// platform as they are, while a second trail takes the place of the first. MarketSystem reads this
// key to tell an owned item from one on offer, and writes it on a purchase.
IntKey MarketCatalogue::key(ItemCategory category) {
    switch (category) {
        case ItemCategory::Ball:
            return kCurrentBall;
        case ItemCategory::Trail:
            return kCurrentTrail;
        // Platform leaves the switch for the return below, which gives the function a result on
        // every path.
        case ItemCategory::Platform:
            break;
    }
    return kCurrentPlatform;
}

}  // namespace ch
