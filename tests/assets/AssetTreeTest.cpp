// Checks the asset tree the build gathers in bin/assets: every file the screens load, both
// resolutions of every image, the sizes the layouts rely on, and that the fonts and music load.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The build passes the gathered tree's path in as a macro, so the tests do not depend on the
// folder they are started from.
const std::string kRoot = CRIB_ASSET_DIR;
// The high-resolution tree repeats the names of the normal one below this folder, so putting it
// before a name gives the twin.
const std::string kHigh = "assets_highres/";

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Loads an image as 32-bit RGBA so pixels can be read directly.
Surface load(const std::string& name) {
    // Names are relative to the asset root. A file that is missing or cannot be decoded gives a
    // null surface, so callers must check before they read from it.
    SDL_Surface* raw = IMG_Load((kRoot + "/" + name).c_str());
    if (raw == nullptr) {
        return nullptr;
    }
    // The conversion makes a new surface, so the loaded one has to be freed separately. RGBA32
    // puts the bytes in the order red, green, blue, alpha on every machine, which alphaAt relies
    // on.
    Surface rgba(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
    return rgba;
}

// Takes a surface from load() and a point inside it; nothing is checked here. Rows are pitch bytes
// apart, which can be more than four times the width. Alpha is the last of a pixel's four bytes,
// so for x = 2 it is byte 11 of the row.
uint8_t alphaAt(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    return row[x * 4 + 3];
}

// Four suits of thirteen ranks, 52 names from cards/d1.png to cards/s13.png. The ace is 1 and the
// king 13.
std::vector<std::string> cardFaces() {
    std::vector<std::string> names;
    for (const char* suit : {"d", "h", "c", "s"}) {
        for (int rank = 1; rank <= 13; ++rank) {
            names.push_back(std::string("cards/") + suit + std::to_string(rank) + ".png");
        }
    }
    return names;
}

// Every image a screen, widget or popup loads by name.
std::vector<std::string> allImages() {
    // The list is kept by hand: an image that a screen starts to use is checked only once its name
    // stands here.
    std::vector<std::string> names = cardFaces();
    const std::vector<std::string> others{
        "cards/back.jpg", "cards/cardhighlight.png",
        "score_board_layer/game_bg.png", "score_board_layer/board.png", "score_board_layer/hole.png",
        "score_board_layer/peg1.png", "score_board_layer/peg2.png", "score_board_layer/crib.png",
        "score_board_layer/count_bg.png",
        "timer/circle.png", "timer/circle_slice.png",
        "misc/spotlight.png", "misc/activity_indicator.png", "misc/tick_mark.png",
        "hud/button_ok.png", "hud/button_ok_h.png", "hud/home.png", "hud/home_h.png",
        "hud/button_explain.png", "hud/button_explain_h.png", "hud/button_chat.png",
        "popup/background_small.png", "popup/close_button.png", "popup/close_button_h.png",
        "popup/button_bg_small.png", "popup/button_bg_small_red.png", "popup/chat_bg.png", "popup/chat_textinput_bg.png",
        "popup/textinput_bg.png",
        "start_screen/button_large.png", "start_screen/rate_us_button.png"};
    names.insert(names.end(), others.begin(), others.end());
    for (int id = 0; id <= 7; ++id) {
        names.push_back("profile_pics/profile_pic" + std::to_string(id) + ".png");
    }
    return names;
}

// The image and font libraries are started once for all the tests of the suite, not for each. The
// two sound tests open and close the audio themselves.
class AssetTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        TTF_Init();
    }
    static void TearDownTestSuite() {
        TTF_Quit();
        IMG_Quit();
    }
};

TEST_F(AssetTree, EveryImageExistsAtBothResolutionsAndTheTwinIsTwiceTheSize) {
    for (const std::string& name : allImages()) {
        // Adds the name to any failure below, since the checks themselves show only numbers.
        SCOPED_TRACE(name);
        Surface normal = load(name);
        Surface high = load(kHigh + name);
        // Both surfaces must be there before their sizes are read. A missing file ends the test at
        // that name, so later ones go unchecked until it is put right.
        ASSERT_NE(normal, nullptr) << IMG_GetError();
        ASSERT_NE(high, nullptr) << IMG_GetError();
        EXPECT_EQ(high->w, 2 * normal->w);
        EXPECT_EQ(high->h, 2 * normal->h);
    }
}

TEST_F(AssetTree, CardsShareOneSizeAndTheBackIsOpaque) {
    Surface back = load("cards/back.jpg");
    ASSERT_NE(back, nullptr);
    for (const std::string& name : cardFaces()) {
        Surface face = load(name);
        ASSERT_NE(face, nullptr) << name;
        EXPECT_EQ(face->w, back->w) << name;
        EXPECT_EQ(face->h, back->h) << name;
        // A face is opaque in its middle and transparent in its rounded corners.
        EXPECT_EQ(alphaAt(face.get(), face->w / 2, face->h / 2), 255) << name;
        // Below 64 and not exactly 0, which leaves room for a softly drawn corner.
        EXPECT_LT(alphaAt(face.get(), 0, 0), 64) << name;
    }
    EXPECT_EQ(alphaAt(back.get(), 0, 0), 255);
    // Portrait-shaped like a real card.
    EXPECT_NEAR(static_cast<double>(back->w) / back->h, 0.71, 0.03);
    Surface highlight = load("cards/cardhighlight.png");
    ASSERT_NE(highlight, nullptr);
    // The highlight must be at least as large as a card to reach its edges.
    EXPECT_GE(highlight->w, back->w);
    EXPECT_GE(highlight->h, back->h);
}

TEST_F(AssetTree, WidgetImagesHaveTheSizesTheWidgetsExpect) {
    Surface spot = load("misc/spotlight.png");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->w, 20);  // 20 units wide at scale 1: focusAt scales it by width / 20
    Surface button = load("start_screen/button_large.png");
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->w, 300);  // room for the 300 x 88 cap-inset rectangle at (0, 0)
    EXPECT_GE(button->h, 88);
    Surface first = load("profile_pics/profile_pic0.png");
    ASSERT_NE(first, nullptr);
    // Any picture can stand in another's place only if they all share the first one's size.
    for (int id = 1; id <= 7; ++id) {
        Surface pic = load("profile_pics/profile_pic" + std::to_string(id) + ".png");
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->w, first->w);
        EXPECT_EQ(pic->h, first->h);
    }
}

// The slices are turned about the circle's centre, so the wedge must start there and span about
// ten degrees clockwise from twelve o'clock.
TEST_F(AssetTree, TimerSliceCoversAboutTenDegreesOfTheCircle) {
    for (const std::string prefix : {"", "assets_highres/"}) {
        SCOPED_TRACE(prefix);
        Surface circle = load(prefix + "timer/circle.png");
        Surface slice = load(prefix + "timer/circle_slice.png");
        ASSERT_NE(circle, nullptr);
        ASSERT_NE(slice, nullptr);
        EXPECT_EQ(slice->w, circle->w);
        EXPECT_EQ(slice->h, circle->h);
        EXPECT_EQ(circle->w, circle->h);
        // The images are square, as checked above, so one number serves as the centre in both
        // directions and as the radius of the circle.
        const double c = slice->w / 2.0;
        double lo = 360, hi = -360, far = 0;
        int count = 0;
        for (int y = 0; y < slice->h; ++y) {
            for (int x = 0; x < slice->w; ++x) {
                // Pixels less than half opaque are taken as outside the wedge, so its soft edges
                // do not widen the angle measured.
                if (alphaAt(slice.get(), x, y) < 128) {
                    continue;
                }
                // Half a pixel is added to measure from the middle of the pixel and not from its
                // corner.
                const double dx = x + 0.5 - c;
                const double dy = y + 0.5 - c;
                const double r = std::hypot(dx, dy);
                // Taken before the pixels near the centre are skipped, as the reach of the wedge
                // does not depend on its angles.
                far = std::max(far, r);
                if (r < c * 0.3) {
                    continue;  // angles near the apex are too coarse to measure
                }
                // The usual arguments are swapped and dy is negated because image rows run
                // downwards. This gives 0 at twelve o'clock and 90 at three, where dx is positive
                // and dy is 0. A wedge left of twelve would give negative angles and fail the
                // check on lo.
                const double clockwiseFromTop = std::atan2(dx, -dy) * 180 / M_PI;
                lo = std::min(lo, clockwiseFromTop);
                hi = std::max(hi, clockwiseFromTop);
                ++count;
            }
        }
        ASSERT_GT(count, 0);
        EXPECT_NEAR(lo, 0, 1.5);
        EXPECT_NEAR(hi - lo, 10, 2);
        // The wedge must stay inside the circle, or turning it would show it beyond the rim, yet
        // reach most of the way out.
        EXPECT_LE(far, c);
        EXPECT_GT(far, c * 0.7);
    }
}

// The score board places its 240 holes from the board sprite's place and size; all of them must fall
// on the wood of the board image, not beside it.
TEST_F(AssetTree, EveryHoleOfTheTrackLiesOnTheBoard) {
    Surface board = load("score_board_layer/board.png");
    ASSERT_NE(board, nullptr);
    // The positions are worked out with y running upwards and the sprite's centre at half its
    // size, so the board's lower left corner is at 0, 0.
    const double bw = board->w, bh = board->h, bx = bw / 2, by = bh / 2;
    // x0 and y0 are the start of the first straight, h the radius of the large turn and d the
    // distance between the two tracks.
    const double pi = 3.14159265, x0 = bx - 0.4 * bw, y0 = by + 0.3 * bh, h = 0.32 * bh, d = h / 4;
    const double len = 0.77 * bw, step = len / 35;
    for (int track = 0; track < 2; ++track) {
        const bool bottom = track == 1;
        // The track is a first straight to 35, a large half turn to 45, a straight back to 80, a
        // small half turn to 85 and a last straight to 120. Score 0 falls one step before the
        // first hole.
        for (int s = 0; s <= 120; ++s) {
            double x = 0, y = 0;
            if (s <= 35) {
                x = x0 + (s - 1) * step;
                y = y0 - (bottom ? d : 0);
            } else if (s <= 45) {
                // The angle goes from pi / 11 at 36 to 10 pi / 11 at 45, so the ten holes lie
                // evenly between the two straights without touching their ends. The second track
                // takes the smaller radius.
                const double r = bottom ? h - d : h, a = (s - 35) * pi / 11;
                x = std::trunc(x0 + 34 * step) + r * std::sin(a);
                y = std::trunc(y0 - h) + r * std::cos(a);
            } else if (s <= 80) {
                // Runs back to the left: 46 is at x0 + 34 steps, above or below the end of the
                // first straight, and 80 is at x0 again.
                x = x0 + len - (s - 45) * step;
                y = y0 - 2 * h + (bottom ? d : 0);
            } else if (s <= 85) {
                // Here the angle falls as the score rises, from 5 pi / 6 at 81 to pi / 6 at 85,
                // which leads from the middle straight up to the last one. Subtracting the sine
                // puts the turn on the left.
                const double r = bottom ? h / 1.75 - d : h / 1.75, a = (86 - s) * pi / 6;
                x = std::trunc(x0) - r * std::sin(a);
                y = std::trunc(y0 - 2 * h + h / 1.75) + r * std::cos(a);
            } else {
                x = x0 + (s - 86) * step;
                y = y0 - 2 * h + 2 * (h / 1.7) - (bottom ? d : 0);
            }
            // The whole track is tilted: it rises by one pixel for every 40 to the right.
            y += 0.025 * (x - x0);
            const int px = static_cast<int>(x);
            // Image rows count from the top, so the height is turned over before reading pixels.
            const int py = static_cast<int>(bh - y);
            // The margin of 4 keeps the points read below inside the image, since alphaAt does not
            // check. It ends the test before a read outside could happen.
            ASSERT_TRUE(px >= 4 && px < board->w - 4 && py >= 4 && py < board->h - 4) << "score " << s;
            // Nine points, the centre and those 4 pixels away on each side, so a hole half off the
            // wood fails too.
            for (int oy = -4; oy <= 4; oy += 4) {
                for (int ox = -4; ox <= 4; ox += 4) {
                    EXPECT_EQ(alphaAt(board.get(), px + ox, py + oy), 255) << "score " << s << " track " << track;
                }
            }
        }
    }
}

TEST_F(AssetTree, FontsLoadUnderEveryNameTheScreensUse) {
    for (const char* name : {"fonts/arial.ttf", "fonts/GROBOLD.ttf", "fonts/Helvetica.ttf",
                             "fonts/Helvetica-Bold.ttf", "fonts/HelveticaNeue-Bold.ttf"}) {
        SCOPED_TRACE(name);
        TTF_Font* font = TTF_OpenFont((kRoot + "/" + name).c_str(), 28);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        int w = 0, h = 0;
        // Measures the text without drawing it; 0 means success. The lower limits catch a font
        // that opens but gives no usable sizes.
        EXPECT_EQ(TTF_SizeUTF8(font, "Total Score = 15", &w, &h), 0);
        EXPECT_GT(w, 100);
        EXPECT_GT(h, 20);
        TTF_CloseFont(font);
    }
    // Debian's font files themselves, linked rather than copied.
    for (const auto& entry : fs::directory_iterator(kRoot + "/fonts")) {
        SCOPED_TRACE(entry.path().string());
        // symlink_status looks at the link itself, while status would follow it and report the
        // font file behind it.
        ASSERT_TRUE(fs::is_symlink(entry.symlink_status()));
        EXPECT_EQ(fs::read_symlink(entry.path()).string().rfind("/usr/share/fonts/truetype/", 0), 0u);
    }
}

TEST_F(AssetTree, BackgroundMusicDecodesAndLastsTwentyToSixtySeconds) {
    const std::string path = kRoot + "/bg1.mp3";
    ASSERT_TRUE(fs::exists(path));
    // The music may take less than one mebibyte.
    EXPECT_LT(fs::file_size(path), 1024u * 1024u);
    // Has to be set before the audio starts, since SDL picks its driver then. The dummy driver
    // lets the test run on a machine without a sound card, and the 1 replaces a value already set.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
    // The length is in seconds and negative when it cannot be told, which the lower limit also
    // catches.
    const double seconds = Mix_MusicDuration(music);
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 60.0);
    // The music is freed while the mixer is still open, and the mixer is closed before the audio
    // subsystem below it.
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The effects: short, decodable, and quieter than full scale, so they sit below the music.
TEST_F(AssetTree, SoundEffectsDecodeAreShortAndQuiet) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // One channel of 16-bit samples: Mix_LoadWAV converts to the opened format, and the sums below
    // count on two bytes for each moment of sound.
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    for (const char* effect : {"card_dealt", "card_laid", "points", "your_turn", "win", "loss"}) {
        SCOPED_TRACE(effect);
        const std::string path = kRoot + "/sounds/" + effect + ".wav";
        ASSERT_TRUE(fs::exists(path));
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // alen is in bytes, at 88200 a second, so 44100 bytes last half a second.
        const double seconds = static_cast<double>(chunk->alen) / (44100.0 * 2.0);
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 1.5);
        int peak = 0;
        const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        for (Uint32 i = 0; i < chunk->alen / 2; ++i) {
            // Widened to int before abs, because the negative of -32768 does not fit in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        }
        EXPECT_GT(peak, 1000) << "audible";
        // Full scale is 32768, so half of it is 16384.
        EXPECT_LT(peak, 16384) << "at most half of full scale";
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(AssetTree, ServerSettingsShipWhenTheTreeHasThem) {
    // The settings file is optional in the source tree. The built tree must have it exactly when
    // the source has it, so a copy left over from earlier fails as well as a missing one.
    const bool inTree = fs::exists(std::string(CRIB_ASSET_SOURCE_DIR) + "/serverconfig.conf");
    EXPECT_EQ(fs::exists(kRoot + "/serverconfig.conf"), inTree);
}

}  // namespace
