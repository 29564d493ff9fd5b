#pragma once

#include <string>
#include <string_view>

// Feed descriptions are HTML written by strangers and shown in a browser pane that can reach the
// user's files. Before a description goes into a page it is parsed and written again with only the
// markup that formats text: no scripts, no event handlers, no frames, objects or forms, no styles,
// and no address that runs code or reads anything but the web.
namespace tamsik {

// What an address is for: a link is followed only when the user clicks it, an image is loaded as
// soon as the page opens.
enum class AddressUse { Link, Image };

// `address` made absolute against `baseUrl` when it is relative, as long as the result is one a
// page may hold: http, https, ftp, mailto and news for links; http, https and data:image for
// images. Anything else (javascript:, vbscript:, data: in a link, file:, a relative address with no
// usable base) gives empty text, as does an empty address.
std::string SafeAddress(std::string_view address, std::string_view baseUrl, AddressUse use);

// The UTF-8 HTML fragment `html` with only harmless elements and attributes left, as HTML markup.
// Elements that carry code or load other documents go with their content; other unknown
// elements lose their tags and keep their text. Links and images resolve against `baseUrl`.
std::string CleanHtml(std::string_view html, std::string_view baseUrl);

} // namespace tamsik
