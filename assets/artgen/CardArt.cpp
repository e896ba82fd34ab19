#include "CardArt.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "CourtArt.h"
#include "Fonts.h"

namespace artgen {

namespace {

constexpr double kW = CardArt::kWidth;
constexpr double kH = CardArt::kHeight;
constexpr double kRadius = 8;

struct Pip {
    double col;  // 0 left, 1 centre, 2 right
    double row;  // 0 top to 1 bottom
};

// Where the pips of ranks 2 to 10 stand, as on ordinary printed cards.
std::vector<Pip> pipLayout(int rank) {
    const double t = 1.0 / 3, tt = 2.0 / 3;
    switch (rank) {
        case 2: return {{1, 0}, {1, 1}};
        case 3: return {{1, 0}, {1, 0.5}, {1, 1}};
        case 4: return {{0, 0}, {2, 0}, {0, 1}, {2, 1}};
        case 5: return {{0, 0}, {2, 0}, {1, 0.5}, {0, 1}, {2, 1}};
        case 6: return {{0, 0}, {2, 0}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}};
        case 7: return {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}};
        case 8: return {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {1, 0.75}, {0, 1}, {2, 1}};
        case 9: return {{0, 0}, {2, 0}, {0, t}, {2, t}, {1, 0.5}, {0, tt}, {2, tt}, {0, 1}, {2, 1}};
        case 10:
            return {{0, 0}, {2, 0}, {1, 1.0 / 6}, {0, t}, {2, t}, {0, tt}, {2, tt}, {1, 5.0 / 6}, {0, 1}, {2, 1}};
        default: return {};
    }
}

std::string rankText(int rank) {
    static const std::array<const char*, 14> names{"", "A", "2", "3", "4", "5", "6", "7",
                                                   "8", "9", "10", "J", "Q", "K"};
    return names[static_cast<size_t>(rank)];
}

void cardBlank(cairo_t* cr) {
    roundedRect(cr, 0.5, 0.5, kW - 1, kH - 1, kRadius);
    setVerticalGradient(cr, 0, kH, hex(0xffffff), hex(0xf6f3ea));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    setSource(cr, hex(0x9a9a9a));
    cairo_stroke(cr);
}

// The rank and a small suit in the top-left corner; the caller turns the card for the other corner.
void cornerIndex(cairo_t* cr, Suit suit, int rank) {
    const std::string text = rankText(rank);
    setSource(cr, Suits::ink(suit));
    cairo_save(cr);
    const double cx = 13;
    const double cy = 18;
    cairo_translate(cr, cx, cy);
    if (text.size() > 1) {
        cairo_scale(cr, 0.72, 1.0);  // "10" is squeezed to the width of one figure
    }
    drawText(cr, FontBook::getInst().serifBold(), 22, text, 0, 0);
    cairo_restore(cr);
    Suits::draw(cr, suit, cx, 37, 13);
}

void pips(cairo_t* cr, Suit suit, int rank) {
    const double cols[3] = {40, kW / 2, kW - 40};
    const double top = 36;
    const double bottom = kH - 36;
    for (const Pip& p : pipLayout(rank)) {
        const double y = top + (bottom - top) * p.row;
        // Pips below the middle stand upside down, as on printed cards.
        Suits::draw(cr, suit, cols[static_cast<int>(p.col)], y, 26, p.row > 0.5 + 1e-9);
    }
}

void ace(cairo_t* cr, Suit suit) {
    if (suit == Suit::Spades) {
        // The ace of spades carries the large ornamented pip.
        cairo_new_sub_path(cr);
        cairo_arc(cr, kW / 2, kH / 2, 40, 0, 2 * M_PI);
        setSource(cr, hex(0xc9a227, 0.25));
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_arc(cr, kW / 2, kH / 2, 40, 0, 2 * M_PI);
        setSource(cr, hex(0xa8841a));
        cairo_stroke(cr);
        Suits::draw(cr, suit, kW / 2, kH / 2, 62);
        return;
    }
    Suits::draw(cr, suit, kW / 2, kH / 2, 50);
}

}  // namespace

void CardArt::face(Canvas& c, Suit suit, int rank) {
    cairo_t* cr = c.cr();
    cardBlank(cr);
    if (rank == 1) {
        ace(cr, suit);
    } else if (rank <= 10) {
        pips(cr, suit, rank);
    } else {
        CourtArt::panel(cr, suit, rank, 25, 24, kW - 50, kH - 48);
    }
    for (int turn = 0; turn < 2; ++turn) {
        cairo_save(cr);
        if (turn == 1) {
            cairo_translate(cr, kW, kH);
            cairo_rotate(cr, M_PI);
        }
        cornerIndex(cr, suit, rank);
        cairo_restore(cr);
    }
}

void CardArt::back(Canvas& c) {
    cairo_t* cr = c.cr();
    // A JPEG has no transparent corners, so the back is a square card with a white border.
    cairo_rectangle(cr, 0, 0, kW, kH);
    setSource(cr, hex(0xfbfaf6));
    cairo_fill(cr);
    cairo_rectangle(cr, 0.5, 0.5, kW - 1, kH - 1);
    cairo_set_line_width(cr, 1);
    setSource(cr, hex(0x9a9a9a));
    cairo_stroke(cr);

    const double m = 8;
    roundedRect(cr, m, m, kW - 2 * m, kH - 2 * m, 5);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    setVerticalGradient(cr, m, kH - m, hex(0x1f3f8f), hex(0x152c6b));
    cairo_fill(cr);
    // A fine lattice of diagonal lines.
    cairo_set_line_width(cr, 0.8);
    setSource(cr, hex(0x8fb0ff, 0.45));
    const double step = 9;
    for (double d = -kH; d < kW + kH; d += step) {
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + kH, kH);
        cairo_move_to(cr, d, kH);
        cairo_line_to(cr, d + kH, 0);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // Inner gold rule and a central medallion with the four suits.
    roundedRect(cr, m + 4, m + 4, kW - 2 * m - 8, kH - 2 * m - 8, 3);
    cairo_set_line_width(cr, 1.2);
    setSource(cr, hex(0xe2c46a));
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, kW / 2, kH / 2);
    cairo_scale(cr, 1.0, 1.25);
    cairo_arc(cr, 0, 0, 26, 0, 2 * M_PI);
    cairo_restore(cr);
    setSource(cr, hex(0x152c6b));
    cairo_fill_preserve(cr);
    setSource(cr, hex(0xe2c46a));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const Suit suits[4] = {Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};
    const double px[4] = {0, 11, 0, -11};
    const double py[4] = {-13, 0, 13, 0};
    for (int i = 0; i < 4; ++i) {
        Suits::path(cr, suits[i], kW / 2 + px[i], kH / 2 + py[i], 12);
        setSource(cr, hex(0xf4e3a8));
        cairo_fill(cr);
    }
}

void CardArt::highlight(Canvas& c) {
    cairo_t* cr = c.cr();
    const double m = kHighlightMargin;
    // White, so the sprite's colour (yellow on the table) tints it: a glow around the edge and a
    // faint wash over the face.
    for (int i = 10; i >= 1; --i) {
        const double g = m * i / 10.0;
        roundedRect(cr, m - g, m - g, kW + 2 * g, kH + 2 * g, kRadius + g);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.09);
        cairo_fill(cr);
    }
    roundedRect(cr, m, m, kW, kH, kRadius);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    roundedRect(cr, m + 1.5, m + 1.5, kW - 3, kH - 3, kRadius - 1);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_stroke(cr);
}

}  // namespace artgen
