/*
 * Creates polygon entities from property maps and checks their components, physics bodies, image
 * references and drawn geometry, with a recording sink in place of a window. A test builds a map,
 * attach() puts the entity in the tree, where the component takes its images, and drawn() renders
 * that one polygon and turns the recorded runs back into named boxes. The sink's runs are shared
 * state: drawn() empties them before it draws, and some tests read the raw vertices from them
 * afterwards. In the expected boxes y grows downward, so "top" is the smaller value.
 */
#include "gfx_component_fixture.h"

#include "zr_entity/src/components/zr_texture_component.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <tuple>

namespace {

using zr_test::GfxComponentFixture;

// The nine images of the fixture's atlas page. nameOf() tells them apart by their upper left
// corner on the page, so no two may start at the same texel.
const char* const imageNames[] = {"ground.png",   "ground_top.png", "ground_bottom.png",
                                  "ground_left.png", "ground_right.png", "top_left.png",
                                  "top_right.png", "bottom_left.png", "bottom_right.png"};

// What a drawn polygon part covers: its image and the box of its vertices.
struct Part {
    // The name is "fill" for the filled inside and "?" when no atlas image matches. The floats are
    // compared exactly, which works because the tests use whole-numbered positions and sizes.
    std::string image;
    float left, top, right, bottom;
    friend bool operator==(const Part&, const Part&) = default;
};
std::ostream& operator<<(std::ostream& out, const Part& p) {
    return out << p.image << " [" << p.left << ", " << p.top << " .. " << p.right << ", " << p.bottom << "]";
}

// Leaves all other properties to the creator's defaults; the position given here by default equals
// the creator's own.
zr_PropertyMap outlineAt(const zr_Vector2List& outline, zr_Vector3 position = {0, 0, 50}) {
    zr_PropertyMap given("vertices", zr_PropertyValue(outline));
    given["position"] = zr_PropertyValue(position);
    return given;
}

// Clockwise on screen, so its edges come in the order top, right, bottom, left.
const zr_Vector2List square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

class PolygonComponentTest : public GfxComponentFixture {
protected:
    // A polygon entity in the tree with its pages delivered.
    zr_PolygonComponent& attach(const zr_PropertyMap& given) {
        // The entity has to enter the tree before the pages are delivered: that is when it takes
        // its image references, and deliverPages() passes over a page without any. The tree owns
        // the entity from then on, so callers do not delete it, and polygons of earlier loop
        // rounds stay in the tree.
        zr_Entity* entity = create("zr_polygon", given);
        root()->addChild(entity);
        deliverPages();
        return polygonOf(entity);
    }
    static zr_PolygonComponent& polygonOf(zr_Entity* entity) {
        // Counts on the polygon component being the first entry, ahead of the body's; for a
        // component of another type the cast would give null.
        return *dynamic_cast<zr_PolygonComponent*>(entity->getComponents().begin()->second);
    }
    std::map<std::string, int> references() {
        std::map<std::string, int> counts;
        for (const char* name : imageNames) {
            counts[name] = image(name).getReferences();
        }
        // All nine images lie on one page, so the page's count moves by nine when a polygon takes
        // one reference to each.
        counts["page"] = image("ground.png").texture->getReferences();
        return counts;
    }
    std::string nameOf(zr_Vector2 topLeft) {
        for (const char* name : imageNames) {
            // Exact comparison is intended: the start of a tiled run and the first vertex of a
            // corner quad are expected to carry the image's own uv values unchanged.
            if (image(name).uv[0] == topLeft.x && image(name).uv[1] == topLeft.y) {
                return name;
            }
        }
        return "?";
    }
    // Draws the polygon alone and reads the batch back: the fill as one part,
    // then one part per border or corner quad.
    std::vector<Part> drawn(zr_PolygonComponent& polygon) {
        // What earlier draws left must go, or their parts would be read as this polygon's. The new
        // runs stay in the sink after the return for tests that look at single vertices.
        sink->runs.clear();
        render().drawPolygon(&polygon);
        render().flush(1.0f, 1.0f);
        std::vector<Part> parts;
        // Box of the vertices in [from, to). It starts from the first vertex rather than from
        // zero, so a shape far from the origin is not stretched to it; the range must not be
        // empty.
        const auto boxOf = [](const std::vector<vexl::Vertex>& vertices, std::size_t from, std::size_t to) {
            Part part{"", vertices[from].x, vertices[from].y, vertices[from].x, vertices[from].y};
            for (std::size_t i = from; i < to; ++i) {
                part.left = std::min(part.left, vertices[i].x);
                part.top = std::min(part.top, vertices[i].y);
                part.right = std::max(part.right, vertices[i].x);
                part.bottom = std::max(part.bottom, vertices[i].y);
            }
            return part;
        };
        for (const auto& run : sink->runs) {
            // A tiling range of 0..1 marks corner quads, whose vertices hold plain page
            // coordinates. The start alone would not do: ground.png also begins at (0, 0), but its
            // range ends at (64 / 512, 64 / 128) = (0.125, 0.5).
            const bool whole = run.tilingStart == zr_Vector2{0, 0} && run.tilingEnd == zr_Vector2{1, 1};
            if (!whole && nameOf(run.tilingStart) == "ground.png") {
                // The triangles of the fill are taken together, since only their common extent is
                // compared, not how the outline was cut up.
                Part fill = boxOf(run.vertices, 0, run.vertices.size());
                fill.image = "fill";
                parts.push_back(fill);
                continue;
            }
            // A quad is two triangles, six vertices. Neighbouring borders with the same image can
            // share a run, so it is cut into sixes to get one part for each.
            for (std::size_t i = 0; i + 6 <= run.vertices.size(); i += 6) {
                Part part = boxOf(run.vertices, i, i + 6);
                // A corner is named by the page coordinate of its first vertex, which has to be
                // the image's upper left; a border's vertices hold repeating coordinates, so the
                // run's tiling start names it.
                part.image = whole ? nameOf({run.vertices[i].u, run.vertices[i].v}) : nameOf(run.tilingStart);
                parts.push_back(part);
            }
        }
        return parts;
    }
};

TEST_F(PolygonComponentTest, CreatorDefaultsAndGivenValues) {
    // With nothing but an outline given, each other value read below comes from the creator.
    zr_Entity* bare = create("zr_polygon", zr_PropertyMap("vertices", zr_PropertyValue(square)));
    EXPECT_EQ(bare->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{0, 0, 50}));
    EXPECT_EQ(bare->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{1, 1}));
    EXPECT_EQ(bare->getProperty("velocity").getValue<zr_Vector2>(), (zr_Vector2{0, 0}));
    EXPECT_EQ(bare->getProperty("rotation").getValue<double>(), 0.0);
    EXPECT_EQ(bare->getProperty("colour").getValue<std::uint32_t>(), 0xFFFFFFFFu);
    const std::map<std::string, std::string> defaults{
        {"polygon.texture.fill", "ground.png"},          {"polygon.texture.top", "ground_top.png"},
        {"polygon.texture.bottom", "ground_bottom.png"}, {"polygon.texture.left", "ground_left.png"},
        {"polygon.texture.right", "ground_right.png"},   {"polygon.texture.topLeft", "top_left.png"},
        {"polygon.texture.topRight", "top_right.png"},   {"polygon.texture.bottomLeft", "bottom_left.png"},
        {"polygon.texture.bottomRight", "bottom_right.png"}};
    for (const auto& [property, name] : defaults) {
        EXPECT_EQ(bare->getProperty(property.c_str()).getValue<std::string>(), name) << property;
    }
    ASSERT_EQ(bare->getComponents().size(), 2u) << "the polygon and its body";
    zr_PolygonComponent& polygon = polygonOf(bare);
    EXPECT_EQ(polygon.getType(), "zr_PolygonComponent");
    EXPECT_EQ(polygon.priority, 50);
    EXPECT_FALSE(polygon.isFixedTexture());
    // A simple outline of n points gives n - 2 triangles: 4 - 2 = 2. They exist before the entity
    // is in the tree, unlike the images checked next.
    EXPECT_EQ(polygon.getTriangles().size(), 2u);
    EXPECT_EQ(polygon.getFillTexture(), nullptr) << "images come with registration";
    root()->addChild(bare);
    EXPECT_EQ(polygon.getFillTexture(), &image("ground.png"));
    EXPECT_EQ(polygon.getTopTexture(), &image("ground_top.png"));
    EXPECT_EQ(polygon.getBottomRightTexture(), &image("bottom_right.png"));

    // Each given value differs from its default, so a creator that overwrote the caller's
    // properties would be noticed.
    zr_PropertyMap given = outlineAt(square, {1, 2, 3});
    given["scale"] = zr_PropertyValue(zr_Vector2{2, 3});
    given["colour"] = zr_PropertyValue(std::uint32_t{0x10203040u});
    given["polygon.texture.top"] = zr_PropertyValue("ground_bottom.png");
    zr_Entity* dressed = create("zr_polygon", given);
    EXPECT_EQ(dressed->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{1, 2, 3}));
    EXPECT_EQ(dressed->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{2, 3}));
    EXPECT_EQ(dressed->getProperty("colour").getValue<std::uint32_t>(), 0x10203040u);
    EXPECT_EQ(dressed->getProperty("polygon.texture.top").getValue<std::string>(), "ground_bottom.png");

    // Without an outline the creator still returns an entity, but a bare one, with neither
    // components nor a made-up "vertices" property.
    zr_Entity* outlineless = create("zr_polygon");
    EXPECT_TRUE(outlineless->getComponents().empty());
    EXPECT_FALSE(outlineless->hasProperty("vertices"));
    // These two never entered the tree, so the test deletes them itself; "bare" belongs to the
    // root.
    delete outlineless;
    delete dressed;
}

// The body kind follows "b2body_type"; the creator's filter defaults win over
// the chain's own, and values the caller set are kept.
TEST_F(PolygonComponentTest, PhysicsBodyOfTheOutline) {
    // A chain is one fixture for the whole outline, while the polygon body has one for each
    // triangle, two for the square. With a null kind the fields after it are not looked at.
    struct Case {
        const char* what;
        std::function<void(zr_PropertyMap&)> give;
        const char* kind; // null: no body component
        b2BodyType type;
        int fixtures;
        std::uint16_t category, mask;
    };
    const Case cases[] = {
        {"defaults", [](zr_PropertyMap&) {}, "zr_CollisionChainComponent", b2_staticBody, 1, 0x8000, 0xffff},
        {"static", [](zr_PropertyMap& p) { p["b2body_type"] = zr_PropertyValue(std::int32_t{0}); },
         "zr_CollisionChainComponent", b2_staticBody, 1, 0x8000, 0xffff},
        {"dynamic", [](zr_PropertyMap& p) { p["b2body_type"] = zr_PropertyValue(std::int32_t{2}); },
         "zr_CollisionPolygonComponent", b2_dynamicBody, 2, 0x8000, 0xffff},
        {"kinematic", [](zr_PropertyMap& p) { p["b2body_type"] = zr_PropertyValue(std::int32_t{1}); },
         "zr_CollisionPolygonComponent", b2_kinematicBody, 2, 0x8000, 0xffff},
        {"own filter",
         [](zr_PropertyMap& p) {
             // Both values differ from the creator's 0x8000 and 0xffff, so the check tells a kept
             // filter from a default one.
             p["collision_mask"] = zr_PropertyValue(std::uint32_t{0x0f0f});
             p["collision_category"] = zr_PropertyValue(std::uint32_t{4});
         },
         "zr_CollisionChainComponent", b2_staticBody, 1, 4, 0x0f0f},
        {"no collision", [](zr_PropertyMap& p) { p["no_collision"] = zr_PropertyValue(true); }, nullptr,
         b2_staticBody, 0, 0, 0},
        {"collision wanted", [](zr_PropertyMap& p) { p["no_collision"] = zr_PropertyValue(false); },
         "zr_CollisionChainComponent", b2_staticBody, 1, 0x8000, 0xffff},
    };
    // Bodies are placed in metres and entities in pixels: the expected position is the entity's
    // (400, 200) divided by this.
    const float ppm = static_cast<float>(zr_Collision::instance->getPixelPerMeter());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zr_PropertyMap given = outlineAt(square, {400, 200, 50});
        c.give(given);
        zr_Entity* entity = create("zr_polygon", given);
        root()->addChild(entity);
        EXPECT_EQ(entity->countComponents("zr_PolygonComponent"), 1u);
        // Besides having no body component, the entity must not be left with the creator's body
        // type or a body pointer. The "collision wanted" case shows that the value of
        // "no_collision" decides, not its presence.
        if (!c.kind) {
            EXPECT_EQ(entity->getComponents().size(), 1u);
            EXPECT_FALSE(entity->hasProperty("b2body_type"));
            EXPECT_FALSE(entity->hasProperty("b2body"));
            continue;
        }
        EXPECT_EQ(entity->getComponents().size(), 2u);
        EXPECT_EQ(entity->countComponents(c.kind), 1u);
        auto* body = static_cast<b2Body*>(entity->getProperty("b2body").getValue<void*>());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), c.type);
        EXPECT_FLOAT_EQ(body->GetPosition().x, 400 / ppm);
        EXPECT_FLOAT_EQ(body->GetPosition().y, 200 / ppm);
        // Counted as well as checked, since the filter checks in the loop would pass unnoticed on
        // a body without fixtures.
        int fixtures = 0;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext(), ++fixtures) {
            EXPECT_EQ(f->GetFilterData().categoryBits, c.category);
            EXPECT_EQ(f->GetFilterData().maskBits, c.mask);
        }
        EXPECT_EQ(fixtures, c.fixtures);
    }
}

TEST_F(PolygonComponentTest, ImageReferencesComeAndGoWithTheTree) {
    const std::map<std::string, int> before = references();
    zr_Entity* entity = create("zr_polygon", outlineAt(square));
    EXPECT_EQ(references(), before) << "created outside the tree";
    std::map<std::string, int> attached = before;
    for (auto& [name, count] : attached) {
        // Each of the nine images takes a reference to the page they share, so the page gains nine
        // where an image gains one.
        count += name == "page" ? 9 : 1;
    }
    // The second round shows that leaving the tree is not final: the same component takes its
    // images anew and gives them back again, with no count drifting.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        root()->addChild(entity);
        EXPECT_EQ(references(), attached);
        EXPECT_EQ(zr_GFXManager::instance->getComponents().size(), 1u);
        root()->removeChild(entity);
        EXPECT_EQ(references(), before);
        EXPECT_TRUE(zr_GFXManager::instance->getComponents().empty());
        EXPECT_EQ(polygonOf(entity).getTopTexture(), nullptr);
    }
    root()->addChild(entity);
    // The other way out of the tree: the entity is deleted by the manager's update, not by the
    // test. The pointer must not be used after that, so only the images' counts are checked.
    entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    manager().update();
    EXPECT_EQ(references(), before) << "deleted in the tree";
}

// Parts come as the fill, the borders in edge order, then the corners. A corner is centred on its
// point and goes with the edge that starts there: top gives top left, right gives top right,
// bottom gives bottom right, left gives bottom left. The top band runs from 0 - 15 = -15 to -15 +
// 31 = 16, the bottom one 15 to either side of its edge, 85..115.
TEST_F(PolygonComponentTest, SquareTracedBothWays) {
    // Half sizes: top 31 / 2 = 15, bottom 15, left 20 / 2 = 10, right 24 / 2 = 12;
    // the top-left corner 100 wide is drawn 40 wide, the bottom-right one 160.
    const std::vector<Part> clockwise{
        {"fill", 0, 0, 100, 100},
        {"ground_top.png", 0, -15, 100, 16},
        {"ground_right.png", 88, 0, 112, 100},
        {"ground_bottom.png", 0, 85, 100, 115},
        {"ground_left.png", -10, 0, 10, 100},
        {"top_left.png", -20, -20, 20, 20},
        {"top_right.png", 80, -20, 120, 20},
        {"bottom_right.png", 20, 80, 180, 120},
        {"bottom_left.png", -20, 80, 20, 120},
    };
    EXPECT_EQ(drawn(attach(outlineAt(square))), clockwise);

    // The other way round the top edge runs left and takes the bottom image.
    const std::vector<Part> counterClockwise{
        {"fill", 1000, 0, 1100, 100},
        {"ground_right.png", 988, 0, 1012, 100},
        {"ground_top.png", 1000, 85, 1100, 116},
        {"ground_left.png", 1090, 0, 1110, 100},
        {"ground_bottom.png", 1000, -15, 1100, 15},
        {"top_right.png", 980, -20, 1020, 20},
        {"top_left.png", 980, 80, 1020, 120},
        {"bottom_left.png", 1080, 80, 1120, 120},
        {"bottom_right.png", 1020, -20, 1180, 20},
    };
    // Edges here run down, right, up and left, so they take the right, top, left and bottom
    // images. Placed at x 1000, the first edge's band is 1000 - 12 = 988 to 1012.
    EXPECT_EQ(drawn(attach(outlineAt({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, {1000, 0, 50}))), counterClockwise);
}

// An edge's image depends on the direction in which it runs, not on which side of the shape it
// lies. A corner is drawn where the image changes from one edge to the next, so the bent line has
// five borders but four corners. A repeated point makes an edge of no length, which gets neither
// border nor corner.
TEST_F(PolygonComponentTest, EdgeDirectionsPickTheirImages) {
    struct Case {
        const char* what;
        zr_Vector2List outline;
        std::vector<std::string> images; // borders then corners
    };
    const Case cases[] = {
        // Two top edges share the top-left corner at the start of the first.
        {"bent ground line", {{0, 0}, {100, -20}, {200, 0}, {200, 100}, {0, 100}},
         {"ground_top.png", "ground_top.png", "ground_right.png", "ground_bottom.png", "ground_left.png",
          "top_left.png", "top_right.png", "bottom_right.png", "bottom_left.png"}},
        // Steep up and to the right is still top; down and right at 45 degrees is right.
        {"steep climb and 45 degree fall", {{0, 100}, {10, 0}, {110, 100}},
         {"ground_top.png", "ground_right.png", "ground_bottom.png", "top_left.png", "top_right.png",
          "bottom_right.png"}},
        {"repeated point", {{0, 0}, {0, 0}, {100, 0}, {0, 100}},
         {"ground_top.png", "ground_bottom.png", "ground_left.png", "top_left.png", "bottom_right.png",
          "bottom_left.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> images;
        // Only the polygon passed in is drawn, so those of earlier cases, still in the tree, add
        // nothing to the list.
        for (const Part& part : drawn(attach(outlineAt(c.outline)))) {
            if (part.image != "fill") {
                images.push_back(part.image);
            }
        }
        EXPECT_EQ(images, c.images);
    }
}

TEST_F(PolygonComponentTest, AnEmptyImageNameDropsItsBordersAndCorners) {
    zr_PropertyMap given = outlineAt(square);
    // The names of the top-left and bottom-left corner images keep their defaults, yet both
    // corners go: they belong to the edges that start there, and those have lost their image.
    given["polygon.texture.left"] = zr_PropertyValue("");
    given["polygon.texture.top"] = zr_PropertyValue("");
    const std::map<std::string, int> before = references();
    zr_PolygonComponent& polygon = attach(given);
    EXPECT_EQ(polygon.getLeftTexture(), nullptr);
    // The dropped image is not referenced at all, rather than taken and left undrawn.
    EXPECT_EQ(image("ground_left.png").getReferences(), before.at("ground_left.png"));
    const std::vector<Part> expected{
        {"fill", 0, 0, 100, 100},
        {"ground_right.png", 88, 0, 112, 100},
        {"ground_bottom.png", 0, 85, 100, 115},
        {"top_right.png", 80, -20, 120, 20},
        {"bottom_right.png", 20, 80, 180, 120},
    };
    EXPECT_EQ(drawn(polygon), expected);
}

// Without the flag, texture coordinates follow the scene position, so the pattern runs on across
// neighbouring polygons; with it they follow the polygon's own points. The scale stretches the
// fill's pattern but not the bands': fill u is 1000 / (512 * 2), band u is 1100 / 512.
TEST_F(PolygonComponentTest, TextureCoordinatesWithAndWithoutTheFixedFlag) {
    // Page 512 x 128; fill at scale (2, 1); the polygon at (1000, 500).
    const zr_GfxResource& top = image("ground_top.png");
    // How far v runs across the band: from the upper to the lower side of the image, as a share of
    // the page's height.
    const float thickness = top.uv[5] - top.uv[1];
    struct Case {
        bool fixed;
        zr_Vector2 fillAtOrigin;    // texture coordinate of the fill point (0, 0)
        vexl::Vertex topBandCorner; // the top band's first vertex: (100, -15) relative
    };
    const Case cases[] = {
        {false, {1000.0f / 1024.0f, 500.0f / 128.0f}, {1100, 485, 1100.0f / 512.0f, 0}},
        {true, {0, 0}, {1100, 485, 100.0f / 512.0f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixed);
        zr_PropertyMap given = outlineAt(square, {1000, 500, 50});
        given["scale"] = zr_PropertyValue(zr_Vector2{2, 1});
        given["zr_polygon.fixed_texture"] = zr_PropertyValue(c.fixed);
        zr_PolygonComponent& polygon = attach(given);
        // Called for the runs it leaves in the sink; the boxes it returns hold no texture
        // coordinates.
        drawn(polygon);
        ASSERT_GE(sink->runs.size(), 2u);
        const auto& fill = sink->runs[0];
        EXPECT_EQ(fill.tilingStart, (zr_Vector2{0, 0}));
        EXPECT_EQ(fill.tilingEnd, (zr_Vector2{64.0f / 512.0f, 64.0f / 128.0f}));
        // Looked up by position because the order of the fill's vertices depends on the
        // triangulation. The outline's point (0, 0) lands on (1000, 500).
        const auto atOrigin = std::find_if(fill.vertices.begin(), fill.vertices.end(),
                                           [](const vexl::Vertex& v) { return v.x == 1000 && v.y == 500; });
        ASSERT_NE(atOrigin, fill.vertices.end());
        EXPECT_FLOAT_EQ(atOrigin->u, c.fillAtOrigin.x);
        EXPECT_FLOAT_EQ(atOrigin->v, c.fillAtOrigin.y);

        // The top edge is the outline's first, so its band follows the fill. Vertex 0 is at the
        // far end of the edge on the outer side: x 1000 + 100, y 500 - 15 = 485, where v starts at
        // 0.
        const auto& band = sink->runs[1];
        EXPECT_EQ(band.tilingStart, (zr_Vector2{top.uv[0], top.uv[1]}));
        ASSERT_EQ(band.vertices.size(), 6u);
        EXPECT_EQ(band.vertices[0].x, c.topBandCorner.x);
        EXPECT_EQ(band.vertices[0].y, c.topBandCorner.y);
        EXPECT_FLOAT_EQ(band.vertices[0].u, c.topBandCorner.u);
        EXPECT_EQ(band.vertices[0].v, c.topBandCorner.v);
        EXPECT_FLOAT_EQ(band.vertices[1].v, thickness) << "the band's lower side";
    }
}

// Triangulation fails for edges that cross, here at (50, 50), for an outline without area and for
// fewer than three points. The component then has no triangles, but its borders need only the
// edges. An outline without points draws nothing.
TEST_F(PolygonComponentTest, OutlinesThatCannotBeFilledStillDrawTheirBorders) {
    struct Case {
        const char* what;
        zr_Vector2List outline;
    };
    const Case cases[] = {
        {"crossing", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}},
        {"no width", {{0, 0}, {100, 0}, {200, 0}}},
        {"two points", {{0, 0}, {100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zr_PolygonComponent& polygon = attach(outlineAt(c.outline));
        EXPECT_TRUE(polygon.getTriangles().empty());
        const std::vector<Part> parts = drawn(polygon);
        // Stops here on an empty list, as front() below needs an element.
        ASSERT_FALSE(parts.empty());
        EXPECT_NE(parts.front().image, "fill");
    }
    zr_PolygonComponent& empty = attach(outlineAt({}));
    EXPECT_EQ(drawn(empty), std::vector<Part>{});
}

// Written in place or assigned as a whole value (which frees the storage the
// component first saw), the current outline and position are drawn.
TEST_F(PolygonComponentTest, ChangedVerticesMoveTheBordersButNotTheFill) {
    const zr_Vector2List wide{{0, 0}, {200, 0}, {200, 100}, {0, 100}};
    // The first change writes through the reference that getValue returns, the second replaces the
    // property's value, so a component that held on to the old storage would fail on the second.
    const std::function<void(zr_Entity&)> changes[] = {
        [&](zr_Entity& e) { e.getProperty("vertices").getValue<zr_Vector2List>() = wide; },
        [&](zr_Entity& e) { e.setProperty("vertices", zr_PropertyValue(wide)); },
    };
    for (const auto& change : changes) {
        zr_PolygonComponent& polygon = attach(outlineAt(square));
        change(*polygon.entity);
        const std::vector<Part> parts = drawn(polygon);
        ASSERT_GE(parts.size(), 2u);
        // The fill was triangulated from the outline at creation and keeps its width of 100, while
        // the top band is worked out from the current points and reaches 200.
        EXPECT_EQ(parts[0], (Part{"fill", 0, 0, 100, 100}));
        EXPECT_EQ(parts[1], (Part{"ground_top.png", 0, -15, 200, 16}));
    }
}

TEST_F(PolygonComponentTest, AReplacedPositionMovesFillAndBorders) {
    zr_PolygonComponent& polygon = attach(outlineAt(square));
    // The properties are replaced after the polygon was built and attached, so the values below
    // can come only from reading them again when drawing.
    polygon.entity->setProperty("position", zr_PropertyValue(zr_Vector3{10, 20, 50}));
    polygon.entity->setProperty("zr_polygon.fixed_texture", zr_PropertyValue(true));
    polygon.entity->setProperty("scale", zr_PropertyValue(zr_Vector2{2, 2}));
    const std::vector<Part> parts = drawn(polygon);
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts[0], (Part{"fill", 10, 20, 110, 120}));
    // The band starts at 20 - 15 = 5 and ends at 5 + 31 = 36.
    EXPECT_EQ(parts[1], (Part{"ground_top.png", 10, 5, 110, 36}));
    // The fixed flag and the scale are read anew too: the fill's texture
    // follows the polygon's own points at twice the page size.
    const auto& fill = sink->runs.front().vertices;
    // The outline's point (100, 100) moved by (10, 20). Were the flag ignored, u would come from
    // 110 instead of 100.
    const auto corner = std::find_if(fill.begin(), fill.end(), [](const vexl::Vertex& v) { return v.x == 110 && v.y == 120; });
    ASSERT_NE(corner, fill.end());
    EXPECT_FLOAT_EQ(corner->u, 100.0f / (512 * 2));
    EXPECT_FLOAT_EQ(corner->v, 100.0f / (128 * 2));
}

TEST_F(PolygonComponentTest, PiecesAndFillPastTheLimitsAreRefused) {
    // A staircase of 1400 steps: 2802 points (a fill of 2800 triangles) and 2800
    // stair edges alternating top and right, each starting a corner.
    zr_Vector2List stairs{{0, 0}};
    for (int step = 0; step < 1400; ++step) {
        // A copy, not a reference: the first push_back may move the list's storage, and the second
        // still needs the old point.
        const zr_Vector2 at = stairs.back();
        stairs.push_back({at.x + 10, at.y});
        stairs.push_back({at.x + 10, at.y + 10});
    }
    // Closes the shape from (14000, 14000) along the bottom and back up the left side.
    stairs.push_back({0, 14000});
    zr_PolygonComponent& polygon = attach(outlineAt(stairs));
    // Shows that the outline was triangulated, so the fill missing below was refused while drawing
    // and is not a failed triangulation.
    ASSERT_EQ(polygon.getTriangles().size(), 2800u);

    std::map<std::string, int> counts;
    for (const Part& part : drawn(polygon)) {
        ++counts[part.image];
    }
    // Asked with count(), as operator[] would add the entry. Too large a fill is left out as a
    // whole, while borders and corners are each cut off at 500.
    EXPECT_EQ(counts.count("fill"), 0u);
    EXPECT_EQ(counts["ground_top.png"] + counts["ground_right.png"], 500);
    EXPECT_EQ(counts["top_left.png"] + counts["top_right.png"], 500);
}

TEST_F(PolygonComponentTest, TheGfxManagerForwardsTexturesAndPolygonsToTheRenderer) {
    zr_PolygonComponent& polygon = attach(outlineAt(square));
    zr_Entity* picture = create("zr_texture", zr_PropertyMap("texture", zr_PropertyValue("other.png")));
    root()->addChild(picture);
    // Needed again: when attach() delivered the pages, nothing referred to the page of other.png
    // yet.
    deliverPages();
    auto* texture = dynamic_cast<zr_TextureComponent*>(picture->getComponents().begin()->second);
    ASSERT_NE(texture, nullptr);
    // Every vertex a drawing call batched, as x, y, u, v in order.
    const auto batched = [this](const std::function<void()>& draw) {
        sink->runs.clear();
        draw();
        render().flush(1.0f, 1.0f);
        std::vector<float> values;
        for (const auto& run : sink->runs) {
            for (const vexl::Vertex& v : run.vertices) {
                // Flattened to plain floats, so that two batches can be compared as vectors and a
                // difference shows in position or texture coordinate alike.
                values.insert(values.end(), {v.x, v.y, v.u, v.v});
            }
        }
        return values;
    };
    zr_GFXManager& gfx = *zr_GFXManager::instance;
    const std::vector<float> ownPolygon = batched([&] { polygon.draw(&render()); });
    // Without this, two calls that both drew nothing would count as equal.
    EXPECT_FALSE(ownPolygon.empty());
    EXPECT_EQ(batched([&] { gfx.drawPolygon(&polygon); }), ownPolygon);
    const std::vector<float> ownTexture = batched([&] { texture->draw(&render()); });
    EXPECT_FALSE(ownTexture.empty());
    EXPECT_EQ(batched([&] { gfx.drawTexture(texture); }), ownTexture);
}

} // namespace
