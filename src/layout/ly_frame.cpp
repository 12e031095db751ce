/*
 * Creates each frame together with its browser object, and keeps frame IDs unique within the
 * collection.
 */
#include "layout/ly_frame.h"

namespace folia {

lyFrame::lyFrame(std::string id, const lyBrowserFactory& factory) : id_(std::move(id)) {
    if (factory) browser_ = factory(*this);
    // A missing factory, or one that returns null, still leaves Browser() an object to return.
    if (!browser_) browser_ = std::make_unique<lyBrowserState>();
}

lyFrames::lyFrames(lyBrowserFactory factory) : factory_(std::move(factory)) {}

lyFrame* lyFrames::Add(const std::string& id) {
    if (items_.Contains(id)) return nullptr;
    return items_.Insert(id, std::make_unique<lyFrame>(id, factory_));
}

}  // namespace folia
