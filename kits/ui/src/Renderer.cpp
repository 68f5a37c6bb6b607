/*
 * Draws a context's shown documents by walking their elements depth first, a parent before its
 * children, and handing each one's batches to the render interface. The walk carries down the base
 * its children are placed from, already shifted by scrolling, and the clip in force. An element
 * whose extent misses the root's area is dropped with its whole subtree, so a document's extent is
 * brought up to date before its walk starts. Box geometry marked dirty is rebuilt on the way, just
 * before it is needed.
 */
#include "Renderer.h"

#include "CoreState.h"
#include "FontProvider.h"
#include "Geometry.h"
#include "Layout.h"
#include "StyleEngine.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zrui::detail {

namespace {

struct Clip {
    float x0, y0, x1, y1;
};

// A clip edge in whole pixels. Boxes may be far larger than any screen; the edge is kept to a
// range where the conversion and the width (an edge minus an edge) still fit an int.
int PixelEdge(float edge) {
    // Edges at opposite limits are 2^30 apart, which still fits a 32-bit int; a power of two is
    // also exact as a float.
    constexpr float limit = 1 << 29;
    // NaN compares false with both limits, so clamp would hand it on to a conversion that is
    // undefined for it.
    if (std::isnan(edge))
        return 0;
    return static_cast<int>(std::clamp(edge, -limit, limit));
}

void SetClip(RenderInterface* render, const std::optional<Clip>& clip) {
    if (!clip) {
        render->EnableScissorRegion(false);
        return;
    }
    // Low edges round down and high ones up, so a partly covered pixel stays: 10.4 to 20.2 becomes
    // x 10, width 11. A clip turned inside out by intersection gets size 0.
    const int x = PixelEdge(std::floor(clip->x0));
    const int y = PixelEdge(std::floor(clip->y0));
    render->EnableScissorRegion(true);
    render->SetScissorRegion(x, y, std::max(0, PixelEdge(std::ceil(clip->x1)) - x),
                             std::max(0, PixelEdge(std::ceil(clip->y1)) - y));
}

} // namespace

void Renderer::Render(Element* root, const std::vector<ElementDocument*>& documents, RenderInterface* render) {
    if (!render)
        return;
    // Only what reaches into the context's area is drawn: a long list mostly outside it
    // costs a frame little. Clipping is left to the render interface, which may not clip.
    struct RenderWalk {
        RenderInterface* render;
        const PropertyIds& ids;
        Vector2f area_min, area_max;

        void operator()(Element* e, Vector2f parent_base, const std::optional<Clip>& clip) {
            if (!e->laid_out_)
                return;
            const ComputedStyle& style = *e->computed_;
            if (style[ids.display].keyword == 0)
                return;
            const Vector2f origin = parent_base + e->position_;
            if (!LayoutEngine::ExtentMeets(e, origin, area_min, area_max))
                return;
            if (e->box_geometry_dirty_)
                LayoutEngine::RebuildBoxGeometry(e, render);
            e->OnRender();
            // Visibility hides this element's own geometry alone; its children are still walked,
            // unlike with display above.
            if (e->geometry_ && style[ids.visibility].keyword == 0) {
                for (GeometryBatch& batch : e->geometry_->batches) {
                    const TextureHandle texture = batch.font ? batch.font->GetPageTexture(batch.page, render) : batch.texture;
                    if (!texture || batch.vertices.empty())
                        continue;
                    render->RenderGeometry(batch.vertices.data(), static_cast<int>(batch.vertices.size()),
                                           batch.indices.data(), static_cast<int>(batch.indices.size()), texture, origin);
                }
            }
            if (e->children_.empty())
                return;
            std::optional<Clip> inner = clip;
            const bool clips = style[ids.overflow_x].keyword != 0 || style[ids.overflow_y].keyword != 0;
            if (clips) {
                Clip box{origin.x, origin.y, origin.x + e->size_.x, origin.y + e->size_.y};
                if (clip)
                    box = {std::max(box.x0, clip->x0), std::max(box.y0, clip->y0), std::min(box.x1, clip->x1),
                           std::min(box.y1, clip->y1)};
                inner = box;
                SetClip(render, inner);
            }
            // With a scroll of 30, a child at 100 lands at 70. The area is then moved into the
            // children's coordinates to pick those to visit.
            const Vector2f base{origin.x, origin.y - e->scroll_top_};
            const auto [first, last] = LayoutEngine::ChildrenInBand(e, area_min.y - base.y, area_max.y - base.y);
            for (std::size_t i = first; i < last; ++i)
                (*this)(e->children_[i], base, inner);
            // Siblings are drawn after this subtree, so the caller's clip must be put back.
            if (clips)
                SetClip(render, clip);
        }
    };
    RenderWalk walk{render, Core().ids, root->position_, root->position_ + root->size_};
    for (ElementDocument* document : documents) {
        if (document->IsShown() && document->GetParentNode() == root) {
            LayoutEngine::UpdateExtent(document);
            walk(document, root->position_, std::nullopt);
        }
    }
}

} // namespace zrui::detail
