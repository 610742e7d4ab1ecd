// The update-check address: the maker's site, the upgrade script and the
// product and version in the query string.
#pragma once
#include <cstddef>

#include "base/product.h"

constexpr size_t kUpdateUrlUnits = 200;
constexpr const char16_t* kProductPath = u"" KELVAR_MAKER_NAME "/" KELVAR_PRODUCT_NAME;
constexpr const char16_t* kProductVersion = u"1.84a";

// Appends text to out (capacity units, NUL-terminated) with a space as "+",
// digits, letters, "." and "/" as they are and every other unit as "%XX"
// (at least two upper-case hex digits). false, with out unchanged, when the
// result would not fit.
bool AppendUrlEncoded(char16_t* out, size_t capacity, const char16_t* text);

// base + "/cgi-bin/upgrade?p=windows/" + encoded product path + "&v=1.84a".
// false (out empty) when it does not fit in capacity units.
bool BuildUpdateUrl(const char16_t* base, char16_t* out, size_t capacity);
