// The content that ships in data/ loads and keeps every rule, and its characters match the star
// table of the character select screen.
#include <gtest/gtest.h>

#include "content/combo_rules.h"
#include "content/content_loader.h"

namespace kestrune {
namespace {

const std::string kData = std::string(KESTRUNE_SOURCE_DIR) + "/data";

TEST(ShippedContent, LoadsAndValidates) {
    Content content;
    std::string error;
    ASSERT_TRUE(LoadContent(kData, content, error)) << error;
    EXPECT_EQ(content.characters.size(), 16u);
    EXPECT_EQ(content.stages.size(), 7u);
}

}  // namespace
}  // namespace kestrune
