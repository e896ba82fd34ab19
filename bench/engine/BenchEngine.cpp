// Frame cost of a card-table-sized scene on the offscreen software renderer: 52 card-sized
// sprites moving, turning and scaling, 240 small sprites fading, and 20 labels, at 1280 x 720.
// Prints milliseconds per frame for the actions update and for the drawing.
#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/ActionManager.h"
#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Builds a w by h texture with a 3-pixel rim. Colours are packed as 0xRRGGBBAA, so 0xC01020FF is
// written as the bytes C0, 10, 20, FF.
Texture2D* paint(int w, int h, std::uint32_t inside, std::uint32_t rim)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        // Rows can be padded, so the step from one to the next is the pitch, not w * 4.
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) ? rim : inside;
            row[x * 4 + 0] = static_cast<std::uint8_t>(c >> 24);
            row[x * 4 + 1] = static_cast<std::uint8_t>(c >> 16);
            row[x * 4 + 2] = static_cast<std::uint8_t>(c >> 8);
            row[x * 4 + 3] = static_cast<std::uint8_t>(c);
        }
    }
    return Texture2D::createWithSurface(s);
}

struct Figures {
    double mean;
    double median;
    double p95;
};

// Takes a copy, so sorting leaves the caller's samples in frame order. It needs at least one
// sample. For 400 samples the median is element 200, the upper of the two middle values, and p95
// is element 380.
Figures summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    double sum = 0.0;
    for (double v : ms) {
        sum += v;
    }
    return {sum / static_cast<double>(ms.size()), ms[ms.size() / 2], ms[ms.size() * 95 / 100]};
}

}  // namespace

// Builds the scene, times it in motion, then stops the cards and times the drawing again. It
// returns 1 if the offscreen setup or a label fails; slow figures do not change the exit code.
int main()
{
    Director* director = Director::getInstance();
    director->setWinSize(Size(1280, 720));
    if (!director->initOffscreen(Size(1280, 720))) {
        return 1;
    }
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    scene->addChild(LayerColor::create(Color4B(20, 90, 50, 255)));

    Texture2D* card = paint(100, 140, 0xFFFFFFFFu, 0xC01020FFu);
    Texture2D* hole = paint(12, 12, 0x301808FFu, 0x604030FFu);
    for (int i = 0; i < 240; ++i) {
        Sprite* s = Sprite::createWithTexture(hole);
        s->setPosition(200.0f + static_cast<float>(i % 40) * 22.0f, 60.0f + static_cast<float>(i / 40) * 20.0f);
        // Fade-out times run from 0.50 to 0.56 seconds depending on i % 7, so the sprites drift
        // out of step instead of all fading together.
        s->runAction(RepeatForever::create(
            Sequence::create(FadeTo::create(0.5f + 0.01f * static_cast<float>(i % 7), 120), FadeIn::create(0.5f),
                             nullptr)));
        scene->addChild(s, 1);
    }
    for (int i = 0; i < 52; ++i) {
        Sprite* s = Sprite::createWithTexture(card);
        float x = 80.0f + static_cast<float>(i % 13) * 90.0f;
        float y = 260.0f + static_cast<float>(i / 13) * 110.0f;
        s->setPosition(x, y);
        s->setScale(0.7f);
        auto* there = Spawn::create(MoveTo::create(0.7f, Vec2(x + 40.0f, y + 30.0f)), ScaleTo::create(0.7f, 1.0f),
                                    RotateTo::create(0.7f, i % 2 == 0 ? 360.0f : -180.0f), nullptr);
        // The way back ends at the starting position, scale and rotation, so the 1.4-second loop
        // repeats without a jump.
        auto* back = Spawn::create(MoveTo::create(0.7f, Vec2(x, y)), ScaleTo::create(0.7f, 0.7f),
                                   RotateTo::create(0.7f, 0.0f), nullptr);
        s->runAction(RepeatForever::create(
            Sequence::create(EaseElasticIn::create(there, 0.9f), EaseSineOut::create(back), nullptr)));
        // Cards take the orders 2 to 53, between the small sprites at 1 and the labels at 100. The
        // pass with cards at rest finds them by this range.
        scene->addChild(s, 2 + i);
    }
    for (int i = 0; i < 20; ++i) {
        Label* label = Label::create("Label number " + std::to_string(i), "Helvetica-Bold", 28);
        if (label == nullptr) {
            return 1;
        }
        label->setPosition(160.0f + static_cast<float>(i % 5) * 240.0f, 600.0f + static_cast<float>(i / 5) * 30.0f);
        scene->addChild(label, 100);
    }
    // The pool is emptied here and, in the loop below, after t2, which keeps that work out of the
    // timed spans.
    AutoreleasePool::getInstance()->clear();

    // The step is fixed and does not follow the clock, so the poses do not depend on the machine's
    // speed. 420 frames of 0.05 make 21 seconds, or 15 full card loops.
    const float dt = 0.05f;
    const int warmup = 20;
    const int frames = 400;
    std::vector<double> update;
    std::vector<double> draw;
    using clock = std::chrono::steady_clock;
    for (int f = 0; f < warmup + frames; ++f) {
        auto t0 = clock::now();
        director->getScheduler()->update(dt);
        director->getActionManager()->update(dt);
        auto t1 = clock::now();
        director->drawScene();
        auto t2 = clock::now();
        AutoreleasePool::getInstance()->clear();
        // The first 20 frames run but are not recorded, so one-time costs of the first draws do
        // not skew the figures.
        if (f >= warmup) {
            update.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    Figures u = summarise(update);
    Figures d = summarise(draw);
    // Read before the cards are stopped, so the printed count belongs to the moving scene.
    size_t running = director->getActionManager()->getNumberOfRunningActions();

    // The same scene with every card at rest, as most frames of a game are.
    for (Node* child : scene->getChildren()) {
        if (child->getLocalZOrder() >= 2 && child->getLocalZOrder() < 100) {
            // Stopping can catch a card in mid-turn, so rotation and scale go back to their
            // starting values; the position stays where it was.
            child->stopAllActions();
            child->setRotation(0.0f);
            child->setScale(0.7f);
        }
    }
    std::vector<double> restDraw;
    for (int f = 0; f < frames; ++f) {
        // The small sprites go on fading in this pass. Their update runs before t1 and so is not
        // part of the drawing time.
        director->getActionManager()->update(dt);
        auto t1 = clock::now();
        director->drawScene();
        restDraw.push_back(std::chrono::duration<double, std::milli>(clock::now() - t1).count());
    }
    Figures rest = summarise(restDraw);
    std::printf("engine frame, 1280 x 720 software renderer: 52 cards, 240 small sprites, 20 labels, %zu actions\n",
                running);
    // The goals are only printed beside the results; nothing here compares them.
    std::printf("actions update: mean %.3f ms, median %.3f ms, p95 %.3f ms per frame (goal < 0.2 ms)\n", u.mean,
                u.median, u.p95);
    std::printf("drawing:        mean %.3f ms, median %.3f ms, p95 %.3f ms per frame (goal < 8 ms)\n", d.mean,
                d.median, d.p95);
    std::printf("drawing, cards at rest: mean %.3f ms, median %.3f ms, p95 %.3f ms per frame\n", rest.mean, rest.median,
                rest.p95);
    director->reset();
    return 0;
}
