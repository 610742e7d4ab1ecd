// The product's and its maker's names, once: the window's class and caption,
// the dialogs' captions, the registry keys and the update page's path. The
// resource scripts include this file too.
#pragma once

#define KELVAR_PRODUCT_NAME "Kelvar (Ostrani)"
#define KELVAR_MAKER_NAME "Halvenet"

#ifndef RC_INVOKED
inline constexpr const char16_t* kProductName = u"" KELVAR_PRODUCT_NAME;
#endif
