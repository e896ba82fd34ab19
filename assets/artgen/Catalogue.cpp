/*
 * Keeps the table of images to generate, each with its path, size and drawing function, and
 * renders that table to disk. The table is built on first request and then shared by the writer
 * and the contact sheet, so both see the same entries in the same order. The writer runs each
 * drawing function twice, on a fresh canvas for scale 1 and then for scale 2, and the canvas turns
 * the same units into more pixels the second time.
 */
#include "Catalogue.h"

#include <cstdio>
#include <filesystem>

#include "BoardArt.h"
#include "CardArt.h"
#include "PortraitArt.h"
#include "WidgetArt.h"

namespace artgen {

namespace {

std::vector<ImageSpec> build() {
    std::vector<ImageSpec> v;
    const Suit suits[4] = {Suit::Diamonds, Suit::Hearts, Suit::Clubs, Suit::Spades};
    for (Suit s : suits) {
        for (int rank = 1; rank <= 13; ++rank) {
            // Suit and rank are captured by value because the lambda runs long after these loop
            // variables are gone.
            v.push_back({std::string("cards/") + Suits::letter(s) + std::to_string(rank) + ".png", CardArt::kWidth,
                         CardArt::kHeight, [s, rank](Canvas& c) { CardArt::face(c, s, rank); }});
        }
    }
    // The trailing flag, not the file extension, selects the JPEG encoder in writeAll, so the two
    // have to be kept in step.
    v.push_back({"cards/back.jpg", CardArt::kWidth, CardArt::kHeight, CardArt::back, true});
    // The overlay extends past the card on both sides, hence twice the margin: 128 + 20 by 180 +
    // 20 gives 148 x 200.
    const int hm = 2 * CardArt::kHighlightMargin;
    v.push_back({"cards/cardhighlight.png", CardArt::kWidth + hm, CardArt::kHeight + hm, CardArt::highlight});

    v.push_back({"score_board_layer/game_bg.png", 960, 540, BoardArt::tableBackground});
    v.push_back({"score_board_layer/board.png", BoardArt::kBoardWidth, BoardArt::kBoardHeight, BoardArt::board});
    v.push_back({"score_board_layer/hole.png", 7, 7, BoardArt::hole});
    v.push_back({"score_board_layer/peg1.png", 10, 26, [](Canvas& c) { BoardArt::peg(c, true); }});
    v.push_back({"score_board_layer/peg2.png", 10, 26, [](Canvas& c) { BoardArt::peg(c, false); }});
    v.push_back({"score_board_layer/crib.png", 120, 156, BoardArt::crib});
    v.push_back({"score_board_layer/count_bg.png", 88, 76, BoardArt::countBackground});

    v.push_back({"timer/circle.png", 64, 64, WidgetArt::timerCircle});
    v.push_back({"timer/circle_slice.png", 64, 64, WidgetArt::timerSlice});
    v.push_back({"misc/spotlight.png", 20, 20, WidgetArt::spotlight});
    v.push_back({"misc/activity_indicator.png", 64, 64, WidgetArt::activityIndicator});
    v.push_back({"misc/tick_mark.png", 32, 32, WidgetArt::tickMark});

    // Here the "_h" file gets the true flag, the reverse of the home button pair below.
    v.push_back({"hud/button_ok.png", 120, 56, [](Canvas& c) { WidgetArt::okButton(c, false); }});
    v.push_back({"hud/button_ok_h.png", 120, 56, [](Canvas& c) { WidgetArt::okButton(c, true); }});
    // The table shows home_h.png until the button is pressed and home.png while it is held.
    v.push_back({"hud/home_h.png", 60, 60, [](Canvas& c) { WidgetArt::homeButton(c, false); }});
    v.push_back({"hud/home.png", 60, 60, [](Canvas& c) { WidgetArt::homeButton(c, true); }});
    v.push_back({"hud/button_explain.png", 60, 60, [](Canvas& c) { WidgetArt::explainButton(c, false); }});
    v.push_back({"hud/button_explain_h.png", 60, 60, [](Canvas& c) { WidgetArt::explainButton(c, true); }});
    v.push_back({"hud/button_chat.png", 60, 60, WidgetArt::chatButton});

    v.push_back({"popup/background_small.png", 440, 300, WidgetArt::popupBackground});
    v.push_back({"popup/close_button.png", 44, 44, [](Canvas& c) { WidgetArt::closeButton(c, false); }});
    v.push_back({"popup/close_button_h.png", 44, 44, [](Canvas& c) { WidgetArt::closeButton(c, true); }});
    v.push_back({"popup/button_bg_small.png", 150, 54, WidgetArt::smallButton});
    v.push_back({"popup/button_bg_small_red.png", 150, 54, WidgetArt::smallButtonRed});
    v.push_back({"popup/chat_bg.png", 420, 90, WidgetArt::chatBubble});
    // One function draws both text fields, at 360 x 100 here and 300 x 56 on the next line.
    v.push_back({"popup/chat_textinput_bg.png", 360, 100, WidgetArt::textField});
    v.push_back({"popup/textinput_bg.png", 300, 56, WidgetArt::textField});

    // The menu's text buttons stretch this whole image: its cap-inset rectangle is 300 x 88 from (0, 0).
    v.push_back({"start_screen/button_large.png", 300, 88, WidgetArt::largeButton});
    v.push_back({"start_screen/rate_us_button.png", 190, 64, WidgetArt::rateUsButton});

    // The ids run from 0 to kCount - 1 and become part of the file name, so raising the count adds
    // files without renaming the existing ones.
    for (int id = 0; id < PortraitArt::kCount; ++id) {
        v.push_back({"profile_pics/profile_pic" + std::to_string(id) + ".png", PortraitArt::kSize,
                     PortraitArt::kSize, [id](Canvas& c) { PortraitArt::portrait(c, id); }});
    }
    return v;
}

}  // namespace

const std::vector<ImageSpec>& Catalogue::images() {
    // A local static is initialised once, on the first call, and lives until the program ends, so
    // callers may keep the returned reference.
    static const std::vector<ImageSpec> all = build();
    return all;
}

bool Catalogue::writeAll(const std::string& root) {
    namespace fs = std::filesystem;
    for (const ImageSpec& image : images()) {
        for (int scale = 1; scale <= 2; ++scale) {
            // With root "out", scale 2 puts cards/back.jpg at out/assets_highres/cards/back.jpg.
            const fs::path path = fs::path(root) / (scale == 2 ? kHighResFolder : "") / image.name;
            std::error_code ec;
            // This overload reports through the error code instead of throwing; a folder that
            // could not be made shows up as a failed save below.
            fs::create_directories(path.parent_path(), ec);
            // The larger twin is drawn anew rather than enlarged, so its edges stay sharp: a 128 x
            // 180 card gets a 256 x 360 surface.
            Canvas canvas(image.width, image.height, scale);
            image.draw(canvas);
            const bool ok = image.jpeg ? canvas.saveJpeg(path.string(), 92) : canvas.savePng(path.string());
            if (!ok) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.string().c_str());
                // Files written before the failure stay on disk.
                return false;
            }
        }
    }
    return true;
}

}  // namespace artgen
