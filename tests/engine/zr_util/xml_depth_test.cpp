#include "zr_util/xml_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</a>";
    }
    return text;
}

TEST(zr_xmlDepth, CountsOnlyElementNesting) {
    const struct {
        const char* text;
        int depth;
    } cases[] = {
        {"", 0},
        {"plain text > no tags", 0},
        {"<?xml version=\"1.0\"?><a/>", 1},
        {"<a/>", 1},
        {"<a></a><b></b>", 1},
        {"<a><b/></a>", 2},                                        // a leaf is a level too
        {"<a><b/><c><d>x</d></c></a>", 3},
        {"<a x='>' y=\"/>\"><b></b></a>", 2},                    // quoted '>' and "/>" are values
        {"<a><!-- <b><c><d> --></a>", 1},                          // comments do not nest
        {"<a><![CDATA[<b><c>]]></a>", 1},                          // nor CDATA
        {"<!DOCTYPE a><a><?pi > <b> ?></a>", 2},                   // a PI ends at its first '>' here
        {"</a></a><b><c>", 2},                                     // stray closing tags go no lower than 0
        {"<a><b", 2},                                              // an unclosed tag still counts
        {"<a x=\"never closed><b><c>", 1},                         // an open quote swallows the rest
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zr_xmlDepth(c.text), c.depth) << c.text;
    }
}

TEST(zr_xmlDepth, AllowsTheLimitAndRefusesDeeper) {
    EXPECT_TRUE(zr_xmlDepthAllowed(nested(zr_XML_MAX_DEPTH), "ok.xml"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zr_xmlDepthAllowed(nested(zr_XML_MAX_DEPTH + 1), "deep.xml"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'deep.xml' nests"), std::string::npos);
}

TEST(zr_xmlDepth, MeasuresAMillionLevelsWithoutRecursion) {
    EXPECT_EQ(zr_xmlDepth(nested(1'000'000)), 1'000'000);
}

} // namespace
