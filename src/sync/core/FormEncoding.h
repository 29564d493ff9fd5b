#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamsik {

// Name and value pairs in the order they are sent; a name may come back (several `i=`).
using FormFields = std::vector<std::pair<std::string, std::string>>;

// `text` (UTF-8) with every byte but the unreserved ones of RFC 3986 (letters, digits, "-._~")
// written %XX: a space is %20, never "+", so that "+" itself (%2B) stays a plus.
std::string PercentEncode(std::string_view text);
// "name=value&name=value", both encoded; the body of a form POST and the query of an address.
std::string FormEncode(const FormFields& fields);

} // namespace tamsik
