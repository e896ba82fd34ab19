#include "server/AdminToken.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(AdminToken, IsThirtyTwoHexDigitsAndNewEachTime)
{
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::optional<std::string> token = AdminToken::make();
        ASSERT_TRUE(token);
        EXPECT_EQ(token->size(), 32u);
        EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos) << *token;
        seen.insert(*token);
    }
    EXPECT_EQ(seen.size(), 20u);
}
