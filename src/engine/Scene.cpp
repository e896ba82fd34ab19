/*
 * Makes a node that takes the Director's window size when init runs and ignores its central anchor
 * for position.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene* Scene::create()
{
    return finishCreate(new Scene());
}

Scene::Scene()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreAnchorPointForPosition(true);
}

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
