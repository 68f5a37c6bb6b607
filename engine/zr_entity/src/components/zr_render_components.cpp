// The renderer's drawing of the graphics components, and the GFX manager's
// forwarders to it; built with the components, which the renderer's own
// library does not know.
#include "zr_render/zr_render.h"

#include "zr_gfx/zr_gfx.h"

#include "zr_entity/src/components/zr_polygon_component.h"
#include "zr_entity/src/components/zr_texture_component.h"
#include "zr_log/zr_log.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <cmath>

namespace {

const char* const tag = "ZR_RENDER";
constexpr vexl::Rgba white{255, 255, 255, 255};

// Direction of an outline edge. It selects the border image, the corner image and the layout of
// the two border triangles.
enum class EdgeClass { none, top, right, bottom, left };

// y points down, so an outline listed clockwise on screen has its top edges
// running right, right edges down, bottom edges left and left edges up.
EdgeClass classify(zr_Vector2 p0, zr_Vector2 p1) {
    const float dx = p1.x - p0.x;
    const float dy = p1.y - p0.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two equal neighbouring points have no direction, and dividing by zero below would give NaN.
    // This happens when an outline already ends with its first point and drawPolygon closes it
    // once more.
    if (length == 0.0f) {
        return EdgeClass::none;
    }
    const float nx = dx / length;
    const float ny = dy / length;
    // An edge going right is top unless it falls at 45 degrees or steeper. From (0,0), (10,4) is
    // top, and so is the steep climb (4,-10) with nx 0.37 and ny -0.93, while (4,10) is not.
    if (nx > 0.0f && nx > ny) {
        return EdgeClass::top;
    }
    // The mirrored rule for edges going left: (-4,10) is bottom, while (-4,-10) has nx -0.37 above
    // ny -0.93 and falls through to left.
    if (nx < 0.0f && nx < ny) {
        return EdgeClass::bottom;
    }
    // Vertical edges and the remaining steep or exactly diagonal ones arrive here: (0,10) and
    // (4,4) are right, (0,-10) and (-4,-4) are left.
    return ny > 0.0f ? EdgeClass::right : EdgeClass::left;
}

// Half of a size in whole pixels; 1 for a missing image.
int half(const zr_GfxResource* image, int size) {
    // Integer division drops an odd pixel: 65 gives 32.
    return image ? size / 2 : 1;
}

zr_Vector2 topLeftOf(const zr_GfxResource& image) {
    return {image.uv[0], image.uv[1]};
}

zr_Vector2 bottomRightOf(const zr_GfxResource& image) {
    // The third x, y pair of uv, the corner diagonally opposite the first pair.
    return {image.uv[4], image.uv[5]};
}

} // namespace

void zr_Render::drawTexture(zr_TextureComponent* component) {
    const zr_Vector3 at = component->position();
    const zr_Vector2 scale = component->scale();
    const zr_Vector2 pivot = component->pivot();
    drawImage(component->getImage(), at.x, at.y, at.z, scale.x, scale.y, pivot.x, pivot.y);
}

void zr_Render::drawPolygon(zr_PolygonComponent* component) {
    const zr_Vector3 position = component->position();
    const zr_Vector2 origin{position.x, position.y};
    const zr_Vector2 scale = component->scale();
    const bool fixedTexture = component->isFixedTexture();
    // The texture source of a point: its own coordinates make the pattern move
    // with the polygon, its scene position keeps it still in the scene.
    const auto source = [&](zr_Vector2 q, zr_Vector2 at) { return fixedTexture ? q : at; };

    // 1. The fill.
    const zr_GfxResource* fill = component->getFillTexture();
    const std::vector<zr_PolygonComponent::Triangle>& triangles = component->getTriangles();
    // A missing image or an empty triangle list skips the fill alone; the borders below are still
    // made.
    if (fill && !triangles.empty()) {
        // Over the limit the whole fill is dropped, not just the excess. Otherwise addGeometry is
        // told the exact vertex count, three per triangle, before the vertices follow.
        if (triangles.size() > fillTriangleLimit) {
            ZR_LOG(2, tag, "Polygon fill of %zu triangles not drawn: at most %u fit.", triangles.size(),
                   fillTriangleLimit);
        } else if (addGeometry(fill, static_cast<unsigned>(triangles.size() * 3))) {
            // The scale stretches the pattern, not the polygon: with a page 256 wide and a scale
            // of 2, the coordinate grows by 1 every 512 units, while the vertex positions stay
            // unscaled. The borders do not use the scale.
            const float pageWidth = static_cast<float>(fill->texture->width) * scale.x;
            const float pageHeight = static_cast<float>(fill->texture->height) * scale.y;
            const zr_Vector2 start = topLeftOf(*fill);
            const zr_Vector2 end = bottomRightOf(*fill);
            for (const zr_PolygonComponent::Triangle& triangle : triangles) {
                for (const zr_Vector2& q : triangle) {
                    const zr_Vector2 at{q.x + origin.x, q.y + origin.y};
                    const zr_Vector2 s = source(q, at);
                    addVertex(at, {s.x / pageWidth, s.y / pageHeight}, start, end, white);
                }
            }
        }
    }

    // 2. The closed outline.
    const zr_Vector2List& vertices = component->getVertices();
    // outline is not local to the call, so assign also discards the points of the polygon drawn
    // before.
    outline.assign(vertices.begin(), vertices.end());
    if (!outline.empty()) {
        // Repeating the first point supplies the closing edge: three points become four entries
        // and give three edges.
        outline.push_back(outline.front());
    }
    // Only an empty outline returns here. A single point has become two equal entries, whose edge
    // is classified as none.
    if (outline.size() < 2) {
        return;
    }

    // 3. Half sizes of the bands and corners.
    const zr_GfxResource* top = component->getTopTexture();
    const zr_GfxResource* bottom = component->getBottomTexture();
    const zr_GfxResource* left = component->getLeftTexture();
    const zr_GfxResource* right = component->getRightTexture();
    // The value 1 for a missing image never reaches a border, since edges without an image are
    // skipped below.
    const float hT = static_cast<float>(half(top, top ? top->h : 0));
    const float hB = static_cast<float>(half(bottom, bottom ? bottom->h : 0));
    const float wL = static_cast<float>(half(left, left ? left->w : 0));
    const float wR = static_cast<float>(half(right, right ? right->w : 0));

    struct Corner {
        const zr_GfxResource* image;
        int number;
        float halfWidth;
        float halfHeight;
    };
    // The top-left corner is drawn 60 units narrower and the bottom-right one
    // 60 units wider than its image.
    const auto corner = [](const zr_GfxResource* image, int number, int widen) {
        // widen is added after halving, so it counts twice in the full width: an image 128 wide
        // with -30 gets a half width of 34 and is drawn 68 wide.
        return Corner{image, number, static_cast<float>(half(image, image ? image->w : 0) + widen),
                      static_cast<float>(half(image, image ? image->h : 0))};
    };
    const Corner topLeft = corner(component->getTopLeftTexture(), 1, -30);
    const Corner topRight = corner(component->getTopRightTexture(), 2, 0);
    const Corner bottomLeft = corner(component->getBottomLeftTexture(), 3, 0);
    const Corner bottomRight = corner(component->getBottomRightTexture(), 4, 30);

    // 4, 5. Classify the edges and make the pieces.
    unsigned edgeCount = 0;
    unsigned cornerCount = 0;
    bool refused = false;
    const auto refuse = [&](const char* what) {
        // However many pieces are refused, a polygon logs one line per draw, naming the kind
        // refused first.
        if (!refused) {
            ZR_LOG(2, tag, "Polygon of %zu points: %s past %u pieces not drawn.", vertices.size(), what, pieceLimit);
        }
        refused = true;
    };
    // 0 is no corner's number, so the first edge to reach the corner test starts a run. Runs are
    // not joined across the closing point: an outline that starts in the middle of its top side
    // gets a corner there too.
    int lastCorner = 0;
    for (std::size_t i = 1; i < outline.size(); ++i) {
        const zr_Vector2 p0 = outline[i - 1];
        const zr_Vector2 p1 = outline[i];
        const EdgeClass edgeClass = classify(p0, p1);
        const zr_GfxResource* image = nullptr;
        const Corner* edgeCorner = nullptr;
        switch (edgeClass) {
        // This continues the for loop and leaves lastCorner alone, so a repeated point inside a
        // run does not bring a second corner.
        case EdgeClass::none: continue;
        case EdgeClass::top: image = top; edgeCorner = &topLeft; break;
        case EdgeClass::right: image = right; edgeCorner = &topRight; break;
        case EdgeClass::bottom: image = bottom; edgeCorner = &bottomRight; break;
        case EdgeClass::left: image = left; edgeCorner = &bottomLeft; break;
        }
        // Skips the corner as well and keeps lastCorner: in the sequence top, right without an
        // image, top, the second top edge gets no new corner.
        if (!image) {
            continue;
        }

        // Pieces are added in pairs, because step 6 reads two at a time from even indices. An edge
        // refused here still goes on to the corner test.
        if (edgeCount + 2 > pieceLimit) {
            refuse("edges");
        } else {
            zr_PolygonPiece& first = edgePieces[edgeCount++];
            zr_PolygonPiece& second = edgePieces[edgeCount++];
            first.image = second.image = image;
            // Tells step 6 which axis the image repeats along: x for top and bottom, y for left
            // and right.
            first.alongX = second.alongX = edgeClass == EdgeClass::top || edgeClass == EdgeClass::bottom;
            const float w = static_cast<float>(image->w);
            const float h = static_cast<float>(image->h);
            switch (edgeClass) {
            case EdgeClass::top:
                // The band is shifted straight up and down, not at right angles to the edge, so a
                // sloping edge gives a parallelogram with vertical ends. The two triangles share
                // the diagonal from p1's upper to p0's lower point. With h 65, hT is 32 and the
                // band runs from 32 above the edge to 33 below it.
                first.points = {{{p1.x, p1.y - hT}, {p0.x, p0.y - hT + h}, {p1.x, p1.y - hT + h}}};
                // One entry per point, in the same order: 0 for the upper or left rim of the band,
                // 1 for the lower or right one. Points and side must be changed together.
                first.side = {0, 1, 1};
                second.points = {{{p0.x, p0.y - hT}, {p0.x, p0.y - hT + h}, {p1.x, p1.y - hT}}};
                second.side = {0, 1, 0};
                break;
            case EdgeClass::bottom:
                first.points = {{{p0.x, p0.y - hB}, {p1.x, p1.y + hB}, {p0.x, p0.y + hB}}};
                first.side = {0, 1, 1};
                second.points = {{{p1.x, p1.y - hB}, {p1.x, p1.y + hB}, {p0.x, p0.y - hB}}};
                second.side = {0, 1, 0};
                break;
            case EdgeClass::right:
                // For right and left edges the band is shifted sideways instead, so its ends are
                // horizontal and side 0 is the left rim.
                first.points = {{{p0.x - wR, p0.y}, {p1.x - wR, p1.y}, {p0.x - wR + w, p0.y}}};
                first.side = {0, 0, 1};
                second.points = {{{p1.x - wR, p1.y}, {p1.x - wR + w, p1.y}, {p0.x - wR + w, p0.y}}};
                second.side = {0, 1, 1};
                break;
            case EdgeClass::left:
                first.points = {{{p1.x - wL, p1.y}, {p0.x - wL, p0.y}, {p1.x + wL, p1.y}}};
                first.side = {0, 0, 1};
                second.points = {{{p0.x - wL, p0.y}, {p0.x + wL, p0.y}, {p1.x + wL, p1.y}}};
                second.side = {0, 1, 1};
                break;
            case EdgeClass::none: break;
            }
        }

        // A corner at the start of every run of edges of one class.
        if (edgeCorner->image && lastCorner != edgeCorner->number) {
            if (cornerCount + 2 > pieceLimit) {
                refuse("corners");
            } else {
                const float hw = edgeCorner->halfWidth;
                const float hh = edgeCorner->halfHeight;
                zr_PolygonPiece& first = cornerPieces[cornerCount++];
                zr_PolygonPiece& second = cornerPieces[cornerCount++];
                first.image = second.image = edgeCorner->image;
                first.alongX = second.alongX = false;
                // Upper left, upper right, lower right, then upper left, lower right, lower left:
                // the order of texCoords in step 7, which has to match.
                first.points = {{{p0.x - hw, p0.y - hh}, {p0.x + hw, p0.y - hh}, {p0.x + hw, p0.y + hh}}};
                second.points = {{{p0.x - hw, p0.y - hh}, {p0.x + hw, p0.y + hh}, {p0.x - hw, p0.y + hh}}};
            }
        }
        // Set even when the corner was missing or refused, so later edges of the same run do not
        // try again.
        lastCorner = edgeCorner->number;
    }

    // 6. The border quads: each image repeats at its own pixel size along its
    // edge and spans the band's thickness once.
    for (unsigned k = 0; k < edgeCount; k += 2) {
        const zr_GfxResource* image = edgePieces[k].image;
        // A refusal leaves out this quad only; the loop goes on with the next pair.
        if (!addGeometry(image, 6)) {
            continue;
        }
        const float pageWidth = static_cast<float>(image->texture->width);
        const float pageHeight = static_cast<float>(image->texture->height);
        const zr_Vector2 start = topLeftOf(*image);
        const zr_Vector2 end = bottomRightOf(*image);
        for (unsigned piece = k; piece < k + 2; ++piece) {
            const zr_PolygonPiece& edge = edgePieces[piece];
            for (std::size_t i = 0; i < 3; ++i) {
                const zr_Vector2 q = edge.points[i];
                const zr_Vector2 at{q.x + origin.x, q.y + origin.y};
                const zr_Vector2 s = source(q, at);
                const float across = static_cast<float>(edge.side[i]);
                // Along the edge the coordinate is distance over page size, so 128 units on a page
                // of 256 give 0.5. Across, it runs from 0 to the image's share of the page: uv
                // from 0.25 to 0.5 gives 0.25. It is counted from the image's own corner, which
                // goes along as start.
                const zr_Vector2 texCoord = edge.alongX ? zr_Vector2{s.x / pageWidth, across * (end.y - start.y)}
                                                        : zr_Vector2{across * (end.x - start.x), s.y / pageHeight};
                addVertex(at, texCoord, start, end, white);
            }
        }
    }

    // 7. The corner quads, each one whole image.
    for (unsigned k = 0; k < cornerCount; k += 2) {
        const zr_GfxResource* image = cornerPieces[k].image;
        if (!addGeometry(image, 6)) {
            continue;
        }
        const zr_Vector2 tl = topLeftOf(*image);
        const zr_Vector2 br = bottomRightOf(*image);
        const std::array<zr_Vector2, 6> texCoords{{tl, {br.x, tl.y}, br, tl, br, {tl.x, br.y}}};
        for (unsigned piece = 0; piece < 2; ++piece) {
            for (std::size_t i = 0; i < 3; ++i) {
                const zr_Vector2 q = cornerPieces[k + piece].points[i];
                // These coordinates are already places on the page, unlike the border's, so the
                // range passed with them is the whole page from 0 to 1.
                addVertex({q.x + origin.x, q.y + origin.y}, texCoords[piece * 3 + i], {0.0f, 0.0f}, {1.0f, 1.0f},
                          white);
            }
        }
    }
}

void zr_GFXManager::drawTexture(zr_TextureComponent* comp) {
    // Here and in drawPolygon below, renderer must be set before the call, as it is used without a
    // null check.
    renderer->drawTexture(comp);
}

void zr_GFXManager::drawPolygon(zr_PolygonComponent* comp) {
    renderer->drawPolygon(comp);
}
