/*
 * Draws a set of picture files into one captioned PNG. ContactSheet::write first loads every shot
 * and works out its scaled size, then assigns each tile an x position and a line, and only then
 * creates the sheet, whose size follows from that layout. Any picture that cannot be read ends the
 * call with false before the output is written. Surfaces and the font are held by owning pointers,
 * so each early return releases them.
 */
#include "shell/ContactSheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>

namespace {

struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct CloseFont {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;
using Font = std::unique_ptr<TTF_Font, CloseFont>;

constexpr int kGap = 8;
constexpr int kCaptionHeight = 22;

// SDL_ttf and SDL_image for the length of one sheet.
class Libraries {
public:
    Libraries()
    {
        // Left as it was found: a process that drew with it already keeps it.
        m_ownsTtf = TTF_WasInit() == 0 && TTF_Init() == 0;
        // True both when the library was already running and when it was started just now.
        m_ttf = TTF_WasInit() != 0;
        IMG_Init(IMG_INIT_PNG);
    }
    ~Libraries()
    {
        if (m_ownsTtf) {
            TTF_Quit();
        }
    }
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;
    bool ready() const { return m_ttf; }

private:
    bool m_ttf = false;
    bool m_ownsTtf = false;
};

Surface rgba(int width, int height)
{
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
}

}  // namespace

bool ContactSheet::write(const std::vector<Shot>& shots, const std::string& fontFile, const std::string& out,
                         int tileHeight, int maxWidth)
{
    // Declared before the font, so it is destroyed after it: the font must be closed before
    // TTF_Quit runs.
    Libraries libraries;
    if (!libraries.ready()) {
        std::cerr << "contact sheet: no font library\n";
        return false;
    }
    Font font(TTF_OpenFont(fontFile.c_str(), 15));
    if (!font) {
        std::cerr << "contact sheet: cannot open the font " << fontFile << "\n";
        return false;
    }
    struct Tile {
        Surface picture;
        int width;
        int height;
        std::string caption;
    };
    // The map sorts its keys, so this list keeps the rows in the order in which the shots first
    // name them.
    std::vector<std::string> rowOrder;
    std::map<std::string, std::vector<Tile>> rows;
    for (const Shot& shot : shots) {
        Surface picture(IMG_Load(shot.path.c_str()));
        // The height check also protects the division below.
        if (!picture || picture->h <= 0) {
            std::cerr << "contact sheet: cannot read " << shot.path << "\n";
            return false;
        }
        // An upright picture gets twice the height, so it shows as much as a lying one.
        const int height = picture->h > picture->w ? 2 * tileHeight : tileHeight;
        // Keeps the proportions. With a tileHeight of 300, an 800x600 picture becomes 400x300 and
        // a 600x800 one 450x600. A very narrow picture still gets one pixel.
        const int width = std::max(1, picture->w * height / picture->h);
        if (rows.find(shot.row) == rows.end()) {
            rowOrder.push_back(shot.row);
        }
        rows[shot.row].push_back(Tile{std::move(picture), width, height, shot.caption});
    }
    // Each shape starts a line; a line that would grow past the widest allowed goes on below.
    struct Place {
        // Points into the vectors in rows, which must not change once the layout has begun.
        Tile* tile;
        int x;
        int line;
    };
    std::vector<Place> places;
    std::vector<int> lineHeights;
    int sheetWidth = kGap;
    for (const std::string& key : rowOrder) {
        // Starting at the right limit makes the first tile of each row open a new line, so
        // lineHeights has an entry before back() is used. This relies on maxWidth being greater
        // than kGap.
        int x = maxWidth;
        for (Tile& tile : rows[key]) {
            // With a maxWidth of 1000 and tiles 400 wide, two sit at x 8 and 416; the third would
            // reach 1232 and wraps. The second condition keeps a tile wider than the limit on the
            // line just opened.
            if (x + tile.width + kGap > maxWidth && x > kGap) {
                lineHeights.push_back(0);
                x = kGap;
            }
            lineHeights.back() = std::max(lineHeights.back(), tile.height + kCaptionHeight + kGap);
            places.push_back(Place{&tile, x, static_cast<int>(lineHeights.size()) - 1});
            x += tile.width + kGap;
            sheetWidth = std::max(sheetWidth, x);
        }
    }
    // Each top is the sum of the lines above plus one gap: heights of 330 and 330 give tops of 8
    // and 338 and a sheet 668 high.
    std::vector<int> lineTops(lineHeights.size(), kGap);
    for (std::size_t i = 1; i < lineHeights.size(); ++i) {
        lineTops[i] = lineTops[i - 1] + lineHeights[i - 1];
    }
    // Without shots the sheet is a plain 8x8 square.
    const int sheetHeight = lineHeights.empty() ? kGap : lineTops.back() + lineHeights.back();
    Surface sheet = rgba(sheetWidth, sheetHeight);
    if (!sheet) {
        std::cerr << "contact sheet: cannot make the sheet\n";
        return false;
    }
    SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 40, 40, 40, 255));
    for (const Place& place : places) {
        Tile& tile = *place.tile;
        const int y = lineTops[static_cast<std::size_t>(place.line)];
        SDL_Rect at{place.x, y, tile.width, tile.height};
        // Copies the pixels as they are, transparency included, instead of blending them with the
        // grey background.
        SDL_SetSurfaceBlendMode(tile.picture.get(), SDL_BLENDMODE_NONE);
        SDL_BlitScaled(tile.picture.get(), nullptr, sheet.get(), &at);
        Surface caption(TTF_RenderUTF8_Blended(font.get(), tile.caption.c_str(), SDL_Color{235, 235, 235, 255}));
        // A caption that cannot be rendered is left out, and the sheet is still written.
        if (caption) {
            SDL_Rect under{place.x, y + tile.height + 3, caption->w, caption->h};
            SDL_BlitSurface(caption.get(), nullptr, sheet.get(), &under);
        }
    }
    if (IMG_SavePNG(sheet.get(), out.c_str()) != 0) {
        std::cerr << "contact sheet: cannot write " << out << "\n";
        return false;
    }
    return true;
}
