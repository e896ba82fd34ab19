/*
 * Renders preview PNGs from image files already on disk: a captioned sheet of the catalogue, and
 * mock-ups of the game's table and menu. The sheet loads every catalogue entry, lays the images
 * out in rows to learn the page height, and only then creates and paints the page. The mock-ups go
 * through Table, which finds and caches sprites, chooses their resolution and turns y-up positions
 * into cairo's y-down ones. Scene code asks it for a sprite's shown size first and derives
 * positions from that. A sprite that a mock-up cannot load is reported and skipped, while an
 * unreadable image makes the sheet fail.
 */
#include "ContactSheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "Catalogue.h"
#include "Fonts.h"
#include "Paint.h"
#include "PeggingTrack.h"
#include "WidgetArt.h"

namespace artgen {

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A cairo context holds its own reference to its target surface, so a Surface and a Context may be
// destroyed in either order.
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Reads a PNG with cairo, or a JPEG through SDL_image; none when the file cannot be read.
Surface loadImage(const std::string& path) {
    // The test is case-sensitive, and the length check keeps the subtraction from wrapping round
    // on short paths. Any other ending goes to SDL_image.
    if (path.size() > 4 && path.substr(path.size() - 4) == ".png") {
        Surface s(cairo_image_surface_create_from_png(path.c_str()));
        // Cairo returns a surface in an error state rather than a null pointer, so success has to
        // be read from the status.
        if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
            return nullptr;
        }
        return s;
    }
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw == nullptr) {
        return nullptr;
    }
    // ARGB8888 matches the layout of cairo's ARGB32, which lets the rows be copied as plain bytes.
    // A JPEG is opaque, so its colours need no multiplying by alpha.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (argb == nullptr) {
        return nullptr;
    }
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb->w, argb->h));
    cairo_surface_flush(s.get());
    unsigned char* dst = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < argb->h; ++y) {
        // The copy goes row by row because the two libraries may pad their rows differently; only
        // the width * 4 bytes of real pixels are moved.
        std::copy_n(static_cast<unsigned char*>(argb->pixels) + y * argb->pitch, argb->w * 4, dst + y * stride);
    }
    cairo_surface_mark_dirty(s.get());
    SDL_FreeSurface(argb);
    return s;
}

int widthOf(const Surface& s) { return cairo_image_surface_get_width(s.get()); }
int heightOf(const Surface& s) { return cairo_image_surface_get_height(s.get()); }

bool writePng(cairo_surface_t* s, const std::string& out) {
    cairo_surface_flush(s);
    if (cairo_surface_write_to_png(s, out.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "artgen: cannot write %s\n", out.c_str());
        return false;
    }
    return true;
}

// Draws the game's scene the way the screens place it: units with y up, the display scale of the
// game's configuration, high-resolution files where the window calls for them.
class Table {
public:
    // m_cr is created from m_surface, and members are initialised in declaration order, so
    // m_surface must stay declared before m_cr.
    Table(const std::string& root, int w, int h)
        : m_root(root), m_w(w), m_h(h),
          m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), m_cr(cairo_create(m_surface.get())) {
        // A window 640 high gives scale 1, and 1280 gives 2 to the power 0.7, about 1.62. The
        // limit of 2 is reached at a height of roughly 1723.
        m_fontScale = std::min(2.0, std::pow(h / 640.0, 0.7));
        // Widths above 1200 use the large files, and so does a width of exactly 500.
        m_highRes = w > 1200 || w == 500;
    }

    double W() const { return m_w; }
    double H() const { return m_h; }
    double fontScale() const { return m_fontScale; }
    cairo_t* cr() const { return m_cr.get(); }
    cairo_surface_t* surface() const { return m_surface.get(); }

    // The size in units at which a sprite of `name` shows (high-resolution twin or not).
    bool size(const std::string& name, double& w, double& h, bool lookup = true) {
        // When the image cannot be loaded, w and h keep the values the caller gave them.
        double scale = 0;
        const Surface& s = image(name, lookup, scale);
        if (!s) {
            return false;
        }
        w = widthOf(s) * scale;
        h = heightOf(s) * scale;
        return true;
    }

    // Draws the sprite centred on (x, y); a `tint` multiplies the image's colour, as a sprite's colour does.
    void sprite(const std::string& name, double x, double y, double sx = 1, double sy = 1, double rotation = 0,
                double opacity = 1, bool lookup = true, const Rgba* tint = nullptr) {
        double scale = 0;
        const Surface& s = image(name, lookup, scale);
        if (!s) {
            std::fprintf(stderr, "artgen: table is missing %s\n", name.c_str());
            return;
        }
        cairo_t* cr = m_cr.get();
        cairo_save(cr);
        // Scene positions count y from the bottom while cairo counts from the top: in a window 640
        // high, y = 100 lands on cairo's 540.
        cairo_translate(cr, x, m_h - y);
        // Cairo's y axis points down, so a positive angle turns the sprite clockwise on screen.
        cairo_rotate(cr, rotation * M_PI / 180);
        cairo_scale(cr, sx * scale, sy * scale);
        if (tint != nullptr) {
            // Exact for the white overlays the game tints; a multiply would be needed for coloured art.
            cairo_push_group(cr);
            // The mask uses only the sprite's alpha: the tint is the paint, and the opacity is
            // carried in its alpha.
            cairo_set_source_rgba(cr, tint->r, tint->g, tint->b, opacity);
            cairo_mask_surface(cr, s.get(), -widthOf(s) / 2.0, -heightOf(s) / 2.0);
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        } else {
            // The offset is in image pixels, since the scale is already in force. It puts the
            // image's middle on the origin, so turning and stretching happen about the centre.
            cairo_set_source_surface(cr, s.get(), -widthOf(s) / 2.0, -heightOf(s) / 2.0);
            cairo_paint_with_alpha(cr, opacity);
        }
        cairo_restore(cr);
    }

    // A label centred on (x, y); `size` is a font size class's base size, scaled like the game's text.
    void label(cairo_font_face_t* face, double baseSize, const std::string& text, double x, double y, Rgba colour,
               double wrapWidth = 0) {
        cairo_t* cr = m_cr.get();
        const double size = baseSize * m_fontScale;
        std::vector<std::string> lines = wrap(face, size, text, wrapWidth);
        const double lineH = size * 1.15;
        double cy = m_h - y - lineH * (lines.size() - 1) / 2.0;
        for (const std::string& line : lines) {
            setSource(cr, colour);
            drawText(cr, face, size, line, x, cy);
            cy += lineH;
        }
    }

    // The height of a single line, using the same 1.15 factor as label; wrapped text needs a
    // multiple of it.
    double labelHeight(double baseSize) const { return baseSize * m_fontScale * 1.15; }

private:
    std::vector<std::string> wrap(cairo_font_face_t* face, double size, const std::string& text, double width) {
        std::vector<std::string> lines;
        // A width of zero, the default in label, turns wrapping off and keeps the text's own
        // spacing. Wrapped text has each run of white space reduced to one space.
        if (width <= 0) {
            lines.push_back(text);
            return lines;
        }
        // Text is measured with the context's current font, so face and size must be set before
        // the loop.
        cairo_set_font_face(m_cr.get(), face);
        cairo_set_font_size(m_cr.get(), size);
        std::istringstream words(text);
        std::string word;
        std::string line;
        while (words >> word) {
            const std::string trial = line.empty() ? word : line + " " + word;
            cairo_text_extents_t ext;
            cairo_text_extents(m_cr.get(), trial.c_str(), &ext);
            // The second condition lets a word wider than the limit stand on its own line instead
            // of pushing an empty line ahead of it.
            if (ext.x_advance > width && !line.empty()) {
                lines.push_back(line);
                line = word;
            } else {
                line = trial;
            }
        }
        // The last line is still pending when the words run out. Pushing it unconditionally also
        // yields one line for empty text.
        lines.push_back(line);
        return lines;
    }

    const Surface& image(const std::string& name, bool lookup, double& scale) {
        const std::string high = std::string(Catalogue::kHighResFolder) + name;
        // A missing high-resolution file falls back quietly to the normal one.
        const bool useHigh = lookup && m_highRes && std::filesystem::exists(m_root + "/" + high);
        const std::string key = useHigh ? high : name;
        // Halving the scale for the larger file keeps the shown size equal: with font scale 1.6, a
        // card is 128 * 1.6 = 204.8 units wide or 256 * 0.8 = 204.8.
        scale = useHigh ? m_fontScale / 2 : m_fontScale;
        auto it = m_cache.find(key);
        if (it == m_cache.end()) {
            // A failed load is stored as null too, so each key is read from disk only once. Adding
            // to a map leaves references to its other entries valid, so callers can hold the
            // returned one.
            it = m_cache.emplace(key, loadImage(m_root + "/" + key)).first;
        }
        return it->second;
    }

    std::string m_root;
    double m_w;
    double m_h;
    double m_fontScale = 1;
    bool m_highRes = false;
    Surface m_surface;
    Context m_cr;
    std::map<std::string, Surface> m_cache;
};

std::string cardFile(int id) {
    static const char* prefixes[4] = {"cards/d", "cards/h", "cards/c", "cards/s"};
    // Ids run from 1 to 52, thirteen to a suit. Id 18 gives rank 5 and index 17 / 13 = 1, hence
    // cards/h5.png. Id 26 has remainder 0, so it becomes rank 13, and subtracting one before the
    // division keeps it in the same suit.
    const int rank = id % 13 == 0 ? 13 : id % 13;
    return std::string(prefixes[(id - 1) / 13]) + std::to_string(rank) + ".png";
}

// The felt, stretched over the whole window as the score board stretches it.
void background(Table& t) {
    double bgW = 0, bgH = 0;
    t.size("score_board_layer/game_bg.png", bgW, bgH);
    // The stretch is the window's size over the sprite's shown size, separately for each axis, so
    // the image's proportions may change.
    t.sprite("score_board_layer/game_bg.png", t.W() / 2, t.H() / 2, t.W() / bgW, t.H() / bgH);
}

// One hand laid out by the card table's rule: anchor + step * i - step * n / 2.
void hand(Table& t, const std::vector<int>& ids, double ax, double ay, double step, double scale, double rotation,
          bool faceUp) {
    const double n = static_cast<double>(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        // Six cards run from three steps left of the anchor to two steps right of it. Later cards
        // are painted over earlier ones.
        const double x = ax + step * static_cast<double>(i) - step * n / 2;
        t.sprite(faceUp ? cardFile(ids[i]) : "cards/back.jpg", x, ay, scale, scale, rotation);
    }
}

// Paints from back to front, so the order of the calls decides what covers what. With busy set, a
// long row of cards and the quit popup are shown; otherwise the deck, the played cards, the OK
// button and a chat bubble take their place.
void drawTable(Table& t, bool busy) {
    const double W = t.W();
    const double H = t.H();
    cairo_t* cr = t.cr();
    FontBook& fonts = FontBook::getInst();

    background(t);

    const double bx = 0.55 * W, by = 0.54 * H;
    double bw = 0, bh = 0;
    t.size("score_board_layer/board.png", bw, bh);
    t.sprite("score_board_layer/board.png", bx, by);

    t.sprite("score_board_layer/crib.png", 0.1 * W, 0.25 * H);

    // Timers: the bottom one a third of the way through a 20 s turn.
    double tw = 0, th = 0;
    // With lookup off, the normal file is used even in a high-resolution window, both for the size
    // here and for the drawing below.
    t.size("timer/circle.png", tw, th, false);
    t.sprite("timer/circle.png", 0.8 * W, 0.2 * H, 1, 1, 0, 1, false);
    // Thirteen slices, turned from 0 to 120 degrees, stand for the elapsed third of the circle.
    for (int a = 0; a <= 120; a += 10) {
        t.sprite("timer/circle_slice.png", 0.8 * W, 0.2 * H, 1, 1, a);
    }
    t.sprite("timer/circle.png", 0.7 * W, 0.78 * H, 1, 1, 0, 200 / 255.0, false);

    // Score lines: the shown line sits above the (never shown) kept line.
    const double a = t.labelHeight(28);
    const double b = t.labelHeight(15);
    t.label(fonts.rounded(), 15, "15 for 2, Pair for 2", 0.5 * W, 0.34 * H + a / 2 + b, {1, 1, 1, 150 / 255.0});
    t.label(fonts.rounded(), 15, "Last card for 1", 0.5 * W, 0.72 * H - a / 2 - b, {1, 1, 1, 150 / 255.0});
    t.label(fonts.sansBold(), 40, "+2", 0.7 * W, 0.3 * H, {1, 0.25, 0.25, 1});

    for (int track = 0; track < 2; ++track) {
        for (int s = 1; s <= PeggingTrack::kHoles; ++s) {
            // The board's centre and shown size are passed in, so the holes follow the board at
            // whatever scale it is drawn.
            const Point p = PeggingTrack::position(s, track == 1, bx, by, bw, bh);
            t.sprite("score_board_layer/hole.png", p.x, p.y);
        }
    }
    double pw = 0, ph = 0;
    t.size("score_board_layer/peg1.png", pw, ph);
    const Point top = PeggingTrack::position(14, false, bx, by, bw, bh);
    const Point bottom = PeggingTrack::position(37, true, bx, by, bw, bh);
    // The peg's centre is raised by 0.4 of its height, which leaves its foot a tenth of that
    // height below the hole's centre.
    t.sprite("score_board_layer/peg2.png", top.x - 0.1 * pw, top.y + 0.4 * ph);
    t.sprite("score_board_layer/peg1.png", bottom.x - 0.1 * pw, bottom.y + 0.4 * ph);

    double cbw = 0, cbh = 0;
    t.size("score_board_layer/count_bg.png", cbw, cbh);
    t.sprite("score_board_layer/count_bg.png", 0.2 * W, H / 3);
    t.label(fonts.sans(), 34, busy ? "1" : "21", 0.2 * W, H / 3 - cbh * 0.06, {1, 1, 1, 1});

    // The two players' pictures with name above and score below, at scale 0.85.
    double picW = 0, picH = 0;
    t.size("profile_pics/profile_pic0.png", picW, picH);
    // The block is the picture plus one line of text above and one below; the factor 0.85 is
    // applied later, wherever the block is placed.
    const double nodeH = picH + 2 * t.labelHeight(28);
    // Since y points up, the first pair is the bottom player and the second the top one. Half the
    // scaled block height from the window's edge makes each block touch that edge.
    const double pictures[2][2] = {{W - 0.85 * picW, 0.85 * nodeH / 2}, {W - 0.85 * picW, H - 0.85 * nodeH / 2}};
    const char* names[2] = {"Lucy", "Bot"};
    const char* scores[2] = {"37", "14"};
    const char* files[2] = {"profile_pics/profile_pic3.png", "profile_pics/profile_pic6.png"};
    for (int i = 0; i < 2; ++i) {
        const double px = pictures[i][0], py = pictures[i][1];
        t.sprite(files[i], px, py, 0.85, 0.85);
        const double lh = t.labelHeight(28) * 0.85;
        cairo_save(cr);
        // Half a line in from the block's top edge puts the name flush with the top; the score
        // mirrors this at the bottom.
        t.label(fonts.rounded(), 28 * 0.85, names[i], px, py + 0.85 * nodeH / 2 - lh / 2, {1, 1, 1, 1});
        t.label(fonts.rounded(), 28 * 0.85, scores[i], px, py - 0.85 * nodeH / 2 + lh / 2, {1, 1, 1, 1});
        cairo_restore(cr);
    }

    // Cards: the back's size drives every place.
    double cw = 0, ch = 0;
    t.size("cards/back.jpg", cw, ch);
    // For hands drawn face down the id values have no effect; only their number matters.
    const std::vector<int> crib{1, 2, 3, 4};
    hand(t, crib, 0.1 * W, 0.25 * H, W / 100, 0.6, -180, false);
    const std::vector<int> top4{1, 2, 3, 4, 5, 6};
    hand(t, top4, 0.5 * W, std::trunc(H - 0.3 * ch), W / 9 * 0.5, 0.5, 0, false);
    const std::vector<int> mine{18, 31, 11, 45, 5, 25};
    hand(t, mine, 0.5 * W, std::trunc(0.55 * ch), W / 9, 1.0, 0, true);
    const Rgba yellow{1, 1, 0, 1};
    // The x position is the hand formula for card 1 of six: one step right, less 6 / 2 = 3 steps.
    // It has to change along with the size or spacing of the hand above.
    t.sprite("cards/cardhighlight.png", 0.5 * W + W / 9 * 1 - W / 9 * 3, std::trunc(0.55 * ch), 1, 1, 0, 0.8, true,
             &yellow);
    if (busy) {
        std::vector<int> spread;
        for (int id = 1; id <= 40; ++id) {
            spread.push_back(id);
        }
        hand(t, spread, 0.5 * W, 0.5 * H, W / 100, 0.7, 0, false);
    } else {
        // Thirty-six backs set 0.1 units apart shift by 3.5 units in all, which gives the pile a
        // visible thickness.
        std::vector<int> deck(36, 1);
        hand(t, deck, 0.9 * W, 0.5 * H, 0.1, 0.7, 0, false);
        hand(t, {10, 22, 41}, 0.15 * W, 0.5 * H, W / 30, 0.7, 0, true);
        hand(t, {7, 33}, 0.03 * W, 0.6 * H, W / 100, 0.2, 0, true);
    }

    double hw = 0, hh = 0;
    t.size("hud/home_h.png", hw, hh);
    // Half the sprite's size in from the left and top edges places the button exactly in the
    // corner.
    t.sprite("hud/home_h.png", hw / 2, H - hh / 2);
    t.size("hud/button_explain.png", hw, hh);
    t.sprite("hud/button_explain.png", hw / 2, 0.4 * H);
    t.size("hud/button_chat.png", hw, hh);
    t.sprite("hud/button_chat.png", 0.8 * W - hw / 2, 0.95 * H - hh / 2);
    if (!busy) {
        t.sprite("hud/button_ok.png", 0.8 * W, 0.2 * H);
        double sw = 0, sh = 0;
        t.size("misc/spotlight.png", sw, sh, false);
        t.sprite("misc/spotlight.png", 0.8 * W + 50, 0.2 * H + 50, 5, 5, 0, 1, false);
        double bubW = 0, bubH = 0;
        t.size("popup/chat_bg.png", bubW, bubH);
        t.sprite("popup/chat_bg.png", 0.5 * W, H - bubH / 2);
        t.label(fonts.sansBold(), 24, "Good luck, have fun!", 0.5 * W, H - bubH * 0.3, hex(0x191900));
        // The rest of the method draws only what the busy scene adds on top.
        return;
    }

    // The quit popup over a shade that covers the whole window.
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source_rgba(cr, 0, 0, 0, 100 / 255.0);
    cairo_fill(cr);
    double pw2 = 0, ph2 = 0;
    t.size("popup/background_small.png", pw2, ph2);
    // This is the popup's lower left corner in y-up units; the parts inside are placed as
    // fractions of its size from here.
    const double ox = W / 2 - pw2 / 2, oy = H / 2 - ph2 / 2;
    const double alpha = 200 / 255.0;
    // The popup is collected in a group and faded once at the end. Fading each part by itself
    // would let the background show through the buttons and text.
    cairo_push_group(cr);
    t.sprite("popup/background_small.png", W / 2, H / 2);
    double cbw2 = 0, cbh2 = 0;
    t.size("popup/close_button.png", cbw2, cbh2);
    t.sprite("popup/close_button.png", ox + pw2 - cbw2 / 2, oy + ph2 - cbh2 / 2);
    const double titleH = t.labelHeight(34);
    // A half-transparent black copy, 5 units left and down, is drawn first so that it serves as
    // the title's shadow.
    t.label(fonts.rounded(), 34, "QUIT", W / 2 - 5, oy + ph2 - titleH * 0.7 - 5, {0, 0, 0, 0.5});
    t.label(fonts.rounded(), 34, "QUIT", W / 2, oy + ph2 - titleH * 0.7, {1, 1, 1, 1});
    t.label(fonts.rounded(), 28, "Do you want to quit the game?", W / 2, oy + 0.6 * ph2, {1, 1, 1, 1}, pw2);
    t.sprite("popup/button_bg_small.png", ox + 0.25 * pw2, oy + ph2 / 6);
    t.sprite("popup/button_bg_small.png", ox + 0.75 * pw2, oy + ph2 / 6);
    t.label(fonts.rounded(), 28, "YES", ox + 0.25 * pw2, oy + ph2 / 6, {1, 1, 1, 1});
    t.label(fonts.rounded(), 28, "NO", ox + 0.75 * pw2, oy + ph2 / 6, {1, 1, 1, 1});
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

void drawMenu(Table& t) {
    const double W = t.W();
    const double H = t.H();
    cairo_t* cr = t.cr();
    FontBook& fonts = FontBook::getInst();
    background(t);

    // Text buttons as the menu makes them: label plus margins, then all given the largest size and
    // stacked with no gap at the window's centre.
    const char* titles[3] = {"Play", "Change Name", "Change ProfilePic"};
    // Must match the face and size that label uses for the titles below, or the measured buttons
    // would not fit their text.
    const double size = 40 * t.fontScale();
    cairo_set_font_face(cr, fonts.sans());
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double bw = 0, bh = 0;
    for (const char* title : titles) {
        cairo_text_extents_t te;
        cairo_text_extents(cr, title, &te);
        const double lw = te.x_advance;
        const double lh = fe.ascent + fe.descent;
        // The side margin comes from the label's height, and the one above and below from its
        // width. A label 305 by 52 gives 305 + 2 * 15 = 335 wide and 52 + 2 * 30 = 112 high. The
        // maxima are taken separately, so width and height may come from different titles.
        bw = std::max(bw, std::trunc(lw + 2 * std::trunc(lh * 0.3)));
        bh = std::max(bh, std::trunc(lh + 2 * std::trunc(lw * 0.1)));
    }
    double iw = 0, ih = 0;
    t.size("start_screen/button_large.png", iw, ih, false);
    for (int i = 0; i < 3; ++i) {
        // For the three buttons this gives centres at H / 2 + bh, H / 2 and H / 2 - bh, from top
        // to bottom.
        const double y = H / 2 + 3 * bh / 2 - bh / 2 - i * bh;
        t.sprite("start_screen/button_large.png", W / 2, y, bw / iw, bh / ih, 0, 1, false);
        t.label(fonts.sans(), 40, titles[i], W / 2, y, {1, 1, 1, 1});
    }
    t.sprite("start_screen/rate_us_button.png", 0.7 * W, 0.2 * H);
}

}  // namespace

bool ContactSheet::menu(const std::string& assetRoot, const std::string& out, int width, int height) {
    Table t(assetRoot, width, height);
    drawMenu(t);
    return writePng(t.surface(), out);
}

bool ContactSheet::sheet(const std::string& assetRoot, const std::string& out) {
    const auto& specs = Catalogue::images();
    const double pageW = 1800;
    const double pad = 14;
    const double labelH = 26;
    const double maxW = 440;
    // Owns the loaded image, so an item can be moved but not copied; w and h are the size on the
    // page, not in pixels.
    struct Item {
        Surface img;
        double w, h;
        std::string name;
    };
    std::vector<Item> items;
    for (const ImageSpec& entry : specs) {
        Surface img = loadImage(assetRoot + "/" + entry.name);
        if (!img) {
            std::fprintf(stderr, "artgen: cannot read %s/%s\n", assetRoot.c_str(), entry.name.c_str());
            return false;
        }
        const double w0 = widthOf(img), h0 = heightOf(img);
        // Images are only ever shrunk: one 960 x 540 is shown at 440 x 247.5, while a small one
        // keeps its size.
        const double k = w0 > maxW ? maxW / w0 : 1;
        items.push_back({std::move(img), w0 * k, h0 * k, entry.name});
    }
    // Lay the items out in rows, left to right.
    struct Placed {
        double x, y;
    };
    std::vector<Placed> places;
    double x = pad, y = pad + 30, rowH = 0;
    for (const Item& it : items) {
        // The minimum width leaves room for the caption under tiny images such as the 7 x 7 hole.
        const double cellW = std::max(it.w, 160.0);
        // A cell is at most 440 wide, so it fits a fresh row and no row is left empty.
        if (x + cellW > pageW - pad) {
            x = pad;
            y += rowH + labelH + pad;
            rowH = 0;
        }
        // The image is centred in its cell, and images in one row share their top edge.
        places.push_back({x + (cellW - it.w) / 2, y});
        x += cellW + pad;
        rowH = std::max(rowH, it.h);
    }
    // The loop adds a row's height only when the next row begins, so the last row is added here.
    const double pageH = y + rowH + labelH + pad;
    Surface page(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pageW), static_cast<int>(pageH)));
    Context cr(cairo_create(page.get()));
    // A checked backdrop shows which parts of each image are transparent.
    for (double cy = 0; cy < pageH; cy += 10) {
        for (double cx = 0; cx < pageW; cx += 10) {
            const bool dark = (static_cast<int>(cx / 10) + static_cast<int>(cy / 10)) % 2 == 0;
            cairo_rectangle(cr.get(), cx, cy, 10, 10);
            setSource(cr.get(), dark ? hex(0x5d6b63) : hex(0x68776e));
            cairo_fill(cr.get());
        }
    }
    FontBook& fonts = FontBook::getInst();
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    drawText(cr.get(), fonts.sansBold(), 20,
             "Generated art (normal resolution; every image also has a twin twice the size under assets_highres/)",
             pad, 22, Align::Left);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        cairo_save(cr.get());
        cairo_translate(cr.get(), places[i].x, places[i].y);
        // The ratio brings the image down to its page size, while the caption below still gives
        // the true pixel size.
        cairo_scale(cr.get(), it.w / widthOf(it.img), it.h / heightOf(it.img));
        cairo_set_source_surface(cr.get(), it.img.get(), 0, 0);
        cairo_paint(cr.get());
        cairo_restore(cr.get());
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        const std::string size = std::to_string(widthOf(it.img)) + " x " + std::to_string(heightOf(it.img));
        // The name and the size sit 8 and 19 units under the image, within the 26 reserved for
        // captions in the row layout.
        drawText(cr.get(), fonts.sans(), 9.5, it.name, places[i].x + it.w / 2, places[i].y + it.h + 8);
        drawText(cr.get(), fonts.sans(), 9.5, size, places[i].x + it.w / 2, places[i].y + it.h + 19);
    }
    return writePng(page.get(), out);
}

bool ContactSheet::table(const std::string& assetRoot, const std::string& out, int width, int height, bool busy) {
    Table t(assetRoot, width, height);
    drawTable(t, busy);
    return writePng(t.surface(), out);
}

}  // namespace artgen
