#pragma once

namespace tamsik {

// What the subscription tree asks of the browser pane when a folder is chosen: the start page.
struct HomePageDisplay {
    virtual ~HomePageDisplay() = default;
    virtual void ShowHomePage() = 0;
};

} // namespace tamsik
