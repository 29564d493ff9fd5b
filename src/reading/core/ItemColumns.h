#pragma once

#include <cstddef>

namespace tamsik {

// The item list's columns, in their order on screen.
enum ItemColumn : std::size_t {
    kColumnTitle,
    kColumnRead,
    kColumnPublicationDate,
    kColumnDownloadDate,
    kColumnAuthor,
    kColumnCategory,
    kColumnCount
};

} // namespace tamsik
