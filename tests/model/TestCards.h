#pragma once

#include "model/RFBHandClass.h"

#include <initializer_list>
#include <string>
#include <vector>

// Cards by name in tests: "5D" is the five of diamonds, "TH" the ten of hearts, "JS", "QC", "KD", "AH".
inline int cid(const std::string& name)
{
    const std::string ranks = "A23456789TJQK";
    const std::string suits = "DHCS";
    return static_cast<int>(suits.find(name[1]) * 13 + ranks.find(name[0]) + 1);
}

inline RFBHandClass handOfNames(std::initializer_list<const char*> names)
{
    RFBHandClass h;
    for (const char* n : names)
        h.addCard(cid(n));
    return h;
}

// Makes the pile hold exactly the named cards, the last name on top.
inline void setCards(RFBHandClass& h, const std::vector<const char*>& names)
{
    h.clear();
    for (const char* n : names)
        h.addCard(cid(n));
}

inline std::vector<int> cardIds(const RFBHandClass& h)
{
    std::vector<int> ids;
    for (const RfbCardClass& c : h.cards)
        ids.push_back(c.id);
    return ids;
}
