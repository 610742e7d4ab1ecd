// The two web links the reader hands to the shell: the maker's home page
// and the update-check page. Portable: the shell is reached through the
// platform calls (base/platform.h), so the requests can be observed natively.
#pragma once

// Hands url to the shell with the verb "Open", shown normally; the result
// is not reported. owner: the HWND the shell may own its boxes with.
void OpenLink(void* owner, const char16_t* url);
// The maker's home page.
void OpenHomePage(void* owner);
// The update-check page for this product and version.
void CheckForUpdates(void* owner);
