#pragma once

#include "engine/Label.h"
#include "engine/Node.h"
#include "ui/VoSprite.h"

#include <string>

// A player's picture with the name above it and the score below it, as the score board shows each
// player. Anchored at its centre; the size is the picture's plus room for the two labels.
class ProfilePicSprite : public engine::Node {
public:
    // Shows `file` until a picture id is set. None for an empty file name or when the labels'
    // font cannot be loaded; a missing image leaves a picture-less widget of the labels' height.
    static ProfilePicSprite* create(const char* file);

    // The id itself when it names one of the pictures, else a random picture's id other than
    // `avoid` (when there is another).
    static int getValidProfilePicId(int id, int avoid = 0);
    // "profile_pics/profile_pic<id>.png".
    static std::string getFileForProfilePicId(int id);

    // A change of id shows that id's picture (a random one other than `avoid` for an id that names
    // none); the same id again changes nothing, unless its random stand-in is `avoid`: a person who
    // chose no picture must not look like the other seat.
    void setProfilePicId(int id, int avoid = 0);
    void setUserName(const std::string& name);
    void setScore(int score);

    int getProfilePicId() const { return m_profilePicId; }
    // The picture drawn: the id's own, its random stand-in, or 0 before any id was set.
    int getShownPictureId() const { return m_shownPictureId; }
    // Null when the image could not be loaded.
    VoSprite* getPicture() const { return m_picture; }
    engine::Label* getNameLabel() const { return m_nameLabel; }
    engine::Label* getScoreLabel() const { return m_scoreLabel; }

    std::string getDescription() const override { return "ProfilePicSprite"; }

protected:
    ProfilePicSprite() = default;
    bool initWithFile(const char* file);
    // Puts the picture in the middle and the labels at the top and bottom edges.
    void layout();

    int m_profilePicId = -1;
    int m_shownPictureId = 0;
    VoSprite* m_picture = nullptr;
    engine::Label* m_scoreLabel = nullptr;
    engine::Label* m_nameLabel = nullptr;
};
