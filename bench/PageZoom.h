// Graphics size their own images from the application's zoom, which in the program is the
// zoom of the front document's canvas. A bench's page registers itself in its place while
// it lives, so a page drawn at zoom 2 makes its images at zoom 2 as the program does.
#pragma once

#include <functional>
#include <utility>

#include "model/AppServices.h"

class PageZoom : public pellum::AppServices {
public:
    explicit PageZoom(std::function<float()> zoom) : zoom_(std::move(zoom)), before_(&pellum::AppServices::shared()) {
        pellum::AppServices::setShared(this);
    }
    ~PageZoom() override { pellum::AppServices::setShared(before_); }
    PageZoom(const PageZoom&) = delete;
    PageZoom& operator=(const PageZoom&) = delete;
    float zoom() const override { return zoom_(); }

private:
    std::function<float()> zoom_;
    pellum::AppServices* before_;
};
